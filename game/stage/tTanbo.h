#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <picojson.h>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "stage/cInakabu.h"
#include "system/Task.h"

class iBgObject;

namespace Vx {
class cModel;
class tCamera;
}  // namespace Vx

// The task that shows a rice field of the village as the farming simulation sees it: the
// paddy (kind 0) or the seedling box (kind 1). Every standing rice hill draws one template
// hill of plants that grows with the crop, with its own matrix, in three distance bins and
// in the shadow pass; the wind in the rice sounds at four points of the field. It also
// answers whether a point lies on its field, holds the plough overlay colours and the
// changed mark the tilling writes, and takes the water surface's effect requests.
class tTanbo : public Vx::Task {
public:
    enum KIND : uint8_t { KIND_PADDY, KIND_SEEDLING_BOX };
    static constexpr float kDefaultSize = 1000.0f;
    static constexpr uint16_t kDrawPriority = 4147;
    static constexpr size_t kMaxHills = 500;
    static constexpr uint8_t kBinCount = 3;
    static constexpr uint8_t kModelCount = 10;
    static constexpr uint8_t kAmbienceCount = 4;
    static constexpr uint16_t kAmbienceSound = 971;
    static constexpr uint32_t kAmbiencePlayFlags = 13;
    static constexpr const char* kOverflowWarning = "tTanbo::draw : Soil inakabu count over";

    // The three looks of the rice's material: stem, leaf and ear (the "Tanbo" block's
    // mMaterialStem, mMaterialLeaf and mMaterialHo), one table for every field.
    enum PART : uint8_t { PART_STEM, PART_LEAF, PART_EAR, PART_COUNT };
    struct MATERIAL_T {
        Vx::Vec4 mColor{1.0f, 1.0f, 1.0f, 1.0f};
        Vx::Vec4 mRimColor{0.0f, 0.0f, 0.0f, 1.0f};
        float mRoughness = 0.5f;
        float mFresnel = 0.5f;
        float mMetallic = 0.0f;
    };
    static std::array<MATERIAL_T, PART_COUNT> sMaterials;

    // A size whose squared length is below 1e-5 takes the default 1000 x 1000.
    explicit tTanbo(uint8_t kind, Vx::Vec2 size = {});
    ~tTanbo() override;

    // The buffers, index data, shaders and texture ids every field shares. Run once by the
    // stage manager's set-up on the finalize thread: GPU objects asked for there are made on
    // the main thread at their first use.
    static void setupSharedResources();
    static void releaseSharedResources();
    static void loadShaders();
    static void setupTextureSet();
    static bool hasSharedResources();
    // The rice programs found and made (8 when every image is there).
    static size_t countSharedShaders();

    // The "Tanbo" member of a stage definition file: its elements' keys in order, a later
    // element overriding an earlier one.
    void readParamJson(const std::string& path);
    // One element of the block; the file name goes into the log lines.
    void applyParamJson(const picojson::object& element, const std::string& file);

    void start() override;
    void updateA() override;
    // The draw phase: the rice (drawRice) unless the stage is hidden.
    void draw() override;
    void kill() override;
    // The draw-list callback of the rice passes (layers 2 and 9).
    virtual void render();

    // The rice part of the draw phase: the template's frames, the bins, the vertex arrays and
    // the draw entries.
    void drawRice();

    uint8_t getKind() const { return mKind; }
    const Vx::Vec2& getSize() const { return mSize; }

    // Whether a world point lies in the box over the field: centred on the field's origin
    // along the world matrix's axes, half extents ((size.x + margin.x) / 2, 50,
    // (size.y + margin.y) / 2).
    bool hitTestField(const Vx::Vec3& point, const Vx::Vec2& margin = {}) const;

    // A request to the water surface: an effect tag (a format with the surface's number),
    // a value, its strength and the direction pair ((+1, +1) inflow, (-1, -1) outflow).
    struct WATER_EFFECT_T {
        std::string mTag;
        int32_t mValue = 0;
        float mStrength = 0.0f;
        float mDirection[2] = {};
    };
    void addWaterEffect(const char* tag, int32_t value, float strength, float directionX, float directionY);
    const std::vector<WATER_EFFECT_T>& getWaterEffects() const { return mWaterEffects; }
    void clearWaterEffects() { mWaterEffects.clear(); }

