/*
 * Runs the main window: menus, bars, status bar, timers and the page in the middle. Menu items,
 * buttons and keys arrive in OnCommand, which drops what the lesson withholds or UpdateCommandUI
 * disables, then passes the rest to the application, the document or, through
 * DispatchDocumentCommand, the focused circuit. actions_ holds one QAction per command, shared by
 * menus and tool bar, so a change of state shows in both. ShowDocument swaps lessons: the old view
 * dies before doc_ changes, then bars, menus and title are rebuilt from the new lesson. Create
 * must run before the animation timers can be used.
 */
#include "voltaria/shell/mainframe.h"

#include "frameedithost.h"

#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/lessonwnd/crcctlwin.h"
#include "voltaria/platform/messages.h"
#include "voltaria/platform/text1252.h"
#include "voltaria/res/program_pictures.h"
#include "voltaria/shell/anrptdlg.h"
#include "voltaria/shell/classcmds.h"
#include "voltaria/shell/commands.h"
#include "voltaria/shell/dialogs.h"
#include "voltaria/shell/guidewnd.h"
#include "voltaria/shell/menurestriction.h"
#include "voltaria/shell/printcmds.h"
#include "voltaria/shell/savedialog.h"
#include "voltaria/shell/shellstrings.h"
#include "voltaria/shell/studvw.h"
#include "voltaria/shell/vl32eapp.h"
#include "voltmdls/mex.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

namespace vp = voltaria::platform;
namespace cmd = voltaria::shell::cmd;
namespace strings = voltaria::shell::strings;

namespace {

// For Windows-1252 texts only: the byte \xE0 in "Attivit\xE0" becomes "à". The strings read with
// fromUtf8 elsewhere must not pass through here.
QString Latin(std::string_view text) {
    return vp::DecodeCp1252(text);
}

// The menu's texts; "\t" separates the accelerator shown beside the item.
struct MenuItem {
    uint32_t id;      // 0: a separator
    const char* text; // Windows-1252
};
// RestrictMenu refers to a pop-up by its position in MainMenu, and CreateMenus looks the title up
// by that index.
struct Popup {
    const char* title;
    std::vector<MenuItem> items;
};

// The source of both the actions and the menus. The key after the tab is only text; the keys that
// work come from Accelerators, so a change must be made in both tables.
const std::vector<Popup>& MainMenu() {
    static const std::vector<Popup> menu{
        {"&File",
         {{cmd::kFileNew, "&Nuovo\tCtrl+N"},
          {cmd::kFileOpen, "&Apri...\tCtrl+O"},
          {cmd::kFileSave, "&Salva\tCtrl+S"},
          {cmd::kFileSaveAs, "Sa&lva con nome..."},
          {0, nullptr},
          {cmd::kFilePrint, "Stam&pa...\tCtrl+P"},
          {cmd::kFilePrintPreview, "Antepri&ma di stampa"},
          {cmd::kFilePrintSetup, "Imposta s&tampante..."},
          {cmd::kFileSavePagePdf, "Salva pagina come PDF..."},
          {0, nullptr},
          {cmd::kClassActivities, "Attivit\xE0 della classe..."},
          {cmd::kClassReturn, "Consegna al docente"},
          {0, nullptr},
          {cmd::kBack, "&Indietro"},
          {0, nullptr},
          {cmd::kFileMru, "Ultimo file usato"},
          {0, nullptr},
          {cmd::kAppExit, "&Esci"}}},
        {"&Modifica",
         {{cmd::kEditUndo, "&Annulla\tCtrl+Z"},
          {0, nullptr},
          {cmd::kEditCut, "Tag&lia\tCtrl+X"},
          {cmd::kEditCopy, "&Copia\tCtrl+C"},
          {cmd::kEditPaste, "&Incolla\tCtrl+V"},
          {cmd::kEditDelete, "&Elimina\tDel"},
          {cmd::kEditRotate, "&Ruota\tR"},
          {0, nullptr},
          {cmd::kEditSelectAll, "Seleziona  &Tutto\tCtrl+A"},
          {cmd::kComponentProperties, "Prop&riet\xE0 dei componenti\tCtrl+R"}}},
        {"&Circuito",
         {{cmd::kStartStop, "&Avvia/Interrompi"},
          {cmd::kStartStopAll, "Avvia/Interrompi &Tutto"},
          {cmd::kResetStopwatches, "Ripri&stina i cronometri"},
          {0, nullptr},
          {cmd::kCircuitProperties, "&Propriet\xE0"},
          {0, nullptr},
          {cmd::kBackToTeacher, "&Torna all'insegnante"}}},
        {"&Visualizza",
         {{cmd::kToolBar, "Barra degli st&rumenti"},
          {cmd::kStatusBar, "Barra di st&ato"},
          {cmd::kModelBar, "Barra &Componenti"},
          {cmd::kCurrentArrows, "Verso della Corren&te"},
          {cmd::kReportWindow, "Finestra di &Analisi"}}},
        {"&?",
         {{cmd::kHelpFinder, "&Argomenti della Guida"},
          {0, nullptr},
          {cmd::kAppAbout, "Infor&mazioni su Voltaria..."}}},
    };
    return menu;
}

// Accelerators 112.
struct Accelerator {
    QKeySequence keys;
    uint32_t id;
};
// A command may have several rows: Ctrl+C and Ctrl+Insert both copy. CreateActions gathers them by
// command, and a row whose command has no action is skipped.
const std::vector<Accelerator>& Accelerators() {
    static const std::vector<Accelerator> table{
        {QKeySequence(Qt::CTRL | Qt::Key_C), cmd::kEditCopy},
        {QKeySequence(Qt::CTRL | Qt::Key_N), cmd::kFileNew},
        {QKeySequence(Qt::CTRL | Qt::Key_O), cmd::kFileOpen},
        {QKeySequence(Qt::CTRL | Qt::Key_P), cmd::kFilePrint},
        {QKeySequence(Qt::CTRL | Qt::Key_S), cmd::kFileSave},
        {QKeySequence(Qt::CTRL | Qt::Key_V), cmd::kEditPaste},
        {QKeySequence(Qt::ALT | Qt::Key_Backspace), cmd::kEditUndo},
        {QKeySequence(Qt::Key_Delete), cmd::kEditDelete},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), cmd::kEditCut},
        {QKeySequence(Qt::Key_F1), cmd::kHelp},
        {QKeySequence(Qt::SHIFT | Qt::Key_F1), cmd::kContextHelp},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), cmd::kEditCopy},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), cmd::kEditPaste},
        {QKeySequence(Qt::CTRL | Qt::Key_X), cmd::kEditCut},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), cmd::kEditUndo},
        // The keys the Modifica menu shows beside Select all and Properties.
        {QKeySequence(Qt::CTRL | Qt::Key_A), cmd::kEditSelectAll},
        {QKeySequence(Qt::CTRL | Qt::Key_R), cmd::kComponentProperties},
        {QKeySequence(Qt::Key_R), cmd::kEditRotate},
    };
    return table;
}

