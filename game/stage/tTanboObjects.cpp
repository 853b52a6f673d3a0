// What lies in a rice field besides the rice: stones, weeds, stubble and heaps of cut rice as
// instanced models, and the guides of the heroine's work (the planting grid and markers, the
// weed markers).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tPlayer.h"
#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/FileTexture.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTypes.h"
#include "device/TransientBuffer.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboSoil.h"
#include "farming/iSpecTanboLive.h"
#include "graphics/cTexture.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"
#include "graphics/sShadow.h"
#include "graphics/sTexture.h"
#include "graphics/tCamera.h"
#include "items/cSpecDb.h"
#include "model/cModel.h"
#include "stage/tTanbo.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cPerformanceCounterBase.h"
#include "system/sTask.h"
#include "widget/sHud.h"

using Vx::Vec3;

namespace {

// Index of the timing total that timePass charges; the heap, stone, weed, stubble, grid and marker
// passes share this one entry.
constexpr uint8_t kTimingList = 5;
// Layers the field's draw callbacks are added to; the shadow layer's number comes from sRenderer
// itself.
constexpr uint8_t kOpaqueLayer = 2;
constexpr uint8_t kTranslucentLayer = 3;
constexpr uint8_t kOverlayLayer = 5;
// Values of the player's mAct that drawFarmMarkers tests. Any other value, 0 included, adds no
// marker pass.
constexpr uint8_t kWorkPlanting = 3;
constexpr uint8_t kWorkWeeding = 4;
constexpr float kDegToRad = 0.017453292f;
constexpr const char* kPlantingMarkerTexture = "Model/Bg/Mura/Tanbo/TA_Hud/YohaMarker.zktex";
constexpr const char* kWeedMarkerTexture = "Model/Bg/Mura/Tanbo/TA_Hud/MarkerWeed.zktex";

// Vertex of the planting grid's lines: a world position and four colour bytes in the order red,
// green, blue, alpha.
struct COLOR_VERTEX_T {
    float x, y, z;
    uint8_t rgba[4];
};
// renderPlantingGrid copies the array bytewise into the vertex ring, so three floats and four
// bytes must pack to 12 + 4 = 16 bytes without padding.
static_assert(sizeof(COLOR_VERTEX_T) == 16);

// Null without a game state or without a paddy, so callers test the result before asking for its
// soil.
cSpecTanbo* currentPaddy() {
    sSpec* spec = sSpec::get();
    return spec ? spec->getTanbo() : nullptr;
}

// The skill is looked up by the hash of its code. Without a game state or an item database it
// counts as not active.
bool isSkillActive(const char* code) {
    const sSpec* spec = sSpec::get();
    return spec && spec->getDb() && spec->getDb()->isSoilworkSkillActive(Vx::hashString(code));
}

// The pass keeps the result in a local variable, so the time from this call to the end of the pass
// goes to the list's draw total. Without a task system the pointer is null and nothing is
// measured.
std::unique_ptr<Vx::cScopedPerformance> timePass() {
    Vx::sTask* tasks = Vx::sTask::get();
    return tasks ? std::make_unique<Vx::cScopedPerformance>(tasks->getTotInfo(kTimingList).mDraw) : nullptr;
}

// One callback serves several layers, so a pass has to ask the renderer which layer is running to
// choose between its visible and its shadow instances.
bool isShadowPass() {
    const Vx::sRenderer* renderer = Vx::sRenderer::get();
    return renderer && renderer->getCurrentLayer() == Vx::sRenderer::kShadowLayer;
}

// The model's box at a world matrix: its translation plus the box scaled, never turned.
void objectBox(const Vx::cModel& model, const Vx::Matrix& world, float scale, Vec3& lo, Vec3& hi) {
    const auto& data = model.getModelData();
    const float* mn = data ? data->getBoundsMin() : nullptr;
    const float* mx = data ? data->getBoundsMax() : nullptr;
    // Only the translation is taken from the matrix, which is why the object's scale comes in
    // separately. With a translation of x = 100, a bound of -10 and a scale of 2, the low side is
    // 100 - 20 = 80. A model without data or bounds shrinks to a point at its origin.
    const Vec3 at = world.getTranslation();
    lo = mn ? at + Vec3(mn[0], mn[1], mn[2]) * scale : at;
    hi = mx ? at + Vec3(mx[0], mx[1], mx[2]) * scale : at;
}

// Zero means the box goes into no shadow list, which is also the answer without a shadow system.
// Any other value is kept beside the instance's matrix and handed to the model's draw.
uint8_t shadowMask(const Vec3& lo, const Vec3& hi) {
    const Vx::sShadow* shadow = Vx::sShadow::get();
    return shadow ? shadow->cullBox(lo, hi) : 0;
}

// The pointer is borrowed from the texture and must not be kept or released by the caller. It is
// null when the texture system or the texture is absent.
const Zarnik::CViewBase* findTextureView(const char* path) {
    const Vx::sTexture* textures = Vx::sTexture::get();
    const Vx::cTexture* texture = textures ? textures->findTexture(Vx::sTexture::nameToId(path)) : nullptr;
    return texture ? texture->getView().get() : nullptr;
}

// The camera's right and up, the up from its direction and twist while the stored one is not
// a number.
void markerAxes(const Vx::tCamera& camera, Vec3& right, Vec3& up) {
    right = camera.getRight();
    up = camera.getUp();
}

// Quads of format 12 through the texture shader, the shared quad indices, no depth test.
void drawMarkerQuads(const std::vector<Vx::sGraphics::TEXTURED_VERTEX_T>& vertices, const char* texturePath) {
    Vx::sGraphics* graphics = Vx::sGraphics::get();
    // An empty list has to stop here, before vertex room is asked for. Without a GPU context
    // nothing is touched either, while the callers have already stored their marker counts.
    if (!graphics || vertices.empty() || !Zarnik::hasGpuContext()) return;
    Zarnik::setDepthStencilState(0);
    Zarnik::setRasterizerState(0);
    const Vx::sGraphics::PARAM_T param;
    const int32_t kind = graphics->setTextureShader(2, findTextureView(texturePath), param);
    graphics->setShaderParams(kind, false, param);
    void* room =
        Zarnik::allocVertices(Vx::sGraphics::kTexturedVertexFormat, static_cast<uint32_t>(vertices.size()));
    std::memcpy(room, vertices.data(), vertices.size() * sizeof(Vx::sGraphics::TEXTURED_VERTEX_T));
    // The vertices are written through mapped memory, so the ring is unmapped after the copy and
    // before the draw that reads it.
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::bindIndexBuffer(graphics->getQuadIndexBuffer().get(), 0);
    // Four vertices make one quad of two triangles, hence six indices: 8 vertices give 8 / 4 * 6 =
    // 12 indices.
    Zarnik::drawIndexed(static_cast<uint32_t>(vertices.size() / 4 * 6), Zarnik::TOPOLOGY_TRIANGLE_LIST);
}

// Appends one quad centred on p. The vectors r and u are half extents, so the quad is twice as
// wide and high as they are long.
void pushQuad(std::vector<Vx::sGraphics::TEXTURED_VERTEX_T>& out, const Vec3& p, const Vec3& r, const Vec3& u,
              const uint8_t rgba[4]) {
    // The corners run upper left, upper right, lower right, lower left. The texture coordinates
    // below follow the same order and the shared quad indices rely on it, so the two tables can
    // only be changed together.
    const Vec3 corners[4] = {p - r + u, p + r + u, p + r - u, p - r - u};
    static constexpr float kUv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    for (int i = 0; i < 4; ++i) {
        Vx::sGraphics::TEXTURED_VERTEX_T v{};
        v.x = corners[i].x;
        v.y = corners[i].y;
        v.z = corners[i].z;
        std::memcpy(v.rgba, rgba, 4);
        v.u = kUv[i][0];
        v.v = kUv[i][1];
        out.push_back(v);
    }
}

// The cast gives null when there is no player character or when it is not a tPlayer; callers treat
// both as nobody working.
tPlayer* findPlayer() {
    const sCharacter* characters = sCharacter::get();
    return characters ? dynamic_cast<tPlayer*>(characters->getPlayer()) : nullptr;
}

}  // namespace

