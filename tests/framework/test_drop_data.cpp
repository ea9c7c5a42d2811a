// Drop data: items, file paths from a text/uri-list sent by another program
// (every entry checked), and the modifier, effect and token rules of drags.

#include <gtest/gtest.h>

#include <X11/X.h>

#include <cstring>
#include <string>

#include "framework/TgxDropData.h"

namespace {

// Items added with an index of -1 take their position in the list (0 and 2 here), while an
// explicit index such as 5 is kept. Lookups below 0 or at the count or above give format 0, or
// false with the caller's buffer left as it was.
TEST(DropData, ItemsAndLookupsOutOfRange)
{
    CTgxDropData data(true);
    EXPECT_TRUE(data.IsDrop());
    const char bytes[] = "abc";
    data.AddItem(7, bytes, 3, -1);
    data.AddItem(8, bytes, 3, 5);
    data.AddItem(9, bytes, 3, -1);
    ASSERT_EQ(data.GetCount(), 3);
    EXPECT_EQ(data.GetItem(0)->index, 0);
    EXPECT_EQ(data.GetItem(1)->index, 5);
    EXPECT_EQ(data.GetItem(2)->index, 2);
    EXPECT_EQ(data.GetFormat(1), 8);
    EXPECT_EQ(data.GetFormat(-1), 0);
    EXPECT_EQ(data.GetFormat(3), 0);
    // The buffer is seeded with "zz" so the later STREQ can show that a failed lookup wrote
    // nothing.
    char out[8] = "zz";
    EXPECT_FALSE(data.GetFilePath(3, out, sizeof out));
    EXPECT_FALSE(data.GetFilePath(-1, out, sizeof out));
    EXPECT_STREQ(out, "zz");
    // Item 0 was added as bytes, not as a file, so it has no path; the lookup still succeeds and
    // writes an empty string.
    EXPECT_TRUE(data.GetFilePath(0, out, sizeof out));
    EXPECT_STREQ(out, "");
}

TEST(DropData, FilePathsAreCutOnlyByTheCallersBufferAndAlwaysTerminated)
{
    CTgxDropData data;
    ASSERT_TRUE(data.AddFile("/tmp/sound.fxp", 14, 0));
    char small[5];
    // Filling with 'x' means the STREQ can only pass if the terminator was written by GetFilePath
    // itself.
    std::memset(small, 'x', sizeof small);
    EXPECT_TRUE(data.GetFilePath(0, small, sizeof small));
    EXPECT_STREQ(small, "/tmp");
    // A size of 0 leaves no room even for the terminator, so the lookup fails.
    EXPECT_FALSE(data.GetFilePath(0, small, 0));
}

TEST(DropData, UriListBecomesDecodedFileItems)
{
    // Only four lines become files. Comments, blank lines, other schemes, other hosts, a truncated
    // or non-hex escape, an escape decoding to NUL and a bare "file:" are all dropped. An empty
    // host and "localhost" both count as local, the scheme matches in any case, either CRLF or LF
    // ends a line, and the last line needs no ending.
    const std::string list =
        "# dragged from a file manager\r\n"
        "file:///home/user/My%20Banks/Pads.fxb\r\n"
        "file://localhost/tmp/b%C3%BCro.fxp\r\n"
        "FILE:///tmp/upper\n"
        "http://example.com/remote.fxp\r\n"
        "file://otherhost/tmp/remote.fxp\r\n"
        "file:///tmp/broken%2\r\n"
        "file:///tmp/bad%zzescape\r\n"
        "file:///tmp/nul%00inside\r\n"
        "file:\r\n"
        "\r\n"
        "file:///tmp/last.fxb";
    CTgxDropData data(true);
    ASSERT_EQ(TgxAddUriList(list.data(), list.size(), &data), 4);
    const char* expected[] = {"/home/user/My Banks/Pads.fxb", "/tmp/b\xC3\xBCro.fxp", "/tmp/upper", "/tmp/last.fxb"};
    for (int32_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(data.GetFormat(i), kTgxDropFile);
        EXPECT_EQ(data.GetItem(i)->index, i);
        // File items carry only their decoded path, never bytes.
        EXPECT_EQ(data.GetItem(i)->data, nullptr);
        EXPECT_EQ(data.GetItem(i)->size, 0);
        EXPECT_STREQ(data.GetItem(i)->path, expected[i]);
    }
}

TEST(DropData, PathsThatDoNotFitAreSkippedNotCut)
{
    // 1023 bytes fit with the terminator; 1024 do not. An escape counts once decoded.
    const std::string fits = "/" + std::string(1022, 'a');
    // tooLong is 1024 bytes, one more than fits, so it is skipped whole and only two items are
    // added.
    const std::string tooLong = "/" + std::string(1023, 'b');
    std::string encodedFits = "/";
    // Each "%41" decodes to 'A', so encodedFits is 1023 bytes once decoded and fits, though its
    // encoded form is far longer.
    for (int i = 0; i < 1022; ++i)
        encodedFits += "%41";
    const std::string list = "file://" + tooLong + "\nfile://" + fits + "\nfile://" + encodedFits + "\n";
    CTgxDropData data;
    ASSERT_EQ(TgxAddUriList(list.data(), list.size(), &data), 2);
    EXPECT_EQ(std::string(data.GetItem(0)->path), fits);
    EXPECT_EQ(std::string(data.GetItem(1)->path), "/" + std::string(1022, 'A'));
}

TEST(DropData, ListsEndAtTheirLengthOrAtANul)
{
    const char list[] = "file:///a\r\nfile:///b\0file:///c\r\n";
    CTgxDropData data;
    EXPECT_EQ(TgxAddUriList(list, 9, &data), 1);  // only "file:///a"
    // With the full length, the NUL after "/b" ends the list, so "/c" is never read. New items are
    // numbered after the one already held, so "/b" gets index 2.
    EXPECT_EQ(TgxAddUriList(list, sizeof list - 1, &data), 2);
    EXPECT_STREQ(data.GetItem(2)->path, "/b");
    EXPECT_EQ(data.GetItem(2)->index, 2);
    EXPECT_EQ(TgxAddUriList(nullptr, 10, &data), 0);
    EXPECT_EQ(TgxAddUriList(list, 0, &data), 0);
}

// Only Shift (1), Control (2) and Mod1 (4) map to modifier bits; Lock, Mod2 and button state are
// ignored. Effects 0 to 3 pass through unchanged, and anything else becomes 0.
TEST(DropData, ModifierAndEffectTables)
{
    const struct
    {
        unsigned int state;
        int32_t modifiers;
    } modifierCases[] = {
        {0, 0}, {ShiftMask, 1}, {ControlMask, 2}, {Mod1Mask, 4}, {ControlMask | Mod1Mask, 6},
        {ShiftMask | ControlMask | Mod1Mask | LockMask | Mod2Mask | Button1Mask, 7},
    };
    for (const auto& c : modifierCases)
        EXPECT_EQ(TgxDropModifiersOfState(c.state), c.modifiers) << c.state;

    const struct
    {
        int32_t in;
        int32_t out;
    } effectCases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {-1, 0}, {0x7FFFFFFF, 0}};
    for (const auto& c : effectCases)
        EXPECT_EQ(TgxDropEffectOf(c.in), c.out) << c.in;
}

// Initialisation is counted. The first call creates the token, a second call returns the same
// token, and the token lasts until the matching last uninitialise. An uninitialise with nothing
// initialised returns false.
TEST(DropData, TokenExistsWhileInitialised)
{
    EXPECT_EQ(TgxDropToken(), nullptr);
    EXPECT_FALSE(TgxDropUninitialize());
    EXPECT_TRUE(TgxDropInitialize());
    void* token = TgxDropToken();
    EXPECT_NE(token, nullptr);
    EXPECT_TRUE(TgxDropInitialize());
    EXPECT_EQ(TgxDropToken(), token);
    EXPECT_TRUE(TgxDropUninitialize());
    EXPECT_NE(TgxDropToken(), nullptr);
    EXPECT_TRUE(TgxDropUninitialize());
    EXPECT_EQ(TgxDropToken(), nullptr);
    EXPECT_FALSE(TgxDropUninitialize());
}

}  // namespace
