/*
 * Runs the disc window: pages, films, music, texts and output settings are edited in one options_
 * value, which the widgets show and the worker plans and builds. An edit method changes options_
 * and then calls changed(), which marks the project unsaved, refreshes the widgets and asks for a
 * new plan. Pages, film lengths and frames are read on a small thread pool. Their results return
 * to the window's thread as queued calls, go into caches and trigger another refresh. The refresh
 * methods may therefore run at any moment, so they leave a line the user is typing in alone.
 */
#include "ui/disc/disc_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "analysis/analyze.h"
#include "check/check_design.h"
#include "core/exit_status.h"
#include "dvd/dvd_request.h"
#include "dvd/film_options.h"
#include "dvd/kit_names.h"
#include "dvd/placeholder.h"
#include "dvd/plan_report.h"
#include "dvd/size_model.h"
#include "generate/asset_set.h"
#include "generate/generate.h"
#include "generate/menu_description_reader.h"
#include "imaging/file_spec.h"
#include "imaging/image_importer.h"
#include "project/disc_project.h"
#include "ui/dialog/app_icon.h"
#include "ui/dialog/kestrel_dlg.h"
#include "ui/disc/disc_model.h"
#include "ui/disc/disc_worker.h"
#include "ui/findings/findings_window.h"
#include "ui/preview/television_view.h"

namespace kestrel::disc {

namespace fs = std::filesystem;

namespace {

// A row's control goes when the rows are made again, possibly from inside one of its own
// signals (a list's choice rebuilds the rows): it is hidden now and deleted once that signal
// has returned.
void discardRowWidget(QWidget* widget)
{
    // A layout item may hold no widget, hence the null check. Taking the parent away matters as
    // much as hiding: refreshFilms searches filmsBox_ for a control by its accessible name right
    // after remaking the rows, and an old control still parented there would be found under the
    // same name.
    if (widget != nullptr) {
        widget->hide();
        widget->setParent(nullptr);
        widget->deleteLater();
    }
}

const QString kRecentKey = QStringLiteral("disc/recentProjects");
const QString kFolderKey = QStringLiteral("disc/lastFolder");
const QString kGeometryKey = QStringLiteral("disc/geometry");
constexpr int kRecentCount = 8;
constexpr int kFrameWidth = 72;        // a button's frame at its start
constexpr int kThumbnailWidth = 360;   // the frames the television view's thumbnails show
constexpr int kPlanDelayMs = 400;      // edits in a row make one plan

// The options hold UTF-8 std::strings and the widgets hold QStrings, so text crosses between them
// through this pair. The size is passed along, so an empty string or one with an embedded null
// converts by its length.
QString q(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
std::string u(const QString& text) { return text.toUtf8().toStdString(); }

// A design file or an asset folder, as a page.
bool isPageSource(const QString& path)
{
    // A folder counts by its GP1.txt, a file by its suffix alone. The suffix is compared in lower
    // case, so MENU.PSD passes. The file is not opened here: a damaged design is accepted as a
    // page and its problem is shown once loadPage has tried it.
    const QFileInfo info(path);
    if (info.isDir()) {
        return QFileInfo::exists(QDir(path).filePath(QStringLiteral("GP1.txt")));
    }
    const QString suffix = info.suffix().toLower();
    return suffix == QLatin1String("psd") || suffix == QLatin1String("psb");
}

// The text area's key for --text and its words.
std::string textKey(ButtonId id)
{
    // The main area has no entry taken from kButtons here; its key is the fixed word main. textOf,
    // setText and the string given to parseTextOption all use this key, so it has to stay the same
    // in reading and writing.
    if (id == kButtonMain) {
        return "main";
    }
    return kButtons[id].textName;
}

QStringList localFiles(const QMimeData* mime)
{
    // Returns an empty list for null data, for data without URLs and for URLs that are not local
    // files. The drag and drop handlers take an empty list as nothing to accept.
    QStringList files;
    if (mime == nullptr || !mime->hasUrls()) {
        return files;
    }
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile()) {
            files << url.toLocalFile();
        }
    }
    return files;
}

// The "..." button beside a line that chooses its file.
QPushButton* chooserButton(QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("\u2026"), parent);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("\u2026")) + 24);
    return button;
}

// The edges are inclusive: a region with left equal to right and top equal to bottom is one pixel
// and has area. A negative left or top, or a right or bottom before its opposite edge, means the
// page has no such region, and no row or thumbnail is made for it.
bool hasArea(const Rect16& r) { return r.left >= 0 && r.top >= 0 && r.right >= r.left && r.bottom >= r.top; }

}  // namespace

