#include "particle/sEffect.h"

#include <algorithm>

#include "effect/cEftResChain.h"
#include "file/cJsonUtil.h"
#include "file/sFile.h"
#include "graphics/iFilter.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/Task.h"
#include "system/sLogger.h"

namespace {

constexpr uint8_t kCaptureLayer = 5;
constexpr uint16_t kCapturePriority = 0x102F;

}  // namespace

sEffect::sEffect() {
    // The first fade darkens from nothing; the others scale from full.
    mFilterFades[0].setValue(0.0f);
    for (uint32_t i = 1; i < kFilterFadeCount; ++i) mFilterFades[i].setValue(1.0f);
}

sEffect::~sEffect() = default;

Vx::cEftResChain* sEffect::findResource(uint32_t hash) const {
    if (hash == 0) return nullptr;
    Vx::cScopedLock lock(this);
    const auto it = mEffectIndex.find(hash);
    return it != mEffectIndex.end() && it->second < mEffects.size() ? mEffects[it->second].get() : nullptr;
}

void sEffect::addResource(uint32_t hash, std::unique_ptr<Vx::cEftResChain> resource) {
    Vx::cScopedLock lock(this);
    mEffectIndex[hash] = static_cast<uint32_t>(mEffects.size());
    mEffects.push_back(std::move(resource));
}

void sEffect::addReceiver(iEffectReceiver* receiver) {
    Vx::cScopedLock lock(this);
    if (receiver) mReceivers.push_back(receiver);
}

void sEffect::removeReceiver(const iEffectReceiver* receiver) {
    Vx::cScopedLock lock(this);
    std::erase(mReceivers, receiver);
}

iEffectReceiver* sEffect::sendHitToReceivers(const EFFECT_HIT_T& hit, const Vx::Vec3& position,
                                             float margin) {
    Vx::cScopedLock lock(this);
    iEffectReceiver* taken = nullptr;
    for (iEffectReceiver* receiver : mReceivers) {
        EFFECT_HIT_T copy = hit;
        if (receiver->receiveAt(copy, position, margin)) taken = receiver;
    }
    return taken;
}

void sEffect::pruneReceivers() {
    Vx::cScopedLock lock(this);
    std::erase_if(mReceivers, [](const iEffectReceiver* receiver) {
        return receiver->getState() >= Vx::Task::STATE_DYING;
    });
}

std::vector<iEffectReceiver*> sEffect::getReceivers() const {
    Vx::cScopedLock lock(this);
    return mReceivers;
}

void sEffect::setup() {
    ++mSetupCount;
    // The file is held until the set-up returns.
    const Vx::cJsonUtil held(kEffectListPath);
    Vx::cResourceJson* json = held.getJson();
    if (!json) {
        VX_WARNING("sEffect::setup: File not found %s", kEffectListPath);
        return;
    }
    const picojson::value& root = json->getRoot();
    if (!root.is<picojson::object>()) {
        VX_ERROR("sEffect::setup: %s is not an object", kEffectListPath);
        return;
    }
    const picojson::value* list = Vx::jsonFind(root.get<picojson::object>(), "-");
    if (!list) return;
    if (!list->is<picojson::array>()) {
        VX_ERROR("sEffect::setup: %s: \"-\" is not an array", kEffectListPath);
        return;
    }
    for (const picojson::value& element : list->get<picojson::array>()) {
        if (!element.is<std::string>()) {
            VX_ERROR("sEffect::setup: %s: an entry that is not a path skipped", kEffectListPath);
            continue;
        }
        const std::string& path = element.get<std::string>();
        // A file that does not read still takes its place in the list.
        auto chain = std::make_unique<Vx::cEftResChain>();
        chain->read(path.c_str());
        addResource(Vx::hashString(path), std::move(chain));
    }
}

void sEffect::addTask(Vx::Task* task) {
    Vx::cScopedLock lock(this);
    if (task) mTasks.push_back(task);
}

size_t sEffect::getTaskCount() const {
    Vx::cScopedLock lock(this);
    return mTasks.size();
}

void sEffect::dropEndedTasks() {
    Vx::cScopedLock lock(this);
    std::erase_if(mTasks, [](const Vx::Task* task) { return task->getState() >= Vx::Task::STATE_DYING; });
}

void sEffect::updateFilterFades(float dt) {
    for (Vx::cEasing<float>& fade : mFilterFades) fade.update(dt);
}

void sEffect::applyScreenFilter(bool requestLocked) {
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    Vx::iFilter* filter =
        renderer && !mFilterName.empty() ? renderer->findFilterByName(mFilterName.c_str()) : nullptr;
    float first = mFilterFades[0].mCurrent;
    if (mFilterRequest < 0.99999f && !requestLocked) first = std::min(first, mFilterRequest);
    mFilterParams[0] = first;
    for (uint32_t i = 1; i < kFilterFadeCount; ++i) mFilterParams[i] = mFilterFades[i].mCurrent;
    if (filter)
        filter->setEnabled(mFilterFades[0].mCurrent >= 0.00001f || mFilterFades[1].mCurrent < 0.99999f);
    mFilterRequest = 1.0f;
}

void sEffect::queueCapture() {
    if (mCaptureRequest != 0) {
        if (Vx::sRenderer* renderer = Vx::sRenderer::get()) {
            const Vx::sCamera* camera = Vx::sCamera::get();
            renderer->addDraw(kCaptureLayer, kCapturePriority, camera ? camera->getCameraMask() : 1u,
                              &sEffect::captureCallback, this);
        }
    }
    mCaptureRequest = 0;
    for (CAPTURE_T& capture : mCaptures) capture.mbFrame = false;
}

void sEffect::captureCallback(void* /*object*/) {
    // The screen copy is drawn here once the effects draw.
}
