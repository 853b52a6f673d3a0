// Model drawing: draw registration, the per-layer mesh draw with shader selection, the shadow
// pass and the mesh render states.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "device/MainThread.h"
#include "device/ModelImage.h"
#include "device/RenderState.h"
#include "graphics/iModelShader.h"
#include "graphics/sCamera.h"
#include "graphics/sFog.h"
#include "graphics/sGraphics.h"
#include "graphics/sLight.h"
#include "graphics/sRenderer.h"
#include "graphics/sShader.h"
#include "graphics/sShadow.h"
#include "model/cModel.h"

#include <atomic>
#include "system/sConfig.h"

namespace Vx {

// Consulted by both passes, but not for outlines or debug shaders. It counts only when its
// function and its context are both set, and a true result replaces the shader apply for that
// instance.
MODEL_DRAW_HOOK_T ModelDrawHook;
// Non-zero draws every non-outline mesh with the fixed shader at position 2 plus this value: 1
// gives position 3, Debug_VertexColor, and 9 gives position 11, Debug_FresnelRoughness. A value
// past the table finds no shader and the meshes are skipped.
uint8_t modelDebugShader = 0;
uint8_t modelWireFrame = 0;

// The order is part of the contract: drawShadow takes position 0 and the debug views count on from
// position 3, so a new name in the middle would shift them.
const char* const cModel::kFixedShaderNames[kFixedShaderCount] = {
    "Depth",         "Depth_Wind",         "Outline",          "Debug_VertexColor",
    "Debug_VertexColorR", "Debug_VertexColorG", "Debug_VertexColorB", "Debug_VertexColorA",
    "Debug_Diffuse", "Debug_Normal",       "Debug_Specular",   "Debug_FresnelRoughness",
};

namespace {

constexpr float kEpsilon = 1e-5f;
constexpr uint32_t kMeshHidden = 0x1;
constexpr uint32_t kMeshNoFog = 0x2;
constexpr uint32_t kMeshWireframe = 0x4;
constexpr uint32_t kParamCastsShadow = 0x1;
constexpr uint32_t kParamReceivesShadow = 0x2;
constexpr uint32_t kParamNoCastWhenLow = 0x4;
constexpr uint32_t kParamNoReceiveWhenLow = 0x8;
constexpr uint8_t kModelCastsShadow = 0x1;
constexpr uint8_t kModelReceivesShadow = 0x2;
constexpr uint8_t kOpaqueLayer = 2;
constexpr uint8_t kTranslucentLayer = 3;
constexpr int32_t kNoPreviousShader = 65535;

// Set by the common resources' set-up on the finalize thread while the main thread draws.
std::atomic<const Zarnik::IModelShader*> gFixedShaders[cModel::kFixedShaderCount] = {};

// Shadows are drawn and received: switched on, a quality above off, cascades made.
bool shadowsActive() {
    const sShadow* shadow = sShadow::get();
    return shadow && shadow->isActive();
}

// Only level 1 counts as low; without a configuration the per-material "when low" flags have no
// effect.
bool shadowQualityLow() {
    const sConfig* config = sConfig::get();
    return config && config->mShadow == 1;
}

// Asked once when the states are set and again when they are restored, so the global switch should
// not change in the middle of a mesh.
bool wireframe(const cModel::MESH_DRAW_T& mesh) {
    return (mesh.mFlags & kMeshWireframe) != 0 || modelWireFrame != 0;
}

// The model's colour scale in its materials' colours for one draw; the colours come back after.
class cScopedColorScale {
public:
    // Saves three floats per material in list order and leaves alpha alone. Keeping the old values
    // instead of dividing by the scale brings them back exactly, even after a scale of 0.
    explicit cScopedColorScale(cModel& model) : mModel(model) {
        const Vec3& s = model.mColorScale;
        mbScaled = s.x != 1.0f || s.y != 1.0f || s.z != 1.0f;
        if (!mbScaled) return;
        mSaved.reserve(model.mMaterials.size() * 3);
        for (cModel::MATERIAL_SB_T& material : model.mMaterials) {
            mSaved.insert(mSaved.end(), material.mColor, material.mColor + 3);
            material.mColor[0] *= s.x;
            material.mColor[1] *= s.y;
            material.mColor[2] *= s.z;
        }
    }
    // Reads the floats back in the order they were saved, so materials must not be added, removed
    // or reordered while the scope is alive.
    ~cScopedColorScale() {
        if (!mbScaled) return;
        size_t i = 0;
        for (cModel::MATERIAL_SB_T& material : mModel.mMaterials) {
            for (int c = 0; c < 3; ++c) material.mColor[c] = mSaved[i++];
        }
    }
    cScopedColorScale(const cScopedColorScale&) = delete;
    cScopedColorScale& operator=(const cScopedColorScale&) = delete;

private:
    cModel& mModel;
    bool mbScaled = false;
    std::vector<float> mSaved;
};

// Takes off the wireframe state that setMeshRenderStates makes current. Its solid branch sets only
// an index and does not clear the current state, so without this the wireframe state would stay
// set for later meshes.
void restoreRasterizer(const cModel::MESH_DRAW_T& mesh) {
    if (!wireframe(mesh) || !Zarnik::hasGpuContext()) return;
    Zarnik::setCurrentRasterizerState(nullptr);
    Zarnik::setRasterizerState(0);
}

// The joint index is copied out of the raw mesh record, which need not be aligned for a direct
// read. An index outside the joints gives a shared default, so the shader parameters always have a
// joint to point at.
const Zarnik::JOINT_INSTANCE_T& meshJoint(const cModel& model, uint32_t mesh) {
    static const Zarnik::JOINT_INSTANCE_T kNone;
    uint32_t joint = 0;
    std::memcpy(&joint, model.getModelData()->getMeshRecord(mesh) + Zarnik::mdl::MESH_JOINT, sizeof(joint));
    return joint < model.getJointCount() ? model.getJoint(joint) : kNone;
}

// The index comes from the file unchecked; callers compare it with the size of mMaterials before
// they use it.
uint32_t meshMaterial(const cModel& model, uint32_t mesh) {
    uint32_t material = 0;
    std::memcpy(&material, model.getModelData()->getMeshRecord(mesh) + Zarnik::mdl::MESH_MATERIAL,
                sizeof(material));
    return material;
}

bool callDrawHook(const cModel::SHADER_SETUP_CB_PARAM_T& param) {
    return ModelDrawHook.mpFunction && ModelDrawHook.mpContext &&
           ModelDrawHook.mpFunction(ModelDrawHook.mpContext, param);
}

// False for a shader with nothing to draw with: the mesh is skipped.
bool applyShader(const Zarnik::IModelShader* shader, const cModel::SHADER_SETUP_CB_PARAM_T& param) {
    if (!shader->isReady()) return false;
    shader->apply(*param.mpMaterial, *param.mpJoint, *param.mpMesh, param.mpContext);
    return true;
}

}  // namespace

// Clearing first means that a missing registry leaves null entries, which the draws skip, rather
// than pointers from an earlier set-up.
void cModel::setupFixedShaders() {
    clearFixedShaders();
    const sShader* registry = sShader::get();
    if (!registry) return;
    for (uint32_t i = 0; i < kFixedShaderCount; ++i) {
        // The release store pairs with the acquire load in getFixedShader: a drawing thread that
        // sees the pointer also sees what was written to the shader before it was stored.
        gFixedShaders[i].store(registry->getShader(registry->find(kFixedShaderNames[i])),
                               std::memory_order_release);
    }
}

// Drops the pointers without deleting the shaders. Until the next set-up, outlines, debug views
// and shadows that no hook handles are not drawn.
void cModel::clearFixedShaders() {
    for (auto& shader : gFixedShaders) shader.store(nullptr, std::memory_order_release);
}

const Zarnik::IModelShader* cModel::getFixedShader(uint32_t position) {
    return position < kFixedShaderCount ? gFixedShaders[position].load(std::memory_order_acquire) : nullptr;
}

// Draws a single instance with the model's own matrix. The null cascade masks mean that in the
// shadow pass it goes into every cascade.
void cModel::cDrawObject::drawCallback(void* object) {
    cModel* model = static_cast<cDrawObject*>(object)->mpModel;
    model->draw(&model->mMatrix, 1, nullptr);
}

// The same callback is queued on three layers, and draw finds out from the renderer's current
// layer which part to do. The renderer receives the address of mDrawObject, so the model has to
// stay in place until the callbacks have run.
void cModel::registerDraw(uint16_t priority) {
    sRenderer* renderer = sRenderer::get();
    if (!renderer) return;
    const sCamera* cameras = sCamera::get();
    const uint32_t cameraBit = cameras ? cameras->getCameraMask() : 1u;
    for (uint8_t layer : {kOpaqueLayer, kTranslucentLayer, sRenderer::kShadowLayer}) {
        renderer->addDraw(layer, priority, cameraBit, &cDrawObject::drawCallback, &mDrawObject);
    }
}

// A selector installed on the model wins outright: even a null result from it is returned, without
// falling back to the material's shader.
const Zarnik::IModelShader* cModel::selectStartShader(const SHADER_SETUP_CB_PARAM_T& param) const {
    if (mShaderSelect) return mShaderSelect(param);
    return param.mpMaterial ? param.mpMaterial->shader : nullptr;
}

void cModel::setMeshRenderStates(const DRAW_CONTEXT_T& context) const {
    if (!Zarnik::hasGpuContext() || !context.mpMaterial || !context.mpMesh) return;
    Zarnik::setDepthStencilState(static_cast<int32_t>(context.mpMaterial->mDepthMode));
    if (wireframe(*context.mpMesh)) {
        const sGraphics* graphics = sGraphics::get();
        if (graphics) Zarnik::setCurrentRasterizerState(graphics->getWireframeRasterizer().get());
        Zarnik::setRasterizerState(0);
    } else {
        Zarnik::setRasterizerState(static_cast<int32_t>(context.mpMesh->mRasterizer));
    }
}

// Draws each chosen mesh once per matrix. The steps are to list the meshes of the layer, skin them
// if this frame has not done so, look up lights and fog, then set up and draw entry by entry. The
// shadow layer branches off first because it has its own rules for null input and cascades.
void cModel::draw(const Matrix* matrices, uint32_t count, const uint8_t* cascadeMasks) {
    const sRenderer* renderer = sRenderer::get();
    const uint8_t layer = renderer ? renderer->getCurrentLayer() : sRenderer::kNoLayer;
    if (layer == sRenderer::kShadowLayer) {
        drawShadow(matrices, count, cascadeMasks);
        return;
    }
    if (!matrices || count == 0) return;

    // Visible meshes first, then the outlines this layer takes.
    const bool opaqueLayer = layer == 0 || layer == kOpaqueLayer;
    // Any layer other than 0, 2 and the shadow layer takes the translucent list.
    const std::vector<uint16_t>& list = opaqueLayer ? mOpaqueMeshes : mTranslucentMeshes;
    struct ENTRY_T {
        uint16_t mesh;
        bool outline;
    };
    std::vector<ENTRY_T> entries;
    entries.reserve(list.size() * 2);
    for (uint16_t mesh : list) {
        const uint32_t material = meshMaterial(*this, mesh);
        if (material >= mMaterials.size()) continue;
        const float* color = getMaterial(material).color;
        // The file's alpha and the material's alpha multiply, and a missing file colour counts as
        // 1: 0.5 times 0.5 draws at 0.25, while 0.5 times 0 falls under the limit and leaves the
        // mesh out.
        const float alpha = (color ? color[3] : 1.0f) * mMaterials[material].mColor[3];
        if (alpha >= kEpsilon) entries.push_back({mesh, false});
    }
    for (uint16_t mesh : list) {
        const uint32_t material = meshMaterial(*this, mesh);
        // The negated comparison also turns away a width that is not a number.
        if (material >= mMaterials.size() || !(mMeshDraws[mesh].mOutlineWidth > 0.0f)) continue;
        const bool opaqueOutline = mMaterials[material].mBlendMode <= 1 && mMeshDraws[mesh].mOutlineColor[3] >= 1.0f;
        if (opaqueOutline == opaqueLayer) entries.push_back({mesh, true});
    }
    if (entries.empty()) return;

    const uint32_t frame = renderer ? renderer->getFrameCounter() : 0;
    // The shadow pass and the other layers share this frame mark, so whichever draws first skins
    // for all of them. The flag covers the very first draw, when the frame number could already
    // equal the stored mark.
    if (static_cast<int32_t>(frame) != mLastRenderFrame || !mbSkinnedOnce) {
        mLastRenderFrame = static_cast<int32_t>(frame);
        mbSkinnedOnce = true;
        skinMeshes();
    }

    const sLight* lights = sLight::get();
    const sFog* fogs = sFog::get();
    cLightGroup* lightGroup = lights ? lights->selectGroup(mLightGroup) : nullptr;
    cFogGroup* fogGroup = fogs ? fogs->selectGroup(mFogIndex) : nullptr;
    const bool pointLights = lightGroup && lightGroup->hasPointLights();
    const sShader* registry = sShader::get();
    // As a named local it lives until draw returns, so each shader applied in the loop reads the
    // scaled colours. An unnamed temporary would put them back at once.
    const cScopedColorScale colorScale(*this);
    const bool receiveShadows = shadowsActive();
    const bool low = shadowQualityLow();
    const float* sphere = getModelData()->getBoundingSphere();
    // Without a GPU context the shader selection and the hook still run, and only the mesh draw
    // itself is left out.
    const bool gpu = Zarnik::hasGpuContext();

    sShader::SCENE_T scene;
    scene.mpLightGroup = lightGroup;
    int32_t previousIndex = kNoPreviousShader;
    bool previousByHook = false;
    for (const ENTRY_T& entry : entries) {
        const MESH_DRAW_T& drawRecord = mMeshDraws[entry.mesh];
        if ((drawRecord.mFlags & kMeshHidden) != 0) continue;
        // A negative mSoloMesh means that no mesh is singled out.
        if (mSoloMesh >= 0 && mSoloMesh != entry.mesh) continue;

        scene.mpFogGroup = (drawRecord.mFlags & kMeshNoFog) != 0 ? nullptr : fogGroup;
        scene.mPointLights.clear();
        // Without point lights the scene is the same for all instances of a mesh, so one bind is
        // enough; otherwise it is bound again per instance once its lights are gathered.
        if (!pointLights && registry) registry->bindScene(scene);

        const uint32_t materialIndex = meshMaterial(*this, entry.mesh);
        // No range check is needed here, because entries with an index past the materials were
        // dropped while the list was built.
        MATERIAL_SB_T& material = mMaterials[materialIndex];
        DRAW_CONTEXT_T context;
        context.mpModel = this;
        context.mpMaterial = &material;
        context.mpMesh = &drawRecord;
        const uint32_t paramFlags = material.mParam.mFlags;
        // The model, the material, the quality level and the shadow system must all agree.
        // Material flags of 0xA (0x2 and 0x8) receive shadows at quality 2 but not at quality 1.
        context.mbReceiveShadow = (mFlags & kModelReceivesShadow) != 0 && (paramFlags & kParamReceivesShadow) != 0 &&
                                  !((paramFlags & kParamNoReceiveWhenLow) != 0 && low) && receiveShadows;

        // Zero and above is a material index, and a negative value is a negated position in the
        // fixed shader table. Debug value 1 becomes -3, which is read back as position 3. Outlines
        // are tested first, so a debug view does not replace them.
        int32_t shaderIndex = static_cast<int32_t>(materialIndex);
        if (entry.outline) {
            shaderIndex = kOutlineShader;
        } else if (modelDebugShader != 0) {
            shaderIndex = -(2 + static_cast<int32_t>(modelDebugShader));
        }

        const Zarnik::MESH_INSTANCE_T& mesh = getMesh(entry.mesh);
        const Zarnik::MATERIAL_INSTANCE_T& deviceMaterial = getMaterial(materialIndex);
        SHADER_SETUP_CB_PARAM_T param;
        param.mpMesh = &mesh;
        param.mpMaterial = &deviceMaterial;
        param.mpJoint = &meshJoint(*this, entry.mesh);
        // Set before the matrix and the reuse mark are known; the instance loop changes them in
        // the context behind this pointer. The parameters point at locals, so a hook or shader
        // must not keep them after its call.
        param.mpContext = &context;
        param.mpScene = &scene;
        for (uint32_t i = 0; i < count; ++i) {
            if (pointLights) {
                // The instance's bounding sphere: the file's centre through the matrix, the
                // radius scaled by the matrix's longest axis.
                const Matrix& m = matrices[i];
                const Vec3 c = sphere ? Vec3(sphere[0], sphere[1], sphere[2]) : Vec3(0.0f, 0.0f, 0.0f);
                Vec3 center = Vec3::transform(c, m);
                // The fourth component is worked out from the matrix's last column. An affine
                // matrix gives 1 and needs no division; a result of 2 halves the centre, and 0 is
                // left undivided.
                const float w = c.x * m.r0.w + c.y * m.r1.w + c.z * m.r2.w + m.r3.w;
                if (w != 0.0f && w != 1.0f) center = center / w;
                // With axis lengths of 1, 2 and 3 a radius of 10 becomes 30, so uneven scaling
                // does not make the sphere too small and lose lights.
                const float axis = std::max({Vec3(m.r0.x, m.r0.y, m.r0.z).length(),
                                             Vec3(m.r1.x, m.r1.y, m.r1.z).length(),
                                             Vec3(m.r2.x, m.r2.y, m.r2.z).length()});
                sLight::gatherLights(*lightGroup, scene.mPointLights, center, (sphere ? sphere[3] : 0.0f) * axis);
                if (registry) registry->bindScene(scene);
            }
            context.mpMatrix = &matrices[i];
            // Tells the shader that the previous draw used the same shader index, or that this is
            // a further instance of the same mesh. After a hooked draw it is 0, because the hook
            // may have bound something else.
            context.mbReuse = (shaderIndex == previousIndex || i > 0) && !previousByHook ? 1 : 0;
            bool byHook = false;
            bool applied = true;
            if (shaderIndex < 0) {
                const Zarnik::IModelShader* fixed = getFixedShader(static_cast<uint32_t>(-shaderIndex));
                applied = fixed && applyShader(fixed, param);
            } else if (callDrawHook(param)) {
                byHook = true;
            } else {
                applied = deviceMaterial.shader && applyShader(deviceMaterial.shader, param);
            }
            // Without a shader the mesh would draw with whatever program is bound.
            if (applied && gpu) drawMesh(mesh);
            previousByHook = byHook;
            previousIndex = shaderIndex;
        }
        restoreRasterizer(drawRecord);
    }
}

// Draws the opaque list into the current cascade, with the hook or else the depth shader. Null
// cascade masks put every instance into the cascade.
void cModel::drawShadow(const Matrix* matrices, uint32_t count, const uint8_t* cascadeMasks) {
    if (mOpaqueMeshes.empty() || !shadowsActive() || (mFlags & kModelCastsShadow) == 0) return;
    if (!matrices || count == 0) return;
    const sRenderer* renderer = sRenderer::get();
    const uint32_t frame = renderer ? renderer->getFrameCounter() : 0;
    if (static_cast<int32_t>(frame) != mLastRenderFrame || !mbSkinnedOnce) {
        mLastRenderFrame = static_cast<int32_t>(frame);
        mbSkinnedOnce = true;
        skinMeshes();
    }
    // Not tested for null, since shadowsActive has already returned true, which it does only when
    // the shadow system exists.
    const sShadow* shadow = sShadow::get();
    // The remainder keeps the bit within the 8-bit masks. In cascade 2 the bit is 4, so an
    // instance with mask 5 is drawn there and skipped in cascade 1.
    const uint32_t cascadeBit = 1u << (shadow->mCurrentCascade % 8u);
    const bool low = shadowQualityLow();
    const bool gpu = Zarnik::hasGpuContext();
    const Zarnik::IModelShader* depth = getFixedShader(0);

    // Wider than the index and negative, so that no material index can match it on the first mesh.
    int64_t previousMaterial = -1;
    for (uint16_t index : mOpaqueMeshes) {
        const MESH_DRAW_T& drawRecord = mMeshDraws[index];
        if ((drawRecord.mFlags & kMeshHidden) != 0) continue;
        if (mSoloMesh >= 0 && mSoloMesh != index) continue;
        const uint32_t materialIndex = meshMaterial(*this, index);
        // Checked here because this loop walks the raw mesh list and not the filtered entries that
        // draw builds.
        if (materialIndex >= mMaterials.size()) continue;
        MATERIAL_SB_T& material = mMaterials[materialIndex];
        const uint32_t paramFlags = material.mParam.mFlags;
        // The depth mode must have bit 0x2 as well as the material's casting flag: mode 1 casts
        // nothing, mode 3 can cast.
        if ((paramFlags & kParamCastsShadow) == 0 || (material.mDepthMode & 0x2) == 0) continue;
        if ((paramFlags & kParamNoCastWhenLow) != 0 && low) continue;

        const Zarnik::MESH_INSTANCE_T& mesh = getMesh(index);
        DRAW_CONTEXT_T context;
        context.mpModel = this;
        context.mpMaterial = &material;
        context.mpMesh = &drawRecord;
        // The scene is not filled in for this pass, so a hook that serves both passes cannot count
        // on it here.
        SHADER_SETUP_CB_PARAM_T param;
        param.mpMesh = &mesh;
        param.mpMaterial = &getMaterial(materialIndex);
        param.mpJoint = &meshJoint(*this, index);
        param.mpContext = &context;
        // Tracks real draws instead of testing the loop index, because the first instances may be
        // masked out of this cascade.
        bool drawnInstance = false;
        for (uint32_t i = 0; i < count; ++i) {
            if (cascadeMasks && (cascadeMasks[i] & cascadeBit) == 0) continue;
            context.mpMatrix = &matrices[i];
            context.mbReuse = drawnInstance || previousMaterial == materialIndex ? 1 : 0;
            bool applied = true;
            if (!callDrawHook(param)) applied = depth && applyShader(depth, param);
            if (applied && gpu) drawMesh(mesh);
            drawnInstance = true;
        }
        previousMaterial = materialIndex;
        restoreRasterizer(drawRecord);
    }
}

}  // namespace Vx