DiscPrompts systemDiscPrompts()
{
    // The window asks its questions through these functions instead of opening the system dialogs
    // directly, so a caller can hand the constructor other answers. The choosers return an empty
    // string or list on Cancel, and the callers treat that as no change.
    DiscPrompts prompts;
    prompts.choosePages = [](QWidget* parent, const QString& folder) {
        return QFileDialog::getOpenFileNames(parent, QStringLiteral("Add pages \u2014 Kestrel"), folder,
                                             QStringLiteral("Menu designs (*.psd *.psb);;Asset folders' GP1.txt "
                                                            "(GP1.txt);;All files (*)"));
    };
    prompts.chooseFilm = [](QWidget* parent, const QString& folder) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Choose the film \u2014 Kestrel"), folder,
                                            QStringLiteral("Films (*.mp4 *.mkv *.mov *.avi *.mpg *.mpeg *.vob *.webm "
                                                           "*.m4v *.ts);;All files (*)"));
    };
    prompts.chooseMusic = [](QWidget* parent, const QString& folder) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Choose the music \u2014 Kestrel"), folder,
                                            QStringLiteral("Sound (*.flac *.wav *.mp3 *.ogg *.opus *.m4a *.aac *.ac3 "
                                                           "*.mka);;All files (*)"));
    };
    prompts.chooseSubtitles = [](QWidget* parent, const QString& folder) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Choose a subtitle file \u2014 Kestrel"), folder,
                                            QStringLiteral("Subtitles (*.srt *.vtt *.ass *.ssa);;All files (*)"));
    };
    prompts.chooseOutputFolder = [](QWidget* parent, const QString& start) {
        return QFileDialog::getExistingDirectory(parent, QStringLiteral("Choose the output folder \u2014 Kestrel"),
                                                 start);
    };
    prompts.chooseImage = [](QWidget* parent, const QString& start) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("The disc image \u2014 Kestrel"), start,
                                            QStringLiteral("Disc images (*.iso)"));
    };
    prompts.chooseProjectToOpen = [](QWidget* parent, const QString& folder) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Open a disc project \u2014 Kestrel"), folder,
                                            QStringLiteral("Disc projects (*.kdisc);;All files (*)"));
    };
    prompts.chooseProjectToSave = [](QWidget* parent, const QString& suggested) {
        QString name = QFileDialog::getSaveFileName(parent, QStringLiteral("Save the disc project \u2014 Kestrel"),
                                                    suggested, QStringLiteral("Disc projects (*.kdisc)"));
        // A name typed without the ending gets it: party becomes party.kdisc. An empty name means
        // Cancel and has to stay empty, or saveAs would write a file named just .kdisc.
        if (!name.isEmpty() && !name.endsWith(QLatin1String(".kdisc"))) {
            name += QStringLiteral(".kdisc");
        }
        return name;
    };
    prompts.askToSave = [](QWidget* parent, const QString& project) {
        const QMessageBox::StandardButton answer = QMessageBox::question(
            parent, QStringLiteral("Kestrel"),
            QStringLiteral("%1 has changes that are not saved. Save them?").arg(project),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        // The three answers maybeSave expects: 1 saves first, 0 goes on without saving, and a
        // negative number cancels what was about to happen. Closing the box counts as Cancel.
        return answer == QMessageBox::Save ? 1 : answer == QMessageBox::Discard ? 0 : -1;
    };
    prompts.askToStopBuild = [](QWidget* parent) {
        return QMessageBox::question(parent, QStringLiteral("Kestrel"),
                                     QStringLiteral("A disc is being built. Stop it? The previous disc is kept."),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    prompts.showProblem = [](QWidget* parent, const QString& text) {
        QMessageBox::warning(parent, QStringLiteral("Kestrel"), text);
    };
    prompts.runSettings = [](CKestrelDlg& dialog) { return dialog.exec(); };
    prompts.play = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    return prompts;
}

DiscWindow::DiscWindow(QSettings& settings, DiscPrompts prompts, QWidget* parent)
    : QMainWindow(parent), settings_(settings), prompts_(std::move(prompts)),
      worker_(std::make_unique<DiscWorker>())
{
    setObjectName(QStringLiteral("discWindow"));
    setAcceptDrops(true);
    setWindowIcon(applicationIcon());
    // At most two background readings run at once; further pages, probes and frames wait in the
    // pool's queue. A project with many pages therefore does not start a reading for each of them
    // together.
    pool_.setMaxThreadCount(2);
    // The actions come first because createLayout connects the Play button to playAction_.
    // newProject comes at the end of the constructor, since it refreshes widgets and actions that
    // must exist by then.
    createActions();
    createLayout();
    connect(worker_.get(), &DiscWorker::planned, this, &DiscWindow::showPlan);
    connect(worker_.get(), &DiscWorker::buildLine, this, &DiscWindow::appendMessage);
    // The bar is set before refreshTitle, which reads the percentage back from progress_. The
    // signal goes out last, so whoever listens finds the window already showing the new value.
    connect(worker_.get(), &DiscWorker::buildProgress, this,
            [this](int /*title*/, int all, qint64 /*remaining*/, const QString& line) {
                progress_->setValue(all);
                progressText_->setText(line);
                refreshTitle();
                emit buildProgressed(all);
            });
    // Only success moves the bar to 100; after a stop or a failure it stays where the build got
    // to. A status above 128 is shown as a stop, other values apart from kExitOk as a failure. The
    // actions are refreshed here because the editors were disabled for the build, and a new plan
    // is asked for afterwards.
    connect(worker_.get(), &DiscWorker::buildFinished, this, [this](int status) {
        lastStatus_ = status;
        progress_->setValue(status == kExitOk ? 100 : progress_->value());
        progressText_->setText(status == kExitOk ? QStringLiteral("The disc is made.")
                               : status > 128 ? QStringLiteral("Stopped: the previous disc is kept.")
                                              : QStringLiteral("The build did not succeed: see the messages."));
        refreshActions();
        refreshTitle();
        requestPlan();
        emit buildFinished(status);
    });
    resize(1240, 760);
    newProject();
}

DiscWindow::~DiscWindow()
{
    worker_.reset();   // stops a build and waits for it
    // clear() removes jobs that have not started and waitForDone() waits for those running,
    // because they hold a pointer to this window. Results they still post are queued calls on this
    // object, which Qt discards with it, so they do not run on a destroyed window.
    pool_.clear();
    pool_.waitForDone();
}

// --- layout ------------------------------------------------------------------------------------

void DiscWindow::createActions()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    // Unsaved changes are settled before the options are replaced. When maybeSave returns false,
    // after a Cancel or a save that failed, the present project stays as it is.
    newAction_ = file->addAction(QStringLiteral("&New"), this, [this] {
        if (maybeSave()) {
            newProject();
        }
    });
    newAction_->setShortcut(QKeySequence::New);
    openAction_ = file->addAction(QStringLiteral("&Open\u2026"), this, [this] {
        if (!maybeSave()) {
            return;
        }
        const QString path = prompts_.chooseProjectToOpen(this, settings_.value(kFolderKey).toString());
        if (!path.isEmpty()) {
            openProject(path);
        }
    });
    openAction_->setShortcut(QKeySequence::Open);
    recentMenu_ = file->addMenu(QStringLiteral("Open &Recent"));
    saveAction_ = file->addAction(QStringLiteral("&Save"), this, [this] { save(); });
    saveAction_->setShortcut(QKeySequence::Save);
    saveAsAction_ = file->addAction(QStringLiteral("Save &As\u2026"), this, [this] { saveAs(); });
    saveAsAction_->setShortcut(QKeySequence::SaveAs);
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("&Quit"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);

    QMenu* disc = menuBar()->addMenu(QStringLiteral("&Disc"));
    buildAction_ = disc->addAction(QStringLiteral("&Build"), this, &DiscWindow::build);
    buildAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    stopAction_ = disc->addAction(QStringLiteral("&Stop"), this, &DiscWindow::stopBuild);
    stopAction_->setShortcut(QKeySequence(Qt::Key_Escape));
    playAction_ = disc->addAction(QStringLiteral("&Play"), this, [this] {
        // The disc image is played when one is set and its file exists, otherwise the video folder
        // in the output folder. So a project that names an image not yet made still plays the
        // folder.
        const QString iso = q(options_.iso);
        prompts_.play(!iso.isEmpty() && QFileInfo::exists(iso) ? iso
                                                               : QDir(q(options_.outdir)).filePath(QLatin1String(dvd::kVideoFolder)));
    });
    refreshRecentMenu();
}

void DiscWindow::createLayout()
{
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    auto* columns = new QHBoxLayout();
    columns->setContentsMargins(0, 0, 0, 0);

    // Pages
    auto* pagesBox = new QGroupBox(QStringLiteral("Pages"), central);
    auto* pagesLayout = new QVBoxLayout(pagesBox);
    pageList_ = new QListWidget(pagesBox);
    pageList_->setObjectName(QStringLiteral("pageList"));
    pageList_->setAccessibleName(QStringLiteral("Pages"));
    pageList_->setIconSize(QSize(96, 72));
    pageList_->setMinimumWidth(250);
    pagesLayout->addWidget(pageList_);
    auto* pageButtons = new QGridLayout();
    addPages_ = new QPushButton(QStringLiteral("&Add\u2026"), pagesBox);
    removePage_ = new QPushButton(QStringLiteral("&Remove"), pagesBox);
    pageUp_ = new QPushButton(QStringLiteral("&Up"), pagesBox);
    pageDown_ = new QPushButton(QStringLiteral("Do&wn"), pagesBox);
    editSettings_ = new QPushButton(QStringLiteral("&Edit settings\u2026"), pagesBox);
    addPages_->setAccessibleName(QStringLiteral("Add pages"));
    removePage_->setAccessibleName(QStringLiteral("Remove the page"));
    pageUp_->setAccessibleName(QStringLiteral("Move the page up"));
    pageDown_->setAccessibleName(QStringLiteral("Move the page down"));
    editSettings_->setAccessibleName(QStringLiteral("Edit the page's settings"));
    pageButtons->addWidget(addPages_, 0, 0);
    pageButtons->addWidget(removePage_, 0, 1);
    pageButtons->addWidget(pageUp_, 1, 0);
    pageButtons->addWidget(pageDown_, 1, 1);
    pageButtons->addWidget(editSettings_, 2, 0, 1, 2);
    pagesLayout->addLayout(pageButtons);
    columns->addWidget(pagesBox, 0);

    // The chosen page
    auto* pageBox = new QGroupBox(QStringLiteral("The page"), central);
    auto* pageLayout = new QVBoxLayout(pageBox);
    pageTitle_ = new QLabel(pageBox);
    pageLayout->addWidget(pageTitle_);
    television_ = new TelevisionView(pageBox);
    television_->setObjectName(QStringLiteral("discTelevision"));
    television_->setAcceptDrops(true);
    // The view and the film lines pass their drag and drop events to eventFilter first. That is
    // how a file dropped there becomes a button's film instead of reaching the window's own
    // dropEvent, which takes files as pages or a project.
    television_->installEventFilter(this);
    television_->setFixedSize(kTelevisionWidth, kTelevisionHeight);
    pageLayout->addWidget(television_, 0, Qt::AlignHCenter);
    pageTabs_ = new QTabWidget(pageBox);
    pageTabs_->setObjectName(QStringLiteral("pageTabs"));
    pageTabs_->setAccessibleName(QStringLiteral("The page's buttons and the disc's films"));
    // The page's music, its buttons and texts.
    auto* buttonsTab = new QWidget(pageTabs_);
    auto* buttonsLayout = new QVBoxLayout(buttonsTab);
    auto* musicRow = new QHBoxLayout();
    pageMusic_ = new QLineEdit(buttonsTab);
    pageMusic_->setObjectName(QStringLiteral("pageMusic"));
    pageMusic_->setAccessibleName(QStringLiteral("The page's music"));
    auto* chooseMusic = chooserButton(buttonsTab);
    chooseMusic->setAccessibleName(QStringLiteral("Choose the page's music"));
    auto* musicLabel = new QLabel(QStringLiteral("Musi&c:"), buttonsTab);
    musicLabel->setBuddy(pageMusic_);
    musicRow->addWidget(musicLabel);
    musicRow->addWidget(pageMusic_, 1);
    musicRow->addWidget(chooseMusic);
    buttonsLayout->addLayout(musicRow);
    auto* scroll = new QScrollArea(buttonsTab);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    buttonsBox_ = new QWidget(scroll);
    buttonsGrid_ = new QGridLayout(buttonsBox_);
    buttonsGrid_->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(buttonsBox_);
    buttonsLayout->addWidget(scroll, 1);
    pageTabs_->addTab(buttonsTab, QStringLiteral("Buttons and &texts"));
    // The disc's films: their chapter points and subtitle files.
    auto* filmsScroll = new QScrollArea(pageTabs_);
    filmsScroll->setWidgetResizable(true);
    filmsScroll->setFrameShape(QFrame::NoFrame);
    filmsBox_ = new QWidget(filmsScroll);
    filmsGrid_ = new QGridLayout(filmsBox_);
    filmsScroll->setWidget(filmsBox_);
    pageTabs_->addTab(filmsScroll, QStringLiteral("Films: c&hapters and subtitles"));
    filmsTab_ = filmsScroll;
    // refreshFilms only notes that its rows are out of date while its tab is hidden. Coming to the
    // tab is the moment to make them, and without this connection it would show the films of an
    // earlier state.
    connect(pageTabs_, &QTabWidget::currentChanged, this, [this] {
        if (filmsStale_) {
            refreshFilms();
        }
    });
    pageTabs_->tabBar()->setAccessibleName(QStringLiteral("The page's buttons, or the disc's films"));
    pageLayout->addWidget(pageTabs_, 1);
    columns->addWidget(pageBox, 1);

    // The disc
    auto* discBox = new QGroupBox(QStringLiteral("The disc"), central);
    auto* form = new QFormLayout(discBox);
    format_ = new QLabel(discBox);
    format_->setAccessibleName(QStringLiteral("Format"));
    form->addRow(QStringLiteral("Format:"), format_);
    medium_ = new QComboBox(discBox);
    medium_->setEditable(true);
    medium_->addItems({QStringLiteral("dvd5"), QStringLiteral("dvd9")});
    medium_->setAccessibleName(QStringLiteral("Medium"));
    medium_->setToolTip(QStringLiteral("dvd5 (4.70 GB), dvd9 (8.54 GB) or a size such as 700MB or 4GiB"));
    form->addRow(QStringLiteral("&Medium:"), medium_);
    aspect_ = new QComboBox(discBox);
    aspect_->addItems({QStringLiteral("as the pages say"), QStringLiteral("4:3"), QStringLiteral("16:9")});
    aspect_->setAccessibleName(QStringLiteral("Aspect"));
    form->addRow(QStringLiteral("As&pect:"), aspect_);
    placeholders_ = new QCheckBox(QStringLiteral("P&laceholder titles for buttons without a film"), discBox);
    form->addRow(placeholders_);
    bakeNormal_ = new QCheckBox(QStringLiteral("Normal state in the menu &video"), discBox);
    bakeNormal_->setToolTip(QStringLiteral("For players that show only the highlighted button's part of the subpicture"));
    form->addRow(bakeNormal_);
    // Makes one line with its chooser button and adds them to the form. The line is written into
    // the member passed by reference, and the button is returned so that the caller can connect
    // it. The label is the line's buddy, so its Alt key moves the focus there.
    const auto fileRow = [discBox, form](QLineEdit*& edit, const QString& label, const QString& name,
                                         const QString& placeholder) {
        auto* row = new QHBoxLayout();
        edit = new QLineEdit(discBox);
        edit->setAccessibleName(name);
        edit->setPlaceholderText(placeholder);
        auto* choose = chooserButton(discBox);
        choose->setAccessibleName(QStringLiteral("Choose the ") + name.toLower());
        row->addWidget(edit);
        row->addWidget(choose);
        auto* shown = new QLabel(label, discBox);
        shown->setBuddy(edit);
        form->addRow(shown, row);
        return choose;
    };
    QPushButton* chooseIntro = fileRow(intro_, QStringLiteral("Ope&ning film:"), QStringLiteral("Opening film"),
                                       QStringLiteral("none"));
    intro_->setObjectName(QStringLiteral("intro"));
    intro_->setToolTip(QStringLiteral("A film the disc plays first, before page 1 (the menu and title keys skip it)"));
    QPushButton* chooseAllMusic = fileRow(allMusic_, QStringLiteral("Music of every pa&ge:"),
                                          QStringLiteral("Music of every page"), QStringLiteral("none"));
    allMusic_->setObjectName(QStringLiteral("allMusic"));
    allMusic_->setToolTip(QStringLiteral("The sound under every page that has none of its own, played again for as "
                                         "long as the viewer stays"));
    auto* outputRow = new QHBoxLayout();
    output_ = new QLineEdit(discBox);
    output_->setAccessibleName(QStringLiteral("Output folder"));
    auto* chooseOutput = chooserButton(discBox);
    chooseOutput->setAccessibleName(QStringLiteral("Choose the output folder"));
    outputRow->addWidget(output_);
    outputRow->addWidget(chooseOutput);
    auto* outputLabel = new QLabel(QStringLiteral("&Output folder:"), discBox);
    outputLabel->setBuddy(output_);
    form->addRow(outputLabel, outputRow);
    auto* isoRow = new QHBoxLayout();
    iso_ = new QLineEdit(discBox);
    iso_->setAccessibleName(QStringLiteral("Disc image"));
    iso_->setPlaceholderText(QStringLiteral("none"));
    auto* chooseIso = chooserButton(discBox);
    chooseIso->setAccessibleName(QStringLiteral("Choose the disc image"));
    isoRow->addWidget(iso_);
    isoRow->addWidget(chooseIso);
    auto* isoLabel = new QLabel(QStringLiteral("&Image:"), discBox);
    isoLabel->setBuddy(iso_);
    form->addRow(isoLabel, isoRow);
    fill_ = new QProgressBar(discBox);
    fill_->setObjectName(QStringLiteral("fillGauge"));
    fill_->setAccessibleName(QStringLiteral("Fill of the medium"));
    fill_->setRange(0, 100);
    fill_->setValue(0);
    fill_->setFormat(QStringLiteral("%p %"));
    form->addRow(QStringLiteral("Fill:"), fill_);
    fillText_ = new QLabel(discBox);
    fillText_->setWordWrap(true);
    fillText_->setAccessibleName(QStringLiteral("The disc's plan"));
    fillText_->setMinimumWidth(300);
    form->addRow(fillText_);
    // The disc, and under it the messages of its plan and build (not disabled by a build).
    auto* right = new QVBoxLayout();
    right->addWidget(discBox, 0);
    auto* messagesBox = new QGroupBox(QStringLiteral("Messages"), central);
    auto* messagesLayout = new QVBoxLayout(messagesBox);
    messages_ = new QPlainTextEdit(messagesBox);
    messages_->setObjectName(QStringLiteral("messages"));
    messages_->setReadOnly(true);
    messages_->setAccessibleName(QStringLiteral("Messages"));
    // Once there are more than 5000 lines the oldest are dropped from the top, so a long build's
    // output does not grow without end.
    messages_->setMaximumBlockCount(5000);
    messages_->setMinimumHeight(60);
    messagesLayout->addWidget(messages_);
    right->addWidget(messagesBox, 1);
    columns->addLayout(right, 0);
    outer->addLayout(columns, 1);
    // refreshActions disables these three boxes as a whole during a build. The messages and the
    // build row are outside them, so that the output can be scrolled and Stop pressed meanwhile.
    editors_ = {pagesBox, pageBox, discBox};

    // The build
    auto* buildRow = new QHBoxLayout();
    buildButton_ = new QPushButton(QStringLiteral("&Build"), central);
    buildButton_->setToolTip(QStringLiteral("Ctrl+B"));
    stopButton_ = new QPushButton(QStringLiteral("&Stop"), central);
    stopButton_->setToolTip(QStringLiteral("Esc: the previous disc is kept"));
    playButton_ = new QPushButton(QStringLiteral("Pla&y"), central);
    progress_ = new QProgressBar(central);
    progress_->setAccessibleName(QStringLiteral("Build progress"));
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progressText_ = new QLabel(central);
    progressText_->setAccessibleName(QStringLiteral("Time left"));
    buildRow->addWidget(buildButton_);
    buildRow->addWidget(stopButton_);
    buildRow->addWidget(progress_, 1);
    buildRow->addWidget(progressText_, 2);
    buildRow->addWidget(playButton_);
    outer->addLayout(buildRow);
    setCentralWidget(central);

    // Row -1 means that the list has no current row and is not a choice. The row already chosen is
    // skipped as well, so the page is not refreshed for nothing.
    connect(pageList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row != chosen_ && row >= 0) {
            choosePage(row);
        }
    });
    connect(addPages_, &QPushButton::clicked, this, [this] {
        QString folder = projectFolder();
        const QStringList files = prompts_.choosePages(this, folder);
        QStringList sources;
        for (const QString& file : files) {
            // An asset folder is chosen by its GP1.txt.
            sources << (QFileInfo(file).fileName() == QLatin1String("GP1.txt") ? QFileInfo(file).absolutePath() : file);
        }
        addPages(sources);
    });
    connect(removePage_, &QPushButton::clicked, this, [this] { removePage(chosen_); });
    connect(pageUp_, &QPushButton::clicked, this, [this] { movePage(chosen_, chosen_ - 1); });
    connect(pageDown_, &QPushButton::clicked, this, [this] { movePage(chosen_, chosen_ + 1); });
    connect(editSettings_, &QPushButton::clicked, this, [this] { editSettings(chosen_); });
    // The box is editable, so this runs for each change of its text, not just for a choice from
    // the list. dvd5 is kept as an empty value, the default: choosing it in a fresh project
    // changes nothing and leaves the project unmodified. refreshDisc turns the empty value back
    // into dvd5.
    connect(medium_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        const std::string value = text.trimmed() == QLatin1String("dvd5") ? std::string() : u(text.trimmed());
        if (value != options_.medium) {
            options_.medium = value;
            changed();
        }
    });
    // Index 0 stands for an empty aspect, which leaves it to the pages. refreshDisc maps the
    // values back to the same indexes, so the two have to change together with the list of items.
    connect(aspect_, &QComboBox::currentIndexChanged, this, [this](int index) {
        const std::string value = index == 1 ? "4:3" : index == 2 ? "16:9" : "";
        if (value != options_.aspect) {
            options_.aspect = value;
            changed();
        }
    });
    connect(placeholders_, &QCheckBox::toggled, this, [this](bool on) {
        if (on != options_.placeholderTitles) {
            options_.placeholderTitles = on;
            changed();
        }
    });
    connect(bakeNormal_, &QCheckBox::toggled, this, [this](bool on) {
        if (on != options_.bakeNormal) {
            options_.bakeNormal = on;
            changed();
        }
    });
    // The path is kept absolute, taken from the project's folder: with the project in /work, out
    // becomes /work/out. An empty line stays empty, because absoluteFilePath would turn it into
    // the project's folder itself. editingFinished may come without a change, so the value is
    // compared before the project is marked modified.
    connect(output_, &QLineEdit::editingFinished, this, [this] {
        const std::string value = output_->text().trimmed().isEmpty()
                                      ? std::string()
                                      : u(QDir(projectFolder()).absoluteFilePath(output_->text().trimmed()));
        if (value != options_.outdir) {
            options_.outdir = value;
            changed();
        }
    });
    connect(iso_, &QLineEdit::editingFinished, this, [this] {
        const std::string value =
            iso_->text().trimmed().isEmpty() ? std::string() : u(QDir(projectFolder()).absoluteFilePath(iso_->text().trimmed()));
        if (value != options_.iso) {
            options_.iso = value;
            changed();
        }
    });
    // The dialog starts at the present folder, or at the project's when none is set. changed()
    // runs through refreshDisc, which is what puts the chosen folder into the line.
    connect(chooseOutput, &QPushButton::clicked, this, [this] {
        const QString folder = prompts_.chooseOutputFolder(this, options_.outdir.empty() ? projectFolder() : q(options_.outdir));
        if (!folder.isEmpty()) {
            options_.outdir = u(QDir::cleanPath(QDir(projectFolder()).absoluteFilePath(folder)));
            changed();
        }
    });
    connect(chooseIso, &QPushButton::clicked, this, [this] {
        const QString file = prompts_.chooseImage(this, options_.iso.empty() ? projectFolder() : q(options_.iso));
        if (!file.isEmpty()) {
            options_.iso = u(QDir::cleanPath(QDir(projectFolder()).absoluteFilePath(file)));
            changed();
        }
    });
    // In the options pages are numbered from 1, while chosen_ counts from 0. Page 0 stands for the
    // music of every page, so the check for a chosen page matters: -1 + 1 would set the music of
    // the whole disc.
    connect(pageMusic_, &QLineEdit::editingFinished, this, [this] {
        if (chosen_ >= 0) {
            setPageMusic(chosen_ + 1, pageMusic_->text());
        }
    });
    // The dialog opens where the present music lies, or in the project's folder when the page has
    // none of its own. The test for a chosen page comes again after the dialog, before the music
    // is set.
    connect(chooseMusic, &QPushButton::clicked, this, [this] {
        const std::string now = chosen_ >= 0 ? menuAudioOf(options_, chosen_ + 1) : std::string();
        const QString file =
            prompts_.chooseMusic(this, now.empty() ? projectFolder() : QFileInfo(q(now)).absolutePath());
        if (!file.isEmpty() && chosen_ >= 0) {
            setPageMusic(chosen_ + 1, file);
        }
    });
    connect(allMusic_, &QLineEdit::editingFinished, this, [this] { setPageMusic(0, allMusic_->text()); });
    connect(chooseAllMusic, &QPushButton::clicked, this, [this] {
        const std::string now = menuAudioOf(options_, 0);
        const QString file =
            prompts_.chooseMusic(this, now.empty() ? projectFolder() : QFileInfo(q(now)).absolutePath());
        if (!file.isEmpty()) {
            setPageMusic(0, file);
        }
    });
    connect(intro_, &QLineEdit::editingFinished, this, [this] { setIntro(intro_->text()); });
    connect(chooseIntro, &QPushButton::clicked, this, [this] {
        const QString file = prompts_.chooseFilm(
            this, options_.intro.empty() ? projectFolder() : QFileInfo(q(options_.intro)).absolutePath());
        if (!file.isEmpty()) {
            setIntro(file);
        }
    });
    connect(buildButton_, &QPushButton::clicked, this, &DiscWindow::build);
    connect(stopButton_, &QPushButton::clicked, this, &DiscWindow::stopBuild);
    // The button triggers the action instead of repeating its work, so both follow one rule about
    // what is played, and a disabled action plays nothing.
    connect(playButton_, &QPushButton::clicked, playAction_, &QAction::trigger);
}

