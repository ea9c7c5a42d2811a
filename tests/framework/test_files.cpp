#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/TgxFile.h"
#include "tests/common/temp_home.h"

namespace {

namespace fs = std::filesystem;
using brevilon::test::TempHome;

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(TgxFile, OpenModes)
{
    TempHome home;
    const std::string path = (home.Root() / "f.bin").string();
    CTgxFile file;
    EXPECT_FALSE(file.Open(path.c_str(), kTgxFileRead | kTgxFileBinary));  // missing file
    EXPECT_FALSE(file.Open(path.c_str(), 0));                             // no access bits
    EXPECT_FALSE(file.Open(path.c_str(), kTgxFileBinary));

    ASSERT_TRUE(file.Open(path.c_str(), kTgxFileWrite | kTgxFileBinary));  // creates
    EXPECT_EQ(file.Write("abcdef", 6), 6);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadAll(path), "abcdef");

    ASSERT_TRUE(file.Open(path.c_str(), kTgxFileReadUpdate | kTgxFileBinary));  // no truncation
    EXPECT_EQ(file.Write("XY", 2), 2);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadAll(path), "XYcdef");

    ASSERT_TRUE(file.Open(path.c_str(), kTgxFileRead));  // text mode reads the same bytes
    char buf[8] = {};
    EXPECT_EQ(file.Read(buf, 8), 6);
    EXPECT_EQ(std::string(buf, 6), "XYcdef");
    EXPECT_EQ(file.Write("zz", 2), 0);  // read-only stream
    EXPECT_TRUE(file.Close());

    ASSERT_TRUE(file.Open(path.c_str(), kTgxFileWrite | kTgxFileBinary));  // truncates
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadAll(path), "");
}

TEST(TgxFile, SeekOriginsAndPosition)
{
    TempHome home;
    const std::string path = (home.Root() / "seek.bin").string();
    std::ofstream(path, std::ios::binary) << "0123456789";
    CTgxFile file;
    ASSERT_TRUE(file.Open(path.c_str(), kTgxFileRead | kTgxFileBinary));
    int32_t pos = -1;
    struct Step
    {
        int32_t offset, origin, expected;
    } steps[] = {
        {0, kTgxSeekEnd, 10},     // origin 1: from the end
        {-4, kTgxSeekCurrent, 6}, // origin 0: from the current position
        {0, kTgxSeekStart, 0},    // origin 2: from the start
        {3, 7, 3},                // any other origin: from the start
    };
    for (const auto& s : steps)
    {
        ASSERT_TRUE(file.Seek(s.offset, s.origin));
        ASSERT_TRUE(file.GetPosition(&pos));
        EXPECT_EQ(pos, s.expected);
    }
    char c = 0;
    EXPECT_EQ(file.Read(&c, 1), 1);
    EXPECT_EQ(c, '3');
    EXPECT_FALSE(file.Seek(-100, kTgxSeekStart));
}

TEST(TgxFile, ClosedFileAndBadCountsAreHarmless)
{
    TempHome home;
    const std::string path = (home.Root() / "c.bin").string();
    CTgxFile file;
    char buf[4];
    int32_t pos = 0;
    EXPECT_EQ(file.Read(buf, 4), 0);
    EXPECT_EQ(file.Write(buf, 4), 0);
    EXPECT_FALSE(file.Seek(0, kTgxSeekStart));
    EXPECT_FALSE(file.GetPosition(&pos));
    EXPECT_FALSE(file.IsOpen());
    ASSERT_TRUE(file.Open(path.c_str(), kTgxFileWrite | kTgxFileBinary));
    EXPECT_EQ(file.Write(buf, -1), 0);
    EXPECT_EQ(file.Read(buf, 0), 0);
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.Close());  // closing twice: true, then false

    // A file left open is closed by the destructor.
    {
        CTgxFile leftOpen;
        ASSERT_TRUE(leftOpen.Open(path.c_str(), kTgxFileWrite | kTgxFileBinary));
        leftOpen.Write("data", 4);
    }
    EXPECT_EQ(ReadAll(path), "data");
}

TEST(TgxFile, FileSize)
{
    TempHome home;
    int64_t size = -1;
    EXPECT_FALSE(TgxGetFileSize(home.Root().c_str(), &size));  // a folder
    EXPECT_FALSE(TgxGetFileSize((home.Root() / "missing").c_str(), &size));
    EXPECT_FALSE(TgxGetFileSize(nullptr, &size));

    // A sparse 5 GB file reports its full 64-bit size.
    const std::string big = (home.Root() / "big.bin").string();
    const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    const int64_t fiveGb = 5LL * 1024 * 1024 * 1024;
    ASSERT_EQ(::ftruncate(fd, fiveGb), 0);
    ::close(fd);
    ASSERT_TRUE(TgxGetFileSize(big.c_str(), &size));
    EXPECT_EQ(size, fiveGb);
}

TEST(TgxFile, CreateDirectoriesMakesEveryLevel)
{
    TempHome home;
    const fs::path deep = home.Root() / "a" / "b" / "c";
    TgxCreateDirectories(deep.c_str());
    EXPECT_TRUE(fs::is_directory(deep));
    TgxCreateDirectories(deep.c_str());  // existing levels are skipped
    EXPECT_TRUE(fs::is_directory(deep));
    TgxCreateDirectories((home.Root().string() + "/x/y/").c_str());
    EXPECT_TRUE(fs::is_directory(home.Root() / "x" / "y"));

    TgxCreateDirectories("");
    TgxCreateDirectories(nullptr);
    const std::string tooLong = home.Root().string() + "/" + std::string(4200, 'q');
    TgxCreateDirectories(tooLong.c_str());
    EXPECT_FALSE(fs::exists(tooLong.substr(0, home.Root().string().size() + 200)));
}

TEST(TgxFile, AppDataPathFollowsTheDataFolders)
{
    TempHome home;
    char out[4096];
    ASSERT_TRUE(TgxGetAppDataPath(out, sizeof out, "Trov", "Vornex", true));
    EXPECT_EQ(std::string(out), home.DataHome().string() + "/Trov/Vornex");
    ASSERT_TRUE(TgxGetAppDataPath(out, sizeof out, "Trov", "Brevilon", false));
    EXPECT_EQ(std::string(out), home.CommonData().string() + "/Trov/Brevilon");
    ASSERT_TRUE(TgxGetAppDataPath(out, sizeof out, nullptr, "Ignored", true));
    EXPECT_EQ(std::string(out), home.DataHome().string());

    // The capacity must leave room for the terminator.
    const std::string expected = home.DataHome().string() + "/Trov";
    std::strcpy(out, "untouched");
    EXPECT_FALSE(TgxGetAppDataPath(out, expected.size(), "Trov", nullptr, true));
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(TgxGetAppDataPath(out, expected.size() + 1, "Trov", nullptr, true));
    EXPECT_EQ(std::string(out), expected);

    // A missing per-user folder is created.
    fs::remove_all(home.DataHome());
    ASSERT_TRUE(TgxGetAppDataPath(out, sizeof out, "Trov", nullptr, true));
    EXPECT_TRUE(fs::is_directory(home.DataHome()));
}

}  // namespace
