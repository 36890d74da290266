// The student's side of the link with the teacher program: entering,
// staying in and leaving a student test as the program is activated and
// left, the teacher's messages, "back to the teacher", the stamps of the
// document's loads and saves, and the word to the teacher at shutdown.
//
// No windows here: the program's frame turns its activation changes,
// messages and commands into these calls, and does what the link asks of it
// through CTeacherLinkHost.
#pragma once

#include "voltaria/shell/mapfileclient.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class CLessonApp;
class CVL32EDoc;

namespace voltaria::shell {

class CMessageCourier;

class CTeacherLinkHost {
public:
    virtual ~CTeacherLinkHost();
    // The lesson shown, or null.
    virtual CVL32EDoc* ShownDocument() = 0;
    // The main window's endpoint number (its window handle).
    virtual uint32_t FrameHandle() = 0;
    // The program file's full path.
    virtual std::string ProgramPath() = 0;
    // The shown lesson's restrictions changed: menu and bars are made again.
    virtual void RestrictionsChanged() = 0;
    // Opens a lesson as the shown one; false when it could not be read.
    virtual bool OpenLesson(const std::filesystem::path& path) = 0;
    virtual void ShowMaximizedInFront() = 0;
    virtual void Minimize() = 0;
    // Where a test lesson is saved that has no name of its own or cannot
    // be written where it lies.
    virtual std::filesystem::path StudentFolder() = 0;
    // The shown lesson was saved under that name.
    virtual void DocumentSaved() = 0;
};

class CTeacherLink {
public:
    CTeacherLink(CLessonApp& lesson, CTeacherLinkHost& host);
    ~CTeacherLink();

    bool TestMode() const;
    bool HasLink() const { return link_ && link_->HasView(); }
    CMapFileClient* Link() const { return link_.get(); }

    // The application became active or was left.
    void OnActivateApp(bool active);
    // The teacher's messages; each returns the answer for the sender.
    int OnWantStudentTest();
    int OnTeacherLostActive();
    int OnTeacherExit();
    // Command 32788: the program goes down and the teacher comes forward.
    void OnBackToTeacher();
    // Shutdown: the link goes, and a teacher whose test was on hears
    // "VLS_EXIT".
    void ShutDown();
    // Writes the current time at a field of the block while linked (796
    // before a lesson is written, 800 before one is read).
    void Stamp(std::size_t offset);

    // Whether a teacher program runs (it holds "VLT_Mutex").
    static bool TeacherRunning();

    // How the teacher is reached; tests may watch. The default sends or
    // posts to the endpoint, or posts to every endpoint for handle 0, off
    // the interface's thread (a send still waits at most 3 seconds for its
    // answer, on the courier's worker, which delivers in order).
    std::function<void(uint32_t handle, std::string_view name, bool send)> deliver;
    // Waits until the messages given to the teacher have gone out.
    void FlushMessages();

private:
    bool OpenLink();
    void DestroyLink();
    void WriteStudentFields();
    void TellTeacher(std::string_view name, bool send);
    void SetBackToTeacherAllowed(bool allowed);
    void SaveOnLeaving();

    CLessonApp& lesson_;
    CTeacherLinkHost& host_;
    std::unique_ptr<CMapFileClient> link_;
    std::unique_ptr<CMessageCourier> courier_;
};

} // namespace voltaria::shell
