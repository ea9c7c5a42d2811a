/*
 * Test kit for the effect unit: it records what the unit does to its DSPs and editors, and drives
 * the unit inside a VST2 host. RecordingDsp forwards each call to CFx000Dsp after adding a DspCall
 * to a shared DspLog, which the DspLog queries then filter by effect code and operation.
 * RecordingParts gives the unit factories that create these recorders, bound by reference to the
 * caller's logs. UnitInHost builds the unit through the host's plain entry function, passing the
 * parts through a file-level pointer. The chunk helpers copy the unit's saved state into byte
 * vectors and preset-file images.
 */
#include "tests/effects/unit/fx_unit_kit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "effects/unit/fx_preset_format.h"

namespace trov::z7163::test {

namespace {

// Vst2Host creates plugins through a plain entry function; this hands it
// the parts of the unit under construction.
const FxUnitParts* g_pParts = nullptr;

AEffect* CreateWithParts(audioMasterCallback audioMaster)
{
    // This only works while UnitInHost's constructor has g_pParts set for the length of
    // host.Create.
    return CreateEffectUnit(audioMaster, *g_pParts);
}

}  // namespace

std::vector<DspCall> DspLog::Of(int32_t code, DspOp op) const
{
    std::vector<DspCall> out;
    for (const DspCall& c : calls)
        if (c.code == code && c.op == op)
            out.push_back(c);
    return out;
}

int32_t DspLog::FramesOf(int32_t code) const
{
    int32_t frames = 0;
    for (const DspCall& c : calls)
        if (c.code == code && (c.op == DspOp::Process || c.op == DspOp::ProcessReplacing))
            frames += c.index;
    return frames;
}

float DspLog::LastParameter(int32_t code, int32_t index) const
{
    // NaN means no SetParameter for this code and index was logged. A later call overwrites an
    // earlier one, so the last value wins.
    float value = std::numeric_limits<float>::quiet_NaN();
    for (const DspCall& c : calls)
        if (c.code == code && c.op == DspOp::SetParameter && c.index == index)
            value = c.value;
    return value;
}

void RecordingDsp::Log(DspOp op, int32_t index, float value, const void* state)
{
    // When no state is passed, the DSP's current state is recorded. BindState passes the new state
    // explicitly because it logs before forwarding, while GetState would still give the old one.
    m_log.calls.push_back({m_code, op, index, value, state ? state : GetState()});
}

void RecordingDsp::Process(float** inputs, float** outputs, int32_t frames)
{
    Log(DspOp::Process, frames);
    // The hook runs before the base class processes, so it sees the buffers as they are before
    // this block is processed.
    if (m_log.onProcess)
        m_log.onProcess(m_code);
    CFx000Dsp::Process(inputs, outputs, frames);
}

void RecordingDsp::ProcessReplacing(float** inputs, float** outputs, int32_t frames)
{
    Log(DspOp::ProcessReplacing, frames);
    if (m_log.onProcess)
        m_log.onProcess(m_code);
    CFx000Dsp::ProcessReplacing(inputs, outputs, frames);
}

float RecordingDsp::SetParameter(int32_t index, float value, int32_t sampleOffset)
{
    Log(DspOp::SetParameter, index, value);
    return CFx000Dsp::SetParameter(index, value, sampleOffset);
}

void RecordingDsp::SetTempo(float bpm, int32_t sampleOffset)
{
    Log(DspOp::SetTempo, 0, bpm);
    CFx000Dsp::SetTempo(bpm, sampleOffset);
}

void RecordingDsp::SetSampleRate(float rate)
{
    Log(DspOp::SetSampleRate, 0, rate);
    CFx000Dsp::SetSampleRate(rate);
}

void RecordingDsp::SetBlockSize(int32_t frames)
{
    Log(DspOp::SetBlockSize, frames);
    CFx000Dsp::SetBlockSize(frames);
}

void RecordingDsp::Reset()
{
    Log(DspOp::Reset);
    CFx000Dsp::Reset();
}

void RecordingDsp::Reinitialize()
{
    Log(DspOp::Reinitialize);
    CFx000Dsp::Reinitialize();
}

void RecordingDsp::BindState(FxDspState* state)
{
    Log(DspOp::BindState, 0, 0.0f, state);
    CFx000Dsp::BindState(state);
}

void RecordingDsp::ResetPeaks()
{
    Log(DspOp::ResetPeaks);
    CFx000Dsp::ResetPeaks();
}

int EditorLog::Count(const std::string& op) const
{
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return c.first == op; }));
}

