// What every effect type's test opens with: GoogleTest, the test kit, and the
// kit's rig, signals and default rate under their short names in the effect
// namespace. A test names its type's parameters with the enums of the type's
// header (using enum CFx002Dsp::OwnParameter;).
#pragma once

#include <gtest/gtest.h>

#include "tests/effects/kit/fx_test_kit.h"

namespace trov::z7163 {

namespace test {
// The rate a rig runs at unless a test asks for another.
constexpr float kRate = 48000.0f;
}  // namespace test

using test::FxRig;
using test::kRate;
using test::Side;
using test::Stereo;
using test::ToneOptions;

}  // namespace trov::z7163
