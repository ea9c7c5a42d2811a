// Our plugin-side base classes for the VST 2.4 interface: AudioEffect owns the
// AEffect the host sees and maps each dispatcher opcode to a virtual method;
// AudioEffectX adds the 2.x operations and the calls back into the host;
// AEffEditor is the base of every editor.
#pragma once

#include "vst2_abi.h"

// Needed because AEffEditor keeps an AudioEffect* and AudioEffect keeps an AEffEditor*.
class AudioEffect;

// Every default here reports "not handled", so the dispatcher answers the host with 0 until a
// subclass overrides it.
class AEffEditor
{
public:
    // effect is a non-owning back pointer and may stay null.
    explicit AEffEditor(AudioEffect* effect = nullptr) : effect(effect) {}
    virtual ~AEffEditor() = default;

    virtual AudioEffect* getEffect() { return effect; }
    virtual bool getRect(ERect** rect)
    {
        *rect = nullptr;
        return false;
    }
    virtual bool open(void* ptr)
    {
        // isOpen turns true even though the host is told 0. An override that calls this keeps
        // isOpen consistent and must return true itself.
        systemWindow = ptr;
        return false;
    }
    // Clearing the window makes isOpen false again; effEditClose reaches this for any editor that
    // was set.
    virtual void close() { systemWindow = nullptr; }
    virtual bool isOpen() { return systemWindow != nullptr; }
    virtual void idle() {}
    virtual bool onKeyDown(VstKeyCode& /*keyCode*/) { return false; }
    virtual bool onKeyUp(VstKeyCode& /*keyCode*/) { return false; }
    virtual bool onWheel(float /*distance*/) { return false; }
    virtual bool setKnobMode(VstInt32 /*val*/) { return false; }

protected:
    AudioEffect* effect = nullptr;
    void* systemWindow = nullptr;
};

// The object behind one AEffect: it lives from construction until the effClose trampoline deletes
// it.
class AudioEffect
{
public:
    AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    virtual ~AudioEffect();

    // Copying is deleted because cEffect.object points at this, so a copy would hand the host an
    // AEffect whose object is the original.
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // Host -> plugin: every opcode lands here first.
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

    // effOpen and effClose reach these, and close runs just before the object is deleted.
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}

    // The parameter trampolines call these directly rather than through the dispatcher, so they
    // may run on whatever thread the host uses for parameters.
    virtual void setParameter(VstInt32 /*index*/, float /*value*/) {}
    virtual float getParameter(VstInt32 /*index*/) { return 0.0f; }
    virtual void setParameterAutomated(VstInt32 index, float value);

    virtual void process(float** /*inputs*/, float** /*outputs*/, VstInt32 /*sampleFrames*/) {}
    // processReplacing is the one pure virtual, so every concrete plugin must provide it; the
    // other process variants default to doing nothing.
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
    virtual void processDoubleReplacing(double** /*inputs*/, double** /*outputs*/, VstInt32 /*sampleFrames*/) {}

    virtual VstInt32 getProgram() { return curProgram; }
    // effSetProgram bounds the value against numPrograms before calling this, but a direct call
    // stores any value.
    virtual void setProgram(VstInt32 program) { curProgram = program; }
    virtual void setProgramName(char* /*name*/) {}
    // These defaults write an empty string into the host's buffer, so even a plugin without names
    // answers with valid text.
    virtual void getProgramName(char* name) { name[0] = 0; }
    virtual void getParameterLabel(VstInt32 /*index*/, char* label) { label[0] = 0; }
    virtual void getParameterDisplay(VstInt32 /*index*/, char* text) { text[0] = 0; }
    virtual void getParameterName(VstInt32 /*index*/, char* text) { text[0] = 0; }
    // A size of 0 means there is no chunk to give.
    virtual VstInt32 getChunk(void** /*data*/, bool /*isPreset*/ = false) { return 0; }
    virtual VstInt32 setChunk(void* /*data*/, VstInt32 /*byteSize*/, bool /*isPreset*/ = false) { return 0; }

    // The stored values stay at 44100 and 1024 until the host sends its own.
    virtual void setSampleRate(float newRate) { sampleRate = newRate; }
    virtual void setBlockSize(VstInt32 newSize) { blockSize = newSize; }
    float getSampleRate() const { return sampleRate; }
    VstInt32 getBlockSize() const { return blockSize; }

    // These write straight into cEffect, so the change is seen only when the host next reads those
    // fields.
    virtual void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
    virtual void setNumInputs(VstInt32 count) { cEffect.numInputs = count; }
    virtual void setNumOutputs(VstInt32 count) { cEffect.numOutputs = count; }
    virtual void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    virtual void canDoubleReplacing(bool state = true) { setFlag(effFlagsCanDoubleReplacing, state); }
    virtual void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
    virtual void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }
    virtual void canMono(bool state = true) { setFlag(effFlagsCanMono, state); }

    virtual void setEditor(AEffEditor* newEditor);
    virtual AEffEditor* getEditor() { return editor; }
    // This is the pointer given to the host; it is valid as long as the object lives.
    AEffect* getAeffect() { return &cEffect; }

    // Host queries.
    virtual VstInt32 getMasterVersion();
    virtual VstInt32 getCurrentUniqueId();
    virtual void masterIdle();

    // Converts the AEffect the host holds back to its object (null when it is not ours).
    static AudioEffect* fromAEffect(AEffect* effect);

