/*
 * Draws a stage's objects, grouping instances that share a model and draw group into batches and
 * listing the rest for direct drawing. New objects wait in a locked queue until update creates or
 * marks their batches, gathers the drawable instances and has changed batches rebuild their sorted
 * matrix lists. draw then orders the batches for the layer's pass and submits them, followed by
 * the direct objects. Much of the state exists to skip work: verdicts per object, last update's
 * instances and the last pass order are reused while they still hold. Update must run before draw
 * for new objects to appear.
 */
#include "stage/cBoRendererManager.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "device/MainThread.h"
#include "flow/iGame.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/sShadow.h"
#include "graphics/tCamera.h"
#include "model/cModel.h"
#include "stage/cBgObjectModel.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/sLogger.h"

using Vx::Vec3;

namespace {

// Not a member, so one hook serves all managers and setting it changes drawing for each stage.
cBoRendererManager::DRAW_HOOK_T gDrawHook;

Vec3 translationOf(const Vx::Matrix& m) {
    return Vec3(m.r3.x, m.r3.y, m.r3.z);
}

// An object's verdict as its slot keeps it while the object's draw revision stands: what
// follows from the fields the revision covers. The place in the low two bits; whether the
// object's activity must be asked every update (flag checkers and day or night objects change
// it without a revision); its draw group; and, for a batch, the batch's index (kNoBatch when
// the key has none).
enum : uint32_t {
    PLACE_NONE = 0,
    PLACE_DIRECT = 1,
    PLACE_BATCH = 2,
    VERDICT_PLACE = 0x3,
    VERDICT_ASK_ACTIVE = 0x4,
    // Batch 3 in group 1 packs as 3 << 5 | 1 << 3 | 2, which is 106; with VERDICT_ASK_ACTIVE set
    // it is 110.
    VERDICT_GROUP_SHIFT = 3,
    VERDICT_BATCH_SHIFT = 5,
    // All 27 bits that remain above VERDICT_BATCH_SHIFT, so a real batch index must stay below
    // this value.
    kNoBatch = 0x7FFFFFFu,
};

// The verdict's revision-covered part, and the batch key of a batch place: the same tests as
// isDrawnIn, isInstanceable and makeKey, without the state word's.
uint32_t verdictOf(const iBgObject& object, uint32_t& key) {
    uint32_t verdict = static_cast<uint32_t>(object.getDrawGroup() & 3u) << VERDICT_GROUP_SHIFT;
    if (!object.mFlagCheckers.empty() || (object.mAttribute & (iBgObject::ATTR_DAY | iBgObject::ATTR_NIGHT)))
        verdict |= VERDICT_ASK_ACTIVE;
    if ((object.mAttribute & iBgObject::ATTR_HIDE) || (object.mLayer == iBgObject::LAYER_EVENT && !object.mpMaterial))
        return verdict | PLACE_NONE;
    if (object.getType() != iBgObject::KIND_MODEL) return verdict | PLACE_DIRECT;
    const auto& model = static_cast<const cBgObjectModel&>(object);
    if (!model.hasNoDrawOverride()) return verdict | PLACE_DIRECT;
    // This sum must equal what makeKey gives for the same object, because update looks it up among
    // batches stored under makeKey's value. For the other places key is left untouched.
    key = model.cBgObjectModel::getModelHash() + model.getDrawGroup();
    return verdict | PLACE_BATCH;
}

}  // namespace

// --- batch ---

void cBoRenderer::refresh(bool changed, uint32_t parity, const VIEW_T& view) {
    // The low bit of parity names the current list and the other list is last time's.
    const std::vector<ENTRY_T>& current = mInstances[parity & 1u];
    const std::vector<ENTRY_T>& previous = mInstances[(parity & 1u) ^ 1u];
    refresh(changed, current.data(), current.size(), previous.data(), previous.size(), view);
}