// A circuit with a part that is more than wires and grounds.
bool HasComponents(const CElnNetwork& net) {
    // An empty cell is passed over. A network holding nothing but the two excluded models gives
    // false, as does one with no cells.
    for (int i = 0; i < net.circuit.GetSize(); ++i) {
        const CCompCell* cell = net.circuit.CellAt(i);
        if (cell && cell->modelId != 600 && cell->modelId != 601) {
            return true;
        }
    }
    return false;
}

// A circuit of the page that is neither bare nor locked.
bool HasEditableCircuit(const CVL32EDoc& doc) {
    for (int i = 0; i < doc.controls.GetCount(); ++i) {
        const auto* circuit = dynamic_cast<const COUT_VW_CrcCtl*>(doc.controls.At(i));
        if (circuit && circuit->bare == 0 && circuit->locked == 0) {
            return true;
        }
    }
    return false;
}

// A menu text without its mnemonic marks and accelerator, for tool tips.
QString PlainText(const QString& text) {
    // "Seleziona  &Tutto\tCtrl+A" becomes "Seleziona Tutto": the part after the tab goes, then the
    // mark, and simplified joins the double space.
    QString plain = text.section(QLatin1Char('\t'), 0, 0);
    plain.remove(QLatin1Char('&'));
    return plain.simplified();
}

} // namespace

// ---------------------------------------------------------------------------
// Tool bars.

CCmdToolBar::CCmdToolBar(const QString& title, QWidget* parent) : QToolBar(title, parent) {}

// images_ keeps the order of strip_, one entry for each picture, so a position found in one is
// valid in the other. Pictures are loaded for the pixel ratio the bar has at this moment.
void CCmdToolBar::BuildStrip(const std::vector<unsigned>& pictures) {
    strip_ = pictures;
    images_.clear();
    const double ratio = devicePixelRatioF();
    for (unsigned number : pictures) {
        QImage image = voltaria::res::LoadProgramPicture(number, ratio);
        images_.emplace_back(QPixmap::fromImage(image));
    }
}

// An unknown picture gives 0, which is the strip's first picture and not a sign of failure.
int CCmdToolBar::ImageIndexOf(unsigned picture) const {
    for (size_t i = 0; i < strip_.size(); ++i) {
        if (strip_[i] == picture) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

QIcon CCmdToolBar::ImageAt(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= images_.size()) {
        return {};
    }
    return images_[static_cast<size_t>(index)];
}

CModelToolBar::CModelToolBar(const QString& title, QWidget* parent) : CCmdToolBar(title, parent) {}

bool CModelToolBar::Build(const std::vector<unsigned>& modelIds) {
    // The ids are kept in the member first, so the pointer handed to the model library points at
    // storage that lives as long as the bar, until the next Build.
    ids_ = modelIds;
    if (!MExSetModelBarButtons(this, ids_.data(), static_cast<int>(ids_.size()))) {
        return false;
    }
    // Buttons must be checkable because UpdateCommandUI marks the one whose data equals the
    // current tool.
    for (QAction* action : actions()) {
        action->setCheckable(true);
        action->setToolTip(action->text());
    }
    return true;
}

// Moving the pointer onto the bar ends a gesture under way in a circuit; the frame connects the
// signal in RebuildBars and looks at edit_.mode first.
void CModelToolBar::enterEvent(QEnterEvent* event) {
    CCmdToolBar::enterEvent(event);
    emit EndGestureRequested();
}

// ---------------------------------------------------------------------------
// The frame.

const std::vector<CMainFrame::ToolEntry>& CMainFrame::ToolbarTable() {
    // Command 0 is a separator. kStripOnly puts its picture in the strip without making a button.
    // Every other command here must have an action from MainMenu, because RebuildBars uses it
    // without a null test.
    static const std::vector<ToolEntry> table{
        {cmd::kFileNew, 140},
        {cmd::kFileOpen, 141},
        {cmd::kFileSave, 142},
        {0, 0},
        {cmd::kBack, 159},
        {0, 0},
        {cmd::kEditCut, 143},
        {cmd::kEditCopy, 148},
        {cmd::kEditPaste, 149},
        {0, 0},
        {cmd::kStartStopAll, 153},
        {cmd::kResetStopwatches, 160},
        {0, 0},
        {cmd::kBackToTeacher, 158},
        {0, 0},
        {cmd::kFilePrint, 150},
        {cmd::kAppAbout, 151},
        {cmd::kStripOnly, 155},
    };
    return table;
}

// The actions come first, since CreateMenus only looks them up.
CMainFrame::CMainFrame(CVL32EApp& app) : app_(app) {
    setWindowTitle(Latin(strings::kAppTitle));
    CreateActions();
    CreateMenus();
}

CMainFrame::~CMainFrame() {
    // The report window reads the shown lesson: it goes before the lesson.
    delete reportWindow_.data();
    // The view and the windows of the page go first: they refer to the frame
    // while they die.
    if (view_) {
        // Taking the widget out and deleting it here makes it die while the frame is still whole;
        // left in place, it would go with the base class. view_ is cleared first, so calls back
        // into the frame find no view.
        QWidget* view = takeCentralWidget();
        view_ = nullptr;
        delete view;
    }
}

bool CMainFrame::Create() {
    // Taken before the timer starts: OnResolutionTimer compares each later reading with this one.
    creationScreenClass_ = app_.WatchedScreenClass();
    resolutionTimer_ = new QTimer(this);
    resolutionTimer_->setInterval(1500);
    connect(resolutionTimer_, &QTimer::timeout, this, &CMainFrame::OnResolutionTimer);
    resolutionTimer_->start();
    if (!resolutionTimer_->isActive()) {
        vp::ShowMessage(strings::kCantSetResolutionTimer, {}, vp::MsgIcon::None);
        return false;
    }
    // The three animation timers are only set up here. StartAnimation starts them with the first
    // running circuit and StopAnimation stops them with the last.
    arrowsTimer_ = new QTimer(this);
    arrowsTimer_->setInterval(500);
    connect(arrowsTimer_, &QTimer::timeout, this, &CMainFrame::OnArrowsTimer);
    bellTimer_ = new QTimer(this);
    bellTimer_->setInterval(450);
    connect(bellTimer_, &QTimer::timeout, this, &CMainFrame::OnBellTimer);
    ventTimer_ = new QTimer(this);
    ventTimer_->setInterval(10);
    connect(ventTimer_, &QTimer::timeout, this, &CMainFrame::OnVentTimer);

    QStatusBar* bar = statusBar();
    messagePane_ = new QLabel(QString::fromUtf8(strings::kReady), bar);
    bar->addWidget(messagePane_, 1);
    for (const char* pane : {strings::kCapsPane, strings::kNumPane, strings::kScrollPane}) {
        auto* label = new QLabel(QString::fromLatin1(pane), bar);
        label->setEnabled(false);
        bar->addPermanentWidget(label);
    }
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);
    return true;
}

