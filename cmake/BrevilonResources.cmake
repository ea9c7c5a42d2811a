# brevilon_add_resources(<target> FUNCTION <ns::Name> [MODULE] ENTRIES "TYPE|NAME|PATH" ...)
# Builds a static library holding the listed files as a resource table.
# NAME is a name or "#<number>". With MODULE the table is also the one that
# brevilon::sys::ModuleResources() returns.
function(brevilon_add_resources target)
  cmake_parse_arguments(ARG "MODULE" "FUNCTION" "ENTRIES" ${ARGN})
  set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}.cpp)
  set(lines "")
  set(deps "")
  foreach(entry IN LISTS ARG_ENTRIES)
    string(REPLACE "|" ";" parts "${entry}")
    list(LENGTH parts n)
    if(NOT n EQUAL 3)
      message(FATAL_ERROR "resource entry '${entry}' is not TYPE|NAME|PATH")
    endif()
    list(GET parts 0 type)
    list(GET parts 1 name)
    list(GET parts 2 path)
    if(NOT IS_ABSOLUTE "${path}")
      set(path ${CMAKE_CURRENT_SOURCE_DIR}/${path})
    endif()
    string(APPEND lines "${type}\t${name}\t${path}\n")
    list(APPEND deps ${path})
  endforeach()
  file(GENERATE OUTPUT ${manifest} CONTENT "${lines}")
  set(module_flag "")
  if(ARG_MODULE)
    set(module_flag --module)
  endif()
  add_custom_command(
    OUTPUT ${output}
    COMMAND embed_resources ${manifest} ${output} ${ARG_FUNCTION} ${module_flag}
    DEPENDS embed_resources ${manifest} ${deps}
    COMMENT "Embedding resources of ${target}"
    VERBATIM)
  add_library(${target} STATIC ${output})
  target_link_libraries(${target} PUBLIC brevilon_sys_resources)
endfunction()
