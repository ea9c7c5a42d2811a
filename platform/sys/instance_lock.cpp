#include "platform/sys/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sys/folders.h"

namespace brevilon::sys {
namespace {

// The folder must be a real directory of ours that nobody else may write to;
// the /tmp fallback is made private on first use.
bool SafeRuntimeFolder(const std::string& dir)
{
    if (dir.empty())
        return false;
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

InstanceLock::InstanceLock(const std::string& name)
{
    const std::string dir = RuntimeDir();
    if (name.empty() || name.find('/') != std::string::npos || !SafeRuntimeFolder(dir))
        return;
    path_ = dir + "/" + name;
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0)
        return;
    int rc;
    do
        rc = flock(fd_, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0)
    {
        state_ = State::Acquired;
        return;
    }
    state_ = errno == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
    close(fd_);
    fd_ = -1;
}

InstanceLock::~InstanceLock()
{
    // Closing drops the lock; the file stays for the next start.
    if (fd_ >= 0)
        close(fd_);
}

}  // namespace brevilon::sys
