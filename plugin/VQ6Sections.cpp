// Section records for copy, paste and swap: an oscillator (16 bytes), an
// envelope (16), a modulation generator (24), an effect program (296), the
// program (1440) and the bank (184,384), all little-endian and without a
// header; the values are the stored normalised ones, so a section pasted
// into another instance sounds the same.
//
// Records come from the clipboard, that is from outside: a section index
// outside its range is ignored, values that are not numbers take the
// parameter's default, everything is brought into range, and records with
// unterminated texts or non-numbers inside (programs, banks, effect
// programs) are refused whole. Every paste ends in a full apply of the edit
// buffer, so sounding notes stop.
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "plugin/VQ6Vst.h"

namespace VQ6 {
namespace {

constexpr int32_t kVcoFirst = 0;
constexpr int32_t kVcoCount = 4;
constexpr int32_t kEgFirst = 28;
constexpr int32_t kEgCount = 4;
constexpr int32_t kMgFirst = 43;
constexpr int32_t kMgCount = 6;

}  // namespace

// ---- getters -------------------------------------------------------------------

int32_t CVQ6Vst::GetSectionValues(int32_t first, int32_t count, float* out)
{
    if (!out)
        return 0;
    InstanceLock lock(*this);
    std::memcpy(out, m_data.edit.params + first, sizeof(float) * static_cast<std::size_t>(count));
    return static_cast<int32_t>(sizeof(float)) * count;
}

int32_t CVQ6Vst::GetVcoSettings(float* out, int32_t n)
{
    return (n >= 0 && n < 4) ? GetSectionValues(kVcoFirst + kVcoCount * n, kVcoCount, out) : 0;
}

int32_t CVQ6Vst::GetEgSettings(float* out, int32_t n)
{
    return (n >= 0 && n < 2) ? GetSectionValues(kEgFirst + kEgCount * n, kEgCount, out) : 0;
}

int32_t CVQ6Vst::GetMgSettings(float* out, int32_t n)
{
    return (n >= 0 && n < 2) ? GetSectionValues(kMgFirst + kMgCount * n, kMgCount, out) : 0;
}

// ---- pasters -------------------------------------------------------------------

void CVQ6Vst::PasteSectionValues(int32_t first, int32_t count, const void* record)
{
    if (!record)
        return;
    float values[kMgCount];
    std::memcpy(values, record, sizeof(float) * static_cast<std::size_t>(count));
    InstanceLock lock(*this);
    for (int32_t i = 0; i < count; ++i)
    {
        float v = values[i];
        if (!std::isfinite(v))
            v = DefaultProgramParam(first + i);
        m_data.edit.params[first + i] = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    }
    ApplyPastedEditBuffer();
}

void CVQ6Vst::ApplyPastedEditBuffer()
{
    AllSoundOff();
    ApplyEditBuffer();
    SetModified(!IsEditBufferUnchanged());
    EditorLink().UpdateAllLayers();
}

void CVQ6Vst::PasteVcoSettings(const void* record, int32_t n)
{
    if (n >= 0 && n < 4)
        PasteSectionValues(kVcoFirst + kVcoCount * n, kVcoCount, record);
}

void CVQ6Vst::PasteEgSettings(const void* record, int32_t n)
{
    if (n >= 0 && n < 2)
        PasteSectionValues(kEgFirst + kEgCount * n, kEgCount, record);
}

void CVQ6Vst::PasteMgSettings(const void* record, int32_t n)
{
    if (n >= 0 && n < 2)
        PasteSectionValues(kMgFirst + kMgCount * n, kMgCount, record);
}

bool CVQ6Vst::PasteEffectProgram(const void* record, int32_t n)
{
    if (!record || n < 0 || n >= kNumFxUnits)
        return false;
    InstanceLock lock(*this);
    // Checked as part of a program: terminated name, numbers only, in range.
    ProgramRecord program = m_data.edit;
    std::memcpy(&program.fx[n], record, sizeof program.fx[n]);
    if (!IsProgramRecordSound(program))
        return false;
    ClampProgramRecord(program);
    m_data.edit.fx[n] = program.fx[n];
    ApplyPastedEditBuffer();
    return true;
}

bool CVQ6Vst::PasteProgram(const void* record, std::size_t size, bool verify)
{
    if (!record || size != sizeof(ProgramRecord))
        return false;
    if (verify)
    {
        DataFileHeader header;
        std::memcpy(&header, record, sizeof header);
        if (!VerifyHeader(header, RecordKind::ProgramChunk, SizeQuestion::Reject))
            return false;
    }
    InstanceLock lock(*this);
    if (!ApplyProgramData(record, size))
        return false;
    SetModified(!IsEditBufferUnchanged());
    return true;
}

bool CVQ6Vst::PasteBank(const void* record, std::size_t size)
{
    if (!record || size != sizeof(BankRecord))
        return false;
    std::unique_ptr<BankRecord> bank(new (std::nothrow) BankRecord);
    if (!bank)
        return false;
    std::memcpy(bank.get(), record, sizeof *bank);
    for (ProgramRecord& program : bank->programs)
    {
        if (!IsProgramRecordSound(program))
            return false;
        ClampProgramRecord(program);
    }
    InstanceLock lock(*this);
    const int32_t current = (m_data.currentBank >= 0 && m_data.currentBank < kNumBanks) ? m_data.currentBank : 0;
    m_data.banks[current] = *bank;
    const int32_t n = (curProgram >= 0 && curProgram < kNumProgramsPerBank) ? curProgram : 0;
    m_data.edit = m_data.banks[current].programs[n];
    std::memcpy(m_aChordBackup, m_data.edit.chord, sizeof m_aChordBackup);
    AllSoundOff();
    ApplyEditBuffer();
    m_data.stored = m_data.edit;
    SetModified(false);
    EditorLink().UpdateAllLayers();
    return true;
}

// ---- exchanges -----------------------------------------------------------------

void CVQ6Vst::SwapSections(int32_t first, int32_t count)
{
    InstanceLock lock(*this);
    float saved[kMgCount];
    std::memcpy(saved, m_data.edit.params + first, sizeof(float) * static_cast<std::size_t>(count));
    // Each value goes through its target row's steps.
    auto take = [&](int32_t p, float partner) {
        const float value = GetParamValueFromStep(kParamProgram, p, GetParamStep(kParamProgram, p, partner));
        if (value != m_data.edit.params[p])
            DependentChange(p, value);
    };
    for (int32_t i = 0; i < count; ++i)
        take(first + i, m_data.edit.params[first + count + i]);
    for (int32_t i = 0; i < count; ++i)
        take(first + count + i, saved[i]);
    ApplyEditBuffer();
}

void CVQ6Vst::SwapEgSettings()
{
    SwapSections(kEgFirst, kEgCount);
}

void CVQ6Vst::SwapMgSettings()
{
    SwapSections(kMgFirst, kMgCount);
}

}  // namespace VQ6
