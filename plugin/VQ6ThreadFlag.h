// A flag of one plugin object that each thread sees on its own.
//
// The edit path marks two things while it runs: that the value it applies
// came from the host (so it is not reported back), and that the next
// setParameter on this thread is the echo of the plugin's own automation
// (so it changes nothing). Host automation may arrive on any thread while an
// editor edits on another; with one shared flag a host value landing between
// the editor's marking and its echo would be swallowed, and a host edit
// could silence the report of an editor edit. Each thread therefore keeps
// its own copy, tagged with the object it belongs to: a flag set for one
// object reads as clear for every other object and on every other thread.
//
// It is used like a bool (set, clear, test). Setting it clears it for any
// other object on this thread, which is what the edit path wants: a flag
// lives only from a setter's start to its end, and those never nest across
// objects.
#pragma once

namespace VQ6 {

template <int Kind>
class ThreadFlag
{
public:
    ThreadFlag() = default;
    ThreadFlag(const ThreadFlag&) = delete;
    ThreadFlag& operator=(const ThreadFlag&) = delete;

    ThreadFlag& operator=(bool on)
    {
        if (on)
            t_owner = this;
        else if (t_owner == this)
            t_owner = nullptr;
        return *this;
    }
    operator bool() const { return t_owner == this; }

private:
    static thread_local const ThreadFlag* t_owner;
};

template <int Kind>
thread_local const ThreadFlag<Kind>* ThreadFlag<Kind>::t_owner = nullptr;

// The two flags of the edit path.
using FromHostFlag = ThreadFlag<0>;
using OwnAutomationFlag = ThreadFlag<1>;

}  // namespace VQ6
