// The library's load and unload notifications: every one is accepted. The
// module-level values are prepared and released by the C++ runtime.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD /*reason*/, LPVOID /*reserved*/) {
  return TRUE;
}