// --- culling ---

bool tTanbo::cullBoxByPlanes(const Vx::tCamera& camera, const Vec3& min, const Vec3& max) {
    // A plane's inside is where x, y, z times the normal plus w is zero or more. The test errs on
    // the side of drawing: a box outside the view near an edge, yet not wholly behind one single
    // plane, is kept.
    const Vx::Vec4* planes = camera.getFrustumPlanes();
    for (int i = 0; i < 6; ++i) {
        const Vx::Vec4& p = planes[i];
        // Taking the maximum where the normal's component is positive and the minimum where it is
        // negative gives the corner most likely to be inside. If even that one is behind the
        // plane, the whole box is.
        const Vec3 far{p.x >= 0.0f ? max.x : min.x, p.y >= 0.0f ? max.y : min.y, p.z >= 0.0f ? max.z : min.z};
        // For the plane (1, 0, 0, 5) a box from x = -20 to -10 gives -10 + 5 = -5 and is culled,
        // while one from -20 to 0 gives 5 and goes on to the next plane. A corner exactly on the
        // plane is kept.
        if (p.x * far.x + p.y * far.y + p.z * far.z + p.w < 0.0f) return true;
    }
    return false;
}

const Vx::tCamera* tTanbo::findFieldCamera() const {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    return cameras ? cameras->findById(mCameraId) : nullptr;
}

