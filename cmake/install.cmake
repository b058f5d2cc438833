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

# Public headers, by pattern, so that new public headers come along; the internals are
# the *_internal.h files.
foreach(dir ruv ogl panel)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
          FILES_MATCHING PATTERN "*.h" PATTERN "*_internal.h" EXCLUDE)
endforeach()

# The lighting demo and its default shader pair (and the lessons' pairs when present).
# It reads the pair from its working directory: users copy them somewhere to edit.
if(TARGET lighting_demo)
  install(TARGETS lighting_demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  list(APPEND ogl_installed_programs ${CMAKE_INSTALL_BINDIR}/lighting_demo)
endif()
install(FILES demo/vertex.txt demo/fragment.txt DESTINATION ${ogl_data_dir}/demo)
# The glob is looked at again by every build, so a lessons folder that appears later
# is picked up.
file(GLOB lessons CONFIGURE_DEPENDS LIST_DIRECTORIES true ${PROJECT_SOURCE_DIR}/demo/lessons)
if(lessons)
  install(DIRECTORY demo/lessons DESTINATION ${ogl_data_dir}/demo)
endif()

# The example programs (every executable examples/ defines) and their sources. Installed
# they carry the toolkit's prefix, ogl-scene-viewer for scene_viewer, so that they cannot
# collide with another package's programs; the build tree keeps the plain names.
if(OGL_BUILD_EXAMPLES)
  get_property(example_targets DIRECTORY ${PROJECT_SOURCE_DIR}/examples PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${example_targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      string(REPLACE "_" "-" installed ogl-${target})
      install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${installed})
      list(APPEND ogl_installed_programs ${CMAKE_INSTALL_BINDIR}/${installed})
    endif()
  endforeach()
endif()
file(GLOB example_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.cpp
     ${PROJECT_SOURCE_DIR}/examples/*.h)
install(FILES ${example_sources} DESTINATION ${ogl_doc_dir}/examples)

# The README, the pictures and pages it links to, and the copyright file. The README
# links the lessons as demo/lessons/..., which are installed with the demo's data: a
# relative link demo -> ../../ogl/demo beside it makes those links resolve.
install(FILES README.md DESTINATION ${ogl_doc_dir})
install(DIRECTORY docs DESTINATION ${ogl_doc_dir})
install(FILES cmake/copyright DESTINATION ${ogl_doc_dir})
file(RELATIVE_PATH ogl_doc_to_demo /${ogl_doc_dir} /${ogl_data_dir}/demo)
install(CODE "
  set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ogl_doc_dir}/demo\")
  message(STATUS \"Installing: \${link} -> ${ogl_doc_to_demo}\")
  file(REMOVE \"\${link}\")
  file(CREATE_LINK ${ogl_doc_to_demo} \"\${link}\" SYMBOLIC)")

# Stripping (cpack always, `cmake --install --strip` on request): the programs lose
# their symbols and debug information, the archives only their debug information, so
# that they still link. Whatever the build type, the package carries no debug data.
set(ogl_installed_archives)
foreach(target ruv ogl panel)
  list(APPEND ogl_installed_archives ${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:${target}>)
endforeach()
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(file ${ogl_installed_programs})
      execute_process(COMMAND ${CMAKE_STRIP} --strip-unneeded \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${file}\")
    endforeach()
    foreach(file ${ogl_installed_archives})
      execute_process(COMMAND ${CMAKE_STRIP} --strip-debug \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${file}\")
    endforeach()
  endif()")

# find_package(ogl CONFIG): the targets, their dependencies, the version. The static
# archives' users link what they link, so the config finds the CMake package of each
# outside target they name (cmake/dependencies.txt), private ones too.
ogl_dependencies_of("ruv;ogl;panel" cmake ogl_find_dependencies)
list(TRANSFORM ogl_find_dependencies PREPEND "find_dependency(")
list(TRANSFORM ogl_find_dependencies APPEND ")")
string(REPLACE ";" "\n" ogl_find_dependencies "${ogl_find_dependencies}")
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
# The archives are static, so a program needs every library they link, private ones
# too: Requires and Libs name them all (Requires.private would reach only --static
# links). They come from each target's own link libraries: the toolkit's own by their
# file names, the others by the pc column of cmake/dependencies.txt (a module name, or a
# linker flag such as -pthread); a target with no row stops the configure here rather
# than breaking users' links.
function(ogl_pc_link target requires_var libs_var)
  get_target_property(links ${target} LINK_LIBRARIES)
  if(NOT links)
    set(links)
  endif()
  set(requires)
  set(libs)
  foreach(link ${links})
    if(link MATCHES "^(ogl::)?(ruv|ogl)$")
      set(value ${CMAKE_MATCH_2})
    elseif(link MATCHES "^(ogl::)?panel$")
      set(value ogl-panel)
    else()
      ogl_dependency(${link} pc value)
    endif()
    if(value MATCHES "^-")
      list(APPEND libs ${value})
    elseif(NOT value STREQUAL "-")
      list(APPEND requires ${value})
    endif()
  endforeach()
  string(REPLACE ";" " " requires "${requires}")
  string(REPLACE ";" " " libs "${libs}")
  if(libs)
    set(libs " ${libs}")  # after the archive's own -l
  endif()
  set(${requires_var} "${requires}" PARENT_SCOPE)
  set(${libs_var} "${libs}" PARENT_SCOPE)
endfunction()
file(RELATIVE_PATH ogl_pc_to_prefix /${ogl_pkgconfig_dir} /)
foreach(pc ogl ruv ogl-panel)
  string(REPLACE "ogl-" "" target ${pc})
  ogl_pc_link(${target} pc_requires pc_libs)
  configure_file(cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc DESTINATION ${ogl_pkgconfig_dir})
endforeach()

# The Debian package: `cpack` in the build folder writes ogl_<version>_<arch>.deb.
# Depends comes from the programs' shared libraries (dpkg-shlibdeps), plus the run
# package of OpenGL::GL, which GLU and GLUT draw through and which shlibdeps cannot see
# (the programs link GLVND's libOpenGL). Building against the package needs the build
# packages of what the libraries link, and pkg-config for the .pc files. Both come from
# cmake/dependencies.txt.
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
ogl_dependency(OpenGL::GL run CPACK_DEBIAN_PACKAGE_DEPENDS)
ogl_dependencies_of("ruv;ogl;panel" build ogl_deb_recommends)
list(TRANSFORM ogl_deb_recommends REPLACE "^\\((.*)\\)$" "\\1")
list(APPEND ogl_deb_recommends pkg-config)
list(REMOVE_DUPLICATES ogl_deb_recommends)
string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS "${ogl_deb_recommends}")
set(CPACK_STRIP_FILES ON)
include(CPack)
