#pragma once
// The disc window: a disc made and built in one window, and kept as a project (.kdisc).
//   left    the pages in order, each as a television shows it, with its findings; add (also by
//           dropping designs or asset folders on the window), remove, reorder, Edit settings...
//   middle  the chosen page in the television view (a film dropped on a button is that
//           button's); under it the page's music, each numbered button's film and start with
//           the frame there (or Play All), the texts; and the disc's films with their chapter
//           points and subtitle files
//   right   the disc: its format, medium, aspect, opening film, every page's music, output
//           folder and image, and the fill gauge of its plan, made in the background as films
//           are added
//           and under it the messages of the plan and the build
//   bottom  Build (Ctrl+B), Stop (Esc), Play; the build's progress
// The build is `kestrel dvd`'s own (dvd::authorDvd) in a thread of its own; Stop stops it as
// Ctrl-C does, the previous disc kept.

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dvd/dvd_options.h"
#include "ui/disc/disc_model.h"
#include "ui/disc/disc_sources.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSettings;
class QTabWidget;
class QWidget;

namespace kestrel {

class CKestrelDlg;
class TelevisionView;

namespace disc {

class DiscWorker;

// The size of the chosen page's television view (a 720 x 480 page at 60 %, its focus margin
// inside it).
inline constexpr int kTelevisionWidth = 432;
inline constexpr int kTelevisionHeight = 288;

// What the window asks the user. The defaults show the system's dialogs; tests answer them.
struct DiscPrompts {
    std::function<QStringList(QWidget* parent, const QString& folder)> choosePages;
    std::function<QString(QWidget* parent, const QString& folder)> chooseFilm;
    std::function<QString(QWidget* parent, const QString& folder)> chooseMusic;
    std::function<QString(QWidget* parent, const QString& folder)> chooseSubtitles;
    std::function<QString(QWidget* parent, const QString& start)> chooseOutputFolder;
    std::function<QString(QWidget* parent, const QString& start)> chooseImage;
    std::function<QString(QWidget* parent, const QString& folder)> chooseProjectToOpen;
    std::function<QString(QWidget* parent, const QString& suggested)> chooseProjectToSave;
    // Unsaved changes: 1 save them, 0 drop them, -1 cancel.
    std::function<int(QWidget* parent, const QString& project)> askToSave;
    // A build runs: true to stop it and go on.
    std::function<bool(QWidget* parent)> askToStopBuild;
    std::function<void(QWidget* parent, const QString& text)> showProblem;
    // Runs the settings dialog; QDialog::Accepted or Rejected.
    std::function<int(CKestrelDlg& dialog)> runSettings;
    // Opens the disc in the desktop's player.
    std::function<void(const QString& path)> play;
};
DiscPrompts systemDiscPrompts();

class DiscWindow : public QMainWindow {
    Q_OBJECT
public:
    // `settings` keeps the recent projects and the window's place.
    DiscWindow(QSettings& settings, DiscPrompts prompts, QWidget* parent = nullptr);
    ~DiscWindow() override;

    // --- the project ---
    void newProject();
    // Opens a project; a refused one is told through showProblem (with the file and line) and
    // changes nothing. A project whose files went missing opens, with them listed.
    bool openProject(const QString& path);
    bool save();
    bool saveAs();
    bool saveTo(const QString& path);
    QString projectPath() const { return projectPath_; }
    bool isModified() const { return modified_; }
    const dvd::DvdOptions& options() const { return options_; }
    QStringList recentProjects() const;

    // --- the pages and buttons ---
    void addPages(const QStringList& sources);
    void removePage(int index);          // 0-based
    void movePage(int from, int to);     // 0-based
    void choosePage(int index);
    int chosenPage() const { return chosen_; }
    // Sets a numbered button's film (1-based page and button number); an empty file removes it.
    // A button that played every title plays the film instead.
    void setButtonFilm(int page, int button, const QString& file, const QString& start = QString());
    // Play All for a numbered button: on, it plays every title (its film is taken away).
    void setButtonPlayAll(int page, int button, bool on);
    // A page's music (`page` 0: every page without its own); an empty file removes it.
    void setPageMusic(int page, const QString& file);
    // The film the disc plays first; empty for none.
    void setIntro(const QString& file);
    // A film's chapter points as --chapters takes them ("12.5, 17.5", "every:5:00"); "" none.
    // False, with the problem shown by the film's line, when they are not of that form.
    bool setFilmChapters(const QString& film, const QString& points);
    // A film's subtitle file, in `language` ("" undetermined; none given: the one its name
    // says, "holiday.de.srt"); false with the problem shown when it cannot be given.
    bool setFilmSubtitle(const QString& film, const QString& subtitleFile,
                         const std::optional<QString>& language = std::nullopt);
    void removeFilmSubtitle(const QString& film, const QString& subtitleFile);
    // Drops the chapters and subtitles of films that no button plays (a project written by hand).
    void dropValuesOfUnplayedFilms();
    // Opens the settings dialog for a page.
    void editSettings(int index);
    // A film dropped at `position` of the television view: the button there plays it. False
    // when no button is there.
    bool dropFilmOnTelevision(QPointF position, const QString& file);

    // --- the build ---
    void build();
    void stopBuild();
    bool building() const;
    int lastBuildStatus() const { return lastStatus_; }