bool tTanbo::isFieldCulled() const {
    // The sphere's radius is half the field's diagonal, so it encloses the field however it is
    // turned: 1000 x 1000 gives about 707.
    const Vx::tCamera* camera = findFieldCamera();
    return camera && camera->cullSphere(mPosition, std::sqrt(mSize.x * mSize.x + mSize.y * mSize.y) * 0.5f);
}

// --- the draw phase ---

void tTanbo::drawRiceHeaps() {
    if (mKind != KIND_PADDY || isFieldCulled()) return;
    const cSpecTanbo* paddy = currentPaddy();
    const cSpecTanboSoil* soil = paddy ? paddy->getSoil() : nullptr;
    if (!soil) return;
    {
        // The lock covers only the emptiness test. The bundles are read again under their own lock
        // in renderRiceHeaps, which copes with a list that has changed by then.
        std::lock_guard<std::recursive_mutex> lock(paddy->getMutex());
        if (soil->getBundles().empty()) return;
    }
    if (Vx::sRenderer* renderer = Vx::sRenderer::get()) {
        // The id is wrapped to 0-31 to keep the shift defined for a 32-bit mask: camera 2 gives
        // bit 2, and 33 would give bit 1.
        const uint32_t mask = 1u << (mCameraId & 31u);
        // A lambda without captures converts to the plain function pointer the draw list takes, so
        // the field travels as the untyped argument and must still exist when the renderer runs
        // the entry.
        renderer->addDraw(
            kOpaqueLayer, mDrawPriority, mask, [](void* o) { static_cast<tTanbo*>(o)->renderRiceHeaps(); },
            this);
        renderer->addDraw(
            Vx::sRenderer::kShadowLayer, mDrawPriority, mask,
            [](void* o) { static_cast<tTanbo*>(o)->renderRiceHeaps(); }, this);
    }
}

