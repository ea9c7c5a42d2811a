// The synthesizer's editor as a host opens it: through the dispatcher into a
// window of the test, at every view scale, with the view scale kept in the
// preferences; values the host or MIDI change reach the edit page at the next
// tick; the about page opens and closes by clicks; the pages keep their
// stacking order and come back after a reopen; the tool tip appears beside
// its control and fades out; opening and closing leaks nothing; and the
// library itself, loaded by the test host, opens its editor.
#include "tests/editor/editor_screen.h"

#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>

#include "editor/VQ6LayerAbout.h"
#include "editor/VQ6LayerGlobal.h"
#include "editor/VQ6LayerToolTip.h"
#include "framework/TgxInput.h"
#include "plugin/VQ6ParamTables.h"
#include "tests/framework/scripted_menu_tracker.h"
#include "tests/framework/scripted_message_box.h"

using namespace VQ6;
using namespace VQ6::test;

namespace {

namespace fs = std::filesystem;

constexpr int kParam = 18;  // a program parameter (Transpose), at the same index for the host

// What the spy writes down for program parameter kParam at a step.
std::string ParamEvent(int step)
{
    char text[32];
    std::snprintf(text, sizeof text, "P0:%d=%d", kParam, step);
    return text;
}

int CountEntries(const char* dir)
{
    int count = 0;
    if (DIR* d = opendir(dir))
    {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                ++count;
        closedir(d);
    }
    return count;
}

int DistinctColours(const std::vector<uint32_t>& pixels)
{
    std::vector<uint32_t> sorted(pixels);
    std::sort(sorted.begin(), sorted.end());
    return static_cast<int>(std::unique(sorted.begin(), sorted.end()) - sorted.begin());
}

TEST_F(EditorScreen, OpensAtEveryViewScaleAndKeepsTheScaleInThePreferences)
{
    int w = 0;
    int h = 0;
    WindowSize(&w, &h);
    EXPECT_EQ(editor->GetViewScalingIndex(), 2);
    EXPECT_EQ(w, static_cast<int>(1854 * editor->GetViewScale()));
    EXPECT_EQ(h, static_cast<int>(1216 * editor->GetViewScale()));

    const ::Window child = OpenEditor();
    ASSERT_NE(child, 0u);
    for (int index = 0; index < CVQ6VstEditor::kScaleSteps; ++index)
    {
        editor->SetViewScalingIndex(index);
        const float scale = CVQ6VstEditor::ViewScaleOf(index);
        EXPECT_FLOAT_EQ(editor->GetViewScale(), scale);
        WindowSize(&w, &h);
        EXPECT_EQ(w, static_cast<int>(1854 * scale)) << index;
        XWindowAttributes attributes{};
        ASSERT_TRUE(IdleUntil([&] {
            XGetWindowAttributes(dpy, child, &attributes);
            return attributes.width == w && attributes.height == h;
        })) << index;
        // The host was asked to make room.
        const auto resizes = plugin->host.CallsWith(audioMasterSizeWindow);
        ASSERT_FALSE(resizes.empty());
        EXPECT_EQ(resizes.back().index, w);
        EXPECT_EQ(resizes.back().value, h);
        editor->RedrawAll(true);
        const std::vector<uint32_t> pixels = Grab(child, w, h);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(w) * h);
        EXPECT_GT(DistinctColours(pixels), 20) << "the edit page's art is on screen at index " << index;
        WriteScreenshot("editor_edit_page_scale_" + std::to_string(static_cast<int>(scale * 100 + 0.5f)) + ".png",
                        w, h, pixels);
    }
    // The index it has already: nothing is resized, and the preferences file
    // (which a write replaces) stays the same file.
    const fs::path settingsFile = home.ConfigHome() / "Trov" / "Brevilon" / "settings.ini";
    struct stat before{}, after{};
    ASSERT_EQ(stat(settingsFile.c_str(), &before), 0);
    const size_t resizes = plugin->host.CallsWith(audioMasterSizeWindow).size();
    editor->SetViewScalingIndex(CVQ6VstEditor::kScaleSteps - 1);
    Idle(2);
    EXPECT_EQ(plugin->host.CallsWith(audioMasterSizeWindow).size(), resizes);
    ASSERT_EQ(stat(settingsFile.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the preferences were written again";
    plugin->host.Dispatch(effEditClose);
    EXPECT_TRUE(Children(parent).empty());

    // The index is a preference: a new instance opens at it; out of range is 2.
    {
        PluginInHost second;
        auto* other = dynamic_cast<CVQ6VstEditor*>(second.Plugin().getEditor());
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->GetViewScalingIndex(), 5);
        other->SetViewScalingIndex(7);
        EXPECT_EQ(other->GetViewScalingIndex(), 2);
    }
    std::ifstream settings(home.ConfigHome() / "Trov" / "Brevilon" / "settings.ini");
    const std::string text((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("ViewScalingIndex=2"), std::string::npos) << text;
}

TEST_F(EditorScreen, ValuesChangedElsewhereReachTheEditPageAtTheNextTick)
{
    // Changed while closed: delivered by the first tick after open.
    plugin->host.SetParameter(kParam, 0.25f);
    OpenEditor();
    Idle();
    SpyEditPage* spy = editor->Spy();
    ASSERT_NE(spy, nullptr);
    const int step = static_cast<int>(plugin->Plugin().GetParam(kParamProgram, kParam, true));
    EXPECT_TRUE(Contains(spy->Take(), ParamEvent(step)));

    // Two changes between ticks arrive once, as the last value.
    plugin->host.SetParameter(kParam, 0.5f);
    plugin->host.SetParameter(kParam, 0.75f);
    Idle();
    const int last = static_cast<int>(plugin->Plugin().GetParam(kParamProgram, kParam, true));
    std::vector<std::string> events = spy->Take();
    const std::string prefix = ParamEvent(0).substr(0, ParamEvent(0).find('=') + 1);
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }),
              1);
    EXPECT_TRUE(Contains(events, ParamEvent(last)));
    Idle();
    EXPECT_TRUE(spy->Take().empty());

    // A MIDI controller assigned to the parameter, and notes, through audio blocks.
    plugin->Plugin().AssignController(kParam, 74);
    plugin->host.SendMidi({{0, 0xB0, 74, 10}, {3, 0x90, 60, 99}});
    plugin->Render(256);
    Idle();
    events = spy->Take();
    const int fromMidi = static_cast<int>(plugin->Plugin().GetParam(kParamProgram, kParam, true));
    EXPECT_TRUE(Contains(events, ParamEvent(fromMidi)));
    EXPECT_TRUE(Contains(events, "N60=99"));

    // A text of the program is read back and handed on, too.
    plugin->Plugin().SetProgramName("Glass Pad");
    Idle();
    EXPECT_TRUE(Contains(spy->Take(), "Name=Glass Pad"));

    // While the plugin applies a whole edit buffer the pages do no idle work.
    plugin->Plugin().EditorLink().SetLayersBusy(true);
    Idle();
    EXPECT_TRUE(editor->GetEditPage()->m_bBusy);
    plugin->Plugin().EditorLink().SetLayersBusy(false);
    Idle();
    EXPECT_FALSE(editor->GetEditPage()->m_bBusy);

    // A chunk the host sets takes the mouse capture from the editor.
    CTgxMouse::Instance()->SetCapture(editor->GetEditPage(), editor);
    ASSERT_EQ(CTgxMouse::Instance()->GetCaptureTarget(), editor->GetEditPage());
    void* data = nullptr;
    const VstInt32 size = plugin->Plugin().getChunk(&data, true);
    const std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    plugin->Plugin().setChunk(const_cast<uint8_t*>(chunk.data()), size, true);
    EXPECT_EQ(CTgxMouse::Instance()->GetCaptureTarget(), nullptr);
    plugin->host.Dispatch(effEditClose);
}

