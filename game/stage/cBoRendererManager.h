#pragma once
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "platform/RecursiveMutex.h"

namespace Vx {
class cModel;
}
class iBgObject;
class tBg;

// One batch of the instanced renderer: the visible instances of one stage model in one draw
// group, drawn with one render call per pass. Its instance lists are double-buffered by frame,
// so an unchanged set is found by a plain comparison and keeps last frame's sorted lists.
class cBoRenderer {
public:
    enum PASS : uint8_t { PASS_FRONT_TO_BACK = 0, PASS_BACK_TO_FRONT = 1, PASS_SHADOW = 2, PASS_COUNT = 3 };
    // Sorting works on 16-bit indices: a list holds at most this many instances.
    static constexpr size_t kMaxInstances = 65535;

    struct ENTRY_T {
        const iBgObject* mpObject = nullptr;
        uint8_t mbCulled = 0;
        uint8_t mShadowMask = 0;
        // Named padding, always zero, so whole lists compare as bytes.
        uint8_t mZero[6] = {};
        bool operator==(const ENTRY_T& other) const {
            return mpObject == other.mpObject && mbCulled == other.mbCulled && mShadowMask == other.mShadowMask;
        }
    };
    // What the sorts measure against.
    struct VIEW_T {
        bool mbSideView = false;
        Vx::Vec3 mEye;
        Vx::Vec3 mLookAt;
        Vx::Vec3 mLight{0.0f, -1.0f, 0.0f};
    };

    cBoRenderer(Vx::cModel* model, uint8_t group, uint8_t terrain) : mpModel(model), mGroup(group), mbTerrain(terrain) {}
    virtual ~cBoRenderer() = default;

    // Rebuilds the derived lists from this frame's instances when the set changed (or the
    // batch was marked), else keeps them.
    void refresh(bool changed, uint32_t parity, const VIEW_T& view);
    // The same over instance lists kept elsewhere: this frame's and last frame's.
    void refresh(bool changed, const ENTRY_T* current, size_t count, const ENTRY_T* previous, size_t previousCount,
                 const VIEW_T& view);
    const std::vector<Vx::Matrix>& getList(uint8_t pass) const {
        return pass == PASS_SHADOW ? mShadowList : pass == PASS_BACK_TO_FRONT ? mBackToFront : mFrontToBack;
    }

    Vx::cModel* mpModel;
    uint8_t mGroup;
    uint8_t mbTerrain;
    std::array<std::vector<ENTRY_T>, 2> mInstances;
    std::vector<const Vx::Matrix*> mVisible;
    std::vector<const Vx::Matrix*> mShadow;
    std::vector<Vx::Matrix> mFrontToBack;
    std::vector<Vx::Matrix> mBackToFront;
    std::vector<Vx::Matrix> mShadowList;
    std::vector<uint8_t> mShadowMasks;
    std::vector<uint8_t> mSortedShadowMasks;
    std::vector<uint16_t> mOrder;
    // Marked by a queued object of the batch's key: re-sort this frame.
    bool mbChanged = false;
    // Refreshes that rebuilt and sorted the lists.
    uint32_t mSortCount = 0;
    bool mbOverflowLogged = false;

private:
    enum ORDER : uint8_t { ORDER_ASCENDING, ORDER_DESCENDING, ORDER_LIGHT };
    void sortInstances(std::vector<Vx::Matrix>& destination, ORDER order, const VIEW_T& view);
    std::vector<float> mKeys;
};

// The stage's instanced renderer. Once a frame (the stage task's third update) it sorts the
// stage's drawable objects: plain model objects into one batch per model and draw group,
// everything else into four direct lists by draw group; the stage's draw callbacks then draw
// the batches in pass order and the direct objects one by one.
//
// Threads: addObject may come from any task thread (the pending list is under the mutex);
// update and draw rely on the frame's phase order.
class cBoRendererManager {
public:
    static constexpr uint8_t kGroupCount = 4;

    // Replaces the model render of batches and single objects, and hears of each direct
    // object draw (whose own draw still runs); both null (the default) render for real.
    struct DRAW_HOOK_T {
        void (*mpRender)(void* context, Vx::cModel& model, const Vx::Matrix* matrices, uint32_t count,
                         const uint8_t* masks) = nullptr;
        void (*mpDirect)(void* context, iBgObject& object, uint8_t layer) = nullptr;
        void* mpContext = nullptr;
    };
    static void setDrawHook(const DRAW_HOOK_T& hook);
    // The model render every stage object and batch goes through.
    static void renderModel(Vx::cModel& model, const Vx::Matrix* matrices, uint32_t count, const uint8_t* masks);

