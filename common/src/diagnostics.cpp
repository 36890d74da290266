#include "voltaria/diagnostics.h"

#include <cstdio>
#include <cstdlib>

namespace voltaria {
namespace {

void StderrWarning(const char* text) { std::fprintf(stderr, "%s\n", text); }
void StderrInternalError(const char* text) { std::fprintf(stderr, "%s\n", text); }

WarningHook g_warning = StderrWarning;
InternalErrorHook g_internalError = StderrInternalError;

} // namespace

void SetDiagnosticHooks(WarningHook warning, InternalErrorHook internalError) {
    g_warning = warning ? warning : StderrWarning;
    g_internalError = internalError ? internalError : StderrInternalError;
}

void ReportWarning(const char* text) { g_warning(text); }

void ReportInternalError(const char* text) {
    g_internalError(text);
    // A hook that returns has shown the text; the program must not go on.
    std::_Exit(EXIT_FAILURE);
}

} // namespace voltaria
