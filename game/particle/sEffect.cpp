/*
 * Holds the game's side of the effects: the loaded effect resources, the screen filters, the
 * receivers that take hits, and the copies of the scene that other drawing samples. setup reads
 * the list and creates the filters, targets and shared buffers; updateFrame then trims the
 * receivers, moves the depth of field on, queues a requested scene copy and marks the blurred
 * images as out of date. Those images are made on demand while drawing, by the first caller that
 * asks. The resource, receiver and task lists are guarded by the object's own lock. The static
 * functions at the end are hooks that the engine's effect code calls back, installed by the
 * constructor or bound to a group.
 */
#include "particle/sEffect.h"

#include <algorithm>
#include <functional>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "effect/cEftGroup.h"
#include "effect/cEftResChain.h"
#include "effect/sEffect.h"
#include "effect/tEftBase.h"
#include "file/cJsonUtil.h"
#include "file/sFile.h"
#include "flow/iGame.h"
#include "graphics/cBlurGauss.h"
#include "graphics/cColorCinesco.h"
#include "graphics/cColorGradient.h"
#include "graphics/cColorUniform.h"
#include "graphics/cDepthOfField.h"
#include "graphics/cFxaa.h"
#include "graphics/cRadialBlur.h"
#include "graphics/cRasterScroll.h"
#include "graphics/cScreenColorDiff.h"
#include "graphics/cSrgbToLinear.h"
#include "graphics/cToneMap.h"
#include "graphics/iFilter.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"
#include "heroine/cloth/tRizavodi.h"
#include "model/cModelOptionEffect.h"
#include "particle/cWaterMaterial.h"
#include "particle/iWater.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/Task.h"
#include "system/sLogger.h"
#include "system/sPause.h"

namespace {

// Targets of the blur slots and the scene copy: RGBA8, linear filter, clamped.
constexpr int32_t kTargetFamily = 0;
constexpr int32_t kLinearFilter = 7;
constexpr int32_t kClamp = 1;
constexpr int32_t kCopyShader = 4;
constexpr uint32_t kKeepSize = 0xFFFFFFFFu;

// Drawing needs both a context and the main thread; callers skip their GPU work otherwise.
bool hasGpuHere() {
    return Zarnik::hasGpuContext() && Zarnik::isMainThread();
}

// Without a graphics manager the window's client size stands in for the render size.
int32_t renderWidth() {
    const Vx::sGraphics* graphics = Vx::sGraphics::get();
    return graphics ? graphics->getRenderWidth() : Zarnik::getClientWidth();
}

int32_t renderHeight() {
    const Vx::sGraphics* graphics = Vx::sGraphics::get();
    return graphics ? graphics->getRenderHeight() : Zarnik::getClientHeight();
}

// A quarter of the render size, at least one pixel each way.
int32_t quarter(int32_t size) {
    // 1080 gives 270. A size below 4 shifts down to 0 and is raised to 1, as a target cannot have
    // an empty side.
    return std::max(size >> 2, 1);
}

// target() gives null unless the hook holds exactly this function pointer type, so a lambda or an
// empty hook counts as someone else's.
bool isOurVisibilityHook(const std::function<bool(const Vx::tEftBase*)>& hook) {
    const auto* target = hook.target<bool (*)(const Vx::tEftBase*)>();
    return target && *target == &sEffect::isEffectElementVisible;
}

}  // namespace

sEffect::sEffect() {
    // The hook is a plain static function that finds the manager through get(), so it captures no
    // pointer that could go stale.
    Vx::ModelOptionEffectCallback = &sEffect::spawnModelOptionEffect;
    if (Vx::sEffect* effects = Vx::sEffect::get()) {
        effects->isElementVisible = &sEffect::isEffectElementVisible;
        effects->mTrailResetDistance = kTrailResetDistance;
    }
}

sEffect::~sEffect() {
    {
        // The index stores positions in mEffects, so the two are emptied under one lock and a
        // lookup cannot see one without the other. The lock ends before the GPU objects are
        // released.
        Vx::cScopedLock lock(this);
        mEffectIndex.clear();
        mEffects.clear();
    }
    mpBlur.reset();
    // Gives back what setup loaded for all water surfaces and for tRizavodi. Water drawn after
    // this finds no shared set and skips its work.
    iWater::releaseSharedResources();
    tRizavodi::releaseShaders();
    mpWaterMaterialBuffer.reset();
    // The hook is cleared only while it is still this class's function, so a hook installed later
    // by other code survives. The visibility hook below follows the same rule.
    const auto* hook = Vx::ModelOptionEffectCallback.target<void (*)(Vx::cModelOptionEffect&)>();
    if (hook && *hook == &sEffect::spawnModelOptionEffect) Vx::ModelOptionEffectCallback = nullptr;
    if (Vx::sEffect* effects = Vx::sEffect::get()) {
        if (isOurVisibilityHook(effects->isElementVisible)) effects->isElementVisible = nullptr;
    }
}

