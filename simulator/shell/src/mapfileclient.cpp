/*
 * Opens one fixed-size block file in the runtime folder and uses it as shared storage between two
 * programs, with numbers and path text at fixed offsets. CBlockView does the work: OpenBlock finds
 * the file, checks it and keeps its descriptor in fd_, and the field methods all go through Read
 * and Write. CMapFileClient opens only a block that already exists and reports failure in a
 * message box, while CTeacherBlock can also create one. Until an open succeeds, reads and writes
 * fail.
 */
#include "voltaria/shell/mapfileclient.h"

#include "voltaria/platform/messages.h"
#include "voltaria/shell/localmsg.h"
#include "voltaria/shell/teacherproto.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voltaria::shell {

namespace t = teacher;

std::optional<std::filesystem::path> TeacherBlockPath(std::string* error) {
    const auto folder = RuntimeFolder(error);
    if (!folder) {
        return std::nullopt;
    }
    return *folder / std::string(t::kBlockName);
}

uint32_t BlockTimeNow() {
    // Kept in 32 bits: compared unsigned, the count lasts until 2106.
    return static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)));
}

CBlockView::~CBlockView() {
    CloseBlock();
}

// Every access checks the file's size first and goes through plain file
// calls: a block cut short or grown by the other program is refused, and no
// access can fault the program the way a mapping past a file's end would.
bool CBlockView::HasView() const {
    struct stat st {};
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 && st.st_size == static_cast<off_t>(t::kBlockSize);
}

