// Writes the seed corpora of the fuzz targets: valid data of every kind the
// targets read, made by the system's own writers where it has one.
//   brevilon_fuzz_seeds <folder>   writes <folder>/<target>/<seed>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/TgxBmp.h"
#include "framework/TgxPreferences.h"
#include "framework/TgxSeqPlayer.h"
#include "plugin/VQ6BrowserDatasource.h"
#include "plugin/VQ6DataFolders.h"
#include "plugin/VQ6Records.h"
#include "plugin/VQ6Vst.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fx_unit_rig.h"
#include "tests/framework/png_writer.h"

using brevilon::fuzz::WriteSeed;

namespace {

// ---- Standard MIDI Files ----------------------------------------------------

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    // Writes the value big-endian, most significant byte first, as SMF chunk lengths are stored. 6
    // becomes 00 00 00 06.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

// Writes a MIDI variable-length quantity: 7 bits per byte, with the high bit set on every byte but
// the last. 240 (0xF0) becomes 0x81 0x70, and 120 is the single byte 0x78. Five bytes hold 35
// bits, which covers any uint32_t.
void PutVarLen(std::vector<uint8_t>& out, uint32_t v)
{
    uint8_t bytes[5];
    int n = 0;
    // The do-while writes one 0x00 byte for a value of zero.
    do
    {
        bytes[n++] = uint8_t(v & 0x7F);
        v >>= 7;
    } while (v);
    // The groups are collected least significant first and written out in reverse, each with the
    // continuation bit except the final one.
    while (n > 1)
        out.push_back(uint8_t(bytes[--n] | 0x80));
    out.push_back(bytes[0]);
}

// Builds an "MThd" chunk of length 6 holding format, track count and division, each as a 16-bit
// big-endian value. Each track follows as "MTrk", its big-endian length and its bytes. The track
// count keeps only its low 16 bits.
std::vector<uint8_t> Smf(uint16_t format, uint16_t division, const std::vector<std::vector<uint8_t>>& tracks)
{
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
    Put32(out, 6);
    out.push_back(uint8_t(format >> 8));
    out.push_back(uint8_t(format));
    out.push_back(uint8_t(tracks.size() >> 8));
    out.push_back(uint8_t(tracks.size()));
    out.push_back(uint8_t(division >> 8));
    out.push_back(uint8_t(division));
    for (const auto& track : tracks)
    {
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        Put32(out, uint32_t(track.size()));
        out.insert(out.end(), track.begin(), track.end());
    }
    return out;
}

void MidiFileSeeds(const std::string& dir)
{
    // A phrase: name, tempo, running-status notes, a controller, a bend, a program change, end.
    std::vector<uint8_t> phrase;
    const std::string name = "Seed Phrase";
    // Delta 0, then meta type 0x03 (track name), then a length byte equal to the name's size,
    // which is 11 for "Seed Phrase".
    phrase.insert(phrase.end(), {0x00, 0xFF, 0x03, uint8_t(name.size())});
    phrase.insert(phrase.end(), name.begin(), name.end());
    phrase.insert(phrase.end(), {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    // A program change on the first channel to program 5, then controller 1 set to 0x40, each at
    // delta 0.
    phrase.insert(phrase.end(), {0x00, 0xC0, 0x05, 0x00, 0xB0, 0x01, 0x40});
    for (int i = 0; i < 8; ++i)
    {
        // Adding 7 each step modulo 12 gives the notes 60, 67, 62, 69, 64, 71, 66, 61.
        const uint8_t note = uint8_t(60 + (i * 7) % 12);
        // Only the first note-on writes status 0x90. Every later note-on and every velocity-0
        // note-off relies on running status.
        PutVarLen(phrase, i == 0 ? 0 : 120);
        if (i == 0)
            phrase.push_back(0x90);
        phrase.insert(phrase.end(), {note, 100});
        PutVarLen(phrase, 240);
        phrase.insert(phrase.end(), {note, 0});  // running status: note off as velocity 0
    }
    // After delta 0x10, a pitch bend with LSB 0 and MSB 0x50. After another 0x10, channel pressure
    // 0x30. Then at delta 0, a SysEx of stated length 3 whose bytes end in F7.
    phrase.insert(phrase.end(), {0x10, 0xE0, 0x00, 0x50, 0x10, 0xD0, 0x30, 0x00, 0xF0, 0x03, 0x7E, 0x01, 0xF7});
    // Delta 0x60, then the end-of-track meta event.
    phrase.insert(phrase.end(), {0x60, 0xFF, 0x2F, 0x00});
    WriteSeed(dir, "phrase_format0.mid", Smf(0, 480, {phrase}));

    std::vector<uint8_t> chords;
    for (int i = 0; i < 4; ++i)
    {
        // Two note-ons at the same tick on the second channel (0x91). After 96 ticks, explicit
        // 0x81 note-offs with release velocity 64 follow, not velocity-0 note-ons.
        chords.insert(chords.end(), {0x00, 0x91, uint8_t(48 + i), 90, 0x00, uint8_t(55 + i), 90});
        PutVarLen(chords, 96);
        chords.insert(chords.end(), {0x81, uint8_t(48 + i), 64, 0x00, 0x81, uint8_t(55 + i), 64});
    }
    chords.insert(chords.end(), {0x00, 0xFF, 0x2F, 0x00});
    // The second track of the format 1 file holds only a time-signature meta event (0x58, 4 data
    // bytes) and end of track.
    std::vector<uint8_t> conductor = {0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08, 0x00, 0xFF, 0x2F, 0x00};
    WriteSeed(dir, "chords_format1.mid", Smf(1, 96, {chords, conductor}));

    // Audition phrases as the plugin library carries them: a lead, a pad with
    // controller ramps, a bass, a held chord.
    for (const int phrase : {0, 24, 36, 59})
    {
        // The audition phrases are the MIDI resources numbered 500 plus the phrase number, written
        // out byte for byte.
        const auto resource = TgxLoadResource("MIDI", 500 + phrase);
        WriteSeed(dir, "audition_" + std::to_string(phrase) + ".mid", TgxLockResource(resource),
                  TgxSizeofResource(resource));
    }
}

// ---- PNG --------------------------------------------------------------------

void PngSeeds(const std::string& dir)
{
    using brevilon::test::EncodePng;
    using brevilon::test::PngImageDesc;
    // Each of the 24 pixels of the 6 by 4 image is packed as alpha i*10, red i*7, green 255-i and
    // blue i. Pixel 23 has alpha 230 and green 232.
    std::vector<uint32_t> argb;
    for (int i = 0; i < 6 * 4; ++i)
        argb.push_back(uint32_t(i * 10) << 24 | uint32_t(i * 7) << 16 | uint32_t(255 - i) << 8 | uint32_t(i));
    WriteSeed(dir, "rgba.png", brevilon::test::EncodeRgbaPng(6, 4, argb));

    PngImageDesc rgb;
    rgb.width = 3;
    rgb.height = 3;
    rgb.colourType = 2;
    rgb.interlaced = true;
    // The 27 bytes give three samples to each of the nine pixels.
    for (int i = 0; i < 27; ++i)
        rgb.rows.push_back(uint8_t(i * 9));
    rgb.hasTransparentColour = true;
    // The transparent colour {0, 9, 18} equals the first pixel's samples (i = 0, 1, 2 times 9), so
    // at least that pixel matches it.
    rgb.transparentRgb = {0, 9, 18};
    WriteSeed(dir, "rgb_interlaced_trns.png", EncodePng(rgb));

    PngImageDesc palette;
    palette.width = 4;
    palette.height = 2;
    palette.bitDepth = 2;
    palette.colourType = 3;
    // At 2 bits, each byte holds four indices. 0x1B gives indices 0, 1, 2, 3 and 0xE4 gives 3, 2,
    // 1, 0, so every palette entry is used.
    palette.rows = {0x1B, 0xE4};
    palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    // Only three alpha entries are given for four palette colours.
    palette.paletteAlpha = {255, 128, 0};
    WriteSeed(dir, "palette_2bit.png", EncodePng(palette));

    PngImageDesc grey16;
    grey16.width = 2;
    grey16.height = 2;
    grey16.bitDepth = 16;
    grey16.colourType = 4;
    // Two 16-bit samples per pixel, grey then alpha, make 4 bytes per pixel and 16 bytes for the 2
    // by 2 image.
    grey16.rows = {0x12, 0x34, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00, 0xAB, 0xCD, 0x40, 0x00, 0x00, 0x01, 0xFF, 0x00};
    WriteSeed(dir, "grey_alpha_16bit.png", EncodePng(grey16));
}

// ---- settings files -----------------------------------------------------------

void SettingsSeeds(const std::string& dir)
{
    brevilon::fuzz::UsePrivateHome();
    CTgxPreferences prefs;
    // If the key cannot be opened, no settings seed is written.
    if (!prefs.Open("Seeds\\Settings"))
        return;
    prefs.WriteInt("Scale", 200);
    prefs.WriteInt("Last Page", 3);
    prefs.WriteInt("Value", -7);
    // Casting 0xFFFFFFFF to int32_t stores -1, a value with every bit set.
    prefs.WriteInt("Skin Set", int32_t(0xFFFFFFFFu));
    // The seed is the settings file exactly as the preferences writer left it, read back whole.
    std::ifstream in(prefs.GetFilePath(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WriteSeed(dir, "settings.ini", bytes);
}

// ---- the effect unit's chunks, preset files and MIDI ------------------------

std::vector<uint8_t> Kind(bool isPreset, const void* data, size_t size)
{
    // Kind puts one leading byte before the data: 1 for a program or preset, 0 for a bank.
    std::vector<uint8_t> out = {uint8_t(isPreset ? 1 : 0)};
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
    return out;
}

void EffectUnitSeeds(const std::string& root)
{
    auto& unit = brevilon::fuzz::EffectUnit();
    for (const int32_t type : {0, 5, 11, 20})
    {
        // Before its chunks are taken, each of the four effect types gets parameter 1 set to 0.25.
        unit.SetEffectType(trov::z7163::CZ7163FxVst::EffectTypeToCode(type), true);
        unit.DoSetParameter(1, 0.25f, 0);
        const std::string tag = "type" + std::to_string(type);
        for (const bool isPreset : {true, false})
        {
            const std::vector<uint8_t> chunk = unit.Chunk(isPreset);
            WriteSeed(root + "/fx_chunk", tag + (isPreset ? "_program" : "_bank"), Kind(isPreset, chunk.data(), chunk.size()));
            const std::vector<uint8_t> image = unit.FxImage(isPreset);
            // An fx_file seed is written only when the unit returns a non-empty image.
            if (!image.empty())
                WriteSeed(root + "/fx_file", tag + (isPreset ? ".fxp" : ".fxb"), Kind(isPreset, image.data(), image.size()));
        }
    }
    // Event lists: count, then per event a status (0xF0: SysEx with a length) and an offset.
    const std::vector<uint8_t> controllers = {4, 0xB0, 8, 1, 64, 0xB0, 9, 7, 100, 0xC0, 10, 3, 0, 0xE0, 20, 0, 96};
    // Four events, each a status, an offset and two data bytes: controller 1 = 64 at offset 8,
    // controller 7 = 100 at 9, program 3 at 10, and a bend of 0 and 96 at 20.
    WriteSeed(root + "/fx_midi", "controllers", controllers);
    // Three lists follow one after another. The third holds one SysEx at offset 5 whose length
    // byte 4 covers F0 7E 7F F7.
    const std::vector<uint8_t> notes = {3, 0x90, 0, 60, 100, 0x90, 4, 64, 90, 0xD0, 30, 70, 0,
                                        2, 0x80, 0, 60, 0, 0xB0, 2, 64, 127,
                                        1, 0xF0, 5, 4, 0xF0, 0x7E, 0x7F, 0xF7};
    WriteSeed(root + "/fx_midi", "notes_sysex", notes);
}

// ---- the sound library's program files and settings files -----------------

std::vector<uint8_t> ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void SoundLibrarySeeds(const std::string& dir)
{
    // The private HOME of the settings seeds is still in force.
    VQ6::ProgramRecord record;
    VQ6::InitProgramRecord(record);
    // The header is built for the program kind and the full record size.
    record.header = VQ6::MakeHeader(VQ6::kKindProgram, int32_t(sizeof record));
    for (const char* name : {"Seed One", "Seed Two", "Seed Three"})
    {
        // The name is capped at one byte less than its field.
        VQ6::SetRecordText(record.name, sizeof record.name, sizeof record.name - 1, name);
        const std::string bank = VQ6::JoinPath(VQ6::GetUserPresetsFolder(), "Seeds");
        std::filesystem::create_directories(bank);
        // The same record is written as a program file in the user bank "Seeds" and as a seed with
        // leading byte 0, the selector the sound-library target reads as a program file.
        std::ofstream(VQ6::JoinPath(bank, std::string(name) + ".vq6prog"), std::ios::binary)
            .write(reinterpret_cast<const char*>(&record), sizeof record);
        WriteSeed(dir, std::string("program_") + name, Kind(false, &record, sizeof record));
    }
    VQ6::CVQ6BrowserDatasource library;
    // Favourites get sounds 0 and 2, and program changes 0 and 5 get sounds 1 and 2. SaveSettings
    // then writes both files, which are read back and prefixed 1 and 2, the selectors for
    // favourites and the program-change map.
    library.GetList(trov::z7163::SoundDatasource::kListFavorites)->Add(0);
    library.GetList(trov::z7163::SoundDatasource::kListFavorites)->Add(2);
    library.SetProgramChangeSound(0, 1);
    library.SetProgramChangeSound(5, 2);
    library.SaveSettings();
    const std::string settings = VQ6::GetBrowserSettingsFolder();
    const auto favorites = ReadWhole(VQ6::JoinPath(settings, VQ6::kFavoritesFileName));
    const auto programChanges = ReadWhole(VQ6::JoinPath(settings, VQ6::kProgramChangeFileName));
    std::vector<uint8_t> seed = {1};
    seed.insert(seed.end(), favorites.begin(), favorites.end());
    WriteSeed(dir, "favorites.json", seed);
    seed = {2};
    seed.insert(seed.end(), programChanges.begin(), programChanges.end());
    WriteSeed(dir, "program_change.json", seed);
}

// ---- the synthesizer's state chunks --------------------------------------

VstIntPtr VSTCALLBACK QuietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    // The host answers 2400 to audioMasterVersion and 0 to every other opcode.
    return opcode == audioMasterVersion ? 2400 : 0;
}

void PluginChunkSeeds(const std::string& dir)
{
    AEffect* effect = VQ6::PluginEntry(&QuietHost);
    // If the plugin entry gives no effect, no seeds are written.
    if (!effect)
        return;
    auto* plugin = static_cast<VQ6::CVQ6Vst*>(AudioEffect::fromAEffect(effect));
    plugin->setParameter(24, 0.3f);
    plugin->SetProgramName("Seed");
    for (const bool isPreset : {true, false})
    {
        void* data = nullptr;
        const VstInt32 size = plugin->GetChunkData(&data, isPreset);
        WriteSeed(dir, isPreset ? "program" : "bank", Kind(isPreset, data, size_t(size)));
    }
    // This seed is the plugin's whole AllDataRecord copied byte for byte, with its leading header
    // replaced by a bank-chunk header sized to the record.
    std::vector<uint8_t> image(sizeof(VQ6::AllDataRecord));
    std::memcpy(image.data(), &plugin->Data(), image.size());
    VQ6::DataFileHeader header = VQ6::MakeHeader(VQ6::kKindBankChunk, int32_t(image.size()));
    std::memcpy(image.data(), &header, sizeof header);
    WriteSeed(dir, "bank_uncompressed", Kind(false, image.data(), image.size()));
    // effClose is sent to the effect once its seeds are written.
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

// ---- the synthesizer's files and clipboard records ------------------------------

std::vector<uint8_t> Tagged(uint8_t tag, const void* data, size_t size)
{
    // Tagged puts any tag byte before the data. Here the tags 0 to 7 name all data, bank, program,
    // global, controller map, fxb, fxp and section.
    std::vector<uint8_t> out = {tag};
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
    return out;
}

void PluginFileSeeds(const std::string& dir)
{
    AEffect* effect = VQ6::PluginEntry(&QuietHost);
    if (!effect)
        return;
    auto* plugin = static_cast<VQ6::CVQ6Vst*>(AudioEffect::fromAEffect(effect));
    plugin->setParameter(24, 0.3f);
    plugin->SetProgramName("Seed");
    VQ6::ProgramRecord program;
    plugin->GetProgramFileImage(program);
    WriteSeed(dir, "program", Tagged(2, &program, sizeof program));
    // The bank and the all-data record are copied onto the heap, and their headers are rewritten
    // for their own kind and size.
    auto bank = std::make_unique<VQ6::BankRecord>(plugin->Data().banks[0]);
    bank->header = VQ6::MakeHeader(VQ6::kKindBank, sizeof *bank);
    WriteSeed(dir, "bank", Tagged(1, bank.get(), sizeof *bank));
    VQ6::GlobalRecord global;
    plugin->GetGlobalFileImage(global);
    WriteSeed(dir, "global", Tagged(3, &global, sizeof global));
    VQ6::ControllerMapRecord map;
    plugin->GetControllerMapImage(map);
    WriteSeed(dir, "controller_map", Tagged(4, &map, sizeof map));
    auto all = std::make_unique<VQ6::AllDataRecord>(plugin->Data());
    all->header = VQ6::MakeHeader(VQ6::kKindAllData, sizeof *all);
    WriteSeed(dir, "all_data", Tagged(0, all.get(), sizeof *all));

    VQ6::ProgramRecord chunk;
    plugin->GetProgramRecord(chunk, true);
    static uint8_t fxp[VQ6::CVQ6Vst::kFxpImageSize];
    VQ6::CVQ6Vst::BuildFxpImage(chunk, fxp);
    WriteSeed(dir, "fxp", Tagged(6, fxp, sizeof fxp));
    void* data = nullptr;
    const VstInt32 size = plugin->GetChunkData(&data, false);
    // The fxb image starts with 160 zero bytes holding a tag at offsets 0, 8 and 16 and the chunk
    // size at 156, big-endian. A size of 0x1234 gives bytes 00 00 12 34. The chunk bytes follow.
    std::vector<uint8_t> fxb(160, 0);
    std::memcpy(fxb.data(), "CcnK", 4);
    std::memcpy(fxb.data() + 8, "FBCh", 4);
    std::memcpy(fxb.data() + 16, "RZQW", 4);
    for (int i = 0; i < 4; ++i)
        fxb[156 + i] = uint8_t(uint32_t(size) >> (24 - 8 * i));
    fxb.insert(fxb.end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    WriteSeed(dir, "fxb", Tagged(5, fxb.data(), fxb.size()));

    // Sections: tag 7, then section << 4 | number, then the record.
    float values[6] = {};
    plugin->GetVcoSettings(values, 0);
    // The section bytes give section << 4 | number: 0x01 is section 0 number 1, 0x20 section 2
    // number 0, 0x31 section 3 number 1, 0x41 section 4 number 1. The VCO seed keeps 16 bytes
    // (four floats) and the MG seed 24 bytes (six floats).
    std::vector<uint8_t> vco = Tagged(7, "\x01", 1);
    vco.insert(vco.end(), reinterpret_cast<uint8_t*>(values), reinterpret_cast<uint8_t*>(values) + 16);
    WriteSeed(dir, "section_vco", vco);
    plugin->GetMgSettings(values, 1);
    std::vector<uint8_t> mg = Tagged(7, "\x20", 1);
    mg.insert(mg.end(), reinterpret_cast<uint8_t*>(values), reinterpret_cast<uint8_t*>(values) + 24);
    WriteSeed(dir, "section_mg", mg);
    std::vector<uint8_t> fxProgram = Tagged(7, "\x31", 1);
    const auto* fxBytes = reinterpret_cast<const uint8_t*>(&plugin->Data().edit.fx[0]);
    fxProgram.insert(fxProgram.end(), fxBytes, fxBytes + sizeof(VQ6::FxProgram));
    WriteSeed(dir, "section_effect", fxProgram);
    std::vector<uint8_t> record = Tagged(7, "\x41", 1);
    record.insert(record.end(), reinterpret_cast<uint8_t*>(&chunk), reinterpret_cast<uint8_t*>(&chunk) + sizeof chunk);
    WriteSeed(dir, "section_program", record);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

// The bridge's state target: a behaviour byte, a piece-size byte, the state.
void Vst3StateSeeds(const std::string& dir)
{
    // Writes one seed as behaviour byte, piece byte, then the state bytes.
    auto seed = [&](const char* name, uint8_t behaviour, uint8_t piece, const std::vector<uint8_t>& state) {
        std::vector<uint8_t> bytes{behaviour, piece};
        bytes.insert(bytes.end(), state.begin(), state.end());
        WriteSeed(dir, name, bytes);
    };
    // The pattern holds 5000 bytes of i*7 modulo 256.
    std::vector<uint8_t> pattern(5000);
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<uint8_t>(i * 7);
    seed("empty", 0, 0, {});
    seed("pattern_in_pieces", 0, 1, pattern);
    seed("no_seek", 1, 0, pattern);
    seed("misreported", 2, 0, pattern);
    seed("read_error", 4, 2, pattern);

    // The instrument's own bank chunk, as hosts save it.
    AEffect* effect = VQ6::PluginEntry(&QuietHost);
    if (!effect)
        return;
    auto* plugin = static_cast<VQ6::CVQ6Vst*>(AudioEffect::fromAEffect(effect));
    plugin->setParameter(24, 0.7f);
    void* data = nullptr;
    const VstInt32 size = plugin->GetChunkData(&data, false);
    // The bank seeds are written only when the plugin returns a chunk of positive size.
    if (data && size > 0)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        seed("bank", 0, 0, std::vector<uint8_t>(bytes, bytes + size));
        seed("bank_in_pieces", 0, 3, std::vector<uint8_t>(bytes, bytes + size));
    }
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

// ---- MIDI event lists into the synthesizer --------------------------------

// Collects what the sequence player sends, as events of the plugin_midi input.
class EventListWriter : public CTgxSeqPlayerListener
{
public:
    // Each event takes 6 bytes: status, offset, two zero bytes, then the first and second data
    // bytes.
    std::vector<uint8_t> events;
    int count = 0;

    bool OnSeqPlayerMidi(const uint8_t* bytes, int32_t length, int32_t) override
    {
        // At most 48 events are kept per block. Later ones are dropped, but still report success.
        if (count == 48)
            return true;
        // Offsets step by 5 per event, so the 48th event (count 47) gets 235.
        const int offset = std::min(count * 5, 255);
        // Data bytes the message lacks are written as 0.
        events.insert(events.end(), {bytes[0], uint8_t(offset), 0, 0, length > 1 ? bytes[1] : uint8_t(0),
                                     length > 2 ? bytes[2] : uint8_t(0)});
        ++count;
        return true;
    }
};

void PluginMidiSeeds(const std::string& dir)
{
    // Audition phrases as a host would send them, half a second of each per
    // block of 256 frames.
    for (const int phrase : {0, 24, 36, 59})
    {
        const auto resource = TgxLoadResource("MIDI", 500 + phrase);
        CTgxSeqPlayer player;
        EventListWriter writer;
        player.SetListener(&writer);
        player.SetSampleRate(48000.0f);
        if (!player.LoadFromMemory(TgxLockResource(resource), TgxSizeofResource(resource)))
            continue;
        player.Start();
        std::vector<uint8_t> seed;
        // Eight blocks, each advancing the player 24000 frames, half a second at 48000 Hz.
        for (int block = 0; block < 8; ++block)
        {
            // The count is reset at each block, so the 48-event cap applies per block.
            writer.events.clear();
            writer.count = 0;
            player.Process(24000);
            // Each block begins with 255 and its event count, then its event bytes.
            seed.insert(seed.end(), {255, uint8_t(writer.count)});
            seed.insert(seed.end(), writer.events.begin(), writer.events.end());
        }
        // The listener is cleared before the writer goes out of scope.
        player.SetListener(nullptr);
        WriteSeed(dir, "audition_" + std::to_string(phrase), seed);
    }
    // What hosts also send: SysEx, events of other types, byte sizes that
    // differ from the struct's, offsets outside the block, the mode messages
    // and a program change, in blocks of odd lengths.
    const std::vector<uint8_t> odd = {
        99, 6,
        0x90, 0, 0, 0, 60, 100,
        0x90, 200, 0, 0xF0, 64, 90,        // past the block, 16 bytes short
        0xF0, 10, 0, 0, 6, 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7,
        0xFF, 0xF6, 0xFF, 8, 1, 0x90, 67, 80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0xB0, 0, 0x80, 0, 64, 127,         // a negative offset
        0xE0, 3, 0, 0, 0x7F, 0x7F,
        0, 4,
        0xB0, 0, 0, 0, 1, 90,
        0xC0, 1, 0, 0, 2, 0,
        0xB0, 2, 0, 0, 123, 0,
        0xB0, 3, 0, 0, 121, 0,
        255, 3,
        0xD0, 0, 0, 0, 70, 0,
        0x80, 9, 0, 0, 60, 0,
        0xB0, 10, 0, 0, 120, 0,
    };
    WriteSeed(dir, "odd_events", odd);
}

}  // namespace

// ---- dropped uri-lists and clipboard blocks ------------------------------------

void DropClipboardSeeds(const std::string& dir)
{
    // The first list uses CRLF and percent-encoded names. The second has a comment, a localhost
    // host, a non-file scheme and the bad escape %zz. The third is plain UTF-8 text with no URI.
    const std::string lists[] = {
        "file:///tmp/Warm%20Pad.fxp\r\nfile:///home/user/Bank%C3%A9.fxb\r\n",
        "# a comment\nfile://localhost/tmp/a.fxp\nhttp://example.com/b.fxp\nfile:///tmp/%zz\n",
        "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC",
    };
    int n = 0;
    // The seeds are named seed0, seed1 and seed2.
    for (const std::string& list : lists)
        WriteSeed(dir, "seed" + std::to_string(n++), list.data(), list.size());
}

int main(int argc, char** argv)
{
    // Exactly one argument is needed; otherwise the program exits with status 2.
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: brevilon_fuzz_seeds <folder>\n");
        return 2;
    }
    const std::string root = argv[1];
    MidiFileSeeds(root + "/midi_file");
    PngSeeds(root + "/png");
    SettingsSeeds(root + "/settings_file");
    // It takes the root because it writes into three folders: fx_chunk, fx_file and fx_midi.
    EffectUnitSeeds(root);
    // This runs after SettingsSeeds, which set up the private home it writes into.
    SoundLibrarySeeds(root + "/sound_library");
    PluginChunkSeeds(root + "/plugin_chunk");
    PluginFileSeeds(root + "/plugin_files");
    DropClipboardSeeds(root + "/drop_clipboard");
    Vst3StateSeeds(root + "/vst3_state");
    PluginMidiSeeds(root + "/plugin_midi");
    return 0;
}
