// The fields of the JSON lesson form: reading a value of each kind with the
// place it came from, and writing it back. Every mistake throws
// JsonLessonError naming its place.
#pragma once

#include "lessonjson.h"

#include "voltaria/lesson/logfont.h"
#include "voltmdls/records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

namespace odctool::form {

// Texts: the lesson keeps Windows-1252, the JSON form UTF-8.
std::string Utf8Of(const std::string& bytes);
std::string BytesOf(const std::string& utf8);

// Places in the document: "controls[2].components[1].values".
std::string Key(const std::string& path, const std::string& key);
std::string Item(const std::string& path, size_t index);
[[noreturn]] void Fail(const std::string& where, const std::string& what);

void NeedObject(const Json& value, const std::string& path);
// Refuses fields the object may not have, so that a misspelt name is not
// silently ignored.
void KnownFields(const Json& object, const std::string& path,
                 std::initializer_list<const char*> names);
const Json* FieldOf(const Json& object, const char* name);

int64_t Integer(const Json& value, const std::string& path, int64_t low, int64_t high);
int32_t Int32(const Json& value, const std::string& path);
// A 32-bit field that may be given signed or unsigned (colours, flags).
uint32_t Bits32(const Json& value, const std::string& path);
double Number(const Json& value, const std::string& path);
std::string String(const Json& value, const std::string& path);
// A flag stored as a number: true and false, or the number itself.
int64_t Flag(const Json& value, const std::string& path, int64_t low, int64_t high);
Json FlagJson(int64_t v);

template <size_t N>
std::array<int32_t, N> Ints(const Json& value, const std::string& path, const char* what) {
    if (!value.is_array() || value.size() != N) {
        Fail(path, std::string("expected ") + what);
    }
    std::array<int32_t, N> out{};
    for (size_t i = 0; i < N; ++i) {
        out[i] = Int32(value[i], Item(path, i));
    }
    return out;
}

VRect RectOf(const Json& value, const std::string& path);
Json RectJson(const VRect& r);
// A text in a fixed field of `size` bytes (with its NUL).
std::string FieldText(const Json& value, const std::string& path, size_t size);
std::string FreeText(const Json& value, const std::string& path);
// A name written in UTF-8 as the lesson stores it (Windows-1252 bytes), or
// nothing with what is wrong: a control character, or a character the
// lesson's code page cannot hold (which would become '?' and clash).
std::optional<std::string> NameBytes(const std::string& utf8, std::string* problem);
// A component's or control's name in a fixed field of `size` bytes.
std::string NameText(const Json& value, const std::string& path, size_t size);

// Colours: "#RRGGBB", or the stored value (0x00BBGGRR).
Json ColourJson(int32_t value);
int32_t ColourOf(const Json& value, const std::string& path);

Json FontJson(const LogFontA& f);
LogFontA FontOf(const Json& j, const std::string& path, LogFontA font);

// A value outside the range the reader accepts (lessonlimits.h).
void Check(const std::string& problem, const std::string& path);

} // namespace odctool::form
