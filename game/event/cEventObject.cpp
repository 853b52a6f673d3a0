/*
 * Runs an event: a volume that owns components, tests the player's position against itself and
 * tells the components when it turns active or visible. Construction registers the object with
 * sEvent and destruction removes it; in between, update works out mState, then the contact bits of
 * mStatus, then steps the components. Components come in through addComponent, which readEventJson
 * also uses, or through copyInto when cloned, and both paths end in registerOwner. The sphere,
 * plane and box classes supply contains, drawDebug and their size data on top of the shared
 * position and matrix.
 */
#include "event/cEventObject.h"

#include <algorithm>
#include <stdexcept>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "collision/Aabb.h"
#include "collision/cCollisionPlane.h"
#include "collision/cCollisionSphere.h"
#include "effect/sEffect.h"
#include "event/cEvComScript.h"
#include "event/iEventComponent.h"
#include "event/sEvent.h"
#include "flow/iGame.h"
#include "graphics/iPrim.h"
#include "graphics/sCamera.h"
#include "graphics/sPrim.h"
#include "stage/cBgObjectPlane.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"
#include "widget/sHud.h"

using Vx::Matrix;
using Vx::Vec2;
using Vx::Vec3;

namespace {

constexpr uint8_t kEventIndent = 3;
constexpr uint8_t kEventMemberIndent = 4;
// The stage lists that hold attack targets and material sources.
constexpr uint16_t kHittableList = 3;
constexpr uint16_t kMaterialSourceList = 4;
constexpr float kLoopFadeRate = -0.1f;
constexpr Vx::Color kDefaultDebugColor(0xFF00FF00u);
constexpr uint8_t kDebugCircleSegments = 32;

}  // namespace

std::atomic<uint32_t> cEventObject::sUidCounter{0};

// fetch_add returns the value before the addition, so the first event gets id 1. Relaxed order is
// enough because only the uniqueness of the number matters, not the order of other memory writes.
cEventObject::cEventObject(Vx::Object* owner, uint8_t ownerKind)
    : mOwner(owner), mOwnerKind(ownerKind), mUid(sUidCounter.fetch_add(1, std::memory_order_relaxed) + 1) {
    if (sEvent* registry = sEvent::get()) registry->addObject(this);
}

cEventObject::~cEventObject() {
    if (Vx::sHud* hud = Vx::sHud::get()) hud->killHudList(mHudList);
    // mScript is a bare pointer into mComponents, so it is cleared before the components it could
    // refer to are deleted.
    mScript = nullptr;
    mComponents.clear();
    // Runs after the components are gone, so ids they add while being destroyed are still let go.
    stopAttached();
    if (sEvent* registry = sEvent::get()) registry->removeObject(this);
}

tCharacter* cEventObject::getCharacter() const {
    // The cast is unchecked: mOwnerKind alone decides it, so the kind given at construction must
    // match the real class of mOwner. The same holds for getBgObject.
    return mOwnerKind == OWNER_CHARACTER ? static_cast<tCharacter*>(mOwner) : nullptr;
}

iBgObject* cEventObject::getBgObject() const {
    return mOwnerKind == OWNER_BG ? static_cast<iBgObject*>(mOwner) : nullptr;
}

Vec3 cEventObject::getVolumePosition() const {
    // hasPosition looks at x alone, so a NaN in x is what hands the position back to the
    // attachment.
    return hasPosition() ? mPosition : mAttachment.getPosition();
}

Matrix cEventObject::getVolumeMatrix() const {
    Matrix world = mAttachment.getMatrix();
    const Vec3 position = getVolumePosition();
    // Only the translation row is replaced; the axes still come from the attachment, so an event
    // with its own mPosition keeps turning with its target.
    world.r3 = Vx::Vec4(position.x, position.y, position.z, 1.0f);
    return world;
}

void cEventObject::bindToMatrix(const Matrix* matrix) {
    mAttachment = Vx::cAttachment(matrix, mAttachment.getOffset());
    // With the state cleared, the next update sees the event as previously inactive and hidden, so
    // onActive(true) and onVisible(true) are sent again if it then qualifies.
    mState = 0;
}

