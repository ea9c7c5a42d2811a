// The one-copy-per-user lock: held by the first taker until it goes, seen as
// held by everyone else meanwhile, and never placed in a folder another
// user could tamper with.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/sys/instance_lock.h"
#include "tests/common/temp_home.h"

namespace brevilon::sys {
namespace {

namespace fs = std::filesystem;
using State = InstanceLock::State;

// Points XDG_RUNTIME_DIR at the given folder for as long as the object lives, then puts back the
// earlier value, or removes the variable if there was none; the tests rely on it to choose where
// InstanceLock places its file.
class RuntimeDir
{
public:
    explicit RuntimeDir(const fs::path& dir)
    {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            old_ = old;
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    ~RuntimeDir()
    {
        if (old_)
            setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }

private:
    // Empty when the variable was unset, so the destructor can tell "unset" apart from "set to an
    // empty string".
    std::optional<std::string> old_;
};

TEST(InstanceLock, FirstTakerHoldsItUntilItGoes)
{
    brevilon::test::TempHome home;
    const fs::path run = home.Root() / "run";  // made private by the lock
    RuntimeDir env(run);
    {
        InstanceLock first("Program.lock");
        ASSERT_EQ(first.GetState(), State::Acquired);
        EXPECT_EQ(first.Path(), (run / "Program.lock").string());
        EXPECT_EQ(fs::status(run).permissions() & fs::perms::all, fs::perms::owner_all);

        // Both locks live in this process, yet the second is refused for the same name, so the
        // lock is held per name and not per process; a different name stays free.
        InstanceLock second("Program.lock");
        EXPECT_EQ(second.GetState(), State::HeldElsewhere);
        InstanceLock other("Other.lock");
        EXPECT_EQ(other.GetState(), State::Acquired);
    }
    // The inner scope has ended, so its locks were released and the same name can be taken again.
    InstanceLock again("Program.lock");
    EXPECT_EQ(again.GetState(), State::Acquired);
}

TEST(InstanceLock, RefusesFoldersOthersCanWriteAndOddNames)
{
    brevilon::test::TempHome home;
    const fs::path shared = home.Root() / "shared";
    fs::create_directories(shared);
    // Set explicitly because create_directories applies the process umask; 0777 makes the folder
    // writable by anyone, and such a folder must be refused without any file being created in it.
    chmod(shared.c_str(), 0777);
    {
        RuntimeDir env(shared);
        InstanceLock lock("Program.lock");
        EXPECT_EQ(lock.GetState(), State::Unavailable);
        EXPECT_FALSE(fs::exists(shared / "Program.lock"));
    }

    const fs::path link = home.Root() / "link";
    const fs::path real = home.Root() / "real";
    fs::create_directories(real);
    chmod(real.c_str(), 0700);
    // A link to a private folder is still refused: the runtime path itself must not be a symlink,
    // even though the folder it leads to has mode 0700.
    fs::create_directory_symlink(real, link);
    {
        RuntimeDir env(link);
        EXPECT_EQ(InstanceLock("Program.lock").GetState(), State::Unavailable);
    }
    {
        RuntimeDir env(real);
        EXPECT_EQ(InstanceLock("../Program.lock").GetState(), State::Unavailable);
        EXPECT_EQ(InstanceLock("").GetState(), State::Unavailable);
        EXPECT_EQ(InstanceLock("Program.lock").GetState(), State::Acquired);
    }
}

}  // namespace
}  // namespace brevilon::sys
