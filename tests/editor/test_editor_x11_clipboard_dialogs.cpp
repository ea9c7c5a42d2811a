// Copy in one host process, paste in another: this test opens the editor,
// copies a record to the desktop's clipboard and starts a second copy of
// itself, which opens an editor of its own, pastes and writes down what it
// got. Meanwhile this process keeps calling the editor's idle, which answers
// the other process's requests for the selection.
//
// And the editor's program load dialog on screen, typed into with XTest from
// a thread of its own while the dialog's modal loop runs on the test's
// thread (a screenshot goes into the build tree).
#include "tests/editor/editor_screen.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "editor/VQ6EditorClipboard.h"
#include "editor/VQ6EditorDialogs.h"
#include "framework/TgxFileDialog.h"
#include "framework/TgxClipboard.h"
#include "framework/TgxClipboardX11.h"
#include "plugin/VQ6ParamTables.h"

// posix_spawn hands the child this process's environment through environ, so the request set in
// kChildVariable just before the spawn reaches the other process.
extern char** environ;

using namespace VQ6;
using namespace VQ6::test;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// Its value is "section:path", for example "4:<home>/child.bin". ChildPastesWhatItIsAsked skips
// itself unless the variable is set.
constexpr const char* kChildVariable = "BREVILON_CLIPBOARD_CHILD";

// Copies the raw bytes of a value. A size larger than sizeof(T) reads on past the first element,
// so BytesOf(params[8], 4 * sizeof(float)) takes params[8] through params[11].
template <class T>
Bytes BytesOf(const T& value, size_t size = sizeof(T))
{
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    return Bytes(p, p + size);
}

// The bytes a paste into section c writes.
Bytes SectionRegion(CVQ6Vst& p, int section)
{
    // The lock is held for the whole read, so every byte comes from the same state of the
    // instance.
    CVQ6Vst::InstanceLock lock(p);
    // n is the index within the section's kind. For an oscillator with n = 2 the region starts at
    // params[4 * 2] = params[8]; for an envelope with n = 1 it starts at params[28 + 4] =
    // params[32].
    const int n = ClipboardIndexOfSection(section);
    const ProgramRecord& edit = p.Data().edit;
    switch (ClipboardKindOfSection(section))
    {
    case kClipboardBank: return BytesOf(p.Data().banks[p.Data().currentBank].programs);
    case kClipboardProgram:
    {
        Bytes out = BytesOf(edit.name);
        const Bytes params = BytesOf(edit.params);
        out.insert(out.end(), params.begin(), params.end());
        return out;
    }
    case kClipboardVco: return BytesOf(edit.params[4 * n], 4 * sizeof(float));
    case kClipboardEg: return BytesOf(edit.params[28 + 4 * n], 4 * sizeof(float));
    case kClipboardMg: return BytesOf(edit.params[43 + 6 * n], 6 * sizeof(float));
    // The effect programs in the edit record are brought up to date from the units first;
    // otherwise fx[n] could hold values older than the units' own.
    case kClipboardEffect: p.SyncEffectProgramsFromUnits(); return BytesOf(p.Data().edit.fx[n]);
    // Every section that is none of the kinds above falls here and is read as 128 bytes of the
    // chord memory record.
    default: return BytesOf(*reinterpret_cast<const uint8_t(*)[128]>(p.GetChordMemoryRecord()));
    }
}

// Everything a paste could change.
Bytes State(CVQ6Vst& p)
{
    CVQ6Vst::InstanceLock lock(p);
    // The sync comes before the copy, so the effect part of the edit record reflects the units.
    // Comparing State before and after a paste then shows whether anything a paste can touch has
    // moved.
    p.SyncEffectProgramsFromUnits();
    Bytes out = BytesOf(p.Data().edit);
    const Bytes bank = BytesOf(p.Data().banks[p.Data().currentBank].programs);
    out.insert(out.end(), bank.begin(), bank.end());
    return out;
}

