// The synthesizer's editor with what it embeds, opened by the test host into
// a window of the test: each effect slot's editor joins the window at its
// place, shows the common panel, follows the view scale, and leaving (one
// slot, or both on close) keeps the window and its pages as they were; slots
// whose unit has no such editor are passed over. The program browser opens
// over the factory library from the interface state, loads a clicked
// program and closes from its close button. Screenshots in build/screenshots.
#include "tests/editor/editor_screen.h"

#include <filesystem>

#include "editor/VQ6LayerBrowser.h"
#include "editor/VQ6LayerCCMap.h"
#include "editor/VQ6LayerToolTip.h"
#include "editor/synth_controls.h"
#include "editor/text_controls.h"
#include "effects/unit/fx_vst.h"
#include "effects_editor/fx_control_layer.h"
#include "effects_editor/fx_kinetra_layer.h"
#include "effects_editor/fx_vst_editor.h"
#include "framework/TgxDraw.h"
#include "tests/framework/screenshot.h"
#include "plugin/VQ6AuditionPlayer.h"
#include "plugin/VQ6Records.h"

using namespace VQ6;
using namespace VQ6::test;
using trov::z7163::CZ7163FxVstEditor;
using Browser = trov::z7163::CZ7163LayerBrowser;
namespace fs = std::filesystem;

