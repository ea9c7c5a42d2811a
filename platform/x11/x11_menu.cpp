/*
 * Shows popup menus as a cascade of override-redirect X windows and returns the id of the chosen
 * item, or 0. LayoutMenu splits items into columns and measures them, PlaceMenu and PlaceSubmenu
 * keep each level on screen, and DrawMenu paints one level. MenuSession adds itself as a display
 * filter, grabs input and runs a modal loop. It keeps a stack of MenuLevel, each owning its window
 * and layout, and trims the stack as the highlight moves. The loop ends when an item is activated,
 * the menu is dismissed or the cancel flag is set. GetMenuTracker hands out an installed tracker
 * or the built-in X11 one.
 */
#include "platform/x11/x11_menu.h"

#include <X11/Xutil.h>
#undef CursorShape

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <memory>

#include "platform/x11/x11_display.h"
#include "platform/x11/x11_input.h"
#include "platform/x11/x11_modal_loop.h"
#include "platform/x11/x11_window.h"

using namespace brevilon::window;
using brevilon::gfx::Surface;

namespace brevilon::window {

// Each single '&' marks the next character, and "&&" gives a literal '&'. Only the first marker's
// byte offset in the output is reported. Example: "Save &As && Quit" gives "Save As & Quit" with
// index 5. Because a marker at the end is dropped, the reported index always points at a
// character.
std::string StripMnemonic(const std::string& text, int32_t* mnemonicIndex)
{
    std::string out;
    int32_t index = -1;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '&')
        {
            out += text[i];
            continue;
        }
        if (i + 1 >= text.size())
            break;  // a "&" at the end marks nothing
        if (text[i + 1] == '&')
        {
            out += '&';
            ++i;
            continue;
        }
        if (index < 0)
            index = static_cast<int32_t>(out.size());
    }
    if (mnemonicIndex)
        *mnemonicIndex = index;
    return out;
}

}  // namespace brevilon::window

