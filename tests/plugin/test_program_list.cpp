// The host's program list is the sound library: program count and names as
// a host reads them from Brevilon.so, the rescan that tells the host, and
// the lookups the MIDI path and program selection make.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plugin/VQ6DataFolders.h"
#include "plugin/VQ6Records.h"
#include "tests/common/temp_home.h"
#include "tests/plugin/plugin_test_kit.h"
#include "tests/vst2host/vst2host.h"

namespace {

using brevilon::test::TempHome;
using brevilon::test::Vst2Host;
namespace fs = std::filesystem;

void WriteProgram(const fs::path& path, int32_t tag, float cutoff = 0.5f)
{
    VQ6::ProgramRecord record;
    VQ6::InitProgramRecord(record);
    record.header = VQ6::MakeHeader(VQ6::kKindProgram, sizeof record);
    record.tag = tag;
    record.params[24] = cutoff;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(&record), sizeof record);
}

std::string ProgramName(Vst2Host& host, int index)
{
    char text[256];
    std::memset(text, '#', sizeof text);
    text[sizeof text - 1] = 0;
    host.Dispatch(effGetProgramNameIndexed, index, 0, text);
    return text;
}

const char* const kFixtureNames[] = {"Acid", "bass", "Brass Section Long Name", "Zap", "\xC3\x89lan"};

void WriteFixture()
{
    const fs::path factory = VQ6::GetFactoryPresetsFolder();
    WriteProgram(factory / "Basic" / "Zap.vq6prog", 11);
    WriteProgram(factory / "Basic" / "bass.vq6prog", 1);
    WriteProgram(factory / "More" / "Brass Section Long Name.vq6prog", 10);
    WriteProgram(factory / "More" / "\xC3\x89lan.vq6prog", 0);
    WriteProgram(fs::path(VQ6::GetUserPresetsFolder()) / "User" / "Acid.vq6prog", 7);
}

TEST(ProgramList, TheHostSeesTheLibraryAsItsPrograms)
{
    TempHome home;
    WriteFixture();
    Vst2Host host;
    ASSERT_TRUE(host.Load(BREVILON_PLUGIN_LIBRARY)) << host.LoadError();
    ASSERT_EQ(host.Effect()->numPrograms, 5);
    // Names are cut to 17 bytes (on a character boundary), as the host's
    // program name field expects.
    const std::string expected[] = {"Acid", "bass", "Brass Section Lon", "Zap", "\xC3\x89lan"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(ProgramName(host, i), expected[i]) << i;
    // No sound: the text is left as it was.
    EXPECT_EQ(ProgramName(host, 5), std::string(255, '#'));
    EXPECT_EQ(ProgramName(host, -1), std::string(255, '#'));
    host.Close();
}

TEST(ProgramList, AnEmptyLibraryIsOneProgram)
{
    TempHome home;
    Vst2Host host;
    ASSERT_TRUE(host.Load(BREVILON_PLUGIN_LIBRARY)) << host.LoadError();
    EXPECT_EQ(host.Effect()->numPrograms, 1);
    EXPECT_EQ(ProgramName(host, 0), std::string(255, '#'));
    host.Close();
}

TEST(ProgramList, ARescanThatChangesTheCountTellsTheHost)
{
    TempHome home;
    WriteFixture();
    VQ6::test::PluginInHost p;
    VQ6::CVQ6Vst& plugin = p.Plugin();
    ASSERT_EQ(p.host.Effect()->numPrograms, 5);
    p.host.Dispatch(effSetProgram, 0, 3);  // Zap
    ASSERT_EQ(p.host.Dispatch(effGetProgram), 3);

    // Same count: the host is asked to redraw names only.
    p.host.calls.clear();
    plugin.ReloadSoundLibrary();
    EXPECT_TRUE(p.host.CallsWith(audioMasterIOChanged).empty());
    EXPECT_EQ(p.host.CallsWith(audioMasterUpdateDisplay).size(), 1u);

    // Two sounds sort in before Zap, one goes: the count changes and the
    // current program follows Zap to its new number.
    const fs::path factory = VQ6::GetFactoryPresetsFolder();
    WriteProgram(factory / "Basic" / "Pad.vq6prog", 5);
    WriteProgram(factory / "Basic" / "Organ.vq6prog", 9);
    p.host.calls.clear();
    plugin.ReloadSoundLibrary();
    EXPECT_EQ(p.host.Effect()->numPrograms, 7);
    EXPECT_EQ(p.host.CallsWith(audioMasterIOChanged).size(), 1u);
    EXPECT_EQ(p.host.CallsWith(audioMasterUpdateDisplay).size(), 1u);
    EXPECT_EQ(ProgramName(p.host, 5), "Zap");
    EXPECT_EQ(p.host.Dispatch(effGetProgram), 5);

    // Every file gone: one program, the current one within it.
    fs::remove_all(factory);
    fs::remove_all(fs::path(VQ6::GetUserPresetsFolder()) / "User");
    plugin.ReloadSoundLibrary();
    EXPECT_EQ(p.host.Effect()->numPrograms, 1);
    EXPECT_EQ(p.host.Dispatch(effGetProgram), 0);
}

TEST(ProgramList, ProgramChangesAndSelectionReadTheLibraryNotTheDisk)
{
    TempHome home;
    WriteFixture();
    VQ6::test::PluginInHost p;
    VQ6::CVQ6Vst& plugin = p.Plugin();
    trov::z7163::SoundDatasource* library = plugin.GetSoundList();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->GetUpdateLock(), &plugin.InstanceMutex());
    ASSERT_TRUE(library->SetProgramChangeSound(7, 3));
    ASSERT_TRUE(library->SetProgramChangeSound(8, 3));

    fs::remove_all(VQ6::GetFactoryPresetsFolder());
    {
        VQ6::CVQ6Vst::InstanceLock lock(plugin);
        EXPECT_EQ(plugin.GetProgramChangeSound(7), 3);
        EXPECT_EQ(plugin.GetProgramChangeSound(8), 3);
        EXPECT_EQ(plugin.GetProgramChangeSound(9), -1);
        EXPECT_EQ(plugin.GetProgramChangeSound(200), -1);
        VQ6::ProgramRecord record;
        ASSERT_TRUE(plugin.GetSoundRecord(3, record));  // Zap's file is gone
        EXPECT_EQ(record.tag, 11);
        EXPECT_FALSE(plugin.GetSoundRecord(5, record));
    }

    // A program change from the host selects the mapped sound from the
    // cache (its file is gone); an unmapped one changes nothing. The unused
    // third byte of the message may hold anything.
    p.host.SendMidi({{0, 0xC0, 7, 0x80}});
    p.Render(256);
    EXPECT_EQ(p.host.Dispatch(effGetProgram), 3);
    EXPECT_EQ(plugin.Data().edit.tag, 11);
    p.host.SendMidi({{0, 0xC0, 9, 0}});
    p.Render(256);
    EXPECT_EQ(p.host.Dispatch(effGetProgram), 3);
}

}  // namespace
