// A plain panel of text inside a window another program owns (a host's
// editor frame): a child window on a connection of its own, drawn with the
// server's core font, for saying what is wrong where an editor would be.
// Everything happens on the thread that calls it; Pump redraws what the
// server says was uncovered.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace brevilon::x11 {

class NoticePanel
{
public:
    // Opens the panel, `width` x `height` pixels, in `parent`; null without
    // a display or when the parent window does not exist.
    static std::unique_ptr<NoticePanel> Open(uintptr_t parent, int width, int height, const std::string& text);
    ~NoticePanel();
    NoticePanel(const NoticePanel&) = delete;
    NoticePanel& operator=(const NoticePanel&) = delete;

    // Handles the panel's pending events (draws again after an expose).
    void Pump();
    uintptr_t Window() const { return window_; }
    const std::string& Text() const { return text_; }

private:
    NoticePanel() = default;
    void Draw();

    void* display_ = nullptr;
    uintptr_t window_ = 0;
    std::string text_;
};

}  // namespace brevilon::x11
