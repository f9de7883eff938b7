// The disc window in process (offscreen): its edits of the disc, a project opened, changed,
// saved and refused, a film dropped on a button of the television view, and the window on a
// 1280 x 800 screen with every control named for the keyboard and screen readers.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDropEvent>
#include <QPixmap>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/analyze.h"
#include "generate/asset_set.h"
#include "generate/format_record.h"
#include "project/disc_project.h"
#include "tests/support/files.h"
#include "screen/highlights.h"
#include "ui/dialog/kestrel_dlg.h"
#include "dvd/placeholder.h"
#include "ui/disc/disc_model.h"
#include "ui/dialog/kestrel_dlg.h"
#include "ui/disc/disc_sources.h"
#include "ui/disc/disc_window.h"
#include "ui/preview/television_view.h"
#include "tests/support/files.h"

namespace kestrel::disc {
namespace {

namespace fs = std::filesystem;

// An asset folder as a page of the window: read as kestrel dvd reads it, so that a 16:9
// design's folder is a 16:9 page, one written before the format record is 4:3, and a wrong
// record is named.
TEST(DiscSources, AnAssetFolderPageHasTheAspectOfItsRecord)
{
    kestrel::testing::ScratchFolder dir;
    // The design is found through KESTREL_SOURCE_DIR, so the variable has to name the source tree
    // before the test starts. Unset, it gives an empty string and the path begins at /examples.
    const std::string design = qEnvironmentVariable("KESTREL_SOURCE_DIR").toStdString() + "/examples/sample-menu-pal-wide.psd";
    const fs::path folder = dir.path() / "sample-menu-pal-wide";
    fs::create_directories(folder);
    MenuDesign analysed;
    FileSpec spec;
    pathToFileSpec(design, spec);
    ASSERT_TRUE(analyzeDesign(spec, analysed));
    // The folder is made by the program's own writer, so the record read back below is one that
    // writeAssetSet wrote. An incomplete set stops the test here, before the reading could be
    // blamed for it.
    ASSERT_TRUE(writeAssetSet(spec, FileSpec{folder}, analysed).complete());

    // The design itself is read as the reference: its frame must equal the folder's, whichever of
    // the two the page came from.
    const LoadedPage fromDesign = loadPage(design);
    ASSERT_TRUE(fromDesign.ok) << fromDesign.problem;
    const LoadedPage fromFolder = loadPage(folder.string());
    ASSERT_TRUE(fromFolder.ok) << fromFolder.problem;
    EXPECT_EQ(fromFolder.design.frame, designFrameOf(VideoStandard::Pal, DisplayAspect::Wide16x9));
    EXPECT_EQ(fromFolder.design.frame, fromDesign.design.frame);

    // Only the record goes; the rest of the folder is the same as before. The frame expected now
    // is the PAL one with no aspect given, so a page that was wide a moment ago reads as 4:3.
    fs::remove(folder / kFormatRecordName);
    const LoadedPage older = loadPage(folder.string());
    ASSERT_TRUE(older.ok) << older.problem;
    EXPECT_EQ(older.design.frame, designFrameOf(VideoStandard::Pal));

    std::ofstream(folder / kFormatRecordName) << "kestrel-format 1\nstandard PAL\naspect wide\n";
    const LoadedPage wrong = loadPage(folder.string());
    EXPECT_FALSE(wrong.ok);
    EXPECT_EQ(wrong.problem, "KestrelFormat.txt: line 3: 'wide' is not an aspect; it is 4:3 or 16:9");
}

// The model keeps a title as the string PAGE:BUTTON=FILE, with @START behind it when there is a
// start. Pages and buttons count from 1, so "1:2=/f/one.mp4" is button 2 of page 1. Moving or
// removing a page therefore means rewriting the numbers inside these strings.
TEST(DiscModel, ButtonsTextsAndPagesThatMove)
{
    dvd::DvdOptions options;
    options.pages = {"a.psd", "b.psd", "c.psd"};
    setTitle(options, 1, 2, {"/f/one.mp4", ""});
    setTitle(options, 2, 1, {"/f/two.mp4", "0:10"});
    // Written without a start, the entry would read as the file /f/clip starting at 2. The added
    // @0:00 makes the last @ the one that separates the time, and titleOf then returns the whole
    // name /f/clip@2.
    setTitle(options, 3, 4, {"/f/clip@2", ""});   // a name that reads as FILE@TIME gets a start
    setText(options, 3, "main", "Extras");
    setText(options, 2, "n", "More");
    // Entries stand in the order they were set, and the comparison is exact, so a setter that
    // sorted its list would fail here.
    EXPECT_EQ(options.titles, (std::vector<std::string>{"1:2=/f/one.mp4", "2:1=/f/two.mp4@0:10", "3:4=/f/clip@2@0:00"}));
    ButtonTitle title;
    ASSERT_TRUE(titleOf(options, 3, 4, title));
    EXPECT_EQ(title.file, "/f/clip@2");
    EXPECT_EQ(title.start, "0:00");
    ASSERT_TRUE(titleOf(options, 2, 1, title));
    EXPECT_EQ(title.start, "0:10");
    // A button without an entry is reported by the return value, so callers must check it before
    // they use the title.
    EXPECT_FALSE(titleOf(options, 1, 1, title));

    // Page 1 moves last: every value of a page follows it.
    movePage(options, 1, 3);
    // Moving page 1 to place 3 maps the numbers 1 to 3, 2 to 1 and 3 to 2. The title entries keep
    // their places in the list and only their page numbers change: "1:2" becomes "3:2", "2:1"
    // becomes "1:1" and "3:4" becomes "2:4".
    EXPECT_EQ(options.pages, (std::vector<std::string>{"b.psd", "c.psd", "a.psd"}));
    EXPECT_EQ(options.titles, (std::vector<std::string>{"3:2=/f/one.mp4", "1:1=/f/two.mp4@0:10", "2:4=/f/clip@2@0:00"}));
    EXPECT_EQ(textOf(options, 2, "main"), "Extras");
    EXPECT_EQ(textOf(options, 1, "n"), "More");
    // A removed page takes its values along; the pages after it move up.
    removePage(options, 1);
    // Page 1 is b.psd by now, so its title "1:1" and its text "n" disappear. Old page 3 becomes 2
    // and old page 2 becomes 1, in the titles and the texts alike.
    EXPECT_EQ(options.pages, (std::vector<std::string>{"c.psd", "a.psd"}));
    EXPECT_EQ(options.titles, (std::vector<std::string>{"2:2=/f/one.mp4", "1:4=/f/clip@2@0:00"}));
    EXPECT_EQ(options.texts, (std::vector<std::string>{"1:main=Extras"}));
    // An empty file takes the button's entry out, and an empty text does the same for a text area.
    // No entry with an empty value stays behind.
    setTitle(options, 2, 2, {"", ""});
    setText(options, 1, "main", "");
    EXPECT_EQ(options.titles, (std::vector<std::string>{"1:4=/f/clip@2@0:00"}));
    EXPECT_TRUE(options.texts.empty());
}

TEST(DiscModel, PlayAllAndMusicFollowTheirPages)
{
    dvd::DvdOptions options;
    options.pages = {"a.psd", "b.psd", "c.psd"};
    // Button 4 gets a film first so that setPlayAll has one to take away. Button 2 of page 3 goes
    // through the opposite order below, since a button may be in titles or in playAll but not in
    // both.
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
    // Page 0 stands for every page and is written as "all". Setting page 3 twice replaces its
    // entry where it stands, so the list has three entries after four calls.
    setMenuAudio(options, 0, "/m/theme.flac");
    setMenuAudio(options, 2, "/m/two.flac");
    setMenuAudio(options, 3, "/m/three.flac");
    setMenuAudio(options, 3, "/m/other.flac");
    EXPECT_EQ(options.menuAudio,
              (std::vector<std::string>{"all=/m/theme.flac", "2=/m/two.flac", "3=/m/other.flac"}));
    EXPECT_EQ(menuAudioOf(options, 0), "/m/theme.flac");
    // A page without music of its own gives an empty string. menuAudioOf does not fall back to the
    // music of every page, so a caller that wants what is heard must ask for page 0 as well.
    EXPECT_EQ(menuAudioOf(options, 1), "");

    // Page 3 moves first: its music and Play All with it, every page's music stays.
    movePage(options, 3, 1);
    // Moving page 3 to place 1 maps 3 to 1, 1 to 2 and 2 to 3. "2=" becomes "3=" and "3=" becomes
    // "1=", while "all=" carries no page number and must stay as it is.
    EXPECT_EQ(options.menuAudio, (std::vector<std::string>{"all=/m/theme.flac", "3=/m/two.flac", "1=/m/other.flac"}));
    EXPECT_EQ(options.playAll, (std::vector<std::string>{"2:4", "3:1"}));
    EXPECT_EQ(options.titles, std::vector<std::string>{"1:2=/f/two.mp4"});
    // A removed page takes them along.
    removePage(options, 3);
    // Page 3 is now the former b.psd, so two.flac and the Play All "3:1" go with it. The pages
    // before it keep their numbers, and with them "1=" and "2:4".
    EXPECT_EQ(options.menuAudio, (std::vector<std::string>{"all=/m/theme.flac", "1=/m/other.flac"}));
    EXPECT_EQ(options.playAll, std::vector<std::string>{"2:4"});
    setMenuAudio(options, 0, "");
    setPlayAll(options, 2, 4, false);
    EXPECT_EQ(options.menuAudio, std::vector<std::string>{"1=/m/other.flac"});
    EXPECT_TRUE(options.playAll.empty());
}

// Chapters and subtitles are kept by film and not by button, so two buttons that play the same
// file share them. That is why moving a page leaves them alone and why they need care when the
// last button of a film goes.
TEST(DiscModel, ChaptersAndSubtitlesBelongToTheirFilm)
{
    dvd::DvdOptions options;
    options.pages = {"a.psd", "b.psd"};
    setTitle(options, 1, 1, {"/f/one.mp4", ""});
    setTitle(options, 2, 3, {"/f/one.mp4", "0:10"});
    setTitle(options, 1, 2, {"/f/two=2.mp4", ""});
    // A film on two buttons is listed once, at its first appearance, whatever start each button
    // gives it.
    EXPECT_EQ(filmsOf(options), (std::vector<std::string>{"/f/one.mp4", "/f/two=2.mp4"}));
    std::string error;
    // The points are stored without the spaces around them. The third call is refused because 75
    // is no number of seconds, and the list compared below still has the earlier points: a refused
    // value must not wipe the one in place.
    EXPECT_TRUE(setChapters(options, "/f/one.mp4", " 12.5, 17.5 ", error));
    EXPECT_TRUE(setChapters(options, "/f/two=2.mp4", "every:5:00", error));
    EXPECT_FALSE(setChapters(options, "/f/one.mp4", "1:75", error));
    EXPECT_NE(error.find("not a time"), std::string::npos) << error;
    EXPECT_EQ(options.chapters, (std::vector<std::string>{"/f/one.mp4=12.5,17.5", "/f/two=2.mp4=every:5:00"}));
    EXPECT_EQ(chaptersOf(options, "/f/one.mp4"), "12.5,17.5");

    // An entry is identified by the film and the subtitle file together. The third call names the
    // same file as the first, so it changes de to fr in place and does not add a second entry.
    EXPECT_TRUE(setSubtitle(options, "/f/one.mp4", {"/s/one.de.srt", "de"}, error));
    EXPECT_TRUE(setSubtitle(options, "/f/one.mp4", {"/s/one.srt", ""}, error));
    EXPECT_TRUE(setSubtitle(options, "/f/one.mp4", {"/s/one.de.srt", "fr"}, error));   // a new language
    EXPECT_FALSE(setSubtitle(options, "/f/one.mp4", {"/s/one.srt", "xx"}, error));
    EXPECT_NE(error.find("two-letter language code"), std::string::npos) << error;
    // An equals sign is refused in the name of a subtitle file, though the film /f/two=2.mp4 is
    // accepted with one. Five calls, two of them refused and one a change of language, leave two
    // entries.
    EXPECT_FALSE(setSubtitle(options, "/f/one.mp4", {"/s/a=b.srt", ""}, error));
    EXPECT_EQ(options.subtitles, (std::vector<std::string>{"/f/one.mp4=/s/one.de.srt:fr", "/f/one.mp4=/s/one.srt"}));
    ASSERT_EQ(subtitlesOf(options, "/f/one.mp4").size(), 2u);
    EXPECT_EQ(subtitlesOf(options, "/f/one.mp4").front().language, "fr");
    // The language is taken from the part before the extension and given in lower case. A part
    // that is no known language code, such as xx, counts as part of the name and gives an empty
    // string.
    EXPECT_EQ(languageOfName("/s/holiday.DE.srt"), "de");
    EXPECT_EQ(languageOfName("/s/holiday.srt"), "");
    EXPECT_EQ(languageOfName("/s/holiday.xx.srt"), "");

    // While a button plays the film, its values stay; when none does, they are taken out,
    // and come back with the film.
    setTitle(options, 1, 1, {"/f/three.mp4", ""});
    // Button 3 of page 2 still plays one.mp4 and button 2 of page 1 still plays the other film, so
    // nothing may be taken out yet.
    EXPECT_TRUE(takeValuesOfUnplayedFilms(options).empty());
    setTitle(options, 2, 3, {"", ""});
    removePage(options, 1);   // the other film's button goes with its page
    // No title is left at this point: one button was emptied and the others went with page 1. The
    // values of both films therefore move out of the options into the returned object, which the
    // caller must keep if they are to come back.
    FilmValues aside = takeValuesOfUnplayedFilms(options);
    EXPECT_EQ(aside.chapters, (std::vector<std::string>{"/f/one.mp4=12.5,17.5", "/f/two=2.mp4=every:5:00"}));
    EXPECT_EQ(aside.subtitles.size(), 2u);
    EXPECT_TRUE(options.chapters.empty());
    EXPECT_TRUE(options.subtitles.empty());
    setTitle(options, 1, 1, {"/f/one.mp4", ""});
    // Only what belongs to a film that is played again moves back, and it leaves the set-aside
    // values as it does. The chapters of the other film stay there for a later call, so no value
    // is held in both places.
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
    // Negative keeps the window open; 0 lets it go on without saving.
    int saveAnswer = 0;
    QString projectToSave;
    QString subtitles;                        // chooseSubtitles' answer
    bool acceptSettings = false;              // OK in the settings dialog
    QStringList settingsTitles;               // the settings dialogs shown
    QStringList played;                       // what Play opened
};

// The prompts hold a reference to the answers, so the answers must outlive every window that uses
// them. In return a test can change an answer between two steps and the next prompt sees it. The
// choosers that return an empty string behave as if nothing had been chosen.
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
    prompts.chooseMusic = [](QWidget*, const QString&) { return QString(); };
    prompts.chooseSubtitles = [&answers](QWidget*, const QString&) { return answers.subtitles; };
    prompts.runSettings = [&answers](CKestrelDlg& dialog) {
        // The title is noted before the answer is given, so dialogs that end in Cancel are counted
        // too.
        answers.settingsTitles << dialog.windowTitle();
        if (!answers.acceptSettings) {
            return int(QDialog::Rejected);
        }
        dialog.accept();   // OK: the dialog's writer writes the page's asset folder
        // The result is asked of the dialog and not assumed, so a dialog that did not end in
        // acceptance is not reported as accepted.
        return dialog.result();
    };
    prompts.play = [&answers](const QString& path) { answers.played << path; };
    return prompts;
}

// GoogleTest makes a new fixture object for each test, so every test starts with its own scratch
// folder, its own copy of the design and fresh answers. Tests that write project files or asset
// folders cannot disturb each other or the examples in the source tree.
class DiscWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        design_ = qEnvironmentVariable("KESTREL_SOURCE_DIR") + QStringLiteral("/examples/sample-menu.psd");
        fs::copy_file(design_.toStdString(), path("menu.psd"));
        // Enough for the tests that need only a file at this path. Those that look at frames or at
        // the fill of the disc make a film with makeFilm.
        std::ofstream(path("film.mp4")) << "not really a film";
    }
    std::string path(const std::string& name) const { return (scratch_ / name).string(); }
    QString qpath(const std::string& name) const { return QString::fromStdString(path(name)); }

    // Waits for every page to be read (the window reads them in the background).
    static bool waitForPages(const DiscWindow& window)
    {
        // At most 600 rounds of 50 ms, so about 30 seconds. The number of rows is compared first,
        // because a list that has not caught up with the options could have no row that says it is
        // reading. With no pages at all the answer is true at once.
        for (int i = 0; i < 600; ++i) {
            bool all = window.pageList()->count() == int(window.options().pages.size());
            for (int row = 0; all && row < window.pageList()->count(); ++row) {
                all = !window.pageList()->item(row)->text().contains(QStringLiteral("reading"));
            }
            if (all) {
                return true;
            }
            // qWait runs the event loop while it waits, which is what lets the results of the
            // background reading arrive. A plain sleep would block them.
            QTest::qWait(50);
        }
        return false;
    }

    // The window's control of this accessible name (made again as the disc changes: look it up
    // each time).
    template <typename Widget>
    static Widget* named(const DiscWindow& window, const QString& name)
    {
        // The first match wins, so names have to be unique among controls of one type. No match
        // gives a null pointer, which a test may also use to show that a control is gone.
        for (Widget* widget : window.findChildren<Widget*>()) {
            if (widget->accessibleName() == name) {
                return widget;
            }
        }
        return nullptr;
    }
    // Types `text` into the line of that name, as a user does, and leaves it with Return.
    static void type(const DiscWindow& window, const QString& name, const QString& text)
    {
        QLineEdit* edit = named<QLineEdit>(window, name);
        // A failed ASSERT leaves this helper only; the test that called it goes on with its next
        // line. The macro also requires the function to return void.
        ASSERT_NE(edit, nullptr) << name.toStdString();
        edit->setFocus();
        edit->selectAll();
        // Clearing is a key press of its own, so an empty text still empties the line. The start
        // of a button is taken away in this way further down.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // A film of ffmpeg's (`source` a lavfi graph); false without ffmpeg.
    bool makeFilm(const std::string& name, const QString& source) const
    {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                                QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source,
                                                QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), qpath(name)});
        // waitForFinished is false when the program could not be started or is not done within two
        // minutes, and the exit status is then not looked at. The tests ASSERT on the result, so
        // they fail without ffmpeg and are not skipped.
        return ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
    }
    // The plan and the pages are in (the window reads and plans in the background).
    static bool waitUntilSettled(const DiscWindow& window)
    {
        // Waits up to two minutes for settled(). That covers the plan as well, so the tests that
        // read the fill gauge use it in place of waitForPages.
        return QTest::qWaitFor([&window] { return window.settled(); }, 120000);
    }

    kestrel::testing::ScratchFolder scratch_;
    QString design_;
    // The prompts refer to this member. Each window is a local of the test body and so is
    // destroyed before the fixture, which keeps the reference valid.
    Answers answers_;
};

