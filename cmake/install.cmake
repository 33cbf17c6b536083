# What the build hands to integrators: the version resource of the Windows
# files, the import library a C caller links, and the install rules with the
# CMake package and the pkg-config file. Included once from the top level,
# after the targets sbrep_library and sbrep_tool exist.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The copyright line of LICENSE, also the version resource's LegalCopyright.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE SBREP_COPYRIGHT LIMIT_COUNT 1)

if(WIN32)
  enable_language(RC)
  function(sbrep_version_resource target file_name file_type description)
    set(SBREP_RC_FILE_NAME ${file_name})
    set(SBREP_RC_FILE_TYPE ${file_type})
    set(SBREP_RC_DESCRIPTION ${description})
    get_filename_component(SBREP_RC_INTERNAL_NAME ${file_name} NAME_WE)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${PROJECT_SOURCE_DIR}/LICENSE)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in
                   ${PROJECT_BINARY_DIR}/version/${file_name}.rc @ONLY)
    target_sources(${target} PRIVATE ${PROJECT_BINARY_DIR}/version/${file_name}.rc)
  endfunction()
  sbrep_version_resource(sbrep_library sbrep.dll VFT_DLL
                         "Quillmark monthly statements export and settings module")
  sbrep_version_resource(sbrep_tool sbrep.exe VFT_APP
                         "Quillmark monthly statements export and settings tool")

  # The linker's own import library names the stdcall entry points without
  # their decoration (--kill-at), so a caller's reference to SetSBRepData@12
  # finds nothing in it. The one made from sbrep.def maps the decorated
  # symbols to the undecorated names the DLL exports; it replaces the linker's.
  find_program(SBREP_DLLTOOL NAMES ${CMAKE_C_COMPILER_TARGET}-dlltool i686-w64-mingw32-dlltool
               REQUIRED)
  add_custom_command(TARGET sbrep_library POST_BUILD
    COMMAND ${SBREP_DLLTOOL} --kill-at --def ${PROJECT_SOURCE_DIR}/cmake/sbrep.def
            --dllname sbrep.dll --output-lib $<TARGET_LINKER_FILE:sbrep_library>
    COMMENT "Import library of sbrep.dll from sbrep.def"
    VERBATIM)
  set_property(TARGET sbrep_library APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/sbrep.def)
endif()

# ---- Install rules -----------------------------------------------------------
#
#   include/sbrep/*.h                  the public headers
#   natively: lib/libsbrep.so.<major>  (SONAME; libsbrep.so for the linker), bin/sbrep,
#             lib/cmake/sbrep/         the CMake package: find_package(sbrep) -> sbrep::sbrep
#             lib/pkgconfig/sbrep.pc, share/man/man1/sbrep.1,
#             share/bash-completion/completions/sbrep
#   Windows:  bin/sbrep.dll, bin/sbrep.exe, lib/libsbrep.dll.a, lib/sbrep.def
target_include_directories(sbrep_library INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/sbrep DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        FILES_MATCHING PATTERN "*.h")
install(TARGETS sbrep_tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

if(WIN32)
  install(TARGETS sbrep_library RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/sbrep.def DESTINATION ${CMAKE_INSTALL_LIBDIR})
else()
  # Exactly the API, versioned (cmake/libsbrep.map).
  target_link_options(sbrep_library PRIVATE
                      LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/libsbrep.map)
  set_property(TARGET sbrep_library APPEND PROPERTY LINK_DEPENDS
               ${PROJECT_SOURCE_DIR}/cmake/libsbrep.map)
  set_target_properties(sbrep_library PROPERTIES VERSION ${PROJECT_VERSION}
                        SOVERSION ${PROJECT_VERSION_MAJOR} EXPORT_NAME sbrep)
  install(TARGETS sbrep_library EXPORT sbrepTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/sbrep)
  install(EXPORT sbrepTargets NAMESPACE sbrep:: DESTINATION ${config_dir})
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/sbrepConfig.cmake.in
    ${PROJECT_BINARY_DIR}/package/sbrepConfig.cmake INSTALL_DESTINATION ${config_dir})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/sbrepConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/package/sbrepConfig.cmake
          ${PROJECT_BINARY_DIR}/package/sbrepConfigVersion.cmake DESTINATION ${config_dir})

  file(RELATIVE_PATH SBREP_PC_PREFIX_FROM_PC_DIR ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig
       ${CMAKE_INSTALL_PREFIX})
  string(REGEX REPLACE "/$" "" SBREP_PC_PREFIX_FROM_PC_DIR "${SBREP_PC_PREFIX_FROM_PC_DIR}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/sbrep.pc.in ${PROJECT_BINARY_DIR}/package/sbrep.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/package/sbrep.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  install(FILES ${PROJECT_SOURCE_DIR}/man/sbrep.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/src/tool/cli/sbrep.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME sbrep)
endif()