Vx::cEftResChain* sEffect::findResource(uint32_t hash) const {
    // Hash 0 means "no effect" and is answered without taking the lock.
    if (hash == 0) return nullptr;
    Vx::cScopedLock lock(this);
    const auto it = mEffectIndex.find(hash);
    // The chain stays owned by mEffects. The pointer remains good after the lock is gone and while
    // the list grows, because growth moves the unique_ptr and not the chain; it ends with the
    // destructor.
    return it != mEffectIndex.end() && it->second < mEffects.size() ? mEffects[it->second].get() : nullptr;
}

void sEffect::addResource(uint32_t hash, std::unique_ptr<Vx::cEftResChain> resource) {
    Vx::cScopedLock lock(this);
    // The index is the size before the push, so it names the new entry. With a repeated hash the
    // newest resource wins the lookup, and the older one stays in the list, so pointers already
    // handed out remain good.
    mEffectIndex[hash] = static_cast<uint32_t>(mEffects.size());
    mEffects.push_back(std::move(resource));
}

void sEffect::addReceiver(iEffectReceiver* receiver) {
    Vx::cScopedLock lock(this);
    // Null is ignored, but duplicates are not: a receiver added twice is offered each hit twice.
    // removeReceiver takes out both entries.
    if (receiver) mReceivers.push_back(receiver);
}

// The list holds plain pointers, so a receiver has to be removed before its memory goes.
void sEffect::removeReceiver(const iEffectReceiver* receiver) {
    Vx::cScopedLock lock(this);
    std::erase(mReceivers, receiver);
}

iEffectReceiver* sEffect::sendHitToReceivers(const EFFECT_HIT_T& hit, const Vx::Vec3& position,
                                             float margin) {
    Vx::cScopedLock lock(this);
    iEffectReceiver* taken = nullptr;
    // The hit is offered to the whole list, even after one has taken it, and the last taker is
    // returned, or null when none did. Each gets a fresh copy, so a change made by one does not
    // reach the next. The loop runs on the live list under the lock, so receiveAt must not add or
    // remove receivers.
    for (iEffectReceiver* receiver : mReceivers) {
        EFFECT_HIT_T copy = hit;
        if (receiver->receiveAt(copy, position, margin)) taken = receiver;
    }
    return taken;
}

void sEffect::pruneReceivers() {
    Vx::cScopedLock lock(this);
    // Drops receivers in the dying state or beyond. It reads the state through the pointer, so a
    // receiver must still exist here; ending does not replace removeReceiver.
    std::erase_if(mReceivers, [](const iEffectReceiver* receiver) {
        return receiver->getState() >= Vx::Task::STATE_DYING;
    });
}

std::vector<iEffectReceiver*> sEffect::getReceivers() const {
    Vx::cScopedLock lock(this);
    // Returns a copy, so the caller can walk it without the lock. The copy does not keep the
    // receivers alive.
    return mReceivers;
}

void sEffect::setup() {
    ++mSetupCount;
    // The filters must exist before the slot lookup below, because createFilters fills the ids
    // that findSlotFilter reads.
    readEffectList();
    createFilters();
    mpSceneCopyTarget = Zarnik::createRenderTarget(kSceneCopyWidth, kSceneCopyHeight, kTargetFamily,
                                                   kLinearFilter, kClamp, kClamp);
    // Does nothing without a renderer, since no filter can be found then.
    if (Vx::iFilter* difference = findSlotFilter(kScreenColorDiffSlot)) difference->setEnabled(true);
    // A render size of 1920 x 1080 gives slots of 480 x 270. getBlurredSceneTexture resizes them
    // if the render size changes later.
    const int32_t width = quarter(renderWidth());
    const int32_t height = quarter(renderHeight());
    for (BLUR_SLOT_T& slot : mBlurSlots) {
        // mMain holds the finished image and mWork is the blur's second target. mbDone starts at 0
        // so the first request fills the slot.
        slot.mMain = Zarnik::createRenderTarget(width, height, kTargetFamily, kLinearFilter, kClamp, kClamp);
        slot.mWork = Zarnik::createRenderTarget(width, height, kTargetFamily, kLinearFilter, kClamp, kClamp);
        slot.mbDone = 0;
    }
    // Shared by the blur slots and never listed with the renderer's filters.
    if (!mpBlur) {
        mpBlur = std::make_unique<Vx::cBlurGauss>();
        mpBlur->mDispersion = 1.0f;
        mpBlur->setEnabled(true);
    }
    // The material block and the shared programs are made after the targets and released in the
    // destructor.
    mpWaterMaterialBuffer = Zarnik::createConstantBuffer(cWaterMaterial::kConstantBytes);
    iWater::loadSharedResources();
    tRizavodi::loadShaders();
}