TEST_F(EditorScreen, TheAboutPageOpensFromTheLogoAndClosesOnALeftClick)
{
    const ::Window child = OpenEditor();
    int w = 0;
    int h = 0;
    WindowSize(&w, &h);
    Idle(3);
    editor->RedrawAll(true);
    const std::vector<uint32_t> before = Grab(child, w, h);
    const float s = editor->GetViewScale();
    auto at = [&](const std::vector<uint32_t>& pixels, int lx, int ly) {
        return pixels[static_cast<size_t>(static_cast<int>(ly * s)) * w + static_cast<int>(lx * s)];
    };

    // The panel's logo; pressed again should the busy server have lost the click.
    bool opened = false;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt)
    {
        Click(child, 64 + 120, 29 + 20);
        opened = IdleUntil([&] { return editor->GetAboutPage() != nullptr; });
    }
    ASSERT_TRUE(opened);
    Idle(2);
    CTgxWindowLayer* top = editor->GetLayer(editor->GetLayerCount() - 1);
    EXPECT_EQ(top, editor->GetAboutPage());
    std::vector<uint32_t> shown = Grab(child, w, h);
    WriteScreenshot("editor_about_page.png", w, h, shown);

    // Outside the picture the edit page shows through, darkened by black of alpha 144.
    const int outside[][2] = {{100, 100}, {1750, 1100}, {300, 1150}};
    for (const auto& p : outside)
    {
        const uint32_t was = at(before, p[0], p[1]);
        const uint32_t now = at(shown, p[0], p[1]);
        for (int shift : {0, 8, 16})
        {
            const int expected = static_cast<int>(((was >> shift) & 0xFF) * (255 - 144) / 255.0 + 0.5);
            EXPECT_NEAR(static_cast<int>((now >> shift) & 0xFF), expected, 3) << p[0] << "," << p[1];
        }
    }
    // Inside, the picture stands opaque: its pixels are not the darkened page.
    int differing = 0;
    for (int ly = 300; ly < 900; ly += 60)
        for (int lx = 500; lx < 1350; lx += 85)
        {
            const uint32_t was = at(before, lx, ly);
            const uint32_t now = at(shown, lx, ly);
            const int darkened = static_cast<int>((was & 0xFF) * 111 / 255);
            differing += std::abs(static_cast<int>(now & 0xFF) - darkened) > 6 ? 1 : 0;
        }
    EXPECT_GT(differing, 30);

    // A right click changes nothing (no menu of the page below opens); a
    // left click closes it.
    {
        brevilon::test::ScriptedMenuTracker menus;
        Click(child, 900, 600, 3);
        Idle(3);
        EXPECT_EQ(menus.tracked, 0) << "the right click reached the page below";
    }
    EXPECT_NE(editor->GetAboutPage(), nullptr);
    EXPECT_TRUE(editor->IsAboutPageRequested());
    bool closed = false;
    for (int attempt = 0; attempt < 3 && !closed; ++attempt)
    {
        Click(child, 900, 600, 1);
        closed = IdleUntil([&] { return editor->GetAboutPage() == nullptr; });
    }
    ASSERT_TRUE(closed);
    Idle(2);
    const std::vector<uint32_t> after = Grab(child, w, h);
    EXPECT_EQ(at(after, 100, 100), at(before, 100, 100));
    plugin->host.Dispatch(effEditClose);
}

