/*
 * Renders a frame from callbacks that other code registers in per-layer draw lists. Registrations
 * made inside a job wait in a buffer of their thread, and mergeHeldDraws replays them in the order
 * a single thread would have produced. render sorts the lists, runs them camera by camera into the
 * scene target with filters and transitions in between, then calls present and postFrame and
 * clears the lists. The order of these steps matters, because later ones read what earlier ones
 * drew. Filters and transitions are changed under the renderer's lock, which other threads also
 * take.
 */
#include "graphics/sRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "debug/cDebugMenuRoot.h"
#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/RenderTypes.h"
#include "device/RendererShaderTable.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "file/sFile.h"
#include "graphics/FilterGeneration.h"
#include "graphics/RendererShaders.h"
#include "graphics/cCaptureFade.h"
#include "graphics/cColorFade.h"
#include "graphics/cScreenColorDiff.h"
#include "graphics/iFilter.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "graphics/sShadow.h"
#include "graphics/tCamera.h"
#include "system/JobScope.h"
#include "system/sConfig.h"
#include "system/sLogger.h"
#include "system/sMain.h"
#include "system/sMainWindows.h"
#include "system/sTimer.h"

namespace Vx {

namespace {

constexpr int32_t kSamplerLinear = 7;
constexpr int32_t kAddressClamp = 1;
// A mark rather than a size: fitTarget returns before unpacking it.
constexpr uint32_t kNoChange = 0xFFFFFFFFu;
// The large screenshot's render size.
constexpr int32_t kLargeShotWidth = 8192;
constexpr int32_t kLargeShotHeight = 4608;
constexpr uint16_t kLargeShotShadowSize = 8192;
// Camera targets go onto the scene with blend mode 8 as quads of format 9 (position x, y;
// texture coordinates).
constexpr int32_t kCompositeBlendMode = 8;
constexpr int32_t kCompositeVertexFormat = 9;

// GPU work only where the context lives; the frame's bookkeeping runs either way.
bool hasGpu() {
    return Zarnik::hasGpuContext() && Zarnik::isMainThread();
}

// Unpacks alpha, red, green, blue from the top byte down into red, green, blue, alpha: 0xFF804020
// gives about 0.50, 0.25, 0.13 and 1.
void colorToFloats(uint32_t color, float out[4]) {
    out[0] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(color & 0xFF) / 255.0f;
    out[3] = static_cast<float>((color >> 24) & 0xFF) / 255.0f;
}

int32_t renderWidth() {
    const sGraphics* graphics = sGraphics::get();
    return graphics ? graphics->getRenderWidth() : Zarnik::getClientWidth();
}

int32_t renderHeight() {
    const sGraphics* graphics = sGraphics::get();
    return graphics ? graphics->getRenderHeight() : Zarnik::getClientHeight();
}

bool isBound(const Zarnik::CRenderTarget* target) {
    return Zarnik::getCurrentState().colorTarget == target;
}

// The window services keep the screenshot request (Print Screen and its held keys).
sMainWindows* shellWindows() {
    // Null both without an sMain and when it is of another type, so callers test the result.
    return dynamic_cast<sMainWindows*>(sMain::get());
}

}  // namespace

// The list keeps the bare pointer, and the destructor deletes what is still in it. A transition
// must therefore come from new, and has to leave through removeTransition if it dies earlier.
void sRenderer::addTransition(iTransition* transition) {
    if (!transition) return;
    cScopedLock lock(this);
    mTransitions.push_back(transition);
}

void sRenderer::removeTransition(int32_t id) {
    cScopedLock lock(this);
    for (auto it = mTransitions.begin(); it != mTransitions.end(); ++it) {
        if ((*it)->getId() == id) {
            // Cleared together with the list entry, so neither member is left pointing at a
            // transition the renderer no longer lists.
            if (*it == mpColorFade) mpColorFade = nullptr;
            if (*it == mpCaptureFade) mpCaptureFade = nullptr;
            mTransitions.erase(it);
            return;
        }
    }
}

std::vector<iTransition*> sRenderer::getTransitions() const {
    cScopedLock lock(this);
    return mTransitions;
}

// Takes no lock itself; render holds it around the calls.
void sRenderer::drawTransitions(uint8_t layer) {
    // Indexed: a transition's draw may not change the list, but an index stays valid if it does.
    for (size_t i = 0; i < mTransitions.size(); ++i) {
        if (mTransitions[i]->getLayer() == layer) mTransitions[i]->draw();
    }
}

// One thread's registrations made inside jobs. The owning thread appends without a lock, while the
// merge reads and empties the buffer from wherever it runs, so a merge must not overlap a job that
// is still registering.
struct sRenderer::HELD_DRAWS_T {
    struct ENTRY_T {
        uint32_t mPosition;  // the registering thread's place in the one-thread order
        uint8_t mLayer;
        bool mbRemove;
        uint16_t mPriority;
        uint32_t mCameraMask;
        DrawCallback mpCallback;
        void* mpObject;
    };
    // Ascending positions: a thread's jobs come in rising slots, and every merge empties it.
    std::vector<ENTRY_T> mEntries;
    // Adds held per layer since the last merge; a held removal does not lower the count.
    uint16_t mAdds[kLayerCount] = {};
};

namespace {

// Renderers are told apart by generation, not address: a thread's pointer into a renderer
// that has gone must not be taken for one made later at the same address.
std::atomic<uint64_t> gRendererGeneration{0};

struct THREAD_HELD_T {
    uint64_t mGeneration;
    void* mpHeld;
};
// Generation 0 matches no renderer, since the constructor increments before it reads and so starts
// at 1. A new thread therefore always goes through heldDraws first.
constinit thread_local THREAD_HELD_T tHeld{0, nullptr};

}  // namespace

sRenderer::HELD_DRAWS_T& sRenderer::heldDraws() {
    if (tHeld.mGeneration == mGeneration) return *static_cast<HELD_DRAWS_T*>(tHeld.mpHeld);
    // The thread's first registration with this renderer.
    cScopedLock lock(this);
    // Held by unique pointer because other threads keep the address in tHeld: growth of the vector
    // moves the owners, not the buffers.
    mHeldDraws.push_back(std::make_unique<HELD_DRAWS_T>());
    mHeldDraws.back()->mEntries.reserve(256);
    // Room for one cursor per buffer, so the merge can fill its list without allocating.
    mMergeCursors.reserve(mHeldDraws.size());
    tHeld = THREAD_HELD_T{mGeneration, mHeldDraws.back().get()};
    return *mHeldDraws.back();
}

// Called by render before the sort and by the JobScope flush hook. Replays the held entries in
// rising position, so the result does not depend on which thread ran which job.
void sRenderer::mergeHeldDraws() {
    cScopedLock lock(this);
    mMergeCursors.clear();
    for (auto& held : mHeldDraws) {
        // A cursor is a buffer and the index of its next entry. Buffers without entries are left
        // out, so each cursor has a valid head.
        if (!held->mEntries.empty()) mMergeCursors.emplace_back(held.get(), 0);
    }
    if (mMergeCursors.empty()) return;
    auto apply = [this](const HELD_DRAWS_T::ENTRY_T& entry) {
        // The layer needs no check here: addDraw and removeDraw turn away values from kLayerCount
        // up before they hold an entry.
        cDrawList& list = *mDrawLists[entry.mLayer];
        if (entry.mbRemove) {
            list.remove(entry.mpObject);
        } else {
            list.addInline(entry.mPriority, entry.mCameraMask, entry.mpCallback, entry.mpObject);
        }
    };
    if (mMergeCursors.size() == 1) {
        // One thread registered (the draw phase, a batch run on the calling thread): its entries
        // are already in order.
        for (const HELD_DRAWS_T::ENTRY_T& entry : mMergeCursors.front().first->mEntries) apply(entry);
        // With no cursors left the loop below is skipped, while the clean-up after it still runs.
        mMergeCursors.clear();
    }
    // A k-way merge over a handful of threads: the thread holding the lowest position hands
    // over everything up to the next thread's lowest. A slot ran on one thread only, so
    // positions of different threads never tie.
    auto head = [this](size_t cursor) {
        return mMergeCursors[cursor].first->mEntries[mMergeCursors[cursor].second].mPosition;
    };
    // With positions 1, 1, 4 in one buffer and 2, 3 in another, the first pass applies both 1s,
    // the second applies 2 and 3, and the third applies the 4.
    while (!mMergeCursors.empty()) {
        size_t lowest = 0;
        for (size_t i = 1; i < mMergeCursors.size(); ++i) {
            if (head(i) < head(lowest)) lowest = i;
        }
        // With one cursor left next stays at kNone, which must compare above every real position
        // for the rest of that buffer to go in one run.
        uint32_t next = JobScope::kNone;
        for (size_t i = 0; i < mMergeCursors.size(); ++i) {
            if (i != lowest) next = std::min(next, head(i));
        }
        // Both names refer into mMergeCursors, so advancing at moves the stored cursor. The erase
        // ends these references and has to come last.
        auto& [held, at] = mMergeCursors[lowest];
        const size_t count = held->mEntries.size();
        while (at < count && held->mEntries[at].mPosition <= next) apply(held->mEntries[at++]);
        if (at == count) mMergeCursors.erase(mMergeCursors.begin() + static_cast<std::ptrdiff_t>(lowest));
    }
    for (auto& held : mHeldDraws) {
        // Clearing keeps the capacity, so later jobs can fill the buffer again without allocating
        // up to that size.
        held->mEntries.clear();
        std::fill(std::begin(held->mAdds), std::end(held->mAdds), uint16_t{0});
    }
}

sRenderer::sRenderer() : mGeneration(++gRendererGeneration) {
    // The lists get the renderer's own mutex, so holding the renderer's lock also holds theirs.
    for (auto& list : mDrawLists) list = std::make_unique<cDrawList>(&getMutex());
    // The hook keeps the bare this pointer, which is why the destructor clears it before anything
    // else.
    JobScope::setFlushHook([](void* renderer) { static_cast<sRenderer*>(renderer)->mergeHeldDraws(); }, this);
    // Without a GPU here the targets stay null, and render makes them in its first frame that has
    // one.
    if (hasGpu()) {
        createRendererShaders();
        createTargets();
    }
    if (sGraphics* graphics = sGraphics::get()) {
        // The path by which sGraphics::addDraw, and so sPrim and sPrint, reach these lists. The
        // function captures nothing and looks the renderer up at each call, so it answers false
        // when there is none.
        graphics->setAddHook(
            [](uint8_t layer, uint16_t priority, uint32_t cameraMask, DrawCallback callback, void* object) {
                sRenderer* renderer = sRenderer::get();
                return renderer ? renderer->addDraw(layer, priority, cameraMask, callback, object) : false;
            });
    }
    mpColorFade = new cColorFade();
    addTransition(mpColorFade);
    mpCaptureFade = new cCaptureFade();
    addTransition(mpCaptureFade);
}

sRenderer::~sRenderer() {
    // Both hooks go first, so that neither leads into a renderer whose members are being taken
    // apart.
    JobScope::clearFlushHook(this);
    if (sGraphics* graphics = sGraphics::get()) graphics->resetAddHook();
    mpColorFade = nullptr;
    mpCaptureFade = nullptr;
    {
        cScopedLock lock(this);
        // A transition's destructor may shorten the list, so the front is read anew each time
        // instead of keeping an iterator.
        while (!mTransitions.empty()) {
            const size_t before = mTransitions.size();
            iTransition* front = mTransitions.front();
            delete front;
            // A transition that did not find itself in the list must not stop the loop.
            if (mTransitions.size() == before) mTransitions.erase(mTransitions.begin());
        }
    }
    // Each deletion takes the filter out of the list.
    while (true) {
        iFilter* filter = nullptr;
        {
            // The lock covers the read of the front only and is released before the delete.
            cScopedLock lock(this);
            if (mFilters.empty()) break;
            filter = mFilters.front();
        }
        delete filter;
        cScopedLock lock(this);
        // The pointer is compared, not followed. A filter still at the front after its deletion is
        // taken out here, so the loop ends.
        if (!mFilters.empty() && mFilters.front() == filter) mFilters.erase(mFilters.begin());
    }
    Zarnik::clearRendererShaders();
}

void sRenderer::createTargets() {
    // A size of 0 or less becomes 1, as a texture needs at least one pixel each way.
    const int32_t width = std::max(renderWidth(), 1);
    const int32_t height = std::max(renderHeight(), 1);
    auto make = [&](int32_t family) {
        return Zarnik::createRenderTarget(width, height, family, kSamplerLinear, kAddressClamp,
                                          kAddressClamp);
    };
    mpSceneTarget = make(kSceneFormat);
    mpSceneTarget->setDepthTarget(Zarnik::createDepthTarget(width, height));
    mpCaptureTarget = make(kCaptureFormat);
    mpScreenCopyTarget = make(kSceneFormat);
    mpCapturedDepth = std::make_shared<Zarnik::CCapturedDepthTexture>(
        std::make_shared<Zarnik::CCapturedDepthTextureData>(width, height));
    mpWorkTargets[0] = make(kSceneFormat);
    mpWorkTargets[1] = make(kSceneFormat);
    mpWorkTargets[2] = make(kCaptureFormat);
    mpWorkTargets[3] = make(kCaptureFormat);
}

// Outside a job the entry goes straight into the list under the lock. Inside one it is held
// without locking, along with the job's position. For a held entry, true means that it waits for
// the merge, not that it is in a list already.
bool sRenderer::addDraw(uint8_t layer, uint16_t priority, uint32_t cameraMask, DrawCallback callback,
                        void* object) {
    if (layer >= kLayerCount) {
        VX_WARNING("sRenderer::addDraw: layer %u is out of range", static_cast<unsigned>(layer));
        return false;
    }
    const uint32_t position = JobScope::position();
    if (position == JobScope::kNone) {
        cScopedLock lock(this);
        return mDrawLists[layer]->add(priority, cameraMask, callback, object);
    }
    // The generation is compared here too, so the usual case needs no call; heldDraws takes the
    // lock only on a thread's first registration with this renderer.
    HELD_DRAWS_T& held =
        tHeld.mGeneration == mGeneration ? *static_cast<HELD_DRAWS_T*>(tHeld.mpHeld) : heldDraws();
    // More than a list holds from one thread alone cannot fit, whatever the merge finds.
    if (held.mAdds[layer] >= cDrawList::kCapacity) {
        VX_WARNING("cDrawList::add: Overflow");
        return false;
    }
    ++held.mAdds[layer];
    held.mEntries.push_back({position, layer, false, priority, cameraMask, callback, object});
    return true;
}

void sRenderer::removeDraw(uint8_t layer, const void* object) {
    if (layer >= kLayerCount) return;
    const uint32_t position = JobScope::position();
    if (position == JobScope::kNone) {
        mDrawLists[layer]->remove(object);
        return;
    }
    HELD_DRAWS_T& held =
        tHeld.mGeneration == mGeneration ? *static_cast<HELD_DRAWS_T*>(tHeld.mpHeld) : heldDraws();
    // The removal is held like an add to keep their order. Applied at once, it would run ahead of
    // an add of the same object still waiting in a buffer, and the merge would then bring the
    // object back.
    held.mEntries.push_back({position, layer, true, 0, 0, nullptr, const_cast<void*>(object)});
}

namespace {

// Moved by every change of any renderer's filter list (there is one renderer at a time).
std::atomic<uint32_t> gFilterGeneration{0};

}  // namespace

// A reader that remembers the number can tell whether the filter list has changed since, without
// taking the lock or copying the list.
uint32_t getFilterGeneration() {
    return gFilterGeneration.load(std::memory_order_acquire);
}

void sRenderer::addFilter(iFilter* filter) {
    if (!filter) return;
    cScopedLock lock(this);
    mFilters.push_back(filter);
    gFilterGeneration.fetch_add(1, std::memory_order_acq_rel);
}

// Matches by id rather than by address and takes out the first hit without deleting it. The
// argument must not be null, as its id is read in the loop. The generation moves only if something
// was removed.
void sRenderer::removeFilter(const iFilter* filter) {
    cScopedLock lock(this);
    for (auto it = mFilters.begin(); it != mFilters.end(); ++it) {
        if ((*it)->getId() == filter->getId()) {
            mFilters.erase(it);
            gFilterGeneration.fetch_add(1, std::memory_order_acq_rel);
            return;
        }
    }
}

iFilter* sRenderer::findFilter(int32_t id) {
    cScopedLock lock(this);
    for (iFilter* filter : mFilters) {
        if (filter->getId() == id) return filter;
    }
    return nullptr;
}

// A copy of the pointers: the list may change after the return without disturbing the caller's
// loop, but the filters themselves can still go away.
std::vector<iFilter*> sRenderer::getFilters() const {
    cScopedLock lock(this);
    return mFilters;
}

iFilter* sRenderer::findFilterByName(const char* name) {
    if (!name) return nullptr;
    cScopedLock lock(this);
    for (iFilter* filter : mFilters) {
        const char* type = filter->getTypeName();
        if (type && std::strcmp(type, name) == 0) return filter;
    }
    return nullptr;
}

void sRenderer::setDebugMenu(std::unique_ptr<cDebugMenuRoot> tree) {
    mpDebugMenu = std::move(tree);
}

// True only when the binding was changed. With the scene already bound this does nothing, so it
// can be called before each use.
bool sRenderer::bindSceneTarget() {
    if (!hasGpu() || !mpSceneTarget || isBound(mpSceneTarget.get())) return false;
    Zarnik::setRenderTarget(mpSceneTarget.get(), mpSceneTarget->getDepthTarget().get());
    return true;
}

void sRenderer::clearBoundColor() {
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Clears, then restores the default states and unbinds vertex slot 0.
    Zarnik::clearRenderTarget(zero);
}

void sRenderer::saveScreenShot(Zarnik::CRenderTarget* target) {
    // The picture goes under the window services' next screenshot name; the request is
    // cleared either way, so a frame without a picture to take does not ask again forever.
    sMainWindows* app = shellWindows();
    if (!app) return;
    if (target) app->makeScreenShotName(*target);
    app->setScreenShotRequest(0);
}

void sRenderer::saveDepthScreenShot() {
    const Zarnik::CDepthTarget* depth =
        hasGpu() && mpSceneTarget ? mpSceneTarget->getDepthTarget().get() : nullptr;
    const Zarnik::CTextureData* data = depth ? depth->getData() : nullptr;
    if (!data || data->getWidth() <= 0 || data->getHeight() <= 0) {
        // The null picture saves nothing but still clears the request.
        saveScreenShot(nullptr);
        return;
    }
    // Depth is copied into a temporary colour target of the same size, because saveScreenShot
    // takes a render target. It is released on return, after the picture has been passed on.
    const auto picture = Zarnik::createRenderTarget(data->getWidth(), data->getHeight(), kSceneFormat,
                                                    kSamplerLinear, kAddressClamp, kAddressClamp);
    // Depth read as colour lands in red.
    Zarnik::blit(picture.get(), static_cast<uint32_t>(data->getWidth()),
                 static_cast<uint32_t>(data->getHeight()), *depth, 4);
    saveScreenShot(picture.get());
}

// packedSize has the width in the low 16 bits and the height above: 0x02D00500 is 1280 x 720. Zero
// stands for the render size and kNoChange leaves the target alone. Returns true only after a
// resize, which render uses to clear a capture target that has just changed size.
bool sRenderer::fitTarget(Zarnik::CRenderTarget* target, uint32_t packedSize, bool withDepth) {
    if (packedSize == kNoChange || !target || !target->getRenderTargetData()) return false;
    int32_t width = static_cast<int32_t>(packedSize & 0xFFFF);
    int32_t height = static_cast<int32_t>(packedSize >> 16);
    if (packedSize == 0) {
        width = renderWidth();
        height = renderHeight();
    }
    if (width <= 0 || height <= 0) return false;
    Zarnik::CRenderTargetData& data = *target->getRenderTargetData();
    if (data.getWidth() == width && data.getHeight() == height) return false;
    data.resize(width, height);
    // Colour and depth are bound together and need matching sizes, so depth follows the colour
    // target.
    if (withDepth && target->getDepthTarget() && target->getDepthTarget()->getDepthTargetData()) {
        target->getDepthTarget()->getDepthTargetData()->resize(width, height);
    }
    return true;
}

void sRenderer::fitCapturedDepth(Zarnik::CCapturedDepthTexture* texture, uint32_t packedSize) {
    if (!texture || !texture->getCapturedData()) return;
    fitTarget(texture, packedSize, false);
}

// Only sets the flag; the copy is made later in render, so the target returned still shows an
// older capture until then. The request lasts one frame and has to be repeated to keep the
// picture. The result is null while the targets do not exist.
Zarnik::CRenderTarget* sRenderer::requestCapture() {
    mFlags |= FLAG_CAPTURE;
    return mpCaptureTarget.get();
}

Zarnik::CRenderTarget* sRenderer::copyScreen() {
    if (!mpScreenCopyTarget) return nullptr;
    if (hasGpu()) {
        // The copy is of what is being drawn into now (a camera with a target of its own
        // leaves that one bound); the bound targets come back afterwards. The copy target
        // itself bound cannot be read while written, and already holds what it shows.
        const Zarnik::CRenderTarget* bound = Zarnik::getCurrentState().colorTarget;
        const Zarnik::CRenderTarget* source = bound ? bound : mpSceneTarget.get();
        if (source && source != mpScreenCopyTarget.get()) {
            // Fitted before its size is read, so the copy below uses the new width and height.
            fitTarget(mpScreenCopyTarget.get(), 0, true);
            const auto& data = *mpScreenCopyTarget->getRenderTargetData();
            Zarnik::blit(mpScreenCopyTarget.get(), static_cast<uint32_t>(data.getWidth()),
                         static_cast<uint32_t>(data.getHeight()), *source, 4);
        }
    }
    return mpScreenCopyTarget.get();
}

// Draws one frame. The reports are printed before the lists are merged and sorted, so they still
// appear in this frame. The debug text and shapes are freed after present, when the lists have run
// for the last time.
void sRenderer::render() {
    const sConfig* config = sConfig::get();
    const bool gpu = hasGpu();
    if (gpu && !mpSceneTarget) createTargets();
    sPrint* print = sPrint::get();

    // 1. Resolution report.
    if (print && config && config->mbResolutionInfoDisp) {
        sMain* shell = sMain::get();
        const int32_t displayW = shell ? shell->getDisplayWidth() : Zarnik::getClientWidth();
        const int32_t displayH = shell ? shell->getDisplayHeight() : Zarnik::getClientHeight();
        const int32_t backW = static_cast<int32_t>(Zarnik::getBackBufferWidth());
        const int32_t backH = static_cast<int32_t>(Zarnik::getBackBufferHeight());
        const int32_t w = renderWidth();
        const int32_t h = renderHeight();
        // Aspect is height over width here and in calcLetterbox: 1920 x 1080 gives 0.5625. A width
        // of 0 gives 0 instead of a division by zero.
        auto aspect = [](int32_t width, int32_t height) {
            return width != 0 ? static_cast<float>(height) / static_cast<float>(width) : 0.0f;
        };
        const LETTERBOX_T box = calcLetterbox(aspect(displayW, displayH), aspect(w, h), config->mWindowMode,
                                              config->mbBorderlessCinesco);
        print->print("Present:%s\n", box.mbLetterbox ? "Partial" : "Full");
        print->print("Monitor:   %4d/%-4d  Aspect:%f\n", displayW, displayH, aspect(displayW, displayH));
        print->print("Screen:    %4d/%-4d  Aspect:%f\n", backW, backH, aspect(backW, backH));
        print->print("Offscreen: %4d/%-4d  Aspect:%f\n", w, h, aspect(w, h));
        print->print("[Camera]\n");
        if (const sCamera* cameras = sCamera::get()) {
            for (const tCamera* camera : cameras->getCameras()) {
                const cViewport& v = camera->getViewport();
                print->print("  ViewPort X:%f, Y:%f, W:%f, H:%f\n", v.mX, v.mY, v.mWidth, v.mHeight);
            }
        }
    }
    // 2. The timed reports.
    if (print) print->showReports();

    // 3. This frame's cameras, by id.
    sCamera* cameras = sCamera::get();
    // A snapshot of bare pointers used by the steps below and emptied at the end, so a camera in
    // it must live until render is done with it.
    mCameras = cameras ? cameras->getCameras() : std::vector<tCamera*>{};
    // Cameras with equal ids keep the order sCamera gave them. The one that comes first matters:
    // runLayers takes the captured depth and the colour difference from it.
    std::stable_sort(mCameras.begin(), mCameras.end(),
                     [](const tCamera* a, const tCamera* b) { return a->getId() < b->getId(); });

    // 4.-6.
    renderShadows();
    // A large picture under way keeps its mode until its second frame has saved it.
    if (mScreenShotStep == 0) {
        const sMainWindows* app = shellWindows();
        mScreenShotMode = app ? app->getScreenShotRequest() : 0;
    }
    // Undoes the shadow camera that renderShadows may have made active.
    if (cameras) cameras->setActiveCamera(nullptr, mFrameCounter);

    // 7. Targets follow the render size.
    if (gpu && mpSceneTarget) {
        fitTarget(mpSceneTarget.get(), 0, true);
        fitTarget(mpScreenCopyTarget.get(), 0, true);
        // A target that has just changed size holds no capture of that size yet, so it is cleared
        // before something reads it.
        if (fitTarget(mpCaptureTarget.get(), 0, true)) {
            Zarnik::setRenderTarget(mpCaptureTarget.get(), nullptr);
            clearBoundColor();
        }
        for (auto& work : mpWorkTargets) fitTarget(work.get(), 0, true);

        // 8. Clear.
        Zarnik::setRenderTarget(mpSceneTarget.get(), mpSceneTarget->getDepthTarget().get());
        Zarnik::clearDepthTarget(1.0f, 0);
        // The colour is cleared only if the clear colour's alpha is not 0 and keeping is off.
        // Otherwise the old pixels stay, and the other branch resets the states and vertex slot 0,
        // which the clear would have done itself.
        if ((mClearColor >> 24) != 0 && mbKeepColor == 0) {
            float rgba[4];
            colorToFloats(mClearColor, rgba);
            Zarnik::clearRenderTarget(rgba);
        } else {
            Zarnik::resetRenderStates();
            Zarnik::clearVertexBuffers(1);
        }
    }

    // 9. Filter updates; indexed, since an update may register another filter. Under the lock:
    // filters are registered on other threads while the frame renders.
    {
        cScopedLock lock(this);
        for (size_t i = 0; i < mFilters.size(); ++i) mFilters[i]->update();
    }
    // 10. Sort, once every held entry is in.
    mergeHeldDraws();
    for (auto& list : mDrawLists) list->sort();

    // 12.-13.
    runLayers(0, 5);
    // Cameras with a target of their own must reach the scene now, or the capture and the filters
    // would work without their pictures.
    compositeCameraTargets();

    // 14. Capture, filters and the capture fade, under the lock.
    {
        cScopedLock lock(this);
        // The copy comes before renderFilters, so it shows the scene without this frame's filters
        // and without the capture fade.
        if ((mFlags & FLAG_CAPTURE) != 0 && gpu && mpCaptureTarget && mpSceneTarget) {
            fitTarget(mpCaptureTarget.get(), 0, true);
            const auto& data = *mpCaptureTarget->getRenderTargetData();
            Zarnik::blit(mpCaptureTarget.get(), static_cast<uint32_t>(data.getWidth()),
                         static_cast<uint32_t>(data.getHeight()), *mpSceneTarget, 4);
        }
        // renderFilters takes the lock this block already holds, so the lock has to allow nesting.
        renderFilters();
        drawTransitions(cCaptureFade::kLayer);
    }

    // 15.-17.
    runLayers(5, 6);
    bindSceneTarget();
    {
        cScopedLock lock(this);
        drawTransitions(cColorFade::kLayer);
    }
    // These layers are drawn over the colour fade and stay visible while it covers the scene.
    runLayers(6, 9);

    // 18. A capture that nobody asked for again is cleared.
    if ((mFlags & FLAG_CAPTURED) != 0 && (mFlags & FLAG_CAPTURE) == 0 && gpu && mpCaptureTarget) {
        // What is bound now is remembered and put back after the clear, so the capture target does
        // not stay bound for output.
        Zarnik::CRenderTarget* colour = Zarnik::getCurrentState().colorTarget;
        Zarnik::CDepthTarget* depth = Zarnik::getCurrentState().depthTarget;
        Zarnik::setRenderTarget(mpCaptureTarget.get(), nullptr);
        clearBoundColor();
        Zarnik::setRenderTarget(colour, depth);
    }

    // 19.-21.
    mCurrentLayer = kNoLayer;
    present();

    // 22.-23. The debug text and shapes of the frame go.
    if (print) print->endFrame();
    // The draw lists still hold pointers to the freed shapes until they are cleared below. No list
    // may run in between.
    if (sPrim* prim = sPrim::get()) prim->endFrame();

    // 24.-26.
    {
        cScopedLock lock(this);
        for (auto& list : mDrawLists) list->clear();
    }
    // A request becomes FLAG_CAPTURED and other bits go. Asked for once before frame 1, the
    // picture is taken in frame 1 and cleared in frame 2, and from frame 3 on neither flag is set.
    mFlags = (mFlags & FLAG_CAPTURE) != 0 ? FLAG_CAPTURED : 0;
    ++mFrameCounter;
    mCameras.clear();
}

void sRenderer::renderFilters() {
    cScopedLock lock(this);
    for (size_t i = 0; i < mFilters.size(); ++i) mFilters[i]->render();
}

// Runs the layers from from up to but not including to, finishing one camera before starting the
// next. It works on mCameras, so render must have filled that first.
void sRenderer::runLayers(uint8_t from, uint8_t to) {
    sCamera* cameras = sCamera::get();
    const bool gpu = hasGpu();
    for (size_t c = 0; c < mCameras.size(); ++c) {
        tCamera* camera = mCameras[c];
        if (cameras) cameras->setActiveCamera(camera, mFrameCounter);
        // A camera without a target draws into the scene, which an earlier camera or a filter may
        // have unbound.
        if (!camera->getTarget()) bindSceneTarget();
        const uint32_t bit = camera->getCameraMask();
        for (uint8_t layer = from; layer < to && layer < kLayerCount; ++layer) {
            mCurrentLayer = layer;
            mDrawLists[layer]->run(bit);
            // The rest of the loop is for the first camera only, so cameras after it do not
            // overwrite its depth or its difference pictures.
            if (c != 0) continue;
            // The first camera's depth after the opaque scene becomes texture id 3.
            if (layer == 2 && gpu && mpCapturedDepth) {
                fitCapturedDepth(mpCapturedDepth.get(), 0);
                const Zarnik::CRenderTarget* bound = Zarnik::getCurrentState().colorTarget;
                const Zarnik::CDepthTarget* depth = bound ? bound->getDepthTarget().get() : nullptr;
                if (depth) {
                    const auto& data = *mpCapturedDepth->getRenderTargetData();
                    Zarnik::blit(mpCapturedDepth.get(), static_cast<uint32_t>(data.getWidth()),
                                 static_cast<uint32_t>(data.getHeight()), *depth, 6);
                }
                bindSceneTarget();
            }
            // The screen colour difference brackets layers 3 and 4 when layer 4 draws anything.
            if ((layer == 3 || layer == 4) && gpu && mDrawLists[4]->getCount() != 0) {
                // Found by type name, then checked by the cast, which gives null if a filter of
                // another type carries that name.
                auto* difference = dynamic_cast<cScreenColorDiff*>(findFilterByName("ScreenColorDiff"));
                const Zarnik::CRenderTarget* bound = Zarnik::getCurrentState().colorTarget;
                const Zarnik::CRenderTarget* scene = bound ? bound : mpSceneTarget.get();
                if (difference && difference->isEnabled() && scene) {
                    // One picture is taken after layer 3 and one after layer 4, so they differ by
                    // what layer 4 drew.
                    if (layer == 3) {
                        difference->captureBefore(*scene);
                    } else {
                        difference->captureAfter(*scene);
                    }
                }
            }
        }
    }
}

// Draws the picture of each camera that has its own target onto the scene, in the order of
// mCameras, so a later camera lies over an earlier one.
void sRenderer::compositeCameraTargets() {
    if (!hasGpu()) return;
    const sGraphics* graphics = sGraphics::get();
    for (tCamera* camera : mCameras) {
        if (!camera->getTarget()) continue;
        // The camera's target cannot be read as a texture while it is still bound for output, so
        // the scene is bound first.
        bindSceneTarget();
        const uint32_t fade = camera->getFadeColor();
        const auto& quad = camera->getCompositeQuad();
        // A fade colour with alpha 0, such as 0x00FFFFFF, skips the quad, and that camera's
        // picture does not reach the scene.
        if ((fade >> 24) == 0 || !graphics || !graphics->getCompositeShader() || !quad) continue;
        graphics->getCompositeShader()->apply(kCompositeBlendMode, 15);
        Zarnik::setCurrentStencilState(nullptr);
        Zarnik::setCurrentRasterizerState(nullptr);
        Zarnik::setDepthStencilState(0);
        Zarnik::setRasterizerState(0);
        camera->getTarget()->bindPs(0);
        float rgba[4];
        colorToFloats(fade, rgba);
        const auto& buffer = graphics->getCompositeBuffer();
        std::memcpy(buffer->mapVsPs(0), rgba, sizeof(rgba));
        // The colour must be unmapped before the draw that uses it.
        buffer->unmap();
        quad->bindVertexBuffer(kCompositeVertexFormat);
        Zarnik::draw(4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
    }
    bindSceneTarget();
}

// Copies a region of the colour target bound at the call into destination. The two must differ,
// since the first becomes the texture while the second is written. With rebind false, destination
// stays bound on return.
void sRenderer::drawTargetRegion(Zarnik::CRenderTarget* destination, const cRangeValue<Vec2>& positions,
                                 const cRangeValue<Vec2>& texcoords, bool rebind) {
    sGraphics* graphics = sGraphics::get();
    if (!hasGpu() || !destination || !graphics) return;
    // Read before the next binding replaces them; source is both the texture drawn and the target
    // to go back to.
    Zarnik::CRenderTarget* source = Zarnik::getCurrentState().colorTarget;
    Zarnik::CDepthTarget* sourceDepth = Zarnik::getCurrentState().depthTarget;
    Zarnik::setRenderTarget(destination, destination->getDepthTarget().get());
    graphics->beginTexturedQuads(0, source);
    using VERTEX_T = sGraphics::TEXTURED_VERTEX_T;
    const Vec2& p0 = positions.mMin;
    const Vec2& p1 = positions.mMax;
    const Vec2& t0 = texcoords.mMin;
    const Vec2& t1 = texcoords.mMax;
    // Zigzag order for a triangle strip: the two corners at the smaller x, then the two at the
    // larger. The white vertex colour leaves the texture's colours unchanged where the shader
    // multiplies by it.
    const VERTEX_T quad[4] = {{p0.x, p0.y, 0.0f, {255, 255, 255, 255}, t0.x, t0.y},
                              {p0.x, p1.y, 0.0f, {255, 255, 255, 255}, t0.x, t1.y},
                              {p1.x, p0.y, 0.0f, {255, 255, 255, 255}, t1.x, t0.y},
                              {p1.x, p1.y, 0.0f, {255, 255, 255, 255}, t1.x, t1.y}};
    void* room = Zarnik::allocVertices(sGraphics::kTexturedVertexFormat, 4);
    std::memcpy(room, quad, sizeof(quad));
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::draw(4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
    if (rebind) Zarnik::setRenderTarget(source, sourceDepth);
}

// Looks for the shadow camera in mCameras, so it has to run after render has filled the list. It
// returns without touching any binding when shadows are off, the shadow list is empty or no camera
// has the wanted id.
void sRenderer::renderShadows() {
    sShadow* shadow = sShadow::get();
    if (!shadow || !shadow->isActive() || mDrawLists[kShadowLayer]->getCount() == 0) return;
    tCamera* shadowCamera = nullptr;
    for (tCamera* camera : mCameras) {
        if (camera->getId() == shadow->mCameraId) {
            shadowCamera = camera;
            break;
        }
    }
    if (!shadowCamera) return;
    sCamera* cameras = sCamera::get();
    if (cameras) cameras->setActiveCamera(shadowCamera, mFrameCounter);
    mCurrentLayer = kShadowLayer;
    shadow->update();
    const bool gpu = hasGpu();
    for (uint8_t i = 0; i < shadow->getCascadeCount(); ++i) {
        // Asked again because shadow->update has run since the test at the top.
        if (shadow->isActive()) {
            if (gpu && shadow->mCascades[i].mpDepth) {
                Zarnik::setRenderTarget(nullptr, shadow->mCascades[i].mpDepth.get());
                Zarnik::clearDepthTarget(1.0f, 0);
                Zarnik::resetRenderStates();
                Zarnik::clearVertexBuffers(1);
                // Each caster keeps its cull mode and gains the slope bias.
                Zarnik::setCurrentRasterizerState(shadow->getRasterizerState());
            }
            // Set before the list runs, so that callbacks can tell which cascade they are drawing.
            shadow->mCurrentCascade = i;
        }
        // The same list runs once per cascade: ten casters and four cascades make up to forty
        // callbacks.
        mDrawLists[kShadowLayer]->run(shadowCamera->getCameraMask());
    }
    if (shadow->isActive() && gpu) {
        // The cascades leave a depth-only binding and the biased rasterizer state behind; both are
        // undone for the passes that follow.
        bindSceneTarget();
        Zarnik::resetRenderStates();
    }
}

// Scales the picture to keep its shape on a display of another shape, with both aspects as height
// over width. Render 0.5625 on display 0.625 gives a y scale of 0.9, so bars above and below.
// Render 0.75 on display 0.5625 gives an x scale of 0.75, so bars at the sides. Window mode 0,
// mode 2 without cinesco and nearly equal aspects fill the display.
sRenderer::LETTERBOX_T sRenderer::calcLetterbox(float displayAspect, float renderAspect, uint8_t windowMode,
                                                bool cinesco) {
    const bool full = windowMode == 0 || (windowMode == 2 && !cinesco) ||
                      std::fabs(displayAspect - renderAspect) < 0.00001f;
    if (full) return LETTERBOX_T{false, 1.0f, 1.0f};
    if (renderAspect > displayAspect) return LETTERBOX_T{true, displayAspect / renderAspect, 1.0f};
    return LETTERBOX_T{true, 1.0f, renderAspect / displayAspect};
}

// Display refreshes to wait per frame, 0 for no wait. The division drops the remainder: 144 with a
// limit of 60 gives 2. A result below 1, such as 30 over 60, is raised to 1, and a limit of 0 or
// less counts as 60.
uint32_t sRenderer::getPresentInterval(bool vsync, int32_t refreshRate, int32_t fpsLimit) {
    if (!vsync) return 0;
    const int32_t limit = fpsLimit > 0 ? fpsLimit : 60;
    const int32_t interval = refreshRate / limit;
    return interval > 1 ? static_cast<uint32_t>(interval) : 1u;
}

void sRenderer::present() {
    const sConfig* config = sConfig::get();
    const bool gpu = hasGpu();
    // Neither frame of a large picture is copied to the back buffer. The timing, the frame change
    // and postFrame below run all the same, as the picture depends on them.
    if (mScreenShotMode != 2 && gpu && mpSceneTarget && Zarnik::getBackBuffer()) {
        sMain* shell = sMain::get();
        const int32_t displayW = shell ? shell->getDisplayWidth() : Zarnik::getClientWidth();
        const int32_t displayH = shell ? shell->getDisplayHeight() : Zarnik::getClientHeight();
        const int32_t w = renderWidth();
        const int32_t h = renderHeight();
        const float b = displayW != 0 ? static_cast<float>(displayH) / static_cast<float>(displayW) : 0.0f;
        const float r = w != 0 ? static_cast<float>(h) / static_cast<float>(w) : 0.0f;
        const LETTERBOX_T box = calcLetterbox(b, r, config ? config->mWindowMode : 0,
                                              config != nullptr && config->mbBorderlessCinesco);
        Zarnik::CRenderTarget* back = Zarnik::getBackBuffer().get();
        Zarnik::setRenderTarget(back, back->getDepthTarget().get());
        Zarnik::setDepthStencilState(0);
        Zarnik::setRasterizerState(0);
        if (const auto& copy = Zarnik::getBuiltinShader(4)) {
            copy->apply(0, 15);
            mpSceneTarget->bindPs(0);
            if (!box.mbLetterbox) {
                Zarnik::drawFullScreen();
            } else {
                const float sx = box.mScaleX;
                const float sy = box.mScaleY;
                // Four vertices of x, y, u, v in strip order, with positions from -1 to 1. A scale
                // of 0.75 in x leaves an eighth of the width free on each side.
                const float quad[16] = {-sx, sy, 0.0f, 0.0f, -sx, -sy, 0.0f, 1.0f,
                                        sx,  sy, 1.0f, 0.0f, sx,  -sy, 1.0f, 1.0f};
                if (void* room = Zarnik::allocVertices(9, 4)) {
                    std::memcpy(room, quad, sizeof(quad));
                    Zarnik::getTransientRing(0)->unmap();
                    Zarnik::draw(4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
                }
            }
        }
    }

    // Render time, then the sync interval: while files still load the frame must not wait
    // for the display.
    const sFile* file = sFile::get();
    // The vsync setting counts only while sFile is idle or absent; the same value goes to the
    // timer and to the interval.
    const bool vsync = config != nullptr && config->mbVsync && (file == nullptr || file->isIdle());
    sTimer* timer = sTimer::get();
    if (timer) timer->present(vsync);
    const uint32_t interval =
        getPresentInterval(vsync, config ? config->mRefreshRate : 60, timer ? timer->mFpsLimit : 60);
    if (Zarnik::isInitialized()) {
        Zarnik::frameEnd(interval);
        // The quit flag is read after the current frame has been ended, so that frame is always
        // closed and no new one is opened while quitting.
        if (!Zarnik::getQuitFlag()) Zarnik::frameBegin();
    }
    // Comes after the new frame has begun, because mode 1 reads the colour target that is bound by
    // then.
    postFrame();
}

// Carries out the request that render read at its start. Mode 1 saves the picture as shown and
// mode 3 the depth, both within one frame. Mode 2 takes two: the first call saves the sizes and
// enlarges them, the next render draws at 8192 x 4608, and the second call saves that scene and
// puts the sizes back.
void sRenderer::postFrame() {
    switch (mScreenShotMode) {
        case 1:
            // After present the back buffer is bound again: the picture as shown, bars included.
            saveScreenShot(hasGpu() ? Zarnik::getCurrentState().colorTarget : nullptr);
            break;
        case 2: {
            sGraphics* graphics = sGraphics::get();
            sCamera* cameras = sCamera::get();
            sShadow* shadow = sShadow::get();
            if (mScreenShotStep == 0) {
                if (graphics) {
                    // Remembered before the large size overwrites them; the second step has no
                    // other source for the old values.
                    mSavedRenderWidth = static_cast<uint32_t>(graphics->mScreen.mRenderWidth);
                    mSavedRenderHeight = static_cast<uint32_t>(graphics->mScreen.mRenderHeight);
                    graphics->mScreen.mRenderWidth = kLargeShotWidth;
                    graphics->mScreen.mRenderHeight = kLargeShotHeight;
                }
                // The viewports are fitted again after each change of the render size, here and
                // when it is put back.
                if (cameras) cameras->fitViewports();
                if (shadow) {
                    mSavedShadowSize = static_cast<uint16_t>(shadow->getWidth());
                    // With shadows off an array of this size would be drawn by nothing.
                    if (shadow->getCascadeCount() != 0) {
                        shadow->createTargets(kLargeShotShadowSize, kLargeShotShadowSize);
                    }
                }
                mScreenShotStep = 1;
            } else {
                // Taken from the scene target, which keeps the large size until the next render
                // fits it to the restored one.
                saveScreenShot(mpSceneTarget.get());
                if (graphics) {
                    graphics->mScreen.mRenderWidth = static_cast<int32_t>(mSavedRenderWidth);
                    graphics->mScreen.mRenderHeight = static_cast<int32_t>(mSavedRenderHeight);
                }
                if (cameras) cameras->fitViewports();
                if (shadow) shadow->createTargets(mSavedShadowSize, mSavedShadowSize);
                mScreenShotStep = 0;
            }
            break;
        }
        case 3:
            saveDepthScreenShot();
            break;
        default:
            break;
    }
    // At step 1 the mode stays, so the next frame finishes the large picture. Otherwise it ends
    // here, and the next render asks the window services again.
    if (mScreenShotStep == 0) mScreenShotMode = 0;
}

}  // namespace Vx