TEST_F(DiscWindowTest, AProjectOpensChangesAndIsSavedAsItShows)
{
    dvd::DvdOptions disc;
    // The same design twice: the pages can then be told apart by number only, and a text or film
    // that failed to follow its page would show in the numbers.
    disc.pages = {path("menu.psd"), path("menu.psd")};
    disc.outdir = path("out");
    disc.placeholderTitles = true;
    disc.texts = {"1:main=Summer 2024"};
    std::string error;
    ASSERT_TRUE(project::writeProject(disc, path("disc.kdisc"), error)) << error;

    // Settings in a file of the scratch folder keep the test away from the user's own and start
    // the list of recent projects empty. The object is declared before the window, so it also
    // outlives it.
    QSettings settings(qpath("settings.ini"), QSettings::IniFormat);
    DiscWindow window(settings, testPrompts(answers_));
    ASSERT_TRUE(window.openProject(qpath("disc.kdisc")));
    // The [*] is Qt's mark for where the sign of unsaved changes goes. windowTitle() returns the
    // text with the mark still in it.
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
    // Highlight ids count from 0 while titles count buttons from 1, so id 1 is button 2. The same
    // holds for chosenButton() below.
    const auto second = std::find_if(lit.begin(), lit.end(), [](const screen::Highlight& h) { return h.id == 1; });
    ASSERT_NE(second, lit.end());
    // The middle of the button is scaled from the 720 x 480 picture to the size of the view. For
    // example, a button from 100 to 300 has its middle at 200, which is x = 100 in a view 360
    // wide.
    const QPointF at((second->rect.left + second->rect.right) / 2.0 * tv->width() / 720.0,
                     (second->rect.top + second->rect.bottom) / 2.0 * tv->height() / 480.0);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(qpath("film.mp4"))});
    // The drop as the view's filter gets it (the drag and drop machinery is the platform's).
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The call goes through QObject, where eventFilter is public. It is virtual, so the window's
    // own filter still runs.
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
    // The options hold the whole path while the line shows the name alone, so the row has to be
    // found by its accessible name and its text compared separately.
    for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
        shown = shown || (edit->accessibleName() == QStringLiteral("Film of button 2") && edit->text() == QStringLiteral("film.mp4"));
    }
    EXPECT_TRUE(shown);

    ASSERT_TRUE(window.save());
    EXPECT_FALSE(window.isModified());
    // Reading the file back proves more than save() returning true: the titles must come out with
    // the same whole paths that the window holds. The message after the next ASSERT is only
    // evaluated when it fails, so front() is not called on an empty list.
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
    // The wrong medium is on the third line, after a version and a page list that are fine. The
    // message must therefore carry 3 as its line, and the options must stay empty although pages
    // could have been read.
    std::ofstream(path("bad.kdisc")) << "kestrel-disc = 1\npages = [\"menu.psd\"]\nmedium = \"dvd7\"\n";
    std::ofstream(path("moved.kdisc")) << "kestrel-disc = 1\npages = [\"menu.psd\"]\ntitles = [\"1:1=gone.mp4\"]\n";
    QSettings settings(qpath("settings.ini"), QSettings::IniFormat);
    DiscWindow window(settings, testPrompts(answers_));
    EXPECT_FALSE(window.openProject(qpath("bad.kdisc")));
    ASSERT_EQ(answers_.problems.size(), 1);
    EXPECT_TRUE(answers_.problems.front().contains(qpath("bad.kdisc") + QStringLiteral(":3: medium: ")))
        << answers_.problems.front().toStdString();
    EXPECT_TRUE(window.options().pages.empty());

    // A film that is not there does not stop the project from opening. It is told in the message
    // list and its title is kept, so the user can put the file back or choose another.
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
    // One page and one film in a single drop: the page must be added although the other file is
    // refused, and the refusal must name the file.
    mime.setUrls({QUrl::fromLocalFile(qpath("menu.psd")), QUrl::fromLocalFile(qpath("film.mp4"))});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // event() is called through QObject for the same reason as the filter: it is public there and
    // virtual.
    static_cast<QObject&>(window).event(&drop);
    EXPECT_EQ(window.options().pages, (std::vector<std::string>{path("menu.psd")}));
    ASSERT_EQ(answers_.problems.size(), 1) << "the film is no page";
    EXPECT_TRUE(answers_.problems.front().contains(qpath("film.mp4")));
    ASSERT_TRUE(waitForPages(window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("New disc[*] \u2014 Kestrel"));
    EXPECT_TRUE(window.isWindowModified());

    window.show();
    // Sizes mean little before the window has been laid out, so it is shown and exposed before it
    // is measured. The 20, 60 and 40 pixels taken off below leave room for the frame.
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
        // A button may be named by its own text. The & that marks its shortcut is removed first,
        // and a lone ellipsis does not count as a name because it would say nothing about what is
        // chosen.
        const auto* button = qobject_cast<QAbstractButton*>(widget);
        const bool named = !widget->accessibleName().isEmpty() ||
                           (button != nullptr && !button->text().remove(QLatin1Char('&')).trimmed().isEmpty() &&
                            button->text() != QStringLiteral("\u2026"));
        if (!named && widget->metaObject()->className() != QByteArrayLiteral("QScrollArea") &&
            widget->metaObject()->className() != QByteArrayLiteral("QWidget") &&
            widget->metaObject()->className() != QByteArrayLiteral("QScrollBar")) {
            // All nameless controls are collected before the check, so one failure lists every one
            // of them. The class names above are compared exactly, so a class derived from QWidget
            // is still reported.
            unnamed << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
        }
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QStringLiteral(", ")).toStdString();
}