    // What one frame reads of the paddy, copied under the paddy's lock so that a script adding
    // hills in the same phase cannot change the list under the field.
    struct HILL_T {
        Vx::Matrix mMatrix;
        bool mbCut = false;
    };
    struct PADDY_SNAPSHOT_T {
        bool mbValid = false;
        std::vector<HILL_T> mHills;
        uint16_t mStandingCount = 0;
        uint8_t mStepType = 0;
        uint8_t mCropPhase = 0;
        float mGrowth = 0.0f;
        bool mbSeedlings = false;
        size_t mBundleCount = 0;
    };
    // Takes the snapshot from the game state's paddy (an invalid, empty one without it).
    void takeSnapshot();
    const PADDY_SNAPSHOT_T& getSnapshot() const { return mSnapshot; }
    PADDY_SNAPSHOT_T& editSnapshot() { return mSnapshot; }

    // The hill matrices after a count change: emptied, rebuilt or appended to.
    void updateHillMatrices();
    // Whether the rice grows this frame (visible, the clock running, the crop started, and for
    // the seedling box only while seedlings are raised).
    bool isRiceUpdating() const;
    // s(a) x s(b) over the growth and the wind's length.
    static float calcAmbienceVolume(float growth, float windLength);

    // --- the passes (tTanboRender.cpp) ---

    struct BIN_ENTRY_T {
        uint16_t mHill;
        uint8_t mShadowMask;
        float mDistanceSq;
    };
    struct BIN_T {
        std::array<BIN_ENTRY_T, kMaxHills> mEntries;
        uint16_t mCount = 0;
        std::vector<RICE_VERTEX_T> mStems;
        std::vector<RICE_VERTEX_T> mLeaves;
        std::vector<RICE_VERTEX_T> mEars;
    };
    // The hills sorted into the bins by their distance from the camera.
    void binHills(const Vx::tCamera& camera);
    // The bins' vertex arrays, one part a frame by the frame counter unless empty or dirty.
    void refreshVertices(uint64_t frameCounter);
    void renderStems(bool shadowPass);
    void renderLeaves(bool shadowPass);
    void renderEars(bool shadowPass);
    void setMaterialConstants(PART part, bool shadowPass);
    void setHillConstants(const HILL_T& hill, bool shadowPass);
    void drawBinHills(uint8_t bin, uint32_t indexCount, bool shadowPass);
    // The texture set by the crop's phase: 0 "_Ripe", 1 "_Fresh", 2 "_Dead".
    static uint8_t chooseTextureSet(uint8_t cropPhase);
    static bool areShadowsOn();
    static void renderCallback(void* object);

    // --- field objects and farm markers (tTanboObjects.cpp) ---

    // Instance lists: stones of kinds 0-2, weeds of kinds 7-11, the stubble.
    static constexpr uint8_t kStoneKinds = 3;
    static constexpr uint8_t kFirstWeedList = kStoneKinds;
    static constexpr uint8_t kStubbleList = kFirstWeedList + 5;
    static constexpr uint8_t kObjectListCount = kStubbleList + 1;
    // Model slots: stubble 0, heap 1, stone kind k 2 + k, weed kind c 5 + (c - 7).
    static constexpr uint8_t kStubbleSlot = 0;
    static constexpr uint8_t kHeapSlot = 1;
    static constexpr uint8_t kFirstStoneSlot = 2;
    static constexpr uint8_t kFirstWeedSlot = 5;
    struct OBJECT_LIST_T {
        std::vector<Vx::Matrix> mVisible;
        std::vector<Vx::Matrix> mShadow;
        std::vector<uint8_t> mMasks;
        bool empty() const { return mVisible.empty() && mShadow.empty(); }
        void clear() {
            mVisible.clear();
            mShadow.clear();
            mMasks.clear();
        }
    };
    std::array<OBJECT_LIST_T, kObjectListCount> mObjectLists;
    // Weed kind 7, the floating algae, has neither model nor plants in the field.
    static bool isWeedDrawn(uint8_t kind) { return kind > kFirstWeedKind && kind < kFirstWeedKind + kWeedKindCount; }
    // Whether the camera's six planes leave the box: for one plane its corner farthest along
    // the normal lies behind it.
    static bool cullBoxByPlanes(const Vx::tCamera& camera, const Vx::Vec3& min, const Vx::Vec3& max);
    // The field's camera, and whether it culls the field's sphere (no camera culls nothing).
    const Vx::tCamera* findFieldCamera() const;
    bool isFieldCulled() const;
    // The heap pass when the paddy has bundles (kind 0), the object lists and passes.
    void drawRiceHeaps();
    void drawFieldObjects();
    // The planting grid and markers while she plants, the weed markers while she weeds.
    void drawFarmMarkers();
    void renderRiceHeaps();
    void renderStones();
    void renderWeeds();
    void renderStubble();
    void renderPlantingGrid();
    void renderPlantingMarkers();
    void renderWeedMarkers();
    // The grid's pulse and colour (0xAABBGGRR bytes as RGBA) at a time.
    static uint32_t gridColor(float time);
    // The weed markers' fade by the skills learned: near and far.
    static Vx::Vec2 weedMarkerFade();
    // A weed marker's alpha at distance K in the fade (near m, far f).
    static uint8_t weedMarkerAlpha(float distance, float nearDistance, float farDistance);
    // The planting markers' colour bytes (RGBA) and half size at a time.
    void plantingMarkerLook(float time, uint8_t rgba[4], Vx::Vec2& half) const;
    // Counts of the last draws, for the tests: markers, grid vertices.
    uint32_t mLastPlantingMarkers = 0;
    uint32_t mLastWeedMarkers = 0;
    uint32_t mLastGridVertices = 0;

