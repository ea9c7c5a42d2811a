// Whole-file reads and atomic replacement of small files, with an exclusive
// update that serialises writers across threads and processes.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace brevilon::sys {

// Reads a whole regular file of at most maxBytes. A missing file gives true
// with empty contents and *exists false; false when the file cannot be read,
// is not a regular file or is larger than maxBytes.
bool ReadWholeFile(const std::string& path, size_t maxBytes, std::string* contents, bool* exists);

// Writes data to a new temporary file beside path, flushes it to disk and
// renames it over path, so a reader sees either the old file or the new one,
// never a part. An existing file keeps its permissions; a new one gets 0644.
// False when anything fails; the old file is then untouched and no temporary
// file is left behind.
bool ReplaceFile(const std::string& path, const void* data, size_t size);

// Read-modify-write of path under an exclusive lock on path + ".lock": edit
// receives the current contents (empty when the file is missing) and returns
// true when it changed them, and the result replaces the file as ReplaceFile
// does. Writers that all go through here never lose each other's changes.
// False when the lock cannot be taken, the file cannot be read (or exceeds
// maxBytes) or the replacement fails; true when the file is up to date.
// Under the lock it also removes the temporary files of path that writers
// killed in the middle of a replacement left behind.
bool UpdateFileExclusive(const std::string& path, size_t maxBytes,
                         const std::function<bool(std::string& contents)>& edit);

}  // namespace brevilon::sys
