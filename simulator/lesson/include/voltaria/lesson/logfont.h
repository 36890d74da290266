// The stored description of a font: the 60-byte record lesson files keep for
// text and button fonts, field for field as the original system's font
// description. Windows draw from it; the lesson core only keeps, scales and
// stores it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#pragma pack(push, 1)
struct LogFontA {
    int32_t height = 0; // negative: character height in pixels
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = 400;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    char faceName[32] = {};

    std::string FaceName() const { return std::string(faceName, strnlen(faceName, sizeof faceName)); }
    void SetFaceName(std::string_view name) {
        std::memset(faceName, 0, sizeof faceName);
        if (!name.empty()) {
            std::memcpy(faceName, name.data(), std::min(name.size(), sizeof faceName - 1));
        }
    }
    friend bool operator==(const LogFontA& a, const LogFontA& b) {
        return std::memcmp(&a, &b, sizeof(LogFontA)) == 0;
    }
};
#pragma pack(pop)
static_assert(sizeof(LogFontA) == 60);

namespace voltaria::lesson {
// The font of a new text control and the caption font of a new button:
// 16-pixel "Arial", normal weight.
LogFontA DefaultControlFont();
} // namespace voltaria::lesson
