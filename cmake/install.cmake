# What the build hands to integrators: the version resource of the Windows
# files, the import library a C caller links, and the install rules with the
# CMake package and the pkg-config file. Included once from the top level,
# after the targets sbrep_library and sbrep_tool exist.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

if(WIN32)
  enable_language(RC)
  function(sbrep_version_resource target file_name file_type description)
    set(SBREP_RC_FILE_NAME ${file_name})
    set(SBREP_RC_FILE_TYPE ${file_type})
    set(SBREP_RC_DESCRIPTION ${description})
    get_filename_component(SBREP_RC_INTERNAL_NAME ${file_name} NAME_WE)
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