void cBoRenderer::refresh(bool changed, const ENTRY_T* current, size_t count, const ENTRY_T* previous,
                          size_t previousCount, const VIEW_T& view) {
    // An unmarked batch whose entries equal last time's keeps its sorted matrix copies. A caller
    // that needs the matrices copied again must pass changed as true.
    if (!changed && count == previousCount && std::equal(current, current + count, previous)) return;
    mVisible.clear();
    mShadow.clear();
    mShadowMasks.clear();
    mFrontToBack.clear();
    mBackToFront.clear();
    mShadowList.clear();
    mSortedShadowMasks.clear();
    for (size_t i = 0; i < count; ++i) {
        const ENTRY_T& entry = current[i];
        // The two lists fill independently: an instance culled from view still casts a shadow when
        // its mask is not 0. mShadowMasks grows in step with mShadow, so one index serves both.
        if (!entry.mbCulled && mVisible.size() < kMaxInstances) mVisible.push_back(&entry.mpObject->mMatrix);
        if (entry.mShadowMask != 0 && mShadow.size() < kMaxInstances) {
            mShadow.push_back(&entry.mpObject->mMatrix);
            mShadowMasks.push_back(entry.mShadowMask);
        }
    }
    // The count test stops a batch that is exactly full from logging, and the flag limits the
    // warning to one per batch.
    if ((mVisible.size() == kMaxInstances || mShadow.size() == kMaxInstances) && count > kMaxInstances &&
        !mbOverflowLogged) {
        mbOverflowLogged = true;
        VX_WARNING("cBoRenderer::refresh: %zu instances; only the first %zu are drawn", count, kMaxInstances);
    }
    sortInstances(mFrontToBack, ORDER_ASCENDING, view);
    sortInstances(mBackToFront, ORDER_DESCENDING, view);
    sortInstances(mShadowList, ORDER_LIGHT, view);
    ++mSortCount;
}

void cBoRenderer::sortInstances(std::vector<Vx::Matrix>& destination, ORDER order, const VIEW_T& view) {
    const std::vector<const Vx::Matrix*>& source = order == ORDER_LIGHT ? mShadow : mVisible;
    destination.clear();
    if (source.empty()) return;
    const size_t n = source.size();
    mKeys.resize(n);
    // The shadow key is the distance along the light direction from the look-at point. With light
    // (0,-1,0) and a look-at height of 100, an instance at height 300 gets -200 and one at 50 gets
    // 50, so the higher one comes first.
    const float lightPlane = Vec3::dot(view.mLight, view.mLookAt);
    for (size_t i = 0; i < n; ++i) {
        const Vec3 p = translationOf(*source[i]);
        if (order == ORDER_LIGHT) {
            mKeys[i] = Vec3::dot(view.mLight, p) - lightPlane;
        } else if (view.mbSideView) {
            // In side view the z coordinate alone gives the depth order; otherwise the squared
            // distance to the eye does, which sorts like the distance itself.
            mKeys[i] = p.z;
        } else {
            mKeys[i] = Vec3::lengthSq(p - view.mEye);
        }
    }
    mOrder.resize(n);
    // Indices are 16 bits wide, so kMaxInstances, which bounds both source lists, must not exceed
    // 65536.
    std::iota(mOrder.begin(), mOrder.end(), uint16_t(0));
    const float* keys = mKeys.data();
    if (order == ORDER_DESCENDING) {
        std::sort(mOrder.begin(), mOrder.end(), [keys](uint16_t a, uint16_t b) {
            // std::sort is not stable, so the index settles ties. Equal keys keep their gathered
            // order in both directions and do not swap places from one rebuild to the next.
            return keys[a] > keys[b] || (keys[a] == keys[b] && a < b);
        });
    } else {
        std::sort(mOrder.begin(), mOrder.end(), [keys](uint16_t a, uint16_t b) {
            return keys[a] < keys[b] || (keys[a] == keys[b] && a < b);
        });
    }
    destination.reserve(n);
    // The matrices are copied, so an object that moves later is drawn at its old place until the
    // batch is refreshed.
    for (const uint16_t i : mOrder) destination.push_back(*source[i]);
    if (order == ORDER_LIGHT) {
        mSortedShadowMasks.resize(n);
        // The masks follow the same permutation as the matrices, since the draw call pairs them by
        // index: with order {2, 0, 1} the first mask is the third one gathered.
        for (size_t i = 0; i < n; ++i) mSortedShadowMasks[i] = mShadowMasks[mOrder[i]];
    }
}

// --- manager ---

void cBoRendererManager::setDrawHook(const DRAW_HOOK_T& hook) {
    gDrawHook = hook;
}