// --- the project -------------------------------------------------------------------------------

void DiscWindow::setOptions(const dvd::DvdOptions& options, const QString& projectPath)
{
    // Replaces the whole state with another project's. The path is set before the refreshes,
    // because paths are shown relative to projectFolder(). Values set aside from the earlier
    // project's films are forgotten, or they could come back into this one. The caches of pages,
    // films and frames stay, as they are keyed by file and not by project.
    options_ = options;
    projectPath_ = projectPath;
    modified_ = false;
    chosen_ = options_.pages.empty() ? -1 : 0;
    messages_->clear();
    progress_->setValue(0);
    progressText_->clear();
    lastStatus_ = -1;
    setAside_ = FilmValues{};
    // Asked for before the refreshes, so that the list shows the pages as being read. A page still
    // in the cache from before is not read again and shows at once.
    for (const std::string& source : options_.pages) {
        loadPageInBackground(source);
    }
    refreshTitle();
    refreshPageList();
    refreshDisc();
    refreshPage();
    refreshFilms();
    refreshActions();
    requestPlan();
}

void DiscWindow::newProject()
{
    dvd::DvdOptions fresh;
    setOptions(fresh, QString());
}

bool DiscWindow::openProject(const QString& path)
{
    // Reading may give problems and still open the project. When it does not open, they are shown
    // in one box and the present project stays untouched. When it does, they become messages
    // beside the opened project.
    const project::ProjectReading reading = project::readProject(pathFromUtf8(u(path)));
    QStringList problems;
    for (const project::ProjectProblem& problem : reading.problems) {
        problems << q(problem.text());
    }
    if (!reading.opened) {
        prompts_.showProblem(this, QStringLiteral("The project cannot be opened:\n\n") + problems.join(QLatin1Char('\n')));
        return false;
    }
    // This comes before the problems are written out, because setOptions clears the messages. The
    // path is made absolute first, since projectFolder() and the recent list both work from it.
    setOptions(reading.options, QFileInfo(path).absoluteFilePath());
    settings_.setValue(kFolderKey, QFileInfo(path).absolutePath());
    rememberRecent(projectPath_);
    for (const QString& problem : problems) {
        appendMessage(problem, true);
    }
    return true;
}

bool DiscWindow::save()
{
    return projectPath_.isEmpty() ? saveAs() : saveTo(projectPath_);
}

bool DiscWindow::saveAs()
{
    // A project without a file is offered disc.kdisc in the last folder used, a saved one its own
    // path. Returns false on Cancel and when writing fails, which maybeSave passes on so that
    // nothing unsaved is thrown away.
    const QString suggested =
        projectPath_.isEmpty() ? QDir(projectFolder()).filePath(QStringLiteral("disc.kdisc")) : projectPath_;
    const QString path = prompts_.chooseProjectToSave(this, suggested);
    return !path.isEmpty() && saveTo(path);
}

bool DiscWindow::saveTo(const QString& path)
{
    // The path, the modified mark and the recent list change only after the file has been written.
    // After a failure the project keeps its earlier name and still counts as unsaved. Only
    // options_ is written: values in setAside_ are not part of the file.
    std::string error;
    if (!project::writeProject(options_, pathFromUtf8(u(path)), error)) {
        prompts_.showProblem(this, q(error));
        return false;
    }
    projectPath_ = QFileInfo(path).absoluteFilePath();
    modified_ = false;
    settings_.setValue(kFolderKey, QFileInfo(path).absolutePath());
    rememberRecent(projectPath_);
    refreshTitle();
    return true;
}

QStringList DiscWindow::recentProjects() const { return settings_.value(kRecentKey).toStringList(); }

void DiscWindow::rememberRecent(const QString& path)
{
    // Removing the path before putting it in front keeps each project in the list once, the latest
    // first. With eight entries, opening a ninth drops the oldest, while opening one already
    // listed merely moves it up.
    QStringList recent = recentProjects();
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > kRecentCount) {
        recent.removeLast();
    }
    settings_.setValue(kRecentKey, recent);
    refreshRecentMenu();
}

void DiscWindow::refreshRecentMenu()
{
    // The entries are numbered from 1, and the number is the menu key: the second project reads 2
    // and its file name. Each entry holds its own copy of the path, because opening it rewrites
    // the list and remakes this menu.
    recentMenu_->clear();
    const QStringList recent = recentProjects();
    for (int i = 0; i < recent.size(); ++i) {
        const QString path = recent.at(i);
        QAction* action = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()),
                                                 this, [this, path] {
                                                     if (maybeSave()) {
                                                         openProject(path);
                                                     }
                                                 });
        action->setToolTip(path);
    }
    recentMenu_->setEnabled(!recent.isEmpty());
}

bool DiscWindow::maybeSave()
{
    // True means the caller may go on: nothing was unsaved, the changes were given up, or they
    // were saved. Saving a new project can itself end in a cancelled file dialog, and then the
    // answer is false as well.
    if (!modified_) {
        return true;
    }
    const int answer = prompts_.askToSave(
        this, projectPath_.isEmpty() ? QStringLiteral("The new disc") : QFileInfo(projectPath_).fileName());
    if (answer < 0) {
        return false;
    }
    return answer == 0 || save();
}

QString DiscWindow::projectFolder() const
{
    // The base for relative paths and the starting place of the file dialogs: the saved project's
    // folder, else the last folder used if it still exists, else the current directory. For an
    // unsaved project the base can therefore differ between sessions.
    if (!projectPath_.isEmpty()) {
        return QFileInfo(projectPath_).absolutePath();
    }
    const QString last = settings_.value(kFolderKey).toString();
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::currentPath();
}

void DiscWindow::closeEvent(QCloseEvent* event)
{
    // The build is asked about first and the unsaved changes after it; a refusal of either keeps
    // the window open. stop() is only the request here, and the destructor is what waits for the
    // worker to end. The geometry is stored once nothing can keep the window open any more.
    if (building()) {
        if (!prompts_.askToStopBuild(this)) {
            event->ignore();
            return;
        }
        worker_->stop();
    }
    if (!maybeSave()) {
        event->ignore();
        return;
    }
    settings_.setValue(kGeometryKey, saveGeometry());
    event->accept();
}

// --- edits -------------------------------------------------------------------------------------

void DiscWindow::changed()
{
    // The common end of an edit: callers change options_ first and then come here, since the
    // refreshes read the widgets' contents from it. Callers that can be triggered without a real
    // change compare beforehand, because this always marks the project modified and asks for a
    // plan.
    modified_ = true;
    refreshTitle();
    refreshPageList();
    refreshDisc();
    refreshPage();
    refreshFilms();
    refreshActions();
    requestPlan();
}

void DiscWindow::refreshTitle()
{
    const QString name = projectPath_.isEmpty() ? QStringLiteral("New disc") : QFileInfo(projectPath_).fileName();
    // While a build runs the title says so, for the task bar (and the window tests).
    const QString building =
        this->building() ? QStringLiteral(" \u2014 building %1 %").arg(progress_->value()) : QString();
    // Qt shows the [*] as the mark for unsaved changes when setWindowModified is true and removes
    // it otherwise. It has to stay in the title for the mark to appear. A build at 40 percent
    // gives: disc.kdisc[*], then building 40 %, then Kestrel.
    setWindowTitle(name + QStringLiteral("[*]") + building + QStringLiteral(" \u2014 Kestrel"));
    setWindowModified(modified_);
}

void DiscWindow::addPages(const QStringList& sources)
{
    // Sources are judged one by one, so one wrong file does not keep the others out. The refused
    // ones are collected and shown in a single box at the end, after the window already shows the
    // pages that were added.
    QStringList refused;
    bool added = false;
    for (const QString& source : sources) {
        if (!isPageSource(source)) {
            refused << QDir::toNativeSeparators(source);
            continue;
        }
        const std::string path = u(QDir::cleanPath(QFileInfo(source).absoluteFilePath()));
        disc::addPage(options_, path);
        loadPageInBackground(path);
        added = true;
    }
    if (added) {
        // The last page added becomes the chosen one. changed() runs once for the whole batch, so
        // dropping ten files makes one refresh and one plan request.
        chosen_ = int(options_.pages.size()) - 1;
        changed();
    }
    if (!refused.isEmpty()) {
        prompts_.showProblem(this, QStringLiteral("Not a menu design (.psd) or an asset folder (a folder with "
                                                  "GP1.txt), so not added as a page:\n") +
                                       refused.join(QLatin1Char('\n')));
    }
}

