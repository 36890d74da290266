// The JSON text form of a lesson.
//
// DumpLesson writes every field the lesson file keeps, so that BuildLesson
// on its output writes the same bytes again. BuildLesson also takes the
// authoring form: any field may be left out (it takes the value of a new
// control), components are given by model, terminal point and named values
// and laid out as the editor places them, wires by their two ends and
// grounds by their point. docs/lesson-json.md describes both.
#pragma once

#include "voltaria/platform/screen.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>

class CCompCell;
class CVL32EDoc;
class QByteArray;

namespace odctool {

using Json = nlohmann::ordered_json;

// A mistake in a JSON lesson: `where` is the place in the document
// ("controls[2].components[1].values"), empty for the whole document.
class JsonLessonError : public std::runtime_error {
public:
    JsonLessonError(std::string where, const std::string& what)
        : std::runtime_error(what), where(std::move(where)) {}
    std::string where;
};

// The document as JSON (texts decoded from Windows-1252 to UTF-8). With the
// bytes of the file it was read from, circuits list their cells as the file
// stores them (a read lays them out again); without, as the document holds
// them.
Json DumpLesson(const CVL32EDoc& doc, const QByteArray* fileBytes = nullptr);

// The JSON text as dump writes it: two-space indents, lists of numbers and
// texts on one line.
std::string PrettyJson(const Json& lesson);

// The design size the JSON lesson asks for (640 x 480 when it names none);
// the logical screen must be set to it before the document is made.
voltaria::platform::ScreenSize DesignOfJson(const Json& lesson);

// Fills an empty document made for the design size. Throws JsonLessonError.
void BuildLesson(const Json& lesson, CVL32EDoc& doc);

// Parses JSON text; a syntax error throws JsonLessonError naming the line
// and column.
Json ParseJsonText(const std::string& text);

// The authoring form's component names and values, for the edit command:
// the model of a name ("resistor") or id, the name docs use for a model id,
// and the named values of a component (`values` as a "values" object of the
// authoring form) written into its data block. Both throw JsonLessonError.
uint32_t AuthoringModel(const Json& value, const std::string& path);
const char* AuthoringModelName(uint32_t id);
void AuthoringValues(CCompCell& cell, const Json& values, const std::string& path);

} // namespace odctool
