#include "voltaria/shell/vl32eapp.h"

#include "voltaria/lesson/btncommand.h"
#include "voltaria/lesson/lessonstrings.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/lessonwnd/windowfonts.h"
#include "voltaria/platform/installdirs.h"
#include "voltaria/platform/messages.h"
#include "voltaria/platform/paths.h"
#include "voltaria/platform/tempfiles.h"
#include "voltaria/platform/text1252.h"
#include "voltaria/res/program_pictures.h"
#include "voltaria/shell/commands.h"
#include "voltaria/shell/dialogs.h"
#include "voltaria/shell/lessonfiles.h"
#include "voltaria/shell/mainframe.h"
#include "voltaria/shell/shellstrings.h"
#include "voltaria/shell/studvw.h"
#include "voltaria/shell/teacherhost.h"
#include "voltaria/shell/windowfit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTimer>

#include <QUrl>
#include <QWindow>

#include <cstdio>

namespace vp = voltaria::platform;
namespace vs = voltaria::shell;
namespace strings = voltaria::shell::strings;

namespace {

std::string Bytes(std::string_view text) {
    return std::string(text);
}

bool SamePathIgnoringCase(const std::filesystem::path& a, const std::filesystem::path& b) {
    return QString::fromStdString(a.lexically_normal().string())
               .compare(QString::fromStdString(b.lexically_normal().string()),
                        Qt::CaseInsensitive) == 0;
}

// A text of ours with %s (and %r) filled in, made Windows-1252 for the
// message interface; the arguments are UTF-8 (paths as the file system
// spells them, reasons).
std::string Message(std::string_view text, const std::string& s, const std::string& r = {}) {
    QString out;
    const QString pattern = vp::DecodeCp1252(text);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == QLatin1Char('%') && i + 1 < pattern.size() &&
            (pattern[i + 1] == QLatin1Char('s') || pattern[i + 1] == QLatin1Char('r'))) {
            out += QString::fromStdString(pattern[i + 1] == QLatin1Char('s') ? s : r);
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return vp::EncodeCp1252(out);
}

} // namespace

vp::ScreenSize CShellLessonApp::CurrentScreen() const {
    return vp::LogicalScreenSize();
}

void CShellLessonApp::StampTeacherBlock(int offset) {
    if (teacher && offset >= 0) {
        teacher->Stamp(static_cast<std::size_t>(offset));
    }
}

// ---------------------------------------------------------------------------
// The document template.

bool CVL32STemplate::SaveModified() {
    CVL32EDoc* doc = doc_.get();
    if (!doc || !doc->modified) {
        return true;
    }
    // A lesson that withholds Save is not offered for saving: its changes go.
    if (doc->restrictions.IsRestricted(voltaria::shell::cmd::kFileSave)) {
        return true;
    }
    const std::string name = doc->title.empty() ? Bytes(strings::kUntitled) : doc->title;
    std::string note;
    for (;;) {
        const vp::MsgAnswer answer =
            vp::ShowMessage(note + Message(strings::kSaveQuestion, name), {}, vp::MsgIcon::Question,
                            vp::MsgButtons::YesNoCancel);
        if (answer == vp::MsgAnswer::Cancel) {
            return false;
        }
        if (answer != vp::MsgAnswer::Yes) {
            return true;
        }
        // A read-only lesson is saved under another name (Save as); a save
        // that did not happen, cancelled or failed, asks again.
        const bool saved = doc->Save();
        if (CMainFrame* frame = app_.MainFrame()) {
            frame->UpdateTitle();
        }
        if (saved) {
            return true;
        }
        note = std::string(strings::kNotSaved) + "\n\n";
    }
}

CVL32STemplate::CVL32STemplate(CVL32EApp& app) : app_(app) {}
CVL32STemplate::~CVL32STemplate() = default;

