// The synthesizer's data image and the records it is made of.
//
// Everything the synthesizer keeps lives in one image of fixed layout, the
// AllDataRecord: eight banks of 128 programs, the global data, the edit,
// compare and stored buffers, the current bank and program and the interface
// state. Its parts also travel alone (program files and chunks, bank files,
// global data, controller maps), each starting with the 32-byte
// DataFileHeader. Integers and floats are little-endian, which is this
// machine's own order, so the records are used in place; texts are
// zero-terminated and padded with zeros; reserved bytes are written as zero.
//
// Four-character codes are 32-bit values with the first character in the
// most significant byte, stored like every other integer (so a file shows
// 'vq6p' as the bytes 70 36 71 76).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "effects/unit/fx_program.h"

namespace VQ6 {

static_assert(std::endian::native == std::endian::little, "the records are little-endian in memory");

using trov::z7163::FxProgram;

constexpr int32_t FourCc(char a, char b, char c, char d)
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(d)));
}

// Kind codes of the header.
constexpr int32_t kKindProgram = FourCc('v', 'q', '6', 'p');
constexpr int32_t kKindBank = FourCc('v', 'q', '6', 'b');
constexpr int32_t kKindAllData = FourCc('v', 'q', '6', 'a');
constexpr int32_t kKindGlobal = FourCc('v', 'q', '6', 'g');
constexpr int32_t kKindControllerMap = FourCc('c', 'm', 'a', 'p');
constexpr int32_t kKindProgramChunk = FourCc('f', 'x', 'p', ' ');
constexpr int32_t kKindBankChunk = FourCc('f', 'x', 'b', ' ');

constexpr int32_t kPluginId = FourCc('R', 'Z', 'Q', 'W');
constexpr int32_t kDataVersion = 0x02030000;
// Chunks of this version or older are taken without the header checks.
constexpr int32_t kLegacyChunkVersion = 0x00050300;
constexpr int32_t kHeaderFlagDeflated = 1;  // bank chunks: the body after the header is deflated

constexpr int32_t kNumBanks = 8;
constexpr int32_t kNumProgramsPerBank = 128;
constexpr int32_t kNumProgramParams = 109;
constexpr int32_t kNumExtraValues = 4;
constexpr int32_t kNumGlobalParams = 23;
constexpr int32_t kNumScaleTypes = 16;
constexpr int32_t kNumMicroTuneNotes = 12;
constexpr int32_t kNumSwitches = 8;
constexpr int32_t kNumEditorOptions = 8;
constexpr int32_t kNumCategoryNames = 16;
constexpr int32_t kNumUnusedTexts = 24;
constexpr int32_t kNumInterfaceState = 32;
constexpr int32_t kNumControllers = 128;
constexpr uint8_t kNoParameter = 255;  // a controller that drives no parameter

constexpr int32_t kProgramNameSize = 32;  // up to 17 characters are used
constexpr int32_t kProgramNameMaxChars = 17;
constexpr int32_t kInfoTextSize = 64;     // up to 24 characters are used
constexpr int32_t kInfoTextMaxChars = 24;
constexpr int32_t kCategoryNameSize = 32;
constexpr int32_t kCategoryNameMaxChars = 16;

struct DataFileHeader
{
    int32_t kind;          // kKind...
    int32_t size;          // size of the record minus 8
    int32_t version;       // kDataVersion when written
    int32_t flags;         // kHeaderFlagDeflated, or 0
    int32_t pluginId;      // kPluginId
    int32_t version2;      // kDataVersion
    int32_t reserved[2];
};

struct ProgramRecord
{
    DataFileHeader header;  // not kept up to date inside the data image
    char name[kProgramNameSize];
    char info1[kInfoTextSize];  // "Author :"
    char info2[kInfoTextSize];  // "Type :"
    uint8_t reserved192[8];
    int32_t tag;               // program tag id
    uint8_t reserved204[20];
    uint8_t chord[kNumControllers];  // per note: 0 not in the chord, else its velocity
    FxProgram fx[2];           // effect programs of unit 1 and unit 2
    float params[kNumProgramParams];  // normalised 0..1
    int32_t extra[kNumExtraValues];   // Virtual Patch Select, Audition Riff, Audition Transpose, spare
    uint8_t reserved1396[44];
};

struct BankRecord
{
    DataFileHeader header;
    ProgramRecord programs[kNumProgramsPerBank];
    uint8_t reserved[32];
};

struct ControllerMapRecord
{
    DataFileHeader header;
    uint8_t map[kNumControllers];  // program parameter 0-108 per controller, kNoParameter = none
};