void sEffect::readEffectList() {
    // The file is held until the list is read.
    const Vx::cJsonUtil held(kEffectListPath);
    Vx::cResourceJson* json = held.getJson();
    // A missing file is a warning and a wrong structure an error; in both cases the resource list
    // stays as it was and setup goes on.
    if (!json) {
        VX_WARNING("sEffect::setup: File not found %s", kEffectListPath);
        return;
    }
    const picojson::value& root = json->getRoot();
    if (!root.is<picojson::object>()) {
        VX_ERROR("sEffect::setup: %s is not an object", kEffectListPath);
        return;
    }
    // The paths are in the array under the key "-". A file without that key is accepted silently
    // as an empty list.
    const picojson::value* list = Vx::jsonFind(root.get<picojson::object>(), "-");
    if (!list) return;
    if (!list->is<picojson::array>()) {
        VX_ERROR("sEffect::setup: %s: \"-\" is not an array", kEffectListPath);
        return;
    }
    for (const picojson::value& element : list->get<picojson::array>()) {
        // One bad entry costs just itself; the loop goes on with the next.
        if (!element.is<std::string>()) {
            VX_ERROR("sEffect::setup: %s: an entry that is not a path skipped", kEffectListPath);
            continue;
        }
        const std::string& path = element.get<std::string>();
        // A file that does not read still takes its place in the list.
        auto chain = std::make_unique<Vx::cEftResChain>();
        chain->read(path.c_str());
        // The key is the hash of the path string, which findResource must be given to find the
        // chain again.
        addResource(Vx::hashString(path), std::move(chain));
    }
}

void sEffect::createFilters() {
    // The slot number decides which filter is made, and slots without a case keep id 0, meaning
    // none. Tone mapping and FXAA are enabled here, while the filters set to false wait for other
    // code to switch them on.
    for (uint32_t slot = 0; slot < kFilterSlots; ++slot) {
        Vx::iFilter* filter = nullptr;
        switch (slot) {
            case 0:
                filter = new Vx::cGodRay();
                break;
            case 2: {
                // Its constructor's values are the starting ones: the curve, Uncharted2, blend 0,
                // the bloom, no exposure modifiers, modifiers applied.
                auto* tone = new Vx::cToneMap();
                tone->setEnabled(true);
                filter = tone;
                break;
            }
            case 4: {
                // Slots 4, 5, 6, 9 and 10 get their starting values but stay disabled, so they do
                // not change the picture until enabled.
                auto* cinesco = new Vx::cColorCinesco(Vx::cColorCinesco::MESH_NONE);
                cinesco->mSpace = 0.75f;
                cinesco->mRotate = 0.0f;
                cinesco->mRotateRadius = 2.5f;
                cinesco->setEnabled(false);
                cinesco->setMesh(Vx::cColorCinesco::MESH_PLANE);
                filter = cinesco;
                break;
            }
            case 5: {
                auto* gradient = new Vx::cColorGradient();
                gradient->setEnabled(false);
                filter = gradient;
                break;
            }
            case 6: {
                auto* uniform = new Vx::cColorUniform();
                // White at alpha 1 is just the starting value; the filter is off at first.
                uniform->mColor.setValue(Vx::Vec3(1.0f, 1.0f, 1.0f));
                uniform->mAlpha.setValue(1.0f);
                uniform->setEnabled(false);
                filter = uniform;
                break;
            }
            case 7: {
                auto* fxaa = new Vx::cFxaa();
                fxaa->QualitySubpix = 0.0f;
                fxaa->EdgeThreshold = 1.0f / 6.0f;
                fxaa->EdgeThresholdMin = 1.0f / 12.0f;
                fxaa->SubpixShift = 0.5f;
                fxaa->setEnabled(true);
                filter = fxaa;
                break;
            }
            case 8:
                filter = new Vx::cDepthOfField();
                break;
            case 9: {
                auto* raster = new Vx::cRasterScroll();
                raster->mAmplitude = 0.01f;
                raster->mPeriod = 32.0f;
                raster->mSpeed = 1.0f;
                raster->setEnabled(false);
                filter = raster;
                break;
            }
            case 10: {
                auto* linear = new Vx::cSrgbToLinear();
                linear->setEnabled(false);
                filter = linear;
                break;
            }
            case 11:
                filter = new Vx::cScreenColorDiff();
                break;
            default:
                break;
        }
        // The id is taken before the ownership is settled, because the filter may be deleted
        // below; in that case the slot goes back to 0 so no id of a dead filter remains.
        mFilterIds[slot] = filter ? filter->getId() : 0;
        // Registered, the renderer owns it; without a renderer nothing would, so it goes.
        if (!filter) continue;
        if (Vx::sRenderer::get()) {
            filter->regist();
        } else {
            delete filter;
            mFilterIds[slot] = 0;
        }
    }
}

