// Start-up of the standalone program: from starting the process until the X
// server maps its main window (the plugin library loaded, scanned and
// opened, the audio devices probed, the editor created). Each run gets a
// fresh settings and runtime folder and is closed through its window before
// the next starts. Needs an X server (the test run provides Xvfb).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/common/bench_home.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Requests to windows that have just gone are expected here.
int IgnoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

std::string Name(Display* dpy, Window w)
{
    // JUCE stores the title as UTF-8, which XFetchName does not return.
    XTextProperty prop = {};
    std::string result;
    if (XGetWMName(dpy, w, &prop) && prop.value)
        result.assign(reinterpret_cast<const char*>(prop.value), prop.nitems);
    if (prop.value)
        XFree(prop.value);
    return result;
}

void BM_StartupToWindowShown(benchmark::State& state)
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
    {
        state.SkipWithError("no X server");
        return;
    }
    const brevilon::bench::BenchHome home("startup");
    const fs::path run = home.Root() / "run";
    fs::create_directories(run);
    chmod(run.c_str(), 0700);
    setenv("BREVILON_PLUGIN_DIR", BREVILON_PLUGIN_DIR, 1);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    XSetErrorHandler(IgnoreXErrors);
    // A window manager would have made these; JUCE only looks them up.
    XInternAtom(dpy, "WM_PROTOCOLS", False);
    XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, True);

    for (auto _ : state)
    {
        const char* argv[] = {BREVILON_STANDALONE_PROGRAM, nullptr};
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        {
            state.SkipWithError("cannot start the program");
            break;
        }
        Window shown = 0;
        int status = 0;
        bool ended = false;
        // At most about a minute; the program ending early is an error.
        for (int round = 0; !shown && !ended && round < 60000; ++round)
        {
            while (!shown && XPending(dpy))
            {
                XEvent e;
                XNextEvent(dpy, &e);
                if (e.type == MapNotify && Name(dpy, e.xmap.window) == "Brevilon")
                    shown = e.xmap.window;
            }
            if (!shown)
            {
                ended = waitpid(pid, &status, WNOHANG) == pid;
                usleep(1000);
            }
        }
        if (!shown)
        {
            if (!ended)
            {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
            }
            state.SkipWithError("the program showed no window");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());

        // The close button. A program still starting up may have read the
        // message from the connection without yet looking at it, so it is
        // sent again until the program ends.
        XEvent close = {};
        close.xclient.type = ClientMessage;
        close.xclient.window = shown;
        close.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
        for (int round = 0; !ended && round < 600; ++round)
        {
            if (round % 10 == 0)
            {
                XSendEvent(dpy, shown, False, NoEventMask, &close);
                XFlush(dpy);
            }
            usleep(10000);
            ended = waitpid(pid, &status, WNOHANG) == pid;
        }
        if (!ended)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        XSync(dpy, True);  // forget the events of this run
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            state.SkipWithError("the program did not end cleanly");
            break;
        }
    }
    XCloseDisplay(dpy);
}
BENCHMARK(BM_StartupToWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
