// The fuzzing runs' effect unit: made once, with a host that answers nothing.
#include "fuzz/fx_unit_rig.h"

#include <fstream>
#include <iterator>

#include "fuzz/fuzz_support.h"

namespace brevilon::fuzz {

namespace {

// Host callback that returns 0 for every opcode and ignores all of its arguments.
VstIntPtr SilentHost(AEffect*, VstInt32, VstInt32, VstIntPtr, void*, float)
{
    return 0;
}

}  // namespace

FuzzEffectUnit::FuzzEffectUnit() : CZ7163FxVst(&SilentHost)
{
}

std::vector<uint8_t> FuzzEffectUnit::Chunk(bool isPreset)
{
    void* data = nullptr;
    const VstInt32 size = GetChunk(&data, isPreset);
    // A missing or empty chunk stops the run as a finding instead of producing an empty vector;
    // the vector copies the bytes out of the unit's buffer.
    FUZZ_CHECK(data != nullptr && size > 0, "the unit hands out no chunk");
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

std::vector<uint8_t> FuzzEffectUnit::FxImage(bool isPreset)
{
    // The private HOME is made on the first save and reused after that; making it also repoints
    // HOME and the XDG variables for the whole process.
    if (m_fileFolder.empty())
        m_fileFolder = UsePrivateHome();
    const std::string path = m_fileFolder + (isPreset ? "/saved.fxp" : "/saved.fxb");
    if (!SaveFxFile(path.c_str(), isPreset, false))
        return {};
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void FuzzEffectUnit::Restore()
{
    // The first call, from EffectUnit, only records the chunks the new unit hands out. Later calls
    // load the bank first and the program second, so the recorded program is what the edit buffer
    // ends on.
    if (m_startBank.empty())
    {
        m_startBank = Chunk(false);
        m_startProgram = Chunk(true);
        return;
    }
    FUZZ_CHECK(SetChunk(m_startBank.data(), VstInt32(m_startBank.size()), false) == 1,
               "the unit refuses its own bank");
    FUZZ_CHECK(SetChunk(m_startProgram.data(), VstInt32(m_startProgram.size()), true) == 1,
               "the unit refuses its own program");
}

FuzzEffectUnit& EffectUnit()
{
    // Made once in a function-local static and never deleted, so it outlives static destruction.
    // Rate, block size and resume come before Restore, so the recorded chunks are those of a
    // running unit.
    static FuzzEffectUnit* unit = [] {
        auto* made = new FuzzEffectUnit;
        FUZZ_CHECK(made->Initialize(), "the effect unit cannot be made");
        made->DoSetSampleRate(44100.0f);
        made->DoSetBlockSize(256);
        made->DoResume();
        made->Restore();
        return made;
    }();
    return *unit;
}

}  // namespace brevilon::fuzz
