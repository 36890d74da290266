/*
 * Acts as the teacher's side of the link: it takes the mutex, creates the shared block, opens a
 * socket and then serves messages in the Qt event loop until told to end. The order matters,
 * because the window handle goes into the block last and tells other processes that all the rest
 * is ready. Messages from the student program are appended to the journal, where separate command
 * processes find them.
 */
#include "resident.h"

#include "journal.h"
#include "voltaria/shell/localmsg.h"
#include "voltaria/shell/mapfileclient.h"
#include "voltaria/shell/teacherproto.h"
#include "voltaria/shell/termsignals.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

namespace teacherpeer {

namespace vs = voltaria::shell;
namespace t = voltaria::shell::teacher;

int RunResident() {
    std::string error;
    const auto journal = Journal::Open(&error);
    if (!journal) {
        std::fprintf(stderr, "teacherpeer: %s\n", error.c_str());
        return 1;
    }
    // A student program tests the mutex by taking it for a moment: a few
    // tries before another teacher is assumed.
    vs::CNamedMutex mutex;
    // Only a mutex held by somebody else is worth another try; any other error ends at once.
    // Twenty tries 100 ms apart give a short probe about two seconds to let go.
    for (int attempt = 0; attempt < 20 && !mutex.Create(t::kTeacherMutex); ++attempt) {
        if (!mutex.AlreadyExists()) {
            std::fprintf(stderr, "teacherpeer: %s\n", mutex.Error().c_str());
            return 1;
        }
        QThread::msleep(100);
    }
    if (!mutex.Owned()) {
        std::fprintf(stderr, "teacherpeer: a teacher program is running already\n");
        return 1;
    }
    vs::CTeacherBlock block;
    if (!block.Create()) {
        std::fprintf(stderr, "teacherpeer: the block cannot be made: %s\n", block.Error().c_str());
        return 1;
    }
    vs::CMessageEndpoint endpoint;
    if (!endpoint.Listen()) {
        std::fprintf(stderr, "teacherpeer: the teacher's socket cannot be made\n");
        return 1;
    }
    vs::CTermSignals ending;
    QObject::connect(&ending, &vs::CTermSignals::EndRequested, qApp, &QCoreApplication::quit);
    QObject::connect(&endpoint, &vs::CMessageEndpoint::MessageReceived, qApp,
                     [&](const QString& name, const vs::CMessageReply& reply) {
                         const std::string message = name.toStdString();
                         if (message == kEndMessage) {
                             reply.Answer(1);
                             QCoreApplication::quit();
                             return;
                         }
                         for (std::string_view known : {t::kWantStudentTestOk, t::kTeacherActivate,
                                                        t::kStudentExit, t::kStudentLostActive}) {
                             if (message == known) {
                                 Entry entry{message, {}};
                                 if (message == t::kStudentLostActive) {
                                     // The path is taken from the block before the answer goes
                                     // out, while the sender still waits for it; later the field
                                     // may name another lesson.
                                     entry.lesson =
                                         block.PathField(t::kLessonPath).value_or(std::string());
                                 }
                                 journal->Append(entry);
                                 reply.Answer(1);
                                 return;
                             }
                         }
                         // Broadcasts meant for the student programs.
                         reply.Answer(0);
                     });
    // Ready: the teacher's window is in the block.
    block.SetU32(t::kTeacherWindow, endpoint.Handle());
    const int status = QCoreApplication::exec();
    // Clears the handle only if it is still this process's own, so that a value written by another
    // is left alone.
    if (block.U32(t::kTeacherWindow) == endpoint.Handle()) {
        block.SetU32(t::kTeacherWindow, 0);
    }
    return status;
}

} // namespace teacherpeer