struct GlobalRecord
{
    DataFileHeader header;
    ControllerMapRecord controllerMap;
    uint8_t reserved192[2048];
    float params[kNumGlobalParams];  // normalised 0..1
    int8_t microTune[kNumScaleTypes][kNumMicroTuneNotes];  // cents -99..99
    uint8_t switches[kNumSwitches];  // CC To Automation, Effect 1 Switch, Effect 2 Switch
    uint8_t options[kNumEditorOptions];  // Key Focus, Tool Tip, Tool Tip Fade-Out, Controller Assign
    uint8_t reserved2540[96];
    char categoryNames[kNumCategoryNames][kCategoryNameSize];
    char unusedTexts[kNumUnusedTexts][32];
    uint8_t reserved3916[256];
    uint8_t reserved4172[52];
};

struct AllDataRecord
{
    DataFileHeader header;
    BankRecord banks[kNumBanks];
    GlobalRecord global;
    ProgramRecord edit;     // the program being played and edited
    ProgramRecord compare;  // edits put aside while "Compare" is on
    ProgramRecord stored;   // the program as loaded or last stored
    int32_t currentBank;
    int32_t currentProgram;
    int32_t modified;
    int32_t modifiedBank;     // bank current when the edit buffer became modified, -1 none
    int32_t modifiedProgram;  // program current then, -1 none
    uint8_t reserved1483668[12];
    int8_t interfaceState[kNumInterfaceState];
    uint8_t reserved1483712[32];
};

// Switches of the global record.
enum
{
    kSwitchCcToAutomation = 0,
    kSwitchEffect1 = 1,
    kSwitchEffect2 = 2,
};
// Extra program values.
enum
{
    kExtraVirtualPatchSelect = 0,
    kExtraAuditionRiff = 1,
    kExtraAuditionTranspose = 2,
};
// Interface state bytes.
enum
{
    kUiMode = 0,
    kUiBrowser = 1,  // -1 closed, 0 open, 1 open for writing
    kUiFileMode = 3,
    kUiCompare = 4,
    kUiAudition = 5,
    kUiAuditionRiffEdit = 6,
    kUiProgramInfoEdit = 7,
    kUiChordMemoryEdit = 8,
};

static_assert(sizeof(DataFileHeader) == 32);
static_assert(offsetof(DataFileHeader, size) == 4);
static_assert(offsetof(DataFileHeader, version) == 8);
static_assert(offsetof(DataFileHeader, flags) == 12);
static_assert(offsetof(DataFileHeader, pluginId) == 16);
static_assert(offsetof(DataFileHeader, version2) == 20);

static_assert(sizeof(ProgramRecord) == 1440);
static_assert(offsetof(ProgramRecord, name) == 32);
static_assert(offsetof(ProgramRecord, info1) == 64);
static_assert(offsetof(ProgramRecord, info2) == 128);
static_assert(offsetof(ProgramRecord, tag) == 200);
static_assert(offsetof(ProgramRecord, chord) == 224);
static_assert(offsetof(ProgramRecord, fx) == 352);
static_assert(offsetof(ProgramRecord, fx) + sizeof(FxProgram) == 648);
static_assert(offsetof(ProgramRecord, params) == 944);
static_assert(offsetof(ProgramRecord, extra) == 1380);
static_assert(offsetof(ProgramRecord, reserved1396) == 1396);

static_assert(sizeof(BankRecord) == 184384);
static_assert(offsetof(BankRecord, programs) == 32);
static_assert(offsetof(BankRecord, reserved) == 184352);

static_assert(sizeof(ControllerMapRecord) == 160);
static_assert(offsetof(ControllerMapRecord, map) == 32);

static_assert(sizeof(GlobalRecord) == 4224);
static_assert(offsetof(GlobalRecord, controllerMap) == 32);
static_assert(offsetof(GlobalRecord, controllerMap) + offsetof(ControllerMapRecord, map) == 64);
static_assert(offsetof(GlobalRecord, reserved192) == 192);
static_assert(offsetof(GlobalRecord, params) == 2240);
static_assert(offsetof(GlobalRecord, microTune) == 2332);
static_assert(offsetof(GlobalRecord, switches) == 2524);
static_assert(offsetof(GlobalRecord, options) == 2532);
static_assert(offsetof(GlobalRecord, reserved2540) == 2540);
static_assert(offsetof(GlobalRecord, categoryNames) == 2636);
static_assert(offsetof(GlobalRecord, unusedTexts) == 3148);
static_assert(offsetof(GlobalRecord, reserved3916) == 3916);
static_assert(offsetof(GlobalRecord, reserved4172) == 4172);