// Mirrors the child's file: three int32 values (kind, pasted, unchanged), then the region bytes.
// The defaults are values the child never writes.
struct ChildResult
{
    int32_t kind = -2;
    int32_t pasted = -1;
    int32_t unchanged = -1;
    Bytes region;
};

class ClipboardBetweenProcesses : public EditorScreen
{
protected:
    // Runs the child test with `section` to paste; this process idles its
    // editor until the child is done.
    bool RunChild(int section, ChildResult* result)
    {
        const fs::path out = home.Root() / "child.bin";
        const std::string value = std::to_string(section) + ":" + out.string();
        setenv(kChildVariable, value.c_str(), 1);
        // Starts this same test binary again; the filter limits that run to the child's test.
        std::string exe = fs::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=ClipboardBetweenProcesses.ChildPastesWhatItIsAsked";
        char* argv[] = {exe.data(), filter.data(), nullptr};
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ);
        // Unset at once, so only the spawned copy sees the request.
        unsetenv(kChildVariable);
        if (spawned != 0)
            return false;
        int status = 0;
        bool done = false;
        // Generous: the other process starts a plugin on a loaded machine.
        for (int i = 0; i < 60000 && !done; ++i)
        {
            // The editor's idle answers the child's requests for the selection this process owns.
            // Without it the child's paste would wait until its clipboard timeout. The loop polls
            // for up to 60000 rounds of at least 2 ms each.
            Idle();
            done = waitpid(pid, &status, WNOHANG) == pid;
            if (!done)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!done)
        {
            // Killed and then reaped, so no zombie is left behind for the following cases.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the other process did not finish";
            return false;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process failed";
        std::ifstream in(out, std::ios::binary);
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Fewer than 12 bytes means the child never wrote its whole header.
        if (bytes.size() < 12)
            return false;
        std::memcpy(&result->kind, bytes.data(), 4);
        std::memcpy(&result->pasted, bytes.data() + 4, 4);
        std::memcpy(&result->unchanged, bytes.data() + 8, 4);
        result->region.assign(bytes.begin() + 12, bytes.end());
        return true;
    }
};

}  // namespace

// The other process's side; skipped unless this test started it.
TEST_F(ClipboardBetweenProcesses, ChildPastesWhatItIsAsked)
{
    const char* request = std::getenv(kChildVariable);
    if (!request)
        GTEST_SKIP() << "run by the other tests of this program";
    const std::string text = request;
    // atoi reads the section from the text before the first ':'; everything after it is the output
    // path.
    const int section = std::atoi(text.substr(0, text.find(':')).c_str());
    const std::string out = text.substr(text.find(':') + 1);

    OpenEditor();
    Idle();
    CVQ6Vst& p = plugin->Plugin();
    CVQ6EditorClipboard clipboard(editor);
    // A loaded machine may keep the other process from answering for a while.
    auto* desktop = dynamic_cast<CTgxX11Clipboard*>(TgxGetClipboardBackend());
    ASSERT_NE(desktop, nullptr) << "the open editor uses the X server's clipboard";
    // The parent serves the selection only between its idle calls, so a long wait here is
    // expected. SetTimeoutMs is given 30000, which is 30 seconds.
    desktop->SetTimeoutMs(30000);
    // Snapshot taken before the paste; unchanged is 1 only when nothing State covers moved.
    const Bytes before = State(p);
    const int32_t kind = clipboard.GetClipboardKind();
    const int32_t pasted = clipboard.PasteSection(section) ? 1 : 0;
    const int32_t unchanged = State(p) == before ? 1 : 0;
    // The region is read for the section pasted into. The parent compares it with the region of
    // the section it copied from.
    const Bytes after = SectionRegion(p, section);
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(&kind), 4);
    file.write(reinterpret_cast<const char*>(&pasted), 4);
    file.write(reinterpret_cast<const char*>(&unchanged), 4);
    file.write(reinterpret_cast<const char*>(after.data()), static_cast<std::streamsize>(after.size()));
    ASSERT_TRUE(file.good());
}