// Sorts the objects into mObjectLists in the draw phase and adds passes that only read those
// lists. A group with nothing to draw gets no pass, so matrices left in its lists from an earlier
// frame are not drawn.
void tTanbo::drawFieldObjects() {
    if (mKind == KIND_SEEDLING_BOX) return;
    const Vx::tCamera* camera = findFieldCamera();
    if (!camera || isFieldCulled()) return;
    const cSpecTanbo* paddy = currentPaddy();
    const cSpecTanboSoil* soil = paddy ? paddy->getSoil() : nullptr;
    if (!soil) return;
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    const uint32_t cameraMask = 1u << (mCameraId & 31u);
    auto add = [&](uint8_t layer, void (*callback)(void*)) {
        if (renderer) renderer->addDraw(layer, mDrawPriority, cameraMask, callback, this);
    };
    // Held to the end of the method, because the stones, the plants and the hills are all walked
    // in place.
    std::lock_guard<std::recursive_mutex> lock(paddy->getMutex());

    // 1. Stones: the camera's box test on an unturned box.
    if (!soil->Stones.empty()) {
        for (uint8_t k = 0; k < kStoneKinds; ++k) mObjectLists[k].clear();
        for (const cSpecTanboSoil::STONE_T& stone : soil->Stones) {
            // Stone kinds index both the lists and the model slots. A kind above 2 would land in
            // the weeds' lists and slots.
            if (stone.mKind >= kStoneKinds) continue;
            const std::shared_ptr<Vx::cModel>& model = mModels[kFirstStoneSlot + stone.mKind];
            if (!model) continue;
            // The object's own matrix comes first and the field's second: the object is placed in
            // the field's plane and then carried into the world.
            const Vx::Matrix world =
                cSpecTanboSoil::makeObjectMatrix(stone.mX, stone.mZ, stone.mRotation, stone.mScale) * mWorld;
            Vec3 lo, hi;
            objectBox(*model, world, stone.mScale, lo, hi);
            OBJECT_LIST_T& list = mObjectLists[stone.mKind];
            if (!camera->cullBox(lo, hi)) list.mVisible.push_back(world);
            // The shadow test does not depend on the camera test, so a stone outside the view can
            // still cast a shadow into it. Each mask must be pushed together with its matrix,
            // since the draw pairs them by index.
            if (const uint8_t mask = shadowMask(lo, hi)) {
                list.mShadow.push_back(world);
                list.mMasks.push_back(mask);
            }
        }
        bool any = false;
        for (uint8_t k = 0; k < kStoneKinds; ++k) any = any || !mObjectLists[k].empty();
        if (any) {
            auto pass = [](void* o) { static_cast<tTanbo*>(o)->renderStones(); };
            add(kOpaqueLayer, pass);
            add(kTranslucentLayer, pass);
            add(Vx::sRenderer::kShadowLayer, pass);
        }
    }

    // 2. Weeds, when some drawn kind has an amount.
    bool weedsGrow = false;
    // An amount below 1e-5 counts as none. Kind 7 is left out by isWeedDrawn, so a field with
    // nothing but that kind skips the whole block.
    for (uint8_t c = kFirstWeedKind; c < kFirstWeedKind + kWeedKindCount; ++c)
        weedsGrow = weedsGrow || (isWeedDrawn(c) && soil->getPopulation(c) >= 1e-5);
    if (weedsGrow) {
        for (uint8_t i = 0; i < kWeedKindCount; ++i) mObjectLists[kFirstWeedList + i].clear();
        for (uint8_t c = kFirstWeedKind; c < kFirstWeedKind + kWeedKindCount; ++c) {
            // The cast gives null for a kind without a live object or with one that is not a weed;
            // that kind is then passed over.
            const auto* weed = dynamic_cast<const cSpecTanboLiveWeed*>(soil->getLive(c));
            // Kind 9, for example, uses model slot 5 + 2 = 7 and object list 3 + 2 = 5.
            const std::shared_ptr<Vx::cModel>& model = mModels[kFirstWeedSlot + (c - kFirstWeedKind)];
            if (!weed || !isWeedDrawn(c) || !model) continue;
            OBJECT_LIST_T& list = mObjectLists[kFirstWeedList + (c - kFirstWeedKind)];
            for (const cSpecTanboLiveWeed::PLANT_T& plant : weed->Plants) {
                // The plant's mY is its second ground coordinate, passed where a stone passes mZ;
                // it is not a height.
                const Vx::Matrix world =
                    cSpecTanboSoil::makeObjectMatrix(plant.mX, plant.mY, plant.mRotation, plant.mScale) *
                    mWorld;
                Vec3 lo, hi;
                objectBox(*model, world, plant.mScale, lo, hi);
                if (!cullBoxByPlanes(*camera, lo, hi)) list.mVisible.push_back(world);
                if (const uint8_t mask = shadowMask(lo, hi)) {
                    list.mShadow.push_back(world);
                    list.mMasks.push_back(mask);
                }
            }
        }
        bool any = false;
        for (uint8_t i = 0; i < kWeedKindCount; ++i) any = any || !mObjectLists[kFirstWeedList + i].empty();
        if (any) {
            auto pass = [](void* o) { static_cast<tTanbo*>(o)->renderWeeds(); };
            add(kOpaqueLayer, pass);
            add(Vx::sRenderer::kShadowLayer, pass);
        }
    }

    // 3. Stubble of the harvested hills, the model's box unscaled.
    OBJECT_LIST_T& stubble = mObjectLists[kStubbleList];
    // Cleared before the return below, so that no stubble stays listed once the cut count is back
    // to zero or the model is absent.
    stubble.clear();
    const std::shared_ptr<Vx::cModel>& stubbleModel = mModels[kStubbleSlot];
    if (soil->mInakabuCutCount == 0 || !stubbleModel) return;
    for (const cSpecTanboInakabu& hill : soil->Inakabus) {
        if (!hill.mbCut) continue;
        const Vx::Matrix world = hill.mMatrix * mWorld;
        Vec3 lo, hi;
        objectBox(*stubbleModel, world, 1.0f, lo, hi);
        if (!cullBoxByPlanes(*camera, lo, hi)) stubble.mVisible.push_back(world);
        if (const uint8_t mask = shadowMask(lo, hi)) {
            stubble.mShadow.push_back(world);
            stubble.mMasks.push_back(mask);
        }
    }
    auto pass = [](void* o) { static_cast<tTanbo*>(o)->renderStubble(); };
    // The two layers are decided separately here: stubble that only casts a shadow gets no opaque
    // pass, and the reverse.
    if (!stubble.mVisible.empty()) add(kOpaqueLayer, pass);
    if (!stubble.mShadow.empty()) add(Vx::sRenderer::kShadowLayer, pass);
}