TEST_F(DiscWindowTest, PlayAllMusicTheOpeningFilmChaptersAndSubtitlesAreChosenAndSaved)
{
    std::ofstream(path("other.mp4")) << "another film";
    std::ofstream(path("theme.flac")) << "sound";
    std::ofstream(path("film.de.srt")) << "1\n00:00:01,000 --> 00:00:02,000\nHallo\n";
    dvd::DvdOptions disc;
    disc.pages = {path("menu.psd"), path("menu.psd")};
    disc.outdir = path("out");
    disc.placeholderTitles = true;
    // Button 1 has a film from the start, which gives the films' tab a row for film.mp4.
    disc.titles = {"1:1=" + path("film.mp4")};
    std::string error;
    ASSERT_TRUE(project::writeProject(disc, path("disc.kdisc"), error)) << error;
    QSettings settings(qpath("settings.ini"), QSettings::IniFormat);
    DiscWindow window(settings, testPrompts(answers_));
    ASSERT_TRUE(window.openProject(qpath("disc.kdisc")));
    ASSERT_TRUE(waitForPages(window));

    // Button 4 plays every title: chosen from the keyboard in its row.
    QComboBox* plays = named<QComboBox>(window, QStringLiteral("What button 4 plays"));
    ASSERT_NE(plays, nullptr);
    plays->setFocus();
    // One key press moves to the next choice and must take effect by itself. The line for the
    // button's film is then disabled, since Play All and a film exclude each other.
    QTest::keyClick(plays, Qt::Key_Down);
    EXPECT_EQ(window.options().playAll, std::vector<std::string>{"1:4"});
    EXPECT_FALSE(named<QLineEdit>(window, QStringLiteral("Film of button 4"))->isEnabled());
    // The page's music, every page's, and the opening film, typed as the project names them.
    type(window, QStringLiteral("The page's music"), QStringLiteral("theme.flac"));
    type(window, QStringLiteral("Music of every page"), QStringLiteral("theme.flac"));
    type(window, QStringLiteral("Opening film"), QStringLiteral("other.mp4"));
    EXPECT_EQ(window.options().menuAudio,
              (std::vector<std::string>{"1=" + path("theme.flac"), "all=" + path("theme.flac")}));
    EXPECT_EQ(window.options().intro, path("other.mp4"));
    EXPECT_EQ(named<QLineEdit>(window, QStringLiteral("The page's music"))->text(), QStringLiteral("theme.flac"));
    // The second page has no music of its own: its line is empty and shows the music of every page
    // as a placeholder. Page numbers count from 0 here.
    window.choosePage(1);
    EXPECT_TRUE(named<QLineEdit>(window, QStringLiteral("The page's music"))->text().isEmpty());
    EXPECT_TRUE(named<QLineEdit>(window, QStringLiteral("The page's music"))->placeholderText().contains(QStringLiteral("theme.flac")));
    window.choosePage(0);

    // The film's chapter points and subtitles, in the films' tab.
    window.pageTabs()->setCurrentIndex(1);
    type(window, QStringLiteral("Chapter points of film.mp4"), QStringLiteral("12.5, 17.5"));
    EXPECT_EQ(window.options().chapters, std::vector<std::string>{path("film.mp4") + "=12.5,17.5"});
    // The refused points must be reported and must leave the earlier ones in the options.
    type(window, QStringLiteral("Chapter points of film.mp4"), QStringLiteral("1:75"));
    ASSERT_EQ(answers_.problems.size(), 1);
    EXPECT_TRUE(answers_.problems.front().contains(QStringLiteral("not a time"))) << answers_.problems.front().toStdString();
    EXPECT_EQ(window.options().chapters, std::vector<std::string>{path("film.mp4") + "=12.5,17.5"});
    // The answer has to be set before the click, because the handler asks the prompt for its file.
    answers_.subtitles = qpath("film.de.srt");
    QPushButton* add = named<QPushButton>(window, QStringLiteral("Add subtitles to film.mp4"));
    ASSERT_NE(add, nullptr);
    add->click();
    // The subtitles need not be in the options when click() returns, so the test waits up to ten
    // seconds for them.
    ASSERT_TRUE(QTest::qWaitFor([&window] { return !window.options().subtitles.empty(); }, 10000));
    EXPECT_EQ(window.options().subtitles,
              std::vector<std::string>{path("film.mp4") + "=" + path("film.de.srt") + ":de"});   // from its name
    type(window, QStringLiteral("Language of film.de.srt for film.mp4"), QStringLiteral("fr"));
    EXPECT_EQ(window.options().subtitles,
              std::vector<std::string>{path("film.mp4") + "=" + path("film.de.srt") + ":fr"});

    ASSERT_TRUE(window.save());
    const project::ProjectReading reading = project::readProject(path("disc.kdisc"));
    ASSERT_TRUE(reading.problems.empty()) << reading.problems.front().text();
    // Pointers to members let one loop compare five lists of the same type. The opening film is a
    // single string and is compared on its own.
    for (const auto list : {&dvd::DvdOptions::playAll, &dvd::DvdOptions::menuAudio, &dvd::DvdOptions::chapters,
                            &dvd::DvdOptions::subtitles, &dvd::DvdOptions::titles}) {
        EXPECT_EQ(reading.options.*list, window.options().*list);
    }
    EXPECT_EQ(reading.options.intro, path("other.mp4"));

    // A film for the Play All button plays instead: no button is given both.
    window.setButtonFilm(1, 4, qpath("other.mp4"));
    EXPECT_TRUE(window.options().playAll.empty());
    EXPECT_TRUE(window.messages()->toPlainText().contains(QStringLiteral("no longer every title")));
    // The film's chapters and subtitles go with the last button that plays it, and come back.
    window.setButtonFilm(1, 1, qpath("other.mp4"));
    EXPECT_TRUE(window.options().chapters.empty());
    EXPECT_TRUE(window.options().subtitles.empty());
    EXPECT_TRUE(window.messages()->toPlainText().contains(QStringLiteral("no button plays film.mp4 any more")))
        << window.messages()->toPlainText().toStdString();
    // Another page, another button and another start: only the film has to match for its values to
    // come back.
    window.setButtonFilm(2, 3, qpath("film.mp4"), QStringLiteral("0:05"));
    EXPECT_EQ(window.options().chapters, std::vector<std::string>{path("film.mp4") + "=12.5,17.5"});
    EXPECT_EQ(window.options().subtitles.size(), 1u);
    // A removed page takes its film along, and its values with it.
    window.removePage(1);
    EXPECT_TRUE(window.options().chapters.empty());
    EXPECT_EQ(window.options().menuAudio,
              (std::vector<std::string>{"1=" + path("theme.flac"), "all=" + path("theme.flac")}));
}

