#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/TgxFile.h"
#include "tests/common/temp_home.h"
#include "tests/framework/file_contents.h"

namespace {

namespace fs = std::filesystem;
using brevilon::test::ReadFileText;
using brevilon::test::TempHome;

TEST(TgxFile, OpenModes)
{
    // Each case: the mode, whether the file exists beforehand (holding
    // "abc"), whether it opens, what a first read gives, how many bytes of
    // "XY" a write at the start takes and what the file holds afterwards.
    struct Case
    {
        int32_t mode;
        bool exists;
        bool opens;
        const char* read;
        int32_t written;
        const char* after;  // null: no file
    } cases[] = {
        {kTgxFileRead, true, true, "abc", 0, "abc"},                                // "rt"
        {kTgxFileRead | kTgxFileBinary, true, true, "abc", 0, "abc"},               // "rb"
        {kTgxFileWrite, true, true, "", 2, "XY"},                                   // "wt" truncates
        {kTgxFileWrite | kTgxFileBinary, true, true, "", 2, "XY"},                  // "wb"
        {kTgxFileWrite | kTgxFileBinary, false, true, "", 2, "XY"},                 // and creates
        {kTgxFileReadUpdate, true, true, "abc", 2, "XYc"},                          // "r+t" keeps the rest
        {kTgxFileReadUpdate | kTgxFileBinary, true, true, "abc", 2, "XYc"},         // "r+b"
        {kTgxFileRead | kTgxFileBinary, false, false, "", 0, nullptr},              // missing file
        {kTgxFileReadUpdate | kTgxFileBinary, false, false, "", 0, nullptr},        // update needs a file
        {0, true, false, "", 0, "abc"},                                             // no access bits
        {kTgxFileBinary, true, false, "", 0, "abc"},
        {16 | kTgxFileRead, true, true, "abc", 0, "abc"},                           // other bits do not matter
    };
    TempHome home;
    const fs::path path = home.Root() / "f.bin";
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.exists ? " existing" : " missing"));
        fs::remove(path);
        if (c.exists)
            std::ofstream(path, std::ios::binary) << "abc";
        CTgxFile file;
        ASSERT_EQ(file.Open(path.c_str(), c.mode), c.opens);
        EXPECT_EQ(file.IsOpen(), c.opens);
        if (c.opens)
        {
            char buf[8] = {};
            EXPECT_EQ(std::string(buf, static_cast<size_t>(file.Read(buf, 8))), c.read);
            ASSERT_TRUE(file.Seek(0, kTgxSeekStart));
            EXPECT_EQ(file.Write("XY", 2), c.written);
            EXPECT_TRUE(file.Close());
        }
        if (c.after)
        {
            EXPECT_EQ(ReadFileText(path), c.after);
        }
        else
        {
            EXPECT_FALSE(fs::exists(path));
        }
    }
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

    // Opening another file closes the one that was open.
    const std::string other = (home.Root() / "other.bin").string();
    ASSERT_TRUE(file.Open(path.c_str(), kTgxFileWrite | kTgxFileBinary));
    EXPECT_EQ(file.Write("first", 5), 5);
    ASSERT_TRUE(file.Open(other.c_str(), kTgxFileWrite | kTgxFileBinary));
    EXPECT_EQ(ReadFileText(path), "first");
    EXPECT_FALSE(file.Open((home.Root() / "missing" / "x").c_str(), kTgxFileRead));
    EXPECT_TRUE(file.IsOpen());  // a failed open keeps the open stream
    EXPECT_TRUE(file.Close());

    // A file left open is closed by the destructor.
    {
        CTgxFile leftOpen;
        ASSERT_TRUE(leftOpen.Open(path.c_str(), kTgxFileWrite | kTgxFileBinary));
        leftOpen.Write("data", 4);
    }
    EXPECT_EQ(ReadFileText(path), "data");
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