    uint8_t mKind;
    bool mbVisible = true;
    float mTime = 0.0f;
    uint8_t mCameraId = 0;
    uint16_t mDrawPriority = kDrawPriority;
    // Field to world; the field lies in its local x-z plane, centred on its origin, y up.
    Vx::Matrix mWorld;
    std::vector<Vx::Matrix> mHillMatrices;
    Vx::Vec3 mPosition;
    float mRotation[2] = {};
    Vx::Vec2 mSize;
    cInakabu mTemplate;
    uint16_t mStandingSeen = 0;
    uint8_t mPhase = 0;
    uint8_t mPrevPhase = 0;
    float mGrowth = -1.0f;
    // The planting markers' look; a block without the keys leaves them zero (scale 1, 1).
    Vx::Vec2 mMarkerSize;
    float mMarkerFadeTime = 0.0f;
    Vx::Vec2 mMarkerScale{1.0f, 1.0f};
    uint32_t mMarkerFadeColors[2] = {};
    std::array<BIN_T, kBinCount> mBins;
    bool mbGeometryDirty = false;
    // Empty where the path is empty or the file is not loaded.
    std::array<std::shared_ptr<Vx::cModel>, kModelCount> mModels;
    static const char* const kModelPaths[kModelCount];
    std::vector<int32_t> mAmbienceKeys;
    struct AMBIENCE_T {
        int32_t mKey = 0;
        bool mbNear = false;
    };
    std::array<AMBIENCE_T, kAmbienceCount> mAmbience;
    // Frames whose draw found more hills than the bins hold (each logs the warning once).
    uint32_t mOverflowFrames = 0;

    // The plough map overlay's colour this frame, and the colour it has fully faded in.
    Vx::Vec4 mPlowOverlayColor{0.0f, 0.0f, 0.0f, 1.0f};
    Vx::Vec4 mPlowOverlayFullColor{0.0f, 0.0f, 0.0f, 1.0f};
    // Set when the field's soil was worked; the renderer rebuilds what it shows of it.
    bool mbChanged = false;
    // The models a pulled weed is thrown as, by weed kind (the soil's populations 7 to 11), as
    // physics-object names ("/path.zkmdl" for one file, or the stem of a numbered series);
    // empty where the stage has none.
    static constexpr uint8_t kFirstWeedKind = 7;
    static constexpr uint8_t kWeedKindCount = 5;
    std::array<std::string, kWeedKindCount> mWeedModels;

    // --- the drying racks ---

    // A drying rack by the field: its number (the paddy soil's counter of it, 0 to 9) and its
    // stage object, which the racks hide by its state bit iBgObject::STATE_FORCED_OFF (0x10).
    // The stage that places the racks owns the objects.
    struct RACK_T {
        uint8_t mIndex = 0;
        iBgObject* mpObject = nullptr;
    };
    std::vector<RACK_T> mRacks;
    // The rack of that number stands by this field and holds fewer than two bundles.
    bool isRackFree(int16_t index) const;

private:
    void startAmbience();
    void updateAmbience();
    void silenceAmbience();

    PADDY_SNAPSHOT_T mSnapshot;
    std::vector<WATER_EFFECT_T> mWaterEffects;
};
