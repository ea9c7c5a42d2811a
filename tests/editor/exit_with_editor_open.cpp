// A host that quits with the editor open: it loads the plugin library, opens
// the editor through the dispatcher into a window of its own, lets the
// editor's idle thread draw while parameters change, and returns from main
// without closing anything, as hosts, crash handlers and users' kills do.
// The process must end cleanly: under the address and undefined-behaviour
// sanitizers, with the idle thread busy at exit.
//
// Run without arguments it runs itself four times that way, each in a fresh
// process of its own with a temporary HOME, and fails unless every one exits
// with status 0.
#include <X11/Xlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "tests/common/temp_home.h"
#include "tests/vst2host/vst2host.h"

// What the host keeps until it is gone: never closed, never unloaded. (Of
// external linkage, so that they stay in memory where the leak check finds
// them.)
brevilon::test::Vst2Host* g_host = nullptr;
Display* g_display = nullptr;

namespace {

constexpr int kRuns = 4;

// Registered before the library is loaded, so it runs after the library's
// exit handlers and static destructors: the process lingers there while the
// host's automation thread goes on, as a host's threads do while it exits.
void LingerAtExit()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

int QuitWithEditorOpen()
{
    std::atexit(&LingerAtExit);
    g_display = XOpenDisplay(nullptr);
    if (!g_display)
    {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    g_host = new brevilon::test::Vst2Host;
    if (!g_host->Load(BREVILON_PLUGIN_LIBRARY))
    {
        std::fprintf(stderr, "the plugin did not load: %s\n", g_host->LoadError().c_str());
        return 2;
    }
    g_host->Open();
    const ::Window window = XCreateSimpleWindow(g_display, DefaultRootWindow(g_display), 0, 0, 1900, 1100, 0, 0, 0);
    XMapWindow(g_display, window);
    XSync(g_display, False);
    if (g_host->Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window)) != 1)
    {
        std::fprintf(stderr, "the editor did not open\n");
        return 2;
    }
    // The first idle starts the editor's idle thread; from then on parameter
    // changes keep it redrawing controls and their labels, up to the end.
    const int parameters = g_host->Effect()->numParams;
    for (int step = 0; step < 150; ++step)
    {
        g_host->Dispatch(effEditIdle);
        g_host->SetParameter(step % parameters, float(step % 10) / 9.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    std::thread([parameters] {
        for (int step = 0;; ++step)
        {
            g_host->SetParameter(step % parameters, float(step % 7) / 6.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }).detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--quit-with-editor-open") == 0)
        return QuitWithEditorOpen();

    brevilon::test::TempHome home;
    int failed = 0;
    for (int run = 0; run < kRuns; ++run)
    {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child < 0)
            return 2;
        if (child == 0)
        {
            execl("/proc/self/exe", argv[0], "--quit-with-editor-open", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            std::printf("run %d: %s %d\n", run + 1, WIFSIGNALED(status) ? "killed by signal" : "exit status",
                        WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
            ++failed;
        }
        else
            std::printf("run %d: exited cleanly\n", run + 1);
    }
    std::printf("%d passed, %d failed\n", kRuns - failed, failed);
    return failed == 0 ? 0 : 1;
}