TEST_F(EditorScreen, PagesStackInOrderAndAReopenedEditorShowsThePageItHad)
{
    OpenEditor();
    Idle();
    editor->SetPage(1, false);
    editor->RequestAboutPage(true);
    editor->RequestToolTip(kParamProgram, kParam);
    Idle(2);
    ASSERT_NE(editor->GetGlobalPage(), nullptr);
    ASSERT_NE(editor->GetAboutPage(), nullptr);
    std::vector<CTgxWindowLayer*> order;
    for (int i = 0; i < editor->GetLayerCount(); ++i)
        if (editor->GetLayer(i) != editor->GetRootLayer())
            order.push_back(editor->GetLayer(i));
    const std::vector<CTgxWindowLayer*> expected = {editor->GetEditPage(), editor->GetGlobalPage(),
                                                    editor->GetToolTip(), editor->GetAboutPage()};
    EXPECT_EQ(order, expected);
    // The about page cleared the tool tip's shown flag as it drew.
    EXPECT_FALSE(editor->IsToolTipShown());

    // The plugin's message boxes belong to the editor's window while it is open.
    {
        brevilon::test::ScriptedMessageBox boxes;
        EXPECT_EQ(plugin->Plugin().EditorLink().ShowMessageBox("text", "caption", kTgxMbOk, kTgxMbIconInformation),
                  kTgxMbResultOk);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].owner, static_cast<const CTgxWindow*>(editor));
    }

    plugin->host.Dispatch(effEditClose);
    OpenEditor();
    Idle(2);
    EXPECT_NE(editor->GetGlobalPage(), nullptr);
    EXPECT_EQ(editor->GetAboutPage(), nullptr);
    EXPECT_EQ(editor->GetCurrentPage(), 1);
    editor->SetPage(0, false);
    Idle(2);
    EXPECT_EQ(editor->GetGlobalPage(), nullptr);
    plugin->host.Dispatch(effEditClose);
}