namespace {

int DistinctColours(const std::vector<uint32_t>& pixels, int w, int x0, int y0, int x1, int y1)
{
    std::vector<uint32_t> seen;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            seen.push_back(pixels[static_cast<size_t>(y) * w + x]);
    std::sort(seen.begin(), seen.end());
    return static_cast<int>(std::unique(seen.begin(), seen.end()) - seen.begin());
}

class EditorWithSlots : public EditorScreen
{
protected:
    void SetUp() override
    {
        // The factory library where the plugin looks for it, and the effect
        // units' editors, before the plugin is made.
        fs::create_directories(home.CommonData() / "Trov" / "Brevilon");
        fs::create_directory_symlink(BREVILON_FACTORY_PRESETS_FOLDER,
                                     home.CommonData() / "Trov" / "Brevilon" / "Presets");
        trov::z7163::InstallFxVstEditor();
        EditorScreen::SetUp();
    }
    CZ7163FxVstEditor* Fx(int slot)
    {
        trov::z7163::CZ7163FxVst* unit = plugin->Plugin().GetFxUnit(slot);
        return unit ? dynamic_cast<CZ7163FxVstEditor*>(unit->getEditor()) : nullptr;
    }
    bool PanelsShown()
    {
        return Fx(0)->GetPanel() && Fx(1)->GetPanel() && editor->FindLayer(Fx(0)->GetPanel()) >= 0 &&
               editor->FindLayer(Fx(1)->GetPanel()) >= 0;
    }
};

TEST_F(EditorWithSlots, EffectSlotsShowTheirPanelsAndLeavingKeepsTheWindow)
{
    ASSERT_NE(Fx(0), nullptr);
    ASSERT_NE(Fx(1), nullptr);
    EXPECT_FALSE(Fx(0)->IsAttached());
    const ::Window child = OpenEditor();
    for (int slot = 0; slot < 2; ++slot)
    {
        EXPECT_TRUE(Fx(slot)->IsAttached()) << slot;
        EXPECT_EQ(editor->GetEffectEditor(slot), static_cast<trov::z7163::IFxEmbeddedEditor*>(Fx(slot)));
        EXPECT_EQ(Fx(slot)->GetHostWindow(), static_cast<CTgxWindow*>(editor));
    }
    ASSERT_TRUE(IdleUntil([&] { return PanelsShown(); }));
    for (int slot = 0; slot < 2; ++slot)
    {
        const TgxRect& r = Fx(slot)->GetPanel()->GetRect();
        EXPECT_EQ(r.left, CVQ6VstEditor::kEffectX[slot]) << slot;
        EXPECT_EQ(r.top, CVQ6VstEditor::kEffectY) << slot;
        EXPECT_FLOAT_EQ(Fx(slot)->m_fViewScale, editor->GetViewScale());
    }
    // The view scale reaches them when it changes.
    editor->SetViewScalingIndex(4);
    EXPECT_FLOAT_EQ(Fx(0)->m_fViewScale, CVQ6VstEditor::ViewScaleOf(4));
    EXPECT_FLOAT_EQ(Fx(1)->m_fViewScale, CVQ6VstEditor::ViewScaleOf(4));
    editor->SetViewScalingIndex(2);

    // While the global page covers them the effect editors rest: a type
    // chosen meanwhile reaches the panel once the page has gone.
    editor->SetPage(1, false);
    ASSERT_TRUE(IdleUntil([&] { return editor->GetGlobalPage() != nullptr; }));
    const int32_t compressor = trov::z7163::CZ7163FxVst::EffectTypeToCode(2);
    plugin->Plugin().GetFxUnit(0)->SetEffectType(compressor, true);
    plugin->Render(512);
    Idle(5);
    EXPECT_NE(Fx(0)->GetPanel()->GetTypeCode(), compressor) << "the effect editor idled under the global page";
    editor->SetPage(0, false);
    EXPECT_TRUE(IdleUntil([&] { return Fx(0)->GetPanel() && Fx(0)->GetPanel()->GetTypeCode() == compressor; }));

    int w = 0;
    int h = 0;
    WindowSize(&w, &h);
    XWindowAttributes attributes{};
    ASSERT_TRUE(IdleUntil([&] {
        XGetWindowAttributes(dpy, child, &attributes);
        return attributes.width == w && attributes.height == h;
    }));
    Idle(3);
    editor->RedrawAll(true);
    const float s = editor->GetViewScale();
    const std::vector<uint32_t> shown = Grab(child, w, h);
    WriteScreenshot("editor_effect_slots.png", w, h, shown);
    auto slotArea = [&](const std::vector<uint32_t>& pixels, int slot) {
        const int x0 = static_cast<int>(static_cast<float>(CVQ6VstEditor::kEffectX[slot]) * s);
        const int y0 = static_cast<int>(static_cast<float>(CVQ6VstEditor::kEffectY) * s);
        return DistinctColours(pixels, w, x0, y0, x0 + static_cast<int>(400 * s), y0 + static_cast<int>(170 * s));
    };
    EXPECT_GT(slotArea(shown, 0), 20) << "the common panel of slot 1 is drawn";
    EXPECT_GT(slotArea(shown, 1), 20) << "the common panel of slot 2 is drawn";

    // Slot 2 leaves while the window stays: its panel goes, the rest stays and draws.
    const int layers = editor->GetLayerCount();
    Fx(1)->Detach();
    EXPECT_FALSE(Fx(1)->IsAttached());
    EXPECT_EQ(Fx(1)->GetPanel(), nullptr);
    EXPECT_EQ(editor->GetLayerCount(), layers - 1);
    EXPECT_GE(editor->FindLayer(editor->GetEditPage()), 0);
    EXPECT_GE(editor->FindLayer(Fx(0)->GetPanel()), 0);
    Idle(3);
    editor->RedrawAll(true);
    const std::vector<uint32_t> after = Grab(child, w, h);
    ASSERT_EQ(after.size(), shown.size());
    EXPECT_GT(slotArea(after, 0), 20);
    EXPECT_NE(slotArea(after, 1), slotArea(shown, 1)) << "the edit page shows where the panel was";

    // Closing lets both go and leaves no window behind; reopening brings them back.
    plugin->host.Dispatch(effEditClose);
    EXPECT_FALSE(Fx(0)->IsAttached());
    EXPECT_EQ(Fx(0)->GetPanel(), nullptr);
    EXPECT_TRUE(Children(parent).empty());
    OpenEditor();
    EXPECT_TRUE(Fx(0)->IsAttached());
    EXPECT_TRUE(Fx(1)->IsAttached());
    EXPECT_TRUE(IdleUntil([&] { return PanelsShown(); }));
    plugin->host.Dispatch(effEditClose);
}

TEST_F(EditorWithSlots, SlotsWithoutAnEffectEditorArePassedOver)
{
    trov::z7163::SetFxUnitEditorFactory(nullptr);
    {
        PluginInHost bare;
        trov::z7163::InstallFxVstEditor();
        auto* other = dynamic_cast<SpyEditor*>(bare.Plugin().getEditor());
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other->GetEffectEditor(0), nullptr);
        EXPECT_EQ(other->GetEffectEditor(1), nullptr);
        other->SetUseIdleThread(false);
        ASSERT_EQ(bare.host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 1);
        for (int i = 0; i < 5; ++i)
            bare.host.Dispatch(effEditIdle);
        EXPECT_NE(other->GetEditPage(), nullptr);
        other->SetViewScalingIndex(3);
        other->DisableKeyFocus();
        bare.host.Dispatch(effEditClose);
        EXPECT_TRUE(Children(parent).empty());
    }
    trov::z7163::InstallFxVstEditor();
}

