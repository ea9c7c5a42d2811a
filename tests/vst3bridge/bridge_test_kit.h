// Shared pieces of the bridge's tests: environment settings, the probe
// plugin library's records, and one bridge instance made as the factory
// makes it.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "VST3Wrapper/Vst2To3BridgePlugin.h"
#include "tests/vst3bridge/bridge_probe_log.h"
#include "tests/vst3host/vst3host.h"

namespace brevilon::test {

using namespace Steinberg;
using namespace Steinberg::Vst;
using trov::vst3wrapper::Vst2To3BridgePlugin;

// Environment for one test, restored afterwards.
class ScopedEnv
{
public:
    // The variable's earlier value is restored on destruction, or the variable is unset if it had
    // none. Only the name pointer is kept, so it must outlive this object.
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old, had_ = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

// The probe library's own counters, reached through the handle the bridge
// opened.
struct ProbeLibrary
{
    // RTLD_NOLOAD returns a handle only when the library is already loaded, for example by the
    // bridge, and never loads it. The dlclose in the destructor drops the reference this dlopen
    // added.
    void* handle = dlopen(BRIDGE_PROBE_DIR "/Brevilon.so", RTLD_NOW | RTLD_NOLOAD);
    ~ProbeLibrary()
    {
        if (handle)
            dlclose(handle);
    }
    int Count(int opcode) const
    {
        auto fn = reinterpret_cast<int (*)(int)>(dlsym(handle, "BridgeProbeOpcodeCount"));
        // -1 when the function cannot be found, distinct from a real count of 0.
        return fn ? fn(opcode) : -1;
    }
    int Instances() const
    {
        auto fn = reinterpret_cast<int (*)()>(dlsym(handle, "BridgeProbeInstances"));
        return fn ? fn() : -1;
    }
    std::string HostProduct() const
    {
        auto fn = reinterpret_cast<void (*)(char*, int)>(dlsym(handle, "BridgeProbeHostProduct"));
        char text[80] = {};
        if (fn)
            fn(text, sizeof text);
        return text;
    }
    void ClearLog() const
    {
        if (auto fn = reinterpret_cast<void (*)()>(dlsym(handle, "BridgeProbeClearLog")))
            fn();
    }
    std::vector<ProbeMidi> Midi() const
    {
        auto fn = reinterpret_cast<int (*)(ProbeMidi*, int)>(dlsym(handle, "BridgeProbeMidiLog"));
        std::vector<ProbeMidi> log(256);
        // The probe returns its full log size, which is clamped to the 256 slots copied. A missing
        // function gives an empty log.
        log.resize(fn ? static_cast<size_t>(std::min(fn(log.data(), 256), 256)) : 0);
        return log;
    }
    std::vector<ProbeSet> Sets() const
    {
        auto fn = reinterpret_cast<int (*)(ProbeSet*, int)>(dlsym(handle, "BridgeProbeSetLog"));
        std::vector<ProbeSet> log(256);
        log.resize(fn ? static_cast<size_t>(std::min(fn(log.data(), 256), 256)) : 0);
        return log;
    }
    ProbeBlock LastBlock() const
    {
        ProbeBlock block{};
        if (auto fn = reinterpret_cast<void (*)(ProbeBlock*)>(dlsym(handle, "BridgeProbeLastBlock")))
            fn(&block);
        return block;
    }
    ProbeEditorState Editor() const
    {
        ProbeEditorState state{};
        if (auto fn = reinterpret_cast<void (*)(ProbeEditorState*)>(dlsym(handle, "BridgeProbeEditor")))
            fn(&state);
        return state;
    }
    // The probe's open editor asks its host for a new size.
    int ResizeEditor(int width, int height) const
    {
        auto fn = reinterpret_cast<int (*)(int, int)>(dlsym(handle, "BridgeProbeResizeEditor"));
        // -3 when the function cannot be found, distinct from the probe's own -2 and -1.
        return fn ? fn(width, height) : -3;
    }
};

// One bridge instance made as the factory makes it, initialised with a host
// context, and terminated and released at the end.
class Bridge
{
public:
    explicit Bridge(bool initialize = true)
    {
        FUnknown* made = Vst2To3BridgePlugin::createInstance(nullptr);
        // Cast through IAudioProcessor, so static_cast adjusts from that base to the full plugin
        // class.
        plugin_ = static_cast<Vst2To3BridgePlugin*>(static_cast<IAudioProcessor*>(made));
        if (initialize)
        {
            // A failed initialize records only a test failure. initialized_ is still set, so
            // terminate runs in Close.
            EXPECT_EQ(plugin_->initialize(HostApplicationContext()), kResultOk);
            initialized_ = true;
        }
    }
    ~Bridge() { Close(); }
    // terminate runs only after initialize, then release drops the reference. Clearing plugin_
    // makes later calls, including the destructor's, do nothing.
    void Close()
    {
        if (!plugin_)
            return;
        if (initialized_)
            plugin_->terminate();
        plugin_->release();
        plugin_ = nullptr;
    }
    Vst2To3BridgePlugin* operator->() const { return plugin_; }
    Vst2To3BridgePlugin* get() const { return plugin_; }

    std::vector<ParameterInfo> Parameters() const
    {
        // One entry per index from 0 to the count minus 1, each fetch checked for kResultOk.
        std::vector<ParameterInfo> list(static_cast<size_t>(plugin_->getParameterCount()));
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(plugin_->getParameterInfo(static_cast<int32>(i), list[i]), kResultOk);
        return list;
    }
    std::string ValueText(ParamID id, ParamValue v, tresult expect = kResultOk) const
    {
        String128 text = {};
        // The failure message names the id and value; the text is converted from UTF-16.
        EXPECT_EQ(plugin_->getParamStringByValue(id, v, text), expect) << "id " << id << " value " << v;
        return Utf16ToUtf8(text);
    }
    std::string State(tresult expect = kResultOk) const
    {
        // getState's result is checked against expect, and the bytes the stream then holds are
        // returned.
        CountingStream stream("");
        EXPECT_EQ(plugin_->getState(&stream), expect);
        return stream.Bytes();
    }

private:
    Vst2To3BridgePlugin* plugin_ = nullptr;
    bool initialized_ = false;
};

}  // namespace brevilon::test
