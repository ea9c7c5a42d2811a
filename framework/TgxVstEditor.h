// The base of every plugin editor: a VST 2.4 editor (AEffEditor) and a
// framework window at once. It answers the host's editor calls, makes the
// editor's child window inside the host's window, and shows a root image of
// a fixed logical size at a view scale: the window is the logical size times
// the scale, mouse positions are divided by the scale, and the image is
// stretched to the window by the exact fraction of the scale.
//
// Threads: the host's GUI thread calls open, close, getRect and idle; idle
// delivers the pending window events (mouse, keys, paints) on that thread. An
// idle thread, started by the first idle call, presents requested repaints
// and runs OnIdle every 16 ms. Both hold the UI lock for their work; close
// stops and joins the idle thread without holding it.
//
// Derived editors call SetSize from their constructors, build their layers in
// CreateRootLayer (after the base's), apply their view scale after open and
// do their periodic work in OnIdle.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/TgxInput.h"
#include "framework/TgxRect.h"
#include "framework/TgxWindow.h"
#include "platform/sys/idle_thread.h"
#include "platform/vst2/audioeffect.h"

class CTgxVstEditor : public AEffEditor, public CTgxWindow, public CTgxKeyListener
{
public:
    explicit CTgxVstEditor(AudioEffect* effect);
    // Closes the editor when the host did not.
    ~CTgxVstEditor() override;

    // ------------------------------------------------------------ host calls
    // {0, 0, logical height x scale, logical width x scale}, truncated.
    bool getRect(ERect** rect) override;
    // Makes the child window in the host's window `parent` (an X11 window id)
    // and the layers. False when the window cannot be made.
    bool open(void* parent) override;
    // Stops the idle thread, destroys the layers and the window.
    void close() override;
    // Delivers the pending window events, then starts the idle thread (once)
    // or, without one, runs OnIdle here.
    void idle() override;
    // The knob mode every knob reads when a drag starts; answers false.
    bool setKnobMode(VstInt32 mode) override;

    // ------------------------------------------------------------ editor operations
    virtual void OnIdle() {}
    // Work of the host's own thread at each host idle, after the window's
    // events (menus open from here: they need that thread).
    virtual void OnHostIdle() {}
    // Logical rectangle = window rectangle = {0, 0, w, h}; the scale as given.
    virtual void SetSize(int32_t w, int32_t h, float scale);
    virtual bool ApplyScale(float scale);
    // Snaps the scale, resizes the window to the logical size times it and
    // asks for a repaint.
    virtual bool SetScale(float scale);
    virtual void* GetUserPointer() { return m_pUserPointer; }
    // One tick of the idle thread: a requested repaint, then OnIdle.
    virtual void IdleTick();

    // Copies the rectangle of the root image (null: all of it) to the window
    // at the scale, aligned to whole blocks of the scale's fraction.
    void Present(const TgxRect* rect);
    int32_t GetIdleInterval() const { return m_iIdleInterval; }
    float GetViewScale() const { return m_fScale; }
    int32_t GetScaleDenominator() const { return m_iScaleDenominator; }
    const TgxRect& GetLogicalRect() const { return m_logicalRect; }
    const TgxRect& GetEditorWindowRect() const { return m_windowRect; }
    bool IsRepaintRequested() const { return m_bRepaintRequested; }
    // Frames presented so far and window messages handled so far (input,
    // exposure, ...); an idle loop that saw neither move may sleep.
    uint64_t GetPresentCount() const { return m_iPresents.load(std::memory_order_relaxed); }
    uint64_t GetMessageCount() const { return m_iMessages.load(std::memory_order_relaxed); }
    // False: idle runs OnIdle on the host's thread and no thread is made.
    void SetUseIdleThread(bool use) { m_bUseIdleThread = use; }
    bool IsIdleThreadRunning() const { return m_idleThread.IsRunning(); }
    // Derived editors pause and resume it (the pause flag stands for suspending).
    brevilon::sys::IdleThread& GetIdleThread() { return m_idleThread; }

    // ------------------------------------------------------------ window face
    // Presents at once, on the calling thread (null: the whole root image).
    void InvalidateRect(const TgxRect* rect) override;
    // Asks the host to resize its window when it can, then resizes the child.
    bool SetClientSize(int32_t w, int32_t h) override;
    // The root layer at the logical size.
    bool CreateRootLayer() override;
    // The editor's own key focus is bookkeeping: keys stay with the host.
    bool WantsKeyFocus() const override { return false; }

    int64_t HandleMessage(const brevilon::window::Message& message) override;

protected:
    // The wait of the idle thread before its next tick; by default the
    // interval (16 ms). An editor whose display cannot change answers more.
    virtual int32_t IdleWaitMs() { return m_iIdleInterval; }
    // Asked on the host's idle call while the idle thread runs: true wakes
    // the thread for a tick at once (an editor that sleeps because nothing
    // could change answers true when something may have).
    virtual bool IdleWakeWanted() { return false; }
    // open builds the root layer itself, after the window exists.
    int64_t OnCreateMessage(const brevilon::window::Message& message) override;
    // A repaint request for the next idle tick; inside a modal loop the
    // exposed part is presented at once. Answers 1 (the default handling
    // follows).
    int64_t OnPaintMessage(const brevilon::window::Message& message) override;
    // Window pixels to logical points, then to the capture target or the
    // layers; a press nobody takes gives the editor the global key focus, a
    // release nobody takes ends the capture.
    int64_t OnMouseMessage(const brevilon::window::MouseMessage& mouse) override;

private:
    void StopIdleThread();

    TgxRect m_logicalRect;
    TgxRect m_windowRect;
    float m_fScale = 1.0f;
    int32_t m_iScaleDenominator = 1;
    ERect m_eRect{};
    void* m_pUserPointer = nullptr;
    bool m_bUseIdleThread = true;
    int32_t m_iIdleInterval = 16;
    bool m_bRepaintRequested = false;
    std::atomic<uint64_t> m_iPresents{0};
    std::atomic<uint64_t> m_iMessages{0};
    brevilon::sys::IdleThread m_idleThread;
    std::unique_ptr<brevilon::window::NativeWindow> m_pOwnedNative;
    bool m_bMouseCreated = false;
};
