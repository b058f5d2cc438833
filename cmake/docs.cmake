# The reference, built from the public headers' comments by doxygen into
# build/docs/html (index.html): `cmake --build build --target docs`. Only when doxygen
# is installed (scripts/setup test); without it the target is absent and the rest
# builds as before. A warning, such as an undocumented public declaration, fails it.
find_package(Doxygen QUIET)
if(DOXYGEN_FOUND)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/Doxyfile.in ${PROJECT_BINARY_DIR}/Doxyfile @ONLY)
  add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E remove_directory ${PROJECT_BINARY_DIR}/docs/html
    COMMAND ${DOXYGEN_EXECUTABLE} ${PROJECT_BINARY_DIR}/Doxyfile
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    COMMENT "Building the reference in ${PROJECT_BINARY_DIR}/docs/html"
    VERBATIM)
elseif(ogl_top_level)
  message(STATUS "doxygen not found: no docs target (scripts/setup test installs it)")
endif()
