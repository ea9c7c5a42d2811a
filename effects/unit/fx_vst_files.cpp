// Preset files of the effect framework: a program as an fxp file, the bank
// as an fxb file (the VST 2.4 layout with an opaque chunk), the same layout
// held in a library resource (the default bank), and the default bank file
// in the application-data folder.
//
// Files and resources are outside data: a header is checked before its
// chunk size is believed, and a file counts as loaded only when its chunk
// was taken. Files are saved through a temporary file that replaces the
// target, so a failed save leaves the old file as it was.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "effects/unit/fx_preset_format.h"
#include "effects/unit/fx_text.h"
#include "effects/unit/fx_vst.h"
#include "framework/TgxBmp.h"
#include "platform/sys/file_replace.h"

namespace trov::z7163 {

namespace {

constexpr const char* kCompanyFolder = "Trov";
constexpr const char* kBankExtension = ".fxb";
constexpr char kPathSeparator = '/';
// Characters a suggested file name must not carry.
constexpr const char* kUnsafeFileNameChars = "\"'*/:;<>?\\";
constexpr size_t kPathCapacity = 4096;

// Copies src into a caller's buffer of limit bytes, cut on a character
// boundary; false (and an empty text) when it does not fit whole.
bool CopyWhole(char* text, VstInt32 limit, const std::string& src)
{
    if (!text || limit <= 0)
        return false;
    if (src.size() >= static_cast<size_t>(limit))
    {
        text[0] = '\0';
        return false;
    }
    std::memcpy(text, src.c_str(), src.size() + 1);
    return true;
}

}  // namespace

// ---- names and folders -----------------------------------------------------

void CZ7163FxVstBase::GetEffectNameString(char* text, VstInt32 limit)
{
    if (!text || limit <= 0)
        return;
    char name[kVstMaxVendorStrLen + 1] = {};
    getEffectName(name);
    name[kVstMaxEffectNameLen] = '\0';
    FxCopyText(text, name, static_cast<size_t>(limit - 1));
}

bool CZ7163FxVstBase::GetDataFolder(char* text, VstInt32 limit, bool user)
{
    if (!text || limit <= 0)
        return false;
    char name[kVstMaxEffectNameLen + 1];
    GetEffectNameString(name, sizeof name);
    return TgxGetAppDataPath(text, static_cast<size_t>(limit), kCompanyFolder, name, user);
}

void CZ7163FxVstBase::GetDefaultBankFileName(char* text, VstInt32 limit)
{
    if (!text || limit <= 0)
        return;
    char name[kVstMaxEffectNameLen + 1];
    GetEffectNameString(name, sizeof name);
    FxCopyText(text, (std::string(name) + kBankExtension).c_str(), static_cast<size_t>(limit - 1));
}

bool CZ7163FxVstBase::GetDefaultBankPath(char* text, VstInt32 limit, bool user)
{
    char folder[kPathCapacity];
    char file[kVstMaxEffectNameLen + 8];
    if (!GetDataFolder(folder, sizeof folder, user))
    {
        CopyWhole(text, limit, "");
        return false;
    }
    GetDefaultBankFileName(file, sizeof file);
    std::string path = folder;
    if (path.empty() || path.back() != kPathSeparator)
        path += kPathSeparator;
    return CopyWhole(text, limit, path + file);
}

void CZ7163FxVstBase::SetFxFilePath(const char* path, bool isPreset)
{
    if (!path)
        return;
    std::lock_guard<std::mutex> guard(m_pathMutex);
    (isPreset ? m_programFilePath : m_bankFilePath) = path;
}

void CZ7163FxVstBase::GetDefaultFileName(char* text, VstInt32 limit, bool isPreset)
{
    if (!text || limit <= 0)
        return;
    std::string name;
    if (!isPreset)
    {
        std::lock_guard<std::mutex> guard(m_pathMutex);
        name = m_bankFilePath;
    }
    else
    {
        char effect[kVstMaxEffectNameLen + 1];
        char program[kVstMaxProgNameLen + 1] = {};
        GetEffectNameString(effect, sizeof effect);
        getProgramName(program);
        name = std::string(effect) + "_" + program;
        std::replace_if(
            name.begin(), name.end(), [](char c) { return c != '\0' && std::strchr(kUnsafeFileNameChars, c); },
            '_');
    }
    FxCopyText(text, name.c_str(), static_cast<size_t>(limit - 1));
}

// ---- writing -------------------------------------------------------------

bool CZ7163FxVstBase::BuildFxImage(bool isPreset, std::string* image)
{
    const int32_t headerSize = FxHeaderSize(isPreset);
    const VstInt32 chunkSize = GetChunkSize(isPreset);
    char name[kVstMaxProgNameLen + 1] = {};
    if (isPreset)
        getProgramName(name);
    try
    {
        image->assign(static_cast<size_t>(headerSize + chunkSize), '\0');
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    auto* bytes = reinterpret_cast<unsigned char*>(image->data());
    FxBuildHeader(bytes, isPreset, static_cast<uint32_t>(GetFxId()), name, chunkSize);
    // The chunk buffer is the unit's until the next call: copied under the lock.
    UnitLock lock(*this);
    void* chunk = nullptr;
    if (GetChunk(&chunk, isPreset) != chunkSize || !chunk)
        return false;
    std::memcpy(bytes + headerSize, chunk, static_cast<size_t>(chunkSize));
    return true;
}

bool CZ7163FxVstBase::WriteFxFile(CTgxFile& file, bool isPreset)
{
    std::string image;
    if (!BuildFxImage(isPreset, &image))
        return false;
    const auto size = static_cast<int32_t>(image.size());
    return file.Write(image.data(), size) == size;
}

bool CZ7163FxVstBase::SaveFxFile(const char* path, bool isPreset, bool remember)
{
    if (!path || !*path)
        return false;
    std::string image;
    if (!BuildFxImage(isPreset, &image) || !brevilon::sys::ReplaceFile(path, image.data(), image.size()))
        return false;
    if (remember)
        SetFxFilePath(path, isPreset);
    return true;
}

bool CZ7163FxVstBase::SaveDefaultBank()
{
    char folder[kPathCapacity];
    char path[kPathCapacity];
    if (!GetDataFolder(folder, sizeof folder, true))
        return false;
    TgxCreateDirectories(folder);
    return GetDefaultBankPath(path, sizeof path, true) && SaveFxFile(path, false, false);
}

// ---- reading -------------------------------------------------------------

bool CZ7163FxVstBase::CheckFxHeader(const unsigned char* header, bool isPreset, int32_t* chunkSize)
{
    FxHeaderFields fields;
    if (!FxParseHeader(header, isPreset, &fields) || !IsValidFxId(static_cast<VstInt32>(fields.fxId)) ||
        fields.chunkSize < 0)
        return false;
    *chunkSize = fields.chunkSize;
    return true;
}

bool CZ7163FxVstBase::LoadFxData(const void* image, size_t size, bool isPreset, bool verifyOnly)
{
    const auto headerSize = static_cast<size_t>(FxHeaderSize(isPreset));
    const auto* bytes = static_cast<const unsigned char*>(image);
    int32_t chunkSize = 0;
    if (!bytes || size < headerSize || !CheckFxHeader(bytes, isPreset, &chunkSize))
        return false;
    if (static_cast<size_t>(chunkSize) > size - headerSize)
        return false;  // the chunk would run past the image
    return verifyOnly || SetChunk(bytes + headerSize, chunkSize, isPreset) != 0;
}

bool CZ7163FxVstBase::ReadFxFile(CTgxFile& file, bool isPreset, bool verifyOnly)
{
    const int32_t headerSize = FxHeaderSize(isPreset);
    unsigned char header[kFxbHeaderSize];
    int32_t chunkSize = 0;
    if (file.Read(header, headerSize) != headerSize || !CheckFxHeader(header, isPreset, &chunkSize) ||
        chunkSize > kFxMaxFileChunk)
        return false;
    std::vector<unsigned char> chunk;
    try
    {
        chunk.resize(static_cast<size_t>(chunkSize));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    if (chunkSize > 0 && file.Read(chunk.data(), chunkSize) != chunkSize)
        return false;
    return verifyOnly || SetChunk(chunk.data(), chunkSize, isPreset) != 0;
}

bool CZ7163FxVstBase::LoadFxFile(const char* path, bool isPreset)
{
    CTgxFile file;
    if (!path || !file.Open(path, kTgxFileRead | kTgxFileBinary))
        return false;
    const bool loaded = ReadFxFile(file, isPreset, false);
    file.Close();
    if (loaded)
        SetFxFilePath(path, isPreset);
    return loaded;
}

bool CZ7163FxVstBase::LoadDefaultBank()
{
    for (const bool user : {true, false})
    {
        char path[kPathCapacity];
        CTgxFile file;
        if (GetDefaultBankPath(path, sizeof path, user) && file.Open(path, kTgxFileRead | kTgxFileBinary) &&
            ReadFxFile(file, false, false))
            return true;
    }
    return false;
}

bool CZ7163FxVstBase::LoadFxResource(int32_t id, bool isPreset, bool verifyOnly)
{
    const TgxResourceHandle resource = TgxLoadResource(isPreset ? "AFxP" : "AFxB", id);
    const void* image = TgxLockResource(resource);
    return image && LoadFxData(image, TgxSizeofResource(resource), isPreset, verifyOnly);
}

}  // namespace trov::z7163
