// The disc window in process (offscreen): its edits of the disc, a project opened, changed,
// saved and refused, a film dropped on a button of the television view, and the window on a
// 1280 x 800 screen with every control named for the keyboard and screen readers.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "project/disc_project.h"
#include "screen/highlights.h"
#include "ui/disc/disc_model.h"
#include "ui/disc/disc_window.h"
#include "ui/preview/television_view.h"

namespace kestrel::disc {
namespace {

namespace fs = std::filesystem;

TEST(DiscModel, ButtonsTextsAndPagesThatMove)
{
    dvd::DvdOptions options;
    options.pages = {"a.psd", "b.psd", "c.psd"};
    setTitle(options, 1, 2, {"/f/one.mp4", ""});
    setTitle(options, 2, 1, {"/f/two.mp4", "0:10"});
    setTitle(options, 3, 4, {"/f/clip@2", ""});   // a name that reads as FILE@TIME gets a start
    setText(options, 3, "main", "Extras");
    setText(options, 2, "n", "More");
    EXPECT_EQ(options.titles, (std::vector<std::string>{"1:2=/f/one.mp4", "2:1=/f/two.mp4@0:10", "3:4=/f/clip@2@0:00"}));
    ButtonTitle title;
    ASSERT_TRUE(titleOf(options, 3, 4, title));
    EXPECT_EQ(title.file, "/f/clip@2");
    EXPECT_EQ(title.start, "0:00");
    ASSERT_TRUE(titleOf(options, 2, 1, title));
    EXPECT_EQ(title.start, "0:10");
    EXPECT_FALSE(titleOf(options, 1, 1, title));

    // Page 1 moves last: every value of a page follows it.
    movePage(options, 1, 3);
    EXPECT_EQ(options.pages, (std::vector<std::string>{"b.psd", "c.psd", "a.psd"}));
    EXPECT_EQ(options.titles, (std::vector<std::string>{"3:2=/f/one.mp4", "1:1=/f/two.mp4@0:10", "2:4=/f/clip@2@0:00"}));
    EXPECT_EQ(textOf(options, 2, "main"), "Extras");
    EXPECT_EQ(textOf(options, 1, "n"), "More");
    // A removed page takes its values along; the pages after it move up.
    removePage(options, 1);
    EXPECT_EQ(options.pages, (std::vector<std::string>{"c.psd", "a.psd"}));
    EXPECT_EQ(options.titles, (std::vector<std::string>{"2:2=/f/one.mp4", "1:4=/f/clip@2@0:00"}));
    EXPECT_EQ(options.texts, (std::vector<std::string>{"1:main=Extras"}));
    setTitle(options, 2, 2, {"", ""});
    setText(options, 1, "main", "");
    EXPECT_EQ(options.titles, (std::vector<std::string>{"1:4=/f/clip@2@0:00"}));
    EXPECT_TRUE(options.texts.empty());
}

TEST(DiscModel, PlayAllAndMusicFollowTheirPages)
{
    dvd::DvdOptions options;
    options.pages = {"a.psd", "b.psd", "c.psd"};
    setTitle(options, 1, 4, {"/f/one.mp4", ""});
    // Play All takes the button's film away; a film ends its Play All.
    setPlayAll(options, 1, 4, true);
    EXPECT_TRUE(options.titles.empty());
    EXPECT_TRUE(playsAll(options, 1, 4));
    setPlayAll(options, 3, 2, true);
    setTitle(options, 3, 2, {"/f/two.mp4", ""});
    EXPECT_FALSE(playsAll(options, 3, 2));
    EXPECT_EQ(options.playAll, std::vector<std::string>{"1:4"});
    setPlayAll(options, 2, 1, true);
    setMenuAudio(options, 0, "/m/theme.flac");
    setMenuAudio(options, 2, "/m/two.flac");
    setMenuAudio(options, 3, "/m/three.flac");
    setMenuAudio(options, 3, "/m/other.flac");
    EXPECT_EQ(options.menuAudio,
              (std::vector<std::string>{"all=/m/theme.flac", "2=/m/two.flac", "3=/m/other.flac"}));
    EXPECT_EQ(menuAudioOf(options, 0), "/m/theme.flac");
    EXPECT_EQ(menuAudioOf(options, 1), "");

    // Page 3 moves first: its music and Play All with it, every page's music stays.
    movePage(options, 3, 1);
    EXPECT_EQ(options.menuAudio, (std::vector<std::string>{"all=/m/theme.flac", "3=/m/two.flac", "1=/m/other.flac"}));
    EXPECT_EQ(options.playAll, (std::vector<std::string>{"2:4", "3:1"}));
    EXPECT_EQ(options.titles, std::vector<std::string>{"1:2=/f/two.mp4"});
    // A removed page takes them along.
    removePage(options, 3);
    EXPECT_EQ(options.menuAudio, (std::vector<std::string>{"all=/m/theme.flac", "1=/m/other.flac"}));
    EXPECT_EQ(options.playAll, std::vector<std::string>{"2:4"});
    setMenuAudio(options, 0, "");
    setPlayAll(options, 2, 4, false);
    EXPECT_EQ(options.menuAudio, std::vector<std::string>{"1=/m/other.flac"});
    EXPECT_TRUE(options.playAll.empty());
}

TEST(DiscModel, ChaptersAndSubtitlesBelongToTheirFilm)
{
    dvd::DvdOptions options;
    options.pages = {"a.psd", "b.psd"};
    setTitle(options, 1, 1, {"/f/one.mp4", ""});
    setTitle(options, 2, 3, {"/f/one.mp4", "0:10"});
    setTitle(options, 1, 2, {"/f/two=2.mp4", ""});
    EXPECT_EQ(filmsOf(options), (std::vector<std::string>{"/f/one.mp4", "/f/two=2.mp4"}));
    std::string error;
    EXPECT_TRUE(setChapters(options, "/f/one.mp4", " 12.5, 17.5 ", error));
    EXPECT_TRUE(setChapters(options, "/f/two=2.mp4", "every:5:00", error));
    EXPECT_FALSE(setChapters(options, "/f/one.mp4", "1:75", error));
    EXPECT_NE(error.find("not a time"), std::string::npos) << error;
    EXPECT_EQ(options.chapters, (std::vector<std::string>{"/f/one.mp4=12.5,17.5", "/f/two=2.mp4=every:5:00"}));
    EXPECT_EQ(chaptersOf(options, "/f/one.mp4"), "12.5,17.5");

    EXPECT_TRUE(setSubtitle(options, "/f/one.mp4", {"/s/one.de.srt", "de"}, error));
    EXPECT_TRUE(setSubtitle(options, "/f/one.mp4", {"/s/one.srt", ""}, error));
    EXPECT_TRUE(setSubtitle(options, "/f/one.mp4", {"/s/one.de.srt", "fr"}, error));   // a new language
    EXPECT_FALSE(setSubtitle(options, "/f/one.mp4", {"/s/one.srt", "xx"}, error));
    EXPECT_NE(error.find("two-letter language code"), std::string::npos) << error;
    EXPECT_FALSE(setSubtitle(options, "/f/one.mp4", {"/s/a=b.srt", ""}, error));
    EXPECT_EQ(options.subtitles, (std::vector<std::string>{"/f/one.mp4=/s/one.de.srt:fr", "/f/one.mp4=/s/one.srt"}));
    ASSERT_EQ(subtitlesOf(options, "/f/one.mp4").size(), 2u);
    EXPECT_EQ(subtitlesOf(options, "/f/one.mp4").front().language, "fr");
    EXPECT_EQ(languageOfName("/s/holiday.DE.srt"), "de");
    EXPECT_EQ(languageOfName("/s/holiday.srt"), "");
    EXPECT_EQ(languageOfName("/s/holiday.xx.srt"), "");

    // While a button plays the film, its values stay; when none does, they are taken out,
    // and come back with the film.
    setTitle(options, 1, 1, {"/f/three.mp4", ""});
    EXPECT_TRUE(takeValuesOfUnplayedFilms(options).empty());
    setTitle(options, 2, 3, {"", ""});
    removePage(options, 1);   // the other film's button goes with its page
    FilmValues aside = takeValuesOfUnplayedFilms(options);
    EXPECT_EQ(aside.chapters, (std::vector<std::string>{"/f/one.mp4=12.5,17.5", "/f/two=2.mp4=every:5:00"}));
    EXPECT_EQ(aside.subtitles.size(), 2u);
    EXPECT_TRUE(options.chapters.empty());
    EXPECT_TRUE(options.subtitles.empty());
    setTitle(options, 1, 1, {"/f/one.mp4", ""});
    giveBackFilmValues(options, aside);
    EXPECT_EQ(options.chapters, std::vector<std::string>{"/f/one.mp4=12.5,17.5"});
    EXPECT_EQ(options.subtitles.size(), 2u);
    EXPECT_EQ(aside.chapters, std::vector<std::string>{"/f/two=2.mp4=every:5:00"});
    EXPECT_TRUE(aside.subtitles.empty());
    // Values of a film no button plays, as a project written by hand may hold them.
    options.chapters.push_back("/f/gone.mp4=5");
    EXPECT_EQ(unplayedFilms(options), std::vector<std::string>{"/f/gone.mp4"});
}

// The prompts a test answers: what each was asked, and the answers it gives.
struct Answers {
    QStringList problems;
    int askedToSave = 0;
    int saveAnswer = 0;
    QString projectToSave;
};

DiscPrompts testPrompts(Answers& answers)
{
    DiscPrompts prompts;
    prompts.choosePages = [](QWidget*, const QString&) { return QStringList(); };
    prompts.chooseFilm = [](QWidget*, const QString&) { return QString(); };
    prompts.chooseOutputFolder = [](QWidget*, const QString&) { return QString(); };
    prompts.chooseImage = [](QWidget*, const QString&) { return QString(); };
    prompts.chooseProjectToOpen = [](QWidget*, const QString&) { return QString(); };
    prompts.chooseProjectToSave = [&answers](QWidget*, const QString&) { return answers.projectToSave; };
    prompts.askToSave = [&answers](QWidget*, const QString&) {
        ++answers.askedToSave;
        return answers.saveAnswer;
    };
    prompts.askToStopBuild = [](QWidget*) { return true; };
    prompts.showProblem = [&answers](QWidget*, const QString& text) { answers.problems << text; };
    prompts.runSettings = [](CKestrelDlg&) { return 0; };
    prompts.play = [](const QString&) {};
    return prompts;
}

class DiscWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        design_ = qEnvironmentVariable("KESTREL_SOURCE_DIR") + QStringLiteral("/examples/sample-menu.psd");
        fs::copy_file(design_.toStdString(), path("menu.psd"));
        std::ofstream(path("film.mp4")) << "not really a film";
    }
    std::string path(const std::string& name) const { return dir_.filePath(QString::fromStdString(name)).toStdString(); }
    QString qpath(const std::string& name) const { return QString::fromStdString(path(name)); }

