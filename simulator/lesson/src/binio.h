// Little-endian packed records of the lesson file.
//
// Writing builds each record in a byte buffer and puts it on the device at
// the current position. Reading works on the whole file held in memory: every
// access is checked against the file's size and a damaged file raises
// FormatError with a sentence saying what is wrong, so nothing is ever read or
// allocated beyond what the file holds.
#pragma once

#include <QByteArray>
#include <QIODevice>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace voltaria::lesson::detail {

class FormatError : public std::runtime_error {
public:
    explicit FormatError(const std::string& reason) : std::runtime_error(reason) {}
};

// A fixed-size record being filled; unset bytes stay zero.
class Record {
public:
    explicit Record(int size) : bytes_(size, '\0') {}

    void U8(int at, uint8_t v) { bytes_[at] = static_cast<char>(v); }
    void U16(int at, uint16_t v) {
        for (int i = 0; i < 2; ++i) {
            bytes_[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    }
    void U32(int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes_[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    }
    void I32(int at, int32_t v) { U32(at, static_cast<uint32_t>(v)); }
    void F64(int at, double v) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i) {
            bytes_[at + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
        }
    }
    void Raw(int at, const void* data, int size) {
        if (size > 0) {
            std::memcpy(bytes_.data() + at, data, static_cast<size_t>(size));
        }
    }
    // A NUL-terminated text cut to size - 1 bytes; the rest of the field zero.
    void Text(int at, int size, std::string_view text) {
        const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
        std::memset(bytes_.data() + at, 0, static_cast<size_t>(size));
        if (n > 0) {
            std::memcpy(bytes_.data() + at, text.data(), n);
        }
    }

    const QByteArray& Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// Writes all bytes at the current position; false when the device refuses.
inline bool Put(QIODevice& file, const QByteArray& bytes) {
    return bytes.isEmpty() || file.write(bytes) == bytes.size();
}

// Free texts: the bytes and their NUL, nothing for an empty text.
inline QByteArray FreeTextBytes(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    bytes.append('\0');
    return bytes;
}
inline uint32_t FreeTextLength(const std::string& text) {
    return text.empty() ? 0u : static_cast<uint32_t>(text.size() + 1);
}

// Checked reading of the file held in memory.
class Input {
public:
    explicit Input(const QByteArray& bytes) : bytes_(bytes) {}

    qint64 Size() const { return bytes_.size(); }

    // Throws unless [at, at + size) lies inside the file.
    void Need(qint64 at, qint64 size, const char* what) const {
        if (at < 0 || size < 0 || at > Size() || size > Size() - at) {
            throw FormatError(std::string(what) + " lies outside the file");
        }
    }
    const unsigned char* At(qint64 at, qint64 size, const char* what) const {
        Need(at, size, what);
        return reinterpret_cast<const unsigned char*>(bytes_.constData()) + at;
    }
    uint8_t U8(qint64 at, const char* what) const { return *At(at, 1, what); }
    uint16_t U16(qint64 at, const char* what) const {
        const unsigned char* p = At(at, 2, what);
        return static_cast<uint16_t>(p[0] | (p[1] << 8));
    }
    uint32_t U32(qint64 at, const char* what) const {
        const unsigned char* p = At(at, 4, what);
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    }
    int32_t I32(qint64 at, const char* what) const { return static_cast<int32_t>(U32(at, what)); }
    int16_t I16(qint64 at, const char* what) const { return static_cast<int16_t>(U16(at, what)); }
    double F64(qint64 at, const char* what) const {
        const unsigned char* p = At(at, 8, what);
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) {
            bits |= static_cast<uint64_t>(p[i]) << (8 * i);
        }
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    // A text in a fixed field of `size` bytes, which must hold its NUL.
    std::string Text(qint64 at, int size, const char* what) const {
        const unsigned char* p = At(at, size, what);
        const void* nul = std::memchr(p, 0, static_cast<size_t>(size));
        if (!nul) {
            throw FormatError(std::string(what) + " has no terminating zero");
        }
        return std::string(reinterpret_cast<const char*>(p),
                           static_cast<const unsigned char*>(nul) - p);
    }
    // A free text of `length` bytes whose last byte is its NUL (0: none). A
    // text with an earlier zero keeps the part before it.
    std::string FreeText(qint64 at, uint32_t length, const char* what) const {
        if (length == 0) {
            return {};
        }
        const unsigned char* p = At(at, length, what);
        if (p[length - 1] != 0) {
            throw FormatError(std::string(what) + " has no terminating zero");
        }
        return std::string(reinterpret_cast<const char*>(p));
    }

    const QByteArray& Bytes() const { return bytes_; }

private:
    const QByteArray& bytes_;
};

} // namespace voltaria::lesson::detail