// An effect editor that will not join a window.
class RefusingEditor : public AEffEditor, public trov::z7163::IFxUnitEditor, public trov::z7163::IFxEmbeddedEditor
{
public:
    explicit RefusingEditor(AudioEffect* effect) : AEffEditor(effect) {}
    bool Attach(int32_t, int32_t, void*, CTgxWindowLayer*, CTgxWindow*) override
    {
        ++attempts;
        return false;
    }
    void Detach() override {}
    bool IsAttached() const override { return false; }
    void SetViewScale(float) override {}
    void ShowKeyFocusFrames(bool) override {}
    static inline int attempts = 0;
};

TEST_F(EditorWithSlots, AnEffectEditorThatRefusesFailsTheOpenAndLeavesNoWindow)
{
    trov::z7163::SetFxUnitEditorFactory(
        [](trov::z7163::CZ7163FxVst* unit) -> AEffEditor* { return new RefusingEditor(unit); });
    {
        PluginInHost refused;
        trov::z7163::InstallFxVstEditor();
        auto* other = dynamic_cast<SpyEditor*>(refused.Plugin().getEditor());
        ASSERT_NE(other, nullptr);
        other->SetUseIdleThread(false);
        EXPECT_EQ(refused.host.Dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(parent)), 0);
        EXPECT_EQ(RefusingEditor::attempts, 1);
        EXPECT_TRUE(Children(parent).empty());
        EXPECT_EQ(other->GetEditPage(), nullptr);
        // The plugin and the host go on: idle and close are harmless.
        refused.host.Dispatch(effEditIdle);
        refused.host.Dispatch(effEditClose);
    }
    trov::z7163::InstallFxVstEditor();
}

