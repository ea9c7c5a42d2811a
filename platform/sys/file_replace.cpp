#include "platform/sys/file_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

namespace brevilon::sys {
namespace {

// Closes a descriptor when it goes out of scope.
class Fd
{
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports whether closing succeeded.
    bool Close()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The six characters mkostemp puts after the target's name and a dot.
constexpr size_t kTempSuffixChars = 6;

bool IsTempNameOf(const char* entry, const std::string& base)
{
    const size_t length = std::strlen(entry);
    if (length != base.size() + 1 + kTempSuffixChars || base.compare(0, base.size(), entry, base.size()) != 0 ||
        entry[base.size()] != '.')
        return false;
    for (size_t i = base.size() + 1; i < length; ++i)
        if (!std::isalnum(static_cast<unsigned char>(entry[i])))
            return false;
    return true;
}

// Removes the temporary files that writers of path killed in the middle of
// a replacement left beside it. Only called while holding the update lock:
// every writer of such a target goes through it, so no temporary of a live
// writer can be there.
void SweepStaleTemporaries(const std::string& path)
{
    const std::string base = BaseNameOf(path);
    if (base.empty())
        return;
    const std::string folder = FolderOf(path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir))
    {
        if (!IsTempNameOf(entry->d_name, base))
            continue;
        struct stat st;
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

}  // namespace

bool ReadWholeFile(const std::string& path, size_t maxBytes, std::string* contents, bool* exists)
{
    contents->clear();
    *exists = false;
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        return errno == ENOENT;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *exists = true;
    if (static_cast<unsigned long long>(st.st_size) > maxBytes)
        return false;
    std::string data;
    char buffer[4096];
    for (;;)
    {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        if (data.size() + static_cast<size_t>(n) > maxBytes)
            return false;  // grew past the limit while being read
        data.append(buffer, static_cast<size_t>(n));
    }
    *contents = std::move(data);
    return true;
}

bool ReplaceFile(const std::string& path, const void* data, size_t size)
{
    if (path.empty() || (!data && size > 0))
        return false;
    std::vector<char> name(path.begin(), path.end());
    const char suffix[] = ".XXXXXX";
    name.insert(name.end(), suffix, suffix + sizeof suffix);  // with the terminator
    Fd fd(::mkostemp(name.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    const std::string temp(name.data());

    mode_t mode = 0644;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        mode = st.st_mode & 07777;
    const bool written = ::fchmod(fd.get(), mode) == 0 &&
                         WriteAll(fd.get(), static_cast<const unsigned char*>(data), size) &&
                         ::fsync(fd.get()) == 0;
    if (!fd.Close() || !written || ::rename(temp.c_str(), path.c_str()) != 0)
    {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; the replacement has happened either way.
    Fd folder(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        ::fsync(folder.get());
    return true;
}

bool UpdateFileExclusive(const std::string& path, size_t maxBytes,
                         const std::function<bool(std::string& contents)>& edit)
{
    if (path.empty())
        return false;
    // The lock lives on a file of its own: the settings file is replaced by a
    // rename, so a lock on it would stay with the old file.
    Fd lock(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (lock.get() < 0)
        return false;
    while (::flock(lock.get(), LOCK_EX) != 0)
        if (errno != EINTR)
            return false;
    SweepStaleTemporaries(path);
    std::string contents;
    bool exists = false;
    if (!ReadWholeFile(path, maxBytes, &contents, &exists))
        return false;
    if (!edit(contents))
        return true;
    return ReplaceFile(path, contents.data(), contents.size());
    // Closing the lock file releases the lock.
}

}  // namespace brevilon::sys