TEST_F(DiscWindowTest, StrayValuesOfAHandWrittenProjectCanBeDropped)
{
    std::ofstream(path("gone.srt")) << "";
    // Neither value belongs to a film on a button, as the project has no titles at all. Opening
    // must keep them, since dropping them is left to the user.
    std::ofstream(path("stray.kdisc")) << "kestrel-disc = 1\npages = [\"menu.psd\"]\nplaceholder-titles = true\n"
                                          "chapters = [\"film.mp4=5\"]\nsubtitles = [\"film.mp4=gone.srt\"]\n";
    QSettings settings(qpath("settings.ini"), QSettings::IniFormat);
    DiscWindow window(settings, testPrompts(answers_));
    ASSERT_TRUE(window.openProject(qpath("stray.kdisc")));
    EXPECT_EQ(window.options().chapters.size(), 1u) << "opening changes nothing";
    window.pageTabs()->setCurrentIndex(1);
    QPushButton* drop =
        named<QPushButton>(window, QStringLiteral("Drop the chapter points and subtitles of films no button plays"));
    ASSERT_NE(drop, nullptr);
    drop->click();
    ASSERT_TRUE(QTest::qWaitFor([&window] { return window.options().chapters.empty(); }, 10000));
    EXPECT_TRUE(window.options().subtitles.empty());
    EXPECT_TRUE(window.isModified());
    // The button is looked up again and must be gone: it is offered only while there is something
    // to drop.
    EXPECT_EQ(named<QPushButton>(window, QStringLiteral("Drop the chapter points and subtitles of films no button plays")),
              nullptr);

    // Values for a button the page does not have, and for pages the disc does not have.
    std::ofstream(path("buttons.kdisc")) << "kestrel-disc = 1\npages = [\"menu.psd\"]\nplaceholder-titles = true\n"
                                            "titles = [\"1:1=film.mp4\", \"1:7=film.mp4\", \"3:1=film.mp4\"]\n"
                                            "play-all = [\"1:9\"]\ntexts = [\"1:main=Hi\", \"2:main=There\"]\n"
                                            "menu-audio = [\"4=film.mp4\"]\n";
    // The project open so far has unsaved changes, so opening another one asks first; 0 lets them
    // go.
    answers_.saveAnswer = 0;
    ASSERT_TRUE(window.openProject(qpath("buttons.kdisc")));
    // Which buttons a page has is known only once its design is read, so the wait comes before the
    // look for the button.
    ASSERT_TRUE(waitForPages(window));
    window.pageTabs()->setCurrentIndex(0);
    QPushButton* dropValues =
        named<QPushButton>(window, QStringLiteral("Drop the values for buttons, text areas or pages the disc does not have"));
    ASSERT_NE(dropValues, nullptr);
    dropValues->click();
    ASSERT_TRUE(QTest::qWaitFor([&window] { return window.options().playAll.empty(); }, 10000));
    EXPECT_EQ(window.options().titles, std::vector<std::string>{"1:1=" + path("film.mp4")});
    EXPECT_EQ(window.options().texts, std::vector<std::string>{"1:main=Hi"});
    EXPECT_TRUE(window.options().menuAudio.empty());
}

