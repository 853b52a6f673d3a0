/*
 * Shows a natural resource in the field as an icon facing the camera and hands it over when it is
 * caught. The constructor copies what it needs from the resource, and start equips the event
 * sphere with the pick-up script. Updates refresh the fade and the sphere; draw only queues an
 * entry, and drawIcon paints the quad later from the values the object holds by then. catchObject
 * looks the resource up again by its handle, grants the item or raises the insect's population,
 * and erases it from the game state. The object itself stays for its holder to remove.
 */
#include "combat/tCatchableObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "character/sCharacter.h"
#include "character/tPlayer.h"
#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "event/cEvComScript.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboSoil.h"
#include "farming/cSwPrmLive.h"
#include "farming/iSpecTanboLive.h"
#include "file/cResourceCsv.h"
#include "file/cResourceCsvNaturalResource.h"
#include "flow/sAction.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"
#include "graphics/sTexture.h"
#include "graphics/tCamera.h"
#include "hud/sHud.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "sound/sAudio.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cNaturalResource.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sTimer.h"
#include "widget/sHud.h"

namespace {

constexpr float kGroundRayLength = 100000.0f;
// The second flag word of the in-game process: a demo runs.
constexpr uint32_t kDemoFlag = 0x1;
// The component's trigger: the player in range pressing the action button; bit 3 of its limit
// flags keeps it to the heroine's standard act.
constexpr uint8_t kComponentSwitch = 3;
constexpr uint8_t kComponentFlags = 1u << 3;
constexpr int32_t kBlendMode = 2;

const tCharacter* findPlayer() {
    const sCharacter* characters = sCharacter::get();
    return characters ? characters->getPlayer() : nullptr;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    // An empty pattern would be found at every position, and the loop would never end.
    if (from.empty()) return;
    // The search goes on behind the inserted text, so a replacement that contains the pattern is
    // not replaced again: "a" to "aa" turns "aba" into "aabaa" and stops.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string insectDisplayName(const char* name) {
    // The text key is built from the name, for example "Insect_Kaeru".
    return Vx::cResourceCsv::getResourceText(tCatchableObject::kTanboText, std::string("Insect_") + name);
}

void playSound(uint16_t id) {
    if (::sAudio* audio = ::sAudio::get()) audio->play(0, id);
}

}  // namespace

// The order matters: the position in this list is also the index by which catchObject asks the
// soil for the insect's population.
const std::array<const char*, tCatchableObject::kInsectCount> tCatchableObject::kInsectNames = {
    "Tanishi", "Kumo", "Kaeru"};

// A resource without a table row gets kind 0, and one without a zone gets place 0. The handle is
// what catchObject later searches by, so no pointer to the resource is kept.
tCatchableObject::tCatchableObject(const cNaturalResource& resource)
    : mKind(resource.mpRow ? resource.mpRow->mNameHash : 0),
      mPlace(resource.mpZone ? resource.mpZone->mBgNameHash : 0),
      mHandle(resource.mHandle),
      mSphere(this, cEventObject::OWNER_NONE, kSphereRadius) {
    mPosition = resource.mPosition;
    // Built from the resource's position at the first update; a spawner that moves the object
    // before then needs nothing more.
    mMatrixValid = 0.0f;
    mViewRadius = 100.0f;
}

int8_t tCatchableObject::findInsect(uint32_t nameHash) {
    for (uint8_t i = 0; i < kInsectCount; ++i) {
        if (Vx::hashString(kInsectNames[i]) == nameHash) return static_cast<int8_t>(i);
    }
    // Most callers turn the result into an unsigned index, so they must test for -1 first.
    return -1;
}

uint8_t tCatchableObject::alphaAt(float distance) {
    // At 350 the fade is 0 and alpha 255; at 525 it is 0.5, and 127.5 is cut to 127; from 700 on
    // alpha is 0. The clamp covers nearer and farther distances.
    const float fade = std::clamp((distance - kFadeStart) / kFadeStart, 0.0f, 1.0f);
    return static_cast<uint8_t>(static_cast<int>((1.0f - fade) * 255.0f));
}

float tCatchableObject::iconHalfSize(float frame) {
    // The size swings between 8 and 12, one pulse taking about 63 frames (2 pi / 0.1).
    return 10.0f + 2.0f * std::sin(0.1f * frame);
}

std::array<Vx::Vec3, 4> tCatchableObject::iconCorners(const Vx::Vec3& centre, const Vx::Vec3& right,
                                                      const Vx::Vec3& up, float halfSize) {
    const Vx::Vec3 r = right * halfSize;
    const Vx::Vec3 u = up * halfSize;
    // With the centre at the origin, right along x, up along y and a half size of 10, this gives
    // (-10, 10), (10, 10), (10, -10) and (-10, -10). drawIcon pairs these by index with its
    // texture coordinates.
    return {centre - r + u, centre + r + u, centre + r - u, centre - r - u};
}