    // Waits for every page to be read (the window reads them in the background).
    static bool waitForPages(const DiscWindow& window)
    {
        for (int i = 0; i < 600; ++i) {
            bool all = window.pageList()->count() == int(window.options().pages.size());
            for (int row = 0; all && row < window.pageList()->count(); ++row) {
                all = !window.pageList()->item(row)->text().contains(QStringLiteral("reading"));
            }
            if (all) {
                return true;
            }
            QTest::qWait(50);
        }
        return false;
    }

    QTemporaryDir dir_;
    QString design_;
    Answers answers_;
};

TEST_F(DiscWindowTest, AProjectOpensChangesAndIsSavedAsItShows)
{
    dvd::DvdOptions disc;
    disc.pages = {path("menu.psd"), path("menu.psd")};
    disc.outdir = path("out");
    disc.placeholderTitles = true;
    disc.texts = {"1:main=Summer 2024"};
    std::string error;
    ASSERT_TRUE(project::writeProject(disc, path("disc.kdisc"), error)) << error;

    QSettings settings(qpath("settings.ini"), QSettings::IniFormat);
    DiscWindow window(settings, testPrompts(answers_));
    ASSERT_TRUE(window.openProject(qpath("disc.kdisc")));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("disc.kdisc[*] \u2014 Kestrel"));
    EXPECT_FALSE(window.isWindowModified());
    ASSERT_TRUE(waitForPages(window));
    ASSERT_EQ(window.pageList()->count(), 2);
    EXPECT_TRUE(window.pageList()->item(0)->text().startsWith(QStringLiteral("1. menu.psd\nno findings")))
        << window.pageList()->item(0)->text().toStdString();
    EXPECT_FALSE(window.pageList()->item(0)->icon().isNull());
    EXPECT_FALSE(window.television()->picture().isNull());
    EXPECT_EQ(window.recentProjects().value(0), qpath("disc.kdisc"));

    // A film dropped on button 2 of the television view is button 2's.
    TelevisionView* tv = window.television();
    const auto& lit = tv->highlights();
    const auto second = std::find_if(lit.begin(), lit.end(), [](const screen::Highlight& h) { return h.id == 1; });
    ASSERT_NE(second, lit.end());
    const QPointF at((second->rect.left + second->rect.right) / 2.0 * tv->width() / 720.0,
                     (second->rect.top + second->rect.bottom) / 2.0 * tv->height() / 480.0);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(qpath("film.mp4"))});
    // The drop as the view's filter gets it (the drag and drop machinery is the platform's).
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject&>(window).eventFilter(tv, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(window.options().titles, (std::vector<std::string>{"1:2=" + path("film.mp4")}));
    EXPECT_EQ(tv->chosenButton(), 1);
    // Outside every button nothing lands.
    QDropEvent missed(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject&>(window).eventFilter(tv, &missed);
    EXPECT_EQ(window.options().titles.size(), 1u);

    EXPECT_TRUE(window.isModified());
    EXPECT_TRUE(window.isWindowModified());
    // The film's row shows it, relative to the project.
    bool shown = false;
    for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
        shown = shown || (edit->accessibleName() == QStringLiteral("Film of button 2") && edit->text() == QStringLiteral("film.mp4"));
    }
    EXPECT_TRUE(shown);

    ASSERT_TRUE(window.save());
    EXPECT_FALSE(window.isModified());
    const project::ProjectReading reading = project::readProject(path("disc.kdisc"));
    ASSERT_TRUE(reading.problems.empty()) << reading.problems.front().text();
    EXPECT_EQ(reading.options.titles, window.options().titles);
    EXPECT_EQ(reading.options.texts, disc.texts);

    // Pages move with their films, and a question comes before unsaved changes are dropped.
    window.movePage(0, 1);
    EXPECT_EQ(window.options().titles, (std::vector<std::string>{"2:2=" + path("film.mp4")}));
    EXPECT_EQ(window.options().texts, (std::vector<std::string>{"2:main=Summer 2024"}));
    answers_.saveAnswer = -1;
    EXPECT_FALSE(window.close());
    EXPECT_EQ(answers_.askedToSave, 1);
    answers_.saveAnswer = 0;
    EXPECT_TRUE(window.close());
}