TEST_F(EditorWithSlots, TheBrowserOpensOverTheFactoryLibraryLoadsAProgramAndCloses)
{
    const ::Window child = OpenEditor();
    Idle(2);
    plugin->Plugin().SetUiState(kUiBrowser, 0, true);
    ASSERT_TRUE(IdleUntil([&] { return editor->GetBrowserPage() != nullptr; }));
    Browser* page = editor->GetBrowserPage();
    EXPECT_TRUE(editor->HasBrowserPage());
    Idle(2);
    EXPECT_EQ(editor->GetLayer(editor->GetLayerCount() - 1), page) << "the browser covers the other pages";

    // The factory library: its banks after the fixed rows, its programs in "All".
    trov::z7163::CVQ6CtrlList* banks = page->GetList(Browser::kBankList);
    ASSERT_GE(banks->GetCount(), 5);
    EXPECT_EQ(std::string(banks->GetItem(4)->text), "Essentials");
    trov::z7163::CVQ6CtrlList* programs = page->GetList(Browser::kProgramList);
    ASSERT_GT(programs->GetCount(), 3);
    EXPECT_EQ(programs->GetCount(), plugin->Plugin().GetSoundList()->GetSoundCount());
    EXPECT_FALSE(page->GetPhraseField()->GetShownText().empty()) << "the player's phrase is named";

    int w = 0;
    int h = 0;
    WindowSize(&w, &h);
    editor->RedrawAll(true);
    const std::vector<uint32_t> shown = Grab(child, w, h);
    WriteScreenshot("editor_browser_factory_library.png", w, h, shown);
    // The lists' ground is opaque: below the bank list's last row every
    // pixel is the panel's colour, nothing of the edit page beneath.
    {
        ASSERT_LT(banks->GetCount(), Browser::kVisibleRows);
        int32_t lx = 0;
        int32_t ly = 0;
        ASSERT_TRUE(page->GetListRowPoint(Browser::kBankList, banks->GetCount() - 1, &lx, &ly));
        const TgxRect list = banks->m_rect;
        const TgxRect at = page->GetRect();
        const float scale = editor->GetViewScale();
        const int top = static_cast<int>(static_cast<float>(at.top + ly + static_cast<int32_t>(banks->m_fCellHeight) / 2 + 4) * scale);
        const int bottom = static_cast<int>(static_cast<float>(at.top + list.bottom - 4) * scale);
        const int left = static_cast<int>(static_cast<float>(at.left + list.left + 4) * scale);
        const int right = static_cast<int>(static_cast<float>(at.left + list.right - 24) * scale);
        ASSERT_LT(top, bottom);
        int other = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if ((shown[static_cast<size_t>(y) * w + x] & 0xFFFFFFu) != (Browser::kPanelColour & 0xFFFFFFu))
                    ++other;
        EXPECT_EQ(other, 0) << "pixels below the last bank row that are not the list's ground";
    }

    // A click on a program row loads that program.
    const int row = programs->GetTopLine() + 2;
    const int32_t wanted = static_cast<const trov::z7163::SoundItem*>(programs->GetItem(row)->userData)->index;
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_TRUE(page->GetListRowPoint(Browser::kProgramList, row, &x, &y));
    bool loaded = false;
    for (int attempt = 0; attempt < 3 && !loaded; ++attempt)
    {
        Click(child, x, y);
        loaded = IdleUntil([&] { return plugin->Plugin().GetCurrentSound() == wanted; });
    }
    EXPECT_TRUE(loaded);
    EXPECT_EQ(programs->GetFirstSelected(), row);

    // The phrase plays from the preview's play button.
    trov::z7163::AuditionPlayer* player = plugin->Plugin().GetAuditionPlayer();
    ASSERT_NE(player, nullptr);
    page->OnValueChanged(page->GetButton(Browser::kButtonPlay), 0);
    EXPECT_TRUE(player->IsPlaying());
    plugin->Plugin().SetUiState(kUiAudition, 1, true);

    // The close button: the page goes at the next tick and the stack is as before;
    // the phrase stops and the edit page's audition button with it.
    int32_t cx = 0;
    int32_t cy = 0;
    ASSERT_TRUE(page->GetControlPosition(Browser::kKindButton, Browser::kButtonClose, &cx, &cy));
    bool closed = false;
    for (int attempt = 0; attempt < 3 && !closed; ++attempt)
    {
        Click(child, cx + 40, cy + 20);
        closed = IdleUntil([&] { return editor->GetBrowserPage() == nullptr; });
    }
    ASSERT_TRUE(closed);
    EXPECT_FALSE(editor->HasBrowserPage());
    EXPECT_EQ(plugin->Plugin().GetUiState(kUiBrowser), -1);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(plugin->Plugin().GetUiState(kUiAudition), 0);
    EXPECT_TRUE(IdleUntil([&] { return PanelsShown(); })) << "the effect slots are back at work";
    plugin->host.Dispatch(effEditClose);
}

// A modulation popup that opens while a knob's tool tip shows: the tip goes,
// and stays above the pages, never under the popup.
TEST_F(EditorWithSlots, AModulationPopupTakesTheToolTipsPlace)
{
    OpenEditor();
    ASSERT_TRUE(IdleUntil([&] { return PanelsShown(); }));
    editor->RequestToolTip(kParamProgram, 18);
    editor->SetToolTipPosition(200, 700);
    ASSERT_TRUE(IdleUntil([&] { return editor->IsToolTipVisible(); }));
    Fx(0)->SetupKinetra(4, 5, 6);
    Fx(0)->OpenKinetra(57, 4, 1);
    ASSERT_TRUE(IdleUntil([&] { return Fx(0)->GetPopup() != nullptr; }));
    Idle(2);
    EXPECT_FALSE(editor->IsToolTipVisible()) << "the tool tip does not stay under the popup";
    EXPECT_GT(editor->FindLayer(editor->GetToolTip()), editor->FindLayer(Fx(0)->GetPopup()));
    plugin->host.Dispatch(effEditClose);
}

// ---------------------------------------------------------------- contact sheet

// One screen of the sheet: its caption and its pixels.
struct Shot
{
    std::string caption;
    int w = 0;
    int h = 0;
    std::vector<uint32_t> pixels;
};