    struct BATCH_T {
        uint32_t mKey;
        cBoRenderer mRenderer;
    };
    struct PASS_LIST_T {
        int32_t mFrameStamp = -1;
        uint32_t mUpdateStamp = 0xFFFFFFFFu;
        uint16_t mCount = 0;
        std::vector<cBoRenderer*> mBatches;
    };

    explicit cBoRendererManager(tBg* stage);
    virtual ~cBoRendererManager();
    cBoRendererManager(const cBoRendererManager&) = delete;
    cBoRendererManager& operator=(const cBoRendererManager&) = delete;

    // The object's batch key: model path hash + draw group.
    static uint32_t makeKey(const iBgObject& object);
    // Whether the object is a model object that the batches may draw.
    static bool isInstanceable(const iBgObject& object);
    // The render pass of a draw layer: 9 shadow, 1 and 3 back to front, others front to back.
    static uint8_t passOfLayer(uint8_t layer);

    // Queues an object whose batch may need making or re-sorting; any thread.
    void addObject(iBgObject* object);
    // Makes a batch for the key with the object's model, group and terrain flag.
    size_t createRenderer(const iBgObject& object, uint32_t key);
    // The batch of the key, or null.
    cBoRenderer* findBatch(uint32_t key);
    void clear();
    void update();
    // Draws the groups of the mask in the renderer's current layer.
    void draw(uint32_t groupMask);
    void draw(uint32_t groupMask, uint8_t layer);
    // Orders the batches of a pass, once per rendered frame (and after each update).
    void sortPass(uint8_t pass);

    const std::vector<BATCH_T>& getBatches() const { return mBatches; }
    const std::vector<iBgObject*>& getDirectList(uint8_t group) const { return mDirect[group]; }
    const PASS_LIST_T& getPassList(uint8_t pass) const { return mPasses[pass]; }
    size_t getPendingCount() const;

    tBg* mpStage;

private:
    cBoRenderer::VIEW_T makeView(bool stageCamera) const;
    // The stage's hidden model instances as sorted (path hash, instance number) keys; empty
    // when none is hidden, as on most stages.
    void collectHiddenModels();
    bool showsHiddenModel(const iBgObject& object) const;

    std::vector<iBgObject*> mPending;
    std::array<std::vector<iBgObject*>, kGroupCount> mDirect;
    std::vector<BATCH_T> mBatches;
    std::unordered_map<uint32_t, size_t> mBatchIndex;
    // The batch each stage object went to last update, by its place in the stage's list: an
    // unchanged object and key skip the batch look-up. Cleared whenever a batch is made.
    struct OBJECT_SLOT_T {
        const iBgObject* mpObject = nullptr;
        uint32_t mKey = 0;
        int32_t mBatch = -1;
    };
    std::vector<OBJECT_SLOT_T> mObjectSlots;
    // Every batch's instances of a frame in one array, batch after batch (object order within
    // each), double-buffered by update parity: mOffsets[parity][b] to [b + 1] are batch b's.
    std::array<std::vector<cBoRenderer::ENTRY_T>, 2> mEntries;
    std::array<std::vector<uint32_t>, 2> mOffsets;
    // This update's instances in object order with their batch, before they are grouped.
    std::vector<cBoRenderer::ENTRY_T> mGathered;
    std::vector<uint32_t> mGatheredBatch;
    std::vector<uint32_t> mGatheredCursor;
    // Rebuilt by every update: model objects of hidden instances join no batch.
    std::vector<uint64_t> mHiddenModels;
    std::vector<std::pair<uint32_t, uint32_t>> mModelCounts;
    // A pass's batches with their sort keys, measured once per sort.
    struct PASS_KEY_T {
        float mKey;
        uint8_t mbTerrain;
        cBoRenderer* mpBatch;
    };
    std::vector<PASS_KEY_T> mPassKeys;
    std::array<PASS_LIST_T, cBoRenderer::PASS_COUNT> mPasses;
    uint32_t mUpdateCount = 0;
    mutable platform::RecursiveMutex mMutex;
};
