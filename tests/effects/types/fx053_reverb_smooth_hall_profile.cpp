// "Reverb-Smooth Hall": the heavy setting the reverbs share.
#include "tests/effects/types/family/reverb_family_profile.h"

BREVILON_FX_TEST_PROFILE("rvh2", {.heavy = trov::z7163::test::ReverbHeavy,
                                   .isIntWord = trov::z7163::CFxReverbDsp::IsIntWord})
