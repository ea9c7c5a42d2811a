// The clipboard: the calling order it insists on, records of exactly their
// size, terminated UTF-8 text, and the seam through which the platform
// installs the desktop's clipboard.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/TgxClipboard.h"

namespace {

std::vector<uint8_t> RawText()
{
    std::vector<uint8_t> block;
    ITgxClipboardBackend* backend = TgxGetClipboardBackend();
    EXPECT_TRUE(backend->Open(nullptr));
    backend->GetData(kTgxClipboardText, &block);
    backend->Close();
    return block;
}

TEST(TgxClipboardTest, RecordsGoThroughOpenEmptySetCloseAndComeBackWhole)
{
    CTgxClipboard clip;
    const uint32_t program = clip.RegisterFormat("VQ6P");
    EXPECT_GE(program, kTgxClipboardFirstRegistered);
    EXPECT_EQ(clip.RegisterFormat("VQ6P"), program);
    EXPECT_EQ(clip.RegisterFormat("vq6p"), program);
    EXPECT_NE(clip.RegisterFormat("VQ6E"), program);
    EXPECT_EQ(clip.RegisterFormat(""), 0u);
    EXPECT_EQ(clip.RegisterFormat(nullptr), 0u);

    const uint8_t record[6] = {1, 2, 3, 4, 5, 6};
    // Without Open and Empty the data is refused.
    EXPECT_FALSE(clip.SetData(program, record, sizeof record));
    ASSERT_TRUE(clip.Open(nullptr));
    EXPECT_FALSE(clip.Open(nullptr));  // open already
    EXPECT_FALSE(clip.SetData(program, record, sizeof record));
    ASSERT_TRUE(clip.Empty());
    EXPECT_TRUE(clip.SetData(program, record, sizeof record));
    EXPECT_TRUE(clip.Close());
    EXPECT_FALSE(clip.Close());
    EXPECT_TRUE(clip.IsFormatAvailable(program));

    uint8_t out[6] = {};
    EXPECT_FALSE(clip.GetData(program, out, sizeof out));  // not open
    ASSERT_TRUE(clip.Open(nullptr));
    EXPECT_TRUE(clip.GetData(program, out, sizeof out));
    EXPECT_EQ(std::memcmp(out, record, sizeof out), 0);

    // Another size than the record's, or a format not there, leaves the buffer untouched.
    uint8_t small[4] = {9, 9, 9, 9};
    uint8_t big[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_FALSE(clip.GetData(program, small, sizeof small));
    EXPECT_FALSE(clip.GetData(program, big, sizeof big));
    EXPECT_FALSE(clip.GetData(clip.RegisterFormat("VQ6C"), small, sizeof small));
    EXPECT_EQ(small[0], 9);
    EXPECT_EQ(big[7], 9);
    clip.Close();

    // Emptying drops every format.
    ASSERT_TRUE(clip.Open(nullptr));
    ASSERT_TRUE(clip.Empty());
    clip.Close();
    EXPECT_FALSE(clip.IsFormatAvailable(program));
}

// A record of no bytes is a record too: it is set and read back without
// touching the buffer (the read once handed the empty block's null data to
// memcpy).
TEST(TgxClipboardTest, AnEmptyRecordIsSetAndReadBackWithoutABuffer)
{
    CTgxClipboard clip;
    const uint32_t format = clip.RegisterFormat("VQ6Z");
    ASSERT_TRUE(clip.Open(nullptr));
    ASSERT_TRUE(clip.Empty());
    EXPECT_TRUE(clip.SetData(format, nullptr, 0));
    clip.Close();
    EXPECT_TRUE(clip.IsFormatAvailable(format));

    ASSERT_TRUE(clip.Open(nullptr));
    uint8_t one = 7;
    EXPECT_TRUE(clip.GetData(format, &one, 0));
    EXPECT_EQ(one, 7);
    EXPECT_FALSE(clip.GetData(format, &one, 1));
    EXPECT_EQ(one, 7);
    clip.Close();
}

TEST(TgxClipboardTest, TextIsTerminatedUtf8CutOnCharacterBoundaries)
{
    CTgxClipboard clip;
    ASSERT_TRUE(clip.Open(nullptr));
    ASSERT_TRUE(clip.Empty());
    ASSERT_TRUE(clip.SetText(""));
    clip.Close();
    EXPECT_EQ(RawText(), std::vector<uint8_t>{0});  // only the terminator

    ASSERT_TRUE(clip.Open(nullptr));
    ASSERT_TRUE(clip.Empty());
    ASSERT_TRUE(clip.SetText("Gr\xC3\xBC\xC3\x9F" "e \xFF!"));  // an invalid byte becomes '?'
    clip.Close();
    EXPECT_EQ(RawText().size(), 11u);

    ASSERT_TRUE(clip.Open(nullptr));
    char buffer[32];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_TRUE(clip.GetText(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "Gr\xC3\xBC\xC3\x9F" "e ?!");
    // Five bytes hold "Gr\xC3\xBC" and the terminator; four only "Gr" and it.
    EXPECT_TRUE(clip.GetText(buffer, 5));
    EXPECT_STREQ(buffer, "Gr\xC3\xBC");
    EXPECT_TRUE(clip.GetText(buffer, 4));
    EXPECT_STREQ(buffer, "Gr");
    EXPECT_TRUE(clip.GetText(buffer, 1));
    EXPECT_STREQ(buffer, "");
    EXPECT_FALSE(clip.GetText(buffer, 0));
    EXPECT_FALSE(clip.GetText(nullptr, 8));
    clip.Close();
}

// A back end that the platform would install: it counts what reaches it.
class CountingBackend : public ITgxClipboardBackend
{
public:
    int calls = 0;
    std::vector<uint8_t> text;
    bool Open(const CTgxWindow*) override { return ++calls, true; }
    bool Close() override { return ++calls, true; }
    bool Empty() override { return ++calls, true; }
    uint32_t RegisterFormat(const char*) override { return ++calls, 0xC123u; }
    bool IsFormatAvailable(uint32_t) override { return ++calls, false; }
    bool SetData(uint32_t format, const void* data, uint32_t bytes) override
    {
        ++calls;
        if (format == kTgxClipboardText)
            text.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
        return true;
    }
    bool GetData(uint32_t format, std::vector<uint8_t>* out) override
    {
        ++calls;
        if (format != kTgxClipboardText)
            return false;
        *out = {'h', 'i'};  // a foreign owner's text without a terminator
        return true;
    }
};

TEST(TgxClipboardTest, AnInstalledBackendServesEveryOperationUntilItIsRemoved)
{
    CountingBackend backend;
    EXPECT_EQ(TgxSetClipboardBackend(&backend), nullptr);
    EXPECT_EQ(TgxGetClipboardBackend(), &backend);
    CTgxClipboard clip;
    EXPECT_EQ(clip.RegisterFormat("QFXP"), 0xC123u);
    clip.Open(nullptr);
    clip.Empty();
    EXPECT_TRUE(clip.SetText("abc"));
    char buffer[8];
    EXPECT_TRUE(clip.GetText(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "hi");
    clip.Close();
    EXPECT_EQ(backend.calls, 6);
    EXPECT_EQ(backend.text, (std::vector<uint8_t>{'a', 'b', 'c', 0}));

    EXPECT_EQ(TgxSetClipboardBackend(nullptr), &backend);
    EXPECT_NE(TgxGetClipboardBackend(), &backend);
    EXPECT_EQ(backend.calls, 6);
}

}  // namespace