TEST_F(DiscWindowTest, ARefusedProjectIsToldWithItsLineAndMissingFilmsAreListed)
{
    std::ofstream(path("bad.kdisc")) << "kestrel-disc = 1\npages = [\"menu.psd\"]\nmedium = \"dvd7\"\n";
    std::ofstream(path("moved.kdisc")) << "kestrel-disc = 1\npages = [\"menu.psd\"]\ntitles = [\"1:1=gone.mp4\"]\n";
    QSettings settings(qpath("settings.ini"), QSettings::IniFormat);
    DiscWindow window(settings, testPrompts(answers_));
    EXPECT_FALSE(window.openProject(qpath("bad.kdisc")));
    ASSERT_EQ(answers_.problems.size(), 1);
    EXPECT_TRUE(answers_.problems.front().contains(qpath("bad.kdisc") + QStringLiteral(":3: medium: ")))
        << answers_.problems.front().toStdString();
    EXPECT_TRUE(window.options().pages.empty());

    EXPECT_TRUE(window.openProject(qpath("moved.kdisc")));
    EXPECT_TRUE(window.messages()->toPlainText().contains(QStringLiteral("moved.kdisc:3: titles: gone.mp4 is not there")))
        << window.messages()->toPlainText().toStdString();
    EXPECT_EQ(window.options().titles.size(), 1u);
}