bool CBlockView::Read(std::size_t offset, void* bytes, std::size_t size) const {
    if (offset + size > t::kBlockSize || !HasView()) {
        return false;
    }
    // A short transfer counts as failure: 2 bytes received out of 4 asked for gives false, though
    // the caller's buffer may already be partly changed.
    return ::pread(fd_, bytes, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

bool CBlockView::Write(std::size_t offset, const void* bytes, std::size_t size) {
    if (offset + size > t::kBlockSize || !HasView()) {
        return false;
    }
    return ::pwrite(fd_, bytes, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

// Bytes are joined lowest first whatever the machine's own order, so 78 56 34 12 in the file gives
// 0x12345678. A failed read also gives 0, so callers can't tell it from a stored zero.
uint32_t CBlockView::U32(std::size_t offset) const {
    unsigned char p[4];
    if (!Read(offset, p, sizeof p)) {
        return 0;
    }
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool CBlockView::SetU32(std::size_t offset, uint32_t value) {
    unsigned char p[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<unsigned char>(value >> (8 * i));
    }
    return Write(offset, p, sizeof p);
}

std::optional<std::string> CBlockView::PathField(std::size_t offset, std::string* why) const {
    std::string ignored;
    std::string& reason = why ? *why : ignored;
    // The other program may write the field while it is read: one copy is
    // taken and only the copy is looked at.
    char copy[t::kPathFieldSize];
    if (!Read(offset, copy, sizeof copy)) {
        reason = "no block of " + std::to_string(t::kBlockSize) + " bytes";
        return std::nullopt;
    }
    // The search stops at the copy's end, so a field filled without a terminator is refused
    // instead of being read past.
    const void* end = std::memchr(copy, 0, sizeof copy);
    if (!end) {
        reason = "the path has no end within its 260 bytes";
        return std::nullopt;
    }
    std::string path(copy, static_cast<std::size_t>(static_cast<const char*>(end) - copy));
    if (path.empty()) {
        reason = "no path is given";
        return std::nullopt;
    }
    return path;
}

bool CBlockView::SetPathField(std::size_t offset, std::string_view path) {
    // One byte is kept for the terminator, and an embedded zero is refused because PathField would
    // cut the path there.
    if (path.size() >= t::kPathFieldSize || path.find('\0') != std::string_view::npos) {
        return false;
    }
    // The whole zero-filled field is written, so no tail of a longer earlier path stays behind.
    char field[t::kPathFieldSize] = {};
    std::memcpy(field, path.data(), path.size());
    return Write(offset, field, sizeof field);
}

void CBlockView::ClearPathField(std::size_t offset) {
    const char field[t::kPathFieldSize] = {};
    Write(offset, field, sizeof field);
}

// A field that can't be read counts as empty.
bool CBlockView::PathFieldEmpty(std::size_t offset) const {
    char first = 1;
    return !Read(offset, &first, 1) || first == 0;
}

namespace {

// Why an open block file is not one of ours; empty when it is.
std::string Invalid(int fd, bool* wrongSize) {
    struct stat st {};
    *wrongSize = false;
    if (::fstat(fd, &st) != 0) {
        return std::string("cannot be examined: ") + std::strerror(errno);
    }
    if (!S_ISREG(st.st_mode)) {
        return "is not a plain file";
    }
    if (st.st_uid != ::geteuid()) {
        return "belongs to another user";
    }
    if ((st.st_mode & 07777) != 0600) {
        return "its mode is not 0600";
    }
    if (st.st_size != static_cast<off_t>(t::kBlockSize)) {
        *wrongSize = true;
        return "its size is " + std::to_string(st.st_size) + " bytes, not " +
               std::to_string(t::kBlockSize);
    }
    return {};
}

} // namespace

bool CBlockView::OpenBlock(bool create) {
    CloseBlock();
    error_.clear();
    wrongSize_ = false;
    std::string why;
    const auto path = TeacherBlockPath(&why);
    if (!path) {
        error_ = why;
        return false;
    }
    const std::string name = path->string();
    // O_NOFOLLOW makes a symbolic link fail with ELOOP, and O_NONBLOCK keeps the open from waiting
    // on a special file before Invalid can refuse it.
    int fd = ::open(name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    bool wrongSize = false;
    if (fd >= 0) {
        std::string invalid = Invalid(fd, &wrongSize);
        if (!invalid.empty()) {
            ::close(fd);
            fd = -1;
            if (!create) {
                error_ = name + " " + invalid;
                wrongSize_ = wrongSize;
                return false;
            }
            // A teacher makes a fresh block in place of one that is not valid.
            ::unlink(name.c_str());
        }
    } else if (!create || errno != ENOENT) {
        // When creating, a missing file goes straight on to creation, and a link is removed
        // itself, leaving its target alone. Any other error ends the attempt.
        if (!create || errno != ELOOP) {
            error_ = name + ": " + std::strerror(errno);
            return false;
        }
        ::unlink(name.c_str());
    }
    // A valid existing block skips this step and keeps its contents, even when create is true.
    if (fd < 0) {
        // O_EXCL fails if the name has reappeared meanwhile. The umask can strip bits from the
        // mode given here, so fchmod sets exactly the 0600 that Invalid demands; ftruncate then
        // extends the empty file with zeros.
        fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 || ::fchmod(fd, 0600) != 0 ||
            ::ftruncate(fd, static_cast<off_t>(t::kBlockSize)) != 0) {
            error_ = name + ": " + std::strerror(errno);
            if (fd >= 0) {
                ::close(fd);
            }
            return false;
        }
        if (std::string invalid = Invalid(fd, &wrongSize); !invalid.empty()) {
            error_ = name + " " + invalid;
            ::close(fd);
            return false;
        }
    }
    // Stored only after every check has passed, so a failed open leaves the view closed.
    fd_ = fd;
    return true;
}

void CBlockView::CloseBlock() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

CMapFileClient::CMapFileClient() : name_(t::kBlockName) {}

CMapFileClient::~CMapFileClient() {
    Close();
}

bool CMapFileClient::Open() {
    if (OpenBlock(false)) {
        return true;
    }
    voltaria::platform::ShowMessage(wrongSize_ ? t::kCantMapView : t::kCantOpenMapping, {},
                                    voltaria::platform::MsgIcon::None);
    return false;
}

void CMapFileClient::Close() {
    // Written only into a block of the right size (the writes refuse any
    // other).
    SetU32(t::kStudentWindow, 0);
    // Both fields must be cleared before CloseBlock drops the descriptor. With no block open the
    // writes do nothing, so the destructor may call this again after an explicit Close.
    ClearPathField(t::kProgramPath);
    CloseBlock();
}

// The base destructor closes the descriptor; unlike CMapFileClient, no fields are cleared here.
CTeacherBlock::~CTeacherBlock() = default;

bool CTeacherBlock::Create() {
    return OpenBlock(true);
}

bool CTeacherBlock::Attach() {
    return OpenBlock(false);
}

} // namespace voltaria::shell
