# expat for the Windows build: Debian's source package of the version the
# native build links, which scripts/setup.sh fetches into build/deps/expat,
# built here with the same cross toolchain and linked statically, so that the
# DLL parses with the code the native tests run and needs no expat DLL.
# Defines the target sbrep_expat.
#
# One compile option differs from Debian's: the DLL's expat is built without
# DTD support (XML_DTD), which the native libexpat1 has. The module stops the
# parse at the start of a DOCTYPE, before anything in it is read, so no source
# reaches the code that support adds; what is left of it on every other source
# is the count of bytes against entity expansion, a float division of 64-bit
# counts for every token, which in 32-bit code took a sixth of the DLL's time
# per call and can refuse nothing here: a source holds at most 2 MiB and, with
# no DTD, no entity that expands. The one other difference is expat's answer
# for a text of one byte (without XML_DTD "unclosed token" for every byte),
# and such a text is refused by the module's own checks (no document element)
# before expat's reason is used. bench/README.md has the measurements.
include(ExternalProject)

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
    # assertions kept (no NDEBUG), as in the native libexpat1.
    -DCMAKE_BUILD_TYPE=None
    -DCMAKE_C_FLAGS=-O2
    -DCMAKE_INSTALL_PREFIX=<INSTALL_DIR>
    -DEXPAT_SHARED_LIBS=OFF
    -DEXPAT_BUILD_TOOLS=OFF
    -DEXPAT_BUILD_EXAMPLES=OFF
    -DEXPAT_BUILD_TESTS=OFF
    -DEXPAT_BUILD_DOCS=OFF
    -DEXPAT_BUILD_PKGCONFIG=OFF
    # No DTD support (above). Debian's security patches test `XML_DTD == 1`,
    # which holds for none of their code without the macro.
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