static_assert(sizeof(AllDataRecord) == 1483744);
static_assert(offsetof(AllDataRecord, banks) == 32);
static_assert(offsetof(AllDataRecord, global) == 1475104);
static_assert(offsetof(AllDataRecord, edit) == 1479328);
static_assert(offsetof(AllDataRecord, compare) == 1480768);
static_assert(offsetof(AllDataRecord, stored) == 1482208);
static_assert(offsetof(AllDataRecord, currentBank) == 1483648);
static_assert(offsetof(AllDataRecord, currentProgram) == 1483652);
static_assert(offsetof(AllDataRecord, modified) == 1483656);
static_assert(offsetof(AllDataRecord, modifiedBank) == 1483660);
static_assert(offsetof(AllDataRecord, modifiedProgram) == 1483664);
static_assert(offsetof(AllDataRecord, interfaceState) == 1483680);
static_assert(offsetof(AllDataRecord, reserved1483712) == 1483712);

static_assert(std::is_trivially_copyable_v<AllDataRecord>);
static_assert(std::is_standard_layout_v<AllDataRecord>);

// ---- headers

// The header a writer puts before a record of `kind` that is `recordSize`
// bytes long: the size after the first 8 bytes, both version words, the
// identifier, no flags, zero reserved bytes.
DataFileHeader MakeHeader(int32_t kind, int32_t recordSize);

// What to check of a record read from outside.
enum class RecordKind
{
    ProgramFile,    // 'vq6p', 1432, 'RZQW'
    BankFile,       // 'vq6b', 184376, 'RZQW'
    ControllerMap,  // 'cmap', 152, 'RZQW'
    GlobalFile,     // 'vq6g', 4216, 'RZQW'
    AllDataFile,    // 'vq6a', then the size (see below), 'RZQW'
    BankChunk,      // legacy versions pass; else the size, 'RZQW'; the kind is not compared
    ProgramChunk,   // legacy versions pass; else 'fxp ', 1432, 'RZQW'
};

// How a size field other than the current image's is answered for the
// all-data file and the bank chunk: an older image may be taken only when
// the user agrees.
enum class SizeQuestion
{
    Reject,  // refuse quietly (host chunks, any non-interactive load)
    Ask,     // ask the "Data Compatibility" question; Cancel refuses
    Pass,    // take it without asking: a check for a load that would ask
};

// True when the header fits the kind. Versions compare unsigned, so a
// header with the high bit set never counts as a legacy one. With Ask,
// *declined (when given) tells whether the user answered Cancel.
bool VerifyHeader(const DataFileHeader& header, RecordKind kind, SizeQuestion question, bool* declined = nullptr);

// The "Data Compatibility" question as it is shown.
extern const char* const kDataCompatibilityText;
extern const char* const kDataCompatibilityCaption;

// ---- defaults

// The normalised default of program parameter 0-108 and global parameter
// 0-22; 0 for an index outside.
float DefaultProgramParam(int32_t index);
float DefaultGlobalParam(int32_t index);
// Cents of scale type 0-15, note 0-11 in the default micro tunes.
int8_t DefaultMicroTune(int32_t scaleType, int32_t note);
// The default category name 0-15; "" outside.
const char* DefaultCategoryName(int32_t index);

// The template program: "Init Program", no info texts, tag 13, the chord C E
// G above middle C at full velocity, both effect programs the unit's "Init
// Program", the default program parameters, extra values 0, 31, 0, 0; the
// header zero.
void InitProgramRecord(ProgramRecord& record);
// The default controller map, header zero.
void InitControllerMapRecord(ControllerMapRecord& record);
// The default global data, header zero.
void InitGlobalRecord(GlobalRecord& record);
// The whole image at its defaults: every program and the three buffers the
// template program, bank and program headers zero, default global data,
// current bank and program 0, not modified, no modified position, the
// browser closed and every other interface byte 0.
void InitAllDataRecord(AllDataRecord& record);

// ---- records read from outside (chunks, files, the clipboard, the library)

// True when every text field ends inside its field and every float is a
// number. A record that fails is refused whole.
bool IsProgramRecordSound(const ProgramRecord& record);
bool IsGlobalRecordSound(const GlobalRecord& record);
// Brings a sound record's values into their ranges: every text field zero
// from its terminator to its end, normalised values to 0..1, extra values,
// micro tunes, switches and options within their rows, controller-map
// entries naming no program parameter to none.
void ClampProgramRecord(ProgramRecord& record);
void ClampGlobalRecord(GlobalRecord& record);
// The checks of a whole image from outside: every program, the global data
// and the three buffers sound, the current bank 0-7, the current program
// not negative, the modified fields and the kept interface switches in
// their ranges. True clamps what it keeps; false leaves the image as it was.
bool CheckAllDataRecord(AllDataRecord& record);

// Copies text into a field of `size` bytes: at most maxChars bytes (cut on a
// UTF-8 character boundary), the rest of the field zero.
void SetRecordText(char* field, std::size_t size, std::size_t maxChars, const char* text);

}  // namespace VQ6
