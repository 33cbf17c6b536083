// Export and calling-convention macros shared by every public header.
#pragma once

#if defined(_WIN32)
#define SBREP_API __declspec(dllexport)
#define SBREP_STDCALL __stdcall
#else
#define SBREP_API __attribute__((visibility("default")))
#define SBREP_STDCALL
#endif