TEST_F(ClipboardBetweenProcesses, EveryRecordKindCopiedHereIsPastedInAnotherProcess)
{
    OpenEditor();
    Idle();
    CVQ6Vst& p = plugin->Plugin();
    CVQ6EditorClipboard clipboard(editor);
    // Gives consecutive parameters distinct values 0.2, 0.3, 0.4, and so on, so a record shifted
    // or cut short would not compare equal.
    auto params = [&p](int first, int count) {
        for (int i = 0; i < count; ++i)
            p.SetParamValue(kParamProgram, first + i, 0.2f + 0.1f * static_cast<float>(i));
    };
    struct Case
    {
        int copy;   // section copied here
        int paste;  // section pasted there
        std::function<void()> mark;
    };
    const Case cases[] = {
        // The bank, the largest record: 184,384 bytes.
        {0, 0,
         [&] {
             CVQ6Vst::InstanceLock lock(p);
             // Program 77 of the current bank carries a name and a value of its own, so a bank
             // paste has to carry the whole array.
             ProgramRecord& program = p.Data().banks[p.Data().currentBank].programs[77];
             SetRecordText(program.name, kProgramNameSize, kProgramNameMaxChars, "Far Process");
             program.params[40] = 0.625f;
         }},
        {1, 1,
         [&] {
             p.SetProgramName("Far Program");
             p.SetParamValue(kParamProgram, 18, 0.3f);
         }},
        {4, 2, [&] { params(8, 4); }},    // oscillator 3 into oscillator 1
        {7, 6, [&] { params(32, 4); }},   // envelope 2 into envelope 1
        {8, 9, [&] { params(43, 6); }},   // modulation generator 1 into 2
        {10, 10,                          // effect 1 (each unit keeps values of its own)
         [&] {
             // Writes host parameters 111 through 116 (109 + i for i = 2..7).
             for (int i = 2; i < 8; ++i)
                 plugin->host.SetParameter(109 + i, 0.3f);
             // As a unit keeps a program it is given.
             CVQ6Vst::InstanceLock lock(p);
             // The edit record is synced from the units, then applied back, so the units and the
             // record hold the same effect program before the copy.
             p.SyncEffectProgramsFromUnits();
             p.ApplyEditBuffer();
         }},
        {12, 12,
         [&] {
             p.SetChordMemoryNote(60, 100);
             p.SetChordMemoryNote(64, 80);
             p.SetChordMemoryNote(67, 0);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("copy " + std::to_string(c.copy) + " paste " + std::to_string(c.paste));
        // mark runs before the copy, so the record copied carries values set here and the bytes
        // compared are not just the defaults.
        c.mark();
        // Taken before the copy; the child's pasted region must equal it byte for byte. This holds
        // because copy and paste sections are always of the same kind and size.
        const Bytes copied = SectionRegion(p, c.copy);
        ASSERT_TRUE(clipboard.CopySection(c.copy));
        ChildResult result;
        ASSERT_TRUE(RunChild(c.paste, &result));
        EXPECT_EQ(result.kind, ClipboardKindOfSection(c.copy));
        EXPECT_EQ(result.pasted, 1);
        EXPECT_TRUE(result.region == copied) << "the record arrived whole";
    }
}

TEST_F(ClipboardBetweenProcesses, AShortBlockUnderOurNameIsRefusedInTheOtherProcess)
{
    OpenEditor();
    Idle();
    // Another program's data under the program record's name: too short.
    CTgxClipboard clipboard;
    // A block of 1000 bytes of 0x42 is set under this format, shorter than a program record.
    const uint32_t format = clipboard.RegisterFormat("VQ6P");
    const std::vector<uint8_t> block(1000, 0x42);
    // The order is Open, Empty, SetData, Close; the block is written with the editor as the
    // clipboard's owner.
    ASSERT_TRUE(clipboard.Open(editor));
    ASSERT_TRUE(clipboard.Empty());
    ASSERT_TRUE(clipboard.SetData(format, block.data(), static_cast<uint32_t>(block.size())));
    ASSERT_TRUE(clipboard.Close());

    ChildResult result;
    ASSERT_TRUE(RunChild(1, &result));
    EXPECT_EQ(result.kind, kClipboardProgram);
    EXPECT_EQ(result.pasted, 0);
    // The refused paste left the child's whole State untouched.
    EXPECT_EQ(result.unchanged, 1);
}

namespace {

// The viewable top-level window named title, or 0.
::Window FindTopLevel(Display* d, const std::string& title, XWindowAttributes* attributes)
{
    ::Window root = 0;
    ::Window up = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    ::Window found = 0;
    // Only direct children of the root are searched, which is where top-level windows sit.
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &up, &children, &count))
        return 0;
    for (unsigned int i = 0; i < count && !found; ++i)
    {
        XWindowAttributes a{};
        // Windows that are not viewable, or that are override-redirect, are skipped.
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable || a.override_redirect)
            continue;
        char* name = nullptr;
        // XFetchName can succeed without giving a name, so name is checked before it is compared.
        if (XFetchName(d, children[i], &name) && name)
        {
            if (title == name)
            {
                found = children[i];
                *attributes = a;
            }
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// Returning 0 swallows X errors, for example when a window found by the driver goes away before it
// is queried. It is installed at 748 and the previous handler is put back at 831.
int IgnoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

}  // namespace

TEST_F(EditorScreen, TheProgramLoadDialogListsOurProgramsAndLoadsTheOneTyped)
{
    // The dialog opens in the documents folder: one program of ours, one cut short.
    CVQ6Vst& p = plugin->Plugin();
    p.SetParamValue(kParamProgram, 18, 0.35f);
    // Read back after the set, so the comparison at the end uses the value the instance actually
    // stored.
    const float loaded = p.Data().edit.params[18];
    ASSERT_TRUE(p.SaveProgramFile((home.Documents() / "good.vq6prog").c_str()));
    {
        std::ifstream in(home.Documents() / "good.vq6prog", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The first 1000 bytes of the good file; the dialog is expected to leave this file out of
        // its list.
        std::ofstream(home.Documents() / "short.vq6prog", std::ios::binary).write(bytes.data(), 1000);
    }
    // Moved away from the saved value, so a successful load shows up at 840.
    p.SetParamValue(kParamProgram, 18, 0.9f);
    OpenEditor();
    Idle();

    std::atomic<bool> finished{false};
    std::atomic<bool> scriptOk{false};
    const XErrorHandler previous = XSetErrorHandler(&IgnoreXErrors);
    // The driver thread uses a display connection of its own.
    Display* hands = XOpenDisplay(nullptr);
    ASSERT_NE(hands, nullptr);
    std::thread driver([&] {
        const std::string title = "Load a Brevilon Program Data.";
        XWindowAttributes window{};
        const TgxFileDialogLayout& l = TgxGetFileDialogLayout();
        auto pixel = [&](int x, int y) {
            XImage* image = XGetImage(hands, DefaultRootWindow(hands), x, y, 1, 1, AllPlanes, ZPixmap);
            const uint32_t value = image ? static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu : 0;
            if (image)
                XDestroyImage(image);
            return value;
        };
        bool ok = false;
        // Waits up to 6000 rounds of 5 ms for the dialog to be mapped and painted, with the list's
        // white and the face colour 0xECECEC at two corners.
        for (int i = 0; i < 6000 && !ok && !finished; ++i)
        {
            // Shown and painted: the list's white and the dialog's face.
            ok = FindTopLevel(hands, title, &window) != 0 &&
                 pixel(window.x + l.list.left + 2, window.y + l.list.bottom - 4) == 0xFFFFFF &&
                 pixel(window.x + 4, window.y + l.height - 4) == 0xECECEC;
            if (!ok)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Dark pixels (text) on a line of the list.
        auto ink = [&](int row) {
            XImage* image = XGetImage(hands, DefaultRootWindow(hands), window.x + l.list.left,
                                      window.y + l.list.top + row * l.rowHeight, static_cast<unsigned>(l.list.Width()),
                                      static_cast<unsigned>(l.rowHeight), AllPlanes, ZPixmap);
            int count = 0;
            for (int y = 0; image && y < l.rowHeight; ++y)
                for (int x = 0; x < l.list.Width(); ++x)
                    count += (XGetPixel(image, x, y) & 0xFFFFFFu) < 0x606060u ? 1 : 0;
            if (image)
                XDestroyImage(image);
            return count;
        };
        // "..", "Trov", "good.vq6prog": the program cut short is not listed.
        for (int i = 0; i < 2000 && ok && ink(2) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Row 2 holds good.vq6prog; an empty row 3 shows that short.vq6prog was not listed.
        ok = ok && ink(2) > 0 && ink(3) == 0;
        if (ok)
        {
            XImage* image = XGetImage(hands, DefaultRootWindow(hands), window.x, window.y,
                                      static_cast<unsigned>(window.width), static_cast<unsigned>(window.height),
                                      AllPlanes, ZPixmap);
            if (image)
            {
                std::vector<uint32_t> rgb(static_cast<size_t>(window.width) * window.height);
                for (int y = 0; y < window.height; ++y)
                    for (int x = 0; x < window.width; ++x)
                        rgb[static_cast<size_t>(y) * window.width + x] =
                            static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
                XDestroyImage(image);
                WriteScreenshot("editor_load_program_dialog.png", window.width, window.height, rgb);
            }
            // Types "good.vq6prog" and then Return to accept it.
            for (const KeySym key : {XK_g, XK_o, XK_o, XK_d, XK_period, XK_v, XK_q, XK_6, XK_p, XK_r, XK_o, XK_g,
                                     XK_Return})
            {
                const KeyCode code = XKeysymToKeycode(hands, key);
                XTestFakeKeyEvent(hands, code, True, CurrentTime);
                XTestFakeKeyEvent(hands, code, False, CurrentTime);
            }
            // XSync flushes the fake key events to the server before scriptOk is set.
            XSync(hands, False);
            scriptOk = true;
        }
        // Whatever happened, the dialog goes.
        while (!finished)
        {
            if (!scriptOk)
            {
                const KeyCode escape = XKeysymToKeycode(hands, XK_Escape);
                XTestFakeKeyEvent(hands, escape, True, CurrentTime);
                XTestFakeKeyEvent(hands, escape, False, CurrentTime);
                XSync(hands, False);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    // The dialog's modal loop runs here, on the test's thread, until the dialog closes.
    const bool ran = ExecuteFileCommand(editor, kFileDialogLoadProgram);
    finished = true;
    driver.join();
    XCloseDisplay(hands);
    XSetErrorHandler(previous);

    EXPECT_TRUE(ran);
    EXPECT_TRUE(scriptOk) << "the dialog was not seen";
    // A loaded program is expected to be copied into the user presets folder and to become the
    // current sound.
    const fs::path copy = home.Documents() / "Trov" / "Brevilon" / "Presets" / "User" / "good.vq6prog";
    EXPECT_TRUE(fs::exists(copy));
    trov::z7163::SoundItem sound;
    ASSERT_TRUE(p.GetSoundList()->GetItem(p.GetCurrentSound(), sound));
    EXPECT_EQ(fs::path(sound.path), copy);
    EXPECT_EQ(p.Data().edit.params[18], loaded);
}
