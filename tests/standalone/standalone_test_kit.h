// What the standalone tests share: the probe's vendor requests, a plugin
// folder that holds a chosen file under the library's name, the message
// pump, and measurements of rendered audio.
#pragma once

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "platform/vst2/vst2_abi.h"

namespace brevilon::test {

// Requests the probe plugin answers through effVendorSpecific.
enum ProbeRequest
{
    kProbeAskTempo = 2,        // tempo x 1000 with the tempo flag, else -1
    kProbeAskHostProduct = 4,  // the host's product string
    kProbeAskSuspends = 5,
    kProbeAskResumes = 6,
    kProbeAskSwitchedOn = 7
};

inline juce::pointer_sized_int AskProbe(juce::AudioProcessor* plugin, int request, void* ptr = nullptr)
{
    auto* instance = dynamic_cast<juce::AudioPluginInstance*>(plugin);
    return instance ? juce::VSTPluginFormat::dispatcher(instance, effVendorSpecific, request, 0, ptr, 0.0f) : -1;
}

// Sets an environment variable for the lifetime of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A plugin folder under `root` (BREVILON_PLUGIN_DIR while it lives) and a
// private runtime folder (XDG_RUNTIME_DIR) for the instance lock.
class PluginFolder
{
public:
    explicit PluginFolder(const std::filesystem::path& root)
        : dir_(Make(root / "plugins")), run_(Make(root / "run")), pluginEnv_("BREVILON_PLUGIN_DIR", dir_.string()),
          runEnv_("XDG_RUNTIME_DIR", run_.string())
    {
        chmod(run_.c_str(), 0700);
    }

    std::filesystem::path Library() const { return dir_ / "Brevilon.so"; }
    // Brevilon.so becomes a link to `target`.
    void LinkLibrary(const std::filesystem::path& target) const
    {
        std::filesystem::create_symlink(target, Library());
    }

private:
    static std::filesystem::path Make(const std::filesystem::path& p)
    {
        std::filesystem::create_directories(p);
        return p;
    }

    std::filesystem::path dir_;
    std::filesystem::path run_;
    ScopedEnv pluginEnv_;
    ScopedEnv runEnv_;
};

// JUCE sets up the X connection of a program (thread support, its own X
// error handlers) only when it runs as an application; the tests run the
// application's object without JUCE's main, so they say so while they live.
class RunningAsApplication
{
public:
    RunningAsApplication()
    {
        juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };
    }
    ~RunningAsApplication() { juce::JUCEApplicationBase::createInstance = nullptr; }
    RunningAsApplication(const RunningAsApplication&) = delete;
    RunningAsApplication& operator=(const RunningAsApplication&) = delete;
};

// Runs JUCE's message loop until `done` holds, at most `rounds` short turns.
inline bool PumpUntil(const std::function<bool()>& done, int rounds = 500)
{
    for (int i = 0; i < rounds; ++i)
    {
        if (done())
            return true;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    return done();
}

inline void Pump(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
}

struct Level
{
    double rms = 0.0;
    float peak = 0.0f;
    bool finite = true;
};

inline Level Measure(const std::vector<float>& samples)
{
    Level l;
    double sum = 0.0;
    for (float v : samples)
    {
        l.finite = l.finite && std::isfinite(v);
        if (std::isfinite(v))
        {
            sum += double(v) * v;
            l.peak = std::max(l.peak, std::abs(v));
        }
    }
    l.rms = samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size()));
    return l;
}

// A note-on as a MIDI input delivers it: stamped with the current time.
inline juce::MidiMessage LiveMessage(juce::MidiMessage m)
{
    m.setTimeStamp(juce::Time::getMillisecondCounterHiRes() * 0.001);
    return m;
}

}  // namespace brevilon::test