CVL32EDoc* CVL32STemplate::OpenDocumentFile(const std::filesystem::path& path) {
    if (!app_.TestMode() && doc_ && !doc_->path.empty() && SamePathIgnoringCase(doc_->path, path)) {
        return doc_.get();
    }
    // The file is read and checked before the shown lesson is asked about:
    // one that cannot replace the page leaves it, and its changes, alone.
    // Only a plain file, and no more of it than a lesson may hold: a device
    // or a FIFO given as a lesson is refused at once.
    std::string why;
    const std::optional<QByteArray> bytes = vs::ReadLessonFile(path, CVL32EDoc::kMaxFileSize, &why);
    if (!bytes) {
        vp::ShowMessage(Message(voltaria::lesson::strings::kCantOpenFile, path.string(), why),
                        voltaria::lesson::strings::kErrorCaption, vp::MsgIcon::Error);
        return nullptr;
    }
    if (vs::IsJsonLesson(*bytes)) {
        vp::ShowMessage(Message(voltaria::lesson::strings::kCantOpenFile, path.string(),
                                vs::NotALessonReason(path, *bytes)),
                        voltaria::lesson::strings::kErrorCaption, vp::MsgIcon::Error);
        return nullptr;
    }
    auto doc = std::make_unique<CVL32EDoc>(app_.Lesson(), app_.MainFrame());
    const ReadStatus status = doc->ReadBytes(*bytes, path, false);
    if (status == ReadStatus::NotALesson) {
        // The document refuses such a file without a word; the user is told.
        vp::ShowMessage(Message(voltaria::lesson::strings::kCantOpenFile, path.string(),
                                vs::NotALessonReason(path, *bytes)),
                        voltaria::lesson::strings::kErrorCaption, vp::MsgIcon::Error);
    }
    if (status != ReadStatus::Ok || !SaveModified()) {
        return nullptr;
    }
    doc->TakeFile(path);
    return Show(std::move(doc));
}

CVL32EDoc* CVL32STemplate::OpenEmptyDocument() {
    auto doc = std::make_unique<CVL32EDoc>(app_.Lesson(), app_.MainFrame());
    doc->title = Bytes(strings::kUntitled);
    return Show(std::move(doc));
}

CVL32EDoc* CVL32STemplate::Show(std::unique_ptr<CVL32EDoc> doc) {
    CMainFrame* frame = app_.MainFrame();
    // The windows of the old page go before its profiles do.
    if (frame) {
        frame->ShowDocument(nullptr);
    }
    doc_ = std::move(doc);
    if (frame) {
        frame->ShowDocument(doc_.get());
    }
    return doc_.get();
}

void CVL32STemplate::CloseDocument() {
    if (CMainFrame* frame = app_.MainFrame()) {
        frame->ShowDocument(nullptr);
    }
    doc_.reset();
}

// ---------------------------------------------------------------------------
// The application.

CVL32EApp::CVL32EApp(vs::StartupOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {}

CVL32EApp::~CVL32EApp() {
    if (started_ && !exited_) {
        ExitInstance();
    }
    if (lesson_) {
        lesson_->teacher = nullptr;
    }
    teacher_.reset();
    if (docTemplate_) {
        docTemplate_->CloseDocument();
    }
    frame_.reset();
    docTemplate_.reset();
    lesson_.reset();
    if (&voltaria::circuit::AppGlobalIds() == &ids_) {
        voltaria::circuit::SetGlobalIds(nullptr);
    }
}

bool CVL32EApp::HasDisplay() const {
    const QString platform = QGuiApplication::platformName();
    return !platform.isEmpty() && platform != QLatin1String("offscreen") &&
           platform != QLatin1String("minimal");
}

vp::ScreenSize CVL32EApp::RealScreenSize() const {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        return {screen->size().width(), screen->size().height()};
    }
    return vp::kScreen640;
}