// Null for a command without an action, such as a tool of the component bar, so callers test the
// result unless the command is known to be in MainMenu.
QAction* CMainFrame::Action(uint32_t id) const {
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

// Runs once, from the constructor. The actions belong to the frame and outlive the menus, which
// are made again for each lesson.
void CMainFrame::CreateActions() {
    for (const Popup& popup : MainMenu()) {
        for (const MenuItem& item : popup.items) {
            // Separators need no action, and the entries of the recent files list are made in
            // UpdateRecentFiles.
            if (item.id == 0 || item.id == cmd::kFileMru) {
                continue;
            }
            auto* action = new QAction(Latin(item.text), this);
            action->setData(item.id);
            action->setStatusTip(PlainText(action->text()));
            action->setToolTip(PlainText(action->text()));
            action->setIconVisibleInMenu(false);
            const uint32_t id = item.id;
            connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
            actions_[id] = action;
            addAction(action); // its keys work while the menu is closed
        }
    }
    for (uint32_t id : {cmd::kToolBar, cmd::kStatusBar, cmd::kModelBar, cmd::kCurrentArrows,
                        cmd::kReportWindow}) {
        // These five must stand in MainMenu: looking up a missing id with [] would insert a null
        // pointer and the call would crash.
        actions_[id]->setCheckable(true);
    }
    // F1 and Shift+F1 have no item of their own: F1 opens the guide as the
    // help item does, Shift+F1 at the topic under the pointer.
    for (uint32_t id : {cmd::kHelp, cmd::kContextHelp}) {
        auto* help = new QAction(this);
        help->setData(id);
        connect(help, &QAction::triggered, this, [this, id] { OnCommand(id); });
        actions_[id] = help;
        addAction(help);
    }
    // The component viewer is offered by the circuit's right-click menu only.
    auto* viewer = new QAction(Latin("Visore dei componenti"), this);
    viewer->setData(cmd::kComponentViewer);
    connect(viewer, &QAction::triggered, this, [this] { OnCommand(cmd::kComponentViewer); });
    // Not added to the frame or to a menu of the menu bar, but kept in actions_ so that
    // restrictions and OnCommand treat it like the others.
    actions_[cmd::kComponentViewer] = viewer;
    // setShortcuts replaces the whole list of an action, so the keys are gathered first. Undo gets
    // Alt+Backspace and Ctrl+Z in one call.
    std::map<uint32_t, QList<QKeySequence>> keys;
    for (const Accelerator& accelerator : Accelerators()) {
        keys[accelerator.id].push_back(accelerator.keys);
    }
    for (const auto& [id, sequences] : keys) {
        if (QAction* action = Action(id)) {
            action->setShortcuts(sequences);
            action->setShortcutContext(Qt::WindowShortcut);
        }
    }
}

void CMainFrame::CreateMenus() {
    // The menu is made again for every lesson, as the lesson restricts it.
    // The old pop-ups may be the ones whose item is being carried out.
    menuBar()->clear();
    for (QMenu* menu : menus_) {
        // Deleted later, from the event loop, because this function may be running inside a
        // command chosen from one of these menus.
        menu->deleteLater();
    }
    menus_.clear();
    // The recent file actions are children of the old File menu and go with it, so only the
    // pointers are dropped here.
    recentActions_.clear();
    recentSeparator_ = nullptr;
    recentMenu_ = nullptr;
    std::vector<voltaria::shell::MenuItems> shape;
    for (const Popup& popup : MainMenu()) {
        voltaria::shell::MenuItems& ids = shape.emplace_back();
        for (const MenuItem& item : popup.items) {
            ids.push_back(item.id);
        }
    }
    // Works on ids alone. What comes back holds, for each pop-up that stays, its index in MainMenu
    // and the items left to show.
    const auto kept =
        voltaria::shell::RestrictMenu(shape, [this](uint32_t id) { return IsRestricted(id); });
    for (const voltaria::shell::KeptPopup& popup : kept) {
        QMenu* menu = menuBar()->addMenu(Latin(MainMenu()[popup.index].title));
        menus_.push_back(menu);
        // Brings ticks, texts and greyed items up to date each time a menu opens, so changes made
        // elsewhere need not refresh the menu at once.
        connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
        for (uint32_t id : popup.items) {
            if (id == 0) {
                menu->addSeparator();
            } else if (id == cmd::kFileMru) {
                // This disabled line does two jobs: it is what the user sees while the list is
                // empty, and it marks where UpdateRecentFiles inserts the files.
                recentSeparator_ = menu->addAction(Latin("Ultimo file usato"));
                recentSeparator_->setEnabled(false);
                recentSeparator_->setData(cmd::kFileMru);
                recentMenu_ = menu;
            } else {
                menu->addAction(Action(id));
            }
        }
    }
    UpdateRecentFiles();
}

void CMainFrame::UpdateRecentFiles() {
    QMenu* file = recentMenu_;
    // Both are null when the menu was built without the recent files item, as when the lesson
    // withholds it.
    if (!file || !recentSeparator_) {
        return;
    }
    for (QAction* action : recentActions_) {
        file->removeAction(action);
        // Deleted later because one of these may be the action being carried out: opening a lesson
        // from the list leads through ShowDocument back to here.
        action->deleteLater();
    }
    recentActions_.clear();
    std::vector<std::string> entries;
    for (const std::string& entry : app_.RecentFiles().Entries()) {
        // A list kept by an older version may name the template.
        if (!app_.IsTemplate(entry)) {
            entries.push_back(entry);
        }
    }
    // The placeholder shows only when there is no file to list. Hidden, it still serves as the
    // insertion point below.
    recentSeparator_->setVisible(entries.empty());
    file->setToolTipsVisible(true);
    int number = 1;
    for (const std::string& entry : entries) {
        const QFileInfo info(QString::fromStdString(entry));
        // "&" in a name is shown, not taken for a mnemonic.
        QString name = info.fileName();
        name.replace(QLatin1Char('&'), QLatin1String("&&"));
        // The third file, named "a&b", becomes "&3 a&&b": the digit is the mnemonic and the
        // doubled mark shows as a single "&".
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(number++).arg(name), file);
        action->setToolTip(QDir::toNativeSeparators(info.absolutePath()));
        action->setStatusTip(QDir::toNativeSeparators(info.absoluteFilePath()));
        connect(action, &QAction::triggered, this,
                [this, entry] { app_.OpenLesson(std::filesystem::path(entry)); });
        // Each file goes in just before the marker, so the menu keeps the order of the list.
        file->insertAction(recentSeparator_, action);
        recentActions_.push_back(action);
    }
}

