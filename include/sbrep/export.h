/* Export and calling-convention macros shared by every public header; valid C
 * and C++.
 *
 * SBREP_API marks what the module exports. While the module itself is compiled
 * (SBREP_BUILDING_MODULE defined by its build) it exports; for every program
 * that includes the headers to call the module it imports from sbrep.dll,
 * except in a program that defines SBREP_DYNAMIC_LOAD: one that links no
 * import library and finds the exports with LoadLibrary and GetProcAddress
 * (it then uses only the inline parts of the C++ headers).
 * SBREP_STDCALL is the standard Windows calling convention of the C entry
 * points (nothing natively). */
#ifndef SBREP_EXPORT_H
#define SBREP_EXPORT_H

#if defined(_WIN32)
#if defined(SBREP_BUILDING_MODULE)
#define SBREP_API __declspec(dllexport)
#elif defined(SBREP_DYNAMIC_LOAD)
#define SBREP_API
#else
#define SBREP_API __declspec(dllimport)
#endif
#define SBREP_STDCALL __stdcall
#else
#define SBREP_API __attribute__((visibility("default")))
#define SBREP_STDCALL
#endif

#endif /* SBREP_EXPORT_H */