void cEventObject::addEffectId(uint32_t id) {
    platform::ScopedLock lock(mMutex);
    mEffectIds.push_back(id);
}

void cEventObject::addSoundId(uint32_t id) {
    platform::ScopedLock lock(mMutex);
    mSoundIds.push_back(id);
}

// Returns a copy made under the lock, so the caller can walk it while other threads append ids.
std::vector<uint32_t> cEventObject::getEffectIds() const {
    platform::ScopedLock lock(mMutex);
    return mEffectIds;
}

std::vector<uint32_t> cEventObject::getSoundIds() const {
    platform::ScopedLock lock(mMutex);
    return mSoundIds;
}

// Fills a freshly built copy that already has its own owner and uid. The HUD, effect and sound ids
// stay with the source, since the copy's destructor would otherwise end things the source started.
void cEventObject::copyInto(cEventObject& copy) const {
    copy.mId = mId;
    copy.mStatus = mStatus;
    copy.mPrevStatus = mPrevStatus;
    copy.mParamFlags = mParamFlags;
    copy.mAttachment = mAttachment;
    copy.mPosition = mPosition;
    copy.mCollideSizeRate = mCollideSizeRate;
    for (const auto& component : mComponents) {
        std::unique_ptr<iEventComponent> cloned = component->clone();
        // A clone is made for the copy: it must not point back at this object, which may go
        // first.
        cloned->mEventObject = &copy;
        iEventComponent& added = *cloned;
        // Appended directly rather than through addComponent, so the order is kept and no
        // component replaces another.
        copy.mComponents.push_back(std::move(cloned));
        if (added.getType() == iEventComponent::TYPE_SCRIPT) {
            if (auto* script = dynamic_cast<cEvComScript*>(&added)) copy.mScript = script;
        }
        // Called once the clone points at the copy and sits in its list, so the copy's sensors and
        // stage lists are set up just as for an added component.
        copy.registerOwner(added);
    }
}

// Each volume class overrides this to construct its own type, since copyInto copies neither the
// class nor its size. A new volume class without an override would be cloned as a plain point.
std::unique_ptr<cEventObject> cEventObject::clone() const {
    auto copy = std::make_unique<cEventObject>(mOwner, mOwnerKind);
    copyInto(*copy);
    return copy;
}

void cEventObject::draw() {
    if (mOwnerKind == OWNER_BG) {
        const iBgObject* owner = getBgObject();
        const sBg* stages = sBg::get();
        // An event without a stage, or whose stage is not the current task, draws nothing. Events
        // with other kinds of owner skip this test.
        if (!owner || !stages || !owner->mpStage || owner->mpStage != stages->getCurrentTask()) return;
    }
    for (size_t i = 0; i < mComponents.size(); ++i) mComponents[i]->draw();
}

void cEventObject::registerOwner(const iEventComponent& component) {
    // Characters find sensors through the registry's list, whoever owns the object.
    if (component.getType() == iEventComponent::TYPE_SENSOR) {
        if (sEvent* registry = sEvent::get()) registry->addSensor(this);
    }
    if (mOwnerKind != OWNER_BG) return;
    iBgObject* owner = getBgObject();
    tBg* stage = owner ? owner->mpStage : nullptr;
    if (!stage) return;
    const auto join = [&](uint16_t list) {
        const std::vector<void*>& listed = stage->getRegistration(list);
        // The owner joins a list once however many of its components ask for it; two hittable
        // components still give one entry.
        if (std::find(listed.begin(), listed.end(), static_cast<void*>(owner)) == listed.end()) {
            stage->registerObject(list, owner);
        }
    };
    if (component.isHittable()) join(kHittableList);
    if (component.getType() == iEventComponent::TYPE_MATERIAL_SOURCE) join(kMaterialSourceList);
}

