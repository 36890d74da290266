#include "voltaria/shell/teacherhost.h"

#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/shell/lessonfiles.h"
#include "voltaria/shell/mainframe.h"
#include "voltaria/shell/teacherproto.h"
#include "voltaria/shell/vl32eapp.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

namespace voltaria::shell {

namespace t = teacher;

CTeacherHost::CTeacherHost(CVL32EApp& app) : app_(app), link_(app.Lesson(), *this) {
    connect(
        qApp, &QGuiApplication::applicationStateChanged, this,
        [this](Qt::ApplicationState state) { ActivationChanged(state == Qt::ApplicationActive); });
}

CTeacherHost::~CTeacherHost() = default;

bool CTeacherHost::HandleMessage(const QString& name, const CMessageReply& reply) {
    const std::string message = name.toStdString();
    std::function<void()> work;
    if (message == t::kWantStudentTest) {
        work = [this, reply] {
            reply.Answer(link_.OnWantStudentTest());
            // Brought to the front: the program is active again, which is
            // when the student joins the test.
            if (link_.HasLink()) {
                Queue([this] { link_.OnActivateApp(true); }, true);
            }
        };
    } else if (message == t::kTeacherLostActive) {
        work = [this, reply] { reply.Answer(link_.OnTeacherLostActive()); };
    } else if (message == t::kTeacherExit) {
        work = [this, reply] { reply.Answer(link_.OnTeacherExit()); };
    } else {
        return false;
    }
    // The student is in the middle of something: the teacher hears "no" at
    // once and may ask again, rather than be served later when it has given
    // up (a lesson opened then would be a surprise).
    if (ready_ && Busy()) {
        reply.Answer(0);
        return true;
    }
    if (message == t::kWantStudentTest) {
        // An activation still waiting would write the shown lesson over the
        // one the teacher names; the test brings its own activation.
        std::erase_if(pending_, [](const Work& w) { return w.activation; });
    }
    Queue(std::move(work), false, reply);
    return true;
}

void CTeacherHost::ActivationChanged(bool active) {
    Queue([this, active] { link_.OnActivateApp(active); }, active);
}

void CTeacherHost::Ready() {
    ready_ = true;
    // The start counts as an activation whatever the window system makes
    // of the window (off screen, or without a window manager, the program
    // may never be told it is active): beside a running teacher the
    // student joins at once.
    // A test handed over during the start brings its own activation, and
    // one activation waiting is enough.
    if (pending_.empty()) {
        ActivationChanged(true);
    }
    QTimer::singleShot(0, this, &CTeacherHost::Process);
}

bool CTeacherHost::Busy() const {
    // Only what holds the student's hand: a modal dialog, an open menu or a
    // button held down (a drag in progress). A selection or the focus on a
    // component is the resting state of the page and never holds anything.
    const QWidget* modal = QApplication::activeModalWidget();
    return (modal && !modal->property(kInformsOnly).toBool()) ||
           QApplication::activePopupWidget() || QGuiApplication::mouseButtons() != Qt::NoButton;
}

void CTeacherHost::Queue(std::function<void()> work, bool activation, CMessageReply reply) {
    pending_.push_back(Work{std::move(work), activation, std::move(reply)});
    QTimer::singleShot(0, this, &CTeacherHost::Process);
}

void CTeacherHost::Process() {
    // One at a time: a question asked while one runs holds the others.
    if (running_) {
        return;
    }
    while (!pending_.empty()) {
        if (!ready_ || Busy()) {
            if (!retryQueued_) {
                retryQueued_ = true;
                QTimer::singleShot(200, this, [this] {
                    retryQueued_ = false;
                    Process();
                });
            }
            return;
        }
        Work work = std::move(pending_.front());
        pending_.pop_front();
        // A teacher that gave up waiting is not served late.
        if (work.reply.SenderGone()) {
            continue;
        }
        running_ = true;
        work.run();
        running_ = false;
    }
}

CVL32EDoc* CTeacherHost::ShownDocument() {
    return app_.MainFrame() ? app_.MainFrame()->CurrentDocument() : nullptr;
}

uint32_t CTeacherHost::FrameHandle() {
    return app_.FrameHandle();
}

std::string CTeacherHost::ProgramPath() {
    return QCoreApplication::applicationFilePath().toStdString();
}

void CTeacherHost::RestrictionsChanged() {
    if (CMainFrame* frame = app_.MainFrame()) {
        frame->RestrictionsChanged();
    }
}

bool CTeacherHost::OpenLesson(const std::filesystem::path& path) {
    return app_.OpenLesson(path);
}

void CTeacherHost::ShowMaximizedInFront() {
    // A dialog that is open (one that only informs) stays in front.
    app_.ActivateFrame();
}

void CTeacherHost::Minimize() {
    if (CMainFrame* frame = app_.MainFrame()) {
        frame->showMinimized();
    }
}

std::filesystem::path CTeacherHost::StudentFolder() {
    return StudentLessonFolder();
}

void CTeacherHost::DocumentSaved() {
    if (CMainFrame* frame = app_.MainFrame()) {
        frame->UpdateTitle();
    }
}

} // namespace voltaria::shell