namespace brevilon::x11 {

namespace {

// The skin's dark palette: slate ground, pale text, a blue highlight.
constexpr uint32_t kBack = kMenuBackColour;
constexpr uint32_t kBorder = 0xFF4B5361u;
constexpr uint32_t kText = 0xFFC7DAEEu;
constexpr uint32_t kGreyText = 0xFF6E7785u;
constexpr uint32_t kHighlight = kMenuHighlightColour;
constexpr uint32_t kGreyHighlight = 0xFF353A43u;
constexpr uint32_t kLine = 0xFF3C424Cu;
// The most levels a cascade may have open at once; OpenSubmenu refuses deeper ones.
constexpr size_t kMaxDepth = 16;

bool Selectable(const MenuItem& item)
{
    return !(item.flags & kMenuSeparator);
}

bool Contains(const Rect& r, Point p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

void FillBox(const Surface& s, int x, int y, int w, int h, uint32_t argb)
{
    // A width or height that is not positive draws nothing, so callers can pass sizes worked out
    // from very small layouts.
    if (w <= 0 || h <= 0)
        return;
    brevilon::gfx::Path path;
    path.AddRectangle(static_cast<float>(x) - 0.5f, static_cast<float>(y) - 0.5f, static_cast<float>(w),
                      static_cast<float>(h));
    brevilon::gfx::FillPath(s, path, argb, brevilon::gfx::Style{false, brevilon::gfx::Blend::Copy});
}

// The byte count of a UTF-8 sequence from its lead byte. Continuation bytes and ASCII count as 1.
size_t Utf8Length(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

}  // namespace

// Items stack downward in a column. A new column starts at an item flagged as a column break, or
// at one that would pass maxHeight. The first item never starts a column. Column widths begin at
// kMinWidth and grow to fit each item's text plus margins. Horizontal edges are filled in only
// after every column's width is known. A maxHeight of 0 or less disables the height rule.
MenuLayout LayoutMenu(const MenuModel& menu, int32_t maxHeight)
{
    using M = MenuMetrics;
    MenuLayout layout;
    const size_t count = menu.items.size();
    layout.items.resize(count);
    layout.columnOf.resize(count);
    std::vector<int32_t> widths{M::kMinWidth};
    int32_t y = M::kFrame;
    int32_t bottom = M::kFrame;
    const std::string family = brevilon::gfx::ResolveFontFamily(M::kFontFamily);
    for (size_t i = 0; i < count; ++i)
    {
        const MenuItem& item = menu.items[i];
        const int32_t h = Selectable(item) ? M::kItemHeight : M::kSeparatorHeight;
        const bool marked = (item.flags & kMenuColumnBreak) != 0;
        // The y > kFrame test keeps an item taller than maxHeight in an empty column, rather than
        // breaking before it again and again.
        const bool full = maxHeight > 0 && y > M::kFrame && y + h + M::kFrame > maxHeight;
        if (i > 0 && (marked || full))
        {
            widths.push_back(M::kMinWidth);
            y = M::kFrame;
        }
        const auto column = static_cast<int32_t>(widths.size()) - 1;
        layout.items[i] = Rect{0, y, 0, y + h};
        layout.columnOf[i] = column;
        y += h;
        bottom = std::max(bottom, y);
        if (Selectable(item))
        {
            const float text =
                brevilon::gfx::MeasureText(StripMnemonic(item.text, nullptr), family, M::kFontSize).width;
            widths[column] =
                std::max(widths[column], M::kTextLeft + static_cast<int32_t>(std::ceil(text)) + M::kTextRight);
        }
    }
    layout.columns = static_cast<int32_t>(widths.size());
    std::vector<int32_t> left(widths.size());
    int32_t x = M::kFrame;
    for (size_t c = 0; c < widths.size(); ++c)
    {
        left[c] = x;
        x += widths[c];
        if (c + 1 < widths.size())
        {
            // A divider sits in the middle of the gap that follows each column except the last.
            layout.columnLines.push_back(x + M::kColumnGap / 2);
            x += M::kColumnGap;
        }
    }
    for (size_t i = 0; i < count; ++i)
    {
        const auto c = static_cast<size_t>(layout.columnOf[i]);
        layout.items[i].left = left[c];
        layout.items[i].right = left[c] + widths[c];
    }
    // The width ends with the closing frame. The height comes from the tallest column.
    layout.size = Size{x + M::kFrame, bottom + M::kFrame};
    return layout;
}

// If the menu would cross the right or bottom screen edge, it flips to the left of or above the
// anchor, then is clamped. Example: on a 1920-wide screen, a 200-wide menu at x 1800 moves to
// 1600. A menu larger than the screen ends up at its left or top edge, because the max is applied
// last.
Point PlaceMenu(Size size, Point at, const Rect& screen)
{
    Point p = at;
    if (p.x + size.width > screen.right)
        p.x = at.x - size.width;
    if (p.y + size.height > screen.bottom)
        p.y = at.y - size.height;
    p.x = std::max(screen.left, std::min(p.x, screen.right - size.width));
    p.y = std::max(screen.top, std::min(p.y, screen.bottom - size.height));
    return p;
}

Point PlaceSubmenu(Size size, const Rect& parentMenu, const Rect& item, const Rect& screen)
{
    constexpr int32_t kOverlap = 3;
    // Opens to the right of the parent, overlapping it by 3 pixels. It is raised by the frame so
    // that its first item lines up with the parent item.
    Point p{parentMenu.right - kOverlap, item.top - MenuMetrics::kFrame};
    if (p.x + size.width > screen.right)
        p.x = parentMenu.left - size.width + kOverlap;
    p.x = std::max(screen.left, std::min(p.x, screen.right - size.width));
    p.y = std::max(screen.top, std::min(p.y, screen.bottom - size.height));
    return p;
}

// The point is in the level's own coordinates. Separators and empty space give -1.
int32_t MenuItemAt(const MenuLayout& layout, const MenuModel& menu, Point p)
{
    for (size_t i = 0; i < layout.items.size() && i < menu.items.size(); ++i)
        if (Contains(layout.items[i], p) && Selectable(menu.items[i]))
            return static_cast<int32_t>(i);
    return -1;
}

void DrawMenu(const Surface& s, const MenuModel& menu, const MenuLayout& layout, int32_t highlight)
{
    using M = MenuMetrics;
    const int w = layout.size.width;
    const int h = layout.size.height;
    // The border colour fills the whole box, and the background then covers all but a 1-pixel
    // edge.
    FillBox(s, 0, 0, w, h, kBorder);
    FillBox(s, 1, 1, w - 2, h - 2, kBack);
    for (int32_t x : layout.columnLines)
        FillBox(s, x, M::kFrame, 1, h - 2 * M::kFrame, kLine);

    const std::string family = brevilon::gfx::ResolveFontFamily(M::kFontFamily);
    const brevilon::gfx::TextMetrics line = brevilon::gfx::MeasureText("Ag", family, M::kFontSize);
    const brevilon::gfx::Style smooth{true, brevilon::gfx::Blend::Over};
    for (size_t i = 0; i < menu.items.size() && i < layout.items.size(); ++i)
    {
        const MenuItem& item = menu.items[i];
        const Rect& r = layout.items[i];
        if (!Selectable(item))
        {
            // A separator is a 1-pixel line across the middle of its row, starting just before the
            // text column.
            FillBox(s, r.left + M::kTextLeft - 2, (r.top + r.bottom) / 2, r.Width() - M::kTextLeft, 1, kLine);
            continue;
        }
        const bool grey = (item.flags & kMenuGrayed) != 0;
        // A greyed item can still be highlighted; it is drawn in the grey highlight colour.
        if (static_cast<int32_t>(i) == highlight)
            FillBox(s, r.left, r.top, r.Width(), r.Height(), grey ? kGreyHighlight : kHighlight);
        const uint32_t ink = grey ? kGreyText : kText;
        const float cy = static_cast<float>(r.top + r.bottom - 1) / 2.0f;
        if (item.flags & kMenuChecked)
        {
            const float cx = static_cast<float>(r.left) + 12.0f;
            brevilon::gfx::Path tick;
            tick.MoveTo(cx - 4.5f, cy);
            tick.LineTo(cx - 1.5f, cy + 3.5f);
            tick.LineTo(cx + 4.5f, cy - 4.0f);
            brevilon::gfx::StrokePath(s, tick, ink, 1.6f, smooth);
        }
        // The arrow appears only while the weakly held submenu still exists.
        if (item.submenu.lock())
        {
            const float ax = static_cast<float>(r.right) - 12.0f;
            brevilon::gfx::Path arrow;
            arrow.MoveTo(ax, cy - 4.0f);
            arrow.LineTo(ax + 4.0f, cy);
            arrow.LineTo(ax, cy + 4.0f);
            arrow.Close();
            brevilon::gfx::FillPath(s, arrow, ink, smooth);
        }
        int32_t mnemonic = -1;
        const std::string text = StripMnemonic(item.text, &mnemonic);
        const float tx = static_cast<float>(r.left + M::kTextLeft);
        // The text is centred vertically on the row, using the height of a sample string so that
        // every row sits alike.
        const float ty = std::round(cy - line.height / 2.0f);
        brevilon::gfx::DrawText(s, tx, ty, text, family, M::kFontSize, ink, smooth);
        if (mnemonic >= 0 && static_cast<size_t>(mnemonic) < text.size())
        {
            const auto at = static_cast<size_t>(mnemonic);
            const float before = brevilon::gfx::MeasureText(text.substr(0, at), family, M::kFontSize).width;
            // The underline covers the whole UTF-8 sequence of the marked character, measured from
            // the width of the text before it.
            const std::string glyph = text.substr(at, Utf8Length(static_cast<unsigned char>(text[at])));
            const float width = brevilon::gfx::MeasureText(glyph, family, M::kFontSize).width;
            FillBox(s, static_cast<int>(std::lround(tx + before)), static_cast<int>(ty + line.ascent + 2.0f),
                    std::max(1, static_cast<int>(std::lround(width))), 1, ink);
        }
    }
}

namespace {

// One open level of the cascade: its window, where it is and what is highlighted.
class MenuLevel : public NativeWindowClient
{
public:
    // m_keep shares ownership of a submenu's model, so the raw m_model stays valid while the level
    // is open. The root level passes null and relies on the caller's menu outliving Run.
    MenuLevel(std::shared_ptr<const MenuModel> keep, const MenuModel* model, int32_t maxHeight)
        : m_keep(std::move(keep)),
          m_model(model),
          m_layout(LayoutMenu(*model, maxHeight))
    {
    }
    ~MenuLevel() override { m_window.reset(); }

    bool Open(Point at)
    {
        // m_screen is where the level sits in root coordinates. ItemAt and ItemOnScreen convert
        // through it.
        m_screen = Rect{at.x, at.y, at.x + m_layout.size.width, at.y + m_layout.size.height};
        WindowParams params;
        params.rect = m_screen;
        // Override-redirect keeps the window manager from placing or decorating the popup.
        params.overrideRedirect = true;
        m_window = X11Window::Create(params, this);
        if (m_window)
            XRaiseWindow(m_window->GetDisplay()->Events(), m_window->XWindow());
        return m_window != nullptr;
    }

    void SetNativeWindow(NativeWindow* window) override { m_native = window; }
    // Only Paint is acted on. Input reaches the session through its filter, not through this
    // window.
    int64_t HandleMessage(const Message& message) override
    {
        if (message.kind == MessageKind::Paint)
            Paint();
        return 0;
    }

    void Paint()
    {
        brevilon::gfx::WindowSurface* surface = m_native ? m_native->GetSurface() : nullptr;
        Surface pixels;
        // With no surface, or when BeginDraw fails, the paint is skipped.
        if (!surface || !surface->BeginDraw(&pixels))
            return;
        DrawMenu(pixels, *m_model, m_layout, m_highlight);
        surface->EndDraw(brevilon::gfx::Box{0, 0, pixels.width, pixels.height});
    }

    void SetHighlight(int32_t item)
    {
        // Repaints only when the highlight actually changes.
        if (item == m_highlight)
            return;
        m_highlight = item;
        Paint();
    }

    int32_t ItemAt(Point screen) const
    {
        return MenuItemAt(m_layout, *m_model, Point{screen.x - m_screen.left, screen.y - m_screen.top});
    }
    Rect ItemOnScreen(int32_t item) const
    {
        // The item must be a valid index; it is not checked here.
        Rect r = m_layout.items[static_cast<size_t>(item)];
        return Rect{r.left + m_screen.left, r.top + m_screen.top, r.right + m_screen.left, r.bottom + m_screen.top};
    }

    const MenuModel& Model() const { return *m_model; }
    const MenuLayout& Layout() const { return m_layout; }
    const Rect& ScreenRect() const { return m_screen; }
    ::Window XWindow() const { return m_window ? m_window->XWindow() : 0; }
    int32_t Highlight() const { return m_highlight; }

    // -1 while no submenu of this level is open.
    int32_t openItem = -1;  // the item whose submenu is the next level

private:
    std::shared_ptr<const MenuModel> m_keep;
    const MenuModel* m_model;
    MenuLayout m_layout;
    Rect m_screen;
    std::unique_ptr<X11Window> m_window;
    NativeWindow* m_native = nullptr;
    int32_t m_highlight = -1;
};

class MenuSession : public EventFilter
{
public:
    MenuSession(Display* display, const std::atomic<bool>& cancelled) : m_display(display), m_cancelled(cancelled)
    {
        ::Display* x = display->Events();
        const int screen = DefaultScreen(x);
        // The whole default screen in pixels is the area that menus are kept within.
        m_screen = Rect{0, 0, DisplayWidth(x, screen), DisplayHeight(x, screen)};
    }

    int32_t Run(const MenuModel& menu, Point at)
    {
        // An empty menu returns 0 without opening any window.
        if (menu.items.empty())
            return 0;
        auto level = std::make_unique<MenuLevel>(nullptr, &menu, m_screen.Height());
        if (!level->Open(PlaceMenu(level->Layout().size, at, m_screen)))
            return 0;
        m_levels.push_back(std::move(level));
        // The filter is added before the grab, so every grabbed event passes through FilterEvent.
        // After the loop the grab is released, the filter removed and the windows closed, in that
        // order.
        m_display->AddFilter(this);
        GrabInput(m_display, m_levels.front()->XWindow(), false,
                  ButtonPressMask | ButtonReleaseMask | PointerMotionMask, true);
        ::Window root = 0;
        ::Window child = 0;
        int wx = 0;
        int wy = 0;
        unsigned int mask = 0;
        // The pointer position at open lets OnMotion tell real movement from a motion event at the
        // same spot.
        XQueryPointer(m_display->Events(), m_display->Root(), &root, &child, &m_start.x, &m_start.y, &wx, &wy, &mask);
        RunModalLoop(m_display, [this] { return m_done || m_cancelled.load(); });
        UngrabInput(m_display);
        m_display->RemoveFilter(this);
        CloseLevelsFrom(0);
        XFlush(m_display->Events());
        // Cancellation gives 0 even if an item was chosen in the same turn.
        return m_cancelled.load() ? 0 : m_result;
    }

    bool FilterEvent(XEvent& event) override
    {
        // Pointer and key events are all consumed, and key releases and crossings are swallowed.
        // Anything else, such as the menu windows' own paint events, passes on to its targets.
        switch (event.type)
        {
        case MotionNotify:
            OnMotion(Point{event.xmotion.x_root, event.xmotion.y_root});
            return true;
        case ButtonPress:
            OnPress(event.xbutton);
            return true;
        case ButtonRelease:
            OnRelease(event.xbutton);
            return true;
        case KeyPress:
            OnKey(event.xkey);
            return true;
        case KeyRelease:
        case EnterNotify:
        case LeaveNotify:
            return true;
        default:
            return false;
        }
    }

private:
    // The deepest level holding the point and the item there (-1: none); false
    // when the point is outside every level.
    bool HitTest(Point p, size_t* level, int32_t* item) const
    {
        // Searches from the deepest level down, because a submenu overlaps its parent by a few
        // pixels.
        for (size_t i = m_levels.size(); i-- > 0;)
        {
            if (Contains(m_levels[i]->ScreenRect(), p))
            {
                *level = i;
                *item = m_levels[i]->ItemAt(p);
                return true;
            }
        }
        return false;
    }

    void CloseLevelsFrom(size_t level)
    {
        if (level >= m_levels.size())
            return;
        // Destroys the windows of this level and every deeper one. The parent then has no open
        // submenu. Passing 0 closes everything.
        m_levels.resize(level);
        if (level > 0)
            m_levels[level - 1]->openItem = -1;
    }

    bool OpenSubmenu(size_t level, int32_t item, bool selectFirst)
    {
        MenuLevel& parent = *m_levels[level];
        // A submenu already open for this item is kept, and may only get its first item
        // highlighted.
        if (parent.openItem == item && level + 1 < m_levels.size())
        {
            if (selectFirst)
                m_levels[level + 1]->SetHighlight(Step(*m_levels[level + 1], -1, +1));
            return true;
        }
        const MenuItem& entry = parent.Model().items[static_cast<size_t>(item)];
        if (entry.flags & (kMenuGrayed | kMenuSeparator))
            return false;
        std::shared_ptr<const MenuModel> sub = entry.submenu.lock();
        // Greyed items, separators, expired or empty submenus, and a cascade already kMaxDepth
        // deep all refuse.
        if (!sub || sub->items.empty() || m_levels.size() >= kMaxDepth)
            return false;
        for (const auto& open : m_levels)
            if (&open->Model() == sub.get())
                return false;  // a menu nested in itself
        CloseLevelsFrom(level + 1);
        const MenuModel* model = sub.get();
        auto child = std::make_unique<MenuLevel>(std::move(sub), model, m_screen.Height());
        const Point at = PlaceSubmenu(child->Layout().size, parent.ScreenRect(), parent.ItemOnScreen(item), m_screen);
        if (!child->Open(at))
            return false;
        parent.openItem = item;
        m_levels.push_back(std::move(child));
        if (selectFirst)
            m_levels.back()->SetHighlight(Step(*m_levels.back(), -1, +1));
        return true;
    }

    // Highlights an item of a level, closing what is open below it unless it
    // is that item's own submenu.
    void Highlight(size_t level, int32_t item, bool openSubmenu)
    {
        MenuLevel& menu = *m_levels[level];
        // Moving to another item closes everything below this level. Staying on the item that owns
        // the open submenu keeps that submenu and closes only what is below it.
        if (menu.openItem != item)
            CloseLevelsFrom(level + 1);
        else
            CloseLevelsFrom(level + 2);
        menu.SetHighlight(item);
        // Pointer hover passes true, so hovering a submenu item opens it. An item of -1 only
        // clears the highlight.
        if (openSubmenu && item >= 0)
            OpenSubmenu(level, item, false);
    }

    // The next item in the direction from `from` that can be highlighted (wrapping), or -1.
    static int32_t Step(const MenuLevel& menu, int32_t from, int32_t direction)
    {
        // Wraps in either direction. From -1 the first candidate is forced to the first or last
        // item. Example: with 5 items, from 3 and direction +1 tries 4, 0, 1 and so on. A menu of
        // only separators, or an empty one, gives -1.
        const auto count = static_cast<int32_t>(menu.Model().items.size());
        int32_t i = from;
        for (int32_t n = 0; n < count; ++n)
        {
            i = (i + direction + count) % count;
            if (from < 0 && n == 0)
                i = direction > 0 ? 0 : count - 1;
            if (Selectable(menu.Model().items[static_cast<size_t>(i)]))
                return i;
        }
        return -1;
    }

    bool MoveColumn(size_t level, int32_t direction)
    {
        MenuLevel& menu = *m_levels[level];
        const int32_t from = menu.Highlight();
        if (from < 0)
            return false;
        const MenuLayout& layout = menu.Layout();
        // The column next to the highlighted item's column, left or right; past either edge
        // nothing moves.
        const int32_t column = layout.columnOf[static_cast<size_t>(from)] + direction;
        if (column < 0 || column >= layout.columns)
            return false;
        const Rect& r = layout.items[static_cast<size_t>(from)];
        const int32_t y = (r.top + r.bottom) / 2;
        int32_t best = -1;
        int32_t bestDistance = 0;
        for (size_t i = 0; i < layout.items.size(); ++i)
        {
            if (layout.columnOf[i] != column || !Selectable(menu.Model().items[i]))
                continue;
            const int32_t distance = std::abs((layout.items[i].top + layout.items[i].bottom) / 2 - y);
            // The nearest selectable item by vertical centre wins. On a tie the lower index is
            // kept, because the comparison is strict.
            if (best < 0 || distance < bestDistance)
            {
                best = static_cast<int32_t>(i);
                bestDistance = distance;
            }
        }
        if (best < 0)
            return false;
        Highlight(level, best, false);
        return true;
    }

    void Activate(size_t level, int32_t item)
    {
        const MenuItem& entry = m_levels[level]->Model().items[static_cast<size_t>(item)];
        if (entry.flags & (kMenuGrayed | kMenuSeparator))
            return;
        // An item with a submenu opens it and highlights its first entry instead of finishing.
        if (entry.submenu.lock())
        {
            OpenSubmenu(level, item, true);
            return;
        }
        Finish(entry.id);
    }

    void Finish(int32_t result)
    {
        m_result = result;
        m_done = true;
    }

    void OnMotion(Point p)
    {
        if (!(p == m_start))
            m_moved = true;
        size_t level = 0;
        int32_t item = -1;
        if (!HitTest(p, &level, &item))
        {
            MenuLevel& last = *m_levels.back();
            // Outside every level, the deepest level loses its highlight only when it has no
            // submenu open. This keeps the path to an open submenu visible.
            if (last.openItem < 0)
                last.SetHighlight(-1);
            return;
        }
        if (item >= 0)
            Highlight(level, item, true);
    }

    void OnPress(const XButtonEvent& e)
    {
        // Buttons above 3 are ignored.
        if (e.button > Button3)
            return;  // the wheel
        size_t level = 0;
        int32_t item = -1;
        if (!HitTest(Point{e.x_root, e.y_root}, &level, &item))
        {
            // A press outside every level dismisses the menu with 0.
            Finish(0);
            return;
        }
        m_pressed = true;
        if (item >= 0)
            Highlight(level, item, true);
    }

    void OnRelease(const XButtonEvent& e)
    {
        // A release with no press and no movement since opening is ignored, so releasing the
        // button that opened the menu does not pick the item under it.
        if (e.button > Button3 || !(m_pressed || m_moved))
            return;
        size_t level = 0;
        int32_t item = -1;
        if (!HitTest(Point{e.x_root, e.y_root}, &level, &item) || item < 0)
            return;
        const MenuItem& entry = m_levels[level]->Model().items[static_cast<size_t>(item)];
        if (entry.submenu.lock())
            return;  // opened by the press
        Activate(level, item);
    }

    // The level the keyboard works in: the deepest with a highlight (a submenu
    // the pointer opened has none until the user enters it).
    size_t KeyLevel() const
    {
        // Steps back at most one level, to the parent of a submenu that has no highlight yet.
        size_t level = m_levels.size() - 1;
        if (level > 0 && m_levels[level]->Highlight() < 0)
            --level;
        return level;
    }

    void OnKey(XKeyEvent& e)
    {
        char text[8] = {};
        KeySym keysym = NoSymbol;
        // XLookupString applies the modifiers, so VirtualKeyOf sees the shifted symbol and text
        // holds the typed byte.
        const int length = XLookupString(&e, text, sizeof text, &keysym, nullptr);
        const size_t level = KeyLevel();
        MenuLevel& menu = *m_levels[level];
        const int32_t current = menu.Highlight();
        switch (VirtualKeyOf(keysym))
        {
        case kVkDown:
            Highlight(level, Step(menu, current, +1), false);
            return;
        case kVkUp:
            Highlight(level, Step(menu, current, -1), false);
            return;
        case kVkHome:
            Highlight(level, Step(menu, -1, +1), false);
            return;
        case kVkEnd:
            Highlight(level, Step(menu, -1, -1), false);
            return;
        case kVkRight:
            // Right opens the highlighted item's submenu and otherwise moves to the next column.
            // Left moves a column back and otherwise closes the current submenu.
            if (current >= 0 && OpenSubmenu(level, current, true))
                return;
            MoveColumn(level, +1);
            return;
        case kVkLeft:
            if (MoveColumn(level, -1))
                return;
            if (level > 0)
                CloseLevelsFrom(level);
            return;
        case kVkReturn:
        case kVkSpace:
            if (current >= 0)
                Activate(level, current);
            return;
        case kVkEscape:
            // Escape closes one submenu level, or dismisses the menu at the root.
            if (level > 0)
                CloseLevelsFrom(level);
            else
                Finish(0);
            return;
        default:
            break;
        }
        // Mnemonic keys must be a single printable byte and are compared without case.
        if (length != 1 || !std::isgraph(static_cast<unsigned char>(text[0])))
            return;
        const int key = std::tolower(static_cast<unsigned char>(text[0]));
        std::vector<int32_t> matches;
        const auto& items = menu.Model().items;
        for (size_t i = 0; i < items.size(); ++i)
        {
            int32_t index = -1;
            const std::string stripped = StripMnemonic(items[i].text, &index);
            if (Selectable(items[i]) && index >= 0
                && std::tolower(static_cast<unsigned char>(stripped[static_cast<size_t>(index)])) == key)
                matches.push_back(static_cast<int32_t>(i));
        }
        if (matches.empty())
            return;
        // A single matching item is activated at once.
        if (matches.size() == 1)
        {
            Highlight(level, matches.front(), false);
            Activate(level, matches.front());
            return;
        }
        // Several matches cycle. With matches {2, 5, 9}, a current highlight of 5 moves to 9 and 9
        // wraps to 2. A current of -1 picks 2.
        auto next = std::upper_bound(matches.begin(), matches.end(), current);
        Highlight(level, next == matches.end() ? matches.front() : *next, false);
    }

    Display* m_display;
    const std::atomic<bool>& m_cancelled;
    Rect m_screen;
    std::vector<std::unique_ptr<MenuLevel>> m_levels;
    Point m_start;
    bool m_pressed = false;
    bool m_moved = false;
    bool m_done = false;
    int32_t m_result = 0;
};

class X11MenuTracker : public MenuTracker
{
public:
    int32_t Track(const MenuModel& menu, Point screen, NativeWindow* /*owner*/,
                  const std::atomic<bool>& cancelled) override
    {
        DisplayRef display;
        // Returns 0 without showing anything when no display opens, when IsGuiThread reports
        // false, or when cancellation is already set. The DisplayRef keeps the connection open
        // until Run returns.
        if (!display || !IsGuiThread(display.get()) || cancelled.load())
            return 0;
        MenuSession session(display.get(), cancelled);
        return session.Run(menu, screen);
    }
};

// A tracker set here takes the place of the built-in one.
std::atomic<MenuTracker*> g_installedTracker{nullptr};

}  // namespace

}  // namespace brevilon::x11

namespace brevilon::window {

MenuTracker* GetMenuTracker()
{
    // The built-in tracker is a function-local static, used whenever no tracker is installed.
    static brevilon::x11::X11MenuTracker x11;
    MenuTracker* installed = brevilon::x11::g_installedTracker.load();
    return installed ? installed : &x11;
}

MenuTracker* SetMenuTracker(MenuTracker* tracker)
{
    // Returns the previous tracker. Passing null brings back the built-in one.
    return brevilon::x11::g_installedTracker.exchange(tracker);
}

}  // namespace brevilon::window