// Adds the guide passes for the player's current work. They go to the translucent and overlay
// layers only, so the guides cast no shadow.
void tTanbo::drawFarmMarkers() {
    const Vx::sHud* hud = Vx::sHud::get();
    if (hud && (hud->mGlobalFlags & Vx::sHud::kGlobalHide)) return;
    const tPlayer* player = findPlayer();
    if (!player || player->mAct == 0) return;
    if (isFieldCulled()) return;
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (!renderer) return;
    const uint32_t mask = 1u << (mCameraId & 31u);
    if (player->mAct == kWorkPlanting) {
        renderer->addDraw(
            kTranslucentLayer, mDrawPriority, mask,
            [](void* o) { static_cast<tTanbo*>(o)->renderPlantingGrid(); }, this);
        renderer->addDraw(
            kOverlayLayer, mDrawPriority, mask,
            [](void* o) { static_cast<tTanbo*>(o)->renderPlantingMarkers(); }, this);
    } else if (player->mAct == kWorkWeeding) {
        renderer->addDraw(
            kOverlayLayer, mDrawPriority, mask, [](void* o) { static_cast<tTanbo*>(o)->renderWeedMarkers(); },
            this);
    }
}

// --- the object passes ---

void tTanbo::renderRiceHeaps() {
    const std::shared_ptr<Vx::cModel>& model = mModels[kHeapSlot];
    if (!model) return;
    auto timing = timePass();
    // The matrices are gathered when the pass runs, and the lock is released before the model is
    // drawn. Opaque and shadow pass draw the same full set with no masks, as bundles are not
    // culled one by one.
    std::vector<Vx::Matrix> matrices;
    if (const cSpecTanbo* paddy = currentPaddy(); paddy && paddy->getSoil()) {
        std::lock_guard<std::recursive_mutex> lock(paddy->getMutex());
        for (const cSpecTanboInataba& bundle : paddy->getSoil()->getBundles())
            matrices.push_back(bundle.mMatrix * mWorld);
    }
    if (!matrices.empty()) model->draw(matrices.data(), static_cast<uint32_t>(matrices.size()), nullptr);
}

