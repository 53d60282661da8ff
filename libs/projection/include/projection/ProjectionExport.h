#ifndef PROJECTION_PROJECTIONEXPORT_H
#define PROJECTION_PROJECTIONEXPORT_H

// PROJECTION_EXPORT marks the library's public class. The library's own build
// defines PROJECTION_BUILDING; clients leave it undefined and import.
#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(PROJECTION_BUILDING)
#define PROJECTION_EXPORT __declspec(dllexport)
#else
#define PROJECTION_EXPORT __declspec(dllimport)
#endif
#elif defined(__GNUC__) || defined(__clang__)
#define PROJECTION_EXPORT __attribute__((visibility("default")))
#else
#define PROJECTION_EXPORT
#endif

#endif
