// State chunks as a host uses them: the bank chunk's header and deflated
// body, full round trips into a new instance, the program chunk, and every
// kind of malformed chunk refused with the state left as it was.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "framework/TgxUtil.h"
#include "tests/framework/scripted_message_box.h"
#include "tests/plugin/plugin_test_kit.h"

namespace VQ6::test {
namespace {

using brevilon::test::ScriptedMessageBox;

// The whole uncompressed image is one AllDataRecord; the body is everything after its 32-byte
// header, and that is the part a bank chunk carries deflated while the header stays plain in front
// of it.
constexpr std::size_t kImageSize = sizeof(AllDataRecord);
constexpr std::size_t kBodySize = kImageSize - 32;

// Reads a 32-bit field at any byte offset through memcpy, so the offset need not be aligned;
// values come out in the machine's own byte order, the same order the chunks are written in.
int32_t Int32At(const std::vector<uint8_t>& bytes, std::size_t offset)
{
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

void PutInt32(std::vector<uint8_t>& bytes, std::size_t offset, int32_t v)
{
    std::memcpy(bytes.data() + offset, &v, sizeof v);
}

// Expects a chunk of at least the 32-byte header and inflates what follows it. The buffer has 4096
// bytes spare over the expected body, so a body somewhat too long still inflates and is then
// caught by a size comparison instead of a zlib buffer error.
std::vector<uint8_t> Inflate(const std::vector<uint8_t>& chunk)
{
    std::vector<uint8_t> out(kBodySize + 4096);
    // zlib takes the capacity in this variable and writes back the number of bytes actually
    // produced, which the resize below keeps.
    uLongf length = out.size();
    const int rc = uncompress(out.data(), &length, chunk.data() + 32, chunk.size() - 32);
    EXPECT_EQ(rc, Z_OK);
    out.resize(length);
    return out;
}

// Sized to compressBound, the most compress can ever need, then trimmed to the real length;
// compress uses zlib's default level, which is what the stream header check on the bank chunk
// expects.
std::vector<uint8_t> Deflate(const uint8_t* data, std::size_t size)
{
    std::vector<uint8_t> out(compressBound(size));
    uLongf length = out.size();
    EXPECT_EQ(compress(out.data(), &length, data, size), Z_OK);
    out.resize(length);
    return out;
}

// A bank chunk made from an image: its header, then the deflated body.
std::vector<uint8_t> MakeBankChunk(const std::vector<uint8_t>& image)
{
    // Only the part after the header is deflated; the header itself is copied from the image and
    // then patched.
    const std::vector<uint8_t> body = Deflate(image.data() + 32, image.size() - 32);
    std::vector<uint8_t> chunk(32 + body.size());
    std::memcpy(chunk.data(), image.data(), 32);
    std::memcpy(chunk.data() + 32, body.data(), body.size());
    // The size field counts the bytes after the kind and size fields, so it is the chunk length
    // minus 8: a 32-byte header with a 5000-byte body gives 5032 bytes and a field of 5024.
    PutInt32(chunk, 4, static_cast<int32_t>(chunk.size() - 8));
    // Flags 1 marks the body as deflated; ImageOf writes 0 for the uncompressed form.
    PutInt32(chunk, 12, 1);
    return chunk;
}

// The uncompressed image inside a bank chunk, header included (flags 0).
std::vector<uint8_t> ImageOf(const std::vector<uint8_t>& chunk)
{
    const std::vector<uint8_t> body = Inflate(chunk);
    std::vector<uint8_t> image(32 + body.size());
    std::memcpy(image.data(), chunk.data(), 32);
    std::memcpy(image.data() + 32, body.data(), body.size());
    // The size field is set as for a whole image even when the inflated body is not kBodySize
    // long, so a short or long body shows only in the vector's length.
    PutInt32(image, 4, static_cast<int32_t>(kImageSize - 8));
    PutInt32(image, 12, 0);
    return image;
}

// Changes that reach every part of the image.
void MakeDistinct(PluginInHost& fx)
{
    // Each kind of change goes through a different path: host parameters, program setters, chord
    // memory, and direct writes into the record for the banks, the global data and the stored
    // program, so a round trip that dropped any part would show.
    CVQ6Vst& p = fx.Plugin();
    fx.host.SetParameter(24, 0.3f);
    fx.host.SetParameter(kFirstFxParam[0] + 2, 0.7f);
    p.SetProgramName("Chunked");
    p.SetProgramInfoText1("Tester");
    p.SetProgramTag(4);
    p.SetChordMemoryNote(72, 90);
    AllDataRecord& d = p.Data();
    for (int b = 0; b < kNumBanks; ++b)
    {
        // Program b*3 differs per bank so no two banks receive the same edit; bank 0 gets 0.0,
        // bank 7 gets 0.875.
        d.banks[b].programs[b * 3].params[10] = 0.125f * static_cast<float>(b);
        SetRecordText(d.banks[b].programs[b * 3].name, kProgramNameSize, kProgramNameMaxChars, "Bank Sound");
    }
    d.banks[7].programs[127].tag = 9;
    d.global.params[0] = 0.6f;
    d.global.microTune[5][3] = 17;
    SetRecordText(d.global.categoryNames[13], kCategoryNameSize, kCategoryNameMaxChars, "Mine");
    d.global.controllerMap.map[20] = 30;
    d.stored.params[3] = 0.9f;
}

// Each test gets its own TempHome, built before the test body and destroyed after it.
class Chunks : public ::testing::Test
{
protected:
    TempHome home;
};

TEST_F(Chunks, TheBankChunkIsTheHeaderAndTheDeflatedImage)
{
    PluginInHost fx;
    MakeDistinct(fx);
    const std::vector<uint8_t> chunk = fx.host.GetChunk(false);
    // More than 34 bytes guarantees the header plus the two zlib stream bytes read below.
    ASSERT_GT(chunk.size(), 34u);
    // The compressed chunk must be under a quarter of the raw image, which only holds if the many
    // repeated programs deflate well.
    EXPECT_LT(chunk.size(), kImageSize / 4) << "the image is mostly repeated programs";
    // The header layout: kind, size after the first eight bytes, a version value repeated at
    // offset 20, flags 1 for deflated, the plugin identifier, and two zero words.
    EXPECT_EQ(Int32At(chunk, 0), kKindBankChunk);
    EXPECT_EQ(Int32At(chunk, 4), static_cast<int32_t>(chunk.size() - 8));
    EXPECT_EQ(Int32At(chunk, 8), 0x02030000);
    EXPECT_EQ(Int32At(chunk, 12), 1);
    EXPECT_EQ(Int32At(chunk, 16), kPluginId);
    EXPECT_EQ(Int32At(chunk, 20), 0x02030000);
    EXPECT_EQ(Int32At(chunk, 24), 0);
    EXPECT_EQ(Int32At(chunk, 28), 0);
    EXPECT_EQ(chunk[32], 0x78);  // a zlib stream at the default level
    EXPECT_EQ(chunk[33], 0x9C);

    // The inflated body is the image after its header, with the headers
    // inside it cleared.
    const std::vector<uint8_t> body = Inflate(chunk);
    // Asserted, not expected, so the memcpy into the record below never reads past the inflated
    // body.
    ASSERT_EQ(body.size(), kBodySize);
    // On the heap because the record holds every bank's programs and is too large for comfortable
    // stack use.
    auto imagePtr = std::make_unique<AllDataRecord>();
    AllDataRecord& image = *imagePtr;
    std::memcpy(&image, chunk.data(), 32);
    std::memcpy(reinterpret_cast<uint8_t*>(&image) + 32, body.data(), kBodySize);
    const AllDataRecord& live = fx.Plugin().Data();
    EXPECT_EQ(image.global.microTune[5][3], 17);
    EXPECT_STREQ(image.global.categoryNames[13], "Mine");
    EXPECT_STREQ(image.edit.name, "Chunked");
    EXPECT_EQ(image.edit.chord[72], 90);
    EXPECT_EQ(image.banks[7].programs[127].tag, 9);
    EXPECT_EQ(std::memcmp(&image.edit.params, &live.edit.params, sizeof image.edit.params), 0);
    // The headers nested inside the body are written as zeros, even where the live record may hold
    // something else.
    const DataFileHeader zero{};
    EXPECT_EQ(std::memcmp(&image.banks[3].header, &zero, 32), 0);
    EXPECT_EQ(std::memcmp(&image.banks[3].programs[9].header, &zero, 32), 0);
    EXPECT_EQ(std::memcmp(&image.global.header, &zero, 32), 0);
    EXPECT_EQ(std::memcmp(&image.global.controllerMap.header, &zero, 32), 0);
}

TEST_F(Chunks, ABankRoundTripRestoresEverything)
{
    std::vector<uint8_t> first;
    auto originalPtr = std::make_unique<AllDataRecord>();
    AllDataRecord& original = *originalPtr;
    {
        PluginInHost a;
        MakeDistinct(a);
        a.host.SetParameter(kFirstFxParam[1] + 5, 0.25f);
        first = a.host.GetChunk(false);
        // Copied after every edit, including the effect parameter, so the comparison covers the
        // complete state that went into the chunk.
        original = a.Plugin().Data();
    }
    PluginInHost b;
    b.host.SetChunk(first, false);
    const AllDataRecord& restored = b.Plugin().Data();
    // Each program is compared past its own 32-byte header, since those headers are cleared in the
    // chunk and need not match the source.
    for (int bank = 0; bank < kNumBanks; ++bank)
        for (int n = 0; n < kNumProgramsPerBank; ++n)
            ASSERT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(&restored.banks[bank].programs[n]) + 32,
                                  reinterpret_cast<const uint8_t*>(&original.banks[bank].programs[n]) + 32,
                                  sizeof(ProgramRecord) - 32),
                      0)
                << bank << "/" << n;
    // The global record is compared from its parameters to its end, skipping only its header.
    EXPECT_EQ(std::memcmp(&restored.global.params, &original.global.params,
                          sizeof(GlobalRecord) - offsetof(GlobalRecord, params)),
              0);
    EXPECT_EQ(std::memcmp(&restored.global.controllerMap.map, &original.global.controllerMap.map, 128), 0);
    EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(&restored.edit) + 32,
                          reinterpret_cast<const uint8_t*>(&original.edit) + 32, sizeof(ProgramRecord) - 32),
              0);
    EXPECT_EQ(std::memcmp(&restored.stored.params, &original.stored.params, sizeof original.stored.params), 0);
    // The engine and the units took it: the host reads the restored values.
    EXPECT_FLOAT_EQ(b.host.GetParameter(24), 0.3f);
    EXPECT_EQ(b.host.GetParameter(kFirstFxParam[1] + 5), original.edit.fx[1].params[5]);
    EXPECT_EQ(b.host.GetParameter(kFirstFxParam[0] + 2), original.edit.fx[0].params[2]);
    // The edits made in the source instance travel with the chunk, so the restored instance is
    // marked modified.
    EXPECT_TRUE(b.Plugin().IsModified());

    // Byte for byte, a second round gives the same chunk.
    EXPECT_EQ(b.host.GetChunk(false), first);
}

