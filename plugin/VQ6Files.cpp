// The synthesizer's files: its own data files (all data, bank, program,
// global data, controller map, each exactly one record), the VST preset
// files (fxp, fxb: a state chunk behind the big-endian SDK header), the
// factory programs carried as fxp images in the library's resources, the
// default bank and controller map read at start, and the export of a bank
// as program files.
//
// Every file is outside data. A reader takes the whole file (never more
// than the largest record it can hold), checks its size, header and every
// record inside, and only then applies a copy; bad input gives false and
// changes nothing. An fxp or fxb counts as loaded only when its chunk was
// taken. Writers go through a temporary file that replaces the target, so
// a failed save leaves the old file as it was.
#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <strings.h>

#include "framework/TgxBmp.h"
#include "platform/sys/file_replace.h"
#include "platform/sys/folders.h"
#include "plugin/VQ6DataFolders.h"
#include "plugin/VQ6Vst.h"

namespace VQ6 {
namespace {

constexpr int32_t kFileKindAllData = CVQ6Vst::kFileKindAllData;
constexpr int32_t kFileKindBank = CVQ6Vst::kFileKindBank;
constexpr int32_t kFileKindProgram = CVQ6Vst::kFileKindProgram;
constexpr int32_t kFileKindGlobal = CVQ6Vst::kFileKindGlobal;
constexpr int32_t kFileKindControllerMap = CVQ6Vst::kFileKindControllerMap;
constexpr int32_t kFileKindFxb = CVQ6Vst::kFileKindFxb;
constexpr int32_t kFileKindFxp = CVQ6Vst::kFileKindFxp;
constexpr std::size_t kFxpHeaderSize = 60;
constexpr std::size_t kFxbHeaderSize = 160;
constexpr std::size_t kFxpChunkSizeOffset = 56;
constexpr std::size_t kFxbChunkSizeOffset = 156;
// The largest chunk a bank file can carry: the image uncompressed.
constexpr std::size_t kMaxBankChunk = sizeof(AllDataRecord);

struct FileKindRow
{
    const char* extension;
    int32_t kind;
};
// The order in which names are tested while the browser is closed.
constexpr FileKindRow kFileKinds[] = {
    {"fxb", kFileKindFxb},         {"fxp", kFileKindFxp},           {"vq6all", kFileKindAllData},
    {"vq6bank", kFileKindBank},    {"vq6prog", kFileKindProgram},   {"vq6global", kFileKindGlobal},
    {"cmap", kFileKindControllerMap},
};

std::size_t RecordSizeOfKind(int32_t kind)
{
    switch (kind)
    {
    case kFileKindAllData: return sizeof(AllDataRecord);
    case kFileKindBank: return sizeof(BankRecord);
    case kFileKindProgram: return sizeof(ProgramRecord);
    case kFileKindGlobal: return sizeof(GlobalRecord);
    case kFileKindControllerMap: return sizeof(ControllerMapRecord);
    default: return 0;
    }
}

uint32_t ReadBigEndian(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

void WriteBigEndian(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

bool ReadFile(const char* path, std::size_t maxBytes, std::string& contents)
{
    bool exists = false;
    return path && *path && brevilon::sys::ReadWholeFile(path, maxBytes, &contents, &exists) && exists;
}

// A controller map from outside: every entry a program parameter or none.
void ClampControllerMap(ControllerMapRecord& record)
{
    for (uint8_t& entry : record.map)
        if (entry != kNoParameter && entry >= kNumProgramParams)
            entry = kNoParameter;
}

// Creates every missing folder of path.
bool CreateDirectories(const std::string& path)
{
    if (path.empty())
        return false;
    std::string partial;
    std::size_t pos = 0;
    while (pos != std::string::npos)
    {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (!partial.empty() && !brevilon::sys::IsDirectory(partial) && !brevilon::sys::MakeDirectory(partial))
            return false;
    }
    return brevilon::sys::IsDirectory(path);
}

}  // namespace

// ---- kinds ---------------------------------------------------------------------

int32_t CVQ6Vst::GetFileKind(const char* name)
{
    if (!name)
        return -1;
    const char* dot = std::strrchr(name, '.');
    const char* extension = dot ? dot + 1 : name;
    bool browserOpen = false;
    {
        InstanceLock lock(*this);
        browserOpen = m_data.interfaceState[kUiBrowser] != -1;
    }
    for (const FileKindRow& row : kFileKinds)
    {
        if (browserOpen && row.kind != kFileKindFxb && row.kind != kFileKindAllData)
            continue;
        if (strcasecmp(extension, row.extension) == 0)
            return row.kind;
    }
    return -1;
}

// ---- own data files: reading -----------------------------------------------

bool CVQ6Vst::LoadDataRecord(int32_t kind, const void* data, std::size_t size, bool verifyOnly,
                             SizeQuestion question)
{
    const std::size_t recordSize = RecordSizeOfKind(kind);
    if (!data || recordSize == 0 || size != recordSize)
        return false;
    switch (kind)
    {
    case kFileKindProgram:
    {
        ProgramRecord record;
        std::memcpy(&record, data, sizeof record);
        if (!VerifyHeader(record.header, RecordKind::ProgramFile, SizeQuestion::Reject) ||
            !IsProgramRecordSound(record))
            return false;
        return verifyOnly || ApplyProgramData(&record, sizeof record);
    }
    case kFileKindBank:
    {
        std::unique_ptr<BankRecord> record(new (std::nothrow) BankRecord);
        if (!record)
            return false;
        std::memcpy(record.get(), data, sizeof *record);
        if (!VerifyHeader(record->header, RecordKind::BankFile, SizeQuestion::Reject))
            return false;
        for (const ProgramRecord& program : record->programs)
            if (!IsProgramRecordSound(program))
                return false;
        return verifyOnly || ApplyBankData(record.get(), sizeof *record);
    }
    case kFileKindGlobal:
    {
        GlobalRecord record;
        std::memcpy(&record, data, sizeof record);
        if (!VerifyHeader(record.header, RecordKind::GlobalFile, SizeQuestion::Reject) ||
            !IsGlobalRecordSound(record))
            return false;
        return verifyOnly || ApplyGlobalData(&record, sizeof record);
    }
    case kFileKindControllerMap:
    {
        ControllerMapRecord record;
        std::memcpy(&record, data, sizeof record);
        if (!VerifyHeader(record.header, RecordKind::ControllerMap, SizeQuestion::Reject))
            return false;
        return verifyOnly || ApplyControllerMapData(&record, sizeof record);
    }
    case kFileKindAllData:
    {
        std::unique_ptr<AllDataRecord> record(new (std::nothrow) AllDataRecord);
        if (!record)
            return false;
        std::memcpy(record.get(), data, sizeof *record);
        // Only an image of this size is read. Its size field may name an
        // older one: the user's own load asks, a check passes it for the
        // load to ask, anything else refuses it. Its contents are checked
        // first, so that nothing is asked about data that would be refused.
        if (!CheckAllDataRecord(*record) ||
            !VerifyImageSize(record->header, RecordKind::AllDataFile, verifyOnly, question))
            return false;
        if (!verifyOnly)
            ApplyAllData(*record);
        return true;
    }
    default: return false;
    }
}

bool CVQ6Vst::VerifyImageSize(const DataFileHeader& header, RecordKind kind, bool verifyOnly, SizeQuestion question)
{
    bool declined = false;
    const bool taken = VerifyHeader(header, kind, verifyOnly ? SizeQuestion::Pass : question, &declined);
    if (declined)
        m_bLoadDeclined.store(true, std::memory_order_relaxed);
    return taken;
}

bool CVQ6Vst::ReadDataFile(int32_t kind, const char* path, bool verifyOnly, SizeQuestion question)
{
    const std::size_t recordSize = RecordSizeOfKind(kind);
    std::string contents;
    if (question == SizeQuestion::Ask)
        m_bLoadDeclined.store(false, std::memory_order_relaxed);
    if (recordSize == 0 || !ReadFile(path, recordSize, contents))
        return false;
    return LoadDataRecord(kind, contents.data(), contents.size(), verifyOnly, question);
}

bool CVQ6Vst::LoadProgramFile(const char* path, bool verifyOnly)
{
    if (!ReadDataFile(kFileKindProgram, path, verifyOnly))
        return false;
    m_lastPaths[kLastPathProgram] = path;
    return true;
}

// ---- own data files: appliers ----------------------------------------------

bool CVQ6Vst::ApplyBankData(const void* data, std::size_t size)
{
    if (!data || size != sizeof(BankRecord))
        return false;
    std::unique_ptr<BankRecord> record(new (std::nothrow) BankRecord);
    if (!record)
        return false;
    std::memcpy(record.get(), data, sizeof *record);
    for (ProgramRecord& program : record->programs)
    {
        if (!IsProgramRecordSound(program))
            return false;
        ClampProgramRecord(program);
    }
    {
        InstanceLock lock(*this);
        const int32_t bank = (m_data.currentBank >= 0 && m_data.currentBank < kNumBanks) ? m_data.currentBank : 0;
        m_data.banks[bank] = *record;
        // The host's program is a sound of the library and may lie beyond
        // the bank; the bank's first program stands in for it then.
        const int32_t n = (curProgram >= 0 && curProgram < kNumProgramsPerBank) ? curProgram : 0;
        m_data.edit = m_data.banks[bank].programs[n];
        m_bEditFromSound = false;
        m_data.stored = m_data.edit;
        m_data.compare = m_data.edit;
        std::memcpy(m_aChordBackup, m_data.edit.chord, sizeof m_aChordBackup);
        m_bChordEdited = false;
        AllSoundOff();
        ApplyEditBuffer();
        // The program as the units took it is the stored one.
        m_data.stored = m_data.edit;
        m_data.compare = m_data.edit;
        SetModified(!IsEditBufferUnchanged());
        m_bUpdateDisplayPending.store(true, std::memory_order_relaxed);
    }
    EditorLink().UpdateAllLayers();
    return true;
}

bool CVQ6Vst::ApplyControllerMapData(const void* data, std::size_t size)
{
    if (!data || size != sizeof(ControllerMapRecord))
        return false;
    ControllerMapRecord record;
    std::memcpy(&record, data, sizeof record);
    ClampControllerMap(record);
    {
        InstanceLock lock(*this);
        m_data.global.controllerMap = record;
        AllSoundOff();
        ApplyEditBuffer();
    }
    EditorLink().UpdateAllLayers();
    return true;
}

bool CVQ6Vst::ApplyGlobalData(const void* data, std::size_t size)
{
    if (!data || size != sizeof(GlobalRecord))
        return false;
    GlobalRecord record;
    std::memcpy(&record, data, sizeof record);
    if (!IsGlobalRecordSound(record))
        return false;
    ClampGlobalRecord(record);
    {
        InstanceLock lock(*this);
        m_data.global = record;
        AllSoundOff();
        ApplyEditBuffer();
        // The effect units follow the loaded switches at once, as they do
        // for a whole image.
        SetEffect1Switch(m_data.global.switches[kSwitchEffect1] != 0);
        SetEffect2Switch(m_data.global.switches[kSwitchEffect2] != 0);
        if (m_data.global.options[3] != 0)
        {
            SetControllerAssignMode(true);
            EditorLink().OpenControllerMap();
            if (m_data.global.options[3] != 1)
            {
                m_data.global.options[3] = 1;
                EditorLink().MarkGlobalParamChanged(kParamOption, 3);
                OnParameterChanged(kParamOption, 3, 1);
            }
        }
    }
    EditorLink().UpdateAllLayers();
    return true;
}

// ---- own data files: writing ------------------------------------------------

bool CVQ6Vst::GetProgramFileImage(ProgramRecord& out)
{
    GetProgramRecord(out, false);
    out.header = MakeHeader(kKindProgram, sizeof out);
    return true;
}

bool CVQ6Vst::SaveProgramFile(const char* path)
{
    ProgramRecord record;
    GetProgramFileImage(record);
    if (!path || !brevilon::sys::ReplaceFile(path, &record, sizeof record))
        return false;
    m_lastPaths[kLastPathProgram] = path;
    return true;
}

bool CVQ6Vst::WriteBankProgramFile(const char* path, int32_t bank, int32_t n)
{
    if (!path || bank < 0 || bank >= kNumBanks || n < 0 || n >= kNumProgramsPerBank)
        return false;
    ProgramRecord record;
    {
        InstanceLock lock(*this);
        record = m_data.banks[bank].programs[n];
    }
    record.header = MakeHeader(kKindProgram, sizeof record);
    return brevilon::sys::ReplaceFile(path, &record, sizeof record);
}

void CVQ6Vst::GetGlobalFileImage(GlobalRecord& out)
{
    {
        InstanceLock lock(*this);
        out = m_data.global;
    }
    out.header = MakeHeader(kKindGlobal, sizeof out);
    // The embedded controller map's header is written empty.
    std::memset(&out.controllerMap.header, 0, sizeof out.controllerMap.header);
}

bool CVQ6Vst::SaveGlobalFile(const char* path)
{
    GlobalRecord record;
    GetGlobalFileImage(record);
    return path && brevilon::sys::ReplaceFile(path, &record, sizeof record);
}

void CVQ6Vst::GetControllerMapImage(ControllerMapRecord& out)
{
    {
        InstanceLock lock(*this);
        out = m_data.global.controllerMap;
    }
    out.header = MakeHeader(kKindControllerMap, sizeof out);
}

bool CVQ6Vst::SaveControllerMapFile(const char* path, bool remember)
{
    ControllerMapRecord record;
    GetControllerMapImage(record);
    if (!path || !brevilon::sys::ReplaceFile(path, &record, sizeof record))
        return false;
    if (remember)
        m_lastPaths[kLastPathControllerMap] = path;
    return true;
}

// ---- defaults ------------------------------------------------------------------

bool CVQ6Vst::LoadDefaultBank()
{
    bool loaded = false;
    for (const std::string& folder : {GetUserProductFolder(), GetCommonProductFolder()})
    {
        const std::string path = JoinPath(folder, "Brevilon.fxb");
        if (path.empty())
            continue;
        loaded = LoadChunkFile(path.c_str(), false);
        if (loaded)
            break;
    }
    return loaded;
}

bool CVQ6Vst::LoadDefaultControllerMap()
{
    bool loaded = false;
    for (const std::string& folder : {GetUserProductFolder(), GetCommonProductFolder()})
    {
        const std::string path = JoinPath(folder, "Brevilon.cmap");
        if (path.empty())
            continue;
        loaded = ReadDataFile(kFileKindControllerMap, path.c_str(), false);
        if (loaded)
            break;
    }
    return loaded;
}

bool CVQ6Vst::LoadDefaults()
{
    if (!LoadDefaultBank())
        return false;
    LoadDefaultControllerMap();
    return true;
}

bool CVQ6Vst::SaveDefaultControllerMap()
{
    const std::string folder = GetUserProductFolder();
    if (!CreateDirectories(folder))
        return false;
    return SaveControllerMapFile(JoinPath(folder, "Brevilon.cmap").c_str(), false);
}

// ---- bank export -------------------------------------------------------------

std::string CVQ6Vst::ExportAllPrograms(int32_t bank)
{
    if (bank < 0 || bank >= kNumBanks)
        return {};
    const std::string presets = GetUserPresetsFolder();
    if (presets.empty())
        return {};
    std::string name = m_lastPaths[kLastPathExportFolder];
    const std::size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name = name.substr(0, dot);
    name = juce::File::createLegalFileName(juce::String::fromUTF8(name.c_str())).toStdString();
    if (name.empty() || name == "." || name == "..")
        name = "Presets";

    std::string folder = name == "Presets" ? presets : JoinPath(presets, name);
    for (int32_t number = 1; juce::File(juce::String::fromUTF8(folder.c_str())).exists(); ++number)
        folder = JoinPath(presets, name + std::to_string(number));
    if (!CreateDirectories(folder))
        return {};

    for (int32_t n = 0; n < kNumProgramsPerBank; ++n)
    {
        char number[8];
        std::snprintf(number, sizeof number, "%03d ", static_cast<int>(n));
        char programName[kProgramNameSize];
        {
            InstanceLock lock(*this);
            std::memcpy(programName, m_data.banks[bank].programs[n].name, sizeof programName);
        }
        programName[kProgramNameSize - 1] = '\0';
        const std::string legal =
            juce::File::createLegalFileName(juce::String::fromUTF8(programName)).toStdString();
        // A failed write does not stop the export.
        WriteBankProgramFile(JoinPath(folder, number + legal + ".vq6prog").c_str(), bank, n);
    }
    return folder;
}

// ---- VST preset files ----------------------------------------------------------

bool CVQ6Vst::LoadChunkFromMemory(const void* image, std::size_t size, bool program, bool verifyOnly,
                                  SizeQuestion question)
{
    const std::size_t headerSize = program ? kFxpHeaderSize : kFxbHeaderSize;
    if (!image || size < headerSize)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(image);
    if (std::memcmp(bytes, "CcnK", 4) != 0 || std::memcmp(bytes + 8, program ? "FPCh" : "FBCh", 4) != 0 ||
        std::memcmp(bytes + 16, "RZQW", 4) != 0)
        return false;
    const uint32_t chunkSize = ReadBigEndian(bytes + (program ? kFxpChunkSizeOffset : kFxbChunkSizeOffset));
    // The size field is believed only when the chunk fills the rest of the
    // image and is no larger than a chunk of this kind can be.
    const std::size_t maxChunk = program ? sizeof(ProgramRecord) : kMaxBankChunk;
    if (chunkSize < sizeof(DataFileHeader) || chunkSize > maxChunk || chunkSize != size - headerSize)
        return false;
    const uint8_t* chunk = bytes + headerSize;
    // A chunk the plugin refuses is a failed load; a check looks at the
    // whole chunk as the load would (a deflated bank's header alone does
    // not name the image's size).
    return SetChunkData(chunk, static_cast<VstInt32>(chunkSize), program, verifyOnly, question) != 0;
}

bool CVQ6Vst::LoadChunkFile(const char* path, bool program, bool verifyOnly, SizeQuestion question)
{
    const std::size_t maxSize = program ? kFxpHeaderSize + sizeof(ProgramRecord) : kFxbHeaderSize + kMaxBankChunk;
    std::string contents;
    if (question == SizeQuestion::Ask)
        m_bLoadDeclined.store(false, std::memory_order_relaxed);
    if (!ReadFile(path, maxSize, contents))
        return false;
    return LoadChunkFromMemory(contents.data(), contents.size(), program, verifyOnly, question);
}

void CVQ6Vst::BuildFxpImage(const ProgramRecord& chunk, uint8_t (&out)[kFxpImageSize])
{
    std::memset(out, 0, kFxpHeaderSize);
    std::memcpy(out, "CcnK", 4);
    std::memcpy(out + 8, "FPCh", 4);
    WriteBigEndian(out + 12, 1);
    std::memcpy(out + 16, "RZQW", 4);
    WriteBigEndian(out + 20, 1);
    std::memcpy(out + 28, chunk.name, kProgramNameMaxChars);
    out[28 + kProgramNameMaxChars] = '\0';
    WriteBigEndian(out + kFxpChunkSizeOffset, static_cast<uint32_t>(sizeof(ProgramRecord)));
    std::memcpy(out + kFxpHeaderSize, &chunk, sizeof chunk);
}

bool CVQ6Vst::SaveChunkFile(const char* path)
{
    ProgramRecord chunk;
    GetProgramRecord(chunk, true);
    std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[kFxpImageSize]);
    if (!image || !path)
        return false;
    BuildFxpImage(chunk, *reinterpret_cast<uint8_t(*)[kFxpImageSize]>(image.get()));
    return brevilon::sys::ReplaceFile(path, image.get(), kFxpImageSize);
}

// ---- factory programs -----------------------------------------------------------

bool CVQ6Vst::LoadFactoryResource(int32_t id, bool program, bool verifyOnly)
{
    const TgxResourceHandle resource = TgxLoadResource(program ? "AFxP" : "AFxB", id);
    const void* data = TgxLockResource(resource);
    if (!data)
        return false;
    return LoadChunkFromMemory(data, TgxSizeofResource(resource), program, verifyOnly);
}

bool CVQ6Vst::LoadFactoryProgram(int32_t n)
{
    if (n < 0 || n >= kNumFactoryPrograms)
        return false;
    return LoadFactoryResource(kFirstFactoryProgramId + n, true, false);
}

}  // namespace VQ6