vp::ScreenSize CVL32EApp::ChooseLogicalScreen() const {
    if (auto asked = vs::AskedScreen(options_, settings_.get())) {
        return *asked;
    }
    if (!HasDisplay()) {
        // Off screen, the page is shown as the lesson was designed.
        std::filesystem::path lesson = programDir_ / kTemplateName;
        if (!options_.lesson.isEmpty()) {
            lesson = std::filesystem::path(options_.lesson.toStdString());
            if (lesson.is_relative()) {
                lesson = startDir_ / lesson;
            }
        }
        // Only a plain file is looked into: a FIFO would hold the start.
        std::error_code ec;
        if (std::filesystem::is_regular_file(lesson, ec)) {
            return CVL32EDoc::DesignOfFile(QString::fromStdString(lesson.string()));
        }
        return vp::kScreen800;
    }
    if (options_.fitted) {
        return *options_.fitted;
    }
    const vp::ScreenSize real = RealScreenSize();
    return vp::LargestClassFitting(real.width, real.height);
}

vp::ScreenSize CVL32EApp::GetScreenSize(bool snap) const {
    vp::ScreenSize size = vp::LogicalScreenSize();
    if (HasDisplay()) {
        const vp::ScreenSize real = RealScreenSize();
        if (real.width < vp::kScreen640.width || real.height < vp::kScreen640.height) {
            size = real;
        }
    }
    return snap ? vp::SnapScreenSize(size) : size;
}

vp::ScreenSize CVL32EApp::WatchedScreenClass() const {
    if (HasDisplay() && !options_.screen) {
        const vp::ScreenSize real = RealScreenSize();
        return vp::SnapScreenSize(vp::LargestClassFitting(real.width, real.height));
    }
    return GetScreenSize(true);
}

uint32_t CVL32EApp::GetGlobalID() {
    return ids_.GetGlobalID();
}

bool CVL32EApp::SetAppCursor(int cursorId, bool force) {
    if (cursorId == cursorId_ && !force) {
        return false;
    }
    cursorId_ = cursorId;
    RefreshCursor();
    return true;
}

void CVL32EApp::RefreshCursor() {
    if (frame_) {
        const QCursor cursor = vs::AppCursor(cursorId_);
        if (frame_->cursor().shape() != cursor.shape() || cursor.shape() == Qt::BitmapCursor) {
            frame_->setCursor(cursor);
        }
    }
}

QImage CVL32EApp::SharedBitmap(unsigned number) const {
    const auto it = sharedBitmaps_.find(number);
    return it == sharedBitmaps_.end() ? QImage() : it->second;
}

void CVL32EApp::CleanTempFiles() {
    // Only the program that holds the instance lock: a picture taken beside
    // a running program leaves that program's snapshots alone.
    if (instanceMutex_.Owned()) {
        vp::RemoveTempFiles(vp::kSnapshotPrefix);
    }
}

void CVL32EApp::LoadSharedResources() {
    cursorId_ = 148;
    smallUnit_ = GetScreenSize(false).width / 160;
    ids_ = voltaria::circuit::GlobalIds{};
    voltaria::circuit::SetGlobalIds(&ids_);

    // The program's own faces, when they are delivered beside it; without
    // them the fonts the program ships with serve (they have the infinity
    // sign and the separator).
    const std::filesystem::path ttf = programDir_ / "ELNCN.TTF";
    if (std::filesystem::exists(ttf) &&
        QFontDatabase::addApplicationFont(QString::fromStdString(ttf.string())) < 0) {
        vp::ShowMessage(strings::kFontInstallFailure, {}, vp::MsgIcon::None);
    }

    lesson_ = std::make_unique<CShellLessonApp>();
    drawingFont_ = voltaria::lessonwnd::DrawingFont();
    lesson_->drawingFont = &drawingFont_;

    for (unsigned number : {132u, 134u, 161u, 7029u, 7031u}) {
        QImage image = voltaria::res::LoadProgramPicture(number);
        if (image.isNull() && number == 161) {
            vp::ShowMessage(strings::kCantFindReadOnlyBmp, {}, vp::MsgIcon::None);
        }
        sharedBitmaps_[number] = std::move(image);
    }

    const QPalette palette = QGuiApplication::palette();
    const QColor text = palette.color(QPalette::WindowText);
    const QColor window = palette.color(QPalette::Base);
    reportColours = {std::pair{text, window}, std::pair{QColor(0xC0, 0, 0), window},
                     std::pair{palette.color(QPalette::Active, QPalette::Highlight), window}};
}

