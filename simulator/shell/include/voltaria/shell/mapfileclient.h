// The shared block "VLTMap0" of the teacher link: an 812-byte file in the
// user's private runtime folder, mapped into both programs.
//
// The block is mapped only when it is a plain file of this user with mode
// 0600 and exactly 812 bytes: a block made smaller would fault the program
// when a field past its end is touched, and one that another user could
// write is no link of ours. Times are seconds since 1970 as unsigned 32-bit
// values (the layout keeps 32 bits; unsigned, they last until 2106).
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

    bool HasView() const { return view_ != nullptr; }
    // The reason the last open failed (English).
    const std::string& Error() const { return error_; }

    // A 32-bit field; 0 without a view.
    uint32_t U32(std::size_t offset) const;
    void SetU32(std::size_t offset, uint32_t value);
    // A path field, copied once: nothing (why in `why`) when it holds no
    // terminating zero within its 260 bytes or is empty.
    std::optional<std::string> PathField(std::size_t offset, std::string* why = nullptr) const;
    // Writes a path field, zero-filled; false (field untouched) when the
    // path is longer than 259 bytes or holds a zero byte.
    bool SetPathField(std::size_t offset, std::string_view path);
    void ClearPathField(std::size_t offset);
    bool PathFieldEmpty(std::size_t offset) const { return !view_ || view_[offset] == 0; }

protected:
    // Maps the block file; with `create`, makes it (or a fresh one in place
    // of one that is not valid).
    bool Map(bool create);
    void Unmap();

    unsigned char* view_ = nullptr;
    std::string error_;
    // Whether the failure was in mapping (size, mmap) rather than opening.
    bool mapFailed_ = false;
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
    // Clears the student's window and program path, and unmaps.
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
    void Detach() { Unmap(); }
};

} // namespace voltaria::shell
