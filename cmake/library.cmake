# ogl_library(name sources...): one of the toolkit's static libraries, built from the
# sources its folder's CMakeLists.txt lists. The build tree and an installed toolkit
# both offer it as ogl::<name>. A .cpp in the folder that is not listed stops the
# configure, so that a new file cannot silently stay out of its library.
function(ogl_library name)
  add_library(${name} STATIC ${ARGN})
  add_library(ogl::${name} ALIAS ${name})
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)
  # Installed archives may end up in a user's shared library.
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)

  file(GLOB present RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(REMOVE_ITEM present ${ARGN})
  if(present)
    message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: ${present} not listed among the sources of ${name}")
  endif()
endfunction()