void DiscWindow::removePage(int index)
{
    // The next page moves into the removed one's place and becomes the chosen one. With three
    // pages, removing index 2 leaves two and chooses min(2, 1) = 1. Removing the last remaining
    // page gives min(0, -1) = -1, which means no page.
    if (index < 0 || index >= int(options_.pages.size())) {
        return;
    }
    disc::removePage(options_, index + 1);
    chosen_ = std::min(index, int(options_.pages.size()) - 1);
    // The page's buttons may have been the last to play a film. This runs before changed(), so
    // that the refresh and the plan no longer see chapters or subtitles of a film that nothing
    // plays.
    filmsChanged();
    changed();
}

void DiscWindow::movePage(int from, int to)
{
    // The Up and Down buttons pass chosen_ - 1 and chosen_ + 1 without checking, so a move past
    // either end is stopped here. filmsChanged is not needed: the same buttons play the same
    // films, under other page numbers.
    const int count = int(options_.pages.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) {
        return;
    }
    disc::movePage(options_, from + 1, to + 1);
    chosen_ = to;
    changed();
}

void DiscWindow::choosePage(int index)
{
    // Choosing a page changes what is shown and not the disc, so it does not go through changed():
    // the project stays unmodified and no plan is asked for.
    if (index < 0 || index >= int(options_.pages.size())) {
        return;
    }
    chosen_ = index;
    refreshPage();
    refreshActions();
}

void DiscWindow::setButtonFilm(int page, int button, const QString& file, const QString& start)
{
    // An empty file takes the film from the button. The page and button are numbered from 1, as in
    // the options. The file is made absolute first, so that it compares equal to the stored one
    // however it was typed.
    ButtonTitle title;
    title.file = absolutePath(file);
    title.start = u(start.trimmed());
    ButtonTitle before;
    const bool had = titleOf(options_, page, button, before);
    const bool all = playsAll(options_, page, button);
    // Leaving a line without a change lands here and must not mark the project modified. An empty
    // line on a Play All button also returns here, so Play All stays. Naming a film on such a
    // button goes on even when file and start are the same, because it takes the button away from
    // Play All.
    if (had == !title.file.empty() && before.file == title.file && before.start == title.start &&
        (title.file.empty() || !all)) {
        return;
    }
    setTitle(options_, page, button, title);
    // The probe starts now, so that the film's length is there sooner for the thumbnails. The
    // message is given since choosing a film ends Play All for this button, which the user did not
    // ask for in so many words.
    if (!title.file.empty()) {
        probeInBackground(title.file);
        if (all) {
            appendMessage(QStringLiteral("page %1 button %2 plays %3 now, no longer every title (Play All)")
                              .arg(page)
                              .arg(button)
                              .arg(shownPath(title.file)),
                          false);
        }
    }
    filmsChanged();
    changed();
}

void DiscWindow::setButtonPlayAll(int page, int button, bool on)
{
    ButtonTitle before;
    const bool had = titleOf(options_, page, button, before);
    // Returns when the button is already as asked. The exception is a button with both Play All
    // and a film, as a project file can give it: choosing Play All there goes on, so that the film
    // is taken away.
    if (on == playsAll(options_, page, button) && !(on && had)) {
        return;
    }
    // The film is removed before Play All is set, so the button does not keep both. filmsChanged
    // then sets its chapters and subtitles aside if no other button plays that film.
    if (on && had) {
        setTitle(options_, page, button, ButtonTitle{});
    }
    setPlayAll(options_, page, button, on);
    filmsChanged();
    changed();
}

void DiscWindow::setPageMusic(int page, const QString& file)
{
    // Page 0 is the music of every page. An empty file takes the music away; for a single page the
    // line then shows the music of every page as its placeholder, if there is one.
    const std::string value = absolutePath(file);
    if (value == menuAudioOf(options_, page)) {
        return;
    }
    setMenuAudio(options_, page, value);
    changed();
}

void DiscWindow::setIntro(const QString& file)
{
    // The opening film is not tied to a button, so filmsChanged is not called: chapters and
    // subtitles follow the films that buttons play.
    const std::string value = absolutePath(file);
    if (value == options_.intro) {
        return;
    }
    options_.intro = value;
    changed();
}

bool DiscWindow::setFilmChapters(const QString& film, const QString& points)
{
    const std::string file = absolutePath(film);
    const std::string before = chaptersOf(options_, file);
    std::string error;
    // The points are tried on a copy, so input that is refused leaves options_ as it was. On false
    // the caller puts the kept points back into its line. The values are compared after parsing,
    // so points that come out the same do not mark the project modified.
    dvd::DvdOptions edited = options_;
    if (!setChapters(edited, file, u(points), error)) {
        prompts_.showProblem(this, QStringLiteral("The chapter points of %1 are not kept: %2")
                                       .arg(shownPath(file), q(error)));
        return false;
    }
    if (chaptersOf(edited, file) != before) {
        options_ = edited;
        changed();
    }
    return true;
}

bool DiscWindow::setFilmSubtitle(const QString& film, const QString& subtitleFile, const std::optional<QString>& language)
{
    const std::string file = absolutePath(film);
    FilmSubtitle subtitle;
    subtitle.file = absolutePath(subtitleFile);
    // No language given and an empty language are different things. Without one, as for a newly
    // added file, it is taken from the file's name. An empty string from the language line stays
    // empty, which the line shows as und.
    subtitle.language = language ? u(language->trimmed().toLower()) : languageOfName(subtitle.file);
    std::string error;
    dvd::DvdOptions edited = options_;
    if (!setSubtitle(edited, file, subtitle, error)) {
        prompts_.showProblem(this, QStringLiteral("The subtitles of %1 are not kept: %2").arg(shownPath(file), q(error)));
        return false;
    }
    // The whole list is compared, so adding a file that is already there with the same language
    // changes nothing. The copy replaces options_ only here, after setSubtitle has accepted it.
    if (edited.subtitles != options_.subtitles) {
        options_ = edited;
        changed();
    }
    return true;
}

void DiscWindow::removeFilmSubtitle(const QString& film, const QString& subtitleFile)
{
    // The list is compared before and after instead of trusting that something was removed: a film
    // or file that is not there leaves the project unmodified.
    const std::vector<std::string> before = options_.subtitles;
    removeSubtitle(options_, absolutePath(film), absolutePath(subtitleFile));
    if (options_.subtitles != before) {
        changed();
    }
}

void DiscWindow::dropValuesOfUnplayedFilms()
{
    // Unlike filmsChanged, this drops the values for good: they do not go into setAside_ and do
    // not return when a button plays the film. It serves the Drop them button of the films' tab,
    // and each dropped value is written out in the messages.
    const FilmValues dropped = takeValuesOfUnplayedFilms(options_);
    if (dropped.empty()) {
        return;
    }
    for (const std::vector<std::string>* values : {&dropped.chapters, &dropped.subtitles}) {
        for (const std::string& value : *values) {
            appendMessage(QStringLiteral("dropped %1 %2: no button plays its film")
                              .arg(values == &dropped.chapters ? QStringLiteral("--chapters") : QStringLiteral("--subtitles"),
                                   q(value)),
                          false);
        }
    }
    changed();
}

void DiscWindow::filmsChanged()
{
    // A film's chapters and subtitles go with the last button that plays it, and come back
    // with the next one.
    const FilmValues taken = takeValuesOfUnplayedFilms(options_);
    // Counted before and after giving back, the difference is what returned. With one chapter
    // value and two subtitles set aside, and one of each returning, it is 3 - 0 - 1 = 2, so the
    // message below is shown.
    const std::size_t asideBefore = setAside_.chapters.size() + setAside_.subtitles.size();
    giveBackFilmValues(options_, setAside_);
    const std::size_t given = asideBefore - setAside_.chapters.size() - setAside_.subtitles.size();
    // Added only after giving back, so the values taken in this call are not offered again in the
    // same call. They are held by the window alone and are lost when another project is opened.
    setAside_.chapters.insert(setAside_.chapters.end(), taken.chapters.begin(), taken.chapters.end());
    setAside_.subtitles.insert(setAside_.subtitles.end(), taken.subtitles.begin(), taken.subtitles.end());
    if (!taken.empty()) {
        // unplayedFilms works on a whole set of options. A set with these values and no titles
        // makes it name each film they belong to, which gives the names for the message.
        dvd::DvdOptions takenOnly;   // no button plays these films
        takenOnly.chapters = taken.chapters;
        takenOnly.subtitles = taken.subtitles;
        QStringList films;
        for (const std::string& film : unplayedFilms(takenOnly)) {
            films << shownPath(film);
        }
        appendMessage(QStringLiteral("no button plays %1 any more: its chapter points and subtitles are set aside, "
                                     "and come back when a button plays it again")
                          .arg(films.join(QStringLiteral(", "))),
                      false);
    }
    if (given > 0) {
        appendMessage(QStringLiteral("a film plays again with its chapter points and subtitles"), false);
    }
}

std::vector<DiscWindow::StrayValue> DiscWindow::strayValues() const
{
    // Lists option values that point to something the disc does not have. Only pages beyond the
    // last and the chosen page can be judged, because the regions of the other pages are not
    // looked at here. Values on another page show up when that page is chosen.
    std::vector<StrayValue> stray;
    const LoadedPage* page = loadedPage(chosen_);
    const int count = int(options_.pages.size());
    // Without the chosen page's design its regions are unknown, and a value could be called stray
    // just because the page is still being read. So nothing is listed then, not even values for
    // pages beyond the last.
    if (page == nullptr || !page->ok) {
        return stray;
    }
    // Not there: a page beyond the last, or on the chosen page a region without area.
    const auto missing = [&](int pageNumber, ButtonId id, const ButtonRegionMap& regions) {
        return pageNumber > count || (pageNumber == chosen_ + 1 && !hasArea(regions.rects[id]));
    };
    // Values that cannot be parsed are passed over, since their page and button are not known.
    // Films and Play All are checked against the button regions, texts against the action regions.
    // With two pages, a value for page 3 is stray whatever its button.
    std::string error;
    for (const std::string& value : options_.titles) {
        dvd::TitleRequest request;
        if (dvd::parseTitleOption(value, request, error) &&
            missing(request.page, request.button, page->design.buttonRegions)) {
            stray.push_back(StrayValue{&dvd::DvdOptions::titles, value, "title"});
        }
    }
    for (const std::string& value : options_.playAll) {
        dvd::PlayAllRequest request;
        if (dvd::parsePlayAllOption(value, request, error) &&
            missing(request.page, request.button, page->design.buttonRegions)) {
            stray.push_back(StrayValue{&dvd::DvdOptions::playAll, value, "play-all"});
        }
    }
    for (const std::string& value : options_.texts) {
        dvd::TextRequest request;
        if (dvd::parseTextOption(value, request, error) &&
            missing(request.page, request.key, page->design.actionRegions)) {
            stray.push_back(StrayValue{&dvd::DvdOptions::texts, value, "text"});
        }
    }
    // Music belongs to a page and not to a region, so only the page number counts. Page 0, the
    // music of every page, is not above the count and stays.
    for (const std::string& value : options_.menuAudio) {
        dvd::MenuAudioRequest request;
        if (dvd::parseMenuAudioOption(value, request, error) && request.page > count) {
            stray.push_back(StrayValue{&dvd::DvdOptions::menuAudio, value, "menu-audio"});
        }
    }
    return stray;
}

QString DiscWindow::shownPath(const std::string& path) const
{
    // The counterpart of absolutePath: for a project in /work, /work/films/a.mkv is shown as
    // films/a.mkv in the platform's separators. An empty path stays empty, as relativeFilePath
    // would make something of it.
    return path.empty() ? QString() : QDir::toNativeSeparators(QDir(projectFolder()).relativeFilePath(q(path)));
}

std::string DiscWindow::absolutePath(const QString& typed) const
{
    // What is typed is taken from the project's folder, and an absolute path is left absolute.
    // cleanPath folds parts such as a/../b into b, so one file typed in two ways gives one value;
    // the caches and comparisons work on these strings.
    const QString trimmed = typed.trimmed();
    return trimmed.isEmpty() ? std::string()
                             : u(QDir::cleanPath(QDir(projectFolder()).absoluteFilePath(QDir::fromNativeSeparators(trimmed))));
}

bool DiscWindow::dropFilmOnTelevision(QPointF position, const QString& file)
{
    // Only the numbered buttons take a film; a drop beside them, or on the next and previous
    // buttons, returns false and changes nothing. The button's number in the options is its id
    // plus 1, so id 0 is button 1.
    const ButtonId id = television_->buttonAt(position);
    if (chosen_ < 0 || id == kNoButton || id >= kButtonNext) {
        return false;
    }
    // Selected first, so the view shows which button received the film. refreshPage reads the
    // selection back before it sets the pictures again and so keeps it.
    television_->chooseButton(id);
    setButtonFilm(chosen_ + 1, int(id) + 1, file, QString());
    return true;
}