TEST_F(DiscWindowTest, EditSettingsWritesThePagesAssetFolderWhichTheProjectUses)
{
    dvd::DvdOptions disc;
    disc.pages = {path("menu.psd")};
    disc.placeholderTitles = true;
    std::string error;
    // The project gets a folder of its own, apart from the design's. The test can then tell an
    // asset folder written beside the project from one written beside the design.
    fs::create_directories(path("project"));
    ASSERT_TRUE(project::writeProject(disc, path("project/disc.kdisc"), error)) << error;
    QSettings settings(qpath("settings.ini"), QSettings::IniFormat);
    DiscWindow window(settings, testPrompts(answers_));
    ASSERT_TRUE(window.openProject(qpath("project/disc.kdisc")));
    ASSERT_TRUE(waitForPages(window));

    // Cancelled: nothing written, nothing changed.
    window.editSettings(0);
    ASSERT_EQ(answers_.settingsTitles.size(), 1);
    EXPECT_TRUE(answers_.settingsTitles.front().startsWith(QStringLiteral("menu.psd \u2014 page 1")));
    EXPECT_FALSE(fs::exists(path("project/menu")));
    EXPECT_FALSE(window.isModified());
    // OK: the asset folder, named after the design, beside the project, is the page now.
    answers_.acceptSettings = true;
    window.editSettings(0);
    EXPECT_TRUE(fs::exists(path("project/menu/GP1.txt")));
    // The page is no longer the design file but the folder, which takes the design's name without
    // its extension: menu.psd becomes project/menu.
    EXPECT_EQ(window.options().pages, std::vector<std::string>{path("project/menu")});
    ASSERT_TRUE(waitForPages(window));
    EXPECT_TRUE(window.pageList()->item(0)->text().contains(QStringLiteral("asset folder")))
        << window.pageList()->item(0)->text().toStdString();
    ASSERT_TRUE(window.save());
    // In the file the page is written relative to the project, as "menu" with its quotes. Reading
    // it back gives the whole path again.
    EXPECT_NE(testing::readWholeFile(path("project/disc.kdisc")).find("\"menu\""), std::string::npos)
        << testing::readWholeFile(path("project/disc.kdisc"));
    EXPECT_EQ(project::readProject(path("project/disc.kdisc")).options.pages, std::vector<std::string>{path("project/menu")});
    // The folder's page opens its design again, with the folder's settings.
    window.editSettings(0);
    // Three dialogs by now: the cancelled one, the accepted one and this one. Its title names
    // menu.psd although the page is a folder, so the window has found the way back to the design.
    ASSERT_EQ(answers_.settingsTitles.size(), 3);
    EXPECT_TRUE(answers_.settingsTitles.back().startsWith(QStringLiteral("menu.psd \u2014 page 1")));
    EXPECT_TRUE(answers_.problems.isEmpty()) << answers_.problems.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DiscWindowTest, TheFillGaugeShowsThePlanAndTheFrameAtAButtonsStartIsShown)
{
    // Red for two seconds, then blue.
    ASSERT_TRUE(makeFilm("colours.mp4", QStringLiteral("color=c=red:s=320x240:d=2[a];color=c=blue:s=320x240:d=2[b];"
                                                        "[a][b]concat=n=2:v=1:a=0")));
    dvd::DvdOptions disc;
    disc.pages = {path("menu.psd")};
    disc.placeholderTitles = true;
    std::string error;
    ASSERT_TRUE(project::writeProject(disc, path("disc.kdisc"), error)) << error;
    QSettings settings(qpath("settings.ini"), QSettings::IniFormat);
    DiscWindow window(settings, testPrompts(answers_));
    ASSERT_TRUE(window.openProject(qpath("disc.kdisc")));
    // The film runs four seconds, so 0:03 lies one second into the blue half, well away from the
    // change of colour at 0:02.
    window.setButtonFilm(1, 1, qpath("colours.mp4"), QStringLiteral("0:03"));
    ASSERT_TRUE(waitUntilSettled(window));
    EXPECT_TRUE(window.fillText()->text().startsWith(QStringLiteral("About "))) << window.fillText()->text().toStdString();
    // One button has a film and the disc still counts four titles, because the placeholders of the
    // other buttons are titles too.
    EXPECT_TRUE(window.fillText()->text().contains(QStringLiteral("4 titles"))) << window.fillText()->text().toStdString();
    EXPECT_LE(window.fillGauge()->value(), 1);
    // A small medium, filled by the same films.
    QComboBox* medium = named<QComboBox>(window, QStringLiteral("Medium"));
    ASSERT_NE(medium, nullptr);
    // The films stay the same and only the medium shrinks, so the gauge must climb from 1 or less
    // to more than 10.
    medium->setCurrentText(QStringLiteral("10MB"));
    ASSERT_TRUE(waitUntilSettled(window));
    EXPECT_GT(window.fillGauge()->value(), 10) << window.fillText()->text().toStdString();
    EXPECT_TRUE(window.fillText()->text().contains(QStringLiteral("10.0 MB"))) << window.fillText()->text().toStdString();

    // The frame of the button's start: blue at 0:03, red from the beginning.
    const auto frameColour = [&window]() -> std::optional<QColor> {
        // The label is looked up at every call, since the rows are made again as the disc changes.
        // No label or no picture yet gives an empty result, which the waits below take as not
        // ready.
        QLabel* frame = named<QLabel>(window, QStringLiteral("The frame where button 1 starts"));
        if (frame == nullptr || frame->pixmap().isNull()) {
            return std::nullopt;
        }
        const QImage image = frame->pixmap().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return frameColour().has_value(); }, 60000));
    // The limits are wide because encoding and scaling shift the colours a little; they only have
    // to tell blue from red.
    EXPECT_GT(frameColour()->blue(), 150);
    EXPECT_LT(frameColour()->red(), 100);
    type(window, QStringLiteral("Start of button 1"), QString());
    EXPECT_EQ(window.options().titles, std::vector<std::string>{"1:1=" + path("colours.mp4")});
    // The wait is for red and not just for any frame, because the blue one may still be showing
    // when the start has been taken away. Both conditions are needed: the first keeps an empty
    // result from being read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frameColour() && frameColour()->red() > 150; }, 60000));
    EXPECT_LT(frameColour()->blue(), 100);
}