bool CVL32EApp::InitInstance() {
    // 1. One program per user: a second one hands its lesson to the first,
    // or asks it to come forward. A picture or a printout taken on request
    // is no program the user works in: it runs beside one, on its own.
    if (!options_.Unattended()) {
        if (!instanceMutex_.Create(strings::kInstanceMutex)) {
            if (instanceMutex_.AlreadyExists()) {
                secondInstance_ = true;
                HandOver();
            } else {
                vp::ShowMessage(Message(strings::kCantStart, instanceMutex_.Error()), {},
                                vp::MsgIcon::Error);
            }
            return false;
        }
        // Shown before anything is loaded, and before the program listens
        // for other starts: the splash waits for its window to appear.
        if (WantsSplash()) {
            ShowSplash();
        }
        endpoint_ = std::make_unique<vs::CMessageEndpoint>();
        connect(endpoint_.get(), &vs::CMessageEndpoint::MessageReceived, this,
                &CVL32EApp::OnMessage);
        endpoint_->Listen();
    }
    started_ = true;

    // 2. The program folder becomes the current folder.
    std::error_code ec;
    startDir_ = std::filesystem::current_path(ec);
    if (programDir_.empty()) {
        // Installed, the template and the lessons lie in the data folder.
        programDir_ = vp::DataFolderFor(QCoreApplication::applicationDirPath().toStdString());
    }
    programDir_ = std::filesystem::weakly_canonical(programDir_, ec);
    std::filesystem::current_path(programDir_, ec);

    // 3. Leftovers of earlier runs.
    CleanTempFiles();

    // 4. Settings and the recent files.
    settings_ = std::make_unique<vp::SettingsStore>(vp::SettingsStore::ForSimulator());
    recent_.Load(*settings_);

    // The model library lays its pictures out for the logical screen when it
    // is first asked, so the screen is chosen before anything else.
    vp::SetLogicalScreenSize(ChooseLogicalScreen());

    // 5 and 6. Shared resources, the model list, the report colours.
    LoadSharedResources();

    // 7. The document template and the main window.
    docTemplate_ = std::make_unique<CVL32STemplate>(*this);
    frame_ = std::make_unique<CMainFrame>(*this);
    if (!frame_->Create()) {
        return false;
    }
    // The link with the teacher program, for the program the student uses.
    if (endpoint_) {
        teacher_ = std::make_unique<vs::CTeacherHost>(*this);
        lesson_->teacher = &teacher_->Link();
    }

    // 8. The command line: a lesson, or the template lesson.
    if (!options_.lesson.isEmpty()) {
        std::filesystem::path lesson(options_.lesson.toStdString());
        if (lesson.is_relative()) {
            lesson = startDir_ / lesson;
        }
        if (!OpenLesson(lesson)) {
            return false;
        }
    } else {
        OnFileNew();
    }

    // 9. Lessons dropped on the window open.
    frame_->setAcceptDrops(true);

    // 10 and 11. The main window; the splash ends once it has been painted.
    if (splash_) {
        splash_->EndWhenPainted(frame_.get());
    }
    ShowMainWindow();
    RefreshCursor();
    if (teacher_) {
        teacher_->Ready();
    }

    // 12. The resolution policy. A picture or a printout taken on request
    // asks nothing.
    if (options_.Unattended()) {
        return true;
    }
    return vs::ApplyResolutionPolicy(GetScreenSize(false), *settings_,
                                     [this](bool showAgain, bool unsupported) {
                                         return ShowResolutionNote(showAgain, unsupported);
                                     });
}

void CVL32EApp::ShowMainWindow() {
    // The window's page area is the logical screen, whatever the window
    // manager (or its absence) would make of a maximised window.
    FitMainWindow(false);
    frame_->show();
    frame_->raise();
    frame_->update();
}

