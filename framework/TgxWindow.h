// The framework's window: one native window turned into a stack of layers.
// Every page, panel and popup of the editors is a layer (CTgxWindowLayer) with
// its own image; the window composes the visible layers, bottom to top, into
// the image of its root layer, and what the user sees is always that root
// image. The window routes mouse events into the layers from the top down and
// drag-and-drop events from the bottom up, owns the window's key focus, and
// turns the native window's messages into its hooks, mouse events and paints.
//
// A CTgxWindow never creates its native window: its owner (the editor base)
// creates one with this window as client, which hands it over through
// SetNativeWindow. Until then every operation that needs it does nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/TgxInput.h"
#include "framework/TgxRect.h"
#include "platform/window/native_window.h"

class CTgxWindowLayer;
class CTgxDrawContext;
class CTgxXdndTarget;

class CTgxWindow : public CTgxMouseRouter, public CTgxDragListener, public brevilon::window::NativeWindowClient
{
public:
    CTgxWindow();
    // Deletes the key focus. Layers still in the stack forget the window, the
    // root layer is destroyed, and the input singletons forget the window.
    // The owner destroys the native window first.
    ~CTgxWindow() override;

    CTgxWindow(const CTgxWindow&) = delete;
    CTgxWindow& operator=(const CTgxWindow&) = delete;

    // The native window ("the handle"): the owner's factory hands it over, and
    // null when it is gone. Focus and capture held through the old one end.
    void SetNativeWindow(brevilon::window::NativeWindow* window) override;
    brevilon::window::NativeWindow* GetNativeWindow() const { return m_pNative; }
    // Every message of the native window, under the UI lock: key messages go
    // to whoever holds the keyboard focus, the rest to WindowProc.
    int64_t HandleMessage(const brevilon::window::Message& message) override;

    // The owner window is read only by the moving geometry.
    void SetOwner(CTgxWindow* owner) { m_pOwner = owner; }
    CTgxWindow* GetOwner() const { return m_pOwner; }

    // ------------------------------------------------------------ layer stack
    // Index 0 is the bottom. The window does not own the layers of the stack.

    // Refuses null and a layer already in the stack; puts the layer on top (out
    // of another window's stack first) and makes this window its window.
    bool AddLayer(CTgxWindowLayer* layer, bool redraw);
    // The layer is told OnDetach and leaves the stack; with redraw the whole
    // root image is recomposed and invalidated.
    bool RemoveLayer(CTgxWindowLayer* layer, bool redraw);
    void RemoveAllLayers(bool redraw);
    // mode 0 to the top, 1 to the bottom, 2 one place up, 3 one place down (any
    // other: no change). False for a layer not in the stack.
    bool ReorderLayer(CTgxWindowLayer* layer, int32_t mode, bool redraw);
    int32_t FindLayer(const CTgxWindowLayer* layer) const;
    int32_t GetLayerCount() const { return static_cast<int32_t>(m_layers.size()); }
    CTgxWindowLayer* GetLayer(int32_t index) const;
    CTgxWindowLayer* GetRootLayer() const { return m_pRootLayer; }

    // ------------------------------------------------------------ drawing
    // With now: composes the rectangle into the root image and invalidates it;
    // without: records it as dirty. Nothing without a root layer.
    void Redraw(const TgxRect& rect, bool now);
    void RedrawAll(bool now);
    // The dirty union: many requests between two flushes become one rectangle.
    const TgxRect& GetDirtyRect() const { return m_dirty; }

    // Asks for a repaint of the rectangle (null: the client area).
    virtual void InvalidateRect(const TgxRect* rect);
    // Records the rectangle (null: the client rectangle) in the dirty union.
    virtual void AddDirtyRect(const TgxRect* rect);
    // Takes the dirty union, empties it, and composes it when it has an area.
    virtual void FlushDirtyRects();
    virtual void GetWindowRect(TgxRect* out) const;
    // {0, 0, client width, client height}; empty without a native window.
    virtual void GetClientRect(TgxRect* out) const;
    virtual bool SetClientSize(int32_t w, int32_t h);
    // The root layer at the client size (times GetScale); false when one exists.
    virtual bool CreateRootLayer();
    // Empties the stack, destroys the root layer, releases the drop target.
    virtual void DestroyLayers();
    virtual void DeleteThis();
    // Draws the root image under rect into ctx at the same position.
    virtual void PaintRoot(CTgxDrawContext* ctx, const TgxRect& rect);
    virtual void DrawRootInto(CTgxDrawContext* ctx, const TgxRect& rect);

    // ------------------------------------------------------------ hooks
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    // The client size a user's resize proposes; the hook may change it.
    virtual void OnSizing(int32_t* /*w*/, int32_t* /*h*/) {}
    virtual void OnSize(int32_t /*w*/, int32_t /*h*/) {}
    // The top-left corner a move proposes, in the owner's client coordinates.
    virtual void OnMoving(int32_t* /*x*/, int32_t* /*y*/) {}
    virtual void OnMove(int32_t /*x*/, int32_t /*y*/) {}
    // False keeps the window open.
    virtual bool OnClose() { return true; }
    // Whether the window's own keyboard focus asks the platform for keys. An
    // editor answers false: its focus is bookkeeping, the keys stay the host's.
    virtual bool WantsKeyFocus() const { return true; }

    // ------------------------------------------------------------ message dispatch
    // Answers 1; 0 sends every message straight to DefWindowProc.
    virtual int32_t FilterMessage(const brevilon::window::Message& message);
    virtual int64_t WindowProc(const brevilon::window::Message& message);
    // The platform's default handling (0 without a native window).
    virtual int64_t DefWindowProc(const brevilon::window::Message& message);

