// Echoes in an impulse response: the samples that stand out above a
// threshold, in order.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace trov::z7163::test {

struct Echo
{
    size_t at;
    float value;
};

inline std::vector<Echo> Echoes(const std::vector<float>& x, float threshold)
{
    std::vector<Echo> echoes;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > threshold)
            echoes.push_back({i, x[i]});
    return echoes;
}

}  // namespace trov::z7163::test