TEST_F(EditorScreen, TheToolTipShowsBesideItsControlAndFadesOut)
{
    plugin->Plugin().SetGlobalParamStep(kParamOption, 2, 1);  // "Tool Tip Fade-Out" on
    const ::Window child = OpenEditor();
    int w = 0;
    int h = 0;
    WindowSize(&w, &h);
    Idle(2);
    editor->RequestToolTip(kParamProgram, kParam);
    editor->SetToolTipPosition(1840, 300);
    Idle(2);
    CVQ6LayerToolTip* tip = editor->GetToolTip();
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(tip->IsVisible());
    EXPECT_EQ(tip->m_iFadeMode, 1);
    char name[64];
    plugin->Plugin().GetParamName(kParamProgram, kParam, name, sizeof name);
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    EXPECT_EQ(std::string(tip->GetLine(0)), upper);
    const std::string value = tip->GetLine(1);
    ASSERT_FALSE(value.empty());
    // A value shorter than the name stands right-aligned under it.
    EXPECT_GE(value.size(), upper.size());
    EXPECT_EQ(value.back() != ' ', true);
    // Kept inside the page on the right.
    EXPECT_EQ(tip->GetRect().left + tip->GetMeasuredWidth(), 1854);
    EXPECT_EQ(tip->GetRect().top, 300);
    editor->RedrawAll(true);
    WriteScreenshot("editor_tool_tip.png", w, h, Grab(child, w, h));

    // The host moves the parameter: the value line follows.
    plugin->host.SetParameter(kParam, 0.9f);
    Idle();
    char text[64];
    plugin->Plugin().FormatParam(kParamProgram, kParam, text, sizeof text);
    EXPECT_NE(std::string(tip->GetLine(1)).find(text), std::string::npos);

    // Hidden by request: it fades over 21 ticks, then goes.
    editor->RequestToolTip(-1, -1);
    int ticks = 0;
    float lowest = 1.0f;
    while (tip->IsVisible() && ticks < 100)
    {
        Idle();
        ++ticks;
        if (tip->IsVisible())
            lowest = std::min(lowest, tip->m_fOpacity);
    }
    EXPECT_EQ(ticks, 22);  // the tick that reads the request, then 21 of the fade
    EXPECT_LT(lowest, 0.05f);
    EXPECT_EQ(tip->m_fOpacity, 1.0f);

    // Requests of types outside -1..8 are ignored.
    editor->RequestToolTip(9, 0);
    editor->RequestToolTip(-2, 0);
    Idle(2);
    EXPECT_FALSE(tip->IsVisible());
    // Each on its own, too: a shown tip stays as it is.
    editor->RequestToolTip(kParamProgram, kParam);
    Idle(2);
    ASSERT_TRUE(tip->IsVisible());
    const std::string shown = tip->GetLine(0);
    for (const int type : {9, -2})
    {
        editor->RequestToolTip(type, 0);
        Idle(2);
        EXPECT_TRUE(tip->IsVisible()) << type;
        EXPECT_EQ(tip->GetLine(0), shown) << type;
    }
    plugin->host.Dispatch(effEditClose);
}

TEST_F(EditorScreen, OpeningAndClosingAgainAndAgainLeaksNothing)
{
    auto cycle = [&] {
        OpenEditor(true);
        Idle(5);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Idle();
        plugin->host.Dispatch(effEditClose);
    };
    cycle();
    const int threads = CountEntries("/proc/self/task");
    const int files = CountEntries("/proc/self/fd");
    for (int i = 0; i < 15; ++i)
        cycle();
    EXPECT_EQ(CountEntries("/proc/self/task"), threads);
    EXPECT_EQ(CountEntries("/proc/self/fd"), files);
    EXPECT_TRUE(Children(parent).empty());
    EXPECT_FALSE(editor->IsIdleThreadRunning());
}

// The library as a host loads it carries its editor.
TEST_F(EditorScreen, TheLibraryOpensItsEditorInAHostWindow)
{
    brevilon::test::Vst2Host host;
    ASSERT_TRUE(host.Load(BREVILON_PLUGIN_LIBRARY)) << host.LoadError();
    host.Open();
    EXPECT_NE(host.Effect()->flags & effFlagsHasEditor, 0);
    ERect* rect = nullptr;
    ASSERT_EQ(host.Dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    const int w = rect->right - rect->left;
    const int h = rect->bottom - rect->top;
    EXPECT_EQ(w, static_cast<int>(1854 * CVQ6VstEditor::ViewScaleOf(2)));
    const ::Window window = MakeHostWindow(40, 40, w, h);
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_EQ(host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(window)), 1);
        const std::vector<::Window> children = Children(window);
        ASSERT_EQ(children.size(), 1u);
        std::vector<uint32_t> pixels;
        bool painted = false;
        for (int i = 0; i < 3000 && !painted; ++i)
        {
            host.Dispatch(effEditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (i % 50 == 49)
            {
                pixels = Grab(children[0], w, h);
                painted = DistinctColours(pixels) > 20;
            }
        }
        EXPECT_TRUE(painted) << "round " << round;
        if (round == 0)
            WriteScreenshot("editor_library_open.png", w, h, pixels);
        host.Dispatch(effEditClose);
        EXPECT_TRUE(Children(window).empty());
    }
    host.Close();
}

}  // namespace