void tCatchableObject::buildMatrix() {
    iDynamicObject::buildMatrix();
    const sBg* stages = sBg::get();
    if (const tBg* stage = stages ? stages->getCurrentTask() : nullptr) {
        tBg::RAY_QUERY_T query;
        // The ray starts above the object, so ground slightly higher than the resource's position
        // is still found: at y = 20 it starts at 120.
        query.mOrigin = mPosition + Vx::Vec3(0.0f, kGroundRayRaise, 0.0f);
        query.mDirection = Vx::Vec3(0.0f, -1.0f, 0.0f);
        query.mLength = kGroundRayLength;
        query.mMask = kGroundRayMask;
        tBg::RAY_RESULT_T hit;
        // Without a stage or a hit, the last known ground height stays in use; before the first
        // hit that is 0.
        if (stage->castRay(query, hit)) mGroundHeight = hit.mPosition.y;
    }
    mSphere.mPosition = Vx::Vec3(mPosition.x, mGroundHeight, mPosition.z);
}

void tCatchableObject::start() {
    mSphere.bindToMatrix(&mMatrix);
    mSphere.mRadius = kStartedRadius;
    auto script = std::make_unique<cEvComScript>(&mSphere, kScriptPath);
    script->mSwitch = kComponentSwitch;
    script->mLimitFlag |= kComponentFlags;

    const int8_t insect = findInsect(mKind);
    if (insect >= 0) {
        // Kinds other than insects get no text here, and mPrompt stays empty for them.
        mPrompt = Vx::cResourceCsv::getResourceText(kEventText, "InRangeAction_ItemPickup");
        replaceAll(mPrompt, "~Item~", insectDisplayName(kInsectNames[static_cast<size_t>(insect)]));
        script->setText(mPrompt);
    }
    // The component is moved into the sphere, so script is null from here on and its settings must
    // be made before this line.
    mSphere.addComponent(std::move(script));
    // The binding keeps the sphere on the ground rather than at the matrix's height.
    mSphere.mPosition = Vx::Vec3(mPosition.x, mGroundHeight, mPosition.z);
}

void tCatchableObject::updateA() {
    iDynamicObject::updateA();
    const tCharacter* player = findPlayer();
    // Without a player alpha is 0, which isDrawable takes as hidden.
    mAlpha = player ? alphaAt(Vx::Vec3::distance(player->getPosition(), mPosition)) : 0;
    mSphere.update(getFrameDelta(), true, true);
}

bool tCatchableObject::isDrawable() const {
    if (!iDynamicObject::isDrawable() || mAlpha == 0) return false;
    if (const sAction* action = sAction::getAction(); action && (action->mDemo.mFlags & kDemoFlag))
        return false;
    // The cast gives null for no player and for a character that is not a tPlayer; neither hides
    // the icon by this rule.
    const auto* player = dynamic_cast<const tPlayer*>(findPlayer());
    return !player || player->mAct == 0;
}

void tCatchableObject::draw() {
    if (!isDrawable()) return;
    const Vx::sHud* hud = Vx::sHud::get();
    // A missing HUD does not hide the icon; only its global hide flag does.
    if (hud && (hud->mGlobalFlags & Vx::sHud::kGlobalHide)) return;
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (!renderer) return;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const uint32_t mask = cameras ? cameras->getCameraMask() : 1u;
    // The entry carries this object's bare address, so the object must live until drawIcon has
    // run.
    renderer->addDraw(kDrawLayer, kDrawPriority, mask, &tCatchableObject::drawIcon, this);
}

