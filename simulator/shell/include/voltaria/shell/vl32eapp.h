// The application object: single instance, settings, shared resources, the
// one lesson document and its template, go-to-file and the history, start-up
// and shutdown.
#pragma once

#include "voltaria/circuit/globalids.h"
#include "voltaria/lesson/lessonapp.h"
#include "voltaria/platform/screen.h"
#include "voltaria/platform/settings.h"
#include "voltaria/shell/dialogs.h"
#include "voltaria/shell/localmsg.h"
#include "voltaria/shell/startup.h"

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

class CMainFrame;
class CVL32EDoc;
class CVL32EApp;

namespace voltaria::shell {
class CTeacherHost;
class CTeacherLink;
} // namespace voltaria::shell

// The lesson side of the application: what documents and windows ask of it.
class CShellLessonApp : public CLessonApp {
public:
    voltaria::platform::ScreenSize CurrentScreen() const override;
    void StampTeacherBlock(int offset) override;
    // The teacher link the loads and saves are stamped in (not owned).
    voltaria::shell::CTeacherLink* teacher = nullptr;
};

// The single-document template: it owns the one document, opens lessons into
// it and hands it to the main frame.
class CVL32STemplate {
public:
    explicit CVL32STemplate(CVL32EApp& app);
    ~CVL32STemplate();
    CVL32STemplate(const CVL32STemplate&) = delete;
    CVL32STemplate& operator=(const CVL32STemplate&) = delete;

    // The document string: title, default name, new-file name, filter name,
    // extension, type id and its display name.
    static constexpr const char* kDocString =
        "Voltaria\nFirst\nVLS\nVL32 Files (*.odc)\n.odc\nVLS.Document\nVLS Document";

    CVL32EDoc* Document() const { return doc_.get(); }
    // Opens a lesson. Outside a student test, asking for the lesson that is
    // shown (paths compared without regard to case) keeps it as it is. A
    // lesson that cannot be read leaves the shown one in place. Null on
    // failure (the document has said why).
    CVL32EDoc* OpenDocumentFile(const std::filesystem::path& path);
    // A new, empty, untitled document.
    CVL32EDoc* OpenEmptyDocument();
    // Asks to save a modified document; false when the user cancels.
    bool SaveModified();
    // Drops the document (shutdown).
    void CloseDocument();

private:
    CVL32EDoc* Show(std::unique_ptr<CVL32EDoc> doc);

    CVL32EApp& app_;
    std::unique_ptr<CVL32EDoc> doc_;
};

class CVL32EApp : public QObject {
    Q_OBJECT
public:
    explicit CVL32EApp(voltaria::shell::StartupOptions options, QObject* parent = nullptr);
    ~CVL32EApp() override;

    // The start-up sequence; false ends the program (ExitInstance still runs
    // unless this is a second instance).
    bool InitInstance();
    // The shutdown sequence; returns the exit code.
    int ExitInstance();

    // Services.
    uint32_t GetGlobalID();
    bool SetAppCursor(int cursorId, bool force = false);
    void RefreshCursor();
    int GetCursorId() const { return cursorId_; }
    // The screen the program runs at: the logical screen (a class), or, when
    // the display is too small for any class, the display's own size. With
    // snap, reduced to its class.
    voltaria::platform::ScreenSize GetScreenSize(bool snap) const;
    // The screen class the resolution watch compares: the class of the
    // display as it is now, or the chosen logical screen when it was fixed
    // on the command line or there is no display.
    virtual voltaria::platform::ScreenSize WatchedScreenClass() const;

    // Sizes the main window so that its page area is the logical screen,
    // within the display's free area; with growOnly it only ever grows (a
    // lesson that shows bars the one before hid). Unless settled, it is done
    // again once the window system has shown the bars.
    void FitMainWindow(bool growOnly, bool settled = false);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Commands.
    void OnFileNew();
    void OnFileOpen();
    void OnAppAbout();
    // Back to the teacher (32788).
    void OnBackToTeacher();
    // Runs the pending go-to-file command (message 1028 and Back).
    void GoToFile();
    // Back (32789): the lesson before the last one.
    void OnBack();
    bool CanGoBack() const;
    voltaria::shell::GotoName ResolveGotoName(const std::string& name);
    // Opens a lesson as the shown document and remembers it in the recent
    // list; false when it could not be read. The template lesson opens as a
    // new lesson: untitled, and in no list of the student's.
    bool OpenLesson(const std::filesystem::path& path);
    // A lesson opened or saved under that name: it goes first in the recent
    // list, and its folder is where Open and the PDF dialog start.
    void RememberLesson(const std::filesystem::path& path);
    // The folder the student last opened a lesson from or saved into, while
    // it exists; else the student's own folder (Documents/Voltaria).
    std::filesystem::path WorkFolder() const;
    // Remembers the folder a file was opened from or saved into.
    void RememberWorkFolder(const std::filesystem::path& file);
    bool IsTemplate(const std::filesystem::path& path) const;

