# Which way the libraries may depend on each other. The tone generator and the
# effect DSPs are plain signal processing: they link the value helpers and the
# system services, never the GUI framework (and through it cairo and PNG),
# never the effect unit. Configuring fails as soon as a link, direct or
# inherited, runs the wrong way.

# All targets `target` links, directly or through the link interfaces of
# what it links.
function(brevilon_linked_targets target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(items ${current} ${property})
      if(NOT items)
        continue()
      endif()
      foreach(item IN LISTS items)
        # $<LINK_ONLY:x> names x; other generator expressions and options
        # name no target.
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
        if(TARGET "${item}")
          get_target_property(aliased ${item} ALIASED_TARGET)
          if(aliased)
            set(item ${aliased})
          endif()
          if(NOT item IN_LIST seen)
            list(APPEND seen ${item})
            list(APPEND queue ${item})
          endif()
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# brevilon_check_layering(<target> [FORBID_DIRS <dir>...] [FORBID_TARGETS <target>...]):
# fails when <target> links a target defined below one of the source folders
# (relative to the top of the tree) or one of the named targets.
function(brevilon_check_layering target)
  cmake_parse_arguments(ARG "" "" "FORBID_DIRS;FORBID_TARGETS" ${ARGN})
  if(NOT TARGET ${target})
    return()
  endif()
  brevilon_linked_targets(${target} linked)
  foreach(item IN LISTS linked)
    get_target_property(dir ${item} SOURCE_DIR)
    file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} "${dir}")
    set(wrong "")
    if(item IN_LIST ARG_FORBID_TARGETS)
      set(wrong "${item}")
    endif()
    foreach(forbidden IN LISTS ARG_FORBID_DIRS)
      if(dir STREQUAL forbidden OR dir MATCHES "^${forbidden}/")
        set(wrong "${item} (from ${forbidden}/)")
      endif()
    endforeach()
    if(wrong)
      message(FATAL_ERROR "${target} must not link ${wrong}; it links: ${linked}")
    endif()
  endforeach()
endfunction()

function(brevilon_check_all_layering)
  brevilon_check_layering(brevilon_tonegen FORBID_DIRS framework effects plugin editor effects_editor)
  brevilon_check_layering(brevilon_effect_dsp FORBID_DIRS framework plugin editor effects_editor
                          FORBID_TARGETS brevilon_effects brevilon_effect_exports brevilon_gfx)
  brevilon_check_layering(brevilon_param_value FORBID_DIRS framework effects tonegen plugin editor effects_editor)
endfunction()