// The renderer owns the filters, so the slot keeps an id and looks the pointer up on each call
// instead of storing it. Callers must expect null for an empty slot, a missing renderer or a
// filter no longer found.
Vx::iFilter* sEffect::findSlotFilter(uint32_t slot) const {
    const int32_t id = getFilterId(slot);
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    return id != 0 && renderer ? renderer->findFilter(id) : nullptr;
}

void sEffect::addTask(Vx::Task* task) {
    Vx::cScopedLock lock(this);
    if (task) mTasks.push_back(task);
}

size_t sEffect::getTaskCount() const {
    Vx::cScopedLock lock(this);
    return mTasks.size();
}

// Forgets ended tasks without deleting them. As the state is read through the pointer, this has to
// run while their memory still exists.
void sEffect::dropEndedTasks() {
    Vx::cScopedLock lock(this);
    std::erase_if(mTasks, [](const Vx::Task* task) { return task->getState() >= Vx::Task::STATE_DYING; });
}

void sEffect::updateFrame(float dt) {
    Vx::sEffect* effects = Vx::sEffect::get();
    // Effects follow the game clock's time scale; without a running game the scale is left as it
    // is.
    if (const iGame* game = iGame::get(); game && effects)
        effects->setTimeScale(iGame::getEffectTimeScale(game->mTime));
    pruneReceivers();
    // Under a halt the depth of field keeps its values, including a near limit set for it, while
    // pruning and the scene copy go on.
    if (!Vx::sPause::isHaltedNow()) updateDepthOfField(dt);
    queueSceneCopy();
    // Makes the next request for each slot copy the scene again, so an image is reused within one
    // frame but not across frames.
    for (BLUR_SLOT_T& slot : mBlurSlots) slot.mbDone = 0;
}

void sEffect::updateDepthOfField(float dt) {
    mDof.update(dt);
    // The cast gives null for a missing filter as well as for one of another type; the values have
    // moved on by then in either case.
    if (auto* dof = dynamic_cast<Vx::cDepthOfField*>(findSlotFilter(kDofSlot))) {
        const float nearValue = mDof.mValues[cDofUtility::NEAR].mCurrent;
        const float farValue = mDof.mValues[cDofUtility::FAR].mCurrent;
        const iGame* game = iGame::get();
        const bool limitOff = game && (game->mScriptFlags[1] & iGame::SCRIPT_NO_DOF_NEAR_LIMIT) != 0;
        // The limit can pull the near value down but not up: a limit of 0.3 turns 0.5 into 0.3 and
        // leaves 0.2 alone. A limit of about 1 means none, and the script flag switches it off.
        dof->mDepthNear =
            mDof.mNearLimit < 0.99999f && !limitOff ? std::min(mDof.mNearLimit, nearValue) : nearValue;
        dof->mDepthFar = farValue;
        dof->mDepthFade = mDof.mValues[cDofUtility::FADE].mCurrent;
        dof->mBlur.mDispersion = mDof.mValues[cDofUtility::GAUSS].mCurrent;
        // Near 0 with far 1 leaves nothing to blur, so the filter is turned off. The test uses the
        // near value before the limit.
        dof->setEnabled(nearValue >= 0.00001f || farValue < 0.99999f);
    }
    // The limit holds for one update, so code that wants it has to set it again before the next
    // one.
    mDof.mNearLimit = 1.0f;
}