    // State.
    CLessonApp& Lesson() { return *lesson_; }
    bool HasLesson() const { return lesson_ != nullptr; }
    CMainFrame* MainFrame() const { return frame_.get(); }
    CVL32EDoc* Document() const { return docTemplate_ ? docTemplate_->Document() : nullptr; }
    CVL32STemplate* DocTemplate() const { return docTemplate_.get(); }
    voltaria::platform::SettingsStore& Settings() { return *settings_; }
    voltaria::platform::RecentFileList& RecentFiles() { return recent_; }
    const std::filesystem::path& ProgramDir() const { return programDir_; }
    bool SecondInstance() const { return secondInstance_; }
    // A second instance reached the running program (and handed it its
    // lesson); false when nobody answered.
    bool HandedOver() const { return handedOver_; }
    bool TestMode() const { return lesson_ && lesson_->studentTest; }
    // The link with the teacher program (none for a picture or printout
    // taken on request).
    voltaria::shell::CTeacherHost* Teacher() const { return teacher_.get(); }
    // The main window's endpoint number: its window handle for other
    // programs (0 when it does not listen).
    uint32_t FrameHandle() const { return endpoint_ ? endpoint_->Handle() : 0; }
    // Brings the main window forward, and an open question or dialog with it.
    void ActivateFrame();
    const voltaria::shell::StartupOptions& Options() const { return options_; }
    voltaria::circuit::GlobalIds& Ids() { return ids_; }
    int SmallUnit() const { return smallUnit_; }
    // Shared pictures 132, 134, 161, 7029 and 7031 (null image when missing).
    QImage SharedBitmap(unsigned number) const;
    // Text and background colours of the report's three message kinds.
    std::array<std::pair<QColor, QColor>, 3> reportColours;
    // How often another instance asked this one to come to the front.
    int Activations() const { return activations_; }
    // The splash of this start, while it lives (none when it was not shown).
    CSplashDlg* Splash() const { return splash_.data(); }

    // The program folder (where NEW_CIRC.ODC lies); by default the folder of
    // the program file. Set before InitInstance to start elsewhere.
    void SetProgramDir(std::filesystem::path dir) { programDir_ = std::move(dir); }

    static constexpr const char* kTemplateName = "NEW_CIRC.ODC";
    // The setting (section Settings) of the folder the student last worked in.
    static constexpr const char* kWorkFolderValue = "WorkFolder";

protected:
    // The resolution note (dialog 169), modal: returns the show-again flag.
    virtual bool ShowResolutionNote(bool showAgain, bool unsupported);
    // The real display's size; 640 x 480 without one.
    virtual voltaria::platform::ScreenSize RealScreenSize() const;
    // Whether there is a real display (not an off-screen platform).
    virtual bool HasDisplay() const;

private:
    void OnMessage(const QString& name, const voltaria::shell::CMessageReply& reply);
    // A second instance: the lesson of the command line goes to the running
    // program (which opens it and comes forward), or without one the running
    // program comes forward.
    void HandOver();
    // Opens the lesson another start handed over, once no question or
    // dialog is open, as File > Open would (asking to save first).
    void OpenFromOutside();
    // The logical screen chosen from the command line, the settings, the
    // lesson's design (without a display) or the real display.
    voltaria::platform::ScreenSize ChooseLogicalScreen() const;
    void LoadSharedResources();
    void CleanTempFiles();
    void ShowMainWindow();
    // The splash: the background window and dialog 174, shown at once while
    // the program sets itself up, for a start without a lesson, nobody
    // waiting for a picture or a printout and no teacher program beside it.
    bool WantsSplash() const;
    void ShowSplash();

    voltaria::shell::StartupOptions options_;
    voltaria::shell::CNamedMutex instanceMutex_;
    std::unique_ptr<voltaria::shell::CMessageEndpoint> endpoint_;
    bool secondInstance_ = false;
    bool handedOver_ = false;
    QString pendingOpen_;
    bool started_ = false;
    bool exited_ = false;
    std::filesystem::path startDir_;
    std::filesystem::path programDir_;
    std::unique_ptr<voltaria::platform::SettingsStore> settings_;
    voltaria::platform::RecentFileList recent_;
    voltaria::circuit::GlobalIds ids_;
    std::unique_ptr<CShellLessonApp> lesson_;
    std::unique_ptr<CVL32STemplate> docTemplate_;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<CBackGr> splashBackground_;
    QPointer<CSplashDlg> splash_;
    std::unique_ptr<voltaria::shell::CTeacherHost> teacher_;
    std::map<unsigned, QImage> sharedBitmaps_;
    // The drawing font the networks lay cells out with.
    QFont drawingFont_;
    int cursorId_ = 148;
    int smallUnit_ = 4;
    // The main window's size as FitMainWindow left it.
    QSize fittedSize_;
    int activations_ = 0;
    // The Back command's whole target path, for the go-to-file it runs.
    std::optional<std::string> backTarget_;

    friend class CVL32STemplate;
};
