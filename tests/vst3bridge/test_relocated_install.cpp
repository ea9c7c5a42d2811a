// An install that was moved: the build installed into a temporary prefix,
// the prefix moved elsewhere, and its files copied into a user's ~/.vst3 and
// ~/.vst. Both formats load from there with every program and output, the
// VST3 bundle finding the plugin library beside itself and the library
// finding its shared data beside itself, before the variables that name
// other folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/common/memorystream.h"
#include "tests/common/temp_home.h"
#include "tests/vst2host/vst2host.h"
#include "tests/vst3host/vst3host.h"

namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;
namespace fs = std::filesystem;

// The programs an install brings: every program file of its preset folder.
int ProgramFilesUnder(const fs::path& folder)
{
    int count = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".vq6prog")
            ++count;
    return count;
}

// The build installed into `prefix`.
void Install(const fs::path& prefix)
{
    const std::string command = std::string("\"") + CMAKE_COMMAND + "\" --install \"" + BREVILON_BUILD_DIR +
                                "\" --prefix \"" + prefix.string() + "\" > \"" + prefix.string() + ".log\" 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "cmake --install failed; see " << prefix << ".log";
}

// What a VST3 host sees of the instrument in `bundle`: its stereo output and
// the plugin's parameters, and a state that is the plugin's bank chunk.
void ExpectVst3Instrument(const fs::path& bundle)
{
    SCOPED_TRACE(bundle.string());
    brevilon::test::Vst3Module module;
    std::string error;
    ASSERT_TRUE(module.Load(bundle, &error)) << error;
    IPluginFactory* factory = module.Factory();
    PClassInfo info;
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    IComponent* component = nullptr;
    ASSERT_EQ(factory->createInstance(reinterpret_cast<FIDString>(info.cid), IComponent::iid,
                                      reinterpret_cast<void**>(&component)),
              kResultOk);
    ASSERT_EQ(component->initialize(brevilon::test::HostApplicationContext()), kResultOk);
    ASSERT_EQ(component->getBusCount(kAudio, kOutput), 1);
    BusInfo bus{};
    ASSERT_EQ(component->getBusInfo(kAudio, kOutput, 0, bus), kResultTrue);
    EXPECT_EQ(bus.channelCount, 2);
    {
        FUnknownPtr<IEditController> controller(component);
        ASSERT_TRUE(controller);
        EXPECT_GT(controller->getParameterCount(), 1 + 2080) << "the plugin's own parameters";
    }
    IPtr<MemoryStream> state(new MemoryStream, false);
    EXPECT_EQ(component->getState(state), kResultOk);
    EXPECT_GT(state->getSize(), 32);
    EXPECT_EQ(component->terminate(), kResultOk);
    component->release();
}

// What a VST 2.4 host sees of the library at `path`: two outputs and one
// program per program file of the install.
void ExpectVst2Instrument(const fs::path& path, int programs)
{
    SCOPED_TRACE(path.string());
    brevilon::test::Vst2Host host;
    ASSERT_TRUE(host.Load(path.string())) << host.LoadError();
    host.Open();
    EXPECT_EQ(host.Effect()->numOutputs, 2);
    EXPECT_EQ(host.Effect()->numPrograms, programs);
    host.Close();
}

TEST(RelocatedInstall, BothFormatsFindTheirLibraryAndDataBesideThemselves)
{
    brevilon::test::TempHome home;
    const fs::path staged = home.Root() / "staged";
    Install(staged);
    ASSERT_FALSE(HasFatalFailure());
    const fs::path moved = home.Root() / "elsewhere" / "opt";
    fs::create_directories(moved.parent_path());
    fs::rename(staged, moved);

    // Variables naming folders without the library or the data lose to
    // what lies beside the files.
    const fs::path empty = home.Root() / "empty";
    fs::create_directories(empty);
    setenv("BREVILON_PLUGIN_DIR", empty.c_str(), 1);
    setenv("BREVILON_COMMON_DATA", empty.c_str(), 1);

    const int programs = ProgramFilesUnder(moved / "share" / "Trov" / "Brevilon" / "Presets");
    ASSERT_GT(programs, 1);
    ExpectVst2Instrument(moved / "lib" / "vst" / "Brevilon.so", programs);
    ExpectVst3Instrument(moved / "lib" / "vst3" / "BrevilonVst3.vst3");

    // A copy into the user's plugin folders: the bundle finds the library
    // in ~/.vst beside ~/.vst3.
    const fs::path vst3 = home.Home() / ".vst3";
    const fs::path vst = home.Home() / ".vst";
    fs::create_directories(vst3);
    fs::create_directories(vst);
    fs::copy(moved / "lib" / "vst3" / "BrevilonVst3.vst3", vst3 / "BrevilonVst3.vst3", fs::copy_options::recursive);
    fs::copy_file(moved / "lib" / "Trov" / "Corlenta" / "Brevilon.so", vst / "Brevilon.so");
    ExpectVst3Instrument(vst3 / "BrevilonVst3.vst3");
}

}  // namespace
