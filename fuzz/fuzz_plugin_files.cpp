// The synthesizer's files and clipboard records from outside. The first
// byte picks the reader: 0-4 an own data file (all data, bank, program,
// global data, controller map), 5 an fxb file, 6 an fxp file, 7 a section
// record (the second byte picks the section and its number, which may lie
// outside the range). A refused file leaves the data image and the program
// number as they were; whatever is taken leaves every program value a
// number within 0..1. Between inputs the plugin goes back to its first
// state.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/TgxUtil.h"
#include "fuzz/fuzz_support.h"
#include "plugin/VQ6Vst.h"

namespace {

VstIntPtr VSTCALLBACK QuietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

VQ6::CVQ6Vst* g_plugin = nullptr;
std::vector<uint8_t> g_baseline;  // the first state, as a bank chunk

// The user answers the "Data Compatibility" question with OK, so that a
// load takes what the dialogs' check lists.
struct AgreeingUser : ITgxMessageBoxBackend
{
    int32_t Show(const TgxMessageBoxRequest&) override { return kTgxMbResultOk; }
};

bool EditInRange()
{
    for (float v : g_plugin->Data().edit.params)
        if (!(v >= 0.0f && v <= 1.0f))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    brevilon::fuzz::UsePrivateHome();
    static AgreeingUser s_user;
    TgxSetMessageBoxBackend(&s_user);
    AEffect* effect = VQ6::PluginEntry(&QuietHost);
    FUZZ_CHECK(effect != nullptr, "the plugin was not made");
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    g_plugin = static_cast<VQ6::CVQ6Vst*>(AudioEffect::fromAEffect(effect));
    // Closed at exit, before the library's own objects go, so that the leak
    // check sees nothing of it.
    static AEffect* s_effect = effect;
    std::atexit([] { s_effect->dispatcher(s_effect, effClose, 0, 0, nullptr, 0.0f); });
    void* data = nullptr;
    const VstInt32 size = g_plugin->GetChunkData(&data, false);
    g_baseline.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t reader = data[0] & 7;
    static auto before = std::make_unique<VQ6::AllDataRecord>();
    *before = g_plugin->Data();
    const VstInt32 program = g_plugin->getProgram();
    // The input in a buffer of its own size, so that a read past its end is seen.
    std::vector<uint8_t> body(data + 1, data + size);
    const void* bytes = body.empty() ? nullptr : body.data();

    bool taken = false;
    if (reader <= 6)
    {
        // The check the file dialogs list files by answers as the load does,
        // and changes nothing.
        const bool accepted = reader <= 4 ? g_plugin->LoadDataRecord(reader, bytes, body.size(), true)
                                          : g_plugin->LoadChunkFromMemory(bytes, body.size(), reader == 6, true);
        FUZZ_CHECK(std::memcmp(before.get(), &g_plugin->Data(), sizeof(VQ6::AllDataRecord)) == 0,
                   "a check changed the plugin's data");
        taken = reader <= 4
                    ? g_plugin->LoadDataRecord(reader, bytes, body.size(), false, VQ6::SizeQuestion::Ask)
                    : g_plugin->LoadChunkFromMemory(bytes, body.size(), reader == 6, false, VQ6::SizeQuestion::Ask);
        FUZZ_CHECK(accepted == taken, "the check and the load disagree");
    }
    else
    {
        if (body.empty())
            return 0;
        const int32_t section = body[0] >> 4;
        const int32_t n = static_cast<int8_t>(body[0] << 4) >> 4;  // -8..7
        std::vector<uint8_t> record(body.begin() + 1, body.end());
        const std::size_t need[] = {16, 16, 24, sizeof(trov::z7163::FxProgram), sizeof(VQ6::ProgramRecord),
                                    sizeof(VQ6::BankRecord)};
        if (section > 5)
            return 0;
        if (section <= 3 && record.size() < need[section])
            return 0;
        switch (section)
        {
        case 0: g_plugin->PasteVcoSettings(record.data(), n); taken = true; break;
        case 1: g_plugin->PasteEgSettings(record.data(), n); taken = true; break;
        case 2: g_plugin->PasteMgSettings(record.data(), n); taken = true; break;
        case 3: taken = g_plugin->PasteEffectProgram(record.data(), n); break;
        case 4: taken = g_plugin->PasteProgram(record.empty() ? nullptr : record.data(), record.size(), n & 1); break;
        case 5: taken = g_plugin->PasteBank(record.empty() ? nullptr : record.data(), record.size()); break;
        }
    }
    if (!taken)
    {
        FUZZ_CHECK(std::memcmp(before.get(), &g_plugin->Data(), sizeof(VQ6::AllDataRecord)) == 0,
                   "a refused file or record changed the data image");
        FUZZ_CHECK(g_plugin->getProgram() == program, "a refused file changed the program number");
        return 0;
    }
    FUZZ_CHECK(EditInRange(), "a value outside 0..1 reached the edit buffer");
    FUZZ_CHECK(g_plugin->SetChunkData(g_baseline.data(), VstInt32(g_baseline.size()), false) == 1,
               "the first state does not load again");
    return 0;
}
