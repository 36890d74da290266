#include "voltaria/shell/teacherhost.h"

#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/shell/lessonfiles.h"
#include "voltaria/shell/mainframe.h"
#include "voltaria/shell/teacherproto.h"
#include "voltaria/shell/vl32eapp.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>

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
    if (message == t::kWantStudentTest) {
        // An activation still waiting would write the shown lesson over the
        // one the teacher names; the test brings its own activation.
        std::erase_if(pending_, [](const Work& work) { return work.activation; });
        Queue([this, reply] {
            reply.Answer(link_.OnWantStudentTest());
            // Brought to the front: the program is active again, which is
            // when the student joins the test.
            if (link_.HasLink()) {
                Queue([this] { link_.OnActivateApp(true); }, true);
            }
        });
    } else if (message == t::kTeacherLostActive) {
        Queue([this, reply] { reply.Answer(link_.OnTeacherLostActive()); });
    } else if (message == t::kTeacherExit) {
        Queue([this, reply] { reply.Answer(link_.OnTeacherExit()); });
    } else {
        return false;
    }
    return true;
}

void CTeacherHost::ActivationChanged(bool active) {
    Queue([this, active] { link_.OnActivateApp(active); }, active);
}

void CTeacherHost::Ready() {
    ready_ = true;
    QTimer::singleShot(0, this, &CTeacherHost::Process);
}

bool CTeacherHost::Busy() const {
    const CMainFrame* frame = app_.MainFrame();
    return !ready_ || QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
           QGuiApplication::mouseButtons() != Qt::NoButton || (frame && frame->EditMode() != 0);
}

void CTeacherHost::Queue(std::function<void()> work, bool activation) {
    pending_.push_back(Work{std::move(work), activation});
    QTimer::singleShot(0, this, &CTeacherHost::Process);
}

void CTeacherHost::Process() {
    // One at a time: a question asked while one runs holds the others.
    if (running_) {
        return;
    }
    while (!pending_.empty()) {
        if (Busy()) {
            if (!retryQueued_) {
                retryQueued_ = true;
                QTimer::singleShot(200, this, [this] {
                    retryQueued_ = false;
                    Process();
                });
            }
            return;
        }
        std::function<void()> work = std::move(pending_.front().run);
        pending_.pop_front();
        running_ = true;
        work();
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
    if (CMainFrame* frame = app_.MainFrame()) {
        frame->Activate();
    }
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