namespace {

// Draws a run of lists with a run of model slots. List first + i is paired with slot firstSlot +
// i, so both runs must keep the same order of kinds.
void drawLists(const std::array<tTanbo::OBJECT_LIST_T, tTanbo::kObjectListCount>& lists, uint8_t first,
               uint8_t count, const std::array<std::shared_ptr<Vx::cModel>, tTanbo::kModelCount>& models,
               uint8_t firstSlot) {
    const bool shadowPass = isShadowPass();
    for (uint8_t i = 0; i < count; ++i) {
        const tTanbo::OBJECT_LIST_T& list = lists[first + i];
        const std::shared_ptr<Vx::cModel>& model = models[firstSlot + i];
        if (list.empty() || !model) continue;
        if (shadowPass) {
            // A list can hold visible instances and no shadow ones, or the reverse, so the array
            // for the running layer is tested again before the draw.
            if (!list.mShadow.empty())
                model->draw(list.mShadow.data(), static_cast<uint32_t>(list.mShadow.size()),
                            list.mMasks.data());
        } else if (!list.mVisible.empty()) {
            model->draw(list.mVisible.data(), static_cast<uint32_t>(list.mVisible.size()), nullptr);
        }
    }
}

}  // namespace

void tTanbo::renderStones() {
    auto timing = timePass();
    // Lists 0 to 2 go with model slots 2 to 4.
    drawLists(mObjectLists, 0, kStoneKinds, mModels, kFirstStoneSlot);
}

void tTanbo::renderWeeds() {
    auto timing = timePass();
    // Lists 3 to 7 go with model slots 5 to 9. The first pair belongs to kind 7, whose list
    // drawFieldObjects leaves empty.
    drawLists(mObjectLists, kFirstWeedList, kWeedKindCount, mModels, kFirstWeedSlot);
}

void tTanbo::renderStubble() {
    auto timing = timePass();
    drawLists(mObjectLists, kStubbleList, 1, mModels, kStubbleSlot);
}

// --- the markers ---

uint32_t tTanbo::gridColor(float time) {
    // A wave between 0 and 1 that advances two degrees per unit of time and so repeats every 180.
    // At time 0 it is 0.5, which gives red 51, green 121 and blue 81; at time 45 it is 1 and gives
    // 24, 45 and 33.
    const float g = (std::sin(time * 2.0f * kDegToRad) + 1.0f) * 0.5f;
    const auto r = static_cast<uint32_t>(static_cast<int>(78.0f - 54.0f * g));
    const auto gr = static_cast<uint32_t>(static_cast<int>(197.0f - 152.0f * g));
    const auto b = static_cast<uint32_t>(static_cast<int>(129.0f - 96.0f * g));
    // Red sits in the lowest byte, so on a little-endian machine copying the number into a vertex
    // gives the bytes red, green, blue, alpha. At time 0 the result is 0xFF517933.
    return r | gr << 8 | b << 16 | 0xFFu << 24;
}

void tTanbo::renderPlantingGrid() {
    // Reset before the returns, so a pass that draws nothing reports zero.
    mLastGridVertices = 0;
    if (!isSkillActive("Yoha_Grid")) return;
    auto timing = timePass();
    // The root of 500 is about 22.36, cut to 22 lines each way. The 21 gaps between them are 900 /
    // 21, about 42.86 wide, and the lines run from -450 to 450 whatever the field's size.
    const int n = static_cast<int>(std::sqrt(500.0f));
    const float spacing = 900.0f / static_cast<float>(n - 1);
    const uint32_t colour = gridColor(mTime);
    std::vector<COLOR_VERTEX_T> vertices;
    vertices.reserve(static_cast<size_t>(4 * n));
    auto point = [&](float x, float z) {
        const Vec3 p = Vec3::transform(Vec3(x, 0.0f, z), mWorld);
        COLOR_VERTEX_T v{p.x, p.y, p.z, {}};
        std::memcpy(v.rgba, &colour, 4);
        vertices.push_back(v);
    };
    for (int i = 0; i < n; ++i) {
        const float x = static_cast<float>(i) * spacing - 450.0f;
        // Each pair of points is one separate line of the line list, so points must be added in
        // twos. Two directions of 22 lines make 88 vertices, the 4 * n reserved above.
        point(x, -450.0f);
        point(x, 450.0f);
    }
    for (int i = 0; i < n; ++i) {
        const float z = static_cast<float>(i) * spacing - 450.0f;
        point(-450.0f, z);
        point(450.0f, z);
    }
    // Stored before the device is asked for, so the count is right even without a GPU context.
    mLastGridVertices = static_cast<uint32_t>(vertices.size());
    Vx::sGraphics* graphics = Vx::sGraphics::get();
    if (!graphics || !Zarnik::hasGpuContext()) return;
    Zarnik::setDepthStencilState(1);
    const Vx::sGraphics::PARAM_T param;
    const int32_t kind = graphics->setTextureShader(2, nullptr, param);
    graphics->setShaderParams(kind, false, param);
    Zarnik::setRasterizerState(0);
    void* room = Zarnik::allocVertices(4, static_cast<uint32_t>(vertices.size()));
    std::memcpy(room, vertices.data(), vertices.size() * sizeof(COLOR_VERTEX_T));
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::draw(static_cast<uint32_t>(vertices.size()), Zarnik::TOPOLOGY_LINE_LIST);
}

