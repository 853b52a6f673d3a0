#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "device/Model.h"
#include "graphics/sShader.h"
#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cEasing.h"
#include "model/RelString.h"
#include "model/cAnimation.h"
#include "model/cDynamicBoneManager.h"
#include "model/cLookat.h"
#include "model/iModelOption.h"

namespace Zarnik {
class IModelShader;
}

namespace Vx {

class cFileContents;
class cModelTextureChange;
class cTexture;
class cWind;

// One drawable, animated instance of a loaded model file: the device instance plus the
// world placement, per-material state with bound textures, draw records and lists, the
// animation players, transform offsets and wind.
class cModel : public Zarnik::CModel {
public:
    // The material parameter block as the file stores it, with the extend texture names as
    // string records.
    struct PARAM_BLOCK_T {
        int32_t mTextureSlots[5] = {-1, -1, -1, -1, -1};
        uint32_t mFlags = 3;
        float mScrollPeriods[3] = {0.0f, 0.0f, 0.0f};
        float mParams[11] = {0, 0, 0, 1, 1, 1, 1, 1, 0, 0.5f, 0};  // bytes 36..79
        float mVectors[16][4] = {};
        RelString mExtendNames[4];

        PARAM_BLOCK_T() = default;
        PARAM_BLOCK_T(const PARAM_BLOCK_T& other);
        PARAM_BLOCK_T& operator=(const PARAM_BLOCK_T& other);
        // Reads the 400 bytes of a file block; the names are copied.
        void read(const uint8_t* block);
    };
    static_assert(sizeof(float) * (5 + 1 + 3 + 11 + 64) + 64 == 400);

    struct MODEL_PARAM_T {
        float mWindStrength = 0.0f;
        float mWindYaw = 0.0f;
        float mWindPitch = 0.0f;
        float mWindCycle[3] = {0.0f, 0.0f, 0.0f};
    };

    // The 48-byte per-mesh draw record.
    struct MESH_DRAW_T {
        uint32_t mFlags = 0;  // bit 0 hidden, bit 1 no fog, bit 2 wireframe table
        uint32_t mRasterizer = 0;
        uint32_t mUnused = 0;
        int32_t mDrawOrder = 0;
        float mOutlineParam = 0.0f;
        float mOutlineWidth = 0.0f;
        float mOutlineParams[2] = {0.0f, 0.0f};
        float mOutlineColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    };
    static_assert(sizeof(MESH_DRAW_T) == 48);

    struct SHADER_SETUP_CB_PARAM_T;
    struct MATERIAL_SB_T;

    // One mesh draw as a model shader sees it.
    struct DRAW_CONTEXT_T {
        cModel* mpModel = nullptr;
        const Matrix* mpMatrix = nullptr;
        MATERIAL_SB_T* mpMaterial = nullptr;
        const MESH_DRAW_T* mpMesh = nullptr;
        uint8_t mbReceiveShadow = 0;
        // The previous draw used the same shader: refresh constants only.
        uint8_t mbReuse = 0;
    };

    // What the global draw hook, the shader-selection hook and the post-apply callbacks get.
    struct SHADER_SETUP_CB_PARAM_T {
        const Zarnik::MESH_INSTANCE_T* mpMesh = nullptr;
        const Zarnik::MATERIAL_INSTANCE_T* mpMaterial = nullptr;
        const Zarnik::JOINT_INSTANCE_T* mpJoint = nullptr;  // the joint carrying the mesh
        DRAW_CONTEXT_T* mpContext = nullptr;
        const sShader::SCENE_T* mpScene = nullptr;  // null in the shadow pass
    };

    // The object the draw lists hold; its callback draws the model at its world matrix.
    class cDrawObject : public Object {
    public:
        explicit cDrawObject(cModel* model) : mpModel(model) {}
        static void drawCallback(void* object);

        cModel* mpModel;
    };

    // The built-in model shaders the draw uses by position: 0 "Depth", 1 "Depth_Wind",
    // 2 "Outline", 3-11 the debug views.
    static constexpr uint32_t kFixedShaderCount = 12;
    static const char* const kFixedShaderNames[kFixedShaderCount];
    static constexpr int32_t kOutlineShader = -2;

    struct MATERIAL_SB_T {
        MATERIAL_SB_T(cModel* model, uint32_t index);
        MATERIAL_SB_T(MATERIAL_SB_T&&) = default;
        MATERIAL_SB_T(const MATERIAL_SB_T&) = delete;
        MATERIAL_SB_T& operator=(const MATERIAL_SB_T&) = delete;

        // Fills the four extend slots from the parameter block's names.
        void setupExtendTexture();
        // The texture at a slot index of the texture list; null for -1, 255 or an index
        // past the list.
        cTexture* getTexture(int32_t index) const;
        // The texture of texture-slot k (0..4) or extend slot k (0..3).
        cTexture* getSlotTexture(uint32_t k) const;
        cTexture* getExtendTexture(uint32_t k) const;