FxUnitParts RecordingParts(DspLog& dspLog, EditorLog& editorLog)
{
    FxUnitParts parts;
    // Both lambdas hold the logs by reference, so the logs must outlive the unit and every DSP and
    // editor it creates.
    parts.createDsp = [&dspLog](int32_t code, FxDspState* state, int32_t capacity) -> CZ7163FxDsp* {
        return new RecordingDsp(code, state, capacity, dspLog);
    };
    parts.createEditor = [&editorLog](CZ7163FxVst* unit) -> AEffEditor* {
        return new RecordingEditor(unit, editorLog);
    };
    return parts;
}

CZ7163FxVst* UnitOf(AEffect* effect)
{
    return dynamic_cast<CZ7163FxVst*>(AudioEffect::fromAEffect(effect));
}

UnitInHost::UnitInHost(const FxUnitParts& parts, float sampleRate)
{
    g_pParts = &parts;
    const bool created = host.Create(&CreateWithParts);
    // Cleared straight after creation, so the entry function sees the parts only while this unit
    // is being built.
    g_pParts = nullptr;
    if (!created)
        return;
    m_pUnit = UnitOf(host.Effect());
    m_pUnit->DoSetSampleRate(sampleRate);
}

UnitInHost::~UnitInHost() = default;  // the host closes the unit, which deletes it

Stereo UnitInHost::Run(int32_t frames, int32_t blockSize, Stereo in)
{
    if (in.size() == 0)
        in = Stereo(static_cast<size_t>(frames));
    Stereo out = in;  // in place, as the synthesizer runs it
    for (int32_t pos = 0; pos < frames; pos += blockSize)
    {
        // The last block takes what is left. With 100 frames in blocks of 16, that is six blocks
        // of 16 and one of 4.
        const int32_t n = std::min(blockSize, frames - pos);
        float* buffers[2] = {out.left.data() + pos, out.right.data() + pos};
        m_pUnit->DoProcessReplacing(buffers, buffers, n);
    }
    return out;
}

void UnitInHost::Settle()
{
    // Both halves of a change at the highest rate, in small blocks.
    Run(2 * CZ7163FxVst::FadeLength(m_pUnit->getSampleRate()) + 64, 16);
}

std::vector<uint8_t> ChunkOf(CZ7163FxVst& unit, bool isPreset)
{
    void* data = nullptr;
    const VstInt32 size = unit.GetChunk(&data, isPreset);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // When the unit hands back no data, the result is an empty vector and the size is ignored.
    return bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>{};
}

FxBankChunk BankOf(CZ7163FxVst& unit)
{
    FxBankChunk bank{};
    const std::vector<uint8_t> bytes = ChunkOf(unit, false);
    // At most sizeof bank bytes are copied. When the chunk is shorter, the rest of bank stays
    // zeroed.
    std::memcpy(&bank, bytes.data(), std::min(bytes.size(), sizeof bank));
    return bank;
}

std::vector<uint8_t> FxFileImage(bool isPreset, int32_t fxId, const void* chunk, size_t size)
{
    const auto header = static_cast<size_t>(FxHeaderSize(isPreset));
    // The header comes first and the chunk straight after it, so a size of 0 gives a header alone.
    std::vector<uint8_t> image(header + size);
    FxBuildHeader(image.data(), isPreset, static_cast<uint32_t>(fxId), "", static_cast<int32_t>(size));
    if (size > 0)
        std::memcpy(image.data() + header, chunk, size);
    return image;
}

}  // namespace trov::z7163::test
