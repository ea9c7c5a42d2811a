// A menu tracker for tests: it answers every tracking from a script instead of
// showing the menu, and records what it was asked to show. Installed while it
// lives.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/popup_menu.h"

namespace brevilon::test {

class ScriptedMenuTracker : public brevilon::window::MenuTracker
{
public:
    using Answer = std::function<int32_t(const brevilon::window::MenuModel&)>;

    ScriptedMenuTracker() : previous_(brevilon::window::SetMenuTracker(this)) {}
    ~ScriptedMenuTracker() override { brevilon::window::SetMenuTracker(previous_); }
    ScriptedMenuTracker(const ScriptedMenuTracker&) = delete;
    ScriptedMenuTracker& operator=(const ScriptedMenuTracker&) = delete;

    // The user dismisses the menu.
    void Dismiss()
    {
        answer_ = [](const brevilon::window::MenuModel&) { return 0; };
    }
    // The user chooses the item reached through the given texts (without their
    // "&" marks): a submenu's item after the text of the item that opens it.
    // Greyed items and items not found count as a dismissal, as the user
    // cannot choose them.
    void Choose(std::vector<std::string> path)
    {
        answer_ = [path](const brevilon::window::MenuModel& menu) {
            const brevilon::window::MenuModel* level = &menu;
            std::shared_ptr<const brevilon::window::MenuModel> keep;
            for (size_t step = 0; step < path.size(); ++step)
            {
                const brevilon::window::MenuItem* found = nullptr;
                for (const auto& item : level->items)
                    if (!(item.flags & brevilon::window::kMenuSeparator)
                        && brevilon::window::StripMnemonic(item.text, nullptr) == path[step])
                        found = &item;
                if (!found || (found->flags & brevilon::window::kMenuGrayed))
                    return 0;
                if (step + 1 == path.size())
                    return found->submenu.lock() ? 0 : found->id;
                keep = found->submenu.lock();
                if (!keep)
                    return 0;
                level = keep.get();
            }
            return 0;
        };
    }
    // Any answer; also runs while the menu is "open" (a test can cancel from here).
    void Script(Answer answer) { answer_ = std::move(answer); }

    int32_t Track(const brevilon::window::MenuModel& menu, brevilon::window::Point screen,
                  brevilon::window::NativeWindow* owner, const std::atomic<bool>& cancelled) override
    {
        ++tracked;
        lastPoint = screen;
        lastOwner = owner;
        shown = menu;
        const int32_t answer = answer_ ? answer_(menu) : 0;
        return cancelled.load() ? 0 : answer;
    }

    int tracked = 0;
    brevilon::window::Point lastPoint;
    brevilon::window::NativeWindow* lastOwner = nullptr;
    brevilon::window::MenuModel shown;

private:
    brevilon::window::MenuTracker* previous_;
    Answer answer_;
};

}  // namespace brevilon::test
