// The bridge as a VST 2.4 host: per bridge instance a host context with the
// plugin instance it opened from the plugin library, and the process-wide
// map from a plugin instance's AEffect back to its context (the plugin's
// callbacks carry only the AEffect).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vst2/vst2_abi.h"

namespace trov::vst3wrapper {

class Vst2To3BridgePlugin;
class Vst3Editor;

// What the bridge last saw of one plugin parameter; `changed` entries are
// reported to the host by the processing side.
struct Vst2ParameterCacheEntry
{
    bool changed = true;
    float value = 0.0f;
};

struct Vst2HostContext
{
    Vst2To3BridgePlugin* owner = nullptr;
    std::vector<Vst2ParameterCacheEntry> parameterCache;
    void* moduleHolder = nullptr;  // the plugin library; never unloaded
    AEffect* effect = nullptr;     // the plugin instance, or null without one
    // The time information handed to the plugin by the host callback on the
    // thread processing the instance; only that thread writes or reads it.
    VstTimeInfo timeInfo{};
    // The host's last tempo (0 before one came), for the plugin asking the
    // time on any other thread (its editor's program changes, say).
    std::atomic<double> sharedTempo{0.0};
    bool editorOpen = false;
    uintptr_t editorParent = 0;    // the window the plugin's editor lives in
    Vst3Editor* editorView = nullptr;  // the view holding the editor (not owned)
    bool inEditorIdle = false;     // an idle call to the plugin's editor is under way
    // Counts what may have changed the plugin's state since it was opened:
    // MIDI and parameter changes it was sent, its editor being opened, its
    // own edits and reports. A state the host hands over again is taken as
    // already held only while this has not moved.
    std::atomic<uint64_t> changeCount{0};
    // Why there is no plugin instance, in lines a user reads (the editor
    // view shows them); empty while there is one.
    std::string libraryProblem;
    void noteChange() { changeCount.fetch_add(1, std::memory_order_relaxed); }
};

// Marks the calling thread as the one processing `context` for the scope
// of one process call; the host callback asks it.
class ProcessingScope
{
public:
    explicit ProcessingScope(const Vst2HostContext* context);
    ~ProcessingScope();
    ProcessingScope(const ProcessingScope&) = delete;
    ProcessingScope& operator=(const ProcessingScope&) = delete;

private:
    const Vst2HostContext* previous_;
};
bool IsProcessingThreadOf(const Vst2HostContext* context);

// Where the plugin library is looked for: "Brevilon.so" in the plugin
// library folder (beside the bundle, BREVILON_PLUGIN_DIR, else the installed
// folder; see platform/sys/folders.h).
std::string Vst2LibraryPath();

// Loads the plugin library; `moduleHandle` stays null when it is missing or
// cannot be loaded, and `problem` (when given) then says why for the user.
// Every call loads it again, which only counts up the loader's reference;
// it is never unloaded.
void loadVst2Module(void** moduleHandle, std::string* problem = nullptr);

// Finds the library's entry point ("VSTPluginMain", else "main"), opens one
// plugin instance with the bridge's host callback, registers it in the
// instance map and fills the parameter cache. False leaves the context
// without a plugin instance and, when the library was loaded, says why in
// its libraryProblem.
bool bindVst2Entry(Vst2HostContext& context);

// Writes the context's library problem to the host's log (stderr) as one
// line, once per process for each different problem.
void logLibraryProblem(const Vst2HostContext& context);

// Closes the context's plugin instance (its editor first, when open),
// forgets it in the instance map and frees the context.
void closeVst2Instance(Vst2HostContext* context);

// The context of a registered plugin instance, or null.
Vst2HostContext* FindVst2HostContext(const AEffect* effect);
// How many plugin instances are registered (for tests).
size_t Vst2InstanceCount();

// The bridge's VST 2.4 host callback.
VstIntPtr VSTCALLBACK hostCallback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt);

}  // namespace trov::vst3wrapper
