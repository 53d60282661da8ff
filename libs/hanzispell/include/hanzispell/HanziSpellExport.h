#pragma once

// HANZISPELL_API marks what the HanziSpell shared library exports: dllexport while the
// library itself is built on Windows, dllimport for its clients there, and default
// visibility elsewhere, where everything else in the library stays hidden.
#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(HANZISPELL_BUILDING)
#define HANZISPELL_API __declspec(dllexport)
#else
#define HANZISPELL_API __declspec(dllimport)
#endif
#else
#define HANZISPELL_API __attribute__((visibility("default")))
#endif
