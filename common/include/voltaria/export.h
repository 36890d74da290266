/*
 * Exports marked symbols while the library builds; otherwise expands to nothing.
 */
#pragma once

#if defined(VOLTCOMMON_BUILDING)
#define VOLTCOMMON_API __attribute__((visibility("default")))
#else
#define VOLTCOMMON_API
#endif