    virtual int64_t OnCreateMessage(const brevilon::window::Message& message);
    virtual int64_t OnDestroyMessage(const brevilon::window::Message& message);
    virtual int64_t OnMoveMessage(const brevilon::window::Message& message);
    virtual int64_t OnSizeMessage(const brevilon::window::Message& message);
    virtual int64_t OnActivateMessage(const brevilon::window::Message& message);
    virtual int64_t OnSetFocusMessage(const brevilon::window::Message& message);
    virtual int64_t OnKillFocusMessage(const brevilon::window::Message& message);
    virtual int64_t OnPaintMessage(const brevilon::window::Message& message);
    virtual int64_t OnCloseMessage(const brevilon::window::Message& message);
    virtual int64_t OnKeyDownMessage(const brevilon::window::KeyMessage& key);
    virtual int64_t OnKeyUpMessage(const brevilon::window::KeyMessage& key);
    virtual int64_t OnCharMessage(const brevilon::window::KeyMessage& key);
    virtual int64_t OnMouseMessage(const brevilon::window::MouseMessage& mouse);
    virtual int64_t OnSizingMessage(const brevilon::window::Message& message);
    virtual int64_t OnMovingMessage(const brevilon::window::Message& message);
    virtual int64_t OnCaptureChangedMessage(const brevilon::window::Message& message);

    // ------------------------------------------------------------ coordinates and focus
    // Convert in place; false and p unchanged without a native window.
    bool ScreenToClient(TgxPoint& p) const;
    bool ClientToScreen(TgxPoint& p) const;
    // Gives the window's key focus to listener (nothing without a native window).
    void SetKeyFocus(CTgxKeyFocusListener* listener);
    // Clears the window's key focus when listener is null or holds it.
    void ReleaseKeyFocus(const CTgxKeyFocusListener* listener);
    CTgxKeyFocus* GetKeyFocus() const { return m_pKeyFocus; }
    // The window's own keyboard focus: the sink the global key focus hands to
    // the platform when a listener of this window takes it.
    CTgxFocusSink* GetFocusSink() { return &m_ownFocus; }
    // Drops on the window are reported (to the drag face) from now on / no more.
    void RegisterDropTarget();
    void RevokeDropTarget();
    bool IsDropTargetRegistered() const { return m_bDropTarget; }
    // Stores in mouse this window, the screen point, the client point and the modifiers.
    void RecordMouseEvent(CTgxMouse* mouse, int32_t x, int32_t y, int32_t modifiers);

    // ------------------------------------------------------------ drag face
    // Screen forms from the drop target: offered to the visible layers from the
    // bottom up; when none takes the event, the window's own local form gets it.
    bool OnScreenDragEnter(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers,
                           int32_t* effect) override;
    bool OnScreenDragOver(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers,
                          int32_t* effect) override;
    bool OnScreenDragLeave(void* token) override;
    bool OnScreenDrop(void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers,
                      int32_t* effect) override;

protected:
    // The mouse face. Local forms (client point): offered to the visible
    // layers that hold the point, from the top down, until one answers true.
    bool OnLocalMouse(TgxMouseEvent event, CTgxMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta,
                      int32_t modifiers) override;
    // Screen forms: recorded in mouse (not the wheel), made client points, routed.
    bool OnScreenMouse(TgxMouseEvent event, CTgxMouse* mouse, int32_t x, int32_t y, int32_t axis, int32_t delta,
                       int32_t modifiers) override;

    // A root layer of w x h at the client origin (an editor's logical size);
    // false when one exists or it cannot be made.
    bool CreateRootLayerOfSize(int32_t w, int32_t h);

private:
    // The keyboard focus of the window itself: its key messages go through
    // the window's dispatch.
    class OwnFocus : public CTgxFocusSink
    {
    public:
        explicit OwnFocus(CTgxWindow* window) : m_pWindow(window) {}
        int64_t OnKeyMessage(const brevilon::window::KeyMessage& message) override;
        bool WantsKeys() const override { return m_pWindow->WantsKeyFocus(); }

    private:
        CTgxWindow* m_pWindow;
    };

    // Layers that take part in composing and routing: visible, not the root.
    bool IsShown(const CTgxWindowLayer* layer) const;
    void Compose(const TgxRect& rect);
    // The root image under rect drawn into ctx at the same position.
    void CopyRoot(CTgxDrawContext* ctx, const TgxRect& rect);
    // p through one of the native window's conversions; false and p unchanged without one.
    using NativeConversion = void (brevilon::window::NativeWindow::*)(brevilon::window::Point&) const;
    bool ConvertPoint(TgxPoint& p, NativeConversion convert) const;
    enum class DragEvent
    {
        Enter,
        Over,
        Drop,
    };
    bool RouteDrag(DragEvent event, void* token, CTgxDropData* data, int32_t x, int32_t y, int32_t modifiers,
                   int32_t* effect);

    CTgxWindow* m_pOwner = nullptr;
    brevilon::window::NativeWindow* m_pNative = nullptr;
    CTgxWindowLayer* m_pRootLayer = nullptr;
    std::vector<CTgxWindowLayer*> m_layers;
    TgxRect m_dirty;
    CTgxKeyFocus* m_pKeyFocus = nullptr;
    bool m_bDropTarget = false;
    // What turns the system's drag and drop into the drag face's calls.
    std::unique_ptr<CTgxXdndTarget> m_pDropTarget;
    OwnFocus m_ownFocus{this};
};
