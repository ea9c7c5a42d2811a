// How the program browser page talks back to the editor that shows it.
#pragma once

namespace VQ6 {

class BrowserLayerCallback
{
public:
    virtual ~BrowserLayerCallback() = default;
    // The page asks to be closed; the editor removes it at its next idle.
    virtual void OnBrowserClose() = 0;
    // The type filter changed.
    virtual void OnBrowserTypeChanged() {}
    // The editor's view scale, for placing menus in window pixels.
    virtual float GetViewScale() const = 0;
};

}  // namespace VQ6
