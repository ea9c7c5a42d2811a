/*
 * Exercises CTgxPreferences, which keeps named 32-bit integers in a settings.ini file under a
 * folder derived from the key given to Open, inside the config home of the TempHome each test sets
 * up. Reads before Open or after Close give the caller's default and writes are dropped. Names
 * match without regard to case, and a write edits only its own line, then puts a whole new file in
 * place, with a lock file beside it. The tests check this from threads, forked processes and
 * writers killed mid-save, and that temporaries those leave are swept on the next update.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/TgxPreferences.h"
#include "tests/common/temp_home.h"
#include "tests/framework/file_contents.h"

namespace {

namespace fs = std::filesystem;
using brevilon::test::ReadFileText;
using brevilon::test::TempHome;
using brevilon::test::WriteFileText;



// Answers 0 when stat fails. A changed inode after a write shows the file was replaced by a new
// one rather than rewritten in place.
ino_t Inode(const fs::path& p)
{
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// directory_iterator gives entries in no set order and without . and .., so the names are sorted
// to compare against a sorted expected list.
std::vector<std::string> FolderEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(TgxPreferences, DefaultsAndTheKeyFolder)
{
    TempHome home;
    CTgxPreferences prefs;
    EXPECT_FALSE(prefs.IsOpen());
    EXPECT_EQ(prefs.ReadInt("ViewScalingIndex", 2), 2);  // before Open
    prefs.WriteInt("ViewScalingIndex", 4);                // dropped

    ASSERT_TRUE(prefs.Open("Brevilon"));
    const fs::path file = home.ConfigHome() / "Trov" / "Brevilon" / "settings.ini";
    EXPECT_EQ(prefs.GetFilePath(), file.string());
    EXPECT_TRUE(fs::is_regular_file(file));  // a fresh profile gets the key
    EXPECT_EQ(prefs.ReadInt("ViewScalingIndex", 2), 2);

    prefs.WriteInt("ViewScalingIndex", 4);
    prefs.Close();
    EXPECT_EQ(prefs.ReadInt("ViewScalingIndex", 2), 2);  // closed: defaults again
    prefs.WriteInt("ViewScalingIndex", 5);               // and writes are dropped
    ASSERT_TRUE(prefs.Open("Brevilon"));
    EXPECT_EQ(prefs.ReadInt("ViewScalingIndex", 2), 4);

    // Backslashes and slashes both separate folders, and empty parts from leading, trailing or
    // doubled separators are dropped; a key that is null, empty, only separators, or has a . or ..
    // part is refused.
    const struct
    {
        const char* key;
        const char* folder;  // null: refused
    } keys[] = {
        {"Vornex\\Editor", "Trov/Vornex/Editor"},
        {"/Vornex//Editor/", "Trov/Vornex/Editor"},
        {"Brevilon", "Trov/Brevilon"},
        {"", nullptr},
        {"\\/", nullptr},
        {"..", nullptr},
        {"Brevilon/../../escape", nullptr},
        {"./Brevilon", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& k : keys)
    {
        SCOPED_TRACE(k.key ? k.key : "(null)");
        CTgxPreferences p;
        ASSERT_TRUE(p.Open("Brevilon"));
        const bool opened = p.Open(k.key);  // an open key is closed first
        EXPECT_EQ(opened, k.folder != nullptr);
        EXPECT_EQ(p.IsOpen(), opened);
        if (k.folder)
        {
            EXPECT_EQ(p.GetFilePath(), (home.ConfigHome() / k.folder / "settings.ini").string());
        }
    }
    // The refused key with .. parts created nothing above the folders it names.
    EXPECT_FALSE(fs::exists(home.ConfigHome() / "escape"));
    EXPECT_FALSE(fs::exists(home.ConfigHome() / "Trov" / "escape"));

    // Without XDG_CONFIG_HOME the settings live under ~/.config.
    unsetenv("XDG_CONFIG_HOME");
    CTgxPreferences fallback;
    ASSERT_TRUE(fallback.Open("Brevilon"));
    EXPECT_EQ(fallback.GetFilePath(), (home.Home() / ".config/Trov/Brevilon/settings.ini").string());
}

TEST(TgxPreferences, RoundTrip)
{
    TempHome home;
    const struct
    {
        const char* name;
        int32_t value;
    } values[] = {
        {"ViewScalingIndex", 3}, {"Zero", 0}, {"MinusOne", -1}, {"Lowest", INT32_MIN}, {"Highest", INT32_MAX},
    };
    {
        // The writer ends with this block, so the reader below, a new object, sees only what
        // reached the file.
        CTgxPreferences writer;
        ASSERT_TRUE(writer.Open("Brevilon"));
        for (const auto& v : values)
            writer.WriteInt(v.name, v.value);
        for (const auto& v : values)
            EXPECT_EQ(writer.ReadInt(v.name, 12345), v.value);
    }
    CTgxPreferences reader;
    ASSERT_TRUE(reader.Open("Brevilon"));
    for (const auto& v : values)
        EXPECT_EQ(reader.ReadInt(v.name, 12345), v.value) << v.name;

    // Names match without regard to case; a value has one line.
    reader.WriteInt("viewscalingindex", 1);
    EXPECT_EQ(reader.ReadInt("VIEWSCALINGINDEX", 2), 1);
    const std::string text = ReadFileText(reader.GetFilePath());
    // Writing under another spelling replaces the stored line, which then keeps the spelling of
    // the latest write.
    EXPECT_EQ(text.find("ViewScalingIndex"), std::string::npos);
    EXPECT_NE(text.find("viewscalingindex=1\n"), std::string::npos);

    // Writing the value already stored leaves the file alone.
    const ino_t before = Inode(reader.GetFilePath());
    reader.WriteInt("viewscalingindex", 1);
    EXPECT_EQ(Inode(reader.GetFilePath()), before);
    reader.WriteInt("viewscalingindex", 2);
    EXPECT_NE(Inode(reader.GetFilePath()), before);
}

TEST(TgxPreferences, ValuesThatDoNotFitGiveTheDefault)
{
    TempHome home;
    CTgxPreferences prefs;
    ASSERT_TRUE(prefs.Open("Brevilon"));
    const fs::path file = prefs.GetFilePath();
    const std::string text =
        "# written by hand\n"
        "[Section]\n"
        "Big=4294967296\n"
        "Text=abc\n"
        "Float=1.5\n"
        "Empty=\n"
        "Hex=0x10\n"
        "Dword=4294967295\n"
        "Lowest=-2147483648\n"
        "TooLow=-2147483649\n"
        "  Spaced = 42  \n"
        "Plus=+7\n"
        "NoEquals\n"
        "Dup=1\n"
        "Dup=2\n"
        "Windows=9\r\n"
        "Last=8";
    WriteFileText(file, text);
    // With -7 as default: 4294967295 reads as -1, its 32-bit pattern, while 4294967296 is refused;
    // INT32_MIN is kept and one below it refused; hex, fractions, text and empty values give the
    // default; spaces around name and value and a trailing \r are dropped; a leading + is allowed;
    // the first of duplicate names wins; a section header is no name.
    const struct
    {
        const char* name;
        int32_t expected;
    } cases[] = {
        {"Big", -7},      {"Text", -7},    {"Float", -7},          {"Empty", -7},      {"Hex", -7},
        {"Dword", -1},    {"Lowest", INT32_MIN}, {"TooLow", -7},   {"Spaced", 42},     {"Plus", 7},
        {"NoEquals", -7}, {"Dup", 1},      {"Windows", 9},         {"Last", 8},        {"Missing", -7},
        {"Section", -7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(prefs.ReadInt(c.name, -7), c.expected) << c.name;

    // Names that cannot be stored as a line are refused both ways.
    for (const char* bad : {static_cast<const char*>(nullptr), "", "a=b", "x\ny", " lead", "trail ", "#c", ";c", "[c"})
    {
        EXPECT_EQ(prefs.ReadInt(bad, -7), -7);
        prefs.WriteInt(bad, 1);
    }
    // Not even a rewrite happens: the text matches byte for byte.
    EXPECT_EQ(ReadFileText(file), text);

    // A write touches its own line only; a repeated name keeps one line.
    prefs.WriteInt("Dup", 5);
    prefs.WriteInt("New", 6);
    // Dup=1 becomes Dup=5 and the second Dup line goes; Last=8, which had no line end, gets one
    // before New=6 is appended; Windows keeps its \r\n and untouched lines keep their spacing.
    const std::string expected =
        "# written by hand\n[Section]\nBig=4294967296\nText=abc\nFloat=1.5\nEmpty=\nHex=0x10\n"
        "Dword=4294967295\nLowest=-2147483648\nTooLow=-2147483649\n  Spaced = 42  \nPlus=+7\nNoEquals\n"
        "Dup=5\nWindows=9\r\nLast=8\nNew=6\n";
    EXPECT_EQ(ReadFileText(file), expected);

    // A file far larger than any settings file is neither read nor rewritten.
    const std::string huge = "Value=1\n" + std::string(2 << 20, '#') + "\n";
    // 2 << 20 is 2,097,152 bytes of '#'; its first line would otherwise give Value 1.
    WriteFileText(file, huge);
    EXPECT_EQ(prefs.ReadInt("Value", -7), -7);
    prefs.WriteInt("Value", 2);
    EXPECT_EQ(ReadFileText(file), huge);
}

TEST(TgxPreferences, TwoWritersKeepEachOthersValues)
{
    TempHome home;
    // A forked child and two threads each store 60 names of their own; afterwards all 180 must
    // read back, so no save may have overwritten values another writer had stored.
    constexpr int kPerWriter = 60;

    // Another process and this one write at the same time.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, which skips atexit handlers and static destructors copied
    // from the parent; exit code 2 marks a failed Open and is caught by the WEXITSTATUS check.
    if (child == 0)
    {
        CTgxPreferences prefs;
        if (!prefs.Open("Brevilon"))
            _exit(2);
        for (int i = 0; i < kPerWriter; ++i)
            prefs.WriteInt(("Child" + std::to_string(i)).c_str(), i);
        _exit(0);
    }
    // And two threads of this process.
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([t] {
            CTgxPreferences prefs;
            if (!prefs.Open("Brevilon"))
                return;
            for (int i = 0; i < kPerWriter; ++i)
                prefs.WriteInt(("Thread" + std::to_string(t) + "_" + std::to_string(i)).c_str(), 1000 * t + i);
        });
    for (auto& th : threads)
        th.join();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    CTgxPreferences prefs;
    ASSERT_TRUE(prefs.Open("Brevilon"));
    for (int i = 0; i < kPerWriter; ++i)
    {
        EXPECT_EQ(prefs.ReadInt(("Child" + std::to_string(i)).c_str(), -1), i);
        EXPECT_EQ(prefs.ReadInt(("Thread0_" + std::to_string(i)).c_str(), -1), i);
        EXPECT_EQ(prefs.ReadInt(("Thread1_" + std::to_string(i)).c_str(), -1), 1000 + i);
    }
}

TEST(TgxPreferences, TheFileIsReplacedAtomically)
{
    TempHome home;
    CTgxPreferences writer;
    ASSERT_TRUE(writer.Open("Brevilon"));
    const fs::path file = writer.GetFilePath();
    writer.WriteInt("Anchor", 77);

    // A reader never sees a part of the file: the anchor is always there and
    // the values written so far form an unbroken run.
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    // The reader loops until done, counting as torn any read where Anchor is lost, the file is
    // empty or lacks a final newline, or the StepN=N lines do not run 0, 1, 2 and on without a
    // gap.
    std::thread reader([&] {
        CTgxPreferences prefs;
        if (!prefs.Open("Brevilon"))
        {
            ++torn;
            return;
        }
        while (!done.load())
        {
            if (prefs.ReadInt("Anchor", -1) != 77)
                ++torn;
            const std::string text = ReadFileText(file);
            if (text.empty() || text.back() != '\n')
                ++torn;
            std::istringstream lines(text);
            std::string line;
            int expectedNext = 0;
            while (std::getline(lines, line))
            {
                if (line.rfind("Step", 0) != 0)
                    continue;
                if (line != "Step" + std::to_string(expectedNext) + "=" + std::to_string(expectedNext))
                    ++torn;
                ++expectedNext;
            }
            ++reads;
        }
    });
    ino_t previous = Inode(file);
    int replaced = 0;
    for (int i = 0; i < 150; ++i)
    {
        writer.WriteInt(("Step" + std::to_string(i)).c_str(), i);
        const ino_t now = Inode(file);
        replaced += now != previous;  // a new file every time, never rewritten in place
        previous = now;
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(replaced, 150);
    // No temporary file is left behind; the lock file stays for the next writer.
    EXPECT_EQ(FolderEntries(file.parent_path()), (std::vector<std::string>{"settings.ini", "settings.ini.lock"}));

    // When the update cannot run, the old file stays whole.
    const std::string before = ReadFileText(file);
    // With a directory where the lock file was, the write cannot take the lock and must give up
    // without touching settings.ini or leaving a temporary.
    fs::remove(file.string() + ".lock");
    fs::create_directory(file.string() + ".lock");  // the lock cannot be taken now
    writer.WriteInt("Anchor", 1);
    EXPECT_EQ(ReadFileText(file), before);
    EXPECT_EQ(writer.ReadInt("Anchor", -1), 77);
    EXPECT_EQ(FolderEntries(file.parent_path()), (std::vector<std::string>{"settings.ini", "settings.ini.lock"}));
}

// Writers killed in the middle of a save leave their temporary files behind;
// the next update of the same file removes them (and nothing else).
TEST(TgxPreferences, TemporariesOfKilledWritersAreSwept)
{
    TempHome home;
    CTgxPreferences prefs;
    ASSERT_TRUE(prefs.Open("Brevilon"));
    const fs::path file = prefs.GetFilePath();
    const fs::path folder = file.parent_path();
    prefs.WriteInt("Anchor", 5);

    // Real writers, killed at whatever point they reached.
    for (int round = 0; round < 20; ++round)
    {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            CTgxPreferences writer;
            if (!writer.Open("Brevilon"))
                _exit(2);
            for (int i = 0;; ++i)
                writer.WriteInt("Busy", i);
        }
        // Each child is killed later than the last, 1000 + 500 * round microseconds: 1 ms in round
        // 0 up to 10.5 ms in round 19, so the kills land at different points of a save.
        usleep(static_cast<useconds_t>(1000 + 500 * round));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }
    // And leftovers as mkostemp names them, beside names that only look alike.
    for (int i = 0; i < 3; ++i)
    {
        // mkstemp fills the six X's itself, giving names like those an interrupted save leaves.
        std::string name = file.string() + ".XXXXXX";
        const int fd = mkstemp(name.data());
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    // Each kept name misses the temporary pattern one way: a seven or five character suffix, no
    // dot before it, another stem, a '-' in it, or a plain extension.
    const std::vector<std::string> keep = {"settings.ini.bak",     "settings.ini.Ab12Cd7", "settings.ini.Ab12C",
                                           "settings.iniXAb12Cd",  "other.ini.Ab12Cd",     "settings.ini.Ab-2Cd"};
    for (const std::string& name : keep)
        WriteFileText(folder / name, "keep");
    fs::create_directory(folder / "settings.ini.Qw3rty");  // not a file: kept
    // A symlink with a fitting name is kept, and its target too, so the sweep neither removes
    // links nor follows them.
    fs::create_symlink(folder / "settings.ini.bak", folder / "settings.ini.Zz9Zz9");

    // This update runs the sweep; what remains is the kept names plus the settings file, its lock,
    // the directory and the symlink, with no temporary from the killed children or mkstemp.
    prefs.WriteInt("Anchor", 6);
    std::vector<std::string> expected = keep;
    expected.insert(expected.end(), {"settings.ini", "settings.ini.lock", "settings.ini.Qw3rty", "settings.ini.Zz9Zz9"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(folder), expected);
    EXPECT_EQ(prefs.ReadInt("Anchor", -1), 6);
    EXPECT_EQ(ReadFileText(folder / "settings.ini.bak"), "keep");
}

}  // namespace
