#include "graphics/sRenderer.h"

#include "debug/cDebugMenuRoot.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "file/sFile.h"
#include "graphics/cCaptureFade.h"
#include "graphics/cColorFade.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "system/sConfig.h"
#include "system/sMainWindows.h"
#include "system/sTimer.h"

namespace Vx {

sRenderer::sRenderer() {
    mpColorFade = new cColorFade();
    addTransition(mpColorFade);
    mpCaptureFade = new cCaptureFade();
    addTransition(mpCaptureFade);
}

sRenderer::~sRenderer() {
    mpColorFade = nullptr;
    mpCaptureFade = nullptr;
    cScopedLock lock(this);
    while (!mTransitions.empty()) {
        const size_t before = mTransitions.size();
        iTransition* front = mTransitions.front();
        delete front;
        // A transition that did not find itself in the list must not stop the loop.
        if (mTransitions.size() == before) mTransitions.erase(mTransitions.begin());
    }
}

void sRenderer::addTransition(iTransition* transition) {
    if (!transition) return;
    cScopedLock lock(this);
    mTransitions.push_back(transition);
}

void sRenderer::removeTransition(int32_t id) {
    cScopedLock lock(this);
    for (auto it = mTransitions.begin(); it != mTransitions.end(); ++it) {
        if ((*it)->getId() == id) {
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

void sRenderer::drawTransitions(uint8_t layer) {
    // Indexed: a transition's draw may not change the list, but an index stays valid if it does.
    for (size_t i = 0; i < mTransitions.size(); ++i) {
        if (mTransitions[i]->getLayer() == layer) mTransitions[i]->draw();
    }
}

sRenderer::FILTER_T* sRenderer::findFilter(uint32_t nameHash) {
    for (FILTER_T& filter : mFilters) {
        if (filter.mNameHash == nameHash) return &filter;
    }
    return nullptr;
}

sRenderer::FILTER_T& sRenderer::addFilter(uint32_t nameHash) {
    mFilters.push_back(FILTER_T{});
    mFilters.back().mNameHash = nameHash;
    return mFilters.back();
}

void sRenderer::addCapture(uint32_t priority, uint32_t cameraMask, DrawCallback callback, void* object) {
    cScopedLock lock(this);
    mCaptureList.push_back(DRAW_ENTRY_T{priority, cameraMask, callback, object});
}

void sRenderer::setDebugMenu(std::unique_ptr<cDebugMenuRoot> tree) {
    mpDebugMenu = std::move(tree);
}

void sRenderer::render() {
    if (Zarnik::isInitialized()) Zarnik::clearRenderTarget(mClearColor);
    // Drawing the debug text and shapes, and the capture entries, comes with the draw lists;
    // until then each frame's queue is dropped here so it never grows.
    if (sPrint* print = sPrint::get()) {
        print->takeLines();
        // Reports age by the frame's delta in base frames.
        sTimer* timer = sTimer::get();
        print->countDownReports(timer ? timer->getDeltaTime() : 1.0f);
    }
    if (sPrim* prim = sPrim::get()) {
        prim->takeRects();
        prim->takePrims();
    }
    {
        cScopedLock lock(this);
        mCaptureList.clear();
        // After layers 0 to 4 and the screen filters, under the lock.
        drawTransitions(cCaptureFade::kLayer);
    }
    // After layer 5.
    {
        cScopedLock lock(this);
        drawTransitions(cColorFade::kLayer);
    }
    present();
}

void sRenderer::takeScreenShot() {
    // The back buffer just presented, asked for by Print Screen.
    auto* app = dynamic_cast<sMainWindows*>(sMain::get());
    if (!app || app->getScreenShotRequest() == 0) return;
    if (const std::shared_ptr<Zarnik::CRenderTarget>& backBuffer = Zarnik::getBackBuffer()) {
        app->makeScreenShotName(*backBuffer);
    }
    app->setScreenShotRequest(0);
}

uint32_t sRenderer::getPresentInterval(bool vsync, int32_t refreshRate, int32_t fpsLimit) {
    if (!vsync) return 0;
    const int32_t limit = fpsLimit > 0 ? fpsLimit : 60;
    const int32_t interval = refreshRate / limit;
    return interval > 1 ? static_cast<uint32_t>(interval) : 1u;
}

void sRenderer::present() {
    const sConfig* config = sConfig::get();
    const sFile* file = sFile::get();
    // While files still load the frame must not wait for the display.
    const bool vsync = config != nullptr && config->mbVsync && (file == nullptr || file->isIdle());
    sTimer* timer = sTimer::get();
    if (timer) timer->present(vsync);
    const uint32_t interval =
        getPresentInterval(vsync, config ? config->mRefreshRate : 60, timer ? timer->mFpsLimit : 60);
    if (Zarnik::isInitialized()) {
        Zarnik::frameEnd(interval);
        takeScreenShot();
        Zarnik::frameBegin();
    }
}

}  // namespace Vx