        cModel* mpModel = nullptr;
        uint32_t mIndex = 0;
        RelString mName;
        RelString mShaderName;
        uint32_t mBlendMode = 0;
        uint32_t mDepthMode = 0;
        uint32_t mFlags = 0;
        PARAM_BLOCK_T mParam;
        float mColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float mScroll[3] = {0.0f, 0.0f, 0.0f};
        std::vector<cTexture*> mTextures;
        uint8_t mExtendSlots[4] = {255, 255, 255, 255};
        std::function<void(const SHADER_SETUP_CB_PARAM_T&)> mPostApply;

        // Calls the post-apply callback when there is one.
        void postApply(const SHADER_SETUP_CB_PARAM_T& param) const {
            if (mPostApply) mPostApply(param);
        }
    };

    struct MATERIAL_OW_T {
        PARAM_BLOCK_T mParam;
        float mColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float mScroll[3] = {0.0f, 0.0f, 0.0f};
        std::vector<cTexture*> mTextures;
    };

    struct TRANSFORM_OFFSET_T {
        int32_t mId = 0;
        uint8_t mTransMode = 0;
        uint8_t mRotMode = 0;
        uint8_t mScaleMode = 0;
        Vec3 mTrans{0.0f, 0.0f, 0.0f};
        Vec3 mScale{1.0f, 1.0f, 1.0f};
        float mRot[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    };

    using ModelHook = std::function<void(cModel&)>;
    using ShaderSelectHook = std::function<const Zarnik::IModelShader*(const SHADER_SETUP_CB_PARAM_T&)>;
    using RootMotionHook = std::function<void(cModel&, const Vec3&)>;

    cModel(std::shared_ptr<Zarnik::CModelData> data, cFileContents* entry);
    ~cModel() override;

    // The registered model file of that path (resource built) as a new instance; empty
    // when there is none.
    static std::shared_ptr<cModel> createFromFile(const std::string& path);
    cAnimation* createAnimation();
    cAnimation* getAnimation() const { return mpAnimation.get(); }

    // dt in frames of 1/60 s.
    void update(const Matrix& world, float dt);

    void setMatrix(const Matrix& matrix);
    const Matrix& getMatrix() const { return mMatrix; }
    Zarnik::JOINT_INSTANCE_T* findJoint(std::string_view name);
    Matrix getJointMatrix(std::string_view name) const;
    Vec3 getBoundingCenter() const;
    TRANSFORM_OFFSET_T* setTransformOffset(const TRANSFORM_OFFSET_T& offset);
    void removeTransformOffset(int32_t id);
    const std::vector<TRANSFORM_OFFSET_T>& getTransformOffsets() const { return mTransformOffsets; }
    MESH_DRAW_T* findMaterial(std::string_view meshName);

    bool addAnimationData(int32_t id, cFileContents* entry);
    cFileContents* findAnimationData(int32_t id) const;
    cPartsAnimation* addPartsAnimation();
    cPartsAnimation* getPartsAnimation(size_t i) { return mParts[i].get(); }
    size_t getPartsAnimationCount() const { return mParts.size(); }
    // The animation table: key -> file entry.
    const std::unordered_map<int32_t, cFileContents*>& getAnimationTable() const { return mAnimations; }
    // The optional name map (a name's hash -> animation key), made by its first user.
    std::unique_ptr<std::unordered_map<uint32_t, int32_t>> mpAnimationNames;
    void setRootMotionCallback(RootMotionHook hook);
    int32_t getRootJoint() const { return mRootJoint; }

    // The look-at for a joint (a missing joint gives index -1, which no offset matches) and
    // its transform offset {joint, modes 0, no translation, scale 1, no rotation}.
    TRANSFORM_OFFSET_T* createLookat(std::string_view joint);
    cLookat* getLookat() const { return mpLookat.get(); }
    cDynamicBoneManager* getDynamicBoneManager() const { return mpDynamicBones.get(); }
    const std::vector<DYNAMIC_BONE_PARAM_T>& getDynamicBoneParams() const { return mDynamicBoneParams; }

    // A new array, one record per material, copied from the materials; the caller owns it.
    std::unique_ptr<MATERIAL_OW_T[]> createMaterialOw() const;
    // Copies the records into the materials (count records; materials past it keep
    // theirs). The first call keeps a snapshot of the materials' own state.
    void applyMaterialOw(const MATERIAL_OW_T* records, size_t count);
    const MATERIAL_OW_T* getMaterialOwSnapshot() const { return mpMaterialOw.get(); }
    bool MaterialOw_registTaggedTexture(MATERIAL_OW_T* records, size_t count, const std::string& tag) const;

    const std::string& getPathText() const { return mPathText; }

    // Material names looked up in the model's material table (a missing one is logged and
    // skipped) and three texture kinds; null when no name was found. The caller owns it.
    cModelTextureChange* createTextureChange(const char* const* names, uint32_t count,
                                             const uint8_t kinds[3]);

