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
#include "editor/synth_controls.h"
#include "editor/text_controls.h"
#include "effects/unit/fx_vst.h"
#include "effects_editor/fx_control_layer.h"
#include "effects_editor/fx_vst_editor.h"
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

}  // namespace