void cEventObject::addComponent(std::unique_ptr<iEventComponent> component) {
    if (!component) return;
    // Read now because the pointer is moved away further down.
    const uint8_t type = component->getType();
    if (!component->allowsMultiple()) {
        const auto it = std::find_if(mComponents.begin(), mComponents.end(),
                                     [type](const auto& c) { return c->getType() == type; });
        if (it != mComponents.end()) {
            // Compared before the erase, while the old component still exists; otherwise mScript
            // would be left pointing at deleted memory.
            if (static_cast<iEventComponent*>(mScript) == it->get()) mScript = nullptr;
            // The replacement goes to the end rather than into the old slot: adding a new A to the
            // list A, B gives B, A, which is also the order in which they then run.
            mComponents.erase(it);
        }
    }
    // Moving the unique_ptr hands over ownership but leaves the component at the same address, so
    // this reference stays valid after the push_back.
    iEventComponent& added = *component;
    mComponents.push_back(std::move(component));
    if (type == iEventComponent::TYPE_SCRIPT) {
        if (auto* script = dynamic_cast<cEvComScript*>(&added)) mScript = script;
    }
    registerOwner(added);
}

iEventComponent* cEventObject::findComponent(uint8_t type) const {
    for (const auto& component : mComponents) {
        if (component->getType() == type) return component.get();
    }
    return nullptr;
}

// Takes one frame's step in a fixed order: state bits, change callbacks, player contact,
// preUpdate, then update. The callbacks run before the contact bits are cleared, so they still see
// the touch and near results of the previous step.
void cEventObject::update(float dt, bool active, bool visible) {
    mPrevStatus = mStatus;
    const uint8_t previous = mState;
    const bool running = mScript && mScript->isRunning();
    // A running script keeps the event active even when the caller passes false, but
    // STATUS_SUPPRESS_ACTIVE overrides both.
    const bool nowActive = (active || running) && (mStatus & STATUS_SUPPRESS_ACTIVE) == 0;
    const bool nowVisible = visible && (mStatus & STATUS_SUPPRESS_VISIBLE) == 0;
    // The old active and visible bits move up two places to become the previous ones. An event
    // that was active only (0x1) and is now active and visible gets 0x4 | 0x1 | 0x2 = 0x7.
    mState = static_cast<uint8_t>(((previous & (STATE_ACTIVE | STATE_VISIBLE)) << 2) |
                                  (nowActive ? STATE_ACTIVE : 0) | (nowVisible ? STATE_VISIBLE : 0));
    if (nowActive != ((previous & STATE_ACTIVE) != 0)) {
        for (size_t i = 0; i < mComponents.size(); ++i) mComponents[i]->onActive(nowActive);
    }
    if (nowVisible != ((previous & STATE_VISIBLE) != 0)) {
        for (size_t i = 0; i < mComponents.size(); ++i) mComponents[i]->onVisible(nowVisible);
    }

    mStatus &= ~(STATUS_TOUCH | STATUS_NEAR);
    // The contact tests run only while active and only if some component asks for them; otherwise
    // both bits stay clear for this step.
    if (nowActive && std::any_of(mComponents.begin(), mComponents.end(),
                                 [](const auto& c) { return c->needsPlayerContact(); })) {
        const sCharacter* characters = sCharacter::get();
        const tCharacter* player = characters ? characters->getPlayer() : nullptr;
        if (player && (player->mSysFlag & tCharacter::SYS_FLAG_EVENT_CONTACT) != 0) {
            if (contains(player->getPosition())) mStatus |= STATUS_TOUCH;
            // Nearness is judged where the event is placed, whatever its explicit position.
            if (characters->isNearPlayerOnScreen(mAttachment.getPosition(), kNearScale))
                mStatus |= STATUS_NEAR;
        }
    }

    // Counts re-read on every step: components added by others' work are visited too.
    for (size_t i = 0; i < mComponents.size(); ++i) mComponents[i]->preUpdate();
    // An inactive event still steps the components that ask for it through runsWhileInactive. The
    // reference is to the component, not to its slot, so it survives the vector growing during
    // update.
    for (size_t i = 0; i < mComponents.size(); ++i) {
        iEventComponent& component = *mComponents[i];
        if (nowActive || component.runsWhileInactive()) component.update(dt);
    }
}

