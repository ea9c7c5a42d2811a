// bench_host_probe: loads the plugin library as a host does (dlopen, the VST
// 2.4 entry point, the dispatcher) in a fresh process and prints what one
// scenario cost, one "name value" line per figure; bench_plugin and
// bench_editor run it and report the medians. Run by hand:
//
//   bench_host_probe instances <Brevilon.so> [count]
//   bench_host_probe editor <Brevilon.so> [seconds]
//
// instances (pinned to one core, as a host's loading thread is): the first
// instance from dlopen to its first rendered block (wall and CPU time of the
// whole process, every thread, and resident memory added), the later ones,
// the process with `count` instances (16), and closing them.
//
// editor (needs an X server): effEditOpen to the first presented frame, cold
// (the first in the process) and again; then the open editor left alone for
// `seconds` of wall time while the host calls effEditIdle at 30 Hz, without
// and then with audio rendered in real time on another thread. Its figures
// are CPU time in percent of one core over that wall time: ours (the
// plugin's threads and its time inside effEditIdle; not the audio thread's
// rendering nor the host's own loop) and the X server's (from /proc).
#include <dirent.h>
#include <dlfcn.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst2/vst2_abi.h"

// Last: Xlib's macros would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 512;

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// CPU time of every thread of this process, in seconds.
double ProcessCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double ResidentMb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void Print(const char* name, double value)
{
    std::printf("%s %.4f\n", name, value);
}

[[noreturn]] void Fail(const std::string& why)
{
    std::printf("error %s\n", why.c_str());
    std::exit(1);
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

VstIntPtr VSTCALLBACK Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    switch (opcode)
    {
    case audioMasterVersion: return 2400;
    case audioMasterGetSampleRate: return kRate;
    case audioMasterGetBlockSize: return kBlock;
    default: return 0;
    }
}

using Entry = AEffect* (*)(audioMasterCallback);

struct Library
{
    void* handle = nullptr;
    Entry entry = nullptr;
    explicit Library(const char* path)
    {
        handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            Fail(std::string("dlopen: ") + dlerror());
        entry = reinterpret_cast<Entry>(dlsym(handle, "VSTPluginMain"));
        if (!entry)
            Fail("no VSTPluginMain");
    }
};

