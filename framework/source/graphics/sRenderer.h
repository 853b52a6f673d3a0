#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "graphics/cDrawList.h"
#include "math/Vector.h"
#include "math/cRangeValue.h"
#include "system/Singleton.h"

namespace Zarnik {
class CRenderTarget;
class CCapturedDepthTexture;
}  // namespace Zarnik

namespace Vx {

class cCaptureFade;
class cColorFade;
class cDebugMenuRoot;
class iFilter;
class iTransition;
class tCamera;

// The renderer: the ten draw lists of a frame, the scene targets other parts read as
// textures (1 the capture, 2 the screen copy, 3 the captured depth), the filter list, the
// screen transitions and the frame itself, from the shadow pass to the present.
class sRenderer : public Singleton, public GlobalInstance<sRenderer> {
public:
    using DrawCallback = cDrawList::Callback;
    static constexpr uint8_t kLayerCount = 10;
    static constexpr uint8_t kShadowLayer = 9;
    static constexpr uint8_t kNoLayer = 255;
    // Flags: a capture is requested for this frame; one was made in the previous frame.
    static constexpr uint32_t FLAG_CAPTURE = 0x1;
    static constexpr uint32_t FLAG_CAPTURED = 0x2;
    // The scene targets' colour format family (RGBA16F) and the capture's (RGBA8).
    static constexpr int32_t kSceneFormat = 2;
    static constexpr int32_t kCaptureFormat = 0;

    // How the scene is drawn to the back buffer: whether bars are left, and the quad's
    // scale on x and y (1 for the full picture).
    struct LETTERBOX_T {
        bool mbLetterbox;
        float mScaleX;
        float mScaleY;
    };

    // Makes the colour fade, then the capture fade.
    sRenderer();
    // Deletes the transitions, front first, until none is left.
    ~sRenderer() override;

    // A layer above 9 is refused with a warning. From other threads the entry goes to the list
    // under the lock. From a job or the scheduler's draw phase the calling thread holds it
    // without a lock until the scheduler's next merge, which adds it in the one-thread order
    // (jobs by slot), so entries of equal priority do not change places with thread timing; a
    // list found full there drops it with the overflow warning, and the call has answered true.
    bool addDraw(uint8_t layer, uint16_t priority, uint32_t cameraMask, DrawCallback callback, void* object);
    // The first entry of the object leaves the layer's list. From a job or the draw phase it
    // leaves at the merge, in its place in the one-thread order, so it also finds an entry that
    // is still held.
    void removeDraw(uint8_t layer, const void* object);
    // Adds the held entries to the lists: the scheduler calls it when no job runs, and the
    // frame before it sorts.
    void mergeHeldDraws();
    cDrawList& getDrawList(uint8_t layer) { return *mDrawLists[layer < kLayerCount ? layer : 0]; }
    uint8_t getCurrentLayer() const { return mCurrentLayer; }
    uint32_t getFrameCounter() const { return mFrameCounter; }
    uint32_t getFlags() const { return mFlags; }

    // Filters: ids from the counter (the first is 1); lookups under the lock.
    int32_t takeFilterId() { return ++mFilterCounter; }
    void addFilter(iFilter* filter);
    void removeFilter(const iFilter* filter);
    iFilter* findFilter(int32_t id);
    iFilter* findFilterByName(const char* name);
    // A copy of the filter list in order, taken under the lock.
    std::vector<iFilter*> getFilters() const;

    // The whole frame.
    void render();
    // Layers from .. to - 1 for every camera of the frame.
    void runLayers(uint8_t from, uint8_t to);
    void compositeCameraTargets();
    // Every listed filter's render, in list order, under the lock.
    void renderFilters();
    void renderShadows();
    // Scene to back buffer, the device frame's end and the next one's begin, the screenshot.
    void present();
    void postFrame();

    // Packed size (width | height << 16): 0 the render size, -1 no change. True when the
    // target (and, asked for, its depth target) got the new size.
    bool fitTarget(Zarnik::CRenderTarget* target, uint32_t packedSize, bool withDepth);
    void fitCapturedDepth(Zarnik::CCapturedDepthTexture* texture, uint32_t packedSize);

