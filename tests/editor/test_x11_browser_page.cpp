// The program browser page on a real X server at view scale 0.5 over a
// fixture library of 40 sounds: an XTest click on a program row loads that
// sound and lights the row on screen, a click on the scroll bar's lower arrow
// and a wheel notch each scroll the program list by one line, and the page is
// written to build/screenshots for a person to judge.

// The fixture first: it includes gtest before Xlib.
#include "tests/x11/x11_editor_fixture.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "editor/VQ6LayerBrowser.h"
#include "editor/browser_layer_callback.h"
#include "plugin/VQ6ProgramTags.h"
#include "plugin/VQ6SoundLibrary.h"
#include "tests/framework/png_writer.h"

using namespace brevilon::test;
using namespace trov::z7163;

namespace {

// Page size in unscaled page units; at kScale the X window is 927 by 530 pixels, and Open waits
// for exactly that size.
constexpr int kPageW = 1854;
constexpr int kPageH = 1060;
constexpr float kScale = 0.5f;

class FixtureLibrary : public SoundDatasource
{
public:
    // Builds 40 sounds over three banks by i % 3, with every i where i % 7 == 6 untagged (-1) and
    // the rest tagged i % 13; sound 9, for example, is "Warm 10" in bank 0 with tag 9. Each index
    // is also added to kListAll, so the program list holds 40 rows.
    FixtureLibrary()
    {
        bankNames = {"Factory", "Pads", "User"};
        const char* words[] = {"Glass", "Warm", "Dark", "Bright", "Soft", "Wide", "Deep", "Airy"};
        for (int i = 0; i < 40; ++i)
        {
            SoundItem s;
            s.index = i;
            s.bank = i % 3;
            s.tag = i % 7 == 6 ? -1 : i % 13;
            s.name = std::string(words[i % 8]).append(" ").append(std::to_string(i + 1));
            s.info1 = "Brevilon";
            sounds.push_back(s);
            lists[kListAll].Add(i);
        }
        // One SoundTag for each program tag the plugin defines, in its order.
        for (int p = 0; p < VQ6::GetProgramTagCount(); ++p)
            tags.push_back(SoundTag{VQ6::GetProgramTagLongName(p), VQ6::GetProgramTagShortName(p), VQ6::GetProgramTagId(p)});
    }
};

// One object serves all four provider roles that the page's Create takes. SelectSound only records
// the index, so the test reads current to see whether a click loaded a sound. current starts at 2,
// which the test expects as the first selected row.
class Providers : public QBSoundProvider, public QBSoundListProvider, public QBAuditionPlayerProvider,
                  public VQ6::BrowserLayerCallback
{
public:
    int32_t GetCurrentSound() override { return current; }
    void SelectSound(int32_t index) override { current = index; }
    SoundDatasource* GetSoundList() override { return &library; }
    AuditionPlayer* GetAuditionPlayer() override { return nullptr; }
    void OnBrowserClose() override { ++closes; }
    // Matches the scale the test uses to turn page points into window pixels.
    float GetViewScale() const override { return kScale; }

    FixtureLibrary library;
    int32_t current = 2;
    int closes = 0;
};

// An editor whose one layer is the browser page.
class BrowserEditor : public CTgxVstEditor
{
public:
    BrowserEditor(AudioEffect* effect, Providers* providers) : CTgxVstEditor(effect), providers_(providers)
    {
        // The editor is sized in page units at scale 1; Open applies kScale afterwards. With the
        // idle thread off, the test drives every tick itself through IdleUntil and idle().
        SetSize(kPageW, kPageH, 1.0f);
        SetUseIdleThread(false);
    }
    ~BrowserEditor() override { close(); }

    bool CreateRootLayer() override
    {
        // The page is created only after the root layer exists; a failure of either makes open
        // fail.
        if (!CTgxVstEditor::CreateRootLayer() ||
            !page.Create(0, 0, this, providers_, providers_, providers_, providers_))
            return false;
        page.Show(false);
        page.Update(true);
        return true;
    }
    void DestroyLayers() override
    {
        page.Destroy();
        CTgxVstEditor::DestroyLayers();
    }
    // Each tick advances the page, then flushes dirty rects so the X window shows the change that
    // PixelAt reads.
    void OnIdle() override
    {
        page.Idle(16);
        FlushDirtyRects();
    }