    TelevisionView* television() const { return television_; }
    QListWidget* pageList() const { return pageList_; }
    QPlainTextEdit* messages() const { return messages_; }
    QProgressBar* fillGauge() const { return fill_; }
    QLabel* fillText() const { return fillText_; }
    QTabWidget* pageTabs() const { return pageTabs_; }
    // Whether every page is read and the last plan is in.
    bool settled() const;

signals:
    void pageLoaded(int index);
    void planShown();
    void buildFinished(int status);
    void buildProgressed(int allPercent);

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createActions();
    void createLayout();
    void setOptions(const dvd::DvdOptions& options, const QString& projectPath);
    void changed();                        // after an edit: title, plan, pages shown
    void refreshTitle();
    void refreshPageList();
    void refreshPage();                    // the chosen page's view and controls
    void refreshDisc();                    // the disc's controls from the options
    void refreshFrameContents();           // the television view's texts and thumbnails
    void refreshFilms();                   // the films' chapters and subtitles
    void filmsChanged();                   // after a button's film or a page changed
    QString shownPath(const std::string& path) const;   // as the project names it
    // Values for buttons or text areas the chosen page does not have, or for pages the disc
    // does not have (a project written by hand).
    struct StrayValue {
        std::vector<std::string> dvd::DvdOptions::*list;
        std::string value;
        const char* option;   // its option's name
    };
    std::vector<StrayValue> strayValues() const;
    std::string absolutePath(const QString& typed) const;
    void refreshActions();
    void requestPlan();
    void showPlan(const QJsonObject& plan, const QStringList& problems, int status);
    void loadPageInBackground(const std::string& source);
    void probeInBackground(const std::string& file);
    void frameInBackground(const std::string& file, std::int64_t ms, int width);
    const LoadedPage* loadedPage(int index) const;
    bool maybeSave();
    void rememberRecent(const QString& path);
    void refreshRecentMenu();
    QString projectFolder() const;
    QString assetFolderFor(const QString& design) const;
    QString designOfFolder(const QString& folder) const;
    void appendMessage(const QString& line, bool problem);

    QSettings& settings_;
    DiscPrompts prompts_;
    dvd::DvdOptions options_;
    QString projectPath_;
    bool modified_ = false;
    int chosen_ = -1;
    int lastStatus_ = -1;

    // What was read in the background, by the page's source and the film's file.
    std::map<std::string, std::optional<LoadedPage>> pages_;   // nullopt while it loads
    std::map<std::string, std::optional<FilmFacts>> films_;
    std::map<std::tuple<std::string, std::int64_t, int>, std::optional<QImage>> frames_;
    std::map<QString, QString> designOfFolder_;   // asset folders written by Edit settings...
    FilmValues setAside_;   // chapters and subtitles of films no button plays any more
    struct PlanTitle {
        int number = 0;
        int page = 0;
        int button = 0;       // its number
        std::string file;     // "" for a placeholder
    };
    std::vector<PlanTitle> planTitles_;   // the last plan's titles (the opening film left out)
    std::map<std::tuple<int, int, int, int>, QImage> placeholderPictures_;   // by page, button, title, height
    bool planPending_ = false;
    bool planShown_ = false;
    QThreadPool pool_;
    std::unique_ptr<DiscWorker> worker_;

    // Actions
    QAction* newAction_ = nullptr;
    QAction* openAction_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* saveAsAction_ = nullptr;
    QAction* buildAction_ = nullptr;
    QAction* stopAction_ = nullptr;
    QAction* playAction_ = nullptr;
    QMenu* recentMenu_ = nullptr;

    // Pages
    QListWidget* pageList_ = nullptr;
    QPushButton* addPages_ = nullptr;
    QPushButton* removePage_ = nullptr;
    QPushButton* pageUp_ = nullptr;
    QPushButton* pageDown_ = nullptr;
    QPushButton* editSettings_ = nullptr;
    // The chosen page
    TelevisionView* television_ = nullptr;
    QLabel* pageTitle_ = nullptr;
    QWidget* buttonsBox_ = nullptr;
    QGridLayout* buttonsGrid_ = nullptr;
    QLineEdit* pageMusic_ = nullptr;
    QTabWidget* pageTabs_ = nullptr;
    QWidget* filmsTab_ = nullptr;
    QWidget* filmsBox_ = nullptr;
    bool filmsStale_ = true;   // the films changed while their tab was not shown
    QGridLayout* filmsGrid_ = nullptr;
    struct ButtonRow {
        int button = 0;                 // 1-based number
        QComboBox* plays = nullptr;     // a film or Play All
        QLineEdit* film = nullptr;
        QPushButton* choose = nullptr;
        QLineEdit* start = nullptr;
        QLabel* frame = nullptr;
    };
    std::vector<ButtonRow> buttonRows_;
    // The disc
    QLabel* format_ = nullptr;
    QComboBox* medium_ = nullptr;
    QComboBox* aspect_ = nullptr;
    QCheckBox* placeholders_ = nullptr;
    QCheckBox* bakeNormal_ = nullptr;
    QLineEdit* intro_ = nullptr;
    QLineEdit* allMusic_ = nullptr;
    QLineEdit* output_ = nullptr;
    QLineEdit* iso_ = nullptr;
    QProgressBar* fill_ = nullptr;
    QLabel* fillText_ = nullptr;
    // The build
    QPushButton* buildButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QPushButton* playButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* progressText_ = nullptr;
    QPlainTextEdit* messages_ = nullptr;
    std::vector<QWidget*> editors_;   // what a build disables
};

}  // namespace disc
}  // namespace kestrel
