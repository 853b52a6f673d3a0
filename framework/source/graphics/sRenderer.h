#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "system/Singleton.h"

namespace Vx {

class cCaptureFade;
class cColorFade;
class cDebugMenuRoot;
class iTransition;

// The renderer. So far: the screen filters the frame loop drives, the capture draw list,
// the debug-menu tree slot, the screen transitions and the end of the frame: the back
// buffer is cleared, the frame's queued debug text and shapes are taken, the transitions
// are drawn at their layers and the frame is presented.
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

    // Makes the colour fade, then the capture fade.
    sRenderer();
    // Deletes the transitions, front first, until none is left.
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
    // At the end of the frame: a screenshot asked for by Print Screen, then the request cleared.
    void takeScreenShot();
    // The sync interval of a present: with vertical sync, refresh rate / frame-rate limit,
    // at least 1 (a limit of 0 or less counts as 60); 0 without.
    static uint32_t getPresentInterval(bool vsync, int32_t refreshRate, int32_t fpsLimit);

    // The transition list. A transition takes its id from the counter when it is made and
    // leaves the list in its destructor; the renderer owns the listed transitions.
    int32_t takeTransitionId() { return mTransitionId.fetch_add(1) + 1; }
    void addTransition(iTransition* transition);
    // Erases the first entry with the id, keeping the others' order; an unknown id does
    // nothing.
    void removeTransition(int32_t id);
    std::vector<iTransition*> getTransitions() const;
    cColorFade* getColorFade() const { return mpColorFade; }
    cCaptureFade* getCaptureFade() const { return mpCaptureFade; }

    cDebugMenuRoot* getDebugMenu() const { return mpDebugMenu.get(); }
    void setDebugMenu(std::unique_ptr<cDebugMenuRoot> tree);

    float mClearColor[4] = {0.0f, 0.0f, 0.0f, 1.0f};

private:
    // Draws the listed transitions of one layer, in list order.
    void drawTransitions(uint8_t layer);

    std::vector<FILTER_T> mFilters;
    std::vector<DRAW_ENTRY_T> mCaptureList;
    std::unique_ptr<cDebugMenuRoot> mpDebugMenu;
    std::vector<iTransition*> mTransitions;
    std::atomic<int32_t> mTransitionId{0};
    cColorFade* mpColorFade = nullptr;
    cCaptureFade* mpCaptureFade = nullptr;
};

}  // namespace Vx
