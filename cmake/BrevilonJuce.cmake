# JUCE modules from Debian's juce-modules-source-data, compiled straight into
# static libraries (one object per module).

set(BREVILON_JUCE_MODULES_DIR /usr/share/juce/modules CACHE PATH "Folder of the JUCE modules")
if(NOT EXISTS ${BREVILON_JUCE_MODULES_DIR}/juce_core/juce_core.h)
  message(FATAL_ERROR "JUCE modules not found in ${BREVILON_JUCE_MODULES_DIR}; run scripts/install-deps")
endif()

# brevilon_add_juce_library(<target> MODULES juce_core ... [DEFINITIONS ...] [SOURCES extra.cpp ...])
function(brevilon_add_juce_library target)
  cmake_parse_arguments(ARG "" "" "MODULES;DEFINITIONS;SOURCES" ${ARGN})
  set(sources ${ARG_SOURCES})
  set(defs)
  foreach(m IN LISTS ARG_MODULES)
    list(APPEND sources ${BREVILON_JUCE_MODULES_DIR}/${m}/${m}.cpp)
    list(APPEND defs JUCE_MODULE_AVAILABLE_${m}=1)
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} SYSTEM PUBLIC ${BREVILON_JUCE_MODULES_DIR})
  target_compile_definitions(${target} PUBLIC
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_USE_CURL=0
    JUCE_WEB_BROWSER=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_DARK_SPLASH_SCREEN=1
    JUCE_REPORT_APP_USAGE=0
    JUCE_CHECK_MEMORY_LEAKS=0
    ${defs}
    ${ARG_DEFINITIONS}
    $<IF:$<CONFIG:Debug>,DEBUG=1,NDEBUG=1>)
  # Third-party code: its warnings are not ours to fix.
  target_compile_options(${target} PRIVATE -w)
  # Debian builds JUCE against the system zlib.
  target_link_libraries(${target} PUBLIC ZLIB::ZLIB Threads::Threads ${CMAKE_DL_LIBS} rt)
endfunction()