void CVL32EApp::FitMainWindow(bool growOnly, bool settled) {
    if (!frame_ || frame_->isMaximized() || frame_->isFullScreen()) {
        return;
    }
    std::optional<QRect> area;
    if (HasDisplay()) {
        const QScreen* screen =
            frame_->screen() ? frame_->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            area = screen->availableGeometry();
        }
    }
    const vp::ScreenSize logical = vp::LogicalScreenSize();
    vs::FitWindowToPage(*frame_, QSize(logical.width, logical.height), area, growOnly);
    fittedSize_ = frame_->size();
    if (!settled && frame_->centralWidget()) {
        // The bars take their final size only once the window system has
        // shown them: when the page area shrinks inside the window as sized
        // here, it is measured again (eventFilter).
        frame_->centralWidget()->installEventFilter(this);
    }
}

bool CVL32EApp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && frame_ && watched == frame_->centralWidget() &&
        frame_->size() == fittedSize_) {
        const vp::ScreenSize logical = vp::LogicalScreenSize();
        const QSize shown = static_cast<QWidget*>(watched)->size();
        if (shown.width() < logical.width || shown.height() < logical.height) {
            // Once: a window the display cannot hold larger stays as it is.
            watched->removeEventFilter(this);
            QTimer::singleShot(0, frame_.get(), [this] { FitMainWindow(true, true); });
        }
    }
    return QObject::eventFilter(watched, event);
}

bool CVL32EApp::WantsSplash() const {
    return !options_.noSplash && !options_.Unattended() && options_.lesson.isEmpty() &&
           !vs::CTeacherLink::TeacherRunning();
}

void CVL32EApp::ShowSplash() {
    splashBackground_ = std::make_unique<CBackGr>();
    auto* splash = new CSplashDlg(splashBackground_.get());
    if (!splash->Start()) {
        vp::ShowMessage(strings::kCantStartSplashTimer, {}, vp::MsgIcon::None);
        splashBackground_.reset();
        return;
    }
    splash_ = splash;
    // The background goes with the splash, whatever ends it.
    connect(splash, &QDialog::finished, splashBackground_.get(), &QWidget::hide);
    splashBackground_->show();
    splash->show();
    // Nothing else runs until the main window is ready: the two are painted
    // now, once the window system has put them on the screen.
    QElapsedTimer waited;
    waited.start();
    while (splash->isVisible() && !(splash->windowHandle() && splash->windowHandle()->isExposed()) &&
           waited.elapsed() < 500) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    }
    if (splash->isVisible()) {
        splashBackground_->repaint();
        splash->repaint();
    }
}

bool CVL32EApp::ShowResolutionNote(bool showAgain, bool) {
    // Without a display nobody could see the note, let alone close it (and
    // a dialog left open would hold the teacher link): it goes to standard
    // error as the messages do, and the setting stays as it was.
    if (!HasDisplay()) {
        std::fprintf(stderr, "%s: %s %s. %s %s\n", strings::kNoteCaption, strings::kNoteSupported,
                     strings::kNoteSizes, strings::kNotePreferred, strings::kNoteExit);
        return showAgain;
    }
    CResolutionNoteDlg dialog(showAgain, frame_.get());
    // It only informs: the teacher link goes on beneath it.
    dialog.setProperty(vs::CTeacherHost::kInformsOnly, true);
    dialog.exec();
    return dialog.ShowAgain();
}

int CVL32EApp::ExitInstance() {
    if (exited_) {
        return 0;
    }
    exited_ = true;
    if (lesson_) {
        lesson_->pendingGoto.reset();
    }
    if (secondInstance_ || !started_) {
        return 0;
    }
    // A teacher whose test was on hears that the program ends.
    if (teacher_) {
        teacher_->Link().ShutDown();
    }
    if (frame_) {
        frame_->ShowDocument(nullptr);
    }
    if (docTemplate_) {
        docTemplate_->CloseDocument();
    }
    CleanTempFiles();
    std::error_code ec;
    if (!startDir_.empty()) {
        std::filesystem::current_path(startDir_, ec);
    }
    endpoint_.reset();
    instanceMutex_.Release();
    if (settings_) {
        const vp::ScreenSize size = GetScreenSize(false);
        settings_->SetInt(vp::kSettingsSection, vp::kLastXresValue, size.width);
        settings_->SetInt(vp::kSettingsSection, vp::kLastYresValue, size.height);
    }
    return 0;
}

