# brevilon_export_only(<target> <version-script>): the shared library exports
# only the symbols the version script lists.
function(brevilon_export_only target script)
  if(NOT IS_ABSOLUTE "${script}")
    set(script ${CMAKE_CURRENT_SOURCE_DIR}/${script})
  endif()
  target_link_options(${target} PRIVATE -Wl,--version-script=${script} -Wl,--exclude-libs,ALL)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()
