// The synthesizer's controls on a real X server, drawn from the product's
// skin art in an editor window at 1x (view scale 0.5) and 2x (1.0): XTest
// presses on the keyboard play notes and glide, the lit key reaches the
// screen, a drag turns a knob by the pointer's travel, a click gives a knob
// the key focus and the arrow keys then step it, a switch and the chord
// keyboard report their presses. The sheet is written to build/screenshots
// at both scales for a person to judge.

// The fixture first: it includes gtest before Xlib.
#include "tests/x11/x11_editor_fixture.h"

#include <X11/keysym.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sys/stat.h>

#include "editor/keyboard_controls.h"
#include "editor/skin_bitmap_set.h"
#include "editor/synth_controls.h"
#include "editor/text_controls.h"
#include "tests/framework/png_writer.h"

using namespace brevilon::test;
using namespace trov::z7163;
using namespace VQ6;

namespace {

// The sheet's logical size; Open multiplies it by the view scale, so the window is 800 by 205
// pixels at 0.5 and 1600 by 410 at 1.0.
constexpr int kSheetW = 1600;
constexpr int kSheetH = 410;
constexpr uint32_t kPanel = 0xFF1D2128u;

// Where the controls sit on the sheet (logical pixels).
constexpr TgxPoint kKnobAt{20, 20};
constexpr TgxPoint kFocusKnobAt{140, 20};
constexpr TgxPoint kSwitchAt{592, 25};
constexpr TgxPoint kChordAt{1000, 130};
constexpr TgxPoint kKeyboardAt{20, 240};
// The keyboard's lowest note: key n plays note 21 + n, so key 39 is note 60, the C4 that Go plays.
constexpr int kKeyboardBase = 21;

// A page in miniature: applies what its controls report, as the pages do,
// and writes each report down ("kbd Press 60").
class SheetPage : public CTgxControlListener
{
public:
    // Filled by Add; operator[] in the handlers gives an empty name to a control that Add never
    // registered.
    std::map<const CTgxControl*, std::string> names;
    std::vector<std::string> events;

    // Hands back the reports so far and leaves the list empty; Until and Go drain it this way
    // between gestures.
    std::vector<std::string> Take() { return std::exchange(events, {}); }

    // Records each report and then applies it as a page would. A keyboard value goes back
    // unchanged, press flag included. A switch press flips its state between 0 and 1. A chord
    // press passes the plain note back. For any other control, only non-press values are set back,
    // so a knob's press report never moves it.
    void OnValueChanged(CTgxControl* c, int32_t value) override
    {
        const std::string& name = names[c];
        const bool press = (value & kTgxPressBit) != 0;
        // Clears bit 31 to leave the number alone. For example, 60 sent with the press flag is
        // recorded as "kbd Press 60".
        const int32_t plain = value & INT32_MAX;
        events.push_back(name + (press ? " Press " : " Value ") + std::to_string(plain));
        // The branches are tried in this order. The keyboard's branch takes presses and releases
        // alike, which is why a released key reports "Value" and darkens.
        if (name == "kbd")
            c->SetValue(value, true);  // lights or darkens the key
        else if (name == "switch" && press)
            c->SetValue(plain ? 0 : 1, true);
        else if (name == "chord" && press)
            c->SetValue(plain, true);  // toggles the note
        else if (!press)
            c->SetValue(plain, true);
    }
    // The edit brackets around a gesture; Go expects Begin first and End last in every sequence it
    // checks.
    void OnBeginEdit(CTgxControl* c) override { events.push_back(names[c] + " Begin"); }
    void OnEndEdit(CTgxControl* c) override { events.push_back(names[c] + " End"); }
};

// An editor whose one layer is the sheet of controls.
class ControlSheetEditor : public CTgxVstEditor
{
public:
    ControlSheetEditor(AudioEffect* effect, VQ6SkinBitmapSet* skins) : CTgxVstEditor(effect), skins_(skins)
    {
        SetSize(kSheetW, kSheetH, 1.0f);
        SetUseIdleThread(false);
        // The panel bitmap is a solid sheet of kPanel. Backed points every control's background at
        // it, so each control repaints over the same colour as the layer beneath.
        SetPixels(panel_, kSheetW, kSheetH, std::vector<uint32_t>(size_t(kSheetW) * kSheetH, kPanel));
    }
    ~ControlSheetEditor() override { close(); }