QString DiscWindow::assetFolderFor(const QString& design) const
{
    const QFileInfo info(design);
    // In a saved project the settings folder goes beside the project file, in an unsaved one
    // beside the design.
    const QDir folder(projectPath_.isEmpty() ? info.absolutePath() : projectFolder());
    QString name = info.completeBaseName();
    // Names are tried in turn for menu.psd: menu, then menu-2, menu-3 and so on. A free name is
    // taken, and so is an existing asset folder, which is written into again. A file or a folder
    // without GP1.txt is something else, so its name is passed over.
    for (int n = 2; n < 100; ++n) {
        const QString candidate = folder.filePath(name);
        const QFileInfo there(candidate);
        if (!there.exists() || QFileInfo::exists(QDir(candidate).filePath(QStringLiteral("GP1.txt")))) {
            return candidate;
        }
        name = info.completeBaseName() + QStringLiteral("-%1").arg(n);
    }
    return folder.filePath(info.completeBaseName());
}

QString DiscWindow::designOfFolder(const QString& folder) const
{
    // The design noted by editSettings wins, provided the file still exists. This matters for a
    // folder such as menu-2 written from menu.psd, whose name alone would not lead back to the
    // design. The notes last as long as the window.
    const auto known = designOfFolder_.find(folder);
    if (known != designOfFolder_.end() && QFileInfo::exists(known->second)) {
        return known->second;
    }
    // The folder Edit settings... writes is named after its design, beside it or the project.
    const QFileInfo info(folder);
    for (const QString& base : {info.absolutePath(), projectFolder()}) {
        // For the folder menu this looks for menu.psd and menu.psb beside the folder, then for
        // both in the project's folder; the first that exists is taken. An empty result tells
        // editSettings that no design was found.
        for (const QString& suffix : {QStringLiteral(".psd"), QStringLiteral(".psb")}) {
            const QString candidate = QDir(base).filePath(info.fileName() + suffix);
            if (QFileInfo::exists(candidate)) {
                return candidate;
            }
        }
    }
    return {};
}

void DiscWindow::editSettings(int index)
{
    // Settings are always edited on the design, even when the page is an asset folder, because the
    // assets are made from its layers. Afterwards the page refers to the written folder: a design
    // page turns into a folder page here.
    if (index < 0 || index >= int(options_.pages.size())) {
        return;
    }
    const QString source = q(options_.pages[std::size_t(index)]);
    const bool folderPage = QFileInfo(source).isDir();
    const QString design = folderPage ? designOfFolder(source) : source;
    if (design.isEmpty()) {
        prompts_.showProblem(this, QStringLiteral("The design that %1 was written from is not found (a .psd of the "
                                                  "folder's name beside it): add the design as a page to edit its "
                                                  "settings.")
                                       .arg(QDir::toNativeSeparators(source)));
        return;
    }
    FileSpec spec;
    pathToFileSpec(u(design), spec);
    // Opened and parsed once: the check, analysis, the dialog's preview and OK's assets share it.
    const auto importer = std::make_shared<ImageImporter>(spec);
    MenuDesign menu;
    std::vector<Finding> findings;
    std::string reason;
    // A design whose check cannot be done may still be analysed. The second try gives up the
    // findings, so the dialog opens with an empty list of them. Only when the plain analysis fails
    // as well is the reason shown and nothing opened.
    if (!analyzeAndCheckDesign(*importer, menu, findings, &reason)) {
        findings.clear();
        if (!analyzeDesign(*importer, menu, &reason)) {
            prompts_.showProblem(this, QDir::toNativeSeparators(design) + QStringLiteral(": ") + q(reason));
            return;
        }
    }
    // A folder page is written back to its own folder; a design page gets a folder by the naming
    // rule of assetFolderFor.
    const QString folder = folderPage ? source : assetFolderFor(design);
    if (folderPage) {
        // The settings edited before come back from the folder's record; the frame is the design's.
        MenuDesign edited;
        if (readMenuDescriptionFile(pathFromUtf8(u(folder)) / "GP1.txt", edited)) {
            // The frame measured from the design replaces the recorded one, and the rest comes
            // from the record. If GP1.txt cannot be read, the fresh analysis stays and the dialog
            // starts from it.
            edited.frame = menu.frame;
            menu = edited;
        }
    }
    // The dialog works on menu through its address and shares the importer, so both have to
    // outlive it. As locals declared before the dialog they are destroyed after it.
    CKestrelDlg dialog(spec, importer, &menu, this);
    dialog.setWindowTitle(QFileInfo(design).fileName() + QStringLiteral(" \u2014 page %1 \u2014 Kestrel").arg(index + 1));
    attachFindingsPanel(findings, layerNamesOf(*importer), dialog);
    dialog.placeOnScreen(std::nullopt);
    bool written = false;
    // Called while the dialog is still open, possibly more than once. It captures locals of this
    // method by reference, which holds because runSettings returns before the method ends.
    dialog.setWriter([&]() {
        QDir().mkpath(folder);
        FileSpec folderSpec;
        pathToFileSpec(u(folder), folderSpec);
        // The writing gets a copy of menu as it stands at that moment, so the dialog's own design
        // is not touched by it and further edits go on from what the user sees.
        MenuDesign copy = menu;
        // The whole set or nothing, so that the page's folder never holds half of one.
        const AssetSetResult set = writeAssetSet(*importer, folderSpec, copy);
        // On an incomplete set each failed file is listed with its reason, then the line about
        // what was held back, if there is one. NotWritten goes back to the dialog, and written
        // keeps its value: an earlier Apply that succeeded still counts.
        if (!set.complete()) {
            QStringList lines;
            for (const OutputFailure& failure : set.failures) {
                lines << QDir::toNativeSeparators(QDir(folder).filePath(q(failure.fileName))) + QStringLiteral(": ") +
                             q(failure.reason);
            }
            const std::string heldBack = heldBackLine(u(QDir::toNativeSeparators(folder)), set);
            if (!heldBack.empty()) {
                lines << q(heldBack);
            }
            prompts_.showProblem(&dialog, QStringLiteral("The page's settings cannot be written:\n") +
                                              lines.join(QLatin1Char('\n')));
            return WriteOutcome::NotWritten;
        }
        written = true;
        return WriteOutcome::Written;
    });
    // Written at OK or at Apply: the page is read again, also when the dialog then ends with
    // Cancel (the folder holds what Apply wrote).
    prompts_.runSettings(dialog);
    if (!written) {
        return;
    }
    const std::string folderPath = u(QDir::cleanPath(folder));
    // Noted under the same form of path that goes into options_.pages, because designOfFolder
    // looks it up with the page's source.
    designOfFolder_[q(folderPath)] = design;
    // The cache entry has to go first: loadPageInBackground does nothing for a source it already
    // knows, and the list would keep showing the page as it was before the new settings.
    pages_.erase(folderPath);   // read again, with the new settings
    options_.pages[std::size_t(index)] = folderPath;
    loadPageInBackground(folderPath);
    changed();
}

// --- background reading ------------------------------------------------------------------------

void DiscWindow::loadPageInBackground(const std::string& source)
{
    // An entry of any kind ends it here: the page is read, is being read, or could not be used. A
    // source used for several pages is therefore read once.
    if (pages_.count(source) != 0) {
        return;
    }
    // The empty entry means being read. It is made before the job starts, so that refreshes
    // running meanwhile do not start another.
    pages_[source] = std::nullopt;
    // The job works on its own copy of the source and touches no member of the window; the caches
    // are changed only in the queued call, on the window's thread. That is why the maps need no
    // lock.
    pool_.start([this, source] {
        LoadedPage page = loadPage(source);
        QMetaObject::invokeMethod(
            this,
            [this, source, loaded = std::move(page)]() mutable {
                // The entry may have been erased while the page was read, and then the result is
                // dropped instead of making a new entry. The page may also have left the project
                // meanwhile: the loop below then finds no index for it, and the result just stays
                // cached.
                const auto it = pages_.find(source);
                if (it == pages_.end()) {
                    return;
                }
                it->second = std::move(loaded);
                refreshPageList();
                refreshDisc();
                for (std::size_t i = 0; i < options_.pages.size(); ++i) {
                    if (options_.pages[i] == source) {
                        if (int(i) == chosen_) {
                            refreshPage();
                        }
                        emit pageLoaded(int(i));
                    }
                }
                refreshActions();
            },
            Qt::QueuedConnection);
    });
}

void DiscWindow::probeInBackground(const std::string& file)
{
    // Each refresh may call this again for the same film. The entry also stays after a film could
    // not be read, so ffprobe is not started again and again for an unreadable file.
    if (films_.count(file) != 0) {
        return;
    }
    films_[file] = std::nullopt;
    pool_.start([this, file] {
        FilmFacts facts = probeFilm(file);
        QMetaObject::invokeMethod(
            this,
            [this, file, facts]() {
                // The refresh does what was waiting for the facts: the thumbnails need the film's
                // length to pick their moment, and a film that cannot be read is marked in its
                // row.
                films_[file] = facts;
                refreshPage();
            },
            Qt::QueuedConnection);
    });
}

void DiscWindow::frameInBackground(const std::string& file, std::int64_t ms, int width)
{
    // The width belongs to the key: a button's row and its thumbnail may want the same moment at
    // 72 and at 360 pixels, and these are two entries. As in the other readings, an empty entry
    // means asked for.
    const auto key = std::make_tuple(file, ms, width);
    if (frames_.count(key) != 0) {
        return;
    }
    frames_[key] = std::nullopt;
    pool_.start([this, file, ms, width, key] {
        std::string problem;
        QImage frame = frameAt(file, ms, width, problem);
        QMetaObject::invokeMethod(
            this,
            [this, key, frame]() {
                // A failed frame is stored as a null image, so it is not asked for again.
                // refreshPage finds the entry now and does not start another job, which ends the
                // round of refresh and request.
                frames_[key] = frame;
                refreshPage();
            },
            Qt::QueuedConnection);
    });
}

const LoadedPage* DiscWindow::loadedPage(int index) const
{
    // Null stands for an index outside the pages and for a page still being read. A page that was
    // read but cannot be used is returned with ok false, so callers have to test both before they
    // use the design.
    if (index < 0 || index >= int(options_.pages.size())) {
        return nullptr;
    }
    const auto it = pages_.find(options_.pages[std::size_t(index)]);
    return it != pages_.end() && it->second ? &*it->second : nullptr;
}

bool DiscWindow::settled() const
{
    // True when nothing in the background would still change the pages or the plan: each page has
    // been read, usable or not, no plan is awaited and one has been shown. Film probes and frames
    // are not counted.
    for (std::size_t i = 0; i < options_.pages.size(); ++i) {
        if (loadedPage(int(i)) == nullptr) {
            return false;
        }
    }
    return !planPending_ && planShown_;
}

// --- what is shown -----------------------------------------------------------------------------

void DiscWindow::refreshPageList()
{
    // clear() and setCurrentRow would otherwise report row changes to the handler that calls
    // choosePage, although the user chose nothing.
    const QSignalBlocker block(pageList_);
    pageList_->clear();
    for (std::size_t i = 0; i < options_.pages.size(); ++i) {
        const QString source = q(options_.pages[i]);
        const LoadedPage* page = loadedPage(int(i));
        QString line = QStringLiteral("%1. %2").arg(i + 1).arg(QFileInfo(source).fileName());
        QString second;
        if (page == nullptr) {
            second = QStringLiteral("reading\u2026");
        } else if (!page->ok) {
            second = QStringLiteral("cannot be used: ") + q(page->problem);
        } else if (page->folder) {
            second = QStringLiteral("asset folder");
        } else {
            second = q(findingsWords(page->findings));
        }
        auto* item = new QListWidgetItem(line + QLatin1Char('\n') + second, pageList_);
        item->setToolTip(QDir::toNativeSeparators(source));
        if (page != nullptr && page->ok) {
            item->setIcon(QIcon(QPixmap::fromImage(
                page->picture.scaled(pageList_->iconSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation))));
        }
    }
    // With chosen_ at -1 this leaves no row current, which is right for a project without pages.
    pageList_->setCurrentRow(chosen_);
}

