#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "system/Singleton.h"

namespace Vx {

class cDebugMenuRoot;

// The renderer. So far: the screen filters the frame loop drives, the capture draw list,
// the debug-menu tree slot and the end of the frame: the back buffer is cleared, the
// frame's queued debug text and shapes are taken, and the frame is presented.
class sRenderer : public Singleton, public GlobalInstance<sRenderer> {
public:
    struct FILTER_T {
        uint32_t mNameHash = 0;
        float mParam[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        bool mbEnable = false;
    };
    using DrawCallback = void (*)(void* object);
    struct DRAW_ENTRY_T {
        uint32_t mPriority;
        uint32_t mCameraMask;
        DrawCallback mpCallback;
        void* mpObject;
    };

    sRenderer();
    ~sRenderer() override;

    // The screen filter with the name hash, or null.
    FILTER_T* findFilter(uint32_t nameHash);
    FILTER_T& addFilter(uint32_t nameHash);
    // Under the renderer's lock.
    void addCapture(uint32_t priority, uint32_t cameraMask, DrawCallback callback, void* object);
    const std::vector<DRAW_ENTRY_T>& getCaptureList() const { return mCaptureList; }

    // Draws the frame and presents it.
    void render();
    // Records the frame's work time and how it is presented in the timer, then presents
    // and opens the next frame on the device.
    void present();
    // The sync interval of a present: with vertical sync, refresh rate / frame-rate limit,
    // at least 1 (a limit of 0 or less counts as 60); 0 without.
    static uint32_t getPresentInterval(bool vsync, int32_t refreshRate, int32_t fpsLimit);

    cDebugMenuRoot* getDebugMenu() const { return mpDebugMenu.get(); }
    void setDebugMenu(std::unique_ptr<cDebugMenuRoot> tree);

    float mClearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};

private:
    std::vector<FILTER_T> mFilters;
    std::vector<DRAW_ENTRY_T> mCaptureList;
    std::unique_ptr<cDebugMenuRoot> mpDebugMenu;
};

}  // namespace Vx
