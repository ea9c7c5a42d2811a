/*
 * Wraps a C stdio stream behind the framework's mode and seek-origin codes, and adds path helpers
 * built on the platform's folder functions. Open picks the access from the low two mode bits; the
 * stream is released by Close or by the destructor.
 */
#include "framework/TgxFile.h"

#include <cstring>
#include <string>

#include "platform/sys/folders.h"

namespace {

// The longest path TgxCreateDirectories accepts, in bytes.
constexpr size_t kMaxPath = 4095;

}  // namespace

CTgxFile::~CTgxFile()
{
    Close();
}

bool CTgxFile::Open(const char* path, int32_t mode)
{
    if (!path)
        return false;
    // Text and binary are the same on this system.
    const char* access = nullptr;
    // Only the low two bits choose the access, so the binary bit 8 changes nothing and 0 is
    // refused.
    switch (mode & 3)
    {
    case kTgxFileRead: access = "rb"; break;
    case kTgxFileWrite: access = "wb"; break;
    case kTgxFileReadUpdate: access = "r+b"; break;
    default: return false;
    }
    FILE* f = std::fopen(path, access);
    if (!f)
        return false;
    // The old stream is closed only after the new one has opened, so a failed Open keeps the old
    // one.
    Close();
    m_pFile = f;
    return true;
}

bool CTgxFile::Close()
{
    if (!m_pFile)
        return false;
    const int result = std::fclose(m_pFile);
    m_pFile = nullptr;  // the stream is released even when closing failed
    return result == 0;
}

int32_t CTgxFile::Read(void* buffer, int32_t bytes)
{
    if (!m_pFile || !buffer || bytes <= 0)
        return 0;
    return static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(bytes), m_pFile));
}

int32_t CTgxFile::Write(const void* data, int32_t bytes)
{
    if (!m_pFile || !data || bytes <= 0)
        return 0;
    return static_cast<int32_t>(std::fwrite(data, 1, static_cast<size_t>(bytes), m_pFile));
}

bool CTgxFile::Seek(int32_t offset, int32_t origin)
{
    if (!m_pFile)
        return false;
    int whence = SEEK_SET;
    // Origin 0 is the current position, 1 the end, and any other value the start.
    if (origin == kTgxSeekCurrent)
        whence = SEEK_CUR;
    else if (origin == kTgxSeekEnd)
        whence = SEEK_END;
    return std::fseek(m_pFile, offset, whence) == 0;
}

bool CTgxFile::GetPosition(int32_t* out)
{
    if (!m_pFile || !out)
        return false;
    // A negative ftell answers false. Positions past 32 bits keep only their low bits.
    const long pos = std::ftell(m_pFile);
    if (pos < 0)
        return false;
    *out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(pos)));
    return true;
}

bool CTgxFile::IsOpen()
{
    return m_pFile != nullptr;
}

bool TgxGetFileSize(const char* path, int64_t* size)
{
    if (!path || !size)
        return false;
    return brevilon::sys::RegularFileSize(path, size);
}

void TgxCreateDirectories(const char* path)
{
    if (!path)
        return;
    const size_t length = std::strlen(path);
    if (length < 1 || length > kMaxPath)
        return;
    const std::string full(path, length);
    // Starting at 1 skips a leading slash: "/a/b" makes "/a" and then "/a/b".
    for (size_t i = 1; i < length; ++i)
        if (full[i] == '/')
            brevilon::sys::MakeDirectory(full.substr(0, i));
    brevilon::sys::MakeDirectory(full);
}

bool TgxGetAppDataPath(char* out, size_t capacity, const char* company, const char* product, bool perUser)
{
    if (!out || capacity == 0)
        return false;
    out[0] = 0;
    const std::string folder = perUser ? brevilon::sys::UserDataDir() : brevilon::sys::CommonDataDir();
    if (folder.empty())
        return false;
    // Only the base folder is created; the company and product levels are not.
    TgxCreateDirectories(folder.c_str());
    if (!brevilon::sys::IsDirectory(folder))
        return false;
    std::string path = folder;
    if (company && company[0])
    {
        path += '/';
        path += company;
        if (product && product[0])
        {
            path += '/';
            path += product;
        }
    }
    // The terminator needs a byte too, so a 10-byte path needs a capacity of 11.
    if (path.size() >= capacity)
        return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}