void CMainFrame::ShowSaved(const std::filesystem::path& file) {
    statusBar()->showMessage(QString::fromUtf8(strings::kSavedNote)
                                 .arg(QString::fromStdString(file.filename().string())));
}

void CMainFrame::DocumentSaved(const std::filesystem::path& file) {
    app_.RememberLesson(file);
    ShowSaved(file);
    // The title is taken from doc_->path and not from the argument, so the document must have its
    // new path before it calls this.
    UpdateTitle();
}

bool CMainFrame::IsRestricted(uint32_t id) const {
    // Save page as PDF is a way of printing: it goes where Print goes.
    if (id == cmd::kFileSavePagePdf) {
        id = cmd::kFilePrint;
    }
    // Turning a part changes the circuit as deleting one does: a lesson
    // that withholds Delete withholds Ruota.
    if (id == cmd::kEditRotate) {
        id = cmd::kEditDelete;
    }
    // Without a lesson nothing is withheld. The two substitutions above mean that a restriction on
    // Print or Delete covers the related command, and that the related id itself is not looked up.
    return doc_ && doc_->restrictions.IsRestricted(id);
}

void CMainFrame::ApplyMenuRestrictions() {
    // A hidden action's keys do nothing, the alternative ones included.
    for (const auto& [id, action] : actions_) {
        // The action is shared, so hiding it also takes it out of the tool bar; separators and the
        // menu layout are then settled by CreateMenus.
        action->setVisible(!IsRestricted(id));
    }
    CreateMenus();
}

void CMainFrame::UpdateTitle() {
    QString title = Latin(strings::kAppTitle);
    if (doc_) {
        // A lesson with a path shows its file name, one without shows its own title, as in "name -
        // program".
        QString name = doc_->path.empty() ? Latin(doc_->title)
                                          : QString::fromStdString(doc_->path.filename().string());
        title = name + QStringLiteral(" - ") + title;
    }
    setWindowTitle(title);
}

void CMainFrame::ShowDocument(CVL32EDoc* doc) {
    if (view_) {
        // The windows of the page are cleared while the view and the old doc_ are still in place;
        // only then is the view taken out and deleted.
        view_->ClearControls();
        QWidget* old = takeCentralWidget();
        view_ = nullptr;
        delete old;
    }
    focused_ = nullptr;
    ForgetCircuits();
    edit_.mode = 0;
    // A part chosen on the bar in one lesson is not placed in the next: the
    // bar is back on the wire tool.
    edit_.SetTool(cmd::kDrawingTool);
    edit_.rememberedTool = cmd::kDrawingTool;
    // The windows of the old page are gone, and so are its running circuits.
    if (runningCircuits_ > 0) {
        // The count is forced to 1 so that a single StopAnimation reaches 0 and stops the timers,
        // whether one circuit or five were running.
        runningCircuits_ = 1;
        StopAnimation();
    }
    doc_ = doc;
    if (doc_) {
        auto* view = new CStudVw(app_, *this, this);
        setCentralWidget(view);
        view->OnInitialUpdate(*doc_);
        // Set only after the first update, so whatever calls back into the frame while the page is
        // being built finds no view yet and does nothing with it.
        view_ = view;
        RebuildBars();
    }
    // Needs the new doc_, because IsRestricted reads its restrictions. The menus made here also
    // replace the recent files list.
    ApplyMenuRestrictions();
    UpdateRecentFiles();
    UpdateTitle();
    // An open report shows the list of the lesson now shown.
    if (reportWindow_) {
        reportWindow_->Refresh();
    }
    UpdateCommandUI();
    // A lesson that shows a bar the one before hid still shows its whole page.
    if (doc_ && isVisible()) {
        app_.FitMainWindow(true);
    }
}

void CMainFrame::RebuildBars() {
    if (toolBar_) {
        removeToolBar(toolBar_);
        // Deleted at once, unlike the menus. The actions belong to the frame, so they survive the
        // bar and can be put on the next one.
        delete toolBar_;
        toolBar_ = nullptr;
    }
    if (modelBar_) {
        removeToolBar(modelBar_);
        delete modelBar_;
        modelBar_ = nullptr;
    }
    if (!doc_) {
        return;
    }
    const CRstrBlock& restrictions = doc_->restrictions;
    std::vector<ToolEntry> kept;
    for (const ToolEntry& entry : ToolbarTable()) {
        // Asks the lesson directly, without the substitutions of IsRestricted; neither of the
        // commands those concern is in this table.
        if (!restrictions.IsRestricted(entry.command)) {
            kept.push_back(entry);
        }
    }
    if (!kept.empty()) {
        toolBar_ = new CCmdToolBar(QString::fromUtf8(strings::kToolBarTitle), this);
        toolBar_->setObjectName(QStringLiteral("toolBar"));
        std::vector<unsigned> pictures;
        for (const ToolEntry& entry : kept) {
            if (entry.command != 0) {
                pictures.push_back(entry.picture);
            }
        }
        toolBar_->BuildStrip(pictures);
        int image = 0;
        for (const ToolEntry& entry : kept) {
            if (entry.command == 0) {
                toolBar_->addSeparator();
                continue;
            }
            // Counts every entry but the separators, in step with pictures: New is 0, Open 1, Save
            // 2, and Back, after a separator, 3.
            const int index = image++;
            if (entry.command == cmd::kStripOnly) {
                // Skipped only after its number was taken, or the pictures that follow would move
                // by one.
                continue;
            }
            QAction* action = Action(entry.command);
            action->setIcon(toolBar_->ImageAt(index));
            toolBar_->addAction(action);
        }
        toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
        addToolBar(Qt::TopToolBarArea, toolBar_);
        // A hidden bar is built all the same, so that ToggleBar has something to show later.
        toolBar_->setVisible((doc_->displayFlags & kShowToolbar) != 0);
    }

    // The component bar only where the page has a circuit one may edit.
    if (!restrictions.allowedModels.empty() && HasEditableCircuit(*doc_)) {
        std::vector<unsigned> ids;
        const std::vector<uint32_t>& models = app_.Lesson().modelIds;
        // The lesson stores positions in the model list and not model ids: position 2 means the
        // third entry of modelIds. Positions beyond the end are dropped.
        for (uint32_t index : restrictions.allowedModels) {
            if (index < models.size()) {
                ids.push_back(models[index]);
            }
        }
        modelBar_ = new CModelToolBar(QString::fromUtf8(strings::kModelBarTitle), this);
        modelBar_->setObjectName(QStringLiteral("modelBar"));
        // Back to the wire tool before the new buttons exist, since the tool chosen earlier may
        // not be among them.
        edit_.SetTool(cmd::kDrawingTool);
        modelBar_->Build(ids);
        // Each button carries its model id as data, and that id is the tool to select.
        connect(modelBar_, &QToolBar::actionTriggered, this,
                [this](QAction* action) { SelectTool(action->data().toUInt()); });
        connect(modelBar_, &CModelToolBar::EndGestureRequested, this, [this] {
            if (edit_.mode != 0) {
                EndGesture();
            }
        });
        modelBar_->setAllowedAreas(Qt::LeftToolBarArea);
        addToolBar(Qt::LeftToolBarArea, modelBar_);
        modelBar_->setVisible((doc_->displayFlags & kShowModelBar) != 0);
    }
    // The picture of Start/stop all follows the page.
    if (doc_->allRunning) {
        // The new bar starts with the picture from the table. On a page already running, the
        // button has to show the stop picture instead.
        UpdateStartStopButton(false);
    }
}