// A screen another test wrote into build/screenshots (menus, boxes and
// dialogs run their own loops there; the standalone is a program of its
// own); empty when that test has not run.
Shot FromScreenshot(const std::string& caption, const std::string& file)
{
    Shot shot{caption};
    CTgxBmp image;
    const fs::path path = brevilon::test::BuildTree() / "screenshots" / file;
    if (!fs::exists(path) || !image.LoadPngFile(path.c_str(), nullptr, 0))
        return shot;
    shot.w = image.GetWidth();
    shot.h = image.GetHeight();
    const auto* rows = static_cast<const uint8_t*>(image.Lock());
    if (!rows)
        return Shot{caption};
    for (int y = 0; y < shot.h; ++y)
    {
        const auto* row = reinterpret_cast<const uint32_t*>(rows + static_cast<ptrdiff_t>(y) * image.GetStride());
        shot.pixels.insert(shot.pixels.end(), row, row + shot.w);
    }
    image.Unlock();
    return shot;
}

// The screens in tiles of kTileW x kTileH (each shrunk to fit by averaging,
// as a person sees a thumbnail), three to a row, captioned with the
// product's own text drawing, on the skin's dark ground.
bool WriteContactSheet(const std::string& name, const std::vector<Shot>& shots)
{
    constexpr int kTileW = 640;
    constexpr int kTileH = 440;
    constexpr int kCaption = 34;
    constexpr int kGap = 16;
    const int columns = 3;
    const int rows = (static_cast<int>(shots.size()) + columns - 1) / columns;
    const int W = kGap + columns * (kTileW + kGap);
    const int H = kGap + rows * (kTileH + kCaption + kGap);
    CTgxOffscreenContext sheet(W, H);
    sheet.SetFillColour(0xFF1C1F24u);
    sheet.FillRect(0, 0, W, H);
    CTgxBmp* bmp = sheet.GetBitmap();
    for (size_t i = 0; i < shots.size(); ++i)
    {
        const Shot& shot = shots[i];
        const int x0 = kGap + static_cast<int>(i % columns) * (kTileW + kGap);
        const int y0 = kGap + static_cast<int>(i / columns) * (kTileH + kCaption + kGap);
        sheet.DrawTextAt(static_cast<float>(x0), static_cast<float>(y0 + 6), shot.caption, "Arial", 17.0f,
                         0xFFC7DAEEu);
        if (shot.pixels.empty())
        {
            sheet.DrawTextAt(static_cast<float>(x0 + 20), static_cast<float>(y0 + kCaption + 40),
                             "(its test has not written it yet)", "Arial", 15.0f, 0xFF8391A3u);
            continue;
        }
        const double f = std::min({1.0, static_cast<double>(kTileW) / shot.w, static_cast<double>(kTileH) / shot.h});
        const int tw = std::max(1, static_cast<int>(shot.w * f));
        const int th = std::max(1, static_cast<int>(shot.h * f));
        auto* base = static_cast<uint8_t*>(bmp->Lock());
        if (!base)
            return false;
        for (int y = 0; y < th; ++y)
        {
            auto* row = reinterpret_cast<uint32_t*>(base + static_cast<ptrdiff_t>(y0 + kCaption + y) * bmp->GetStride());
            const int sy0 = static_cast<int>(y / f), sy1 = std::max(sy0 + 1, static_cast<int>((y + 1) / f));
            for (int x = 0; x < tw; ++x)
            {
                const int sx0 = static_cast<int>(x / f), sx1 = std::max(sx0 + 1, static_cast<int>((x + 1) / f));
                uint32_t r = 0, g = 0, b = 0, n = 0;
                for (int sy = sy0; sy < std::min(sy1, shot.h); ++sy)
                    for (int sx = sx0; sx < std::min(sx1, shot.w); ++sx)
                    {
                        const uint32_t p = shot.pixels[static_cast<size_t>(sy) * shot.w + sx];
                        r += (p >> 16) & 0xFF;
                        g += (p >> 8) & 0xFF;
                        b += p & 0xFF;
                        ++n;
                    }
                if (n)
                    row[x0 + x] = 0xFF000000u | (r / n) << 16 | (g / n) << 8 | (b / n);
            }
        }
        bmp->Unlock();
    }
    return brevilon::test::WriteScreenshot(name, *bmp);
}