// A render hook replaces the model's own draw entirely. Without a hook or a GPU context nothing is
// drawn.
void cBoRendererManager::renderModel(Vx::cModel& model, const Vx::Matrix* matrices, uint32_t count,
                                     const uint8_t* masks) {
    if (gDrawHook.mpRender) {
        gDrawHook.mpRender(gDrawHook.mpContext, model, matrices, count, masks);
        return;
    }
    if (Zarnik::hasGpuContext()) model.draw(matrices, count, masks);
}

cBoRendererManager::cBoRendererManager(tBg* stage) : mpStage(stage) {
    for (PASS_LIST_T& pass : mPasses) pass.mBatches.reserve(128);
}

cBoRendererManager::~cBoRendererManager() {
    clear();
}

uint32_t cBoRendererManager::makeKey(const iBgObject& object) {
    return object.getModelHash() + object.getDrawGroup();
}

bool cBoRendererManager::isInstanceable(const iBgObject& object) {
    if (object.getType() != iBgObject::KIND_MODEL) return false;
    return static_cast<const cBgObjectModel&>(object).isInstanceable();
}

uint8_t cBoRendererManager::passOfLayer(uint8_t layer) {
    // draw tests for layer 9 itself when it filters direct objects, so both places must name the
    // same shadow layer.
    if (layer == 9) return cBoRenderer::PASS_SHADOW;
    if (layer == 1 || layer == 3) return cBoRenderer::PASS_BACK_TO_FRONT;
    return cBoRenderer::PASS_FRONT_TO_BACK;
}

// Only queues the pointer, so the object must stay alive until the next update reads it or clear
// drops it.
void cBoRendererManager::addObject(iBgObject* object) {
    if (!object) return;
    platform::ScopedLock lock(mMutex);
    mPending.push_back(object);
}

size_t cBoRendererManager::getPendingCount() const {
    platform::ScopedLock lock(mMutex);
    return mPending.size();
}

// The model stays null when there is no stage or the stage finds none for the object; draw passes
// over such a batch.
size_t cBoRendererManager::createRenderer(const iBgObject& object, uint32_t key) {
    Vx::cModel* model = nullptr;
    uint8_t terrain = 0;
    if (const cBgModel* stageModel = mpStage ? mpStage->findModelOf(&object) : nullptr) {
        model = stageModel->getModel();
        const std::string& path = stageModel->getPath();
        // A path with "Terrain" in it counts as terrain unless it also has "Parts":
        // "Terrain/Ground" gives 1, "TerrainParts/Rock" gives 0. sortPass orders batches by this
        // before distance.
        terrain = path.find("Terrain") != std::string::npos && path.find("Parts") == std::string::npos ? 1 : 0;
    }
    mBatches.push_back(BATCH_T{key, cBoRenderer(model, object.getDrawGroup(), terrain)});
    // The passes hold batch pointers: a grown vector moved them.
    for (PASS_LIST_T& pass : mPasses) {
        pass.mBatches.clear();
        pass.mCount = 0;
        pass.mFrameStamp = -1;
    }
    mBatchIndex[key] = mBatches.size() - 1;
    // Cached verdicts may hold kNoBatch for this very key. Dropping the slots makes the next
    // update look the batch index up again.
    mObjectSlots.clear();
    return mBatches.size() - 1;
}

// The pointer lasts until createRenderer adds a batch or clear runs, as either can move or destroy
// the batches.
cBoRenderer* cBoRendererManager::findBatch(uint32_t key) {
    const auto found = mBatchIndex.find(key);
    return found == mBatchIndex.end() ? nullptr : &mBatches[found->second].mRenderer;
}

void cBoRendererManager::clear() {
    {
        platform::ScopedLock lock(mMutex);
        mPending.clear();
    }
    for (std::vector<iBgObject*>& list : mDirect) list.clear();
    for (PASS_LIST_T& pass : mPasses) {
        pass.mBatches.clear();
        pass.mCount = 0;
        pass.mFrameStamp = -1;
    }
    mBatches.clear();
    mBatchIndex.clear();
    mObjectSlots.clear();
    // Batch numbers start again: last frame's instances belong to no batch now.
    for (std::vector<uint32_t>& offsets : mOffsets) offsets.clear();
    for (std::vector<cBoRenderer::ENTRY_T>& entries : mEntries) entries.clear();
}