TEST_F(Chunks, AnUncompressedImageIsAccepted)
{
    std::vector<uint8_t> image;
    {
        PluginInHost a;
        MakeDistinct(a);
        image = ImageOf(a.host.GetChunk(false));
    }
    ASSERT_EQ(image.size(), kImageSize);
    PluginInHost b;
    // An image with flags 0 and the full-image size field is loaded as is, without inflating.
    EXPECT_EQ(b.Plugin().SetChunkData(image.data(), static_cast<VstInt32>(image.size()), false), 1);
    EXPECT_STREQ(b.Plugin().Data().edit.name, "Chunked");
    EXPECT_EQ(b.Plugin().Data().global.microTune[5][3], 17);
    // Saving again and expanding gives the same image, so nothing was altered on the way in.
    EXPECT_EQ(ImageOf(b.host.GetChunk(false)), image);
}

TEST_F(Chunks, AProgramChunkRoundTrips)
{
    std::vector<uint8_t> program;
    {
        PluginInHost a;
        MakeDistinct(a);
        program = a.host.GetChunk(true);
    }
    // A program chunk is one raw ProgramRecord, never deflated.
    ASSERT_EQ(program.size(), sizeof(ProgramRecord));
    EXPECT_EQ(Int32At(program, 0), kKindProgramChunk);
    // Same rule as the bank chunk: the record's size minus the eight bytes of kind and size.
    EXPECT_EQ(Int32At(program, 4), 1432);
    EXPECT_EQ(Int32At(program, 8), 0x02030000);
    EXPECT_EQ(Int32At(program, 12), 0);
    EXPECT_EQ(Int32At(program, 16), kPluginId);

    PluginInHost b;
    // Taken before the program is loaded so the banks can be compared afterwards.
    const std::vector<uint8_t> bankBefore = b.host.GetChunk(false);
    const std::string startSound = b.Plugin().Data().stored.name;
    b.host.SetChunk(program, true);
    CVQ6Vst& p = b.Plugin();
    EXPECT_STREQ(p.Data().edit.name, "Chunked");
    EXPECT_EQ(p.Data().edit.chord[72], 90);
    EXPECT_FLOAT_EQ(b.host.GetParameter(24), 0.3f);
    // The stored program stays: the edit buffer counts as modified.
    EXPECT_TRUE(p.IsModified());
    EXPECT_EQ(p.Data().stored.name, startSound);
    // Guards the check above: if the start sound were already named Chunked, an overwritten stored
    // program would go unnoticed.
    EXPECT_NE(startSound, "Chunked");
    EXPECT_EQ(b.host.GetChunk(true), program);
    // The banks are untouched.
    const std::vector<uint8_t> bankAfter = ImageOf(b.host.GetChunk(false));
    const std::vector<uint8_t> before = ImageOf(bankBefore);
    // Compares the span right after the image header, the size of all bank records, between the
    // two images.
    EXPECT_EQ(std::memcmp(bankAfter.data() + 32, before.data() + 32, sizeof(BankRecord) * kNumBanks), 0);

    // Its own program back: not modified.
    PluginInHost c;
    // Feeding an instance its own program back makes the edit buffer equal to the stored program,
    // so it is not marked modified.
    const std::vector<uint8_t> own = c.host.GetChunk(true);
    c.host.SetChunk(own, true);
    EXPECT_FALSE(c.Plugin().IsModified());
}

