// The program's side of the teacher link: turns the application's
// activation changes and the teacher's messages into calls of CTeacherLink,
// one at a time and never while a modal dialog, a menu or a held mouse
// button is open, and does what the link asks of the frame. Activation
// changes wait until the student is free; a teacher's message that comes
// while the student is not is answered 0 at once and forgotten.
#pragma once

#include "voltaria/shell/localmsg.h"
#include "voltaria/shell/teacherlink.h"

#include <QObject>

#include <deque>
#include <functional>

class CVL32EApp;

namespace voltaria::shell {

class CTeacherHost : public QObject, public CTeacherLinkHost {
    Q_OBJECT
public:
    explicit CTeacherHost(CVL32EApp& app);
    ~CTeacherHost() override;

    CTeacherLink& Link() { return link_; }
    // Takes a message of the teacher link; false for any other message.
    bool HandleMessage(const QString& name, const CMessageReply& reply);
    // The application became active or was left (queued like a message).
    void ActivationChanged(bool active);
    // The program has started: queued work may run, and the start counts
    // as an activation. Until then messages wait (a test lesson opened
    // during the start would give way to the command line's lesson).
    void Ready();
    // Whether the student is in the middle of something: a modal dialog,
    // an open menu or a held mouse button. A modal dialog that only informs
    // and holds nothing (the start's resolution note) carries this property
    // set to true and leaves the student free for the link.
    bool Busy() const;
    static constexpr const char* kInformsOnly = "voltariaInformsOnly";
    // How many events wait.
    std::size_t Pending() const { return pending_.size(); }

    // CTeacherLinkHost.
    CVL32EDoc* ShownDocument() override;
    uint32_t FrameHandle() override;
    std::string ProgramPath() override;
    void RestrictionsChanged() override;
    bool OpenLesson(const std::filesystem::path& path) override;
    void ShowMaximizedInFront() override;
    void Minimize() override;
    std::filesystem::path StudentFolder() override;
    void DocumentSaved() override;

private:
    struct Work {
        std::function<void()> run;
        bool activation = false;
        // The teacher's send this work answers, if any.
        CMessageReply reply;
    };
    void Queue(std::function<void()> work, bool activation = false, CMessageReply reply = {});
    void Process();

    CVL32EApp& app_;
    CTeacherLink link_;
    std::deque<Work> pending_;
    bool ready_ = false;
    bool running_ = false;
    bool retryQueued_ = false;
};

} // namespace voltaria::shell
