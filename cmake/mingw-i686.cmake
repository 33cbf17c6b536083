# Cross-compiling the 32-bit Windows DLL with Debian's mingw-w64 toolchain.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# Code for processors with SSE2: the DLL, the tool and the expat linked into
# them. Every Windows the module runs on requires SSE2 (Windows 8 and later do
# not install without it; Windows 7's updates since March 2018 need it), so the
# options ask nothing new of the suite's machines. Floating-point maths then
# runs in SSE registers, each operation rounded to its type as in the native
# x86-64 build, instead of on the x87 unit. It is for expat's count against
# entity expansion, a float quotient of two 64-bit counts for every token:
# without SSE each count reaches the x87 conversion as two 32-bit stores, which
# the processor cannot forward to the one 64-bit load that follows, a stall
# each time; with SSE, as one 64-bit store. The module's own code has no
# floating point. GCC realigns the stack where SSE needs it (-mstackrealign is
# the default with SSE on this target): 32-bit Windows keeps only four bytes of
# alignment. The project adds the options to its own and hands them to expat's
# build (cmake/expat_mingw.cmake).
set(SBREP_TARGET_OPTIONS -msse2 -mfpmath=sse)
