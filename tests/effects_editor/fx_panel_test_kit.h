// What the tests of the effect types' panels share: a unit with the effect
// editor inside the test host, panels of a type built as layers without a
// window (the unit switched to that type first), a mouse gesture on a
// control, and the host's record of begun and ended edits.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "effects/unit/fx_vst.h"
#include "effects_editor/fx_control_layer.h"
#include "effects_editor/fx_vst_editor.h"
#include "effects_editor/panels/fx_type_panel.h"
#include "framework/TgxInput.h"
#include "tests/effects/unit/fx_unit_kit.h"

namespace trov::z7163::test {

inline int32_t CodeOf(const char* s)
{
    return int32_t(fxlayout::Kind({s[0], s[1], s[2], s[3], 0}));
}

// "B" for each begun and "E" for each ended edit of parameter p the unit
// told its host of, in order.
inline std::string EditLog(const UnitInHost& unit, int32_t p)
{
    std::string log;
    for (const brevilon::test::HostCall& call : unit.host.calls)
        if (call.index == p && (call.opcode == audioMasterBeginEdit || call.opcode == audioMasterEndEdit))
        {
            if (!log.empty())
                log += ' ';
            log += call.opcode == audioMasterBeginEdit ? 'B' : 'E';
        }
    return log;
}

class FxPanelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The mouse singleton carries the captures that end a gesture.
        CTgxMouse::Create();
        CTgxKey::Create();
        FxUnitParts parts;
        parts.createEditor = [](CZ7163FxVst* u) -> AEffEditor* { return new CZ7163FxVstEditor(u); };
        unit = std::make_unique<UnitInHost>(parts);
        editor = dynamic_cast<CZ7163FxVstEditor*>(Unit().getEditor());
        ASSERT_NE(editor, nullptr);
    }
    void TearDown() override
    {
        unit.reset();
        CTgxKey::Release();
        CTgxMouse::Release();
    }
    CZ7163FxVst& Unit() { return unit->Unit(); }

    // The unit runs the type, and its panel is built.
    void UseType(const char* code)
    {
        const int32_t c = CodeOf(code);
        if (Unit().GetEffectType() != c)
        {
            Unit().SetEffectType(c, true);
            unit->Settle();
        }
    }
    std::unique_ptr<CZ7163FxTypePanel> OpenPanel(const char* code)
    {
        UseType(code);
        const int32_t c = CodeOf(code);
        CZ7163FxControlLayer* layer = CreateFxPanel(&Unit(), c, CZ7163FxVstEditor::SharedImages());
        auto* typed = dynamic_cast<CZ7163FxTypePanel*>(layer);
        EXPECT_NE(typed, nullptr) << code;
        if (!typed)
        {
            delete layer;
            return nullptr;
        }
        std::unique_ptr<CZ7163FxTypePanel> panel(typed);
        EXPECT_TRUE(panel->Create(0, 0, kFxEditorWidth, kFxEditorHeight, nullptr));
        return panel;
    }

    // Press at the control's centre with the modifiers, a move 10 pixels up,
    // the release.
    static void Gesture(CTgxControl* c, int32_t modifiers, int32_t dx = 0, int32_t dy = -10)
    {
        const int32_t x = c->m_rect.Width() / 2, y = c->m_rect.Height() / 2;
        c->OnLButtonDown(nullptr, x, y, modifiers);
        c->OnMouseMove(nullptr, x + dx, y + dy, modifiers);
        c->OnLButtonUp(nullptr, x + dx, y + dy, modifiers);
        if (CTgxMouse::IsCaptureTarget(c))
            CTgxMouse::Instance()->ReleaseCapture();
    }
    static void Gesture(CZ7163FxControlLayer*, CTgxControl* c, int32_t modifiers) { Gesture(c, modifiers); }

    std::string EditLog(int32_t p) const { return test::EditLog(*unit, p); }

    std::unique_ptr<UnitInHost> unit;
    CZ7163FxVstEditor* editor = nullptr;
};

}  // namespace trov::z7163::test