void sEffect::queueSceneCopy() {
    if (mbSceneCopyRequest == 0) return;
    if (Vx::sRenderer* renderer = Vx::sRenderer::get()) {
        const Vx::sCamera* camera = Vx::sCamera::get();
        // The entry carries this object as a plain pointer, so it must still exist when the
        // renderer runs the entry. Without a camera manager mask 1 is used.
        renderer->addDraw(kSceneCopyLayer, kSceneCopyPriority, camera ? camera->getCameraMask() : 1u,
                          &sEffect::drawSceneCopy, this);
    }
    // Cleared even without a renderer, so an old request is not served later.
    mbSceneCopyRequest = 0;
}

void sEffect::drawSceneCopy(void* object) {
    auto* self = static_cast<sEffect*>(object);
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (!self || !renderer || !self->mpSceneCopyTarget || !hasGpuHere()) return;
    // current refers to the live state, which the next target change overwrites, so both targets
    // are copied into locals first.
    Zarnik::CURRENT_STATE_T& current = Zarnik::getCurrentState();
    Zarnik::CRenderTarget* layers = current.colorTarget;
    Zarnik::CDepthTarget* layersDepth = current.depthTarget;
    Zarnik::CRenderTarget* scene = renderer->getSceneTarget().get();
    // The copy is of the scene, whatever camera target the layers draw into.
    if (scene && layers != scene) Zarnik::setRenderTarget(scene, scene->getDepthTarget().get());
    // Read again after the switch: this is the scene target, or whatever was bound when the
    // renderer has no scene target.
    Zarnik::CRenderTarget* source = Zarnik::getCurrentState().colorTarget;
    Zarnik::CRenderTarget* copy = self->mpSceneCopyTarget.get();
    renderer->fitTarget(copy, kKeepSize, false);
    // A target cannot be read and written in the same pass, so copying it onto itself is skipped.
    // The size is read after fitTarget, which works on the same target.
    if (source && source != copy) {
        const Zarnik::CTextureData& data = *copy->getRenderTargetData();
        Zarnik::blit(copy, static_cast<uint32_t>(data.getWidth()), static_cast<uint32_t>(data.getHeight()),
                     *source, kCopyShader);
    }
    // The entries that follow expect the layers' target, so it is bound again if the switch or the
    // blit replaced it.
    if (Zarnik::getCurrentState().colorTarget != layers) Zarnik::setRenderTarget(layers, layersDepth);
}