// The stage camera orders instances within batches, and camera 0 orders the batches within a pass.
// Without a camera the eye and look-at point keep the defaults of VIEW_T.
cBoRenderer::VIEW_T cBoRendererManager::makeView(bool stageCamera) const {
    cBoRenderer::VIEW_T view;
    const iGame* game = iGame::get();
    view.mbSideView = game && !game->is3DMove();
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = nullptr;
    if (cameras) {
        if (stageCamera) {
            const sBg* stages = sBg::get();
            const tBg* first = stages ? stages->getCurrentTask() : nullptr;
            // With no current stage, this manager's own stage supplies the camera index.
            if (!first) first = mpStage;
            camera = first ? cameras->findById(first->mCameraIndex) : nullptr;
        } else {
            camera = cameras->findCamera(0);
        }
    }
    if (camera) {
        view.mEye = camera->mPosition;
        view.mLookAt = camera->mTarget;
    }
    if (const Vx::sShadow* shadow = Vx::sShadow::get()) view.mLight = shadow->mLightDirection;
    return view;
}

void cBoRendererManager::update() {
    std::vector<iBgObject*> pending;
    {
        platform::ScopedLock lock(mMutex);
        // Taking the whole queue by a swap keeps the lock short: batches are created after it is
        // released, and objects added meanwhile wait for the next update.
        pending.swap(mPending);
    }
    for (iBgObject* object : pending) {
        const uint32_t key = makeKey(*object);
        if (cBoRenderer* batch = findBatch(key)) {
            // The batch already exists, so marking it makes it rebuild its lists even if its
            // entries look the same.
            batch->mbChanged = true;
        } else {
            createRenderer(*object, key);
        }
    }
    ++mUpdateCount;
    // Entries and offsets exist twice; the low bit of the counter picks this update's pair and the
    // other pair is the last one's.
    const uint32_t parity = mUpdateCount & 1u;
    for (std::vector<iBgObject*>& list : mDirect) list.clear();
    collectHiddenModels();
    // Last update's gathered instances stay in place and this update's are compared with
    // them as they are found: a stage whose drawn set did not change writes nothing. From the
    // first difference on, the lists are cut there and filled afresh.
    const cBoRenderer::ENTRY_T* kept = mGathered.data();
    // These pointers are read only while sameGathered holds. The resize and push_back calls that
    // could move the vectors come after it has turned false.
    const uint32_t* keptBatch = mGatheredBatch.data();
    const size_t keptCount = mGathered.size();
    size_t gathered = 0;
    bool sameGathered = true;
    const auto gather = [&](const cBoRenderer::ENTRY_T& entry, uint32_t batch) {
        if (sameGathered) {
            // The padding is zero in both, so the entries compare as bytes.
            if (gathered < keptCount && keptBatch[gathered] == batch &&
                std::memcmp(&kept[gathered], &entry, sizeof(entry)) == 0) {
                ++gathered;
                return;
            }
            // With A, B, C kept and A, C found now, the second entry differs: the lists are cut to
            // A, then C is appended.
            sameGathered = false;
            mGathered.resize(gathered);
            mGatheredBatch.resize(gathered);
        }
        mGathered.push_back(entry);
        mGatheredBatch.push_back(batch);
        ++gathered;
    };
    if (mpStage) {
        const auto& objects = mpStage->getObjects();
        // Old slots survive a resize. An object that moved to another index is caught by the
        // pointer test below and decided again.
        if (mObjectSlots.size() != objects.size()) mObjectSlots.resize(objects.size());
        for (size_t i = 0; i < objects.size(); ++i) {
            iBgObject* object = objects[i].get();
            // The slot keeps the object's verdict with the draw revision it was made at (in the
            // key's place): an object whose revision stands is not decided again.
            OBJECT_SLOT_T& slot = mObjectSlots[i];
            const uint32_t revision = object->getDrawRevision();
            if (slot.mpObject != object || slot.mKey != revision) {
                uint32_t key = 0;
                uint32_t verdict = verdictOf(*object, key);
                if ((verdict & VERDICT_PLACE) == PLACE_BATCH) {
                    const auto found = mBatchIndex.find(key);
                    const uint32_t batch = found == mBatchIndex.end() ? kNoBatch : static_cast<uint32_t>(found->second);
                    verdict |= batch << VERDICT_BATCH_SHIFT;
                }
                slot = {object, revision, static_cast<int32_t>(verdict)};
            }
            // mBatch holds the whole packed verdict, not just an index. The unsigned cast makes
            // the later shift fill with zeros, which the comparison with kNoBatch relies on.
            const uint32_t verdict = static_cast<uint32_t>(slot.mBatch);
            // What the revision does not cover: the state word, the shadow mask and, for some,
            // the activity.
            const uint32_t state = object->getState();
            // Forced on overrules both forced off and the activity test, but the hidden state
            // below still wins over it.
            if ((state & iBgObject::STATE_FORCED_ON) == 0) {
                if (state & iBgObject::STATE_FORCED_OFF) continue;
                if ((verdict & VERDICT_ASK_ACTIVE) && !object->isActive()) continue;
            }
            if (state & iBgObject::STATE_HIDDEN) continue;
            const uint32_t place = verdict & VERDICT_PLACE;
            if (place == PLACE_NONE) continue;
            const bool culled = (state & iBgObject::STATE_CULLED) != 0;
            const uint8_t shadowMask = object->mShadowMask;
            // A culled object with a shadow mask goes on, because the shadow pass still needs it.
            if (culled && shadowMask == 0) continue;
            if (place == PLACE_DIRECT) {
                mDirect[(verdict >> VERDICT_GROUP_SHIFT) & 3u].push_back(object);
                continue;
            }
            if (!mHiddenModels.empty() && showsHiddenModel(*object)) continue;
            const uint32_t batch = verdict >> VERDICT_BATCH_SHIFT;
            // An object whose key has no batch is not gathered; batches come from addObject, not
            // from this loop.
            if (batch != kNoBatch) gather({object, static_cast<uint8_t>(culled ? 1 : 0), shadowMask}, batch);
        }
    }
    // Catches a list that only got shorter: with A, B, C kept and A, B found, each comparison
    // matched and the surplus C must be cut here.
    if (sameGathered && gathered != keptCount) {
        sameGathered = false;
        mGathered.resize(gathered);
        mGatheredBatch.resize(gathered);
    }

    // The same instances in the same batches group into last update's arrays: they become
    // this update's by a swap, and last update's are not needed (every batch kept its set).
    // A batch made or a clear since then changed the offsets' length.
    if (sameGathered && mOffsets[parity ^ 1u].size() == mBatches.size() + 1) {
        // After the swap the other pair holds older lists, which the next update either overwrites
        // or swaps away in turn.
        mEntries[0].swap(mEntries[1]);
        mOffsets[0].swap(mOffsets[1]);
        const cBoRenderer::VIEW_T view = makeView(true);
        const std::vector<cBoRenderer::ENTRY_T>& entries = mEntries[parity];
        const std::vector<uint32_t>& offsets = mOffsets[parity];
        for (size_t b = 0; b < mBatches.size(); ++b) {
            cBoRenderer& renderer = mBatches[b].mRenderer;
            if (!renderer.mbChanged) continue;
            const cBoRenderer::ENTRY_T* slice = entries.data() + offsets[b];
            const size_t count = offsets[b + 1] - offsets[b];
            // The same slice serves as current and previous because nothing differs; passing true
            // is what forces the rebuild.
            renderer.refresh(true, slice, count, slice, count, view);
            renderer.mbChanged = false;
        }
        return;
    }

    // Group the instances by batch, keeping object order within each.
    std::vector<uint32_t>& offsets = mOffsets[parity];
    // A counting sort: counts go one place up, then a running sum turns them into start positions.
    // With three batches and instances in batches 0, 2, 0 the offsets go from {0,2,0,1} to
    // {0,2,2,3}, so batch 1 gets an empty slice and the last value is the total.
    offsets.assign(mBatches.size() + 1, 0);
    for (const uint32_t batch : mGatheredBatch) ++offsets[batch + 1];
    for (size_t b = 0; b < mBatches.size(); ++b) offsets[b + 1] += offsets[b];
    std::vector<cBoRenderer::ENTRY_T>& entries = mEntries[parity];
    entries.resize(mGathered.size());
    std::vector<uint32_t>& next = mGatheredCursor;
    // The cursors start as a copy of the offsets because filling advances them, while the offsets
    // are still needed for slicing below and in the next update.
    next.assign(offsets.begin(), offsets.end() - 1);
    for (size_t i = 0; i < mGathered.size(); ++i) entries[next[mGatheredBatch[i]]++] = mGathered[i];

    const std::vector<cBoRenderer::ENTRY_T>& previous = mEntries[parity ^ 1u];
    const std::vector<uint32_t>& previousOffsets = mOffsets[parity ^ 1u];
    // The entries' padding is zero, so equal lists are equal bytes; when every batch kept its
    // set only the marked batches need a look.
    const bool allKept = offsets == previousOffsets && entries.size() == previous.size() &&
                         (entries.empty() ||
                          std::memcmp(entries.data(), previous.data(), entries.size() * sizeof(entries[0])) == 0);
    const cBoRenderer::VIEW_T view = makeView(true);
    for (size_t b = 0; b < mBatches.size(); ++b) {
        cBoRenderer& renderer = mBatches[b].mRenderer;
        if (allKept && !renderer.mbChanged) continue;
        const cBoRenderer::ENTRY_T* last = nullptr;
        size_t lastCount = 0;
        // A batch made since the last update has no earlier slice and is compared with an empty
        // list.
        if (b + 1 < previousOffsets.size()) {
            last = previous.data() + previousOffsets[b];
            lastCount = previousOffsets[b + 1] - previousOffsets[b];
        }
        renderer.refresh(renderer.mbChanged, entries.data() + offsets[b], offsets[b + 1] - offsets[b], last,
                         lastCount, view);
        renderer.mbChanged = false;
    }
}

