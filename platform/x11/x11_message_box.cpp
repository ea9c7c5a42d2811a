/*
 * Lays out, draws and runs a modal message box on X11. LayoutMessageBox turns the content into
 * wrapped lines, button labels and answers, and every rectangle, once. DrawMessageBox paints from
 * that layout plus two button indices: the focused one and the pressed one. MessageBoxSession
 * shows the layout in an override-redirect window, filters the shared connection's events during
 * RunModalLoop, and stops when an answer is set or the cancel generation moves. ShowMessageBox
 * runs a session only on the GUI thread; CancelMessageBoxes moves the generation and wakes modal
 * loops so every session then running returns.
 */
#include "platform/x11/x11_message_box.h"

#include <X11/Xutil.h>
#undef CursorShape

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <memory>

#include "platform/window/native_window.h"
#include "platform/window/popup_menu.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_input.h"
#include "platform/x11/x11_modal_loop.h"
#include "platform/x11/x11_window.h"

using namespace brevilon::window;
using brevilon::gfx::Surface;

namespace brevilon::x11 {

namespace {

constexpr const char* kFontFamily = "Arial";  // the font table gives Liberation Sans
constexpr float kFontSize = 12.0f;            // 9 points
constexpr float kCaptionSize = 12.0f;
constexpr int32_t kCaptionHeight = 28;
constexpr int32_t kMargin = 20;
constexpr int32_t kIconSize = 32;
constexpr int32_t kIconGap = 12;
// The width at which WrapText breaks lines; the box itself can still grow wider for a long caption
// or for the buttons.
constexpr int32_t kMaxTextWidth = 440;
constexpr int32_t kButtonWidth = 80;
constexpr int32_t kButtonHeight = 24;
constexpr int32_t kButtonGap = 8;
// The bottom band holding the buttons, which are centred vertically in it.
constexpr int32_t kStripHeight = 44;
constexpr int32_t kMinWidth = 260;

// The skin's dark palette: slate panels, pale text, amber focus.
constexpr uint32_t kBorder = 0xFF4B5361u;
constexpr uint32_t kCaptionBack = 0xFF2E333Bu;
constexpr uint32_t kBodyBack = kMessageBoxBodyColour;
constexpr uint32_t kStripBack = 0xFF1C1F24u;
constexpr uint32_t kText = 0xFFC7DAEEu;
constexpr uint32_t kCaptionLine = 0xFF3C424Cu;
constexpr uint32_t kButtonFace = 0xFF3A404Au;
constexpr uint32_t kButtonPressed = 0xFF3E5A78u;
constexpr uint32_t kButtonEdge = 0xFF5A6372u;
constexpr uint32_t kFocusEdge = 0xFFE9A948u;

// Blend::Copy makes the colour replace what lies beneath rather than mix with it. Empty or
// inverted rectangles are skipped.
void FillBox(const Surface& s, const Rect& r, uint32_t argb)
{
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    brevilon::gfx::Path path;
    path.AddRectangle(static_cast<float>(r.left) - 0.5f, static_cast<float>(r.top) - 0.5f,
                      static_cast<float>(r.Width()), static_cast<float>(r.Height()));
    brevilon::gfx::FillPath(s, path, argb, brevilon::gfx::Style{false, brevilon::gfx::Blend::Copy});
}

// Shrinks r by d on every side: a button {10, 10, 90, 34} inset by 2 gives {12, 12, 88, 32}. A
// negative d grows it.
Rect Inset(const Rect& r, int32_t d)
{
    return Rect{r.left + d, r.top + d, r.right - d, r.bottom - d};
}

// Half-open test: the right and bottom edges lie outside, so two touching rectangles never both
// claim a point.
bool Contains(const Rect& r, Point p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

float Width(const std::string& text, const std::string& family, float size)
{
    return brevilon::gfx::MeasureText(text, family, size).width;
}

// Draws text centred in r, with its mnemonic underlined.
void DrawLabel(const Surface& s, const Rect& r, const std::string& label, const std::string& family)
{
    int32_t mnemonic = -1;
    const std::string text = StripMnemonic(label, &mnemonic);
    const brevilon::gfx::TextMetrics m = brevilon::gfx::MeasureText(text, family, kFontSize);
    const float x = std::round(static_cast<float>(r.left + r.right) / 2.0f - m.width / 2.0f);
    const float y = std::round(static_cast<float>(r.top + r.bottom) / 2.0f - m.height / 2.0f);
    brevilon::gfx::DrawText(s, x, y, text, family, kFontSize, kText, brevilon::gfx::Style{});
    if (mnemonic >= 0 && static_cast<size_t>(mnemonic) < text.size())
    {
        const auto at = static_cast<size_t>(mnemonic);
        const float before = Width(text.substr(0, at), family, kFontSize);
        const float glyph = Width(text.substr(at, 1), family, kFontSize);
        // The underline starts where the text before the mnemonic ends. It lies two pixels below
        // the baseline and is at least one pixel wide.
        const int ux = static_cast<int>(std::lround(x + before));
        const int uy = static_cast<int>(y + m.ascent + 2.0f);
        FillBox(s, Rect{ux, uy, ux + std::max(1, static_cast<int>(std::lround(glyph))), uy + 1}, kText);
    }
}

// Warning is an amber triangle with a black "!". Error is a red disc with a white cross. Any other
// icon is a blue disc with a white "i". Only r's width is used, so r should be square, as the
// layout makes it.
void DrawIcon(const Surface& s, const Rect& r, MessageBoxIcon icon, const std::string& family)
{
    const brevilon::gfx::Style smooth{};
    const auto x = static_cast<float>(r.left);
    const auto y = static_cast<float>(r.top);
    const auto size = static_cast<float>(r.Width());
    brevilon::gfx::Path shape;
    uint32_t fill = 0;
    if (icon == MessageBoxIcon::Warning)
    {
        shape.MoveTo(x + size / 2.0f, y + 1.0f);
        shape.LineTo(x + size - 1.0f, y + size - 3.0f);
        shape.LineTo(x + 1.0f, y + size - 3.0f);
        shape.Close();
        fill = 0xFFF2B705u;
    }
    else
    {
        shape.AddPie(x, y, size, size, 0.0f, 360.0f);
        fill = icon == MessageBoxIcon::Error ? 0xFFD32F2Fu : 0xFF1F6FD0u;
    }
    brevilon::gfx::FillPath(s, shape, fill, smooth);
    const float cx = x + size / 2.0f;
    const float cy = y + size / 2.0f;
    if (icon == MessageBoxIcon::Error)
    {
        brevilon::gfx::Path cross;
        cross.MoveTo(cx - 7.0f, cy - 7.0f);
        cross.LineTo(cx + 7.0f, cy + 7.0f);
        cross.MoveTo(cx + 7.0f, cy - 7.0f);
        cross.LineTo(cx - 7.0f, cy + 7.0f);
        brevilon::gfx::StrokePath(s, cross, 0xFFFFFFFFu, 3.0f, smooth);
        return;
    }
    const char* mark = icon == MessageBoxIcon::Warning ? "!" : "i";
    const uint32_t ink = icon == MessageBoxIcon::Warning ? 0xFF000000u : 0xFFFFFFFFu;
    const float markSize = 22.0f;
    const brevilon::gfx::TextMetrics m = brevilon::gfx::MeasureText(mark, family, markSize);
    // The "!" rests on the triangle's base, three pixels above r's bottom. The "i" is centred
    // vertically in the disc.
    const float my = icon == MessageBoxIcon::Warning ? y + size - 3.0f - m.height : cy - m.height / 2.0f;
    brevilon::gfx::DrawText(s, std::round(cx - m.width / 2.0f), std::round(my), mark, family, markSize, ink, smooth);
}

}  // namespace

// Splits at each '\n', dropping a trailing '\r', then greedily packs space-separated words into
// lines no wider than maxWidth. A single word wider than maxWidth keeps a line to itself unbroken.
// Every paragraph yields at least one line, so empty text gives one empty line. Runs of spaces
// produce empty words, so their spaces survive in the joined line.
std::vector<std::string> WrapText(const std::string& text, const std::string& family, float pixelSize, float maxWidth)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;)
    {
        const size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.pop_back();
        std::string line;
        size_t i = 0;
        // The <= lets the pass run once more after the last space, so the final word, or the empty
        // paragraph, is still added.
        while (i <= paragraph.size())
        {
            size_t space = paragraph.find(' ', i);
            if (space == std::string::npos)
                space = paragraph.size();
            const std::string word = paragraph.substr(i, space - i);
            const std::string joined = line.empty() ? word : line + " " + word;
            // The first word of a line never breaks it, even when it alone is too wide.
            if (!line.empty() && brevilon::gfx::MeasureText(joined, family, pixelSize).width > maxWidth)
            {
                lines.push_back(line);
                line = word;
            }
            else
            {
                line = joined;
            }
            i = space + 1;
        }
        lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

MessageBoxLayout LayoutMessageBox(const MessageBoxContent& content)
{
    MessageBoxLayout layout;
    const std::string family = brevilon::gfx::ResolveFontFamily(kFontFamily);
    // Only the Yes/No labels carry mnemonics. escape is the answer for both the Escape key and the
    // close box. Any value other than OkCancel and YesNo gets a lone OK.
    switch (content.buttons)
    {
    case MessageBoxButtons::OkCancel:
        layout.labels = {"OK", "Cancel"};
        layout.answers = {MessageBoxAnswer::OkYes, MessageBoxAnswer::CancelNo};
        layout.escape = MessageBoxAnswer::CancelNo;
        break;
    case MessageBoxButtons::YesNo:
        layout.labels = {"&Yes", "&No"};
        layout.answers = {MessageBoxAnswer::OkYes, MessageBoxAnswer::CancelNo};
        layout.escape = MessageBoxAnswer::CancelNo;
        break;
    default:
        layout.labels = {"OK"};
        layout.answers = {MessageBoxAnswer::OkYes};
        layout.escape = MessageBoxAnswer::OkYes;
        break;
    }
    layout.lines = WrapText(content.text, family, kFontSize, static_cast<float>(kMaxTextWidth));
    // "Ag" samples both ascent and descent. The height is rounded up, so each line starts on a
    // whole pixel.
    const brevilon::gfx::TextMetrics line = brevilon::gfx::MeasureText("Ag", family, kFontSize);
    layout.lineHeight = std::ceil(line.height);
    float textWidth = 0;
    for (const std::string& l : layout.lines)
        textWidth = std::max(textWidth, Width(l, family, kFontSize));
    const int32_t textHeight = static_cast<int32_t>(layout.lineHeight) * static_cast<int32_t>(layout.lines.size());
    const bool icon = content.icon != MessageBoxIcon::NoIcon;
    const int32_t textLeft = kMargin + (icon ? kIconSize + kIconGap : 0);
    const auto buttons = static_cast<int32_t>(layout.labels.size());
    // Example: two buttons give 2 * 80 + 8 = 168.
    const int32_t buttonsWidth = buttons * kButtonWidth + (buttons - 1) * kButtonGap;
    const int32_t captionWidth =
        static_cast<int32_t>(std::ceil(Width(content.caption, family, kCaptionSize))) + 12 + kCaptionHeight + 16;
    // The widest of four needs wins. For example, with an icon and 300 pixels of text, the text
    // needs 64 + 300 + 20 = 384, which beats the 260 minimum and an OK button's 80 + 24 = 104.
    const int32_t width = std::max({kMinWidth, textLeft + static_cast<int32_t>(std::ceil(textWidth)) + kMargin,
                                    buttonsWidth + 2 * 12, captionWidth});
    // Example: two lines of height 15 give 30, but an icon raises the body to 32. The height is
    // then 48 + 32 + 20 + 44 = 144.
    const int32_t bodyHeight = std::max(textHeight, icon ? kIconSize : 0);
    const int32_t bodyTop = kCaptionHeight + kMargin;
    const int32_t height = bodyTop + bodyHeight + kMargin + kStripHeight;
    layout.size = Size{width, height};
    // The caption and close box sit inside the one-pixel border; the close box overlaps the
    // caption's right end.
    layout.caption = Rect{1, 1, width - 1, kCaptionHeight};
    layout.close = Rect{width - 1 - kCaptionHeight - 8, 1, width - 1, kCaptionHeight};
    // Without an icon this rectangle is left as it is. DrawMessageBox draws an icon only when the
    // rectangle has a positive width.
    if (icon)
        layout.icon = Rect{kMargin, bodyTop, kMargin + kIconSize, bodyTop + kIconSize};
    // When the icon is taller than the text, the text is centred against it; otherwise the offset
    // is 0.
    layout.text = Point{textLeft, bodyTop + std::max(0, (bodyHeight - textHeight) / 2)};
    // The buttons are right-aligned, 12 pixels from the edge, and centred vertically in the strip.
    // With height 144, y is 100 + 10 = 110.
    int32_t x = width - 12 - buttonsWidth;
    const int32_t y = height - kStripHeight + (kStripHeight - kButtonHeight) / 2;
    for (int32_t i = 0; i < buttons; ++i)
    {
        layout.buttons.push_back(Rect{x, y, x + kButtonWidth, y + kButtonHeight});
        x += kButtonWidth + kButtonGap;
    }
    return layout;
}

// Fills are painted back to front: border, body, caption, caption rule, button strip, then text
// and buttons over them. focus and pressed are button indices; -1 matches no button.
void DrawMessageBox(const Surface& s, const MessageBoxContent& content, const MessageBoxLayout& layout, int32_t focus,
                    int32_t pressed)
{
    const std::string family = brevilon::gfx::ResolveFontFamily(kFontFamily);
    const int32_t w = layout.size.width;
    const int32_t h = layout.size.height;
    FillBox(s, Rect{0, 0, w, h}, kBorder);
    FillBox(s, Rect{1, 1, w - 1, h - 1}, kBodyBack);
    FillBox(s, layout.caption, kCaptionBack);
    FillBox(s, Rect{1, layout.caption.bottom, w - 1, layout.caption.bottom + 1}, kCaptionLine);
    FillBox(s, Rect{1, h - 1 - kStripHeight, w - 1, h - 1}, kStripBack);

    const brevilon::gfx::TextMetrics caption = brevilon::gfx::MeasureText("Ag", family, kCaptionSize);
    const float cy =
        std::round(static_cast<float>(layout.caption.top + layout.caption.bottom) / 2.0f - caption.height / 2.0f);
    brevilon::gfx::DrawText(s, 10.0f, cy, content.caption, family, kCaptionSize, kText, brevilon::gfx::Style{});
    const float closeX = static_cast<float>(layout.close.left + layout.close.right) / 2.0f;
    const float closeY = static_cast<float>(layout.close.top + layout.close.bottom) / 2.0f;
    brevilon::gfx::Path cross;
    cross.MoveTo(closeX - 5.0f, closeY - 5.0f);
    cross.LineTo(closeX + 5.0f, closeY + 5.0f);
    cross.MoveTo(closeX + 5.0f, closeY - 5.0f);
    cross.LineTo(closeX - 5.0f, closeY + 5.0f);
    brevilon::gfx::StrokePath(s, cross, kText, 1.0f, brevilon::gfx::Style{});

    if (layout.icon.Width() > 0)
        DrawIcon(s, layout.icon, content.icon, family);
    float y = static_cast<float>(layout.text.y);
    for (const std::string& line : layout.lines)
    {
        brevilon::gfx::DrawText(s, static_cast<float>(layout.text.x), y, line, family, kFontSize, kText,
                                brevilon::gfx::Style{});
        y += layout.lineHeight;
    }
    for (size_t i = 0; i < layout.buttons.size(); ++i)
    {
        const Rect& r = layout.buttons[i];
        // The focused button gets a two-pixel amber edge, the others a one-pixel edge. The pressed
        // button's face takes the highlight colour.
        const bool focused = static_cast<int32_t>(i) == focus;
        FillBox(s, r, focused ? kFocusEdge : kButtonEdge);
        if (focused)
            FillBox(s, Inset(r, 1), kFocusEdge);
        FillBox(s, Inset(r, focused ? 2 : 1), static_cast<int32_t>(i) == pressed ? kButtonPressed : kButtonFace);
        DrawLabel(s, r, layout.labels[i], family);
    }
}

namespace {

// Each Run snapshots this counter, and its loop ends once the counter differs from the snapshot.
// It is atomic, so CancelMessageBoxes needs no lock to move it.
std::atomic<uint64_t> g_cancelGeneration{0};

// The class is the window's client, so it receives paint messages, and an event filter, so it sees
// the connection's X events first. A session lives for one Run on the stack of ShowMessageBox.
class MessageBoxSession : public NativeWindowClient, public EventFilter
{
public:
    MessageBoxSession(Display* display, const MessageBoxContent& content)
        : m_display(display),
          m_content(content),
          m_layout(LayoutMessageBox(content))
    {
    }
    // Destroys the window first, while the session that is its client is still whole.
    ~MessageBoxSession() override { m_window.reset(); }

    // Centres the box on the owner's screen rectangle, or on the screen when there is no owner,
    // and clamps it to the screen. It remembers the input focus, shows the window and filters
    // events until an answer or a cancel comes, then restores the focus. Returns NotShown if the
    // window cannot be created, and CancelNo when cancelled.
    MessageBoxAnswer Run(const NativeWindow* owner)
    {
        const uint64_t generation = g_cancelGeneration.load();
        ::Display* x = m_display->Events();
        const int screen = DefaultScreen(x);
        const Rect screenRect{0, 0, DisplayWidth(x, screen), DisplayHeight(x, screen)};
        const Rect over = owner ? owner->GetScreenRect() : screenRect;
        const Size size = m_layout.size;
        // Example: a 300x144 box over {0, 0, 1920, 1080} lands at (810, 468).
        Point at{(over.left + over.right - size.width) / 2, (over.top + over.bottom - size.height) / 2};
        // Min before max: a box larger than the screen is pinned to the left or top edge.
        at.x = std::max(0, std::min(at.x, screenRect.right - size.width));
        at.y = std::max(0, std::min(at.y, screenRect.bottom - size.height));

        ::Window previousFocus = 0;
        int revert = 0;
        XGetInputFocus(x, &previousFocus, &revert);
        WindowParams params;
        params.rect = Rect{at.x, at.y, at.x + size.width, at.y + size.height};
        // The window manager neither places nor decorates the window, so the caption and close box
        // are drawn here.
        params.overrideRedirect = true;
        m_window = X11Window::Create(params, this);
        if (!m_window)
            return MessageBoxAnswer::NotShown;
        XRaiseWindow(x, m_window->XWindow());
        // The filter is added only after the window exists, so every event it sees can be matched
        // against the window.
        m_display->AddFilter(this);
        // The focus goes to a window once it is viewable: the map is requested
        // before and the server handles requests in order.
        m_window->TakeKeyFocus();
        RunModalLoop(m_display, [&] { return m_answered || g_cancelGeneration.load() != generation; });
        m_display->RemoveFilter(this);
        ::Window focus = 0;
        XGetInputFocus(x, &focus, &revert);
        m_window.reset();
        // When nothing had the focus, or it followed the pointer, the focus returns to
        // PointerRoot. Otherwise it goes back to the window that held it before.
        if (focus == 0 || previousFocus == 0 || previousFocus == PointerRoot)
            XSetInputFocus(x, PointerRoot, RevertToPointerRoot, CurrentTime);
        else
            XSetInputFocus(x, previousFocus, RevertToPointerRoot, CurrentTime);
        XSync(x, False);  // a focus window gone meanwhile only raises an error we ignore
        // A loop ended by a cancel has no answer and reports CancelNo.
        return m_answered ? m_answer : MessageBoxAnswer::CancelNo;
    }

    void SetNativeWindow(NativeWindow* window) override { m_native = window; }
    // Only Paint is handled; every message returns 0.
    int64_t HandleMessage(const Message& message) override
    {
        if (message.kind == MessageKind::Paint)
            Paint();
        return 0;
    }

    // Returning true swallows the event, so pointer and key input of every window in the process
    // is held back while the box is open. Only events on the box's own window act. Button 1
    // clicks; other buttons just reclaim the key focus. Other event types pass on, so paint and
    // other traffic still flow.
    bool FilterEvent(XEvent& event) override
    {
        const bool mine = m_window && event.xany.window == m_window->XWindow();
        switch (event.type)
        {
        case ButtonPress:
            if (mine && event.xbutton.button == Button1)
                OnPress(Point{event.xbutton.x, event.xbutton.y});
            else if (mine)
                TakeFocusBack();
            return true;
        case ButtonRelease:
            if (mine && event.xbutton.button == Button1)
                OnRelease(Point{event.xbutton.x, event.xbutton.y});
            return true;
        case KeyPress:
            if (mine)
                OnKey(event.xkey);
            return true;
        case MotionNotify:
        case KeyRelease:
        case EnterNotify:
        case LeaveNotify:
            return true;
        default:
            return false;
        }
    }

private:
    // Redraws the whole box and presents the whole surface. Does nothing when there is no surface
    // or BeginDraw fails.
    void Paint()
    {
        brevilon::gfx::WindowSurface* surface = m_native ? m_native->GetSurface() : nullptr;
        Surface pixels;
        if (!surface || !surface->BeginDraw(&pixels))
            return;
        DrawMessageBox(pixels, m_content, m_layout, m_focus, m_pressed);
        surface->EndDraw(brevilon::gfx::Box{0, 0, pixels.width, pixels.height});
    }

    void TakeFocusBack()
    {
        if (m_window)
            m_window->TakeKeyFocus();
    }

    // Returns the first button containing p, or -1. The layout's buttons never overlap.
    int32_t ButtonAt(Point p) const
    {
        for (size_t i = 0; i < m_layout.buttons.size(); ++i)
            if (Contains(m_layout.buttons[i], p))
                return static_cast<int32_t>(i);
        return -1;
    }

    void Answer(MessageBoxAnswer answer)
    {
        m_answer = answer;
        m_answered = true;
    }

    // A press on the close box only arms it. Any other press sets the pressed button, and focus
    // when a button was hit, then repaints. A press between buttons resets m_pressed to -1.
    void OnPress(Point p)
    {
        TakeFocusBack();
        if (Contains(m_layout.close, p))
        {
            m_pressedClose = true;
            return;
        }
        m_pressed = ButtonAt(p);
        if (m_pressed >= 0)
            m_focus = m_pressed;
        Paint();
    }

    // A click completes only when the release falls on the same button, or on the close box, that
    // the press armed. Dragging off and releasing cancels the click and repaints.
    void OnRelease(Point p)
    {
        if (m_pressedClose)
        {
            m_pressedClose = false;
            if (Contains(m_layout.close, p))
                Answer(m_layout.escape);
            return;
        }
        const int32_t pressed = m_pressed;
        m_pressed = -1;
        if (pressed >= 0 && ButtonAt(p) == pressed)
            Answer(m_layout.answers[static_cast<size_t>(pressed)]);
        else
            Paint();
    }

    // Layouts always have at least one button, so count is never 0 in the modulo.
    void OnKey(XKeyEvent& e)
    {
        char text[8] = {};
        KeySym keysym = NoSymbol;
        const int length = XLookupString(&e, text, sizeof text, &keysym, nullptr);
        const auto count = static_cast<int32_t>(m_layout.buttons.size());
        switch (VirtualKeyOf(keysym))
        {
        case kVkTab:
        {
            const bool back = (ModifiersOf(e.state) & kModShift) != 0 || keysym == XK_ISO_Left_Tab;
            // Tab wraps around. With two buttons, Shift+Tab from 0 gives (0 + 1) % 2 = 1. Left and
            // Right below clamp instead of wrapping.
            m_focus = (m_focus + (back ? count - 1 : 1)) % count;
            Paint();
            return;
        }
        case kVkLeft:
            m_focus = std::max(0, m_focus - 1);
            Paint();
            return;
        case kVkRight:
            m_focus = std::min(count - 1, m_focus + 1);
            Paint();
            return;
        // Enter and Space choose the focused button; m_focus starts at 0, so that is the first
        // button until moved.
        case kVkReturn:
        case kVkSpace:
            Answer(m_layout.answers[static_cast<size_t>(m_focus)]);
            return;
        case kVkEscape:
            Answer(m_layout.escape);
            return;
        default:
            break;
        }
        // Mnemonics match only single-byte text, compared without case. With Yes/No, 'y' or 'Y'
        // answers OkYes.
        if (length != 1)
            return;
        const int key = std::tolower(static_cast<unsigned char>(text[0]));
        for (size_t i = 0; i < m_layout.labels.size(); ++i)
        {
            int32_t index = -1;
            const std::string label = StripMnemonic(m_layout.labels[i], &index);
            if (index >= 0 && std::tolower(static_cast<unsigned char>(label[static_cast<size_t>(index)])) == key)
            {
                Answer(m_layout.answers[i]);
                return;
            }
        }
    }

    Display* m_display;
    MessageBoxContent m_content;
    MessageBoxLayout m_layout;
    std::unique_ptr<X11Window> m_window;
    NativeWindow* m_native = nullptr;
    int32_t m_focus = 0;
    // -1 means no button is held.
    int32_t m_pressed = -1;
    bool m_pressedClose = false;
    bool m_answered = false;
    // Read only once m_answered is set.
    MessageBoxAnswer m_answer = MessageBoxAnswer::CancelNo;
};

}  // namespace

}  // namespace brevilon::x11

namespace brevilon::window {

// Returns NotShown, without showing anything, when there is no display or the caller is not on the
// GUI thread. Otherwise it blocks until the box is answered or cancelled.
MessageBoxAnswer ShowMessageBox(const MessageBoxContent& content, const NativeWindow* owner)
{
    brevilon::x11::DisplayRef display;
    if (!display || !brevilon::x11::IsGuiThread(display.get()))
        return MessageBoxAnswer::NotShown;
    brevilon::x11::MessageBoxSession session(display.get(), content);
    return session.Run(owner);
}

// The same conditions under which ShowMessageBox would show a box instead of returning NotShown.
bool CanShowMessageBox()
{
    brevilon::x11::DisplayRef display;
    return display && brevilon::x11::IsGuiThread(display.get());
}

// The bump must come before the wake, so that the woken loops see the new generation when they
// recheck their condition. Boxes opened afterwards snapshot the new value and are not cancelled.
void CancelMessageBoxes()
{
    brevilon::x11::g_cancelGeneration.fetch_add(1);
    WakeModalLoops();
}

}  // namespace brevilon::window