TEST_F(DiscWindowTest, PagesAreAddedByDroppingAndEveryControlIsNamed)
{
    QSettings settings(qpath("settings.ini"), QSettings::IniFormat);
    DiscWindow window(settings, testPrompts(answers_));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(qpath("menu.psd")), QUrl::fromLocalFile(qpath("film.mp4"))});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject&>(window).event(&drop);
    EXPECT_EQ(window.options().pages, (std::vector<std::string>{path("menu.psd")}));
    ASSERT_EQ(answers_.problems.size(), 1) << "the film is no page";
    EXPECT_TRUE(answers_.problems.front().contains(qpath("film.mp4")));
    ASSERT_TRUE(waitForPages(window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("New disc[*] \u2014 Kestrel"));
    EXPECT_TRUE(window.isWindowModified());

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Fits a 1280 x 800 screen, its frame included.
    EXPECT_LE(window.minimumSizeHint().width(), 1280 - 20);
    EXPECT_LE(window.minimumSizeHint().height(), 800 - 60);
    EXPECT_LE(window.width(), 1280);
    EXPECT_LE(window.height(), 800 - 40);
    // Every control the keyboard reaches has a name a screen reader says.
    QStringList unnamed;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // A combo box's own line edit goes by the combo box's name.
        if (!widget->isVisibleTo(&window) || widget->focusPolicy() == Qt::NoFocus || qobject_cast<QLabel*>(widget) ||
            qobject_cast<QComboBox*>(widget->parentWidget())) {
            continue;
        }
        const auto* button = qobject_cast<QAbstractButton*>(widget);
        const bool named = !widget->accessibleName().isEmpty() ||
                           (button != nullptr && !button->text().remove(QLatin1Char('&')).trimmed().isEmpty() &&
                            button->text() != QStringLiteral("\u2026"));
        if (!named && widget->metaObject()->className() != QByteArrayLiteral("QScrollArea") &&
            widget->metaObject()->className() != QByteArrayLiteral("QWidget") &&
            widget->metaObject()->className() != QByteArrayLiteral("QScrollBar")) {
            unnamed << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
        }
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QStringLiteral(", ")).toStdString();
}

}  // namespace
}  // namespace kestrel::disc