TEST_F(Chunks, GetChunkHandsOutACopy)
{
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    void* program = nullptr;
    ASSERT_EQ(p.getChunk(&program, true), static_cast<VstInt32>(sizeof(ProgramRecord)));
    const auto* bytes = static_cast<const uint8_t*>(program);
    const auto* image = reinterpret_cast<const uint8_t*>(&p.Data());
    // The returned buffer must lie wholly outside the live record.
    EXPECT_TRUE(bytes < image || bytes >= image + kImageSize) << "never a pointer into the live image";
    ProgramRecord copy;
    std::memcpy(&copy, program, sizeof copy);
    fx.host.SetParameter(24, 0.11f);
    p.SetProgramName("Changed");
    // The bytes handed out earlier keep their content after later edits, so the host reads a
    // stable snapshot.
    EXPECT_EQ(std::memcmp(&copy, program, sizeof copy), 0);

    void* bank = nullptr;
    const VstInt32 size = p.getChunk(&bank, false);
    ASSERT_GT(size, 32);
    EXPECT_TRUE(static_cast<const uint8_t*>(bank) < image || static_cast<const uint8_t*>(bank) >= image + kImageSize);
}

TEST_F(Chunks, TheEditorsModeAndBrowserStayAndTransientRowsClear)
{
    std::vector<uint8_t> chunk;
    {
        PluginInHost a;
        chunk = a.host.GetChunk(false);
    }
    // A chunk that says the browser was open, in the other mode, with file
    // mode and the audition on.
    std::vector<uint8_t> image = ImageOf(chunk);
    // Offsets into interfaceState, the per-instance UI bytes of the image.
    const std::size_t ui = offsetof(AllDataRecord, interfaceState);
    image[ui + kUiMode] = 1;
    image[ui + kUiBrowser] = 0;
    image[ui + kUiFileMode] = 1;
    image[ui + kUiAudition] = 1;
    image[ui + kUiProgramInfoEdit] = 1;
    PluginInHost b;
    CVQ6Vst& p = b.Plugin();
    // Read before loading: mode and browser come from the running instance afterwards, not from
    // the chunk.
    const int8_t mode = p.Data().interfaceState[kUiMode];
    const int8_t browser = p.Data().interfaceState[kUiBrowser];
    ASSERT_EQ(p.SetChunkData(image.data(), static_cast<VstInt32>(image.size()), false), 1);
    EXPECT_EQ(p.GetUiState(kUiMode), mode);
    EXPECT_EQ(p.GetUiState(kUiBrowser), browser);
    EXPECT_EQ(p.GetUiState(kUiFileMode), 0);
    EXPECT_EQ(p.GetUiState(kUiAudition), 0);
    EXPECT_EQ(p.GetUiState(kUiProgramInfoEdit), 0);
    // Passes whether the display update was already sent to the host or is still pending.
    EXPECT_TRUE(b.host.CallsWith(audioMasterUpdateDisplay).size() + (p.IsUpdateDisplayPending() ? 1 : 0) > 0);
}

