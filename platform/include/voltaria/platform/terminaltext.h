// Texts for a terminal or a log.
//
// Names and texts come from lessons and scripts that anyone may have
// written; printed raw, an escape sequence in one would rewrite the
// reader's terminal. Every text the programs print for people goes through
// Printable first.
#pragma once

#include "voltaria/platform/export.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace voltaria::platform {

// `utf8` with everything that is not printable written as an escape:
// control characters (C0, DEL, C1) and bytes that are not UTF-8 as \xHH,
// other invisible format characters (direction overrides, zero-width
// marks; the soft hyphen stays) as \u{XXXX}. Newlines and tabs stay with
// `keepLayout` (messages of several lines, tables).
VOLTPLATFORM_API std::string Printable(std::string_view utf8, bool keepLayout = false);

// Where the first byte that is not part of well-formed UTF-8 lies (overlong
// forms and surrogates are not), or npos.
VOLTPLATFORM_API std::size_t FindNonUtf8(std::string_view text);

// A JSON text with the characters that JSON may carry raw but a terminal
// would act on (DEL and the C1 controls) written as \u escapes instead;
// the text means the same to any JSON reader.
VOLTPLATFORM_API std::string JsonForTerminal(std::string_view json);

} // namespace voltaria::platform