// Both lists are emptied even when a manager is missing, so a later call, such as the one from the
// destructor, acts only on ids added since.
void cEventObject::stopAttached() {
    platform::ScopedLock lock(mMutex);
    if (!mEffectIds.empty()) {
        if (Vx::sEffect* effects = Vx::sEffect::get()) {
            for (uint32_t id : mEffectIds) effects->fadeOutGroup(id, true);
        }
        mEffectIds.clear();
    }
    if (!mSoundIds.empty()) {
        if (Vx::sAudio* audio = Vx::sAudio::get()) {
            // Taken while mMutex is already held. Code that holds the audio lock must therefore
            // not call into the id methods here, or two threads could each wait for the other.
            Vx::cScopedLock audioLock(audio);
            for (uint32_t id : mSoundIds) {
                if (id == 0) continue;
                for (Vx::cAudioChannel* channel : audio->getChannels()) {
                    if (channel->mChannelState.load() > Vx::cAudioChannel::CH_PAUSED) continue;
                    // The stored id is compared with the channel's serial, so a channel whose
                    // serial has changed since is not touched.
                    if (channel->getSerial() != static_cast<int32_t>(id)) continue;
                    // It plays on where it is now; a loop would never end by itself, so it
                    // fades out, resumed first when paused.
                    channel->detach();
                    if ((channel->mFlags.load() & Vx::cAudioChannel::FLAG_LOOP) != 0 &&
                        channel->mChannelState.load() <= Vx::cAudioChannel::CH_PAUSED) {
                        uint8_t paused = Vx::cAudioChannel::CH_PAUSED;
                        // The exchange succeeds only if the channel is still paused; any other
                        // state set in the meantime is kept.
                        channel->mChannelState.compare_exchange_strong(paused, Vx::cAudioChannel::CH_PLAYING);
                        channel->mFlags.fetch_and(static_cast<uint8_t>(~Vx::cAudioChannel::FLAG_PAUSE_FADE));
                        channel->mStopRate.store(kLoopFadeRate);
                    }
                    // One id stands for one channel, so the search ends at the first match.
                    break;
                }
            }
        }
        mSoundIds.clear();
    }
}

void cEventObject::writeEventJson(std::string& out) const {
    Vx::cJsonWriteScope scope(out, "Event", kEventIndent);
    // The components write first and mId last with no separator after it, because JSON allows no
    // trailing comma. New members belong above mId.
    for (const auto& component : mComponents) component->writeComponentJson(out);
    Vx::jsonWriteHash(out, "mHash", mHash, kEventMemberIndent);
    // The scale is left out when it is 1 on all three axes, which is also the value a new event
    // starts with.
    if (mCollideSizeRate.x != 1.0f || mCollideSizeRate.y != 1.0f || mCollideSizeRate.z != 1.0f) {
        Vx::jsonWriteVec3(out, "mCollideSizeRate", mCollideSizeRate, kEventMemberIndent, ",");
    }
    Vx::jsonWriteU32(out, "mId", mId, kEventMemberIndent, "");
}