void CVL32EApp::HandOver() {
    QString message = QString::fromLatin1(strings::kActivateMessage.data(),
                                          static_cast<qsizetype>(strings::kActivateMessage.size()));
    if (!options_.lesson.isEmpty()) {
        // The first program works in its own folder: the path goes whole, as
        // a file URL (a line of its own, whatever the name holds).
        const QString path = QDir::current().absoluteFilePath(options_.lesson);
        message = QString::fromLatin1(strings::kOpenFileMessage.data(),
                                      static_cast<qsizetype>(strings::kOpenFileMessage.size())) +
                  QLatin1Char(' ') + QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
    }
    handedOver_ = vs::BroadcastMessage(message.toStdString()) > 0;
    if (!handedOver_) {
        vp::ShowMessage(strings::kNoAnswer, {}, vp::MsgIcon::Error);
    }
}

void CVL32EApp::OnMessage(const QString& name, const vs::CMessageReply& reply) {
    if (teacher_ && teacher_->HandleMessage(name, reply)) {
        return;
    }
    const QString open = QString::fromLatin1(
        strings::kOpenFileMessage.data(), static_cast<qsizetype>(strings::kOpenFileMessage.size()));
    if (name == QLatin1String(strings::kActivateMessage.data())) {
        ++activations_;
        ActivateFrame();
        reply.Answer(1);
    } else if (name.startsWith(open + QLatin1Char(' '))) {
        const QUrl url = QUrl::fromEncoded(name.mid(open.size() + 1).toLatin1());
        if (url.isLocalFile()) {
            ++activations_;
            ActivateFrame();
            pendingOpen_ = url.toLocalFile();
            QTimer::singleShot(0, this, &CVL32EApp::OpenFromOutside);
        }
        reply.Answer(url.isLocalFile() ? 1 : 0);
    } else {
        reply.Answer(0);
    }
}

void CVL32EApp::ActivateFrame() {
    if (!frame_) {
        return;
    }
    frame_->Activate();
    // A question or dialog that is open stays in front of the window.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

void CVL32EApp::OpenFromOutside() {
    if (pendingOpen_.isEmpty() || !frame_) {
        return;
    }
    // A question or a dialog is open: the lesson waits until it is answered.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(250, this, &CVL32EApp::OpenFromOutside);
        return;
    }
    const std::filesystem::path path(pendingOpen_.toStdString());
    pendingOpen_.clear();
    OpenLesson(path);
}

// ---------------------------------------------------------------------------
// Commands.

bool CVL32EApp::IsTemplate(const std::filesystem::path& path) const {
    std::error_code ec;
    return std::filesystem::equivalent(path, programDir_ / kTemplateName, ec);
}

bool CVL32EApp::OpenLesson(const std::filesystem::path& path) {
    if (!docTemplate_ || !docTemplate_->OpenDocumentFile(path)) {
        return false;
    }
    if (IsTemplate(path)) {
        // The start of a new lesson: it has no name until it is saved.
        if (CVL32EDoc* doc = Document()) {
            doc->path.clear();
            doc->title = Bytes(strings::kUntitled);
        }
        if (frame_) {
            frame_->UpdateTitle();
        }
    } else if (!options_.Unattended()) {
        // A picture or a printout taken on request leaves the user's recent
        // lessons alone.
        RememberLesson(path);
    }
    if (frame_) {
        frame_->UpdateCommandUI();
    }
    return true;
}

void CVL32EApp::RememberLesson(const std::filesystem::path& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    recent_.Add(absolute.string());
    recent_.Save(*settings_);
    RememberWorkFolder(absolute);
    if (frame_) {
        frame_->UpdateRecentFiles();
    }
}

std::filesystem::path CVL32EApp::WorkFolder() const {
    if (settings_) {
        if (auto folder = settings_->GetString(vp::kSettingsSection, kWorkFolderValue)) {
            std::error_code ec;
            if (!folder->empty() && std::filesystem::is_directory(*folder, ec)) {
                return *folder;
            }
        }
    }
    return vs::StudentLessonFolder();
}

