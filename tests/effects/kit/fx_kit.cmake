# The effect test kit and the per-type test profiles
# (tests/effects/types/*_profile.cpp, one per effect type), shared by the
# effect tests and the effect benchmarks, with their resource table. An
# object library, so that the profiles' static registrations are always
# linked in. Included from tests/effects and bench/effects; the first one
# defines it.
if(NOT TARGET brevilon_fx_test_kit)
  file(GLOB_RECURSE fx_test_profiles CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../types/*_profile.cpp)
  add_library(brevilon_fx_test_kit OBJECT ${CMAKE_CURRENT_LIST_DIR}/fx_test_kit.cpp ${fx_test_profiles})
  # The resource table of the programs that run effects: the default effect
  # bank, as the plugin library carries it. Linked whole, wherever it falls
  # on the link line.
  brevilon_add_resources(brevilon_fx_test_resources FUNCTION trov::z7163::test::FxTestResources MODULE
    ENTRIES ${BREVILON_EFFECT_RESOURCES})
  add_dependencies(brevilon_fx_test_resources brevilon_effect_bank)
  target_link_options(brevilon_fx_test_resources INTERFACE
    "SHELL:LINKER:--whole-archive $<TARGET_FILE:brevilon_fx_test_resources> LINKER:--no-whole-archive")
  target_link_libraries(brevilon_fx_test_kit PUBLIC brevilon_effect_dsp brevilon_fx_test_resources)
  brevilon_dsp_flags(brevilon_fx_test_kit)
endif()