void cBoRendererManager::collectHiddenModels() {
    mHiddenModels.clear();
    if (!mpStage) return;
    const auto& models = mpStage->getModels();
    // With no hidden model the list stays empty, and update then skips the lookup for each object.
    if (std::none_of(models.begin(), models.end(), [](const auto& model) { return model->isHidden(); })) return;
    // Objects name their model by path hash and instance number, counted along the stage's
    // list as tBg::findModel counts.
    mModelCounts.clear();
    for (const std::shared_ptr<cBgModel>& model : models) {
        const uint32_t hash = model->getPathHash();
        auto count = std::find_if(mModelCounts.begin(), mModelCounts.end(),
                                  [hash](const auto& entry) { return entry.first == hash; });
        if (count == mModelCounts.end()) count = mModelCounts.insert(mModelCounts.end(), {hash, 0});
        // Visible models are counted too, or the numbers would not match the objects' own. For
        // models A, B, A with the last one hidden, the entry is A's hash with instance 1.
        const uint32_t instance = count->second++;
        if (model->isHidden()) mHiddenModels.push_back(static_cast<uint64_t>(hash) << 32 | instance);
    }
    // showsHiddenModel uses a binary search, which needs this order.
    std::sort(mHiddenModels.begin(), mHiddenModels.end());
}