VstIntPtr Dispatch(AEffect* e, VstInt32 op, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
{
    return e->dispatcher(e, op, 0, value, ptr, opt);
}

// An instance as a host makes it: entry, open, rate, block size, resume.
AEffect* Create(Entry entry)
{
    AEffect* e = entry(&Host);
    if (!e)
        Fail("the entry point returned no plugin");
    Dispatch(e, effOpen);
    Dispatch(e, effSetSampleRate, 0, nullptr, static_cast<float>(kRate));
    Dispatch(e, effSetBlockSize, kBlock);
    Dispatch(e, effMainsChanged, 1);
    return e;
}

void Render(AEffect* e, int blocks = 1)
{
    static std::vector<float> left(kBlock), right(kBlock);
    float* outs[2] = {left.data(), right.data()};
    for (int b = 0; b < blocks; ++b)
        e->processReplacing(e, nullptr, outs, kBlock);
}

void CloseInstance(AEffect* e)
{
    Dispatch(e, effMainsChanged, 0);
    Dispatch(e, effClose);
}

void PinToOneCore()
{
    const int cpu = sched_getcpu();
    if (cpu < 0)
        return;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    sched_setaffinity(0, sizeof set, &set);
}

int Instances(const char* path, int count)
{
    PinToOneCore();
    const double rss0 = ResidentMb();
    const double cpu0 = ProcessCpuSeconds();
    const auto t0 = Clock::now();
    Library lib(path);
    std::vector<AEffect*> effects;
    effects.push_back(Create(lib.entry));
    Render(effects[0]);
    const auto t1 = Clock::now();
    Print("first_wall_ms", Ms(t1 - t0));
    Print("first_cpu_ms", 1000.0 * (ProcessCpuSeconds() - cpu0));
    Print("first_rss_mb", ResidentMb() - rss0);

    std::vector<double> wall, cpu, rss;
    for (int i = 1; i < count; ++i)
    {
        const double r = ResidentMb();
        const double c = ProcessCpuSeconds();
        const auto s = Clock::now();
        effects.push_back(Create(lib.entry));
        Render(effects.back());
        wall.push_back(Ms(Clock::now() - s));
        cpu.push_back(1000.0 * (ProcessCpuSeconds() - c));
        rss.push_back(ResidentMb() - r);
    }
    if (!wall.empty())
    {
        Print("later_wall_ms", Median(wall));
        Print("later_cpu_ms", Median(cpu));
        Print("later_rss_mb", Median(rss));
        Print("second_wall_ms", wall[0]);
        Print("second_rss_mb", rss[0]);
    }
    Print("instances", count);
    Print("all_rss_mb", ResidentMb());
    Print("all_rss_added_mb", ResidentMb() - rss0);
    // A second of audio through every instance: what playing adds.
    for (AEffect* e : effects)
        Render(e, kRate / kBlock);
    Print("all_playing_rss_mb", ResidentMb());

    std::vector<double> close;
    while (effects.size() > 1)
    {
        const auto s = Clock::now();
        CloseInstance(effects.back());
        close.push_back(Ms(Clock::now() - s));
        effects.pop_back();
    }
    if (!close.empty())
        Print("close_later_ms", Median(close));
    const auto s = Clock::now();
    CloseInstance(effects[0]);
    Print("close_last_ms", Ms(Clock::now() - s));
    return 0;
}

// ---- editor --------------------------------------------------------------

// The X server's process: the one whose command line names our display.
int XServerPid()
{
    const char* display = std::getenv("DISPLAY");
    if (!display)
        return -1;
    std::string name = display;
    if (const size_t colon = name.find(':'); colon != std::string::npos)
        name = name.substr(colon);
    if (const size_t dot = name.find('.'); dot != std::string::npos)
        name = name.substr(0, dot);
    DIR* proc = opendir("/proc");
    if (!proc)
        return -1;
    int found = -1;
    while (dirent* d = readdir(proc))
    {
        const int pid = std::atoi(d->d_name);
        if (pid <= 0)
            continue;
        std::ifstream f(std::string("/proc/") + d->d_name + "/cmdline", std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::vector<std::string> argv;
        for (size_t at = 0; at < all.size();)
        {
            const size_t end = all.find('\0', at);
            argv.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
        if (argv.empty())
            continue;
        const std::string base = argv[0].substr(argv[0].find_last_of('/') + 1);
        if (base != "Xvfb" && base != "Xorg" && base != "X")
            continue;
        if (std::find(argv.begin() + 1, argv.end(), name) != argv.end())
        {
            found = pid;
            break;
        }
    }
    closedir(proc);
    return found;
}

// CPU seconds the process has used (user + system), from /proc/<pid>/stat.
double OtherProcessCpuSeconds(int pid)
{
    if (pid <= 0)
        return 0.0;
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0.0;
    // Fields after the name: state is field 3; utime and stime are 14 and 15.
    const char* p = text.c_str() + close + 2;
    unsigned long long utime = 0, stime = 0;
    int field = 3;
    while (*p && field < 14)
    {
        if (*p++ == ' ')
            ++field;
    }
    if (std::sscanf(p, "%llu %llu", &utime, &stime) != 2)
        return 0.0;
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Wall time with the host idling the editor at 30 Hz; with `audio`, a second
// thread renders blocks in real time meanwhile.
void IdleFor(AEffect* e, double seconds, bool audio, int xPid, const char* prefix)
{
    std::atomic<bool> stop{false};
    std::atomic<double> audioCpu{0.0};
    std::thread player;
    if (audio)
    {
        player = std::thread([&] {
            const double start = ThreadCpuSeconds();
            auto next = Clock::now();
            const auto period = std::chrono::microseconds(1000000LL * kBlock / kRate);
            while (!stop.load())
            {
                Render(e);
                next += period;
                std::this_thread::sleep_until(next);
            }
            audioCpu.store(ThreadCpuSeconds() - start);
        });
    }
    // Ours: every thread of the process, less the audio thread and the
    // host's own loop on this thread, but with the time inside effEditIdle.
    const double process0 = ProcessCpuSeconds();
    const double main0 = ThreadCpuSeconds();
    double inIdle = 0.0;
    const double x0 = OtherProcessCpuSeconds(xPid);
    const auto start = Clock::now();
    auto next = start;
    const auto tick = std::chrono::microseconds(1000000 / 30);
    while (Clock::now() - start < std::chrono::duration<double>(seconds))
    {
        const double before = ThreadCpuSeconds();
        Dispatch(e, effEditIdle);
        inIdle += ThreadCpuSeconds() - before;
        next += tick;
        std::this_thread::sleep_until(next);
    }
    stop.store(true);
    if (player.joinable())
        player.join();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double mainThread = ThreadCpuSeconds() - main0;
    const double ours = ProcessCpuSeconds() - process0 - audioCpu.load() - mainThread + inIdle;
    const double x = OtherProcessCpuSeconds(xPid) - x0;
    if (!prefix)
        return;
    const std::string p = prefix;
    Print((p + "_ours_pct").c_str(), 100.0 * ours / wall);
    Print((p + "_in_host_idle_pct").c_str(), 100.0 * inIdle / wall);
    if (xPid > 0)
    {
        Print((p + "_xserver_pct").c_str(), 100.0 * x / wall);
        Print((p + "_total_pct").c_str(), 100.0 * (ours + x) / wall);
    }
    if (audio)
        Print((p + "_audio_thread_pct").c_str(), 100.0 * audioCpu.load() / wall);
}

int Editor(const char* path, double seconds)
{
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy)
        Fail("no display");
    const ::Window parent = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1200, 800, 0, 0, 0x808080);
    XMapWindow(dpy, parent);
    XSync(dpy, False);
    Library lib(path);
    AEffect* e = Create(lib.entry);
    Render(e);

    // The first frame is there when the editor's window shows its panel:
    // most of a grid of sampled pixels is neither black (nothing drawn yet)
    // nor the host window's grey. The host idles the editor meanwhile, as
    // hosts do at about 30 Hz; here every 2 ms, to see the frame when it comes.
    auto presented = [&] {
        ::Window root = 0, parentOfParent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(dpy, parent, &root, &parentOfParent, &children, &count) || count == 0)
            return false;
        const ::Window child = children[count - 1];
        XFree(children);
        XWindowAttributes a{};
        if (!XGetWindowAttributes(dpy, child, &a) || a.width < 8 || a.height < 8)
            return false;
        // Seven rows of one pixel's height, so that looking costs the server little.
        int drawn = 0, samples = 0;
        for (int gy = 1; gy < 8; ++gy)
        {
            XImage* row = XGetImage(dpy, child, 0, gy * a.height / 8, a.width, 1, AllPlanes, ZPixmap);
            if (!row)
                return false;
            for (int gx = 1; gx < 8; ++gx, ++samples)
            {
                const unsigned long pixel = XGetPixel(row, gx * a.width / 8, 0) & 0xFFFFFF;
                drawn += pixel != 0 && pixel != 0x808080 ? 1 : 0;
            }
            XDestroyImage(row);
        }
        return drawn * 2 > samples;
    };
    double openCall = 0.0;
    auto openToFrame = [&] {
        const auto s = Clock::now();
        if (Dispatch(e, effEditOpen, 0, reinterpret_cast<void*>(parent)) != 1)
            Fail("the editor did not open");
        openCall = Ms(Clock::now() - s);
        while (Clock::now() - s < std::chrono::seconds(10))
        {
            Dispatch(e, effEditIdle);
            XSync(dpy, False);
            if (presented())
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return Ms(Clock::now() - s);
    };
    Print("open_first_ms", openToFrame());
    Print("open_first_call_ms", openCall);
    // Settle, then close and open again a few times.
    for (int i = 0; i < 10; ++i)
        Dispatch(e, effEditIdle);
    std::vector<double> again, close;
    for (int i = 0; i < 3; ++i)
    {
        const auto s = Clock::now();
        Dispatch(e, effEditClose);
        close.push_back(Ms(Clock::now() - s));
        again.push_back(openToFrame());
    }
    Print("open_again_ms", Median(again));
    Print("editor_close_ms", Median(close));

    const int xPid = XServerPid();
    Print("xserver_found", xPid > 0 ? 1.0 : 0.0);
    // Let the first frames settle before measuring.
    IdleFor(e, 0.5, false, xPid, nullptr);
    IdleFor(e, seconds, false, xPid, "idle_quiet");
    IdleFor(e, seconds, true, xPid, "idle_audio");

    Dispatch(e, effEditClose);
    CloseInstance(e);
    XDestroyWindow(dpy, parent);
    XCloseDisplay(dpy);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s instances|editor <plugin.so> [count|seconds]\n", argv[0]);
        return 2;
    }
    const std::string scenario = argv[1];
    if (scenario == "instances")
        return Instances(argv[2], argc > 3 ? std::max(1, std::atoi(argv[3])) : 16);
    if (scenario == "editor")
        return Editor(argv[2], argc > 3 ? std::max(0.5, std::atof(argv[3])) : 5.0);
    Fail("unknown scenario " + scenario);
}