    VQ6::CVQ6LayerBrowserProg page;

private:
    Providers* providers_;
};

// Grabbed pixels carry no alpha, so the top byte is forced to 0xFF to give an opaque PNG. A mkdir
// failure, such as when the directory already exists, is ignored.
void WriteShot(const std::string& name, int w, int h, const std::vector<uint32_t>& rgb)
{
    mkdir(BREVILON_SCREENSHOT_DIR, 0755);
    std::vector<uint32_t> argb(rgb.size());
    std::transform(rgb.begin(), rgb.end(), argb.begin(), [](uint32_t p) { return p | 0xFF000000u; });
    const std::vector<uint8_t> png = EncodeRgbaPng(w, h, argb);
    std::ofstream(std::string(BREVILON_SCREENSHOT_DIR) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

class X11BrowserPage : public X11Fixture
{
protected:
    void SetUp() override
    {
        X11Fixture::SetUp();
        if (HasFatalFailure())
            return;
        // The 1000 by 600 host is larger than the 927 by 530 scaled page.
        host = MakeHostWindow(0, 0, 1000, 600);
    }

    // Takes the host's first child as the page window and idles until that window has its scaled
    // size. It then redraws everything so that later grabs see a painted page.
    std::unique_ptr<BrowserEditor> Open()
    {
        auto editor = std::make_unique<BrowserEditor>(&effect, &providers);
        EXPECT_TRUE(editor->open(reinterpret_cast<void*>(host)));
        editor->SetScale(kScale);
        child = Children(host).at(0);
        w = static_cast<int>(kPageW * kScale);
        h = static_cast<int>(kPageH * kScale);
        XWindowAttributes attributes;
        EXPECT_TRUE(IdleUntil(*editor, [&] {
            XGetWindowAttributes(dpy, child, &attributes);
            return attributes.width == w && attributes.height == h;
        }));
        editor->RedrawAll(true);
        return editor;
    }
    // Takes page units: the page point (400, 300) becomes window pixel (200, 150) before it is
    // mapped to the screen.
    void MoveTo(int lx, int ly)
    {
        int sx = 0, sy = 0;
        ToScreen(child, static_cast<int>(lx * kScale), static_cast<int>(ly * kScale), &sx, &sy);
        XTestFakeMotionEvent(dpy, -1, sx, sy, 0);
        XFlush(dpy);
    }
    // Press and release at the current pointer position. In X, button 5 is one wheel notch down.
    void Click(int button = 1)
    {
        XTestFakeButtonEvent(dpy, static_cast<unsigned>(button), True, 0);
        XTestFakeButtonEvent(dpy, static_cast<unsigned>(button), False, 0);
        XFlush(dpy);
    }
    // Grabs the whole window on each call and reads one pixel. An empty grab gives 0, which
    // SelectedFill rejects.
    uint32_t PixelAt(int lx, int ly)
    {
        const std::vector<uint32_t> pixels = Grab(child, w, h);
        const int x = static_cast<int>(lx * kScale), y = static_cast<int>(ly * kScale);
        return pixels.empty() ? 0 : pixels[size_t(y) * w + x];
    }

    Providers providers;
    ::Window host = 0;
    ::Window child = 0;
    int w = 0;
    int h = 0;
};

// The selected row's fill, 0xFF176E72, as the screen shows it (within rounding).
bool SelectedFill(uint32_t rgb)
{
    // Each channel must be within 11 of the fill's component.
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return std::abs(r - 0x17) < 12 && std::abs(g - 0x6E) < 12 && std::abs(b - 0x72) < 12;
}

TEST_F(X11BrowserPage, ClickLoadsASoundAndArrowAndWheelScroll)
{
    auto editor = Open();
    ASSERT_TRUE(editor);
    BrowserEditor& e = *editor;
    CVQ6CtrlList& list = *e.page.GetList(CZ7163LayerBrowser::kProgramList);
    CVQ6CtrlScrollBar& bar = *e.page.GetScrollBar(CZ7163LayerBrowser::kProgramList);
    ASSERT_EQ(list.GetCount(), 40);
    EXPECT_EQ(list.GetFirstSelected(), 2);
    // A maximum of 27 over 40 rows means the list shows 13 rows at once.
    EXPECT_EQ(bar.GetMax(), 40 - 13);

    // Row 5 of the program list, away from its text.
    int x = 0, y = 0;
    ASSERT_TRUE(e.page.GetListRowPoint(CZ7163LayerBrowser::kProgramList, 5, &x, &y));
    // The row is checked unlit first, so the later lit check shows that the click lit it.
    EXPECT_FALSE(SelectedFill(PixelAt(x, y)));
    MoveTo(x, y);
    Click();
    EXPECT_TRUE(IdleUntil(e, [&] { return providers.current == 5; })) << "the click loads the sound";
    EXPECT_EQ(list.GetFirstSelected(), 5);
    EXPECT_TRUE(IdleUntil(e, [&] { return SelectedFill(PixelAt(x, y)); })) << "the row lights on screen";
    EXPECT_EQ(providers.closes, 0);

    // The lower arrow of the program scroll bar: one line.
    const TgxRect& r = bar.m_rect;
    // Five page units above the bar's bottom edge, centred across it: the lower arrow.
    MoveTo(r.left + r.Width() / 2, r.bottom - 5);
    Click();
    EXPECT_TRUE(IdleUntil(e, [&] { return list.GetTopLine() == 1; })) << "the arrow scrolls";
    EXPECT_EQ(bar.GetValue(), 1);

    // A wheel notch towards the user over the list: one more line.
    MoveTo(x, y);
    Click(5);
    EXPECT_TRUE(IdleUntil(e, [&] { return list.GetTopLine() == 2; })) << "the wheel scrolls";
    EXPECT_EQ(bar.GetValue(), 2);
    // Neither scroll changed the loaded sound, which is still the clicked row 5.
    EXPECT_EQ(providers.current, 5) << "scrolling loads nothing";

    // A full redraw, twenty idle ticks and an XSync let the drawing reach the server before the
    // grab.
    e.RedrawAll(true);
    for (int i = 0; i < 20; ++i)
        e.idle();
    XSync(dpy, False);
    WriteShot("browser_page_x0.5.png", w, h, Grab(child, w, h));
}

}  // namespace
