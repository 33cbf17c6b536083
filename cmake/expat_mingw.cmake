# expat for the Windows build: Debian's source package of the version the
# native build links, which scripts/setup.sh fetches into build/deps/expat,
# built here with the same cross toolchain and linked statically, so that the
# DLL parses with the code the native tests run and needs no expat DLL.
# Defines the target sbrep_expat.
#
# Built with Debian's compile options, DTD support (XML_DTD) included as in the
# native libexpat1: Debian's security patches to 2.5.0 call code of that
# support from the rest of the parser (since 2.5.0-1+deb12u6 the parser does
# not link without it), and with the same options both builds refuse every
# source for the same reason. Debian configures expat with autotools, which
# define XML_DTD as 1, and its patches test `XML_DTD == 1`; expat's CMake
# defines the macro empty, so it is given here as autotools gives it and
# CMake's own switch stays off.
include(ExternalProject)
list(JOIN SBREP_TARGET_OPTIONS " " expat_target_options)

set(SBREP_EXPAT_SOURCE_DIR ${PROJECT_SOURCE_DIR}/build/deps/expat
    CACHE PATH "Debian's expat source package, unpacked (scripts/setup.sh fetches it)")
if(NOT EXISTS ${SBREP_EXPAT_SOURCE_DIR}/expat/CMakeLists.txt)
  message(FATAL_ERROR "No expat source in ${SBREP_EXPAT_SOURCE_DIR}: run scripts/setup.sh, "
                      "which fetches Debian's source package of the installed libexpat1")
endif()
file(STRINGS ${SBREP_EXPAT_SOURCE_DIR}/debian/changelog expat_release LIMIT_COUNT 1)
message(STATUS "expat for the Windows build: ${expat_release}")

set(expat_prefix ${CMAKE_CURRENT_BINARY_DIR}/expat)
set(expat_archive ${expat_prefix}/lib/libexpat.a)
ExternalProject_Add(sbrep_expat_build
  SOURCE_DIR ${SBREP_EXPAT_SOURCE_DIR}/expat
  PREFIX ${CMAKE_CURRENT_BINARY_DIR}/expat-build
  INSTALL_DIR ${expat_prefix}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
    # Debian's flags as far as the cross toolchain has them: -O2 and expat's
    # assertions kept (no NDEBUG), as in the native libexpat1; with the
    # toolchain's target options (SSE2, cmake/mingw-i686.cmake). Its functions
    # start on 64-byte boundaries, so that where its hot loops fall in the DLL
    # no longer moves with the size of the module's own code (a few hundred
    # bytes of it moved the DLL's parse by 4 %).
    -DCMAKE_BUILD_TYPE=None
    "-DCMAKE_C_FLAGS=${expat_target_options} -O2 -DXML_DTD=1 -falign-functions=64"
    -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    -DEXPAT_SHARED_LIBS=OFF
    -DEXPAT_BUILD_TOOLS=OFF
    -DEXPAT_BUILD_EXAMPLES=OFF
    -DEXPAT_BUILD_TESTS=OFF
    -DEXPAT_BUILD_DOCS=OFF
    -DEXPAT_BUILD_PKGCONFIG=OFF
    # XML_DTD is in the flags above (as autotools defines it).
    -DEXPAT_DTD=OFF
  BUILD_BYPRODUCTS ${expat_archive})
# Configured and built again when setup.sh has fetched another version.
ExternalProject_Add_StepDependencies(sbrep_expat_build configure
                                     ${SBREP_EXPAT_SOURCE_DIR}/debian/changelog)

# The headers are installed at build time; the folder must exist for CMake now.
file(MAKE_DIRECTORY ${expat_prefix}/include)
add_library(sbrep_expat STATIC IMPORTED GLOBAL)
set_target_properties(sbrep_expat PROPERTIES
  IMPORTED_LOCATION ${expat_archive}
  INTERFACE_INCLUDE_DIRECTORIES ${expat_prefix}/include
  # expat's header declares its functions for a DLL unless told it is linked in.
  INTERFACE_COMPILE_DEFINITIONS XML_STATIC)
add_dependencies(sbrep_expat sbrep_expat_build)