void tTanbo::plantingMarkerLook(float time, uint8_t rgba[4], Vx::Vec2& half) const {
    // The fade time acts as degrees per unit of time. When it is zero the wave stands still at
    // 0.5, halfway between the two looks.
    const float c = (std::sin(mMarkerFadeTime * time * kDegToRad) + 1.0f) * 0.5f;
    // The size swings between the plain marker size and that size times the marker scale. A size
    // of 20 with a scale of 1.5 gives 20, 25 and 30 at c = 0, 0.5 and 1.
    half.x = (1.0f + c * (mMarkerScale.x - 1.0f)) * mMarkerSize.x;
    half.y = (1.0f + c * (mMarkerScale.y - 1.0f)) * mMarkerSize.y;
    // 0xAARRGGBB: red, green, blue, alpha at shifts 16, 8, 0, 24.
    static constexpr int kShift[4] = {16, 8, 0, 24};
    for (int i = 0; i < 4; ++i) {
        const float c0 = static_cast<float>((mMarkerFadeColors[0] >> kShift[i]) & 0xFFu);
        const float c1 = static_cast<float>((mMarkerFadeColors[1] >> kShift[i]) & 0xFFu);
        // Blends from the first colour to the second and drops the fraction: 0 to 255 at c = 0.5
        // gives 127. These colours keep red in the third byte, unlike the number gridColor
        // returns.
        rgba[i] = static_cast<uint8_t>(static_cast<int>(c0 + (c1 - c0) * c));
    }
}

void tTanbo::renderPlantingMarkers() {
    mLastPlantingMarkers = 0;
    // Works on the frame's snapshot, not on the live paddy, and therefore takes no lock.
    if (mSnapshot.mHills.empty()) return;
    uint32_t entries = 0;
    // The bins must have been filled by binHills for this to draw anything; a hill left out of
    // them gets no marker.
    for (const BIN_T& bin : mBins) entries += bin.mCount;
    if (entries == 0) return;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    // The quads are turned towards camera 0, whereas the culling in drawFarmMarkers uses the
    // field's own camera.
    const Vx::tCamera* camera = cameras ? cameras->findCamera(0) : nullptr;
    if (!camera) return;
    auto timing = timePass();
    uint8_t rgba[4];
    Vx::Vec2 half;
    plantingMarkerLook(mTime, rgba, half);
    Vec3 right, up;
    markerAxes(*camera, right, up);
    const Vec3 r = right * half.x;
    const Vec3 u = up * half.y;
    std::vector<Vx::sGraphics::TEXTURED_VERTEX_T> vertices;
    vertices.reserve(size_t{entries} * 4);
    for (const BIN_T& bin : mBins) {
        for (uint16_t k = 0; k < bin.mCount; ++k) {
            const uint16_t at = bin.mEntries[k].mHill;
            // A bin entry is only an index into the snapshot's hills, so one past the current list
            // is skipped.
            if (at >= mSnapshot.mHills.size()) continue;
            const Vec3 p = (mSnapshot.mHills[at].mMatrix * mWorld).getTranslation();
            pushQuad(vertices, p, r, u, rgba);
        }
    }
    mLastPlantingMarkers = static_cast<uint32_t>(vertices.size() / 4);
    drawMarkerQuads(vertices, kPlantingMarkerTexture);
}