void tCatchableObject::drawIcon(void* object) {
    const auto* self = static_cast<const tCatchableObject*>(object);
    // The device calls below need a context and the main thread; otherwise the icon is left out
    // for this frame.
    if (!Zarnik::hasGpuContext() || !Zarnik::isMainThread()) return;
    Vx::sGraphics* graphics = Vx::sGraphics::get();
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findCamera(0) : nullptr;
    const Vx::sTexture* textures = Vx::sTexture::get();
    if (!graphics || !camera || !textures) return;
    const cResourceCsvNaturalResource* table = cNaturalResource::getTable();
    const std::vector<const cRCNR_Data*> rows =
        table ? table->find(self->mKind) : std::vector<const cRCNR_Data*>();
    // The icon comes from the first table row of the kind, so a kind without rows draws nothing.
    if (rows.empty()) return;
    const Zarnik::CViewBase* texture = textures->getTextureView(rows[0]->mIcon);

    const Vx::sTimer* timer = Vx::sTimer::get();
    // Without a timer the frame counts as 0 and the half size stays at 10.
    const float half = iconHalfSize(timer ? static_cast<float>(timer->mFrameCount) : 0.0f);
    const Vx::Vec3 centre = self->mPosition + Vx::Vec3(0.0f, kIconRaise, 0.0f);
    const std::array<Vx::Vec3, 4> corners = iconCorners(centre, camera->getRight(), camera->getUp(), half);
    static constexpr float kUv[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    // A strip in the order top left, top right, bottom left, bottom right gives the quad's
    // two triangles.
    static constexpr int kStrip[4] = {0, 1, 3, 2};
    Vx::sGraphics::TEXTURED_VERTEX_T vertices[4];
    for (int i = 0; i < 4; ++i) {
        // The same index picks corner and texture coordinate, so they stay paired: the third
        // vertex uses entry 3, the bottom left corner with (0, 1).
        const int c = kStrip[i];
        vertices[i] = {corners[c].x, corners[c].y, corners[c].z, {255, 255, 255, self->mAlpha},
                       kUv[c][0],    kUv[c][1]};
    }
    Zarnik::setDepthStencilState(0);
    Zarnik::setRasterizerState(2);
    const Vx::sGraphics::PARAM_T param;
    const int32_t kind = graphics->setTextureShader(kBlendMode, texture, param);
    graphics->setShaderParams(kind, false, param);
    void* room = Zarnik::allocVertices(Vx::sGraphics::kTexturedVertexFormat, 4);
    // The room holds exactly the four vertices copied, whose layout must match the format named
    // above. The ring is unmapped before the draw, so nothing may be written to the room after
    // that.
    std::memcpy(room, vertices, sizeof(vertices));
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::draw(4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

bool tCatchableObject::catchObject() {
    sSpec* spec = sSpec::get();
    cSpecEvent* events = spec ? spec->getEvent() : nullptr;
    // The checks that return false all come before the first change, so a failed catch leaves the
    // game state as it was.
    if (!events) return false;
    auto& resources = events->getNaturalResources();
    const auto found = std::find_if(resources.begin(), resources.end(), [this](const auto& resource) {
        return resource && resource->mHandle == mHandle;
    });
    if (found == resources.end()) return false;
    const cRCNR_Data* row = (*found)->mpRow;

    // Category and code must both be 0 to mean no item; category 0 with code 5 is still looked up.
    if (row && (row->mItemCategory != 0 || row->mItemCode != 0)) {
        cSpecDb* db = spec->getDb();
        const iDatabase* entry = db ? db->getDatabase(row->mItemCategory, row->mItemCode) : nullptr;
        // An item that the database does not know ends the catch here, and the resource stays in
        // the field.
        if (!entry) return false;
        cSpecDb::ITEM_ADD_T add;
        add.mpDatabase = entry;
        add.mCount = 1;
        db->addItem(add);
        playSound(kItemSound);
        if (::sHud* hud = ::sHud::get()) {
            ::sHud::SPAWN_ARGS_T args;
            args.mInts = {static_cast<int32_t>(entry->mCode)};
            args.mFloats = {mPosition.x, mPosition.y, mPosition.z};
            hud->spawnInternal(Vx::hashString(kDiscoveryScript), &args, 2, false);
        }
    }

    // This part does not depend on the item above: a row can grant an item, raise an insect's
    // population, or do both.
    const int8_t insect = row ? findInsect(row->mNameHash) : -1;
    cSpecTanbo* tanbo = spec->getTanbo();
    const cSpecTanboSoil* soil = tanbo ? tanbo->getSoil() : nullptr;
    // The test for -1 comes before the cast, which would turn it into index 255.
    iSpecTanboLive* live = soil && insect >= 0 ? soil->getLive(static_cast<uint8_t>(insect)) : nullptr;
    if (live) {
        const std::string name = kInsectNames[static_cast<size_t>(insect)];
        const double value = tanbo->getLive().getFirst(Vx::hashString(name + "_Add_Catch"));
        // The population is a share from 0 to 1: 0.98 plus 0.05 would be 1.03 and is held at 1.
        live->mPopulation = std::clamp(live->mPopulation + value, 0.0, 1.0);
        playSound(kInsectSound);
        if (iGame* game = iGame::get()) {
            std::string text = Vx::cResourceCsv::getResourceText(kTanboText, "Insect_CatchLog");
            replaceAll(text, "~Insect~", insectDisplayName(name.c_str()));
            // The log shows the share after the catch as a whole percentage, cut and not rounded:
            // 0.456 becomes 45.
            replaceAll(text, "~Force~", std::to_string(static_cast<int32_t>(live->mPopulation * 100.0)));
            game->mMsgLog.addMessage(text, static_cast<int32_t>(kCatchLogColor), 0, 0);
        }
    }
    // Erased last, because found points into this list and ends with the erase. A resource with
    // neither item nor insect is removed as well and counts as caught.
    resources.erase(found);
    return true;
}
