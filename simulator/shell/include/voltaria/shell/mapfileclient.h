// The shared block "VLTMap0" of the teacher link: an 812-byte file in the
// user's private runtime folder that both programs open.
//
// The block is opened only when it is a plain file of this user with mode
// 0600 and exactly 812 bytes: one that another user could write is no link
// of ours. It is read and written with plain file calls, never mapped, and
// every access checks its size first: the other program may cut it short
// or grow it at any moment (re-creating it with truncation, say), and such a
// block is refused, where a mapping would fault the program at the first
// touch past the file's end. Times are seconds since 1970 as unsigned
// 32-bit values (the layout keeps 32 bits; unsigned, they last until 2106).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace voltaria::shell {

// The block file's path in the runtime folder; nothing when that folder is
// not safe (why in `error`).
std::optional<std::filesystem::path> TeacherBlockPath(std::string* error = nullptr);

// The current time as the block keeps it.
uint32_t BlockTimeNow();

// A mapped block and its fields.
class CBlockView {
public:
    CBlockView() = default;
    virtual ~CBlockView();
    CBlockView(const CBlockView&) = delete;
    CBlockView& operator=(const CBlockView&) = delete;

    // Whether the block is open and of the right size now; a block of the
    // wrong size is neither read (fields read as 0 or empty) nor written.
    bool HasView() const;
    // The reason the last open failed (English).
    const std::string& Error() const { return error_; }

    // A 32-bit field; 0 without a view.
    uint32_t U32(std::size_t offset) const;
    // False (nothing written) without a view.
    bool SetU32(std::size_t offset, uint32_t value);
    // A path field, copied once: nothing (why in `why`) when it holds no
    // terminating zero within its 260 bytes or is empty.
    std::optional<std::string> PathField(std::size_t offset, std::string* why = nullptr) const;
    // Writes a path field, zero-filled; false (field untouched) when the
    // path is longer than 259 bytes or holds a zero byte.
    bool SetPathField(std::size_t offset, std::string_view path);
    void ClearPathField(std::size_t offset);
    bool PathFieldEmpty(std::size_t offset) const;

protected:
    // Opens the block file; with `create`, makes it (or a fresh one in
    // place of one that is not valid).
    bool OpenBlock(bool create);
    void CloseBlock();

    std::string error_;
    // Whether the last open failed on the block's size rather than on the
    // file itself.
    bool wrongSize_ = false;

private:
    bool Read(std::size_t offset, void* bytes, std::size_t size) const;
    bool Write(std::size_t offset, const void* bytes, std::size_t size);

    int fd_ = -1;
};

// The student's side of the block.
class CMapFileClient : public CBlockView {
public:
    CMapFileClient();
    ~CMapFileClient() override;

    // Opens the existing block. On failure shows "CMapFileClient:Can't open
    // maping!" (no block, or not one of ours) or "CMapFileClient:Can't map
    // view!" (the wrong size) and stays without a view.
    bool Open();
    // Clears the student's window and program path, and closes the block.
    void Close();
    const std::string& Name() const { return name_; }

private:
    std::string name_;
};

// The teacher's side: makes the block (teacher programs and tests).
class CTeacherBlock : public CBlockView {
public:
    ~CTeacherBlock() override;
    // Makes the block, or opens the valid one that is there; a file in its
    // place that is not a valid block is replaced.
    bool Create();
    // Opens the existing block without changing it.
    bool Attach();
    void Detach() { CloseBlock(); }
};

} // namespace voltaria::shell
