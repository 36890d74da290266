/*
 * Runs the student's side of a test held together with a teacher program. The two share a mapped
 * block of handles, paths, times and flags, and tell each other by named messages when to look at
 * it, so fields are written before the message that announces them. Being activated beside a
 * running teacher joins the test, and being activated after the teacher is gone ends it. Losing
 * activation during a test saves a changed lesson and reports it. The host supplies the window,
 * the shown document and the folders, and lesson_.studentTest holds the test state.
 */
#include "voltaria/shell/teacherlink.h"

#include "voltaria/lesson/lessonapp.h"
#include "voltaria/lesson/lessonstrings.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/platform/messages.h"
#include "voltaria/platform/text1252.h"
#include "voltaria/shell/localmsg.h"
#include "voltaria/shell/messagecourier.h"
#include "voltaria/shell/teacherproto.h"

#include <QString>

#include <fcntl.h>
#include <unistd.h>

namespace voltaria::shell {

namespace t = teacher;
namespace vp = voltaria::platform;

namespace {

// Compares the text of the paths without touching the disk: "/a/./Test.odc" equals "/a/test.odc",
// but a symbolic link and its target differ.
bool SamePathIgnoringCase(const std::filesystem::path& a, const std::filesystem::path& b) {
    return QString::fromStdString(a.lexically_normal().string())
               .compare(QString::fromStdString(b.lexically_normal().string()),
                        Qt::CaseInsensitive) == 0;
}

// A text with %s (and %r) filled in with UTF-8 arguments.
std::string Fill(std::string_view text, const std::string& s, const std::string& r = {}) {
    std::string out(text);
    for (const auto& [mark, value] : {std::pair{"%s", &s}, std::pair{"%r", &r}}) {
        if (const auto at = out.find(mark); at != std::string::npos) {
            // The text is in code page 1252, so the UTF-8 argument is converted to match before it
            // goes in.
            out.replace(at, 2, vp::EncodeCp1252(QString::fromStdString(*value)));
        }
    }
    return out;
}

// A name no file has yet in `folder`, made from the lesson's title and
// taken at once (the file is made empty), so that nothing is replaced.
std::optional<std::filesystem::path> FreshName(const std::filesystem::path& folder,
                                               const std::string& title) {
    std::string stem;
    for (char c : title) {
        stem += (c == '/' || c == '\0') ? '_' : c;
    }
    // The stem must be usable as a name, so an empty title or one made of dots alone gets a fixed
    // one.
    if (stem.empty() || stem == "." || stem == "..") {
        stem = "lezione";
    }
    // The title "Test" tries Test.odc, then Test-2.odc, and so on up to Test-999.odc before giving
    // up.
    for (int n = 1; n < 1000; ++n) {
        const std::filesystem::path name =
            folder / (stem + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".odc");
        // O_EXCL makes the test and the creation one step, so two programs cannot both take the
        // same name.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        // Another error, such as a missing folder or no permission to write, would come back for
        // each number, so the search ends.
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

} // namespace

CTeacherLinkHost::~CTeacherLinkHost() = default;

CTeacherLink::CTeacherLink(CLessonApp& lesson, CTeacherLinkHost& host)
    : lesson_(lesson), host_(host), courier_(std::make_unique<CMessageCourier>()) {
    // Outgoing messages all pass through this callable. Handle 0 means a broadcast, which is given
    // our own endpoint as well and ignores `send`; otherwise `send` chooses between a Send with a
    // time limit and a Post.
    deliver = [this](uint32_t handle, std::string_view name, bool send) {
        if (handle == 0) {
            const auto self = EndpointPath(host_.FrameHandle());
            courier_->Broadcast(std::string(name),
                                self ? QString::fromStdString(self->string()) : QString());
        } else if (send) {
            courier_->Send(handle, std::string(name), t::kSendTimeoutMs);
        } else {
            courier_->Post(handle, std::string(name));
        }
    };
}

// The courier delivers what is still queued before it ends.
CTeacherLink::~CTeacherLink() = default;

void CTeacherLink::FlushMessages() {
    courier_->Flush();
}

bool CTeacherLink::TestMode() const {
    return lesson_.studentTest;
}

bool CTeacherLink::TeacherRunning() {
    // Tested as a mutex is: made, and found to exist already.
    CNamedMutex probe;
    // Creating it means that no teacher held it. It is released at once, or this program would
    // itself look like a running teacher.
    if (probe.Create(t::kTeacherMutex)) {
        probe.Release();
        return false;
    }
    // Creation can fail for other reasons too, and only an existing mutex counts as a teacher.
    return probe.AlreadyExists();
}

bool CTeacherLink::OpenLink() {
    if (HasLink()) {
        return true;
    }
    // Replaces a client left over from an earlier attempt that did not open.
    link_ = std::make_unique<CMapFileClient>();
    return link_->Open();
}

void CTeacherLink::DestroyLink() {
    if (link_) {
        link_->Close();
        link_.reset();
    }
}

void CTeacherLink::WriteStudentFields() {
    if (!HasLink()) {
        return;
    }
    link_->SetU32(t::kStudentWindow, host_.FrameHandle());
    // A path that does not fit is left out rather than cut.
    if (!link_->SetPathField(t::kProgramPath, host_.ProgramPath())) {
        link_->ClearPathField(t::kProgramPath);
    }
    const CVL32EDoc* doc = host_.ShownDocument();
    if (!doc || !link_->SetPathField(t::kLessonPath, doc->path.string())) {
        // Cleared also when no lesson is shown, so that the path of an earlier lesson does not
        // stay in the block.
        link_->ClearPathField(t::kLessonPath);
    }
}

void CTeacherLink::TellTeacher(std::string_view name, bool send) {
    if (!HasLink()) {
        return;
    }
    const uint32_t teacher = link_->U32(t::kTeacherWindow);
    // Never to nobody, and never to ourselves (a send would wait on itself).
    if (teacher == 0 || teacher == host_.FrameHandle()) {
        return;
    }
    deliver(teacher, name, send);
}

// The list names what is forbidden, so allowing the command means removing it. Testing the
// position first keeps the command from being listed twice, and a repeated call leaves the list
// unchanged.
void CTeacherLink::SetBackToTeacherAllowed(bool allowed) {
    CVL32EDoc* doc = host_.ShownDocument();
    if (!doc) {
        return;
    }
    std::vector<uint32_t>& list = doc->restrictions.restrictedCommands;
    const int at = CRstrBlock::IndexOfCommand(kCmdBackToTeacher, list);
    if (allowed && at >= 0) {
        list.erase(list.begin() + at);
    } else if (!allowed && at < 0) {
        list.push_back(kCmdBackToTeacher);
    }
    host_.RestrictionsChanged();
}

void CTeacherLink::OnActivateApp(bool active) {
    const bool teacher = TeacherRunning();
    CVL32EDoc* doc = host_.ShownDocument();
    if (active && !TestMode()) {
        if (!teacher || !doc) {
            return;
        }
        // In the test before the menu is made again, which offers 32788.
        lesson_.studentTest = true;
        SetBackToTeacherAllowed(true);
        OpenLink();
        // The teacher may read the block as soon as the message arrives, so the handle and the
        // paths go in first.
        WriteStudentFields();
        TellTeacher(t::kWantStudentTestOk, true);
        return;
    }
    if (active) {
        if (teacher && HasLink()) {
            // Written again on each activation, since the shown lesson may have changed in the
            // meantime.
            WriteStudentFields();
            TellTeacher(t::kWantStudentTestOk, true);
        } else if (!teacher) {
            // The teacher is gone (it ended, or died): the test is over.
            lesson_.studentTest = false;
            SetBackToTeacherAllowed(false);
            DestroyLink();
        }
        return;
    }
    if (TestMode() && teacher && doc && HasLink()) {
        SaveOnLeaving();
    }
}

// Needs a shown document and an open link; OnActivateApp tests both before calling, and neither is
// tested again here.
void CTeacherLink::SaveOnLeaving() {
    CVL32EDoc& doc = *host_.ShownDocument();
    // Changed: modified now, or saved after the teacher's reference time
    // (times compared unsigned: valid until 2106).
    const bool changed = doc.modified || link_->U32(t::kSaveTime) > link_->U32(t::kReferenceTime);
    if (!changed) {
        return;
    }
    const std::optional<std::string> named = link_->PathField(t::kLessonPath);
    // Only the lesson named in the block is saved. A lesson without a file matches only an empty
    // field.
    const bool match = doc.path.empty() ? link_->PathFieldEmpty(t::kLessonPath)
                                        : named && SamePathIgnoringCase(*named, doc.path);
    if (!match) {
        return;
    }
    // In place when the lesson has a name and may be written there; else
    // under a fresh name in the student's folder, never over another file.
    std::string error;
    std::filesystem::path saved = doc.path;
    bool written = !saved.empty() && doc.WriteFile(saved, &error);
    if (!written) {
        const auto fresh = FreshName(host_.StudentFolder(),
                                     doc.path.empty() ? doc.title : doc.path.stem().string());
        if (fresh) {
            saved = *fresh;
            written = doc.WriteFile(saved, &error);
            if (!written) {
                // FreshName has already made the file, so a failed write would leave a useless one
                // behind.
                std::filesystem::remove(saved);
            }
        }
    }
    if (!written) {
        vp::ShowMessage(Fill(voltaria::lesson::strings::kCantSaveFile,
                             saved.empty() ? doc.title : saved.string(), error),
                        voltaria::lesson::strings::kErrorCaption, vp::MsgIcon::Error);
        return;
    }
    // The lesson now lives under another name: the document takes it over, and the block is
    // changed so that the teacher finds the file really written.
    if (saved != doc.path) {
        doc.path = saved;
        doc.title = saved.stem().string();
        if (!link_->SetPathField(t::kLessonPath, saved.string())) {
            link_->ClearPathField(t::kLessonPath);
        }
    }
    doc.modified = false;
    host_.DocumentSaved();
    // The flag is set before the message, and both come only after a successful write.
    link_->SetU32(t::kSavedFlag, 1);
    TellTeacher(t::kStudentLostActive, true);
}

namespace {

// The test lesson the teacher names, or nothing after saying why.
std::optional<std::filesystem::path> NamedLesson(const CMapFileClient& link) {
    std::string why;
    const auto field = link.PathField(t::kLessonPath, &why);
    std::filesystem::path path;
    if (field) {
        path = *field;
        // A relative path would be resolved against this program's working directory, which need
        // not be the teacher's, so it is refused.
        if (!path.is_absolute()) {
            why = "the path is not a full path: " + *field;
        }
    }
    if (!field || !path.is_absolute()) {
        vp::ShowMessage(Fill(t::kBadTestLesson, why), {}, vp::MsgIcon::Error);
        return std::nullopt;
    }
    return path;
}

} // namespace

// Answers 1 only when the named lesson is open. The test state is not set here; the activation
// that follows does that in OnActivateApp.
int CTeacherLink::OnWantStudentTest() {
    if (!OpenLink()) {
        return 0;
    }
    const auto lesson = NamedLesson(*link_);
    // A lesson that cannot be read has been explained by the opening.
    if (!lesson || !host_.OpenLesson(*lesson)) {
        return 0;
    }
    host_.ShowMaximizedInFront();
    return 1;
}

int CTeacherLink::OnTeacherLostActive() {
    if (!HasLink()) {
        return 0;
    }
    // Cleared before the lesson is opened, so it is 0 even when the opening fails and the answer
    // is 0.
    link_->SetU32(t::kTeacherFlag, 0);
    const auto lesson = NamedLesson(*link_);
    return lesson && host_.OpenLesson(*lesson) ? 1 : 0;
}

int CTeacherLink::OnTeacherExit() {
    if (host_.ShownDocument()) {
        SetBackToTeacherAllowed(false);
    }
    // studentTest stays set until the next activation finds no teacher. With the link gone, losing
    // activation before then saves nothing.
    DestroyLink();
    host_.ShowMaximizedInFront();
    return 1;
}

void CTeacherLink::OnBackToTeacher() {
    host_.Minimize();
    // Without a link or a known window the call goes out as a broadcast.
    const uint32_t teacher = HasLink() ? link_->U32(t::kTeacherWindow) : 0;
    if (teacher != 0) {
        TellTeacher(t::kTeacherActivate, true);
    } else {
        deliver(0, t::kTeacherActivate, false);
    }
}

void CTeacherLink::ShutDown() {
    // The handle is kept in the block, so it is read before the link is destroyed. TellTeacher
    // needs the link and cannot be used afterwards, which is why its tests on the handle are
    // repeated below.
    const uint32_t teacher = HasLink() ? link_->U32(t::kTeacherWindow) : 0;
    DestroyLink();
    if (teacher != 0 && teacher != host_.FrameHandle() && TestMode()) {
        // Posted rather than sent, so that closing does not wait for the teacher's answer.
        deliver(teacher, t::kStudentExit, false);
    }
}

// Writes the current time into the field at `offset`; without a link nothing is recorded.
void CTeacherLink::Stamp(std::size_t offset) {
    if (HasLink()) {
        link_->SetU32(offset, BlockTimeNow());
    }
}

} // namespace voltaria::shell