void cEventObject::readEventJson(const picojson::object& stageObject) {
    const picojson::value* member = Vx::jsonFind(stageObject, "Event");
    if (!member) return;
    const picojson::object* event = Vx::jsonFirstObject(*member, "cEventObject::readEventJson", "Event");
    if (!event) return;
    Vx::jsonGetU32(mHash, *event, "mHash");
    Vx::jsonGetVec3(mCollideSizeRate, *event, "mCollideSizeRate");
    Vx::jsonGetU32(mId, *event, "mId");

    const std::string_view prefix = iEventComponent::kMemberPrefix;
    // picojson keeps object members in a std::map, so components are added in the order of their
    // keys, not in the order they were written.
    for (const auto& [key, value] : *event) {
        if (key.compare(0, prefix.size(), prefix) != 0) continue;
        const uint8_t type = iEventComponent::findType(std::string_view(key).substr(prefix.size()));
        std::unique_ptr<iEventComponent> component = iEventComponent::createComponent(this, type);
        if (!component) continue;
        const picojson::object* body = Vx::jsonFirstObject(value, "cEventObject::readEventJson", key.c_str());
        if (!body) continue;
        try {
            component->readInternalChild(*body);
        } catch (const std::runtime_error& e) {
            VX_ERROR("cEventObject::readEventJson: %s: %s", key.c_str(), e.what());
            // A component whose own data fails to read is dropped here, before it is added, so it
            // never reaches the stage lists. A failure in Params below is milder: the component is
            // still added.
            continue;
        }
        if (const picojson::value* params = Vx::jsonFind(*body, "Params")) {
            // Parameters read before a bad element keep their values.
            try {
                const picojson::array& list = params->get<picojson::array>();
                // The shorter length wins: with five stored entries and three parameters, three
                // are read and the rest ignored; with fewer entries, the remaining parameters keep
                // their values.
                const size_t count = std::min(list.size(), component->mParams.size());
                for (size_t i = 0; i < count; ++i)
                    component->mParams[i]->readJson(list[i].get<picojson::object>());
            } catch (const std::runtime_error& e) {
                VX_ERROR("cEventObject::readEventJson: %s Params: %s", key.c_str(), e.what());
            }
        }
        // Added after its data is read, so registerOwner questions a filled component.
        addComponent(std::move(component));
    }
}

void cEventObject::writePosition(std::string& out, uint8_t indent) const {
    Vx::jsonWriteVec3(out, "vPos", mAttachment.getPosition(), indent, ",");
}

bool cEventObject::readPosition(const picojson::object& object) {
    Vec3 offset = mAttachment.getOffset();
    if (Vx::jsonGetVec3(offset, object, "vPos")) {
        // Rebuilt on the same target so the has-offset flag follows the new offset.
        mAttachment = Vx::cAttachment(mAttachment.getTargetMatrix(), mAttachment.getJointMatrix(), offset);
    }
    // Reported even when vPos is absent, in which case it describes the offset already held.
    return mAttachment.hasOffset();
}

uint32_t cEventObject::debugCameraMask(uint32_t cameraMask) {
    // Zero cannot be passed through to mean no camera: it is replaced by the current mask, or by 1
    // when there is no camera manager.
    if (cameraMask != 0) return cameraMask;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    return cameras ? cameras->getCameraMask() : 1u;
}

Vx::Color cEventObject::debugColor(const Vx::Color* color) {
    return color ? *color : kDefaultDebugColor;
}

// Sphere.

std::unique_ptr<cEventObject> cEventSphere::clone() const {
    // The radius goes through the constructor because copyInto handles only the common fields.
    auto copy = std::make_unique<cEventSphere>(mOwner, mOwnerKind, mRadius);
    copyInto(*copy);
    return copy;
}

bool cEventSphere::contains(const Vec3& point) const {
    const float radius = mRadius * mCollideSizeRate.x;
    // Compares squares to avoid a square root, and the surface counts as inside. With mRadius 100
    // and a scale of 0.5 the radius is 50, so a point 30 and 40 away on two axes gives 2500 <=
    // 2500 and is in.
    return Vec3::lengthSq(point - getVolumePosition()) <= radius * radius;
}

void cEventSphere::drawDebug(const Vx::Color* color, uint16_t layer, uint8_t flag,
                             uint32_t cameraMask) const {
    Vx::sPrim* prims = Vx::sPrim::get();
    if (!prims) return;
    prims->addPrimCircle(Vx::cPrimCircle(getVolumePosition(), mRadius * mCollideSizeRate.x, debugColor(color),
                                         kDebugCircleSegments, flag),
                         layer, debugCameraMask(cameraMask));
}