void CVL32EApp::RememberWorkFolder(const std::filesystem::path& file) {
    if (settings_ && !options_.Unattended()) {
        std::error_code ec;
        settings_->SetString(vp::kSettingsSection, kWorkFolderValue,
                             std::filesystem::absolute(file, ec).parent_path().string());
    }
}

void CVL32EApp::OnFileNew() {
    if (!docTemplate_ || !docTemplate_->SaveModified()) {
        return;
    }
    const std::filesystem::path lesson = programDir_ / kTemplateName;
    if (!std::filesystem::exists(lesson)) {
        vp::ShowMessage(voltaria::lesson::strings::kTemplateMissing);
    } else if (OpenLesson(lesson)) {
        return;
    }
    docTemplate_->OpenEmptyDocument();
    if (frame_) {
        frame_->UpdateCommandUI();
    }
}

void CVL32EApp::OnFileOpen() {
    // Where the student last opened or saved a lesson, not the folder of
    // the shown one (the template's is the program's own).
    const QString start = QString::fromStdString(WorkFolder().string());
    const QString file = QFileDialog::getOpenFileName(frame_.get(), {}, start,
                                                      QString::fromUtf8(strings::kOpenFilter));
    if (!file.isEmpty()) {
        OpenLesson(file.toStdString());
    }
}

void CVL32EApp::OnBackToTeacher() {
    if (teacher_) {
        teacher_->Link().OnBackToTeacher();
    }
}

void CVL32EApp::OnAppAbout() {
    CAboutDlg about(frame_.get());
    about.exec();
}

bool CVL32EApp::CanGoBack() const {
    return lesson_ && lesson_->history.size() > 1;
}

void CVL32EApp::OnBack() {
    if (!lesson_) {
        return;
    }
    const auto target = vs::TakeBackTarget(lesson_->history);
    if (!target) {
        return;
    }
    // The target is a whole path, which a button's command would cut at 259
    // bytes: it is run as it is.
    const std::string name = target->string();
    lesson_->pendingGoto = std::make_unique<CBtnCmdGotoFile>(nullptr, name);
    backTarget_ = name;
    GoToFile();
}

vs::GotoName CVL32EApp::ResolveGotoName(const std::string& name) {
    return vs::ResolveGotoName(vp::DecodeCp1252(name), lesson_->lessonRootDir, lesson_->history);
}

void CVL32EApp::GoToFile() {
    if (!lesson_ || !lesson_->pendingGoto || lesson_->pendingGoto->code != kCmdGotoFile) {
        backTarget_.reset();
        return;
    }
    const auto& command = static_cast<const CBtnCmdGotoFile&>(*lesson_->pendingGoto);
    // Buttons name lessons in Windows-1252; history paths are the file
    // system's own names.
    const QString name =
        backTarget_ ? QString::fromStdString(*backTarget_) : vp::DecodeCp1252(command.Target());
    backTarget_.reset();
    const vs::GotoName resolved =
        vs::ResolveGotoName(name, lesson_->lessonRootDir, lesson_->history);
    const std::string shown = vp::EncodeCp1252(resolved.path);
    if (!vp::IsLegalPathName(resolved.path)) {
        vp::ShowMessage(shown, {}, vp::MsgIcon::None);
        vp::ShowMessage(Bytes(strings::kGotoIllegalName) + shown, strings::kGotoCaption,
                        vp::MsgIcon::Error);
        return;
    }
    const auto found = vp::ResolvePath(resolved.path);
    if (!found || !std::filesystem::is_regular_file(*found)) {
        vp::ShowMessage(Bytes(strings::kGotoNotFound) + shown, strings::kGotoCaption,
                        vp::MsgIcon::Error);
        return;
    }
    if (!Document()) {
        return;
    }
    if (OpenLesson(*found)) {
        std::error_code ec;
        std::filesystem::current_path(found->parent_path(), ec);
    }
}
