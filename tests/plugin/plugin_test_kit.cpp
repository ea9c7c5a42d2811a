#include "tests/plugin/plugin_test_kit.h"

#include <cmath>
#include <stdexcept>

namespace VQ6::test {

PluginInHost::PluginInHost(float rate, int blockSize, bool open)
{
    if (!host.Create(&PluginEntry))
        throw std::runtime_error("the plugin was not created: " + host.LoadError());
    plugin_ = static_cast<CVQ6Vst*>(AudioEffect::fromAEffect(host.Effect()));
    if (open)
    {
        host.Dispatch(effOpen);
        host.SetSampleRate(rate);
        host.SetBlockSize(blockSize);
        host.Resume();
    }
}

PluginInHost::~PluginInHost()
{
    host.Close();
}

void PluginInHost::Render(int frames)
{
    host.Process(frames);
}

void PluginInHost::NoteOn(int note, int velocity, int offset)
{
    host.SendMidi({{offset, 0x90, static_cast<uint8_t>(note), static_cast<uint8_t>(velocity)}});
}

void PluginInHost::NoteOff(int note, int offset)
{
    host.SendMidi({{offset, 0x80, static_cast<uint8_t>(note), 0}});
}

double Rms(const std::vector<float>& x, std::size_t from, std::size_t to)
{
    if (to > x.size())
        to = x.size();
    if (from >= to)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

bool AllFinite(const std::vector<float>& x)
{
    for (float v : x)
        if (!std::isfinite(v))
            return false;
    return true;
}

bool AnyDenormal(const std::vector<float>& x)
{
    for (float v : x)
        if (std::fpclassify(v) == FP_SUBNORMAL)
            return true;
    return false;
}

long FirstAbove(const std::vector<float>& x, float threshold)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > threshold)
            return static_cast<long>(i);
    return -1;
}

}  // namespace VQ6::test