    // Draws a region of the colour target bound now into the destination (with its depth
    // target): one quad over positions (screen pixels, min to max) reading the texture
    // coordinates (min to max), with the 2D set's texture shader and blend mode 0. With
    // rebind the previous colour target is bound again afterwards.
    void drawTargetRegion(Zarnik::CRenderTarget* destination, const cRangeValue<Vec2>& positions,
                          const cRangeValue<Vec2>& texcoords, bool rebind);

    // Texture id 1: the capture (and a capture request for this frame); 2: a new copy of the
    // scene so far; 3: the captured depth.
    Zarnik::CRenderTarget* requestCapture();
    Zarnik::CRenderTarget* copyScreen();
    const std::shared_ptr<Zarnik::CRenderTarget>& getSceneTarget() const { return mpSceneTarget; }
    const std::shared_ptr<Zarnik::CRenderTarget>& getCaptureTarget() const { return mpCaptureTarget; }
    const std::shared_ptr<Zarnik::CCapturedDepthTexture>& getCapturedDepth() const { return mpCapturedDepth; }
    // Work targets: 0 and 1 in the scene format, 2 and 3 in the capture format.
    const std::shared_ptr<Zarnik::CRenderTarget>& getWorkTarget(uint32_t index) const {
        return mpWorkTargets[index & 3];
    }

    // Display aspect b and render aspect r (height / width) with the window mode.
    static LETTERBOX_T calcLetterbox(float displayAspect, float renderAspect, uint8_t windowMode,
                                     bool cinesco);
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
    // The scene tree (made once, closed): a tree whose top page opens the light, fog, shadow
    // and filter pages; a tree set already without pages gets that page.
    void createDebugMenu();

    uint32_t mClearColor = 0xFF3F3F3Fu;  // 0xAARRGGBB
    uint8_t mbKeepColor = 0;
    // The frame's screenshot kind (0 none, 1 picture, 2 large picture, 3 depth picture), taken
    // from the application shell's request when the frame starts; the shell's request is
    // cleared once the picture is saved.
    uint8_t getScreenShotMode() const { return mScreenShotMode; }

private:
    // Draws the listed transitions of one layer (draw point 5 or 6), in list order.
    void drawTransitions(uint8_t layer);
    void createTargets();
    bool bindSceneTarget();
    void clearBoundColor();
    // Saves the target under the shell's next screenshot name and clears the shell's request.
    void saveScreenShot(Zarnik::CRenderTarget* target);
    // The scene depth drawn into a target of its own in the scene format, then saved.
    void saveDepthScreenShot();

    std::unique_ptr<cDrawList> mDrawLists[kLayerCount];
    // One per thread that registered from a job or the draw phase; a thread finds its own
    // through a thread-local pointer checked against mGeneration.
    struct HELD_DRAWS_T;
    HELD_DRAWS_T& heldDraws();
    std::vector<std::unique_ptr<HELD_DRAWS_T>> mHeldDraws;
    std::vector<std::pair<HELD_DRAWS_T*, size_t>> mMergeCursors;
    uint64_t mGeneration = 0;
    uint32_t mFrameCounter = 0;
    uint8_t mCurrentLayer = kNoLayer;
    uint32_t mFlags = 0;
    std::shared_ptr<Zarnik::CRenderTarget> mpSceneTarget;
    std::shared_ptr<Zarnik::CRenderTarget> mpCaptureTarget;
    std::shared_ptr<Zarnik::CRenderTarget> mpScreenCopyTarget;
    std::shared_ptr<Zarnik::CCapturedDepthTexture> mpCapturedDepth;
    std::shared_ptr<Zarnik::CRenderTarget> mpWorkTargets[4];
    std::vector<iFilter*> mFilters;
    std::atomic<int32_t> mFilterCounter{0};
    std::vector<tCamera*> mCameras;  // this frame's, sorted by id
    uint8_t mScreenShotMode = 0;
    uint8_t mScreenShotStep = 0;
    uint32_t mSavedRenderWidth = 0;
    uint32_t mSavedRenderHeight = 0;
    uint16_t mSavedShadowSize = 0;
    std::unique_ptr<cDebugMenuRoot> mpDebugMenu;
    std::vector<iTransition*> mTransitions;
    std::atomic<int32_t> mTransitionId{0};
    cColorFade* mpColorFade = nullptr;
    cCaptureFade* mpCaptureFade = nullptr;
};

}  // namespace Vx