bool cBoRendererManager::showsHiddenModel(const iBgObject& object) const {
    const uint64_t key = static_cast<uint64_t>(object.getModelHash()) << 32 | object.getModelInstance();
    return std::binary_search(mHiddenModels.begin(), mHiddenModels.end(), key);
}

void cBoRendererManager::sortPass(uint8_t pass) {
    PASS_LIST_T& list = mPasses[pass];
    const Vx::sRenderer* renderer = Vx::sRenderer::get();
    const int32_t frame = renderer ? static_cast<int32_t>(renderer->getFrameCounter()) : 0;
    // Both stamps are needed: a new frame can bring a moved camera, and a new update can change
    // the lists within the same frame.
    if (list.mFrameStamp == frame && list.mUpdateStamp == mUpdateCount) return;
    list.mFrameStamp = frame;
    list.mUpdateStamp = mUpdateCount;
    const cBoRenderer::VIEW_T view = makeView(false);
    const float lightPlane = Vec3::dot(view.mLight, view.mLookAt);
    const auto keyOf = [&](const cBoRenderer* batch) {
        // The first matrix in the batch's sorted list stands for the whole batch. front() needs a
        // list that is not empty, so callers check that first.
        const Vec3 p = translationOf(batch->getList(pass).front());
        if (pass == cBoRenderer::PASS_SHADOW) return Vec3::dot(view.mLight, p) - lightPlane;
        return view.mbSideView ? p.z : Vec3::lengthSq(p - view.mEye);
    };
    const bool backToFront = pass == cBoRenderer::PASS_BACK_TO_FRONT;
    const auto before = [backToFront](const PASS_KEY_T& a, const PASS_KEY_T& b) {
        // Terrain goes last from front to back and in the shadow pass, and first from back to
        // front, whatever its distance.
        if (a.mbTerrain != b.mbTerrain) return backToFront ? a.mbTerrain > b.mbTerrain : a.mbTerrain < b.mbTerrain;
        return backToFront ? a.mKey > b.mKey : a.mKey < b.mKey;
    };

    // Last sort's order stands when it holds the same batches and each still strictly comes
    // before the next: the stable sort could give no other order then.
    size_t drawn = 0;
    for (const BATCH_T& batch : mBatches) drawn += batch.mRenderer.getList(pass).empty() ? 0 : 1;
    if (drawn != 0 && drawn == list.mBatches.size()) {
        mPassKeys.clear();
        bool kept = true;
        for (cBoRenderer* batch : list.mBatches) {
            if (batch->getList(pass).empty()) {
                kept = false;
                break;
            }
            mPassKeys.push_back({keyOf(batch), batch->mbTerrain, batch});
            // Two equal keys also count as a broken order, since their places then depend on the
            // order of mBatches and need the full sort.
            if (mPassKeys.size() > 1 && !before(mPassKeys[mPassKeys.size() - 2], mPassKeys.back())) {
                kept = false;
                break;
            }
        }
        if (kept) return;
    }

    list.mBatches.clear();
    // Collecting in mBatches order means that the stable sort leaves batches with equal keys in
    // the order they were created.
    for (BATCH_T& batch : mBatches) {
        if (!batch.mRenderer.getList(pass).empty()) list.mBatches.push_back(&batch.mRenderer);
    }
    // Each batch's key once, then the same stable order as comparing the batches themselves.
    mPassKeys.clear();
    for (cBoRenderer* batch : list.mBatches) mPassKeys.push_back({keyOf(batch), batch->mbTerrain, batch});
    std::stable_sort(mPassKeys.begin(), mPassKeys.end(), before);
    for (size_t i = 0; i < mPassKeys.size(); ++i) list.mBatches[i] = mPassKeys[i].mpBatch;
    list.mCount = static_cast<uint16_t>(std::min<size_t>(list.mBatches.size(), 0xFFFF));
}