    // Adds the draw object to layers 2 (opaque), 3 (translucent and the other outlines) and 9
    // (shadows) for the current camera. Any thread.
    void registerDraw(uint16_t priority);
    // Draws the meshes of the renderer's current layer at each matrix; the masks (one byte per
    // matrix, a bit per cascade) matter in the shadow layer only. Main thread.
    virtual void draw(const Matrix* matrices, uint32_t count, const uint8_t* cascadeMasks);
    void drawShadow(const Matrix* matrices, uint32_t count, const uint8_t* cascadeMasks);
    // The depth-stencil and rasterizer states of a mesh draw; model shaders call it.
    void setMeshRenderStates(const DRAW_CONTEXT_T& context) const;
    // The shader a draw hook starts from: the shader-selection hook's answer when the hook is
    // set, else the material's own shader.
    const Zarnik::IModelShader* selectStartShader(const SHADER_SETUP_CB_PARAM_T& param) const;

    // Fills the fixed shader table by name from the shader registry (a missing name leaves
    // its position empty); the common resources call it once their shaders are registered.
    static void setupFixedShaders();
    static void clearFixedShaders();
    static const Zarnik::IModelShader* getFixedShader(uint32_t position);

    cFileContents* mpEntry = nullptr;
    cDrawObject mDrawObject{this};
    Matrix mMatrix;
    Vec3 mScale{1.0f, 1.0f, 1.0f};
    // Multiplied into each material's colour (red, green, blue) by the draw.
    Vec3 mColorScale{1.0f, 1.0f, 1.0f};
    // The two display switches, both set on a new model: while the colour switch is set each
    // update puts the colour scale back to (1, 1, 1), so a model nobody tints shows its own
    // colours; while the fade marker is set the update runs the opacity easing. An owner that
    // drives the colour or the opacity itself clears the switch, and its values then stay.
    uint8_t mbColorSwitch = 1;
    uint8_t mbFadeMarker = 1;
    float mTime = 0.0f;
    int32_t mLastRenderFrame = 0;
    std::shared_ptr<std::vector<float>> mpBlendSnapshot;
    ModelHook mPartHook;
    uint8_t mPartHookSlot = 0;
    ModelHook mAfterAnimationHook;
    RootMotionHook mRootMotionHook;
    // What the root-motion hook's owner has moved by, summed.
    Vec3 mRootMotionSum{0.0f, 0.0f, 0.0f};
    Vec3 mPrevRootTrans{0.0f, 0.0f, 0.0f};
    MODEL_PARAM_T mModelParam;
    RelString mTagText;
    std::vector<MATERIAL_SB_T> mMaterials;
    uint8_t mLightGroup = 0;
    uint8_t mFogIndex = 0;
    uint8_t mFlags = 3;
    cEasing<float> mAlpha;
    std::vector<MESH_DRAW_T> mMeshDraws;
    int32_t mSoloMesh = -1;
    std::unique_ptr<cWind> mpWind;
    Vec3 mWindVector{0.0f, 0.0f, 0.0f};
    std::vector<uint16_t> mOpaqueMeshes;
    std::vector<uint16_t> mTranslucentMeshes;
    uint8_t mbOptionEnableDefault = 1;
    cModelOptionOwner mOptionOwner;
    std::vector<std::unique_ptr<iModelOption>> mOptions;
    uint8_t mbOptionsReady = 0;
    ShaderSelectHook mShaderSelect;

private:
    // Builds the options from the model's option file; a file of the wrong shape is logged
    // and gives no options.
    void setupOptions();
    void bindTextures(MATERIAL_SB_T& material);
    void applyTransformOffsets(float dt);
    void blendWithSnapshot(float weight);
    void updateWind();

    std::string mPathText;
    std::unique_ptr<cAnimation> mpAnimation;
    std::unordered_map<int32_t, cFileContents*> mAnimations;
    std::vector<std::unique_ptr<cPartsAnimation>> mParts;
    int32_t mRootJoint = -1;
    std::unique_ptr<MATERIAL_OW_T[]> mpMaterialOw;
    std::vector<TRANSFORM_OFFSET_T> mTransformOffsets;
    std::vector<DYNAMIC_BONE_PARAM_T> mDynamicBoneParams;
    std::unique_ptr<cDynamicBoneManager> mpDynamicBones;
    std::unique_ptr<cLookat> mpLookat;
    int32_t mLookatJoint = -1;
    // Whether the meshes were ever skinned: the renderer's first frame is number 0, which
    // equals the last render frame of a new model.
    bool mbSkinnedOnce = false;
};

// The game's shader hook: called for every mesh draw before the material's shader; true when
// it applied a shader itself. Both members null until the game installs it.
struct MODEL_DRAW_HOOK_T {
    bool (*mpFunction)(void* context, const cModel::SHADER_SETUP_CB_PARAM_T& param) = nullptr;
    void* mpContext = nullptr;
};
extern MODEL_DRAW_HOOK_T ModelDrawHook;
// Debug switches of the render page: 1-9 draw visible meshes with the debug view shaders;
// non-zero draws every mesh with the wireframe rasterizer set.
extern uint8_t modelDebugShader;
extern uint8_t modelWireFrame;

}  // namespace Vx