TEST_F(DiscWindowTest, PlayOpensTheImageWhenThereIsOneAndTheDiscsFolderOtherwise)
{
    dvd::DvdOptions disc;
    disc.pages = {path("menu.psd")};
    disc.outdir = path("out");
    // The project names an image, but no such file exists yet. Play must go by what is on disk and
    // not by what the project says.
    disc.iso = path("disc.iso");
    disc.placeholderTitles = true;
    std::string error;
    ASSERT_TRUE(project::writeProject(disc, path("disc.kdisc"), error)) << error;
    QSettings settings(qpath("settings.ini"), QSettings::IniFormat);
    DiscWindow window(settings, testPrompts(answers_));
    ASSERT_TRUE(window.openProject(qpath("disc.kdisc")));
    QPushButton* play = nullptr;
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        // The & marks the shortcut and is part of what text() returns, so it has to be in the
        // compared string.
        play = button->text() == QStringLiteral("Pla&y") ? button : play;
    }
    ASSERT_NE(play, nullptr);
    EXPECT_FALSE(play->isEnabled()) << "nothing built yet";
    // A disc as a build leaves it (what is in it does not matter to Play).
    fs::create_directories(path("out/VIDEO_TS"));
    // Opening the project again makes the window look at the disc's folder anew. The pointer to
    // the button is used on, so this button must not be made again when a project opens.
    window.openProject(qpath("disc.kdisc"));
    ASSERT_TRUE(play->isEnabled());
    play->click();
    // The image appears without the project being opened again, and the next click must already
    // prefer it. The choice between image and folder is thus made at the click.
    std::ofstream(path("disc.iso")) << "an image";
    play->click();
    EXPECT_EQ(answers_.played, (QStringList{qpath("out/VIDEO_TS"), qpath("disc.iso")}));
}

