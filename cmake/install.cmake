# What `cmake --install` puts where, the package config that find_package(ogl) reads,
# the pkg-config files, and the Debian package that cpack makes from the same rules.
include(CMakePackageConfigHelpers)

set(ogl_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/ogl)
set(ogl_pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(ogl_data_dir ${CMAKE_INSTALL_DATADIR}/ogl)  # demo/CMakeLists.txt tells the demo where its pair is
set(ogl_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/ogl)

# The libraries, exported as ogl::ruv, ogl::ogl and ogl::panel.
install(TARGETS ruv ogl panel EXPORT oglTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# Public headers. ruv/ and ogl/ go by pattern, so that new public headers come along;
# their internals are the *_internal.h files. The panel's helpers have no such suffix,
# so its public headers are listed: panel.h, the three it includes and the key codes
# its controls receive.
foreach(dir ruv ogl)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
          FILES_MATCHING PATTERN "*.h" PATTERN "*_internal.h" EXCLUDE)
endforeach()
install(FILES panel/panel.h panel/arcball.h panel/list_items.h panel/text_edit.h panel/keys.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/panel)

# The lighting demo and its default shader pair (and the lessons' pairs when present).
# It reads the pair from its working directory: users copy them somewhere to edit.
if(TARGET lighting_demo)
  install(TARGETS lighting_demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES demo/vertex.txt demo/fragment.txt DESTINATION ${ogl_data_dir}/demo)
# The glob is looked at again by every build, so a lessons folder that appears later
# is picked up.
file(GLOB lessons CONFIGURE_DEPENDS LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/demo/lessons)
if(lessons)
  install(DIRECTORY demo/lessons DESTINATION ${ogl_data_dir}/demo)
endif()

# The example programs (every executable examples/ defines) and their sources.
if(OGL_BUILD_EXAMPLES)
  get_property(example_targets DIRECTORY ${PROJECT_SOURCE_DIR}/examples PROPERTY BUILDSYSTEM_TARGETS)
  set(example_programs)
  foreach(target ${example_targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      list(APPEND example_programs ${target})
    endif()
  endforeach()
  install(TARGETS ${example_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
file(GLOB example_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.cpp
     ${PROJECT_SOURCE_DIR}/examples/*.h)
install(FILES ${example_sources} DESTINATION ${ogl_doc_dir}/examples)

# The README and the pictures and pages it links to.
install(FILES README.md DESTINATION ${ogl_doc_dir})
install(DIRECTORY docs DESTINATION ${ogl_doc_dir})

# find_package(ogl CONFIG): the targets, their dependencies, the version.
install(EXPORT oglTargets NAMESPACE ogl:: DESTINATION ${ogl_cmake_dir})
configure_package_config_file(cmake/oglConfig.cmake.in ${PROJECT_BINARY_DIR}/oglConfig.cmake
                              INSTALL_DESTINATION ${ogl_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/oglConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/oglConfig.cmake ${PROJECT_BINARY_DIR}/oglConfigVersion.cmake
        DESTINATION ${ogl_cmake_dir})

# pkg-config. The files find the prefix from their own place, so that they stay right
# under `cmake --install --prefix` and inside the Debian package. The panel's file is
# ogl-panel.pc: panel.pc belongs to the curses panel library.
file(RELATIVE_PATH ogl_pc_to_prefix /${ogl_pkgconfig_dir} /)
foreach(pc ogl ruv ogl-panel)
  configure_file(cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc DESTINATION ${ogl_pkgconfig_dir})
endforeach()

# The Debian package: `cpack` in the build folder writes ogl_<version>_<arch>.deb.
# Depends comes from the programs' shared libraries (dpkg-shlibdeps), plus libgl1, which
# GLU and GLUT draw through; building against the package needs the -dev packages.
set(OGL_PACKAGE_CONTACT "ogl toolkit developers" CACHE STRING "Maintainer of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ogl)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${OGL_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "OpenGL toolkit and GLSL per-pixel lighting demo")
set(CPACK_PACKAGE_DESCRIPTION
    "Static libraries, headers, CMake and pkg-config files of a small C++ OpenGL\ntoolkit (ruv maths and camera, ogl GL utilities and application framework,\npanel control panel), its GLSL lighting demo with the default shader pair,\nand example programs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libglut-dev, libglew-dev, libglu1-mesa-dev, libgl-dev, pkg-config")
include(CPack)