void DiscWindow::refreshDisc()
{
    {
        // Blocked so that showing the options does not pass for an edit in the handlers of these
        // controls. The line edits below need no blocker, because setText does not emit
        // editingFinished.
        const QSignalBlocker b1(medium_);
        const QSignalBlocker b2(aspect_);
        const QSignalBlocker b3(placeholders_);
        const QSignalBlocker b4(bakeNormal_);
        medium_->setCurrentText(options_.medium.empty() ? QStringLiteral("dvd5") : q(options_.medium));
        aspect_->setCurrentIndex(options_.aspect == "4:3" ? 1 : options_.aspect == "16:9" ? 2 : 0);
        placeholders_->setChecked(options_.placeholderTitles);
        bakeNormal_->setChecked(options_.bakeNormal);
    }
    const QDir base(projectFolder());
    const auto shown = [&base](const std::string& path) {
        return path.empty() ? QString() : QDir::toNativeSeparators(base.relativeFilePath(q(path)));
    };
    // A line with the focus may hold text that is not in the options yet, and a refresh from the
    // background must not overwrite it. The same test guards the other lines.
    if (!output_->hasFocus()) {
        output_->setText(shown(options_.outdir));
    }
    if (!iso_->hasFocus()) {
        iso_->setText(shown(options_.iso));
    }
    if (!intro_->hasFocus()) {
        intro_->setText(shown(options_.intro));
    }
    if (!allMusic_->hasFocus()) {
        allMusic_->setText(shown(menuAudioOf(options_, 0)));
    }
    // The format from the pages: their standard and the aspect they share, or --aspect.
    QStringList standards;
    QStringList aspects;
    for (std::size_t i = 0; i < options_.pages.size(); ++i) {
        // Pages still being read or not usable do not count, so the format can change as pages
        // arrive. While none has arrived the text says that there are no pages yet.
        if (const LoadedPage* page = loadedPage(int(i)); page != nullptr && page->ok) {
            const QString standard = page->design.frame.standard == VideoStandard::Pal ? QStringLiteral("PAL")
                                                                                       : QStringLiteral("NTSC");
            const QString aspect = page->design.frame.aspect == DisplayAspect::Wide16x9 ? QStringLiteral("16:9")
                                                                                         : QStringLiteral("4:3");
            if (!standards.contains(standard)) {
                standards << standard;
            }
            if (!aspects.contains(aspect)) {
                aspects << aspect;
            }
        }
    }
    // A chosen aspect overrides what the pages say. With one 4:3 page and one 16:9 page the text
    // asks for a choice; once 16:9 is chosen the list holds one entry and the format reads 16:9.
    // Mixed standards have no such way out and are tested first.
    if (!options_.aspect.empty()) {
        aspects = QStringList{q(options_.aspect)};
    }
    if (standards.isEmpty()) {
        format_->setText(QStringLiteral("no pages yet"));
    } else if (standards.size() > 1) {
        format_->setText(QStringLiteral("pages of both NTSC and PAL: a disc holds one"));
    } else if (aspects.size() > 1) {
        format_->setText(standards.front() + QStringLiteral(", pages of both 4:3 and 16:9: choose an aspect"));
    } else {
        format_->setText(standards.front() + QLatin1Char(' ') + aspects.front() +
                         (standards.front() == QLatin1String("PAL") ? QStringLiteral(" (720 \u00d7 576, 25 frames/s)")
                                                                    : QStringLiteral(" (720 \u00d7 480, 29.97 frames/s)")));
    }
}