Vx::Vec2 tTanbo::weedMarkerFade() {
    // The wider range is asked for first, so it wins when both skills are active.
    if (isSkillActive("Ikusei_WeedIcon2")) return Vx::Vec2(1500.0f, 1600.0f);
    if (isSkillActive("Ikusei_WeedIcon1")) return Vx::Vec2(300.0f, 400.0f);
    return Vx::Vec2(100.0f, 150.0f);
}

uint8_t tTanbo::weedMarkerAlpha(float distance, float nearDistance, float farDistance) {
    const float span = farDistance - nearDistance;
    // Equal distances would divide by zero; they give a weight of 0 and thus a fully opaque
    // marker. Between 100 and 150, a distance of 125 gives 0.5 and an alpha of 127.
    const float w = span != 0.0f ? std::clamp((distance - nearDistance) / span, 0.0f, 1.0f) : 0.0f;
    return static_cast<uint8_t>(static_cast<int>(255.0f - w * 255.0f));
}

void tTanbo::renderWeedMarkers() {
    mLastWeedMarkers = 0;
    const tPlayer* player = findPlayer();
    if (!player) return;
    const cSpecTanbo* paddy = currentPaddy();
    const cSpecTanboSoil* soil = paddy ? paddy->getSoil() : nullptr;
    if (!soil) return;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findCamera(0) : nullptr;
    auto timing = timePass();
    // Distances are measured in the field's own space, so the player's position is brought there
    // once instead of moving every plant into the world.
    const Vec3 local = Vec3::transform(player->getPosition(), Vx::inverseMatrix(mWorld));
    const Vx::Vec2 fade = weedMarkerFade();
    // The markers sway with the field's clock (the effect system keeps no running time).
    const float s = std::sin(mTime * 0.1f) * 2.0f + 10.0f;
    // World axes stand in when camera 0 is absent; the markers are still built and counted.
    Vec3 right(1.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    if (camera) markerAxes(*camera, right, up);
    const Vec3 r = right * s;
    const Vec3 u = up * s;
    std::vector<Vx::sGraphics::TEXTURED_VERTEX_T> vertices;
    // Guards the walk over the plants and stays held until the method returns, through the drawing
    // of the quads as well.
    std::lock_guard<std::recursive_mutex> lock(paddy->getMutex());
    for (uint8_t c = kFirstWeedKind; c < kFirstWeedKind + kWeedKindCount; ++c) {
        const auto* weed = dynamic_cast<const cSpecTanboLiveWeed*>(soil->getLive(c));
        const std::shared_ptr<Vx::cModel>& model = mModels[kFirstWeedSlot + (c - kFirstWeedKind)];
        if (!weed || !isWeedDrawn(c) || !model) continue;
        const auto& data = model->getModelData();
        // The model's upper bound times the plant's scale puts the marker's centre at the top of
        // the plant. Without model data it lies on the ground.
        const float top = data ? data->getBoundsMax()[1] : 0.0f;
        for (const cSpecTanboLiveWeed::PLANT_T& plant : weed->Plants) {
            const Vec3 q(plant.mX * 1000.0f, 0.0f, plant.mY * 1000.0f);
            // Only the ground distance counts; the player's height above the field is ignored.
            const float k = std::hypot(q.x - local.x, q.z - local.z);
            // At the far distance the alpha has reached 0, so such a plant needs no quad.
            if (k >= fade.y) continue;
            const uint8_t rgba[4] = {255, 255, 255, weedMarkerAlpha(k, fade.x, fade.y)};
            const Vec3 p = Vec3::transform(Vec3(q.x, top * plant.mScale, q.z), mWorld);
            pushQuad(vertices, p, r, u, rgba);
        }
    }
    mLastWeedMarkers = static_cast<uint32_t>(vertices.size() / 4);
    drawMarkerQuads(vertices, kWeedMarkerTexture);
}