protected:
    void setFlag(VstInt32 flag, bool state);
    // The defaults let short queries pass only an opcode, as in callHost(audioMasterIdle).
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                       float opt = 0.0f);

    // This may be null, in which case callHost answers 0 to everything.
    audioMasterCallback audioMaster = nullptr;
    // Owned; ~AudioEffect deletes it.
    AEffEditor* editor = nullptr;
    float sampleRate = 44100.0f;
    VstInt32 blockSize = 1024;
    VstInt32 numPrograms = 0;
    VstInt32 numParams = 0;
    // Read by getProgram and written by setProgram; it starts at program 0.
    VstInt32 curProgram = 0;
    AEffect cEffect{};
};

// Adds the 2.x opcodes and the calls into the host, and its dispatcher runs before the base one.
class AudioEffectX : public AudioEffect
{
public:
    AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);

    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

    // 2.x operations answered to the host.
    virtual VstInt32 processEvents(VstEvents* /*events*/) { return 0; }
    // Every parameter counts as automatable unless this is overridden.
    virtual bool canParameterBeAutomated(VstInt32 /*index*/) { return true; }
    virtual bool string2parameter(VstInt32 /*index*/, char* /*text*/) { return false; }
    virtual bool getProgramNameIndexed(VstInt32 /*category*/, VstInt32 /*index*/, char* /*text*/) { return false; }
    virtual bool copyProgram(VstInt32 /*destination*/) { return false; }
    virtual bool getInputProperties(VstInt32 /*index*/, VstPinProperties* /*properties*/) { return false; }
    virtual bool getOutputProperties(VstInt32 /*index*/, VstPinProperties* /*properties*/) { return false; }
    virtual VstPlugCategory getPlugCategory();
    virtual bool setSpeakerArrangement(VstSpeakerArrangement* /*in*/, VstSpeakerArrangement* /*out*/) { return false; }
    virtual bool getSpeakerArrangement(VstSpeakerArrangement** in, VstSpeakerArrangement** out)
    {
        *in = nullptr;
        *out = nullptr;
        return false;
    }
    virtual bool setBypass(bool /*onOff*/) { return false; }
    virtual bool getEffectName(char* /*name*/) { return false; }
    virtual bool getVendorString(char* /*text*/) { return false; }
    virtual bool getProductString(char* /*text*/) { return false; }
    virtual VstInt32 getVendorVersion() { return 0; }
    virtual VstIntPtr vendorSpecific(VstInt32 /*index*/, VstIntPtr /*value*/, void* /*ptr*/, float /*opt*/) { return 0; }
    virtual VstInt32 canDo(char* /*text*/) { return 0; }
    virtual VstInt32 getTailSize() { return 0; }
    virtual bool getParameterProperties(VstInt32 /*index*/, VstParameterProperties* /*p*/) { return false; }
    // 2400 reports VST 2.4 to the host.
    virtual VstInt32 getVstVersion() { return 2400; }
    virtual VstInt32 startProcess() { return 0; }
    virtual VstInt32 stopProcess() { return 0; }
    virtual bool setProcessPrecision(VstInt32 /*precision*/) { return false; }
    virtual VstInt32 getNumMidiInputChannels() { return 0; }
    virtual VstInt32 getNumMidiOutputChannels() { return 0; }
    virtual bool beginSetProgram() { return false; }
    virtual bool endSetProgram() { return false; }

    // Calls to the host.
    virtual bool wantEvents(VstInt32 filter = 1);
    virtual VstTimeInfo* getTimeInfo(VstInt32 filter);
    virtual VstIntPtr hostVendorSpecific(VstInt32 arg1, VstIntPtr arg2, void* ptrArg, float floatArg);
    virtual bool updateDisplay();
    virtual bool ioChanged();
    virtual bool sizeWindow(VstInt32 width, VstInt32 height);
    virtual VstInt32 canHostDo(char* text);
    virtual bool beginEdit(VstInt32 index);
    virtual bool endEdit(VstInt32 index);
    virtual bool getHostVendorString(char* text);
    virtual bool getHostProductString(char* text);
    virtual VstInt32 getHostVendorVersion();
    virtual bool sendVstEventsToHost(VstEvents* events);
    virtual VstInt32 getCurrentProcessLevel();
    virtual VstInt32 getAutomationState();

    // getPlugCategory reads this flag.
    virtual void isSynth(bool state = true) { setFlag(effFlagsIsSynth, state); }
    // Sets effFlagsNoSoundInStop in cEffect.flags.
    virtual void noTail(bool state = true) { setFlag(effFlagsNoSoundInStop, state); }
};
