// Reporting hooks of the arithmetic core.
//
// The numeric classes sit below every other library, so they cannot show a
// message box themselves. They report through these two hooks, which the
// platform layer points at its message interface when it is loaded. Until
// then the texts go to standard error.
#pragma once

#include "voltaria/export.h"

namespace voltaria {

using WarningHook = void (*)(const char* text);
using InternalErrorHook = void (*)(const char* text);

// Installs the hooks; a null pointer restores the standard-error fallback.
VOLTCOMMON_API void SetDiagnosticHooks(WarningHook warning, InternalErrorHook internalError);

// A problem the program survives (a singular matrix): shown, then work goes on.
VOLTCOMMON_API void ReportWarning(const char* text);

// A violated precondition: shown, then the program ends at once. The hook may
// throw instead of ending (the test message sink does), so callers must not
// rely on anything after this call.
[[noreturn]] VOLTCOMMON_API void ReportInternalError(const char* text);

} // namespace voltaria