void DiscWindow::refreshPage()
{
    const LoadedPage* page = loadedPage(chosen_);
    // The rows of the buttons and texts, made again for the page.
    const QWidget* focused = QApplication::focusWidget();
    // While a control in the rows has the focus, the rows are kept and only their values are
    // updated below. Remaking them would take the line away under the user's hands whenever a
    // frame or a page arrives.
    const bool focusInRows = focused != nullptr && buttonsBox_->isAncestorOf(focused);
    if (focusInRows) {
        // Not while the user types in one: the rows follow when the focus leaves.
    } else {
        // takeAt only removes the item from the layout, so the item is deleted here and its widget
        // separately by discardRowWidget. buttonRows_ holds pointers to these widgets and has to
        // be emptied with them.
        while (QLayoutItem* item = buttonsGrid_->takeAt(0)) {
            discardRowWidget(item->widget());
            delete item;
        }
        buttonRows_.clear();
    }
    pageMusic_->setEnabled(chosen_ >= 0);
    if (!pageMusic_->hasFocus()) {
        // The page's own music is the text of the line, the music of every page merely its
        // placeholder. The user sees what will sound without it being stored as this page's own.
        const std::string own = chosen_ >= 0 ? menuAudioOf(options_, chosen_ + 1) : std::string();
        const std::string every = menuAudioOf(options_, 0);
        pageMusic_->setText(shownPath(own));
        pageMusic_->setPlaceholderText(every.empty() ? QStringLiteral("none: a still page without sound")
                                                     : QStringLiteral("every page's: ") + shownPath(every));
    }
    if (chosen_ < 0) {
        pageTitle_->setText(QStringLiteral("Add a page: a menu design (.psd) or an asset folder, with Add\u2026 or by "
                                           "dropping it on the window."));
        television_->setPictures(screen::PagePictures{}, MenuDesign{});
        return;
    }
    const QString source = q(options_.pages[std::size_t(chosen_)]);
    if (page == nullptr || !page->ok) {
        pageTitle_->setText(QStringLiteral("Page %1, %2: %3")
                                .arg(chosen_ + 1)
                                .arg(QFileInfo(source).fileName(),
                                     page == nullptr ? QStringLiteral("reading\u2026")
                                                     : QStringLiteral("cannot be used: ") + q(page->problem)));
        if (!focusInRows) {
            television_->setPictures(screen::PagePictures{}, MenuDesign{});
        }
        return;
    }
    pageTitle_->setText(QStringLiteral("Page %1, %2").arg(chosen_ + 1).arg(QFileInfo(source).fileName()));
    if (!focusInRows) {
        // Read before and set again after setPictures, so that a refresh after an edit or an
        // arriving frame leaves the same button selected.
        const ButtonId selected = television_->chosenButton();
        television_->setPictures(page->pictures, page->design);
        television_->chooseButton(selected);
        int row = 0;
        buttonsGrid_->addWidget(new QLabel(QStringLiteral("<b>Button</b>"), buttonsBox_), row, 0);
        buttonsGrid_->addWidget(new QLabel(QStringLiteral("<b>Plays</b>"), buttonsBox_), row, 1);
        buttonsGrid_->addWidget(new QLabel(QStringLiteral("<b>Film</b>"), buttonsBox_), row, 2);
        buttonsGrid_->addWidget(new QLabel(QStringLiteral("<b>Start</b>"), buttonsBox_), row, 4);
        ++row;
        // Only buttons with an area get a row, and the number comes from the id, not from the row:
        // if the second button has no area, the rows read 1 and 3. The loop ends before the next
        // and previous buttons, which take no film.
        for (ButtonId id = 0; id < kButtonNext; ++id) {
            if (!hasArea(page->design.buttonRegions.rects[id])) {
                continue;
            }
            const int number = int(id) + 1;
            ButtonRow r;
            r.button = number;
            auto* label = new QLabel(QStringLiteral("%1").arg(number), buttonsBox_);
            r.plays = new QComboBox(buttonsBox_);
            r.plays->addItems({QStringLiteral("a film"), QStringLiteral("Play All")});
            r.plays->setAccessibleName(QStringLiteral("What button %1 plays").arg(number));
            r.plays->setToolTip(QStringLiteral("Play All: the button plays every title of the disc in order, and "
                                               "comes back"));
            r.film = new QLineEdit(buttonsBox_);
            r.film->setAccessibleName(QStringLiteral("Film of button %1").arg(number));
            r.film->setPlaceholderText(options_.placeholderTitles ? QStringLiteral("placeholder title")
                                                                  : QStringLiteral("no film: drop one here"));
            // eventFilter recognises a film line by this property and takes the button's number
            // from it when a file is dropped.
            r.film->installEventFilter(this);
            r.film->setProperty("button", number);
            label->setBuddy(r.film);
            auto* choose = chooserButton(buttonsBox_);
            choose->setAccessibleName(QStringLiteral("Choose the film of button %1").arg(number));
            r.start = new QLineEdit(buttonsBox_);
            r.start->setAccessibleName(QStringLiteral("Start of button %1").arg(number));
            r.start->setPlaceholderText(QStringLiteral("0:00"));
            r.start->setMaximumWidth(90);
            r.frame = new QLabel(buttonsBox_);
            // The frame's box is 72 by 40 pixels: 72 * 9 / 16 is 40.5, cut to 40. The picture is
            // scaled into it with its proportions kept.
            r.frame->setFixedSize(kFrameWidth, kFrameWidth * 9 / 16);
            r.frame->setAccessibleName(QStringLiteral("The frame where button %1 starts").arg(number));
            r.frame->setFrameShape(QFrame::StyledPanel);
            buttonsGrid_->addWidget(label, row, 0);
            buttonsGrid_->addWidget(r.plays, row, 1);
            buttonsGrid_->addWidget(r.film, row, 2);
            buttonsGrid_->addWidget(choose, row, 3);
            buttonsGrid_->addWidget(r.start, row, 4);
            buttonsGrid_->addWidget(r.frame, row, 5);
            r.choose = choose;
            const int pageNumber = chosen_ + 1;
            // activated comes only from a choice by the user, so the setCurrentIndex call further
            // down does not come back here. The page number is copied, so the handler acts on the
            // page the row was made for, even if another has been chosen since.
            connect(r.plays, &QComboBox::activated, this, [this, pageNumber, number](int index) {
                setButtonPlayAll(pageNumber, number, index == 1);
            });
            QLineEdit* film = r.film;
            QLineEdit* start = r.start;
            connect(film, &QLineEdit::editingFinished, this, [this, pageNumber, number, film, start] {
                setButtonFilm(pageNumber, number, film->text().trimmed(), start->text());
            });
            // A start belongs to a film. Without one nothing is stored, and the typed time goes
            // again at a later refresh.
            connect(start, &QLineEdit::editingFinished, this, [this, pageNumber, number, film, start] {
                ButtonTitle title;
                if (titleOf(options_, pageNumber, number, title)) {
                    setButtonFilm(pageNumber, number, q(title.file), start->text());
                }
            });
            // The start is kept when another film is chosen through this button, so a film can be
            // swapped for a newer copy. A dropped file, by contrast, starts from its beginning.
            connect(choose, &QPushButton::clicked, this, [this, pageNumber, number] {
                ButtonTitle title;
                const bool has = titleOf(options_, pageNumber, number, title);
                const QString file = prompts_.chooseFilm(
                    this, has ? QFileInfo(q(title.file)).absolutePath() : projectFolder());
                if (!file.isEmpty()) {
                    setButtonFilm(pageNumber, number, file, has ? q(title.start) : QString());
                }
            });
            buttonRows_.push_back(r);
            ++row;
        }
        // The texts of the page's text areas.
        bool textHeading = false;
        // Unlike the film rows this runs over all ids, because the next, previous and main areas
        // can carry text too. The heading is added with the first area found, so a page without
        // text areas shows none.
        for (ButtonId id = 0; id < kButtonCount; ++id) {
            if (!hasArea(page->design.actionRegions.rects[id])) {
                continue;
            }
            if (!textHeading) {
                buttonsGrid_->addWidget(new QLabel(QStringLiteral("<b>Texts</b>"), buttonsBox_), row++, 0, 1, 2);
                textHeading = true;
            }
            const std::string key = textKey(id);
            const QString words = id == kButtonMain      ? QStringLiteral("main")
                                  : id == kButtonNext    ? QStringLiteral("N")
                                  : id == kButtonPrev    ? QStringLiteral("P")
                                                         : QString::number(int(id) + 1);
            auto* label = new QLabel(words, buttonsBox_);
            auto* edit = new QLineEdit(buttonsBox_);
            edit->setAccessibleName(id == kButtonMain ? QStringLiteral("Text of the main area")
                                                      : QStringLiteral("Text of button %1").arg(words));
            edit->setText(QString::fromUtf8(textOf(options_, chosen_ + 1, key).c_str()));
            edit->setMaxLength(255);
            label->setBuddy(edit);
            buttonsGrid_->addWidget(label, row, 0);
            buttonsGrid_->addWidget(edit, row, 1, 1, 5);
            const int pageNumber = chosen_ + 1;
            // The line is compared with the stored text first, since editingFinished may come
            // without a change. The key is copied into the handler, because the loop's variable is
            // gone when it runs.
            connect(edit, &QLineEdit::editingFinished, this, [this, pageNumber, key, edit] {
                const std::string text = u(edit->text());
                const std::string before = textOf(options_, pageNumber, key);
                if (text == before) {
                    return;
                }
                // A text the build would refuse is not kept: what is wrong with it is said.
                dvd::TextRequest request;
                std::string error;
                // The text is checked in the form the option has: for page 2 and the main area,
                // Films becomes 2:main=Films. An empty text skips the check, since it removes the
                // text instead of setting one.
                if (!text.empty() &&
                    !dvd::parseTextOption(std::to_string(pageNumber) + ":" + key + "=" + text, request, error)) {
                    edit->setText(q(before));
                    prompts_.showProblem(this, QStringLiteral("The text is not kept: ") + q(error));
                    return;
                }
                setText(options_, pageNumber, key, text);
                changed();
            });
            ++row;
        }
        // What the disc gives buttons, areas or pages that are not there (a project written
        // by hand): the build refuses it, and here it can go.
        QStringList stray;
        for (const StrayValue& value : strayValues()) {
            stray << QStringLiteral("--%1 %2").arg(QLatin1String(value.option), q(value.value));
        }
        if (!stray.isEmpty()) {
            auto* words = new QLabel(QStringLiteral("For buttons, text areas or pages the disc does not have, refused "
                                                    "by the build: ") +
                                         stray.join(QStringLiteral(", ")),
                                     buttonsBox_);
            words->setWordWrap(true);
            words->setTextFormat(Qt::PlainText);
            auto* drop = new QPushButton(QStringLiteral("Drop them"), buttonsBox_);
            drop->setAccessibleName(QStringLiteral("Drop the values for buttons, text areas or pages the disc does not have"));
            buttonsGrid_->addWidget(words, row, 0, 1, 5);
            buttonsGrid_->addWidget(drop, row++, 5);
            connect(drop, &QPushButton::clicked, this, [this] {
                // Waits until the click has been handled, because changed() may remake the rows
                // this button stands in. The stray values are worked out anew at that time instead
                // of using the list shown.
                QTimer::singleShot(0, this, [this] {
                    for (const StrayValue& value : strayValues()) {
                        // Each stray value carries a pointer to the member list it came from, so
                        // one loop serves titles, Play All, texts and music. strayValues()
                        // returned copies, so erasing from the lists does not disturb the loop.
                        std::vector<std::string>& list = options_.*(value.list);
                        list.erase(std::remove(list.begin(), list.end(), value.value), list.end());
                        appendMessage(QStringLiteral("dropped --%1 %2").arg(QLatin1String(value.option), q(value.value)),
                                      false);
                    }
                    // Dropping a title may leave a film without a button, so its chapters and
                    // subtitles are set aside before the refresh.
                    filmsChanged();
                    changed();
                });
            });
        }
        // The empty row below the last one takes the spare height, which keeps the rows together
        // at the top.
        buttonsGrid_->setRowStretch(row, 1);
        buttonsGrid_->setColumnStretch(1, 1);
    }
    // What each row shows: Play All, or its film, start and the frame there.
    for (ButtonRow& r : buttonRows_) {
        // This part also runs when the rows were kept because of the focus, so the other rows
        // follow an edit at once.
        ButtonTitle title;
        const bool has = titleOf(options_, chosen_ + 1, r.button, title);
        const bool all = playsAll(options_, chosen_ + 1, r.button);
        r.plays->setCurrentIndex(all ? 1 : 0);
        r.choose->setEnabled(!all);
        r.start->setEnabled(!all);
        r.film->setPlaceholderText(all ? QStringLiteral("every title, in order")
                                   : options_.placeholderTitles ? QStringLiteral("placeholder title")
                                                                : QStringLiteral("no film: drop one here"));
        // A button that is Play All and still has a film is not ended here: its film stays visible
        // and its line enabled, so that it can be seen and cleared.
        if (all && !has) {
            r.film->setEnabled(false);
            r.film->clear();
            r.start->clear();
            r.frame->clear();
            r.frame->setText(QStringLiteral("Play All"));
            continue;
        }
        r.film->setEnabled(true);
        if (!r.film->hasFocus()) {
            r.film->setText(has ? QDir::toNativeSeparators(QDir(projectFolder()).relativeFilePath(q(title.file)))
                                : QString());
        }
        if (!r.start->hasFocus()) {
            r.start->setText(has ? q(title.start) : QString());
        }
        r.frame->clear();
        r.frame->setToolTip({});
        if (!has) {
            continue;
        }
        // Called at each refresh and does nothing for a film already known. It is what starts the
        // probes for the films of an opened project, which did not come through setButtonFilm.
        probeInBackground(title.file);
        std::string error;
        // An empty start means the film's beginning, 0 ms. A time that cannot be parsed gives no
        // value, and the row then says so with the parser's words as tooltip.
        const std::optional<std::int64_t> startMs =
            title.start.empty() ? std::optional<std::int64_t>(0) : dvd::parseTime(title.start, error);
        const auto facts = films_.find(title.file);
        if (facts != films_.end() && facts->second && !facts->second->ok) {
            r.frame->setText(QStringLiteral("unreadable"));
            r.frame->setToolTip(q(facts->second->problem));
        } else if (startMs) {
            // Asked for without waiting for the probe, since a start needs no length. On the first
            // pass the lookup finds just the empty entry and the box stays blank; the arriving
            // frame calls refreshPage, and the second pass shows it.
            frameInBackground(title.file, *startMs, kFrameWidth);
            const auto frame = frames_.find(std::make_tuple(title.file, *startMs, kFrameWidth));
            if (frame != frames_.end() && frame->second && !frame->second->isNull()) {
                r.frame->setPixmap(QPixmap::fromImage(
                    frame->second->scaled(r.frame->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
            }
        } else {
            r.frame->setText(QStringLiteral("no such time"));
            r.frame->setToolTip(q(error));
        }
    }
    refreshFrameContents();
}

void DiscWindow::refreshFilms()
{
    // Made when the tab shows: a disc of many films opens without waiting for their lines.
    if (pageTabs_->currentWidget() != filmsTab_) {
        filmsStale_ = true;
        return;
    }
    filmsStale_ = false;
    // Not while the user types in one of the films' lines (what is typed there changes no
    // line); after a button of the films the focus goes back to the control of that name.
    const QWidget* focused = QApplication::focusWidget();
    // The name has to be noted before the rows are taken down, because the focused control itself
    // does not survive that. Accessible names contain the film and file, so they find the matching
    // control among the new ones.
    QString focusedName;
    if (focused != nullptr && filmsBox_->isAncestorOf(focused)) {
        if (qobject_cast<const QLineEdit*>(focused) != nullptr) {
            return;
        }
        focusedName = focused->accessibleName();
    }
    while (QLayoutItem* item = filmsGrid_->takeAt(0)) {
        discardRowWidget(item->widget());
        delete item;
    }
    int row = 0;
    // Played films get their rows; films that have chapters or subtitles but no button are listed
    // at the end. A disc with neither shows the hint instead.
    const std::vector<std::string> played = filmsOf(options_);
    const std::vector<std::string> unplayed = unplayedFilms(options_);
    if (played.empty() && unplayed.empty()) {
        auto* none = new QLabel(QStringLiteral("No button plays a film yet. A film's chapter points and subtitle files "
                                               "are given here once a button plays it."),
                                filmsBox_);
        none->setWordWrap(true);
        filmsGrid_->addWidget(none, row++, 0, 1, 3);
    }
    // Which buttons play each film.
    std::map<std::string, QStringList> buttons;
    // A film can be played by several buttons and is listed once with all of them. The map and the
    // lookup in the heading both go through filmKey, so the entries meet.
    for (const std::string& value : options_.titles) {
        dvd::TitleRequest request;
        std::string error;
        if (dvd::parseTitleOption(value, request, error)) {
            buttons[dvd::filmKey(request.file)] << QStringLiteral("page %1 button %2").arg(request.page).arg(int(request.button) + 1);
        }
    }
    for (const std::string& film : played) {
        const QString name = shownPath(film);
        const QString qfilm = q(film);
        auto* heading = new QLabel(QStringLiteral("<b>%1</b> \u2014 %2")
                                       .arg(name.toHtmlEscaped(), buttons[dvd::filmKey(film)].join(QStringLiteral(", "))),
                                   filmsBox_);
        heading->setWordWrap(true);
        filmsGrid_->addWidget(heading, row++, 0, 1, 3);
        auto* chapters = new QLineEdit(q(chaptersOf(options_, film)), filmsBox_);
        chapters->setAccessibleName(QStringLiteral("Chapter points of %1").arg(name));
        chapters->setPlaceholderText(QStringLiteral("the film's own chapter marks"));
        chapters->setToolTip(QStringLiteral("Times where chapters start, for the remote's next and previous keys: "
                                            "12.5, 1:30, 1:02:03; or every:5:00 for one every five minutes"));
        auto* chaptersLabel = new QLabel(QStringLiteral("Chapters:"), filmsBox_);
        chaptersLabel->setBuddy(chapters);
        filmsGrid_->addWidget(chaptersLabel, row, 0);
        filmsGrid_->addWidget(chapters, row++, 1, 1, 2);
        // When the points are refused, the line goes back to what the options hold. The film is
        // passed by path and looked up again, since the options may have changed after the row was
        // made.
        connect(chapters, &QLineEdit::editingFinished, this, [this, qfilm, chapters] {
            if (!setFilmChapters(qfilm, chapters->text())) {
                chapters->setText(q(chaptersOf(options_, absolutePath(qfilm))));
            }
        });
        for (const FilmSubtitle& subtitle : subtitlesOf(options_, film)) {
            const QString subName = shownPath(subtitle.file);
            const QString qsub = q(subtitle.file);
            auto* subLabel = new QLabel(filmsBox_);
            subLabel->setTextFormat(Qt::PlainText);
            subLabel->setText(QStringLiteral("Subtitles: ") + subName);
            auto* language = new QLineEdit(q(subtitle.language), filmsBox_);
            language->setAccessibleName(QStringLiteral("Language of %1 for %2").arg(subName, name));
            language->setPlaceholderText(QStringLiteral("und"));
            language->setToolTip(QStringLiteral("The language, a two-letter code (en, fr, de, ...); none: undetermined"));
            language->setMaxLength(2);
            language->setFixedWidth(language->fontMetrics().horizontalAdvance(QStringLiteral("MMMM")) + 12);
            subLabel->setBuddy(language);
            auto* remove = new QPushButton(QStringLiteral("Remove"), filmsBox_);
            remove->setAccessibleName(QStringLiteral("Remove %1 from %2").arg(subName, name));
            filmsGrid_->addWidget(subLabel, row, 0);
            filmsGrid_->addWidget(language, row, 1, Qt::AlignLeft);
            filmsGrid_->addWidget(remove, row++, 2);
            // An unchanged language is not set again. On refusal the line shows the language from
            // the handler's own copy of the subtitle.
            connect(language, &QLineEdit::editingFinished, this, [this, qfilm, qsub, language, subtitle] {
                if (language->text().trimmed() != q(subtitle.language) &&
                    !setFilmSubtitle(qfilm, qsub, language->text())) {
                    language->setText(q(subtitle.language));
                }
            });
            connect(remove, &QPushButton::clicked, this, [this, qfilm, qsub] {
                // Deleted with the films' rows that this click makes again: not in its own signal.
                QTimer::singleShot(0, this, [this, qfilm, qsub] { removeFilmSubtitle(qfilm, qsub); });
            });
        }
        auto* add = new QPushButton(QStringLiteral("Add subtitles\u2026"), filmsBox_);
        add->setAccessibleName(QStringLiteral("Add subtitles to %1").arg(name));
        filmsGrid_->addWidget(add, row++, 1, Qt::AlignLeft);
        // The dialog opens beside the film, where its subtitles are likely to lie. The file is
        // added after the click has been handled, since that remakes the rows with this button in
        // them. No language is passed, so it is taken from the file's name.
        connect(add, &QPushButton::clicked, this, [this, qfilm] {
            const QString file = prompts_.chooseSubtitles(this, QFileInfo(qfilm).absolutePath());
            if (!file.isEmpty()) {
                QTimer::singleShot(0, this, [this, qfilm, file] { setFilmSubtitle(qfilm, file); });
            }
        });
    }
    if (!unplayed.empty()) {
        QStringList names;
        for (const std::string& film : unplayed) {
            names << shownPath(film);
        }
        auto* stray = new QLabel(QStringLiteral("No button plays %1, which the project gives chapter points or "
                                                "subtitles: the build refuses them.")
                                     .arg(names.join(QStringLiteral(", "))),
                                 filmsBox_);
        stray->setWordWrap(true);
        auto* drop = new QPushButton(QStringLiteral("Drop them"), filmsBox_);
        drop->setAccessibleName(QStringLiteral("Drop the chapter points and subtitles of films no button plays"));
        filmsGrid_->addWidget(stray, row, 0, 1, 2);
        filmsGrid_->addWidget(drop, row++, 2);
        connect(drop, &QPushButton::clicked, this,
                [this] { QTimer::singleShot(0, this, [this] { dropValuesOfUnplayedFilms(); }); });
    }
    filmsGrid_->setRowStretch(row, 1);
    filmsGrid_->setColumnStretch(1, 1);
    if (!focusedName.isEmpty()) {
        // A subtitle file removed: its film's Add subtitles... instead.
        const qsizetype from = focusedName.indexOf(QLatin1String(" from "));
        // With the focus on Remove a.srt from film.mkv, the word from with its spaces begins at
        // 12, and the text from 12 + 6 = 18 on is film.mkv. The fallback is then Add subtitles to
        // film.mkv.
        const QString fallback = focusedName.startsWith(QLatin1String("Remove ")) && from > 0
                                     ? QStringLiteral("Add subtitles to ") + focusedName.mid(from + 6)
                                     : QString();
        QWidget* next = nullptr;
        for (QWidget* widget : filmsBox_->findChildren<QWidget*>()) {
            if (widget->accessibleName() == focusedName) {
                next = widget;
                break;
            }
            // The fallback is only remembered and the search goes on, because a control with the
            // exact name may follow. An exact match replaces it and ends the loop.
            if (next == nullptr && !fallback.isEmpty() && widget->accessibleName() == fallback) {
                next = widget;
            }
        }
        if (next != nullptr) {
            next->setFocus();
        }
    }
}

void DiscWindow::refreshFrameContents()
{
    const LoadedPage* page = loadedPage(chosen_);
    if (page == nullptr || !page->ok) {
        return;
    }
    screen::PageTexts texts{};
    for (ButtonId id = 0; id < kButtonCount; ++id) {
        const std::string text = textOf(options_, chosen_ + 1, textKey(id));
        // The page's texts are drawn from Latin-1 bytes, one per character, while the options hold
        // UTF-8: an é is two bytes there and one here.
        texts[id] = QString::fromUtf8(text.c_str()).toLatin1().toStdString();
    }
    // A film's frame as the disc's thumbnail takes it; null while it is not there yet.
    const auto filmFrame = [this](const std::string& file, const std::string& startText) {
        // Without the film's length the moment of the thumbnail cannot be worked out, so the probe
        // is asked for and the picture stays empty. The finished probe refreshes the page and
        // comes back here. A film that could not be read is not probed again.
        const auto facts = films_.find(file);
        if (facts == films_.end() || !facts->second || !facts->second->ok) {
            probeInBackground(file);
            return QImage();
        }
        std::string error;
        const std::optional<std::int64_t> start = startText.empty() ? std::nullopt : dvd::parseTime(startText, error);
        const std::int64_t ms = thumbnailMs(start.has_value(), start.value_or(0), facts->second->durationMs);
        frameInBackground(file, ms, kThumbnailWidth);
        // Looked up right after asking: an earlier request may have delivered the frame already.
        // Otherwise a null image is returned until the frame arrives and refreshes the page.
        const auto frame = frames_.find(std::make_tuple(file, ms, kThumbnailWidth));
        return frame != frames_.end() && frame->second ? *frame->second : QImage();
    };
    // The last plan's title of a button (title 1 for page 0), as the disc numbers them.
    const auto planTitle = [this](int pageNumber, int button) -> const PlanTitle* {
        for (const PlanTitle& t : planTitles_) {
            // Page 0 asks for the disc's title 1, any other page for the title of that page and
            // button. The result points into planTitles_ and is null before the first plan, or
            // when the plan has no such title.
            if (pageNumber == 0 ? t.number == 1 : t.page == pageNumber && t.button == button) {
                return &t;
            }
        }
        return nullptr;
    };
    const auto placeholder = [this, &page](const PlanTitle& t) {
        // Drawn once for each page, button, title number and height, then taken from the cache,
        // since this method runs at each refresh. The height belongs to the key because NTSC and
        // PAL pages differ in it.
        const auto key = std::make_tuple(t.page, t.button, t.number, page->design.frame.height);
        auto drawn = placeholderPictures_.find(key);
        if (drawn == placeholderPictures_.end()) {
            drawn = placeholderPictures_
                        .emplace(key, dvd::placeholderPicture(t.page, dvd::buttonName(ButtonId(t.button - 1)), t.number,
                                                              page->design.frame.height))
                        .first;
        }
        return drawn->second;
    };
    std::array<QImage, kButtonMain> thumbnails{};
    for (ButtonId id = 0; id < kButtonNext; ++id) {
        if (!hasArea(page->design.thumbnailRegions.rects[id])) {
            continue;
        }
        const int button = int(id) + 1;
        ButtonTitle title;
        // The button's own film goes first, then Play All, then a placeholder. What fits none of
        // these keeps a null image. The film comes from the options and shows an edit at once,
        // while the title numbers come from the last plan and may lag behind it.
        if (titleOf(options_, chosen_ + 1, button, title)) {
            thumbnails[id] = filmFrame(title.file, title.start);
        } else if (playsAll(options_, chosen_ + 1, button)) {
            // Play All shows title 1's frame.
            if (const PlanTitle* first = planTitle(0, 0)) {
                thumbnails[id] = first->file.empty() ? placeholder(*first) : filmFrame(first->file, std::string());
            }
        } else if (const PlanTitle* own = planTitle(chosen_ + 1, button); options_.placeholderTitles && own != nullptr &&
                                                                           own->file.empty()) {
            // Used only while placeholder titles are switched on now: the last plan may still hold
            // placeholders from before the switch was turned off.
            thumbnails[id] = placeholder(*own);
        }
    }
    television_->setFrameContents(texts, thumbnails);
}

void DiscWindow::refreshActions()
{
    // The one place that decides what can be used, from the build's state, the pages and the
    // output folder. It has to run after each change of these; the buttons copy the state of their
    // actions.
    const bool busy = building();
    const int count = int(options_.pages.size());
    for (QWidget* editor : editors_) {
        editor->setEnabled(!busy);
    }
    for (QAction* action : {newAction_, openAction_}) {
        action->setEnabled(!busy);
    }
    // Building needs a page and an output folder. build() tests both again for calls that do not
    // come through the action.
    buildAction_->setEnabled(!busy && count > 0 && !options_.outdir.empty());
    buildButton_->setEnabled(buildAction_->isEnabled());
    stopAction_->setEnabled(busy);
    stopButton_->setEnabled(busy);
    // Play depends on the video folder being there on the disk, not on a build in this session, so
    // a disc made earlier can be played right after opening its project.
    playAction_->setEnabled(!busy && !options_.outdir.empty() &&
                            QFileInfo::exists(QDir(q(options_.outdir)).filePath(QLatin1String(dvd::kVideoFolder))));
    playButton_->setEnabled(playAction_->isEnabled());
    removePage_->setEnabled(chosen_ >= 0);
    pageUp_->setEnabled(chosen_ > 0);
    pageDown_->setEnabled(chosen_ >= 0 && chosen_ + 1 < count);
    editSettings_->setEnabled(chosen_ >= 0);
}

void DiscWindow::appendMessage(const QString& line, bool problem)
{
    // Paths in the project's folder are shown from there, as the project names them.
    QString shown = line;
    if (!projectPath_.isEmpty()) {
        // For a project in /work, the text /work/ is removed wherever it occurs in the line, so
        // /work/films/a.mkv reads films/a.mkv. Without a saved project paths stay whole.
        shown.replace(QFileInfo(projectPath_).absolutePath() + QLatin1Char('/'), QString());
    }
    messages_->appendPlainText(shown);
    // The status bar holds one line, so only the first line of a problem goes there, for ten
    // seconds. The whole text stays in the messages.
    if (problem) {
        statusBar()->showMessage(shown.section(QLatin1Char('\n'), 0, 0), 10000);
    }
}

// --- the plan and the build --------------------------------------------------------------------

void DiscWindow::requestPlan()
{
    // Set at once and not when the timer fires, so that settled() is false from the moment of the
    // edit. The options are read when the timer fires, so a plan includes edits made during the
    // 400 ms.
    planPending_ = true;
    // Edits in a row make one plan; the worker drops a plan that a newer one replaces.
    QTimer::singleShot(kPlanDelayMs, this, [this] {
        // An empty disc is answered here without the worker. The signal is sent all the same, so
        // whoever waits for a plan after the last page is removed gets one.
        if (options_.pages.empty()) {
            planPending_ = false;
            planShown_ = true;
            fill_->setValue(0);
            fillText_->setText(QStringLiteral("No pages yet."));
            emit planShown();
            return;
        }
        dvd::DvdOptions planned = options_;
        if (planned.outdir.empty()) {
            planned.outdir = u(QDir(projectFolder()).filePath(QStringLiteral("disc")));   // not written by a plan
        }
        worker_->plan(planned);
    });
}

void DiscWindow::showPlan(const QJsonObject& plan, const QStringList& problems, int status)
{
    planPending_ = false;
    planShown_ = true;
    // The titles as the disc numbers them, for the thumbnails of placeholders and Play All.
    planTitles_.clear();
    for (const QJsonValue& value : plan.value(QStringLiteral("titles")).toArray()) {
        const QJsonObject t = value.toObject();
        // The opening film is no button's title, so it is left out of the list that thumbnails are
        // looked up in.
        if (t.value(QStringLiteral("intro")).toBool()) {
            continue;
        }
        // The button arrives as text: 3 becomes 3, and a name that is not a number becomes 0,
        // which matches no button, as those count from 1. An empty file marks a placeholder title.
        planTitles_.push_back(PlanTitle{t.value(QStringLiteral("number")).toInt(), t.value(QStringLiteral("page")).toInt(),
                                        t.value(QStringLiteral("button")).toString().toInt(),
                                        u(t.value(QStringLiteral("file")).toString())});
    }
    // Done before the plan itself is judged. When the plan brings no titles, the list is empty by
    // now and pictures that depend on it disappear.
    refreshFrameContents();
    if (!plan.isEmpty() && plan.value(QStringLiteral("planned")).toBool()) {
        const int percent = plan.value(QStringLiteral("percent")).toInt();
        // Held at 100, because QProgressBar ignores a value above its maximum: at 130 percent the
        // bar would keep its earlier fill instead of showing full. The text below still gives the
        // real size.
        fill_->setValue(std::min(percent, 100));
        const auto bytes = std::uint64_t(plan.value(QStringLiteral("bytes")).toDouble());
        const QJsonObject medium = plan.value(QStringLiteral("medium")).toObject();
        dvd::Medium m;
        m.bytes = std::uint64_t(medium.value(QStringLiteral("bytes")).toDouble());
        m.name = u(medium.value(QStringLiteral("name")).toString());
        QString text = QStringLiteral("About %1 (%2 titles, video %3 kbit/s).")
                           .arg(q(dvd::sizeOnMedium(bytes, m)))
                           .arg(plan.value(QStringLiteral("titles")).toArray().size())
                           .arg(plan.value(QStringLiteral("videoKbps")).toInt());
        if (!plan.value(QStringLiteral("fits")).toBool()) {
            text += QStringLiteral(" It does not fit: choose dvd9, or fewer or shorter films.");
        }
        for (const QString& problem : problems) {
            text += QLatin1Char('\n') + problem;
        }
        fillText_->setText(text);
    } else {
        fill_->setValue(0);
        fillText_->setText(problems.isEmpty() ? QStringLiteral("No plan yet (exit status %1).").arg(status)
                                              : QStringLiteral("Not ready to build:\n") + problems.join(QLatin1Char('\n')));
    }
    emit planShown();
}

// The pointer is tested because the destructor resets the worker first. Anything that asks after
// that gets false.
bool DiscWindow::building() const { return worker_ && worker_->building(); }

void DiscWindow::build()
{
    if (building() || options_.pages.empty()) {
        return;
    }
    if (options_.outdir.empty()) {
        prompts_.showProblem(this, QStringLiteral("Choose the output folder first: the disc is built there."));
        return;
    }
    // Messages of earlier plans and builds go before the first line of this build is written. The
    // worker is started next, and the actions are refreshed after it, so that building() is
    // already true when the editors are disabled.
    messages_->clear();
    progress_->setValue(0);
    progressText_->setText(QStringLiteral("Building\u2026"));
    appendMessage(QStringLiteral("building the disc in %1").arg(QDir::toNativeSeparators(q(options_.outdir))), false);
    worker_->build(options_);
    refreshActions();
    refreshTitle();
}

void DiscWindow::stopBuild()
{
    // Only asks for the stop and returns. The window stays in its building state until
    // buildFinished arrives, which sets the final text and enables the editors again.
    if (building()) {
        progressText_->setText(QStringLiteral("Stopping\u2026"));
        worker_->stop();
    }
}

// --- dropped files -----------------------------------------------------------------------------

void DiscWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // An event that is not accepted makes Qt refuse the drag. During a build nothing is taken,
    // since pages or a project would change the options under it.
    if (!localFiles(event->mimeData()).isEmpty() && !building()) {
        event->acceptProposedAction();
    }
}

void DiscWindow::dropEvent(QDropEvent* event)
{
    const QStringList files = localFiles(event->mimeData());
    // One project file on its own is opened, after the unsaved changes are settled. In any other
    // case the files are offered as pages, and addPages names those that are none, so a project
    // file among several is refused there.
    if (files.size() == 1 && project::isProjectPath(u(files.front()))) {
        if (maybeSave()) {
            openProject(files.front());
        }
    } else {
        addPages(files);
    }
    event->acceptProposedAction();
}

bool DiscWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The filter serves the television view and the film lines with the button property. Other
    // objects go on to the base class.
    const bool onTelevision = watched == television_;
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!onTelevision && (edit == nullptr || !edit->property("button").isValid())) {
        return QMainWindow::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // One cast serves both events, because QDragEnterEvent derives from QDragMoveEvent. On the
        // view the position is tested at each move, so the pointer shows a drop as possible only
        // over a numbered button. A film line takes a file anywhere.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const QStringList files = localFiles(drag->mimeData());
        const bool over = !onTelevision || television_->buttonAt(drag->position()) < kButtonNext;
        if (files.size() == 1 && over && !building()) {
            drag->acceptProposedAction();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = localFiles(drop->mimeData());
        // The event ends here also when several files are dropped: true keeps it from the line
        // itself, which would otherwise insert the dropped addresses as text.
        if (files.size() != 1) {
            return true;
        }
        if (onTelevision) {
            dropFilmOnTelevision(drop->position(), files.front());
        } else {
            // The rows belong to the chosen page, and the property holds the number counted from
            // 1. A dropped film gets an empty start and so plays from its beginning.
            setButtonFilm(chosen_ + 1, edit->property("button").toInt(), files.front(), QString());
        }
        drop->acceptProposedAction();
        return true;
    }
    default:
        return QMainWindow::eventFilter(watched, event);
    }
}

}  // namespace kestrel::disc