TEST_F(DiscWindowTest, ThumbnailsShowWhatTheDiscShowsForPlayAllAndPlaceholders)
{
    // Red for two seconds, then blue: title 1's frame at a tenth of its length is red.
    ASSERT_TRUE(makeFilm("colours.mp4", QStringLiteral("color=c=red:s=320x240:d=2[a];color=c=blue:s=320x240:d=2[b];"
                                                        "[a][b]concat=n=2:v=1:a=0")));
    dvd::DvdOptions disc;
    disc.pages = {path("menu.psd")};
    // The film lasts four seconds, so a tenth of its length is 0.4 seconds, well inside the red
    // part. Button 4 plays all and has to show this same frame.
    disc.titles = {"1:1=" + path("colours.mp4")};
    disc.playAll = {"1:4"};
    disc.placeholderTitles = true;
    std::string error;
    ASSERT_TRUE(project::writeProject(disc, path("disc.kdisc"), error)) << error;
    QSettings settings(qpath("settings.ini"), QSettings::IniFormat);
    DiscWindow window(settings, testPrompts(answers_));
    ASSERT_TRUE(window.openProject(qpath("disc.kdisc")));
    // The test reads the design itself to learn where the thumbnails lie, independently of the
    // window it checks.
    const LoadedPage page = loadPage(path("menu.psd"));
    ASSERT_TRUE(page.ok) << page.problem;
    // A point a quarter into a button's thumbnail area, in the television's picture (a 4:3
    // page: the frame's pixels).
    const auto thumbnail = [&](ButtonId id) {
        // The regions are indexed by ids from 0, so id 3 is button 4. A region from 100 to 180
        // gives x = 100 + 80 / 4 = 120. The picture has the frame's own pixels, so no scaling to
        // the view is needed.
        const Rect16& r = page.design.thumbnailRegions.rects[id];
        return window.television()->picture().pixelColor(r.left + (r.right - r.left) / 4, r.top + (r.bottom - r.top) / 4);
    };
    ASSERT_TRUE(waitUntilSettled(window));
    // A settled window may not show its thumbnails yet, so the colour itself is waited for, up to
    // a minute.
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnail(3).red() > 200 && thumbnail(3).blue() < 60; }, 60000))
        << "Play All shows title 1's frame: " << thumbnail(3).name().toStdString();
    // Button 2's placeholder, title 2, as the disc draws it.
    const QImage placeholder = dvd::placeholderPicture(1, "2", 2, 480);
    // The point is a quarter in from the left and the top, the same share of the picture as in
    // thumbnail(), so the two colours can be compared although the sizes differ.
    const QColor drawn = placeholder.pixelColor(placeholder.width() / 4, placeholder.height() / 4);
    const QColor shown = thumbnail(1);
    // The differences of the three channels are added up and may come to 24, for example 8 in
    // each. Scaling makes small differences, so exact equality would be too strict.
    EXPECT_LE(std::abs(shown.red() - drawn.red()) + std::abs(shown.green() - drawn.green()) +
                  std::abs(shown.blue() - drawn.blue()),
              24)
        << shown.name().toStdString() << " shown, " << drawn.name().toStdString() << " drawn";
}