void CMainFrame::UpdateStartStopButton(bool stopping) {
    // The button can be absent for two reasons: there is no bar, or the lesson withholds the
    // command. Both are left without error.
    if (!toolBar_) {
        return;
    }
    QAction* action = Action(cmd::kStartStopAll);
    if (!toolBar_->actions().contains(action)) {
        return;
    }
    // The picture shows what the next press will do, so a page that is stopping gets the start
    // picture.
    const unsigned picture = stopping ? cmd::kStartAllPicture : cmd::kStopAllPicture;
    action->setIcon(toolBar_->ImageAt(toolBar_->ImageIndexOf(picture)));
    action->setProperty("picture", picture);
}

void CMainFrame::ShowFloatingBars(bool show) {
    for (QToolBar* bar : {static_cast<QToolBar*>(toolBar_), static_cast<QToolBar*>(modelBar_)}) {
        // Docked bars are left as they are; only bars floating in a window of their own are
        // touched.
        if (!bar || !bar->isFloating()) {
            continue;
        }
        if (!show) {
            bar->hide();
        } else if (doc_) {
            const uint16_t flag = bar == toolBar_ ? kShowToolbar : kShowModelBar;
            // A bar the user has switched off has its flag cleared, and must not come back with
            // the others.
            if (doc_->displayFlags & flag) {
                bar->show();
            }
        }
    }
}

