/*
 * Gives declarations default visibility under VOLTPLATFORM_BUILDING; otherwise VOLTPLATFORM_API
 * expands to nothing.
 */
#pragma once

#if defined(VOLTPLATFORM_BUILDING)
#define VOLTPLATFORM_API __attribute__((visibility("default")))
#else
#define VOLTPLATFORM_API
#endif