// Apply in a page's settings writes the page's folder: the page is read again from it also
// when the dialog then ends with Cancel.
TEST_F(DiscWindowTest, SettingsAppliedAndThenCancelledAreThePages)
{
    QSettings settings(qpath("settings.ini"), QSettings::IniFormat);
    DiscPrompts prompts = testPrompts(answers_);
    int runs = 0;
    // Only this prompt is replaced; the others still report to answers_. It applies and then
    // returns Rejected, so the result alone would tell the window that nothing had changed.
    prompts.runSettings = [&runs](CKestrelDlg& dialog) {
        ++runs;
        dialog.apply();
        return int(QDialog::Rejected);
    };
    DiscWindow window(settings, prompts);
    // No project is opened or saved here, so there is no project folder to write into. The asset
    // folder is expected beside the design instead.
    window.addPages({qpath("menu.psd")});
    ASSERT_TRUE(waitForPages(window));
    window.editSettings(0);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(answers_.problems.isEmpty()) << answers_.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(fs::exists(path("menu") + "/GP1.txt"));
    // The page has become the folder in spite of the Rejected result. Were the window to go by the
    // result alone, it would keep showing the design without the settings just written.
    EXPECT_EQ(window.options().pages, (std::vector<std::string>{path("menu")}));
}

}  // namespace
}  // namespace kestrel::disc
