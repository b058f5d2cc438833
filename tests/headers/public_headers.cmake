# cmake -DCXX=compiler -DROOT=source tree -DWORK=scratch folder -DHEADERS=a.h;b.h -P this
# Fails when a header in HEADERS includes, directly or not, a header of ours named
# *_internal.h. First makes sure the check sees an internal header that is included.

# Prints the *_internal.h files of ours that a source including header reaches.
function(internal_includes header out)
  string(MAKE_C_IDENTIFIER ${header} stem)
  set(src ${WORK}/${stem}.cpp)
  file(WRITE ${src} "#include \"${header}\"\n")
  execute_process(COMMAND ${CXX} -std=c++17 -MM -I${ROOT} ${src}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE deps ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the preprocessor failed on ${header}:\n${err}")
  endif()
  string(REGEX MATCHALL "[^ \t\r\n\\\\]*_internal\\.h" found "${deps}")
  list(REMOVE_DUPLICATES found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

internal_includes(ogl/event_internal.h seen)
if(NOT seen MATCHES "ogl/event_internal\\.h")
  message(FATAL_ERROR "the check does not see an included internal header")
endif()

foreach(header ${HEADERS})
  internal_includes(${header} found)
  if(found)
    message(SEND_ERROR "${header} pulls in internal headers: ${found}")
  else()
    message(STATUS "${header}: no internal header")
  endif()
endforeach()