// The product's real screens on one sheet for a person to judge: the edit
// page at 0.5 and 0.8 with a reverb and a chorus in the effect slots, the
// modulation popup, the global page, the controller map over both pages, the
// browser over the factory library with the preview playing; and the menu,
// message box, file dialog and standalone window as their own tests grabbed
// them.
TEST_F(EditorWithSlots, AContactSheetOfTheRealScreens)
{
    const ::Window child = OpenEditor();
    Idle(2);
    CVQ6Vst& vst = plugin->Plugin();
    auto typeCode = [](const char* wanted) {
        for (int32_t i = 0; i < 32; ++i)
        {
            char name[64] = {};
            trov::z7163::CZ7163FxVst::GetEffectShortName(trov::z7163::CZ7163FxVst::EffectTypeToCode(i), name);
            if (std::string(name).find(wanted) != std::string::npos)
                return trov::z7163::CZ7163FxVst::EffectTypeToCode(i);
        }
        return trov::z7163::CZ7163FxVst::EffectTypeToCode(0);
    };
    const int32_t reverb = typeCode("Reverb");
    const int32_t chorus = typeCode("Cho/Dly");
    ASSERT_TRUE(vst.LoadFactoryProgram(7));
    vst.GetFxUnit(0)->SetEffectType(reverb, true);
    vst.GetFxUnit(1)->SetEffectType(chorus, true);
    ASSERT_TRUE(IdleUntil([&] {
        plugin->Render(64);
        return PanelsShown() && Fx(0)->GetPanel()->GetTypeCode() == reverb &&
               Fx(1)->GetPanel()->GetTypeCode() == chorus;
    }));

    std::vector<Shot> shots;
    auto grab = [&](const std::string& caption) {
        int w = 0;
        int h = 0;
        WindowSize(&w, &h);
        XWindowAttributes attributes{};
        IdleUntil([&] {
            XGetWindowAttributes(dpy, child, &attributes);
            return attributes.width == w && attributes.height == h;
        });
        Idle(3);
        editor->RedrawAll(true);
        shots.push_back(Shot{caption, w, h, Grab(child, w, h)});
        EXPECT_EQ(shots.back().pixels.size(), static_cast<size_t>(w) * h) << caption;
    };
    editor->SetViewScalingIndex(2);
    grab("Edit page at 0.5: Reverb and Chorus");
    editor->SetViewScalingIndex(5);
    grab("Edit page at 0.8");
    WriteScreenshot("editor_reverb_and_chorus_scale_80.png", shots.back().w, shots.back().h, shots.back().pixels);

    Fx(0)->SetupKinetra(4, 5, 6);
    Fx(0)->OpenKinetra(57, 4, 1);
    ASSERT_TRUE(IdleUntil([&] { return Fx(0)->GetPopup() != nullptr; }));
    grab("Modulation popup on the reverb's dry/wet");
    Fx(0)->GetPopup()->Hide(true);

    vst.SetUiState(kUiMode, 1, true);
    ASSERT_TRUE(IdleUntil([&] { return editor->GetGlobalPage() != nullptr; }));
    grab("Global page");
    vst.SetControllerAssignMode(true);
    ASSERT_TRUE(IdleUntil([&] { return editor->GetCCMapPage() != nullptr; }));
    grab("Controller map over the global page");
    vst.SetUiState(kUiMode, 0, true);
    ASSERT_TRUE(IdleUntil([&] { return editor->GetGlobalPage() == nullptr; }));
    grab("Controller map over the edit page");
    vst.SetControllerAssignMode(false);
    ASSERT_TRUE(IdleUntil([&] { return editor->GetCCMapPage() == nullptr; }));

    vst.SetUiState(kUiBrowser, 0, true);
    ASSERT_TRUE(IdleUntil([&] { return editor->GetBrowserPage() != nullptr; }));
    Browser* page = editor->GetBrowserPage();
    Idle(2);
    page->OnValueChanged(page->GetButton(Browser::kButtonPlay), 0);
    EXPECT_TRUE(vst.GetAuditionPlayer()->IsPlaying());
    grab("Browser over the factory library, preview playing");
    page->OnValueChanged(page->GetButton(Browser::kButtonPlay), 0);

    shots.push_back(FromScreenshot("A menu", "x11_menu_scale_80.png"));
    shots.push_back(FromScreenshot("A message box", "x11_message_box_warning.png"));
    shots.push_back(FromScreenshot("The file dialog", "file_dialog_open.png"));
    shots.push_back(FromScreenshot("The standalone program", "standalone_main_window.png"));
    EXPECT_TRUE(WriteContactSheet("editor_contact_sheet", shots));
    plugin->host.Dispatch(effEditClose);
}

}  // namespace
