/*
 * Bridges the C function table in AEffect to C++ virtual methods. The constructor fills cEffect
 * with the static trampolines below and with a pointer back to the object. Each trampoline
 * recovers the object through fromAEffect, which checks the magic, and forwards the call.
 * AudioEffectX::dispatcher turns 2.x opcodes into virtual calls and falls back to
 * AudioEffect::dispatcher for the rest. Calls toward the host go through callHost, which passes
 * &cEffect, so the host always sees the same AEffect it was given. effClose is the one opcode that
 * ends the object: the trampoline deletes it after dispatching.
 */
#include "platform/vst2/audioeffect.h"

namespace {

// The single entry point for every host opcode. A null pointer, or an AEffect that this code did
// not fill, yields 0 without touching anything.
VstIntPtr VSTCALLBACK DispatchEffect(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                     float opt)
{
    AudioEffect* effect = AudioEffect::fromAEffect(e);
    if (!effect)
        return 0;
    // AudioEffect::dispatcher answers effClose by calling close(), so the plugin's close() runs
    // before its destructor. The host is told 1 whatever the dispatcher returned.
    if (opcode == effClose)
    {
        // Closing ends the plugin's life: the host drops the AEffect after this call.
        effect->dispatcher(opcode, index, value, ptr, opt);
        // The delete goes through the virtual destructor, so the derived plugin is freed, and
        // ~AudioEffect then frees its editor. cEffect lives inside the object, so e is dangling
        // from here on and nothing after this line may read it.
        delete effect;
        return 1;
    }
    return effect->dispatcher(opcode, index, value, ptr, opt);
}

// Each processing trampoline silently does nothing for a foreign or null AEffect, leaving the
// output buffers as the host passed them.
void VSTCALLBACK ProcessAccumulating(AEffect* e, float** inputs, float** outputs, VstInt32 frames)
{
    if (AudioEffect* effect = AudioEffect::fromAEffect(e))
        effect->process(inputs, outputs, frames);
}

void VSTCALLBACK ProcessReplacing(AEffect* e, float** inputs, float** outputs, VstInt32 frames)
{
    if (AudioEffect* effect = AudioEffect::fromAEffect(e))
        effect->processReplacing(inputs, outputs, frames);
}

void VSTCALLBACK ProcessDoubleReplacing(AEffect* e, double** inputs, double** outputs, VstInt32 frames)
{
    if (AudioEffect* effect = AudioEffect::fromAEffect(e))
        effect->processDoubleReplacing(inputs, outputs, frames);
}

void VSTCALLBACK SetParameter(AEffect* e, VstInt32 index, float value)
{
    if (AudioEffect* effect = AudioEffect::fromAEffect(e))
        effect->setParameter(index, value);
}

float VSTCALLBACK GetParameter(AEffect* e, VstInt32 index)
{
    AudioEffect* effect = AudioEffect::fromAEffect(e);
    // A foreign or null AEffect reads as 0.0f, the same value the base getParameter gives.
    return effect ? effect->getParameter(index) : 0.0f;
}

}  // namespace