    // The layer must exist before Build, because Add puts each control into it. The layer is
    // filled with the panel colour first, and is shown only once every control is in place.
    bool CreateRootLayer() override
    {
        if (!CTgxVstEditor::CreateRootLayer() || !layer.Create(0, 0, kSheetW, kSheetH, this))
            return false;
        CTgxOffscreenContext* image = layer.GetImage();
        image->SetFillColour(kPanel);
        image->FillRect(0, 0, kSheetW, kSheetH);
        Build();
        layer.Show(false);
        return true;
    }
    // The controls are destroyed before the layer that holds them, and the base class's layers
    // after both.
    void DestroyLayers() override
    {
        for (CTgxControl* c : controls)
            c->Destroy();
        layer.Destroy();
        CTgxVstEditor::DestroyLayers();
    }
    // Each control is given its idle step, and then the dirty areas are flushed; without the
    // flush, a lit key or a turned knob would not reach the X window that PixelAt grabs.
    void OnIdle() override
    {
        for (CTgxControl* c : controls)
            c->Idle(16);
        FlushDirtyRects();
    }

    // Returns a pointer into the shared skin set, looked up by the skin id.
    CTgxBmp* Skin(int32_t id) { return &skins_->bitmaps[id]; }

    CTgxWindowLayer layer;
    SheetPage page;
    // Every control in the order Add saw it; the idle and destroy loops walk this list.
    std::vector<CTgxControl*> controls;
    CVQ6CtrlKnob knob, focusKnob, smallKnob;
    CVQ6CtrlSelectKnob select4, select5;
    CVQ6CtrlSwitch yellowSwitch, beigeSwitch;
    CVQ6CtrlSlideSwitch slide;
    CVQ6CtrlLed led2, led2Off, led8;
    CVQ6CtrlButton whiteButton, blackButton, labelButton;
    CVQ6CtrlTextSwitch category;
    CVQ6CtrlCCDisplay ccBox;
    CVQ6CtrlEditText field;
    CVQ6CtrlChordMemoryKeyboard chord;
    CVQ6CtrlKeyboard keyboard;

private:
    // Gives the control the page as its listener and a name for the reports, then puts it in the
    // layer. The starting value is set before the control is shown, and the control is recorded
    // for idle and teardown.
    void Add(CTgxControl* c, const char* name, int32_t value)
    {
        c->m_pListener = &page;
        page.names[c] = name;
        layer.AddControl(c, false);
        c->SetValue(value, false);
        c->Show(true);
        controls.push_back(c);
    }
    // Places a control and takes its background from the panel at the same point, so the
    // background lines up with what lies under the control.
    template <class P>
    void Backed(P& p, int32_t x, int32_t y)
    {
        p.x = x;
        p.y = y;
        p.background = &panel_;
        p.bgX = x;
        p.bgY = y;
    }
    // One parameter struct per kind is reused: between controls, only the position, strip and
    // count fields change before the next Create.
    void Build()
    {
        TgxKnobParam kp;
        kp.frames = 99;
        // The knobs range over 0..100. The large knob starts at 50, and Go's drag expects 50 +
        // 20/s from that start.
        kp.max = 100;
        auto makeKnob = [&](CVQ6CtrlKnob& k, int32_t skin, TgxPoint at, const char* name, int32_t value) {
            Backed(kp, at.x, at.y);
            kp.strip = Skin(skin);
            EXPECT_TRUE(k.Create(&kp, 'knob', 0));
            Add(&k, name, value);
        };
        makeKnob(knob, kSkinLargeWhiteKnob, kKnobAt, "knob", 50);
        makeKnob(focusKnob, kSkinLargeBeigeKnob, kFocusKnobAt, "focus", 50);
        // Only this knob takes the key focus on a click; Go's arrow-key step and the 2x focus
        // bracket rely on it.
        focusKnob.m_bKeyFocusOnClick = 1;
        makeKnob(smallKnob, kSkinSmallBeigeKnob, {260, 34}, "small", 80);

        TgxSelectKnobParam sp;
        sp.pixelsPerStep = 20;
        sp.startDeg = 135.0f;
        sp.sweepDeg = -90.0f;
        Backed(sp, 352, 20);
        sp.strip = Skin(kSkinSelectKnobBeige4);
        sp.positions = 4;
        EXPECT_TRUE(select4.Create(&sp, 'slkb', 0));
        Add(&select4, "select4", 2);
        Backed(sp, 472, 20);
        sp.strip = Skin(kSkinSelectKnobGray5);
        sp.positions = 5;
        EXPECT_TRUE(select5.Create(&sp, 'slkb', 1));
        Add(&select5, "select5", 4);

        TgxSwitchParam swp;
        swp.states = 2;
        Backed(swp, kSwitchAt.x, kSwitchAt.y);
        swp.strip = Skin(kSkinSwitchYellow);
        EXPECT_TRUE(yellowSwitch.Create(&swp, 'swtc', 0));
        // The yellow switch starts at 0, so Go's click reports "switch Press 0" and the page turns
        // it to 1.
        Add(&yellowSwitch, "switch", 0);
        Backed(swp, 668, 25);
        swp.strip = Skin(kSkinSwitchBeige);
        EXPECT_TRUE(beigeSwitch.Create(&swp, 'swtc', 1));
        Add(&beigeSwitch, "beige", 1);

        TgxSlideSwitchParam slp;
        Backed(slp, 744, 27);
        slp.strip = Skin(kSkinSlideSwitch3);
        slp.positions = 3;
        EXPECT_TRUE(slide.Create(&slp, 'slsw', 0));
        Add(&slide, "slide", 1);

        TgxLedParam lp;
        lp.frames = 4;
        lp.strip = Skin(kSkinLedRedBlue2);
        Backed(lp, 812, 55);
        EXPECT_TRUE(led2.Create(&lp, 'led ', 0));
        Add(&led2, "led", 1);
        Backed(lp, 860, 55);
        EXPECT_TRUE(led2Off.Create(&lp, 'led ', 1));
        Add(&led2Off, "led off", 0);
        // The eight-colour LED strip reuses the same struct with more frames.
        lp.frames = 16;
        lp.strip = Skin(kSkinLedRedBlue8);
        Backed(lp, 914, 53);
        EXPECT_TRUE(led8.Create(&lp, 'led ', 2));
        Add(&led8, "led8", 5);

        TgxButtonParam bp;
        bp.states = 2;
        bp.strip = Skin(kSkinButtonWhiteLed);
        Backed(bp, 958, 34);
        EXPECT_TRUE(whiteButton.Create(&bp, 'bttn', 0));
        Add(&whiteButton, "white", 1);
        bp.strip = Skin(kSkinButtonBlackLed);
        Backed(bp, 1048, 34);
        EXPECT_TRUE(blackButton.Create(&bp, 'bttn', 1));
        Add(&blackButton, "black", 0);
        bp.strip = Skin(kSkinButtonCategory);
        Backed(bp, 392, 150);
        EXPECT_TRUE(labelButton.Create(&bp, 'bttn', 2));
        labelButton.m_label = "Init Program";
        labelButton.m_labelColour = 0xFFC7DAEEu;
        labelButton.m_fLabelX = 12.0f;
        labelButton.m_fFontSize = 22.0f;
        Add(&labelButton, "label", 0);

        VQ6TextSwitchParam tp;
        tp.states = 2;
        tp.strip = Skin(kSkinButtonCategory);
        Backed(tp, 20, 150);
        tp.label = "Synth Lead";
        tp.labelColour = 0xFFC7DAEEu;
        tp.highlightColour = 0xFFFFC040u;
        EXPECT_TRUE(category.Create(&tp, 'txsw', 0));
        category.m_labelFont = "Arial";
        category.m_fLabelSize = 22.0f;
        Add(&category, "category", 1);

        VQ6CCDisplayParam cp;
        cp.glyphs = Skin(kSkinFontCc);
        Backed(cp, 764, 153);
        cp.characters = 3;
        cp.borderColour = 0xFF8FA3B8u;
        cp.normalFill = 0xFF262C35u;
        cp.blinkFill = 0xFFB03A2Eu;
        EXPECT_TRUE(ccBox.Create(&cp, 'lern', 0));
        ccBox.SetText("74", false);
        Add(&ccBox, "cc", 1);

        TgxCharEditTextParam ep;
        ep.x = 840;
        ep.y = 150;
        ep.pBmpChar = Skin(kSkinFontWhite);
        ep.pBackground = &panel_;
        ep.bgX = 840;
        ep.bgY = 150;
        ep.columns = 8;
        ep.max = 1000;
        ep.backgroundColour = 0xFF101318u;
        ep.textColour = 0xFFC7DAEEu;
        ep.dragSensitivity = 1.0f;
        ep.fineDragSensitivity = 0.1f;
        EXPECT_TRUE(field.Create(&ep, 'edtx', 0));
        // The shown text and the value of 440 are set separately; the value lies within max 1000.
        field.SetText("440.0 Hz", false);
        field.m_iFrameStyle = 1;
        field.m_iCornerUnits = 2;
        field.m_iFrameLeft = field.m_iFrameTop = -3;
        field.m_iFrameRight = field.m_iFrameBottom = 3;
        Add(&field, "field", 440);

        VQ6ChordKeyboardParam chp;
        chp.x = kChordAt.x;
        chp.y = kChordAt.y;
        chp.keys = Skin(kSkinChordMemoryKeyboard);
        chp.highlightColour = 0xC040A0FFu;
        EXPECT_TRUE(chord.Create(&chp, 'cdmr', 0));
        // The chord starts on 52, with 55 and 59 toggled on after it. Go's press on 52 therefore
        // turns that note off, and the test then turns it back on.
        chord.SetBaseNote(48);
        Add(&chord, "chord", 52);
        chord.ToggleNote(55, false);
        chord.ToggleNote(59, false);

        TgxKeyboardParam kbp;
        kbp.x = kKeyboardAt.x;
        kbp.y = kKeyboardAt.y;
        kbp.m_pBmpKeys = Skin(kSkinControllerKeyboard);
        kbp.segments = KeyboardSegments().data();
        kbp.segmentCount = kKeyboardWhiteKeys;
        kbp.notes = KeyboardNotes().data();
        kbp.noteCount = kKeyboardKeys;
        kbp.baseNote = kKeyboardBase;
        EXPECT_TRUE(keyboard.Create(&kbp, 'kbd ', 0));
        // Keys 48, 52, 55 and 58 start held, so the sheet shows lit keys. C4 (60) is not among
        // them, which the first check of Go relies on.
        Add(&keyboard, "kbd", 48 | kTgxPressBit);
        keyboard.SetValue(52 | kTgxPressBit, false);
        keyboard.SetValue(55 | kTgxPressBit, false);
        keyboard.SetValue(58 | kTgxPressBit, false);
    }

