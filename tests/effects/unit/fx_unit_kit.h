// Helpers for testing the effect unit: DSPs and an editor that record what
// the unit asks of them, a unit built with them inside the VST 2.4 test host
// (which records what the unit asks of its host), and block processing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/types/fx000_no_effect.h"
#include "effects/unit/fx_vst.h"
#include "tests/effects/kit/fx_test_kit.h"
#include "tests/vst2host/vst2host.h"

namespace trov::z7163::test {

enum class DspOp
{
    Process,
    ProcessReplacing,
    SetParameter,
    SetTempo,
    SetSampleRate,
    SetBlockSize,
    Reset,
    Reinitialize,
    BindState,
    ResetPeaks,
};

struct DspCall
{
    int32_t code;        // type code of the DSP
    DspOp op;
    int32_t index;       // parameter index, or frames of a block
    float value;         // parameter value, tempo or rate
    const void* state;   // the block bound, or the DSP's block when called
};

// Everything the unit's DSPs were asked, in order.
struct DspLog
{
    std::vector<DspCall> calls;
    // Runs inside every block a DSP processes (before the DSP's own work),
    // with the code of that DSP.
    std::function<void(int32_t code)> onProcess;

    std::vector<DspCall> Of(int32_t code, DspOp op) const;
    // Frames the DSP of `code` processed since the log was cleared.
    int32_t FramesOf(int32_t code) const;
    // The last value the DSP of `code` received for parameter index (NaN: none).
    float LastParameter(int32_t code, int32_t index) const;
    void Clear() { calls.clear(); }
};

// The "No Effect" DSP, reporting every call to a log.
class RecordingDsp : public CFx000Dsp
{
public:
    RecordingDsp(int32_t code, FxDspState* state, int32_t capacity, DspLog& log)
        : CFx000Dsp(state, capacity), m_code(code), m_log(log)
    {
    }

    void Process(float** inputs, float** outputs, int32_t frames) override;
    void ProcessReplacing(float** inputs, float** outputs, int32_t frames) override;
    float SetParameter(int32_t index, float value, int32_t sampleOffset) override;
    void SetTempo(float bpm, int32_t sampleOffset) override;
    void SetSampleRate(float rate) override;
    void SetBlockSize(int32_t frames) override;
    void Reset() override;
    void Reinitialize() override;
    void BindState(FxDspState* state) override;
    void ResetPeaks() override;

private:
    void Log(DspOp op, int32_t index = 0, float value = 0.0f, const void* state = nullptr);

    int32_t m_code;
    DspLog& m_log;
};

// What the unit asked of its editor.
struct EditorLog
{
    std::vector<std::pair<std::string, float>> calls;  // operation and its argument
    int Count(const std::string& op) const;
};

class RecordingEditor : public AEffEditor, public IFxUnitEditor
{
public:
    RecordingEditor(AudioEffect* effect, EditorLog& log) : AEffEditor(effect), m_log(log) {}

    void SuspendEditorThread() override { m_log.calls.emplace_back("SuspendEditorThread", 0.0f); }
    void ResumeEditorThread() override { m_log.calls.emplace_back("ResumeEditorThread", 0.0f); }
    void SetEffectType(int32_t code, bool) override { m_log.calls.emplace_back("SetEffectType", float(code)); }
    void SetPanelSampleRate(float rate) override { m_log.calls.emplace_back("SetPanelSampleRate", rate); }
    void MarkParameterChanged(int32_t index, float) override
    {
        m_log.calls.emplace_back("MarkParameterChanged", float(index));
    }
    void OnProgramChanged(int32_t program) override { m_log.calls.emplace_back("OnProgramChanged", float(program)); }
    void OnModifiedChanged(bool modified) override { m_log.calls.emplace_back("OnModifiedChanged", modified); }
    void SetTempoChanged() override { m_log.calls.emplace_back("SetTempoChanged", 0.0f); }
    void SetOnOffLed(bool enabled) override { m_log.calls.emplace_back("SetOnOffLed", enabled); }
    void OnMidiSettingChanged(int32_t index, int32_t) override
    {
        m_log.calls.emplace_back("OnMidiSettingChanged", float(index));
    }
    void ShowKeyFocus() override { m_log.calls.emplace_back("ShowKeyFocus", 0.0f); }
    void OnChunkLoadBegin(bool isPreset) override { m_log.calls.emplace_back("OnChunkLoadBegin", isPreset); }
    void OnChunkLoadEnd(bool isPreset) override { m_log.calls.emplace_back("OnChunkLoadEnd", isPreset); }

private:
    EditorLog& m_log;
};

// Parts of a unit whose DSPs report to dspLog and whose editor reports to
// editorLog.
FxUnitParts RecordingParts(DspLog& dspLog, EditorLog& editorLog);

// A unit created by CreateEffectUnit with `parts` inside the test host,
// which answers and records its host calls.
class UnitInHost
{
public:
    explicit UnitInHost(const FxUnitParts& parts = {}, float sampleRate = 44100.0f);
    ~UnitInHost();

    CZ7163FxVst& Unit() const { return *m_pUnit; }
    brevilon::test::Vst2Host host;

    // Processes `frames` samples in blocks through DoProcessReplacing (the
    // synthesizer's direct path); returns the output of `in` (silence when
    // empty).
    Stereo Run(int32_t frames, int32_t blockSize, Stereo in = {});
    // Lets a type change that is under way finish.
    void Settle();
    // The host calls of `opcode` since the host's record was cleared.
    std::vector<brevilon::test::HostCall> HostCalls(VstInt32 opcode) const { return host.CallsWith(opcode); }

private:
    CZ7163FxVst* m_pUnit = nullptr;
};

// The unit behind an AEffect.
CZ7163FxVst* UnitOf(AEffect* effect);

// A copy of the unit's program (isPreset) or bank chunk.
std::vector<uint8_t> ChunkOf(CZ7163FxVst& unit, bool isPreset);
// The unit's bank chunk as a record.
FxBankChunk BankOf(CZ7163FxVst& unit);
// The image of an fxp (isPreset) or fxb file: its header, with identifier
// fxId and the chunk's size, then the chunk.
std::vector<uint8_t> FxFileImage(bool isPreset, int32_t fxId, const void* chunk, size_t size);

}  // namespace trov::z7163::test
