// One running copy of a program per user: an exclusive lock on a file in the
// user's runtime folder ($XDG_RUNTIME_DIR, else /tmp/brevilon-<uid>), held
// for as long as the lock object lives. The system drops it when the process
// ends, however it ends, so a crashed copy never blocks the next start.
#pragma once

#include <string>

namespace brevilon::sys {

class InstanceLock
{
public:
    enum class State
    {
        Acquired,       // this process is the running copy
        HeldElsewhere,  // another process of this user holds the lock
        Unavailable     // no safe place for the lock file: nothing is enforced
    };

    // Tries once to take the lock named `name` (a plain file name).
    explicit InstanceLock(const std::string& name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State GetState() const { return state_; }
    // The lock file's path (empty when there is no safe folder for it).
    const std::string& Path() const { return path_; }

private:
    int fd_ = -1;
    State state_ = State::Unavailable;
    std::string path_;
};

}  // namespace brevilon::sys
