// One rectangle of a window with its own image and its own list of controls.
// Controls draw into their layer's image; the window composes the visible
// layers into its root image. A layer hands the mouse and drag events the
// window gives it to its controls in list order and keeps what no control
// takes for its own handlers (the local mouse and drag forms, false unless a
// derived layer overrides them). Pages and panels derive from it, usually with
// CTgxControlListener as a further base to hear their controls.
//
// Life: not created -> Create (hidden, on top of its window's stack) -> Show /
// Hide -> Destroy (out of the window's stack, not created again). A layer
// that is destroyed or deleted gives up the key focus and the mouse capture it
// holds and leaves its window's stack, so the window never keeps a pointer to
// it. The layer never deletes its controls.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/TgxInput.h"
#include "framework/TgxRect.h"

class CTgxControl;
class CTgxOffscreenContext;
class CTgxWindow;

class CTgxWindowLayer : public CTgxMouseRouter,
                        public CTgxKeyListener,
                        public CTgxDragListener,
                        public CTgxKeyFocusListener
{
public:
    CTgxWindowLayer();
    // A layer still created is torn down as Destroy does (without asking OnDestroy).
    ~CTgxWindowLayer() override;

    CTgxWindowLayer(const CTgxWindowLayer&) = delete;
    CTgxWindowLayer& operator=(const CTgxWindowLayer&) = delete;

    // A w x h image at (x, y) in the window's client coordinates; with a window
    // the layer goes on top of its stack, hidden. Then OnCreate, whose answer
    // is the result (false: the caller destroys the layer). False when the
    // image cannot be made.
    virtual bool Create(int32_t x, int32_t y, int32_t w, int32_t h, CTgxWindow* window);
    // Gives up focus and capture, asks OnDestroy (false keeps the layer), then
    // hides the layer, detaches its controls, leaves the window's stack and
    // deletes the image. False when not created.
    virtual bool Destroy();
    // The image gets the new size (its pixels are lost); with redraw the union
    // of the old and new area is composed at once. False without an image or
    // when the image cannot take the size (it keeps the old one then).
    virtual bool Resize(int32_t w, int32_t h, bool redraw);
    // A visible layer recomposes the union of its old and new area (now with redraw).
    virtual void Move(int32_t x, int32_t y, bool redraw);
    // The layer's area is recomposed (now with redraw, else when dirty areas are flushed).
    virtual bool Show(bool redraw);
    virtual bool Hide(bool redraw);
    // Appends the control (out of another layer first) and marks it for
    // drawing; with redraw it is drawn and composed at once. False for null
    // or a control already in the list.
    virtual bool AddControl(CTgxControl* control, bool redraw);
    // The control gives up the window's key focus, is detached and leaves the list.
    virtual bool RemoveControl(CTgxControl* control);
    virtual void RemoveAllControls();
    // The window's InvalidateRect of the layer's area (no composing).
    virtual void Invalidate();
    virtual void InvalidateRect(const TgxRect& local);

    virtual bool OnCreate() { return true; }
    virtual bool OnDestroy() { return true; }
    // The window's RemoveLayer: the window's key focus is cleared, whoever
    // holds it, and the window forgotten.
    virtual void OnDetach(CTgxWindow* window);
    // Hooks around Resize and Move; the first and third may change the values.
    virtual void OnResizing(int32_t* /*w*/, int32_t* /*h*/, bool /*redraw*/) {}
    virtual void OnResized(int32_t /*w*/, int32_t /*h*/) {}
    virtual void OnMoving(int32_t* /*x*/, int32_t* /*y*/, bool /*redraw*/) {}
    virtual void OnMoved(int32_t /*x*/, int32_t /*y*/) {}

    // Mouse dispatch, layer-local point: unless the layer holds the mouse
    // capture, the first visible and enabled control that holds the point gets
    // the event (control-local); then the layer's own local form. One
    // operation serves all eleven mouse events.
    virtual bool Dispatch(TgxMouseEvent event, CTgxMouse* mouse, int32_t x, int32_t y, int32_t axis,
                          int32_t delta, int32_t modifiers);

    // The window's Redraw of the layer's area, or of a layer-local part of it.
    void Redraw(bool now);
    void RedrawRect(int32_t x, int32_t y, int32_t w, int32_t h, bool now);
    void RedrawControl(const TgxRect& local, bool now);
    // The last added control that holds the layer-local point (and is visible,
    // with visibleOnly); null when none.
    CTgxControl* GetControlAt(int32_t x, int32_t y, bool visibleOnly) const;
    int32_t GetWidth() const;
    int32_t GetHeight() const;
    bool ScreenToLayer(TgxPoint& p) const;
    bool LayerToScreen(TgxPoint& p) const;
    void SetKeyFocus(CTgxKeyFocusListener* listener);
    void ReleaseKeyFocus(const CTgxKeyFocusListener* listener);
    // Null is refused. A layer in another window's stack leaves it.
    bool SetWindow(CTgxWindow* window);

    bool IsCreated() const { return m_bCreated; }
    bool IsVisible() const { return m_bVisible; }
    const TgxRect& GetRect() const { return m_rect; }
    CTgxWindow* GetWindow() const { return m_pWindow; }
    CTgxOffscreenContext* GetImage() const { return m_pImage; }
    const std::vector<CTgxControl*>& GetControls() const { return m_controls; }

    // Drag routing to the controls (screen point), marking the controls a drag is over.
    bool OnScreenDragEnter(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers,
                           int32_t* effect) override;
    bool OnScreenDragOver(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers,
                          int32_t* effect) override;
    bool OnScreenDragLeave(void* token) override;
    bool OnScreenDrop(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers,
                      int32_t* effect) override;

protected:
    // Screen forms reach a layer that holds the mouse capture: made layer-local
    // and dispatched.
    bool OnScreenMouse(TgxMouseEvent event, CTgxMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta,
                       int32_t modifiers) override;

private:
    friend class CTgxWindow;

    bool SetVisible(bool visible, bool redraw);
    // The screen point made layer-local (unchanged when not created).
    TgxPoint ScreenToLocal(int32_t x, int32_t y) const;
    // RemoveControl's work for a control in the list.
    void DetachControl(CTgxControl* control);
    // A layer-local rectangle in the window's client coordinates.
    TgxRect LayerToClient(const TgxRect& local) const;
    // Focus and capture held by this layer are given up.
    void GiveUpInput();
    // Destroy's work after OnDestroy agreed; also what the destructor does.
    void TearDown();

    bool m_bCreated = false;
    TgxRect m_rect;
    CTgxWindow* m_pWindow = nullptr;
    CTgxOffscreenContext* m_pImage = nullptr;
    bool m_bVisible = false;
    std::vector<CTgxControl*> m_controls;
};
