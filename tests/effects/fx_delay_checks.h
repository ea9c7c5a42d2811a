// Checks the delay types' tests share: the echoes of an impulse response,
// and tables of display texts, names and units.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "effects/fx_dsp.h"
#include "tests/effects/fx_test_kit.h"

namespace trov::z7163::test {

struct Echo
{
    size_t at;
    float value;
};

// The samples whose magnitude exceeds threshold, in order.
inline std::vector<Echo> Echoes(const std::vector<float>& x, float threshold)
{
    std::vector<Echo> echoes;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > threshold)
            echoes.push_back({i, x[i]});
    return echoes;
}

struct DisplayRow
{
    int32_t index;
    float value;
    const char* text;
};

inline void ExpectDisplays(CZ7163FxDsp& dsp, std::initializer_list<DisplayRow> rows)
{
    for (const DisplayRow& d : rows)
        EXPECT_EQ(DisplayOf(dsp, d.index, d.value), d.text) << "parameter " << d.index << " at " << d.value;
}

struct NameRow
{
    int32_t index;
    const char* name;
    const char* unit;
};

inline void ExpectNames(CZ7163FxDsp& dsp, std::initializer_list<NameRow> rows)
{
    for (const NameRow& n : rows)
    {
        EXPECT_EQ(NameOf(dsp, n.index), n.name) << "parameter " << n.index;
        EXPECT_EQ(LabelOf(dsp, n.index), n.unit) << "parameter " << n.index;
    }
}

}  // namespace trov::z7163::test
