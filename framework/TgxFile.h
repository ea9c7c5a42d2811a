// Files and folders: a small stream class used for every data file, the size
// of a file by path, nested folder creation and the application-data folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Open mode bits: the low two bits choose the access, 8 chooses binary.
enum
{
    kTgxFileRead = 1,
    kTgxFileWrite = 2,
    kTgxFileReadUpdate = 3,
    kTgxFileBinary = 8,
};

// Seek origins (note: 0 is the current position).
enum
{
    kTgxSeekCurrent = 0,
    kTgxSeekEnd = 1,
    kTgxSeekStart = 2,
};

class CTgxFile
{
public:
    CTgxFile() = default;
    virtual ~CTgxFile();  // closes a stream the owner left open

    CTgxFile(const CTgxFile&) = delete;
    CTgxFile& operator=(const CTgxFile&) = delete;

    virtual bool Open(const char* path, int32_t mode);
    // True when an open stream was closed; the stream is gone either way.
    virtual bool Close();
    // Bytes moved; 0 with no stream or a count of 0 or less.
    virtual int32_t Read(void* buffer, int32_t bytes);
    virtual int32_t Write(const void* data, int32_t bytes);
    virtual bool Seek(int32_t offset, int32_t origin);
    // The low 32 bits of the position.
    virtual bool GetPosition(int32_t* out);
    virtual bool IsOpen();

private:
    FILE* m_pFile = nullptr;
};

// Size of a regular file; false for a folder or a missing path.
bool TgxGetFileSize(const char* path, int64_t* size);

// Creates every level of a folder path; existing levels are skipped and
// errors are ignored. Paths of 1 to 4095 characters.
void TgxCreateDirectories(const char* path);

// Writes "<folder>/<company>[/<product>]" into out, where the folder is the
// per-user (perUser) or the common application-data folder, created when
// missing. The product is used only with a company. False, with out cleared,
// when the folder is unavailable or the path does not fit below capacity.
bool TgxGetAppDataPath(char* out, size_t capacity, const char* company, const char* product, bool perUser);
