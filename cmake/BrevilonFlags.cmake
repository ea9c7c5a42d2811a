# Warnings for our own code, and the floating-point rules of the DSP code.

add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wall> $<$<COMPILE_LANGUAGE:CXX>:-Wextra>)

if(BREVILON_SANITIZE)
  add_compile_options(-fsanitize=${BREVILON_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${BREVILON_SANITIZE})
  # clang's bounds checks take a trailing array at its declared size (only
  # [], [0] and [1] stand for "as many as follow"), so indexing a list such
  # as VstEvents past its declared entries is reported.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-fstrict-flex-arrays=1)
  endif()
endif()

# Fuzzing: every target is instrumented for coverage; only the fuzz targets
# themselves link libFuzzer's driver.
if(BREVILON_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "BREVILON_BUILD_FUZZ needs clang (CC=clang-16 CXX=clang++-16)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# DSP code: coefficients come out exactly as computed, never contracted into
# fused multiply-adds, and never with fast-math.
function(brevilon_dsp_flags target)
  target_compile_options(${target} PRIVATE -ffp-contract=off -fno-fast-math)
endfunction()