bool CMainFrame::OverlapsDockedBars(const QRect& screenRect) const {
    for (const QToolBar* bar :
         {static_cast<const QToolBar*>(toolBar_), static_cast<const QToolBar*>(modelBar_)}) {
        if (bar && bar->isVisible() && !bar->isFloating()) {
            // Compared in screen coordinates, since the rectangle handed in may belong to another
            // window.
            const QRect area(bar->mapToGlobal(QPoint(0, 0)), bar->size());
            if (area.intersects(screenRect)) {
                return true;
            }
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Commands.

void CMainFrame::ToggleBar(uint16_t flag) {
    QToolBar* bar =
        flag == kShowToolbar ? static_cast<QToolBar*>(toolBar_) : static_cast<QToolBar*>(modelBar_);
    // The bar is missing when the lesson allows none of its buttons, or when the page has no
    // circuit to edit; the flag is then left unchanged.
    if (!doc_ || !bar) {
        return;
    }
    if (flag == kShowModelBar && edit_.Tool() != cmd::kDrawingTool) {
        // Whether the component bar appears or disappears, the tool falls back to the wire, so no
        // part stays chosen while its button is hidden.
        edit_.SetTool(cmd::kDrawingTool);
    }
    // Showing or hiding a bar is kept with the lesson when it is saved, but
    // it is no work of the student's: closing does not ask about it.
    doc_->displayFlags ^= flag;
    bar->setVisible((doc_->displayFlags & flag) != 0);
}

// True when the command was taken up, even if its handler then found nothing to do; false when it
// is withheld, disabled or unknown.
bool CMainFrame::OnCommand(uint32_t id) {
    // Whatever sends it, a command the lesson withholds does nothing.
    if (IsRestricted(id)) {
        return false;
    }
    // The enabled states may be out of date when a key is pressed with the menus closed, so they
    // are worked out again before the test below.
    UpdateCommandUI();
    if (QAction* action = Action(id); action && !action->isEnabled()) {
        return false;
    }
    if (id >= cmd::kFirstTool && id <= cmd::kLastTool) {
        SelectTool(id);
        return true;
    }
    switch (id) {
    case cmd::kFileNew:
        app_.OnFileNew();
        break;
    case cmd::kFileOpen:
        app_.OnFileOpen();
        break;
    case cmd::kFileSave:
        if (doc_) {
            doc_->Save();
            // Saving may have given the lesson a path, which the title shows.
            UpdateTitle();
        }
        break;
    case cmd::kFileSaveAs:
        if (doc_) {
            doc_->SaveAs();
            UpdateTitle();
        }
        break;
    case cmd::kFilePrint:
        voltaria::shell::CPrintCommands::Of(*this).Print();
        break;
    case cmd::kFilePrintPreview:
        voltaria::shell::CPrintCommands::Of(*this).Preview();
        break;
    case cmd::kFilePrintSetup:
        voltaria::shell::CPrintCommands::Of(*this).PageSetup();
        break;
    case cmd::kFileSavePagePdf:
        voltaria::shell::CPrintCommands::Of(*this).SavePagePdf();
        break;
    case cmd::kClassActivities:
        voltaria::shell::CClassCommands::Of(*this, app_).Activities();
        break;
    case cmd::kClassReturn:
        voltaria::shell::CClassCommands::Of(*this, app_).ReturnToTeacher();
        break;
    case cmd::kBack:
        app_.OnBack();
        break;
    case cmd::kBackToTeacher:
        app_.OnBackToTeacher();
        break;
    case cmd::kAppExit:
        // Only asks: closeEvent can still refuse, for instance when the user cancels the question
        // about saving.
        close();
        break;
    case cmd::kEditUndo:
    case cmd::kEditCut:
    case cmd::kEditCopy:
    case cmd::kEditPaste:
    case cmd::kEditDelete:
    case cmd::kEditRotate:
    case cmd::kEditSelectAll:
    case cmd::kComponentProperties:
    case cmd::kStartStopAll:
    case cmd::kResetStopwatches:
        // Goes through the same function as commands posted by PostDocumentCommand, so both obey
        // the same conditions.
        DispatchDocumentCommand(id);
        break;
    case cmd::kStartStop:
        // The cast gives null when nothing has the focus or the focused window is not a circuit,
        // and the command then does nothing.
        if (auto* circuit = qobject_cast<COutCrcCtlWin*>(focused_.data())) {
            circuit->StartStop();
        }
        break;
    case cmd::kComponentViewer:
        if (auto* circuit = qobject_cast<COutCrcCtlWin*>(focused_.data())) {
            circuit->ComponentViewer();
        }
        break;
    case cmd::kCircuitProperties:
        DispatchDocumentCommand(id);
        break;
    case cmd::kToolBar:
        ToggleBar(kShowToolbar);
        break;
    case cmd::kModelBar:
        ToggleBar(kShowModelBar);
        break;
    case cmd::kStatusBar:
        statusBar()->setVisible(!statusBar()->isVisible());
        break;
    case cmd::kCurrentArrows:
        if (doc_) {
            doc_->displayFlags ^= kShowCurrentArrows;
            if (view_) {
                // The flag is read by the circuits when they draw, so each one must be repainted
                // for the change to show.
                for (COutCrcCtlWin* circuit : view_->CircuitWindows()) {
                    circuit->RepaintPart(nullptr, true);
                }
            }
        }
        break;
    case cmd::kAppAbout:
        app_.OnAppAbout();
        break;
    case cmd::kReportWindow:
        ToggleReportWindow();
        break;
    case cmd::kHelpFinder:
    case cmd::kHelp:
        OpenGuide();
        break;
    case cmd::kContextHelp:
        OpenContextHelp();
        break;
    default:
        // Nothing has changed, so the states are not refreshed a second time.
        return false;
    }
    UpdateCommandUI();
    return true;
}

void CMainFrame::UpdateCommandUI() {
    // Skips commands without an action. Leaving out checked keeps the tick as it is, which matters
    // for actions that cannot be ticked.
    auto set = [this](uint32_t id, bool enabled, std::optional<bool> checked = std::nullopt) {
        if (QAction* action = Action(id)) {
            action->setEnabled(enabled);
            if (checked) {
                action->setChecked(*checked);
            }
        }
    };
    const bool haveDoc = doc_ != nullptr;
    // Commands for all circuits depend on the windows counted by the document, and so does the
    // analysis window.
    const bool haveCircuits = haveDoc && doc_->studentCircuitWindows > 0;
    set(cmd::kFileNew, true);
    set(cmd::kFileOpen, true);
    set(cmd::kFileSave, haveDoc);
    set(cmd::kFileSaveAs, haveDoc);
    const bool printable = voltaria::shell::CPrintCommands::Of(*this).CanPrint();
    for (uint32_t id :
         {cmd::kFilePrint, cmd::kFilePrintPreview, cmd::kFilePrintSetup, cmd::kFileSavePagePdf}) {
        set(id, printable);
    }
    set(cmd::kBack, app_.CanGoBack());
    set(cmd::kAppExit, true);
    if (QAction* undo = Action(cmd::kEditUndo)) {
        // The document words the undo item, so the text can name what would be undone; without a
        // lesson the plain text comes back.
        undo->setText(haveDoc ? Latin(doc_->UndoMenuText()) : Latin("&Annulla\tCtrl+Z"));
    }
    UpdateEditCommandUI();
    set(cmd::kStartStop, qobject_cast<COutCrcCtlWin*>(focused_.data()) != nullptr);
    set(cmd::kStartStopAll, haveCircuits);
    if (QAction* all = Action(cmd::kStartStopAll)) {
        // One command starts or stops by allRunning, so its text must follow that flag.
        all->setText(QString::fromUtf8(haveDoc && doc_->allRunning ? strings::kStopAll
                                                                   : strings::kStartStopAll));
    }
    set(cmd::kResetStopwatches, haveCircuits);
    set(cmd::kBackToTeacher, app_.TestMode());
    set(cmd::kToolBar, haveDoc && toolBar_,
        haveDoc && toolBar_ && (doc_->displayFlags & kShowToolbar) != 0);
    set(cmd::kModelBar, haveDoc && modelBar_,
        haveDoc && modelBar_ && (doc_->displayFlags & kShowModelBar) != 0);
    set(cmd::kStatusBar, true, statusBar()->isVisible());
    set(cmd::kCurrentArrows, haveDoc, haveDoc && (doc_->displayFlags & kShowCurrentArrows) != 0);
    set(cmd::kReportWindow, haveCircuits, reportWindow_ != nullptr);
    set(cmd::kHelpFinder, true);
    set(cmd::kHelp, true);
    set(cmd::kContextHelp, true);
    set(cmd::kAppAbout, true);
    if (modelBar_) {
        for (QAction* action : modelBar_->actions()) {
            // Clicking a checkable button flips its own mark. Setting every mark from edit_.Tool()
            // undoes this and leaves only the current tool marked.
            action->setChecked(action->data().toUInt() == edit_.Tool());
        }
    }
}

bool CMainFrame::CircuitPropertiesEnabled() const {
    // An edit command: the focused circuit is stopped, not bare, not locked.
    return EditCommandsEnabled();
}

void CMainFrame::PostDocumentCommand(uint32_t id) {
    // Carried out from the event loop, after the caller has returned. By then the lesson or the
    // focus may have changed, so the command is checked when it runs and not here.
    QMetaObject::invokeMethod(
        this, [this, id] { DispatchDocumentCommand(id); }, Qt::QueuedConnection);
}

void CMainFrame::PostGotoFile() {
    // Queued for the same reason: a window of the page can ask for this from its own handler and
    // finish it before another file is opened.
    QMetaObject::invokeMethod(
        this, [this] { app_.GoToFile(); }, Qt::QueuedConnection);
}

void CMainFrame::DispatchDocumentCommand(uint32_t id) {
    // Posted commands arrive here without passing OnCommand, so the lesson, the circuits and the
    // focus are tested again in each case.
    if (!doc_) {
        return;
    }
    switch (id) {
    case cmd::kStartStopAll:
        if (doc_->studentCircuitWindows > 0) {
            StartStopAll();
        }
        break;
    case cmd::kResetStopwatches:
        if (doc_->studentCircuitWindows > 0) {
            ResetAllStopwatches();
        }
        break;
    case cmd::kEditUndo:
        // A gesture under way is settled before the page is read back.
        if (COutCrcCtlWin* circuit = FocusedCircuit(); circuit && circuit->InGesture()) {
            circuit->SettleGesture();
        }
        // Asked only after the gesture is settled, since settling may itself add a step to undo.
        if (doc_->CanUndo()) {
            doc_->Undo();
        }
        break;
    case cmd::kEditCut:
    case cmd::kEditCopy:
    case cmd::kEditPaste:
    case cmd::kEditDelete:
    case cmd::kEditRotate:
    case cmd::kEditSelectAll:
        if (COutCrcCtlWin* circuit = FocusedCircuit(); circuit && EditCommandsEnabled()) {
            circuit->EditCommand(id);
        }
        break;
    case cmd::kComponentProperties:
        // A running circuit's part takes new values as well.
        if (COutCrcCtlWin* circuit = FocusedCircuit(); circuit && ValuesEditable()) {
            circuit->EditCommand(id);
        }
        break;
    case cmd::kCircuitProperties:
        if (CircuitPropertiesEnabled()) {
            // Needs no null test: the condition holds only while a circuit has the focus.
            qobject_cast<COutCrcCtlWin*>(focused_.data())->EditProperties();
        }
        break;
    default:
        break;
    }
    UpdateCommandUI();
}

void CMainFrame::StartStopAll() {
    if (!doc_) {
        return;
    }
    // Noted before the view acts, because the result below is judged by what the user asked for.
    const bool starting = !doc_->allRunning;
    // Clears old text so that the test further down sees only what this start has written.
    statusBar()->clearMessage();
    if (view_) {
        view_->StartStopView();
    }
    if (starting && !(view_ && view_->AnyRunning())) {
        // Every circuit was empty, refused by its checks or kept out: the
        // page is still stopped, and so is the button.
        UpdateStartStopButton(true);
        // An empty circuit has said so already.
        const QString empty =
            QString::fromUtf8(strings::kEmptyCircuit).section(QLatin1Char('%'), 0, 0);
        // empty is the part of the message before its "%1" place, so the comparison matches
        // whatever circuit name was filled in.
        if (!statusBar()->currentMessage().startsWith(empty)) {
            statusBar()->showMessage(QString::fromUtf8(strings::kNothingStarted));
        }
        UpdateCommandUI();
        return;
    }
    // Flipped only after the view has acted. A start that got no circuit running has returned
    // above with the flag still false.
    doc_->allRunning = !doc_->allRunning;
    UpdateCommandUI();
}

void CMainFrame::ResetAllStopwatches() {
    if (view_) {
        view_->ResetStopwatches();
    }
}

// ---------------------------------------------------------------------------
// Timers.

void CMainFrame::StartAnimation() {
    // Counts running circuits. The first loads the pictures and starts the timers, later ones only
    // raise the count; each call needs its own StopAnimation.
    if (runningCircuits_++ > 0) {
        return;
    }
    animationBitmaps_.clear();
    // The pictures are kept in this order, so code that picks one by position depends on it.
    for (unsigned number : {145u, 146u, 144u, 147u, 7025u, 7026u, 7028u, 7027u}) {
        animationBitmaps_.push_back(voltaria::res::LoadProgramPicture(number, devicePixelRatioF()));
    }
    const std::pair<QTimer*, std::string_view> timers[] = {
        {arrowsTimer_, strings::kCantSetArrowsTimer},
        {bellTimer_, strings::kCantSetBellTimer},
        {ventTimer_, strings::kCantSetVentTimer}};
    // A timer is null when Create has not run. A timer that does not start is reported, and the
    // others are still tried.
    for (const auto& [timer, failure] : timers) {
        if (timer) {
            timer->start();
        }
        if (!timer || !timer->isActive()) {
            vp::ShowMessage(failure, {}, vp::MsgIcon::None);
        }
    }
}

void CMainFrame::StopAnimation() {
    // An extra stop is harmless, for example one that arrives after ShowDocument has already
    // brought the count to 0.
    if (runningCircuits_ <= 0) {
        runningCircuits_ = 0;
        return;
    }
    // With three circuits running, the first two stops only lower the count to 2 and 1; the third
    // clears the pictures and stops the timers.
    if (--runningCircuits_ > 0) {
        return;
    }
    animationBitmaps_.clear();
    for (QTimer* timer : {arrowsTimer_, bellTimer_, ventTimer_}) {
        if (timer) {
            timer->stop();
        }
    }
}

bool CMainFrame::AnimationTimersActive() const {
    // Testing one pointer is enough, because Create makes all three timers together.
    return arrowsTimer_ && arrowsTimer_->isActive() && bellTimer_->isActive() &&
           ventTimer_->isActive();
}

bool CMainFrame::ResolutionTimerActive() const {
    return resolutionTimer_ && resolutionTimer_->isActive();
}

void CMainFrame::OnArrowsTimer() {
    if (view_) {
        view_->AdvanceTick();
    }
    // Flips on each 500 ms tick, so a full blink takes one second.
    blinkPhase_ ^= 1;
}

void CMainFrame::OnBellTimer() {
    // Asked every 450 ms, so the sound repeats for as long as a bell is on, and several bells
    // together give a single beep.
    if (view_ && CPageOps::AnyBellSounding(view_->ControlWindows())) {
        Beep();
    }
}

void CMainFrame::OnVentTimer() {
    if (view_) {
        CPageOps::Animate(view_->ControlWindows());
    }
}

void CMainFrame::Beep() {
    // Counted apart from the sound, which the system may have switched off.
    ++beeps_;
    QApplication::beep();
}

void CMainFrame::OnResolutionTimer() {
    if (app_.WatchedScreenClass() == creationScreenClass_) {
        return;
    }
    // Stopped before the message is shown: a message box runs its own event loop, and the timer
    // would open another box every 1.5 seconds.
    resolutionTimer_->stop();
    vp::ShowMessage(strings::kScreenChanged, strings::kScreenChangedCaption, vp::MsgIcon::Error);
    // Closes once this handler has returned. The close still passes through closeEvent, so unsaved
    // work is asked about.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// Editing state.

void CMainFrame::SetFocusedControl(COutControlWin* window) {
    COutControlWin* previous = focused_.data();
    // Changed before the old window clears its selection, so anything that asks for the focus
    // meanwhile gets the new one. Null means no control has it.
    focused_ = window;
    if (previous && previous != window) {
        previous->ClearSelection();
        previous->update();
    }
    if (window) {
        window->update();
    }
    UpdateCommandUI();
}

void CMainFrame::Activate() {
    // Only the minimized bit is removed, so a maximized window comes back maximized.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void CMainFrame::BeginWaitCursor() {
    // Qt stacks these cursors, so each call needs one EndWaitCursor, on early returns too.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void CMainFrame::EndWaitCursor() {
    QGuiApplication::restoreOverrideCursor();
}

QWidget* CMainFrame::CurrentCircuitWindow(VSize* grabOffset) {
    if (grabOffset) {
        *grabOffset = VSize{0, 0};
    }
    // Null when the focused window is a table, a button or nothing at all.
    return qobject_cast<COutCrcCtlWin*>(focused_.data());
}

void CMainFrame::ShowReport(bool open) {
    // A circuit refused while it starts is the focused one: when it is empty,
    // the report's bare heading would say nothing, so the status bar does.
    if (open) {
        const auto* circuit = qobject_cast<const COutCrcCtlWin*>(focused_.data());
        if (circuit && circuit->Circuit().network && circuit->Circuit().network->anlz.pass == 3 &&
            !HasComponents(*circuit->Circuit().network)) {
            statusBar()->showMessage(
                QString::fromUtf8(strings::kEmptyCircuit).arg(Latin(circuit->Circuit().Caption())));
        }
    }
    if (reportWindow_) {
        // A second window is not opened: the existing one rereads the list. With open false this
        // is all that happens, so a closed report stays closed.
        reportWindow_->Refresh();
        return;
    }
    if (!open) {
        return;
    }
    reportWindow_ = new CAnRptDlg(*this, app_.reportColours);
    // Queued so that the states are worked out after the window is gone; reportWindow_ is null by
    // then and the menu item loses its tick.
    connect(reportWindow_.data(), &QObject::destroyed, this, &CMainFrame::UpdateCommandUI,
            Qt::QueuedConnection);
    reportWindow_->ShowOverFrame();
    UpdateCommandUI();
}

void CMainFrame::CloseReportWindow() {
    if (reportWindow_) {
        reportWindow_->close();
    }
}

void CMainFrame::ToggleReportWindow() {
    if (reportWindow_) {
        CloseReportWindow();
    } else {
        ShowReport(true);
    }
}

CAnRptDlg* CMainFrame::ReportWindow() const {
    return reportWindow_.data();
}

void CMainFrame::OpenGuide(const QString& page) {
    if (!guide_) {
        guide_ = new CGuideWnd(this);
        const QRect frame = geometry();
        // Nine tenths of the frame, but not below 600 by 440: a frame of 1000 by 700 gives 900 by
        // 630, one of 600 by 400 gives 600 by 440.
        guide_->resize(std::max(frame.width() * 9 / 10, 600),
                       std::max(frame.height() * 9 / 10, 440));
        // Centred on the frame. It has to follow the resize, because the offset is taken from the
        // guide's own size.
        guide_->move(frame.center() - guide_->rect().center());
    }
    guide_->ShowPage(page.isEmpty() ? CGuideWnd::kFirstPage : page);
    guide_->show();
    guide_->raise();
    guide_->activateWindow();
}

CGuideWnd* CMainFrame::Guide() const {
    return guide_.data();
}

void CMainFrame::OpenContextHelp() {
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    QString topic;
    // Walks from the widget under the pointer up through its parents and stops at the first with a
    // topic, so the innermost match wins.
    for (QWidget* w = under; w && topic.isEmpty(); w = w->parentWidget()) {
        if (qobject_cast<CAnRptDlg*>(w)) {
            topic = QStringLiteral("rapporto.html");
        } else if (auto* bar = qobject_cast<CModelToolBar*>(w)) {
            // This case must stay before the one for CCmdToolBar: the component bar derives from
            // it and would otherwise get the general topic.
            topic = QStringLiteral("componenti.html");
            if (QAction* button = bar->actionAt(bar->mapFromGlobal(QCursor::pos()))) {
                // Over a button the topic goes to that component's own place on the page; between
                // buttons the page opens at its top.
                topic += CGuideWnd::ComponentAnchor(button->data().toUInt());
            }
        } else if (qobject_cast<CCmdToolBar*>(w)) {
            topic = QStringLiteral("finestra.html#barra");
        } else if (qobject_cast<COutCrcCtlWin*>(w)) {
            topic = QStringLiteral("avvio.html");
        } else if (w->inherits("COutTblCtlWin")) {
            // Matched by class name, so this file needs no header for these windows; renaming the
            // class would break the match without a compile error.
            topic = QStringLiteral("tabelle.html");
        } else if (w->inherits("COutBtnCtlWin")) {
            topic = QStringLiteral("lezioni.html");
        }
    }
    // An empty topic, when nothing known is under the pointer, opens the guide at its first page.
    OpenGuide(topic);
}

void CMainFrame::NetworkDestroyed(const CElnNetwork* network) {
    // Passed on so that the editing state can drop a network that no longer exists.
    edit_.NetworkDestroyed(network);
}

// ---------------------------------------------------------------------------
// The document's side.

void CMainFrame::ClearSelection() {
    if (view_) {
        view_->ClearSelectionExcept(nullptr);
    }
}

std::optional<VPoint> CMainFrame::ViewScrollPosition() {
    if (!view_) {
        // No view is told apart from a view scrolled to the origin, which gives 0, 0.
        return std::nullopt;
    }
    return VPoint{view_->horizontalScrollBar()->value(), view_->verticalScrollBar()->value()};
}

void CMainFrame::SetViewScrollPosition(VPoint position) {
    if (view_) {
        // The scroll bars limit the value to their range, so a position kept from a larger page
        // ends at the nearest possible one.
        view_->horizontalScrollBar()->setValue(position.x);
        view_->verticalScrollBar()->setValue(position.y);
    }
}

std::string CMainFrame::FocusedCircuitName() {
    // A name and not a pointer, because the circuit windows may be built anew before
    // FocusCircuitByName looks for it. Empty when no circuit has the focus.
    if (auto* circuit = qobject_cast<COutCrcCtlWin*>(focused_.data())) {
        return circuit->Profile().Name();
    }
    return {};
}

void CMainFrame::FocusCircuitByName(const std::string& name) {
    if (view_) {
        for (COutCrcCtlWin* circuit : view_->CircuitWindows()) {
            // The first window with this name is taken if two share it.
            if (circuit->Profile().Name() == name) {
                view_->FocusControl(circuit);
                return;
            }
        }
    }
    // Reached without a view or a match. The focus is then cleared, so commands do not go to a
    // circuit nobody chose.
    SetFocusedControl(nullptr);
}

void CMainFrame::RestrictionsChanged() {
    // The bars are rebuilt before the actions are hidden or shown, and the states come last, since
    // they depend on which bars now exist.
    RebuildBars();
    ApplyMenuRestrictions();
    UpdateCommandUI();
}

void CMainFrame::DocumentRestored() {
    // Circuits of the old page are forgotten before the view builds new windows, so nothing
    // remembered points at the ones being replaced.
    ForgetCircuits();
    if (view_) {
        view_->BuildControls();
    }
    RebuildBars();
    ApplyMenuRestrictions();
    UpdateCommandUI();
}

std::optional<std::filesystem::path> CMainFrame::AskSavePath(const std::string& proposal) {
    return voltaria::shell::AskLessonSavePath(this, vp::DecodeCp1252(proposal), app_.ProgramDir());
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // False means the lesson must stay open, so the event is ignored and close() returns false;
    // main.cpp relies on that result before it quits.
    if (app_.DocTemplate() && !app_.DocTemplate()->SaveModified()) {
        event->ignore();
        return;
    }
    event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Any address is welcomed at this stage; whether it is a local file is decided in dropEvent.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void CMainFrame::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        // Only the first local file is opened and the rest of the drop is ignored, as the window
        // shows one lesson at a time.
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            const std::filesystem::path path(url.toLocalFile().toStdString());
            // Opened after the drop has ended, as a dropped file is.
            QMetaObject::invokeMethod(
                this, [this, path] { app_.OpenLesson(path); }, Qt::QueuedConnection);
            return;
        }
    }
}