    VQ6SkinBitmapSet* skins_;
    CTgxBmp panel_;
};

// Creates the screenshot folder; an error from an existing folder is ignored. The grab has no
// alpha, so each pixel is made opaque before the PNG is encoded and written as binary.
void WriteShot(const std::string& name, int w, int h, const std::vector<uint32_t>& rgb)
{
    mkdir(BREVILON_SCREENSHOT_DIR, 0755);
    std::vector<uint32_t> argb(rgb.size());
    std::transform(rgb.begin(), rgb.end(), argb.begin(), [](uint32_t p) { return p | 0xFF000000u; });
    const std::vector<uint8_t> png = EncodeRgbaPng(w, h, argb);
    std::ofstream(std::string(BREVILON_SCREENSHOT_DIR) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

bool Has(const std::vector<std::string>& events, const std::string& e)
{
    return std::find(events.begin(), events.end(), e) != events.end();
}

// Bluish: the keyboard picture lights a key in blue.
bool Lit(uint32_t rgb)
{
    // A pixel counts as lit when blue exceeds red by more than 30. For example, 0x3050A0 has red
    // 48 and blue 160, so it is lit.
    const int r = int(rgb >> 16 & 0xFF), b = int(rgb & 0xFF);
    return b > r + 30;
}

class X11EditorControls : public X11Fixture
{
protected:
    void SetUp() override
    {
        X11Fixture::SetUp();
        // A fatal failure in the base set-up stops here, before the skins are taken.
        if (HasFatalFailure())
            return;
        skins = AcquireSkinBitmaps();
        ASSERT_NE(skins, nullptr) << "the test carries the product's art";
        // The host window is larger than the 1600 by 410 sheet at either scale.
        host = MakeHostWindow(0, 0, 1700, 500);
    }
    void TearDown() override
    {
        // The skins are released only if SetUp acquired them.
        if (skins)
            ReleaseSkinBitmaps();
        X11Fixture::TearDown();
    }

    // Opens the sheet at the scale; the editor's window is `child`.
    std::unique_ptr<ControlSheetEditor> Open(float scale)
    {
        // The editor opens in the host, and the host's first child is taken as its window. The
        // test then idles until the X window has the scaled size, because the view scale is
        // applied after open.
        auto editor = std::make_unique<ControlSheetEditor>(&effect, skins);
        EXPECT_TRUE(editor->open(reinterpret_cast<void*>(host)));
        editor->SetScale(scale);
        child = Children(host).at(0);
        w = static_cast<int>(kSheetW * scale);
        h = static_cast<int>(kSheetH * scale);
        this->scale = scale;
        XWindowAttributes attributes;
        EXPECT_TRUE(IdleUntil(*editor, [&] {
            XGetWindowAttributes(dpy, child, &attributes);
            return attributes.width == w && attributes.height == h;
        }));
        editor->RedrawAll(true);
        return editor;
    }
    // The pointer to a logical point of the sheet.
    void MoveTo(int lx, int ly)
    {
        int sx = 0, sy = 0;
        // Converts a logical point to window pixels with the scale, then to screen coordinates for
        // XTest. Screen -1 means the current screen, and the flush sends the event at once.
        ToScreen(child, static_cast<int>(lx * scale), static_cast<int>(ly * scale), &sx, &sy);
        XTestFakeMotionEvent(dpy, -1, sx, sy, 0);
        XFlush(dpy);
    }
    void Button(bool down)
    {
        // Button 1, the left button, at the current pointer position.
        XTestFakeButtonEvent(dpy, 1, down ? True : False, 0);
        XFlush(dpy);
    }
    // Idles until the page has seen `last`; everything it saw, in order.
    std::vector<std::string> Until(ControlSheetEditor& editor, const std::string& last)
    {
        std::vector<std::string> seen;
        // If IdleUntil gives up, whatever was seen is still returned, so the caller's comparison
        // shows the partial sequence.
        IdleUntil(editor, [&] {
            for (std::string& e : editor.page.Take())
                seen.push_back(std::move(e));
            return Has(seen, last);
        });
        return seen;
    }
    // The screen pixel of a logical point (0xRRGGBB).
    uint32_t PixelAt(int lx, int ly)
    {
        // Grabs the whole window on each call and indexes it row by row in window pixels; an empty
        // grab reads as 0, which is not lit.
        const std::vector<uint32_t> pixels = Grab(child, w, h);
        const int x = static_cast<int>(lx * scale), y = static_cast<int>(ly * scale);
        return pixels.empty() ? 0 : pixels[size_t(y) * w + x];
    }

    // The gestures and the screenshot at one scale.
    void Go(float s, const std::string& shot)
    {
        auto editor = Open(s);
        ASSERT_TRUE(editor);
        ControlSheetEditor& e = *editor;
        // Drops the reports from building and opening the sheet, so each sequence below starts
        // clean.
        e.page.Take();

        // A key of the keyboard: C4 (key 39) is note 60; it lights while held.
        const int c4x = kKeyboardAt.x + 60 + 3 * 210 + 15;
        const int keyY = kKeyboardAt.y + 130;
        ASSERT_FALSE(Lit(PixelAt(c4x, keyY)));
        MoveTo(c4x, keyY);
        Button(true);
        EXPECT_EQ(Until(e, "kbd Press 60"), (std::vector<std::string>{"kbd Begin", "kbd Press 60"}));
        EXPECT_TRUE(IdleUntil(e, [&] { return Lit(PixelAt(c4x, keyY)); })) << "the lit key reaches the screen";
        // Gliding to D4 plays it before C4 ends.
        MoveTo(c4x + 30, keyY);
        Button(false);
        EXPECT_EQ(Until(e, "kbd End"),
                  (std::vector<std::string>{"kbd Press 62", "kbd Value 60", "kbd Value 62", "kbd End"}));
        EXPECT_TRUE(IdleUntil(e, [&] { return !Lit(PixelAt(c4x, keyY)) && !Lit(PixelAt(c4x + 30, keyY)); }));

        // A knob follows the pointer's travel: one value step per logical pixel.
        const int kx = kKnobAt.x + 50, ky = kKnobAt.y + 50;
        MoveTo(kx, ky);
        Button(true);
        // Each step moves the pointer 5/s logical pixels, which is 5 window pixels at either
        // scale. The total travel is 20 window pixels: 40 logical at 0.5 (value 90) or 20 at 1.0
        // (value 70).
        for (int i = 1; i <= 4; ++i)
            MoveTo(kx, ky - static_cast<int>(5 * i / s));
        Button(false);
        const std::vector<std::string> drag = Until(e, "knob End");
        ASSERT_GE(drag.size(), 3u);
        EXPECT_EQ(drag.front(), "knob Begin");
        // The knob's first report is the value the drag starts from.
        EXPECT_EQ(drag[1], "knob Value 50");
        EXPECT_EQ(drag[drag.size() - 2], "knob Value " + std::to_string(50 + static_cast<int>(20 / s)));
        EXPECT_EQ(e.knob.GetValue(), 50 + static_cast<int>(20 / s));

        // A click gives the key-focusable knob the key focus; the arrows step it.
        MoveTo(kFocusKnobAt.x + 50, kFocusKnobAt.y + 50);
        Button(true);
        Button(false);
        Until(e, "focus End");
        ASSERT_TRUE(e.focusKnob.HasKeyFocus());
        // The Up key is sent only after the X server has given the editor's window the input
        // focus; otherwise the key would go elsewhere.
        ASSERT_TRUE(IdleUntil(e, [&] {
            ::Window focused = 0;
            int revert = 0;
            XGetInputFocus(dpy, &focused, &revert);
            return focused == child;
        }));
        const KeyCode up = XKeysymToKeycode(dpy, XK_Up);
        XTestFakeKeyEvent(dpy, up, True, 0);
        XTestFakeKeyEvent(dpy, up, False, 0);
        XFlush(dpy);
        // One Up step moves this knob from 50 to 60.
        EXPECT_TRUE(Has(Until(e, "focus Value 60"), "focus Value 60"));
        EXPECT_EQ(e.focusKnob.GetValue(), 60);

        // A switch press: the page toggles it.
        MoveTo(kSwitchAt.x + 28, kSwitchAt.y + 45);
        Button(true);
        Button(false);
        EXPECT_EQ(Until(e, "switch End"),
                  (std::vector<std::string>{"switch Begin", "switch Press 0", "switch Value 1", "switch End"}));
        EXPECT_EQ(e.yellowSwitch.GetValue(), 1);

        // The chord keyboard reports the note under the pointer.
        MoveTo(kChordAt.x + 52, kChordAt.y + 60);  // the third white key: E
        Button(true);
        Button(false);
        EXPECT_EQ(Until(e, "chord End"), (std::vector<std::string>{"chord Begin", "chord Press 52", "chord End"}));
        EXPECT_FALSE(e.chord.IsNoteOn(52)) << "the page toggled it off";
        e.chord.ToggleNote(52, true);

        // One control takes the key focus, so that the sheet shows its
        // bracket: the value field's tinted one at 1x, the knob's at 2x.
        CTgxControl& focused = s < 1.0f ? static_cast<CTgxControl&>(e.field) : e.focusKnob;
        const std::string name = s < 1.0f ? "field" : "focus";
        MoveTo((focused.m_rect.left + focused.m_rect.right) / 2, (focused.m_rect.top + focused.m_rect.bottom) / 2);
        Button(true);
        Button(false);
        // A field's press reports no value; a knob's the value it starts from.
        const std::vector<std::string> press =
            s < 1.0f ? std::vector<std::string>{"field Begin", "field End"}
                     : std::vector<std::string>{"focus Begin", "focus Value 60", "focus End"};
        EXPECT_EQ(Until(e, name + " End"), press);
        EXPECT_TRUE(focused.HasKeyFocus());

        // The sheet as it stands.
        IdleUntil(e, [] { return true; });
        e.RedrawAll(true);
        const std::vector<uint32_t> pixels = Grab(child, w, h);
        // A short grab would leave the PNG unwritten.
        ASSERT_EQ(pixels.size(), size_t(w) * h);
        WriteShot(shot, w, h, pixels);
        // The redraw and the grab must give the page no reports.
        EXPECT_EQ(e.page.Take(), std::vector<std::string>{});
    }

    VQ6SkinBitmapSet* skins = nullptr;
    ::Window host = 0;
    ::Window child = 0;
    // The window's size in pixels at the current scale, set by Open and used by PixelAt.
    int w = 0, h = 0;
    float scale = 1.0f;
};

TEST_F(X11EditorControls, PlayDragAndStepAt1x)
{
    // View scale 0.5 draws the sheet at half its logical size.
    Go(0.5f, "editor_controls_1x.png");
}

TEST_F(X11EditorControls, PlayDragAndStepAt2x)
{
    Go(1.0f, "editor_controls_2x.png");
}

}  // namespace