Zarnik::CRenderTarget* sEffect::getBlurredSceneTexture(uint8_t index) {
    if (index >= kBlurSlots) return nullptr;
    // Null for an index out of range or before setup has made the targets. Callers such as the
    // water surface leave the texture unbound then.
    BLUR_SLOT_T& slot = mBlurSlots[index];
    if (!slot.mMain || !slot.mWork) return nullptr;
    // The first request in a frame decides the content. Later callers share that image, so things
    // drawn in between do not appear in it.
    if (slot.mbDone != 0) return slot.mMain.get();
    const int32_t renderW = renderWidth();
    const int32_t renderH = renderHeight();
    const int32_t width = quarter(renderW);
    const int32_t height = quarter(renderH);
    for (Zarnik::CRenderTarget* target : {slot.mMain.get(), slot.mWork.get()}) {
        Zarnik::CRenderTargetData& data = *target->getRenderTargetData();
        // Follows a change of render size: going from 1920 x 1080 to 2560 x 1440 resizes both
        // targets from 480 x 270 to 640 x 360. Equal sizes are left alone to avoid remaking them.
        if (data.getWidth() != width || data.getHeight() != height) data.resize(width, height);
    }
    if (hasGpuHere()) {
        Zarnik::CURRENT_STATE_T& current = Zarnik::getCurrentState();
        Zarnik::CRenderTarget* previous = current.colorTarget;
        Zarnik::CDepthTarget* previousDepth = current.depthTarget;
        Vx::sRenderer* renderer = Vx::sRenderer::get();
        // Prefers the target being drawn into, so the image shows what has been drawn so far, and
        // falls back to the renderer's scene target.
        const Zarnik::CRenderTarget* source = previous   ? previous
                                              : renderer ? renderer->getSceneTarget().get()
                                                         : nullptr;
        if (source && source != slot.mMain.get()) {
            Zarnik::blit(slot.mMain.get(), static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                         *source, kCopyShader);
            if (mpBlur) {
                // Set before each blur because setup starts the shared filter with another value.
                mpBlur->mDispersion = kBlurStrength;
                // The corners run from top left (-1, 1) to bottom right (1, -1) with texture
                // coordinates 0 to 1, so the whole image is covered. The size passed along is the
                // full render size, not the quarter size.
                const float positions[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
                const float texcoords[4] = {0.0f, 0.0f, 1.0f, 1.0f};
                const float size[2] = {static_cast<float>(renderW), static_cast<float>(renderH)};
                mpBlur->blur(slot.mMain.get(), slot.mMain.get(), slot.mWork.get(), positions, texcoords,
                             size);
            }
        }
        Zarnik::setRenderTarget(previous, previousDepth);
        // The caller's targets come back but its render states do not, so a caller sets its states
        // after this call.
        Zarnik::resetRenderStates();
    }
    ++mBlurredCopies;
    slot.mbDone = 1;
    return slot.mMain.get();
}

void sEffect::spawnModelOptionEffect(Vx::cModelOptionEffect& option) {
    const sEffect* game = get();
    Vx::sEffect* effects = Vx::sEffect::get();
    const Vx::cEftResChain* resource = game ? game->findResource(option.mPathHash) : nullptr;
    // An unknown hash or a missing manager leaves the option without an effect and without a
    // message.
    if (!resource || !effects) return;
    Vx::cEftGroup* group = effects->spawn(resource, option.mAttachment);
    if (!group) return;
    // The option's scale and intensities multiply the values the group already has. Its hue offset
    // is added modulo 256 and read back as signed, so 100 + 100 = 200 becomes -56.
    group->mHeader.mScale *= option.mScale;
    group->mHeader.mIntensity[0] *= option.mIntensity.x;
    group->mHeader.mIntensity[1] *= option.mIntensity.y;
    group->mHeader.mIntensity[2] *= option.mIntensity.z;
    // The hue byte wraps around.
    group->mHeader.mHueOfs = static_cast<int8_t>(static_cast<uint8_t>(group->mHeader.mHueOfs) +
                                                 static_cast<uint8_t>(option.mHueOffset));
    // The id is kept instead of the pointer, as the option may outlast the group.
    option.mSpawnedIds.push_back(static_cast<int32_t>(group->mId));
}

bool sEffect::isEffectElementVisible(const Vx::tEftBase* element) {
    const iGame* game = iGame::get();
    // Visible is the default: an element is hidden only while the script flag is set and its view
    // is the effect manager's current one.
    if (!game || !element || (game->mScriptFlags[0] & iGame::SCRIPT_HIDE_VIEW_EFFECTS) == 0) return true;
    const Vx::sEffect* effects = Vx::sEffect::get();
    return !effects || element->mView != effects->getView();
}

void sEffect::watchEffectOwner(Vx::Task* owner, Vx::tEftBase* element) {
    Vx::cEftGroup* group = element ? element->getGroup() : nullptr;
    if (!owner || !group) return;
    const uint8_t state = owner->getState();
    // Once the owner is ending, the group is cut loose and asked to fade out, so the effect does
    // not vanish at once. The return skips the standstill test, which concerns living owners.
    if (state == Vx::Task::STATE_DYING || state == Vx::Task::STATE_DEAD) {
        group->detach();
        group->mRequest |= Vx::cEftGroup::REQUEST_FADE_OUT;
        return;
    }
    // Bit 0x80 of the group's watch flags lets its elements run while the owner stands still.
    if ((group->mHeader.mWatchF & 0x80u) == 0 && owner->getFrameDelta() < 0.00001f)
        element->setRequest(Vx::tEftBase::REQUEST_SKIP_UPDATE);
}

void sEffect::bindOwnerWatch(Vx::cEftGroup* group, Vx::Task* owner) {
    if (!group) return;
    // The owner is captured as a plain pointer and read at each element update, so it must outlive
    // the binding. A null owner is harmless, as watchEffectOwner returns at once.
    group->onElementUpdate = [owner](Vx::tEftBase* element) { watchEffectOwner(owner, element); };
    // Stored beside the hook because a std::function cannot be asked which owner it captured.
    group->mOnElementUpdateOwner = reinterpret_cast<uint64_t>(owner);
}
