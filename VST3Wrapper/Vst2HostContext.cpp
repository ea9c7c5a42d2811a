// Locating and loading the plugin library, opening and closing its
// instances, and the map from AEffect to host context.
//
// The map is read by the host callback on whatever thread the plugin calls
// from (the audio thread included) while other bridge instances may be
// created or destroyed on the host's thread, so it is guarded by a
// reader-writer lock; readers hold it only for the lookup.
#include "VST3Wrapper/Vst2HostContext.h"

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <shared_mutex>

#include "platform/sys/folders.h"

namespace trov::vst3wrapper {

namespace {

using Vst2Entry = AEffect* (*)(audioMasterCallback);

struct InstanceMap
{
    std::shared_mutex lock;
    std::map<const AEffect*, Vst2HostContext*> contexts;
};

// Created at first use and kept until the process ends (it is never
// destroyed, so a callback during process exit still finds it).
InstanceMap& Instances()
{
    static InstanceMap* const map = new InstanceMap;
    return *map;
}

void Register(AEffect* effect, Vst2HostContext* context)
{
    InstanceMap& map = Instances();
    std::unique_lock guard(map.lock);
    map.contexts.emplace(effect, context);  // an AEffect already present is not added twice
}

void Unregister(const AEffect* effect)
{
    InstanceMap& map = Instances();
    std::unique_lock guard(map.lock);
    map.contexts.erase(effect);
}

VstIntPtr Dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
}

thread_local const Vst2HostContext* t_processing = nullptr;

}  // namespace

ProcessingScope::ProcessingScope(const Vst2HostContext* context) : previous_(t_processing)
{
    t_processing = context;
}

ProcessingScope::~ProcessingScope()
{
    t_processing = previous_;
}

bool IsProcessingThreadOf(const Vst2HostContext* context)
{
    return context && t_processing == context;
}

std::string Vst2LibraryPath()
{
    const std::string folder = brevilon::sys::PluginDir();
    return folder.empty() ? std::string() : folder + "/Brevilon.so";
}

void loadVst2Module(void** moduleHandle, std::string* problem)
{
    *moduleHandle = nullptr;
    const std::string path = Vst2LibraryPath();
    int64_t size = 0;
    if (path.empty() || !brevilon::sys::RegularFileSize(path, &size))
    {
        if (problem)
        {
            *problem = "Brevilon cannot play: its plugin library Brevilon.so was not found.\n"
                       "It was looked for in:\n";
            for (const std::string& folder : brevilon::sys::PluginDirCandidates())
                *problem += "  " + folder + "\n";
            *problem += "\nInstall Brevilon.so in one of these folders, or set\n"
                        "BREVILON_PLUGIN_DIR to the folder that holds it.";
        }
        return;
    }
    *moduleHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!*moduleHandle && problem)
    {
        const char* why = dlerror();
        *problem = "Brevilon cannot play: its plugin library\n  " + path + "\ncould not be loaded:\n  " +
                   (why ? why : "(no reason given)");
    }
}

void logLibraryProblem(const Vst2HostContext& context)
{
    if (context.libraryProblem.empty())
        return;
    static std::mutex lock;
    static std::set<std::string>* logged = new std::set<std::string>;
    std::lock_guard guard(lock);
    if (!logged->insert(context.libraryProblem).second)
        return;
    // One line: the text's lines joined, without their indents.
    std::string line;
    size_t start = 0;
    while (start <= context.libraryProblem.size())
    {
        size_t end = context.libraryProblem.find('\n', start);
        if (end == std::string::npos)
            end = context.libraryProblem.size();
        std::string part = context.libraryProblem.substr(start, end - start);
        part.erase(0, part.find_first_not_of(' '));
        if (!part.empty())
            line += (line.empty() ? "" : " ") + part;
        start = end + 1;
    }
    std::fprintf(stderr, "BrevilonVst3: %s\n", line.c_str());
    std::fflush(stderr);
}

bool bindVst2Entry(Vst2HostContext& context)
{
    if (!context.moduleHolder)
        return false;
    auto entry = reinterpret_cast<Vst2Entry>(dlsym(context.moduleHolder, "VSTPluginMain"));
    if (!entry)
        entry = reinterpret_cast<Vst2Entry>(dlsym(context.moduleHolder, "main"));
    // (The text is made only when it is needed.)
    auto refused = [](const char* why) {
        return "Brevilon cannot play: its plugin library\n  " + Vst2LibraryPath() + "\n" + why;
    };
    if (!entry)
    {
        context.libraryProblem = refused("is not a VST 2.4 plugin (it has no entry point).");
        return false;
    }

    // The plugin asks the host's version and product inside its entry point,
    // before it is registered: the callback answers those without a context.
    AEffect* effect = entry(&hostCallback);
    if (!effect || effect->magic != kEffectMagic || !effect->dispatcher || !effect->setParameter ||
        !effect->getParameter)
    {
        // (Null, or not a VST 2.4 instance we can drive.)
        context.libraryProblem = refused("did not open an instrument.");
        return false;
    }

    Register(effect, &context);
    context.effect = effect;
    Dispatch(effect, effOpen, 0, 0, nullptr, 0.0f);

    const VstInt32 count = effect->numParams > 0 ? effect->numParams : 0;
    context.parameterCache.assign(static_cast<size_t>(count), Vst2ParameterCacheEntry{});
    for (VstInt32 i = 0; i < count; ++i)
        context.parameterCache[static_cast<size_t>(i)] = {true, effect->getParameter(effect, i)};
    return true;
}

void closeVst2Instance(Vst2HostContext* context)
{
    if (!context)
        return;
    AEffect* effect = context->effect;
    if (context->editorOpen)
    {
        context->editorOpen = false;
        if (effect)
            Dispatch(effect, effEditClose, 0, 0, nullptr, 0.0f);
        context->editorParent = 0;
    }
    if (effect)
    {
        Dispatch(effect, effClose, 0, 0, nullptr, 0.0f);
        Unregister(effect);
        context->effect = nullptr;
    }
    // The library stays loaded until the process ends.
    context->moduleHolder = nullptr;
    delete context;
}

Vst2HostContext* FindVst2HostContext(const AEffect* effect)
{
    if (!effect)
        return nullptr;
    InstanceMap& map = Instances();
    std::shared_lock guard(map.lock);
    const auto it = map.contexts.find(effect);
    return it != map.contexts.end() ? it->second : nullptr;
}

size_t Vst2InstanceCount()
{
    InstanceMap& map = Instances();
    std::shared_lock guard(map.lock);
    return map.contexts.size();
}

}  // namespace trov::vst3wrapper