// numPrograms and numParams are kept twice: the members bound effSetProgram in the dispatcher, and
// the copies in cEffect are what the host reads.
AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams)
{
    // cEffect is value-initialized, so flags and every field not set here start at zero, and
    // setFlag only has to add or remove bits.
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = DispatchEffect;
    cEffect.process = ProcessAccumulating;
    cEffect.setParameter = SetParameter;
    cEffect.getParameter = GetParameter;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    // One input and two outputs are defaults; a plugin changes them with setNumInputs and
    // setNumOutputs.
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    // fromAEffect reads this back. The pointer stays correct only because the object is never
    // copied; both copy operations are deleted.
    cEffect.object = this;
    // This is a fixed default value; plugins give their own with setUniqueID.
    cEffect.uniqueID = CCONST('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = ProcessReplacing;
    cEffect.processDoubleReplacing = ProcessDoubleReplacing;
}

AudioEffect::~AudioEffect()
{
    // The effect owns the editor set through setEditor.
    delete editor;
}

// The magic check rejects null and structures that this constructor did not fill. The static_cast
// from void* is exact because object was set from this as an AudioEffect*.
AudioEffect* AudioEffect::fromAEffect(AEffect* effect)
{
    if (!effect || effect->magic != kEffectMagic)
        return nullptr;
    return static_cast<AudioEffect*>(effect->object);
}

// Sets or clears only the given bits. With flags 1, setFlag(effFlagsCanReplacing, true) gives 17
// (1 | 16), and setFlag(effFlagsCanReplacing, false) gives 1 again.
void AudioEffect::setFlag(VstInt32 flag, bool state)
{
    if (state)
        cEffect.flags |= flag;
    else
        cEffect.flags &= ~flag;
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    // With no host callback every query answers 0, which each caller then maps to its own default.
    return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

// Takes ownership of newEditor, since the destructor deletes it. An editor already set is replaced
// without being deleted, so a caller that swaps editors must free the old one itself. Null clears
// the has-editor flag.
void AudioEffect::setEditor(AEffEditor* newEditor)
{
    editor = newEditor;
    setFlag(effFlagsHasEditor, editor != nullptr);
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value)
{
    // The plugin takes the value first, so a host that reads it back on
    // hearing the automation sees the new value.
    setParameter(index, value);
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

VstInt32 AudioEffect::getMasterVersion()
{
    const VstInt32 version = static_cast<VstInt32>(callHost(audioMasterVersion));
    // A host that is missing, or that answers 0, is reported as version 1, so callers never see 0.
    return version != 0 ? version : 1;
}

VstInt32 AudioEffect::getCurrentUniqueId()
{
    return static_cast<VstInt32>(callHost(audioMasterCurrentId));
}

void AudioEffect::masterIdle()
{
    callHost(audioMasterIdle);
}

// Any opcode not listed answers 0. Every case that hands a text buffer to a virtual checks ptr
// first, so overrides of those methods receive a non-null buffer.
VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode)
    {
    case effOpen: open(); return 0;
    case effClose: close(); return 0;
    case effSetProgram:
        // A value outside [0, numPrograms) is ignored. With numPrograms 4, a value of 4 or -1
        // leaves curProgram unchanged, and with numPrograms 0 every request is ignored.
        if (value >= 0 && value < numPrograms)
            setProgram(static_cast<VstInt32>(value));
        return 0;
    case effGetProgram: return getProgram();
    case effSetProgramName:
        if (ptr)
            setProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetProgramName:
        if (ptr)
            getProgramName(static_cast<char*>(ptr));
        return 0;
    case effGetParamLabel:
        if (ptr)
            getParameterLabel(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamDisplay:
        if (ptr)
            getParameterDisplay(index, static_cast<char*>(ptr));
        return 0;
    case effGetParamName:
        if (ptr)
            getParameterName(index, static_cast<char*>(ptr));
        return 0;
    // The sample rate arrives in opt as a float, while the block size arrives in value.
    case effSetSampleRate: setSampleRate(opt); return 0;
    case effSetBlockSize: setBlockSize(static_cast<VstInt32>(value)); return 0;
    // Any nonzero value resumes and zero suspends.
    case effMainsChanged:
        if (value)
            resume();
        else
            suspend();
        return 0;
    case effEditGetRect:
        // ptr is where the editor stores a pointer to its rectangle; the host gets 1 only when
        // getRect reports success.
        if (editor && ptr)
            return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
        return 0;
    // ptr is the parent window handed to the editor. The base AEffEditor::open stores it but
    // returns false, so the host sees 1 only from an editor that overrides open.
    case effEditOpen: return editor && editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (editor)
            editor->close();
        return 0;
    case effEditIdle:
        if (editor)
            editor->idle();
        return 0;
    case effGetChunk:
        // ptr is a slot where getChunk stores a pointer to its data, and the returned size in
        // bytes goes back to the host. A nonzero index selects a single program rather than the
        // whole bank.
        return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk:
        // For effSetChunk the byte size travels in value, and ptr is passed on without a null
        // check.
        return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    default: return 0;
    }
}

AudioEffectX::AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : AudioEffect(audioMaster, numPrograms, numParams)
{
}

// The answer is synth when isSynth set the flag and unknown otherwise, so a plugin of another kind
// overrides this.
VstPlugCategory AudioEffectX::getPlugCategory()
{
    return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

// 2.x opcodes are answered here first, and everything else, including opcodes 0 to 24, falls
// through to AudioEffect::dispatcher. An override of this method should end by calling it so that
// these defaults stay reachable.
VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode)
    {
    case effProcessEvents: return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effCanBeAutomated: return canParameterBeAutomated(index) ? 1 : 0;
    // ptr is passed on without a null check, so string2parameter overrides must accept null text.
    case effString2Parameter: return string2parameter(index, static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProgramNameIndexed:
        // The argument order swaps here: value carries the category and index carries the program
        // number.
        return ptr && getProgramNameIndexed(static_cast<VstInt32>(value), index, static_cast<char*>(ptr)) ? 1 : 0;
    case effCopyProgram: return copyProgram(index) ? 1 : 0;
    case effGetInputProperties:
        return ptr && getInputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetOutputProperties:
        return ptr && getOutputProperties(index, static_cast<VstPinProperties*>(ptr)) ? 1 : 0;
    case effGetPlugCategory: return getPlugCategory();
    case effSetSpeakerArrangement:
        // The input arrangement travels as an integer in value and is turned back into a pointer,
        // which fits because VstIntPtr is 8 bytes. The output arrangement comes in ptr.
        return setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(value),
                                     static_cast<VstSpeakerArrangement*>(ptr))
                   ? 1
                   : 0;
    case effGetSpeakerArrangement:
        // value and ptr each point to a pointer slot that the plugin fills. Both are required
        // because the base getSpeakerArrangement writes through both.
        if (!ptr || !value)
            return 0;
        return getSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement**>(value),
                                     static_cast<VstSpeakerArrangement**>(ptr))
                   ? 1
                   : 0;
    // Any nonzero value turns bypass on.
    case effSetBypass: return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName: return ptr && getEffectName(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorString: return ptr && getVendorString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetProductString: return ptr && getProductString(static_cast<char*>(ptr)) ? 1 : 0;
    case effGetVendorVersion: return getVendorVersion();
    case effVendorSpecific: return vendorSpecific(index, value, ptr, opt);
    // The canDo result is returned unchanged; the base answers 0.
    case effCanDo: return ptr ? canDo(static_cast<char*>(ptr)) : 0;
    case effGetTailSize: return getTailSize();
    case effGetParameterProperties:
        return ptr && getParameterProperties(index, static_cast<VstParameterProperties*>(ptr)) ? 1 : 0;
    case effGetVstVersion: return getVstVersion();
    case effEditKeyDown:
        if (editor)
        {
            // The key is rebuilt from the opcode arguments: the character from index, the virtual
            // key from value, and the modifiers from opt, the last two narrowed to unsigned char.
            VstKeyCode key{index, static_cast<unsigned char>(value), static_cast<unsigned char>(opt)};
            return editor->onKeyDown(key) ? 1 : 0;
        }
        return 0;
    case effEditKeyUp:
        if (editor)
        {
            VstKeyCode key{index, static_cast<unsigned char>(value), static_cast<unsigned char>(opt)};
            return editor->onKeyUp(key) ? 1 : 0;
        }
        return 0;
    case effSetEditKnobMode: return editor && editor->setKnobMode(static_cast<VstInt32>(value)) ? 1 : 0;
    case effStartProcess: return startProcess();
    case effStopProcess: return stopProcess();
    // value is compared by the plugin against VstProcessPrecision: 0 for 32-bit and 1 for 64-bit.
    case effSetProcessPrecision: return setProcessPrecision(static_cast<VstInt32>(value)) ? 1 : 0;
    case effGetNumMidiInputChannels: return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels: return getNumMidiOutputChannels();
    case effBeginSetProgram: return beginSetProgram() ? 1 : 0;
    case effEndSetProgram: return endSetProgram() ? 1 : 0;
    default: return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
    }
}

bool AudioEffectX::wantEvents(VstInt32 filter)
{
    // filter travels in value, and a nonzero answer means the host accepted.
    return callHost(audioMasterWantMidi, 0, filter) != 0;
}

VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter)
{
    // The host returns a pointer inside the integer result; without a host, or when the host
    // declines, it is null, and callers must check for that.
    return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

VstIntPtr AudioEffectX::hostVendorSpecific(VstInt32 arg1, VstIntPtr arg2, void* ptrArg, float floatArg)
{
    return callHost(audioMasterVendorSpecific, arg1, arg2, ptrArg, floatArg);
}

bool AudioEffectX::updateDisplay()
{
    return callHost(audioMasterUpdateDisplay) != 0;
}

bool AudioEffectX::ioChanged()
{
    return callHost(audioMasterIOChanged) != 0;
}

bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height)
{
    // Width travels in index and height in value.
    return callHost(audioMasterSizeWindow, width, height) != 0;
}

