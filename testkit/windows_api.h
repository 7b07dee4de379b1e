// Windows' own interface for the tests built for Windows, without the min
// and max macros that would break std::min and std::max.
#ifndef TINTORA_TESTKIT_WINDOWS_API_H
#define TINTORA_TESTKIT_WINDOWS_API_H

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#endif  // TINTORA_TESTKIT_WINDOWS_API_H