void cBoRendererManager::draw(uint32_t groupMask) {
    const Vx::sRenderer* renderer = Vx::sRenderer::get();
    draw(groupMask, renderer ? renderer->getCurrentLayer() : 0);
}

void cBoRendererManager::draw(uint32_t groupMask, uint8_t layer) {
    const uint8_t pass = passOfLayer(layer);
    sortPass(pass);
    for (cBoRenderer* batch : mPasses[pass].mBatches) {
        // Groups are bits in the mask: a mask of 5 draws groups 0 and 2.
        if ((groupMask & (1u << batch->mGroup)) == 0 || !batch->mpModel) continue;
        const std::vector<Vx::Matrix>& list = batch->getList(pass);
        if (list.empty()) continue;
        // Masks go along in the shadow pass alone; the other passes hand over null.
        const uint8_t* masks = pass == cBoRenderer::PASS_SHADOW ? batch->mSortedShadowMasks.data() : nullptr;
        renderModel(*batch->mpModel, list.data(), static_cast<uint32_t>(list.size()), masks);
    }
    for (uint8_t group = 0; group < kGroupCount; ++group) {
        if ((groupMask & (1u << group)) == 0) continue;
        for (iBgObject* object : mDirect[group]) {
            // update chose these objects earlier, so their state is asked again in case it changed
            // before this draw.
            if (!object->isDrawnIn(groupMask)) continue;
            // The shadow layer goes by the shadow mask and ignores culling; the other layers go by
            // culling and ignore the mask.
            if (layer == 9 ? object->mShadowMask == 0 : object->hasState(iBgObject::STATE_CULLED)) continue;
            // Unlike the render hook, this one does not replace the draw: the object still draws
            // itself afterwards.
            if (gDrawHook.mpDirect) gDrawHook.mpDirect(gDrawHook.mpContext, *object, layer);
            object->draw(layer);
        }
    }
}