// Every malformed chunk is refused and nothing changes: a getChunk before
// equals one after, byte for byte, and the host's parameters stay.
TEST_F(Chunks, MalformedChunksChangeNothing)
{
    std::vector<uint8_t> bank;
    std::vector<uint8_t> program;
    {
        PluginInHost a;
        MakeDistinct(a);
        bank = a.host.GetChunk(false);
        program = a.host.GetChunk(true);
    }
    // Bank edits that need valid zlib are made on this uncompressed image and deflated again, so
    // they reach the checks behind the decompression.
    const std::vector<uint8_t> image = ImageOf(bank);
    using Edit = std::function<void(std::vector<uint8_t>&)>;
    // An edit of the uncompressed image, sent deflated as a bank chunk.
    auto inImage = [&](Edit edit) {
        // The returned lambda outlives this call, so the edit is captured by value; the image is
        // captured by reference and lives until the test ends.
        return [&image, edit](std::vector<uint8_t>& chunk) {
            std::vector<uint8_t> changed = image;
            edit(changed);
            chunk = MakeBankChunk(changed);
        };
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto putFloat = [](std::vector<uint8_t>& bytes, std::size_t offset, float v) {
        std::memcpy(bytes.data() + offset, &v, sizeof v);
    };
    // Bank 2, program 5: the start of the banks, two whole bank records, the 32-byte header of
    // bank 2, then five program records.
    const std::size_t bank2program5 = offsetof(AllDataRecord, banks) + 2 * sizeof(BankRecord) + 32 + 5 * sizeof(ProgramRecord);
    const std::size_t editOffset = offsetof(AllDataRecord, edit);
    const std::size_t globalOffset = offsetof(AllDataRecord, global);

    struct Case
    {
        const char* what;
        bool preset;
        Edit edit;
    };
    // Bank cases start from the saved bank chunk and program cases from the saved program chunk;
    // each edit breaks one thing.
    const std::vector<Case> cases = {
        {"no bytes", false, [](auto& c) { c.clear(); }},
        {"shorter than the header", false, [](auto& c) { c.resize(31); }},
        {"header only", false, [](auto& c) { c.resize(32); PutInt32(c, 4, 24); }},
        {"size field too large", false, [](auto& c) { PutInt32(c, 4, Int32At(c, 4) + 1); }},
        {"size field negative", false, [](auto& c) { PutInt32(c, 4, -8); }},
        {"truncated zlib body", false, [](auto& c) { c.resize(c.size() > 52 ? c.size() - 20 : 32); PutInt32(c, 4, static_cast<int32_t>(c.size() - 8)); }},
        {"corrupt zlib body", false, [](auto& c) { for (std::size_t i = 40; i < 80; ++i) c[i] ^= 0x5A; }},
        {"corrupt zlib check", false, [](auto& c) { c[c.size() - 1] ^= 0xFF; }},
        {"bytes after the stream", false, [](auto& c) { c.push_back(0); PutInt32(c, 4, static_cast<int32_t>(c.size() - 8)); }},
        {"inflates short", false, [&](auto& c) {
             // A valid stream of the first 1000 bytes of the image, so the header passes but the
             // body inflates to far less than kBodySize.
             std::vector<uint8_t> small(image.begin(), image.begin() + 1000);
             c = MakeBankChunk(small);
         }},
        {"inflates long", false, [&](auto& c) {
             // Two hundred zero bytes appended, so the body inflates exactly 200 bytes longer than
             // expected.
             std::vector<uint8_t> big = image;
             big.resize(image.size() + 200, 0);
             c = MakeBankChunk(big);
         }},
        {"uncompressed, one byte short", false, [&](auto& c) { c = image; c.pop_back(); }},
        {"uncompressed, wrong size field", false, [&](auto& c) { c = image; PutInt32(c, 4, 1483000); }},
        {"wrong identifier", false, inImage([](auto& i) { PutInt32(i, 16, FourCc('X', 'X', 'X', 'X')); })},
        {"version with the high bit", false, inImage([](auto& i) { PutInt32(i, 8, static_cast<int32_t>(0x80000000u)); PutInt32(i, 16, 0); })},
        {"current bank 8", false, inImage([](auto& i) { PutInt32(i, offsetof(AllDataRecord, currentBank), 8); })},
        {"current bank -1", false, inImage([](auto& i) { PutInt32(i, offsetof(AllDataRecord, currentBank), -1); })},
        {"current program -1", false, inImage([](auto& i) { PutInt32(i, offsetof(AllDataRecord, currentProgram), -1); })},
        {"modified 7", false, inImage([](auto& i) { PutInt32(i, offsetof(AllDataRecord, modified), 7); })},
        {"modified bank 9", false, inImage([](auto& i) { PutInt32(i, offsetof(AllDataRecord, modifiedBank), 9); })},
        {"compare 3", false, inImage([](auto& i) { i[offsetof(AllDataRecord, interfaceState) + kUiCompare] = 3; })},
        {"NaN in a bank program", false, inImage([&](auto& i) { putFloat(i, bank2program5 + offsetof(ProgramRecord, params) + 40, nan); })},
        {"infinity in the edit buffer's effect", false, inImage([&](auto& i) { putFloat(i, editOffset + offsetof(ProgramRecord, fx) + 40 + 8, -inf); })},
        {"NaN in the global data", false, inImage([&](auto& i) { putFloat(i, globalOffset + offsetof(GlobalRecord, params) + 4, nan); })},
        {"unterminated name in a bank", false, inImage([&](auto& i) { std::memset(i.data() + bank2program5 + 32, 'A', 32); })},
        {"unterminated info text", false, inImage([&](auto& i) { std::memset(i.data() + editOffset + 64, 'B', 64); })},
        {"unterminated category name", false, inImage([&](auto& i) { std::memset(i.data() + globalOffset + offsetof(GlobalRecord, categoryNames), 'C', 32); })},
        {"unterminated effect name", false, inImage([&](auto& i) { std::memset(i.data() + editOffset + offsetof(ProgramRecord, fx), 'D', 32); })},
        {"program: no bytes", true, [](auto& c) { c.clear(); }},
        {"program: header only", true, [](auto& c) { c.resize(32); }},
        {"program: one byte short", true, [](auto& c) { c.pop_back(); }},
        {"program: one byte long", true, [](auto& c) { c.push_back(0); }},
        {"program: bank-sized", true, [&](auto& c) { c = image; }},
        {"program: wrong kind", true, [](auto& c) { PutInt32(c, 0, kKindProgram); }},
        {"program: wrong size field", true, [](auto& c) { PutInt32(c, 4, 1433); }},
        {"program: wrong identifier", true, [](auto& c) { PutInt32(c, 16, 0); }},
        {"program: NaN parameter", true, [&](auto& c) { putFloat(c, offsetof(ProgramRecord, params) + 96, nan); }},
        {"program: unterminated name", true, [](auto& c) { std::memset(c.data() + 32, 'E', 32); }},
    };

    // Records any dialog the plugin tries to show, checked as empty at the end.
    ScriptedMessageBox boxes;
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    // A value different from the saved chunk's 0.3, so a partly applied load would change it.
    fx.host.SetParameter(24, 0.77f);
    const float cutoff = fx.host.GetParameter(24);
    const std::vector<uint8_t> before = fx.host.GetChunk(false);
    const std::vector<uint8_t> programBefore = fx.host.GetChunk(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> chunk = c.preset ? program : bank;
        c.edit(chunk);
        // Called directly first; an empty chunk is passed as a null pointer with size 0.
        EXPECT_EQ(p.SetChunkData(chunk.empty() ? nullptr : chunk.data(), static_cast<VstInt32>(chunk.size()), c.preset), 0);
        // Non-empty chunks also go through the host's dispatch path, which must refuse them the
        // same way.
        if (!chunk.empty())
            fx.host.SetChunk(chunk, c.preset);
        // State is compared after every case, and SCOPED_TRACE names the case that changed
        // something.
        EXPECT_EQ(fx.host.GetChunk(false), before);
        EXPECT_EQ(fx.host.GetChunk(true), programBefore);
        EXPECT_EQ(fx.host.GetParameter(24), cutoff);
    }
    EXPECT_TRUE(boxes.Shown().empty()) << "a host's setChunk never asks";

    // A null pointer and a negative size are refused too.
    EXPECT_EQ(p.SetChunkData(nullptr, 5000, false), 0);
    // A valid pointer with a negative size must be refused before any byte is read.
    EXPECT_EQ(p.SetChunkData(bank.data(), -1, false), 0);
    EXPECT_EQ(fx.host.GetChunk(false), before);
}

// A version of 0x00050300 or older skips the header checks, but the image
// must still be whole and sound; a different size field never asks.
TEST_F(Chunks, OldVersionsNeedAWholeImage)
{
    std::vector<uint8_t> image;
    {
        PluginInHost a;
        MakeDistinct(a);
        image = ImageOf(a.host.GetChunk(false));
    }
    ScriptedMessageBox boxes;
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    std::vector<uint8_t> old = image;
    // The boundary version itself, which still takes the older path.
    PutInt32(old, 8, 0x00050300);
    // Kind and identifier are zeroed to show they are not checked for these versions.
    PutInt32(old, 0, 0);
    PutInt32(old, 16, 0);
    EXPECT_EQ(p.SetChunkData(old.data(), static_cast<VstInt32>(old.size()), false), 1);
    EXPECT_STREQ(p.Data().edit.name, "Chunked");

    std::vector<uint8_t> sized = image;
    // Only the size field differs from a valid image, and it is refused without a dialog.
    PutInt32(sized, 4, 1480000);
    EXPECT_EQ(p.SetChunkData(sized.data(), static_cast<VstInt32>(sized.size()), false), 0);
    EXPECT_TRUE(boxes.Shown().empty());
}

// Values out of range inside a sound image are brought into range, not
// refused.
TEST_F(Chunks, OutOfRangeValuesAreClamped)
{
    std::vector<uint8_t> image;
    {
        PluginInHost a;
        image = ImageOf(a.host.GetChunk(false));
    }
    // The image is exactly one record long, so its bytes can be edited through the record's
    // fields.
    AllDataRecord* d = reinterpret_cast<AllDataRecord*>(image.data());
    d->edit.params[24] = 3.0f;
    d->edit.params[25] = -2.0f;
    d->global.microTune[4][0] = 120;
    d->global.controllerMap.map[7] = 200;
    d->edit.extra[kExtraAuditionRiff] = 5000;
    PluginInHost fx;
    CVQ6Vst& p = fx.Plugin();
    ASSERT_EQ(p.SetChunkData(image.data(), static_cast<VstInt32>(image.size()), false), 1);
    // Parameters are clamped to the range 0 to 1: 3.0 becomes 1.0 and -2.0 becomes 0.0.
    EXPECT_EQ(p.Data().edit.params[24], 1.0f);
    EXPECT_EQ(p.Data().edit.params[25], 0.0f);
    // A micro-tuning value of 120 is brought down to 99, and an out-of-range controller mapping
    // becomes kNoParameter.
    EXPECT_EQ(p.Data().global.microTune[4][0], 99);
    EXPECT_EQ(p.Data().global.controllerMap.map[7], kNoParameter);
    EXPECT_LT(p.Data().edit.extra[kExtraAuditionRiff], 5000);
}

}  // namespace
}  // namespace VQ6::test