void cEventSphere::writeShape(std::string& out, uint8_t indent) const {
    writePosition(out, indent);
    Vx::jsonWriteFloat(out, "mRadius", mRadius, indent, ",");
}

bool cEventSphere::readShape(const picojson::object& object) {
    const bool hasOffset = readPosition(object);
    Vx::jsonGetFloat(mRadius, object, "mRadius");
    return hasOffset;
}

// Plane.

std::unique_ptr<cEventObject> cEventPlane::clone() const {
    auto copy = std::make_unique<cEventPlane>(mOwner, mOwnerKind, mSize);
    copyInto(*copy);
    return copy;
}

// Treats chosen sides of the plane as open-ended, so that a point far beyond the rectangle still
// counts. True settles the matter; after false, contains goes on to the rectangle test.
bool cEventPlane::containsBySides(const Vec3& point, const Vec3& position, const Matrix& world, float w,
                                  float h) const {
    // dynamic_cast of null gives null, so one check covers both an event with no stage object
    // owner and an owner of another class.
    const auto* owner = dynamic_cast<const cBgObjectPlane*>(getBgObject());
    if (!owner || owner->mCollisionInf == 0) return false;
    const uint8_t sides = owner->mCollisionInf;
    if ((sides & cBgObjectPlane::COLLISION_INF_SCROLL_LIMITS) != 0) {
        const uint32_t limits = owner->mAttribute;
        // Each limit accepts a half space starting at the opposite edge. With position.y 200 and h
        // 50, the U limit takes all points from y 150 upward, whatever their x.
        if ((limits & iBgObject::ATTR_SCROLL_LIMIT_U) && point.y >= position.y - h) return true;
        if ((limits & iBgObject::ATTR_SCROLL_LIMIT_D) && point.y <= position.y + h) return true;
        if ((limits & iBgObject::ATTR_SCROLL_LIMIT_L) && point.x <= position.x + w) return true;
        if ((limits & iBgObject::ATTR_SCROLL_LIMIT_R) && point.x >= position.x - w) return true;
        return false;
    }
    const Vec3 a = Vec3::transform(Vec3(-w, -h, 0.0f), world);
    const Vec3 b = Vec3::transform(Vec3(w, h, 0.0f), world);
    // min and max are needed because a rotated matrix can swap which corner has the smaller
    // coordinate.
    const bool withinX = point.x >= std::min(a.x, b.x) && point.x <= std::max(a.x, b.x);
    const bool withinY = point.y >= std::min(a.y, b.y) && point.y <= std::max(a.y, b.y);
    // Unlike the scroll limits, an open side here also needs the point to be within the span on
    // the other axis. With x from -100 to 100, a point at x 150 fails this test at any height.
    if (withinX &&
        (((sides & 0x02) && point.y >= position.y - h) || ((sides & 0x04) && point.y <= position.y + h))) {
        return true;
    }
    if (withinY &&
        (((sides & 0x08) && point.x <= position.x + w) || ((sides & 0x10) && point.x >= position.x - w))) {
        return true;
    }
    return false;
}

bool cEventPlane::contains(const Vec3& point) const {
    const float w = mSize.x * mCollideSizeRate.x;
    const float h = mSize.y * mCollideSizeRate.y;
    const Matrix world = getVolumeMatrix();
    const Vec3 position = world.getTranslation();
    const iGame* game = iGame::get();
    // Without a game object the 3D test is used, so is3DMove is never called on null.
    if (!game || game->is3DMove()) {
        Vx::cCollisionSphere sphere;
        sphere.mAttachment = Vx::cAttachment(point);
        sphere.mRadius = kPlaneContactRadius;
        sphere.mbEnabled = sphere.mbActive = true;
        Vx::cCollisionPlane plane;
        // r1 is the matrix's local y axis, which is the normal of a rectangle lying in local x and
        // z.
        plane.setPlane(Vx::cAttachment(position), Vec2(w, h), Vec3(world.r1.x, world.r1.y, world.r1.z));
        return sphere.test(plane, nullptr);
    }
    if (containsBySides(point, position, world, w, h)) return true;
    // The point's local x and z against the rectangle's edges, corner to corner.
    const Vec3 local = Vec3::transform(point, Vx::inverseMatrix(world));
    const Vec2 corners[4] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
    for (int i = 0; i < 4; ++i) {
        const Vec2& c0 = corners[i];
        const Vec2& c1 = corners[(i + 1) % 4];
        // A positive value means the point is outside this edge, and one such edge is enough to
        // reject it. For w 100 and h 50 the first edge gives -(local.z + 50) * 200: local.z -60
        // yields 2000 and is out, while -50 yields 0 and stays in. Local y is not looked at.
        if ((c1.y - c0.y) * (local.x - c0.x) - (local.z - c0.y) * (c1.x - c0.x) > 0.0f) return false;
    }
    return true;
}