VstInt32 AudioEffectX::canHostDo(char* text)
{
    return static_cast<VstInt32>(callHost(audioMasterCanDo, 0, 0, text));
}

bool AudioEffectX::beginEdit(VstInt32 index)
{
    return callHost(audioMasterBeginEdit, index) != 0;
}

bool AudioEffectX::endEdit(VstInt32 index)
{
    return callHost(audioMasterEndEdit, index) != 0;
}

bool AudioEffectX::getHostVendorString(char* text)
{
    // The buffer is cleared first, so when the host does not answer the caller still reads an
    // empty string.
    text[0] = 0;
    return callHost(audioMasterGetVendorString, 0, 0, text) != 0;
}

bool AudioEffectX::getHostProductString(char* text)
{
    text[0] = 0;
    return callHost(audioMasterGetProductString, 0, 0, text) != 0;
}

VstInt32 AudioEffectX::getHostVendorVersion()
{
    return static_cast<VstInt32>(callHost(audioMasterGetVendorVersion));
}

bool AudioEffectX::sendVstEventsToHost(VstEvents* events)
{
    // The event list travels in ptr.
    return callHost(audioMasterProcessEvents, 0, 0, events) != 0;
}

VstInt32 AudioEffectX::getCurrentProcessLevel()
{
    // Without a host this is 0, which is kVstProcessLevelUnknown.
    return static_cast<VstInt32>(callHost(audioMasterGetCurrentProcessLevel));
}

VstInt32 AudioEffectX::getAutomationState()
{
    // Without a host this is 0, which is kVstAutomationUnsupported.
    return static_cast<VstInt32>(callHost(audioMasterGetAutomationState));
}
