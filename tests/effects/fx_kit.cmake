# The effect test kit and the per-type test profiles (profiles/*.cpp, one per
# effect type), shared by the effect tests and the effect benchmarks. An
# object library, so that the profiles' static registrations are always
# linked in. Included from tests/effects and bench/effects; the first one
# defines it.
if(NOT TARGET brevilon_fx_test_kit)
  file(GLOB fx_test_profiles CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/profiles/*.cpp)
  add_library(brevilon_fx_test_kit OBJECT ${CMAKE_CURRENT_LIST_DIR}/fx_test_kit.cpp ${fx_test_profiles})
  target_link_libraries(brevilon_fx_test_kit PUBLIC brevilon_effects)
  brevilon_dsp_flags(brevilon_fx_test_kit)
endif()