void cEventPlane::drawDebug(const Vx::Color* color, uint16_t layer, uint8_t flag, uint32_t cameraMask) const {
    Vx::sPrim* prims = Vx::sPrim::get();
    if (!prims) return;
    // Scaled the same way as in contains, so the drawn plane matches the tested rectangle. Keep
    // the two in step.
    const Vec2 half(mSize.x * mCollideSizeRate.x, mSize.y * mCollideSizeRate.y);
    prims->addPrimPlane(Vx::cPrimPlane(getVolumeMatrix(), half, debugColor(color), flag), layer,
                        debugCameraMask(cameraMask));
}

void cEventPlane::writeShape(std::string& out, uint8_t indent) const {
    writePosition(out, indent);
    Vx::jsonWriteVec2(out, "mSize", mSize, indent, ",");
}

bool cEventPlane::readShape(const picojson::object& object) {
    const bool hasOffset = readPosition(object);
    Vx::jsonGetVec2(mSize, object, "mSize");
    return hasOffset;
}

// Box.

std::unique_ptr<cEventObject> cEventBox::clone() const {
    auto copy = std::make_unique<cEventBox>(mOwner, mOwnerKind, mSize);
    copyInto(*copy);
    return copy;
}

bool cEventBox::contains(const Vec3& point) const {
    // Moving the point into the box's own frame turns the oriented test into three separate range
    // checks, with the faces included. An mSize.x of 100 at scale 0.5 accepts local x from -50 to
    // 50.
    const Vec3 local = Vec3::transform(point, Vx::inverseMatrix(getVolumeMatrix()));
    return std::fabs(local.x) <= mSize.x * mCollideSizeRate.x &&
           std::fabs(local.y) <= mSize.y * mCollideSizeRate.y &&
           std::fabs(local.z) <= mSize.z * mCollideSizeRate.z;
}

void cEventBox::drawDebug(const Vx::Color* color, uint16_t layer, uint8_t flag, uint32_t cameraMask) const {
    Vx::sPrim* prims = Vx::sPrim::get();
    if (!prims) return;
    const Vec3 half(mSize.x * mCollideSizeRate.x, mSize.y * mCollideSizeRate.y, mSize.z * mCollideSizeRate.z);
    Vec3 corners[8];
    // Uses the same matrix and scaled half extents as contains, so the wire box shows the volume
    // that is tested.
    Vx::transformBoxCorners(corners, getVolumeMatrix(), Vec3() - half, half);
    prims->addPrimBoxWire(Vx::cPrimBoxWire(corners, debugColor(color), flag), layer,
                          debugCameraMask(cameraMask));
}

// Stores the unscaled half extents, as the other shapes do with their sizes. The scale is written
// separately by writeEventJson, and writing scaled values here would apply it twice after loading.
void cEventBox::writeShape(std::string& out, uint8_t indent) const {
    writePosition(out, indent);
    Vx::jsonWriteVec3(out, "mSize", mSize, indent, ",");
}

bool cEventBox::readShape(const picojson::object& object) {
    const bool hasOffset = readPosition(object);
    Vx::jsonGetVec3(mSize, object, "mSize");
    return hasOffset;
}
