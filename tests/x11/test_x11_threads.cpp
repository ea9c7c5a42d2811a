// Threads meeting in the editor on a real X server, checked under
// ThreadSanitizer: the host's thread opens, idles (pumping events) and
// closes, the idle thread presents, and a third thread keeps drawing into a
// layer and asking for redraws, each under the UI lock, as the plugin's
// editors do from their own code paths.

#include "tests/x11/x11_editor_fixture.h"

using namespace brevilon::test;

namespace {

using X11Threads = X11Fixture;

TEST_F(X11Threads, OpenIdleAndCloseWhileAnotherThreadRenders)
{
    PatternEditor editor(&effect, &log, 600, 400);
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread renderer([&] {
        uint32_t colour = 0xFF000000u;
        while (!stop.load())
        {
            {
                CTgxUiLock guard;
                if (CTgxOffscreenContext* image = editor.layer.GetImage())
                {
                    colour = 0xFF000000u | ((colour + 0x030507u) & 0xFFFFFFu);
                    image->SetFillColour(colour);
                    image->FillRect(100, 100, 200, 100);
                    const TgxRect dirty{100, 100, 300, 200};
                    editor.Redraw(dirty, frames.load() % 2 == 0);  // at once, or with the next flush
                }
            }
            ++frames;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    for (int round = 0; round < 3; ++round)
    {
        ASSERT_TRUE(editor.open(reinterpret_cast<void*>(parent)));
        editor.SetScale(round == 1 ? 0.8f : 0.5f);
        const int start = frames.load();
        ASSERT_TRUE(IdleUntil(editor, [&] { return editor.idles.load() > 5 && frames.load() > start + 5; }));
        editor.close();
        EXPECT_FALSE(editor.IsIdleThreadRunning());
        EXPECT_TRUE(Children(parent).empty());
    }
    stop = true;
    renderer.join();
}

}  // namespace
