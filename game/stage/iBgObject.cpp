/*
 * Implements what all stage objects share: building from JSON, transform and bounds, activity,
 * culling, collision and saving. createFromJson makes the subclass object, reads its keys and
 * computes the first transform. update then refreshes transform, physics and flag checkers before
 * isActive combines them, and stores the outcome in state bits that the next frame compares
 * against. The stage's lists hold raw pointers to the objects, chosen by name, attributes and
 * event volume, and the destructor has to take them out again. Access to the collision grids is
 * guarded by the stage's mutex.
 */
#include "stage/iBgObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "collision/sPhysics.h"
#include "combat/cAttack.h"
#include "event/cEvComScript.h"
#include "event/cEventObject.h"
#include "event/iEventComponent.h"
#include "flow/sAction.h"
#include "graphics/sCamera.h"
#include "graphics/sPrint.h"
#include "graphics/sShadow.h"
#include "graphics/tCamera.h"
#include "math/Quaternion.h"
#include "platform/RecursiveMutex.h"
#include "stage/BgJsonShape.h"
#include "stage/BgObjectRotation.h"
#include "stage/cBgArea.h"
#include "stage/cBgObjectBox.h"
#include "stage/cBgObjectLayerBelt.h"
#include "stage/cBgObjectModel.h"
#include "stage/cBgObjectPath.h"
#include "stage/cBgObjectPlane.h"
#include "stage/cBgObjectPoint.h"
#include "stage/cBgObjectSphere.h"
#include "stage/cBoFlagChecker.h"
#include "stage/cBoHook.h"
#include "stage/cBoOccluder.h"
#include "stage/cBoPhysics.h"
#include "stage/iBoMaterial.h"
#include "stage/tBg.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"
#include "system/sTimer.h"

using Vx::Vec3;

namespace {

constexpr const char* kReadWho = "iBgObject::readJson";
constexpr uint8_t kKeyDepth = 3;
// Compared with the squared length of the rotation in degrees, so a turn below about 0.003 degrees
// counts as none.
constexpr float kNoRotation = 1e-5f;
constexpr float kDegToRad = 0.017453292f;
// Scene flag bit of the in-game process that freezes every flag checker's last result.
constexpr uint32_t kSceneFreezeCheckers = 1u << 22;
const uint32_t kBakenasuStage = Vx::hashString("Omake_BakenasuA");

// Stage lists filled from attribute bits.
struct ATTRIBUTE_LIST_T {
    uint32_t mBit;
    uint16_t mList;
};
// These bits are read when an object enters the lists and again when it leaves them. If mAttribute
// changes in between without redoing the lists, an entry can stay behind.
constexpr ATTRIBUTE_LIST_T kAttributeLists[] = {
    {iBgObject::ATTR_THROUGH_SHOT, 5},  {iBgObject::ATTR_THROUGH_RIZAVODI, 6},
    {iBgObject::ATTR_THROUGH_ENEMY, 7}, {iBgObject::ATTR_THROUGH_CRASHER, 8},
    {iBgObject::ATTR_BG_MAT, 9},        {iBgObject::ATTR_OCCLUDER, iBgObject::kListOccluder},
};

// Without a spec or date it counts as day, so ATTR_DAY objects pass and ATTR_NIGHT ones do not.
bool isDaytime() {
    const sSpec* spec = sSpec::get();
    const cSpecDate* date = spec ? spec->getDate() : nullptr;
    return date ? date->isDaytime() : true;
}

// With a stage its own object camera decides, even when that is null; camera 0 serves only objects
// without a stage.
const Vx::tCamera* currentCamera(const tBg* stage) {
    if (stage) return stage->findObjectCamera();
    const Vx::sCamera* cameras = Vx::sCamera::get();
    return cameras ? cameras->findCamera(0) : nullptr;
}

bool isFinite(const Vec3& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

float maxComponent(const Vec3& v) {
    return std::max(v.x, std::max(v.y, v.z));
}

using bgRotation::rotationX;
using bgRotation::rotationY;
using bgRotation::rotationZ;

// A table code of a name; fallback when the name is not in the table.
uint8_t codeOf(const std::string& text, const char* const* names, size_t count, uint8_t fallback) {
    for (size_t i = 0; i < count; ++i) {
        // The match is exact, including upper and lower case.
        if (text == names[i]) return static_cast<uint8_t>(i);
    }
    return fallback;
}

// The point through a projection, divided by w where w is not 0.
Vec3 project(const Vec3& p, const Vx::Matrix& m) {
    // The point is a row vector on the left of the matrix, so the translation sits in r3.
    // updateTransform builds its matrices the same way.
    const float x = p.x * m.r0.x + p.y * m.r1.x + p.z * m.r2.x + m.r3.x;
    const float y = p.x * m.r0.y + p.y * m.r1.y + p.z * m.r2.y + m.r3.y;
    const float z = p.x * m.r0.z + p.y * m.r1.z + p.z * m.r2.z + m.r3.z;
    const float w = p.x * m.r0.w + p.y * m.r1.w + p.z * m.r2.w + m.r3.w;
    return w != 0.0f ? Vec3(x / w, y / w, z / w) : Vec3(x, y, z);
}

// The first element of a component block ("name":[{...}]); null, logged, for another shape.
const picojson::object* firstObject(const picojson::object& element, const char* key,
                                    const std::string& file) {
    const picojson::array* array = bgJson::getArray(element, key, kReadWho, file);
    if (!array) return nullptr;
    if (array->empty()) {
        VX_ERROR("%s: Json type error : %s is empty (%s)", kReadWho, key, file.c_str());
        return nullptr;
    }
    return bgJson::elementObject(array->front(), key, kReadWho, file);
}

// Whole units for positions, tenths of a degree for rotations.
float roundTo(float value, float step) {
    // For example, 12.34 with a step of 0.1 is 123.4 steps, which rounds to 123 and gives 12.3.
    return std::round(value / step) * step;
}

}  // namespace

// Indexed by kind, and also the text saved and read as "Type": the order must follow the enum, and
// a changed spelling would no longer match existing stage data.
const char* const iBgObject::kKindNames[KIND_COUNT] = {"Model", "Plane", "Box",      "Sphere",
                                                       "Point", "Path",  "LayerBelt"};
const char* const iBgObject::kLayerNames[LAYER_COUNT] = {"Skydome", "VeryFar", "Far",      "MidFar", "Mid",
                                                         "Action",  "Near",    "VeryNear", "Event"};
// Indexed by layer. Group 3 does not appear because getDrawGroup gives it by attribute, not by
// layer.
const uint8_t iBgObject::kLayerDrawGroups[LAYER_COUNT] = {0, 1, 1, 1, 1, 1, 2, 2, 2};
const char* const iBgObject::kBgMaterialNames[BGMAT_COUNT] = {"None", "Unknown", "Dirt", "Grass", "Stone",
                                                              "Wood", "Metal",   "Mud",  "Water"};
const char* const iBgObject::kAttributeNames[kAttributeCount] = {
    "DynamicCollision",
    "NoPushCollision",
    "NoClimb",
    "NoShoes",
    "NoHook",
    "NoHook_System",
    "ThroughShot",
    "ThroughRizavodi",
    "ThroughEnemy",
    "ThroughCrasher",
    "ThroughDown",
    "DrawUnitEffect",
    "ScrollLimitU",
    "ScrollLimitD",
    "ScrollLimitL",
    "ScrollLimitR",
    "Day",
    "Night",
    "Hide",
    "Model_EventSphere",
    "Model_InstancingOff",
    "ShadowCastPriHigh",
    "BgMat",
    "Occluder",
};

uint32_t iBgObject::nextDrawRevision() {
    // Shared by every object, so no two objects ever hold the same revision; objects change
    // what decides their drawing seldom (loading, scripts, overrides), never once a frame.
    static std::atomic<uint32_t> sRevision{0};
    // fetch_add returns the old value, so the first revision handed out is 1. Relaxed order is
    // enough because only uniqueness matters, not the order relative to other memory.
    return sRevision.fetch_add(1, std::memory_order_relaxed) + 1;
}

iBgObject::iBgObject() = default;

iBgObject::iBgObject(std::string name) {
    setName(std::move(name));
}

iBgObject::iBgObject(const iBgObject& other)
    : Vx::Object(other),
      mKind(other.mKind),
      mLayer(other.mLayer),
      mBgMaterial(other.mBgMaterial),
      mCollisionType(other.mCollisionType),
      mAttribute(other.mAttribute),
      mPosition(other.mPosition),
      mRotation(other.mRotation),
      mScale(other.mScale),
      mpStage(other.mpStage) {
    // The index identifies the original, so the copy starts at 0 and needs its own. The copy is
    // not entered in the stage's lists here either.
    mIndex = 0;
    for (const auto& checker : other.mFlagCheckers)
        mFlagCheckers.push_back(std::make_unique<cBoFlagChecker>(*checker));
    if (other.mpEventObject) {
        mpEventObject = other.mpEventObject->clone();
        // The clone gets this object as owner and this object's matrix, so that it follows the
        // copy and not the original.
        mpEventObject->mOwner = this;
        mpEventObject->bindToMatrix(&mMatrix);
    }
    if (other.mpPhysics) mpPhysics = std::make_unique<cBoPhysics>(*other.mpPhysics, this);
    if (other.mpHook) {
        mpHook = std::make_unique<cBoHook>(*other.mpHook);
        mpHook->mpOwner = this;
    }
    if (other.mpMaterial) mpMaterial = other.mpMaterial->clone();
}

iBgObject::~iBgObject() {
    // unregisterLists uses mpStage without a check of its own, so isStageLive has to vouch for it
    // first.
    if (isStageLive()) unregisterLists();
    if (mpEventObject && mpStage) {
        for (uint16_t list = 0; list < tBg::kRegistrationCount; ++list) mpStage->unregisterObject(list, this);
    }
    // The parts are released here while the object's other members still exist, because the event
    // volume is bound to mMatrix and the physics and hook refer back to this object.
    mpEventObject.reset();
    mFlagCheckers.clear();
    mpPhysics.reset();
    mpHook.reset();
    mpOccluder.reset();
    mpMaterial.reset();
}

bool iBgObject::isStageLive() const {
    return mpStage && mpStage->getState() < Vx::Task::STATE_DYING;
}

std::unique_ptr<iBgObject> iBgObject::create(tBg& stage, uint8_t kind) {
    std::unique_ptr<iBgObject> object;
    switch (kind) {
        case KIND_MODEL:
            object = std::make_unique<cBgObjectModel>();
            break;
        case KIND_PLANE:
            object = std::make_unique<cBgObjectPlane>();
            break;
        case KIND_BOX:
            object = std::make_unique<cBgObjectBox>();
            break;
        case KIND_SPHERE:
            object = std::make_unique<cBgObjectSphere>();
            break;
        case KIND_POINT:
            object = std::make_unique<cBgObjectPoint>();
            break;
        case KIND_PATH:
            object = std::make_unique<cBgObjectPath>();
            break;
        case KIND_LAYER_BELT:
            object = std::make_unique<cBgObjectLayerBelt>();
            break;
        default:
            VX_ERROR("iBgObject::create: Unknown type : %d", static_cast<int>(kind));
            return nullptr;
    }
    // The subclasses are built without arguments, so kind and stage are filled in afterwards.
    // Subclass constructors therefore cannot rely on either.
    object->mKind = kind;
    object->mpStage = &stage;
    return object;
}

std::unique_ptr<iBgObject> iBgObject::createFromJson(tBg& stage, const picojson::object& element,
                                                     const std::vector<std::string>& models,
                                                     const std::string& file) {
    const picojson::value* type = Vx::jsonFind(element, "Type");
    if (type && !type->is<std::string>())
        VX_ERROR("%s: Json type error : Type is not a text (%s)", kReadWho, file.c_str());
    if (!type || !type->is<std::string>()) {
        VX_ERROR("iBgObject::create: Type code not found");
        return nullptr;
    }
    const std::string& name = type->get<std::string>();
    const uint8_t kind = codeOf(name, kKindNames, KIND_COUNT, KIND_NONE);
    if (kind == KIND_NONE) {
        VX_ERROR("iBgObject::create: Unknwon type code : %s", name.c_str());
        return nullptr;
    }
    std::unique_ptr<iBgObject> object = create(stage, kind);
    if (!object) return nullptr;
    object->readJson(element, models, file);
    // readJson only marks the transform dirty; computing it here gives the object a valid matrix
    // and bounds before its first update.
    object->updateTransform();
    return object;
}

void iBgObject::setName(std::string name) {
    mName = std::move(name);
    // An unnamed object gets hash 0 without hashing the empty text, and registerLists keeps it out
    // of the named list.
    mNameHash = mName.empty() ? 0 : Vx::hashString(mName);
}

const char* iBgObject::getTypeName() const {
    const uint8_t type = getType();
    return type < KIND_COUNT ? kKindNames[type] : "";
}

void iBgObject::drawDebugLabel(const Vec3& position) const {
    Vx::sPrint* print = Vx::sPrint::get();
    const Vx::sCamera* cameras = Vx::sCamera::get();
    if (!print || !cameras) return;
    const Vx::tCamera* camera = cameras->findCamera(0);
    if (!camera) return;
    const float width = static_cast<float>(cameras->getRenderWidth());
    const float height = static_cast<float>(cameras->getRenderHeight());
    const float reference = static_cast<float>(cameras->getReferenceHeight());
    // The sizes are divisors or scales below, so a zero render size ends the call here.
    if (width <= 0.0f || height <= 0.0f || reference <= 0.0f) return;
    const Vec3 screen =
        Vx::projectToScreen(position, width, height, camera->getProjectionMatrix(), camera->getViewMatrix());
    // Behind the eye the projection mirrors the point onto the screen.
    if (!(screen.z >= 0.0f && screen.z <= 1.0f)) return;
    // Projected in target pixels; the print works in reference-height units.
    const float toPrint = reference / height;
    const char* name = getTypeName();
    // Assumes 8 print units per character: "Model" is 5 * 8 = 40 wide, so it starts 20 units left
    // of the point to be centred on it.
    const float textWidth = static_cast<float>(std::strlen(name)) * 8.0f;
    print->pushLocate(screen.x * toPrint - textWidth * 0.5f, screen.y * toPrint - 8.0f);
    print->print("%s", name);
    print->popLocate();
}

uint8_t iBgObject::getBgMaterial() const {
    // A value outside the name table reads as BGMAT_UNKNOWN, so callers can use the result as an
    // index into kBgMaterialNames.
    return mBgMaterial < BGMAT_COUNT ? mBgMaterial : static_cast<uint8_t>(BGMAT_UNKNOWN);
}

// --- lists ---

void iBgObject::registerLists() {
    if (!mpStage) return;
    if (!mName.empty()) mpStage->registerObject(kListNamed, this);
    for (const ATTRIBUTE_LIST_T& pair : kAttributeLists) {
        if (mAttribute & pair.mBit) mpStage->registerObject(pair.mList, this);
    }
}

void iBgObject::unregisterLists() {
    if (!mName.empty()) mpStage->unregisterObject(kListNamed, this);
    // registerLists has no matching line for the event list, because readJson enters it separately
    // once the volume exists.
    if (mpEventObject) mpStage->unregisterObject(kListEvent, this);
    for (const ATTRIBUTE_LIST_T& pair : kAttributeLists) {
        if (mAttribute & pair.mBit) mpStage->unregisterObject(pair.mList, this);
    }
}

// --- JSON ---

void iBgObject::readJson(const picojson::object& element, const std::vector<std::string>& models,
                         const std::string& file) {
    (void)models;
    // The current values are turned into text first. A key missing from the element leaves its
    // text alone, and parsing it back below then restores what the object already had.
    std::string layer = mLayer < LAYER_COUNT ? kLayerNames[mLayer] : "";
    std::string material = mBgMaterial < BGMAT_COUNT ? kBgMaterialNames[mBgMaterial] : "";
    std::string attributes = Vx::flagsToString(mAttribute, kAttributeNames, kAttributeCount);
    bgJson::getText(layer, element, "Layer", kReadWho, file);
    bgJson::getText(material, element, "BgMaterial", kReadWho, file);
    if (bgJson::isValue(element, "mCollisionType", kReadWho, file)) {
        // Read as a signed byte but stored unsigned, so -1 in the JSON becomes 255.
        int8_t type = 0;
        Vx::jsonGetS8(type, element, "mCollisionType");
        mCollisionType = static_cast<uint8_t>(type);
    }
    int16_t index = mIndex;
    // setIndex is called only for an index that was really read; without "mId" the object keeps
    // the one it has.
    const bool hasIndex =
        bgJson::isValue(element, "mId", kReadWho, file) && Vx::jsonGetS16(index, element, "mId");
    std::string name = mName;
    bgJson::getText(name, element, "mName", kReadWho, file);
    if (bgJson::isValue(element, "mPos", kReadWho, file)) Vx::jsonGetVec3(mPosition, element, "mPos");
    if (bgJson::isValue(element, "mRot", kReadWho, file)) Vx::jsonGetVec3(mRotation, element, "mRot");
    if (bgJson::isValue(element, "mScale", kReadWho, file)) Vx::jsonGetVec3(mScale, element, "mScale");
    bgJson::getText(attributes, element, "Attribute", kReadWho, file);

    mLayer = codeOf(layer, kLayerNames, LAYER_COUNT, LAYER_UNKNOWN);
    mBgMaterial = codeOf(material, kBgMaterialNames, BGMAT_COUNT, BGMAT_UNKNOWN_CODE);
    mAttribute = Vx::flagsFromString(attributes, kAttributeNames, kAttributeCount);
    if (hasIndex) setIndex(static_cast<uint16_t>(index));
    setName(std::move(name));
    mbDirty = true;
    // The name and the attributes choose the lists, so this must come after both are set.
    registerLists();

    if (const picojson::value* event = Vx::jsonFind(element, "Event")) {
        if (!event->is<picojson::array>()) {
            VX_ERROR("%s: Json type error : Event is not an array (%s)", kReadWho, file.c_str());
        } else {
            // The base version returns null, so an "Event" block has an effect only for kinds that
            // override createEventVolume.
            mpEventObject = createEventVolume();
            if (mpEventObject) {
                mpEventObject->bindToMatrix(&mMatrix);
                mpEventObject->readEventJson(element);
                if (mpStage) mpStage->registerObject(kListEvent, this);
            }
        }
    }
    if (const picojson::array* checkers = bgJson::getArray(element, "FlagCheckers", kReadWho, file)) {
        for (const picojson::value& entry : *checkers) {
            const picojson::object* object = bgJson::elementObject(entry, "FlagCheckers", kReadWho, file);
            // A malformed entry is skipped and the rest are still read.
            if (!object) continue;
            auto checker = std::make_unique<cBoFlagChecker>();
            checker->readJson(*object);
            mFlagCheckers.push_back(std::move(checker));
        }
    }
    if (const picojson::object* block = firstObject(element, "Physics", file)) {
        mpPhysics = std::make_unique<cBoPhysics>(this);
        mpPhysics->readJson(*block);
        // The body is created after the block is read, so that it can be built from the values
        // just loaded.
        mpPhysics->createRigidBody();
    }
    if (const picojson::object* block = firstObject(element, "Hook", file)) {
        mpHook = std::make_unique<cBoHook>();
        mpHook->mpOwner = this;
        mpHook->readJson(*block);
    }
    if (const picojson::object* block = firstObject(element, "Material", file)) {
        mpMaterial = iBoMaterial::createFromJson(*block, file);
    }
    // Tied to the attribute alone. Code that walks the occluder list still checks mpOccluder,
    // since the list is filled from the attribute bit before this point.
    if ((mAttribute & ATTR_OCCLUDER) && !mpOccluder) mpOccluder = std::make_unique<cBoOccluder>();
    markDrawChanged();
}

std::unique_ptr<cEventObject> iBgObject::createEventVolume() {
    return nullptr;
}

bool iBgObject::hasEventToSave() const {
    if (!mpEventObject) return false;
    for (const auto& component : mpEventObject->mComponents) {
        // A script component is worth saving when it has a path, whatever its mWritten says; other
        // components go by mWritten. One such component is enough to write the whole event block.
        if (component->getType() == iEventComponent::TYPE_SCRIPT) {
            const auto* script = dynamic_cast<const cEvComScript*>(component.get());
            if (script && !script->mPath.empty()) return true;
        } else if (component->mWritten) {
            return true;
        }
    }
    return false;
}

void iBgObject::writeJson(std::string& out, const std::vector<std::string>& models) {
    (void)models;
    if (hasEventToSave()) mpEventObject->writeEventJson(out);

    // Checkers that test nothing go; one that holds only time-of-day or daily flags still
    // conditions the object and stays.
    std::erase_if(mFlagCheckers, [](const std::unique_ptr<cBoFlagChecker>& checker) {
        return checker->isEmpty() && checker->mExFlags == 0;
    });
    if (!mFlagCheckers.empty()) {
        Vx::cJsonWriteScopeSqBrace scope(out, "FlagCheckers", kKeyDepth);
        for (size_t i = 0; i < mFlagCheckers.size(); ++i)
            mFlagCheckers[i]->writeJson(out, mpStage, i + 1 == mFlagCheckers.size());
    }
    if (mpPhysics) mpPhysics->writeJson(out, kKeyDepth);
    if (mpHook) mpHook->writeJson(out, kKeyDepth);
    if (mpMaterial) mpMaterial->writeBlock(out, kKeyDepth);

    // The rounding changes the live members and not just the text, so the object afterwards holds
    // the values that were saved: 12.6 becomes 13 for a position and 12.34 becomes 12.3 for a
    // rotation.
    mPosition = Vec3(std::round(mPosition.x), std::round(mPosition.y), std::round(mPosition.z));
    mRotation = Vec3(roundTo(mRotation.x, 0.1f), roundTo(mRotation.y, 0.1f), roundTo(mRotation.z, 0.1f));

    // A value is left out when it equals the one tested here. Those values have to stay the
    // defaults of a new object, or saving and loading would change it.
    if (mLayer != LAYER_ACTION && mLayer < LAYER_COUNT)
        Vx::jsonWriteString(out, "Layer", kLayerNames[mLayer], kKeyDepth, ",");
    if (mBgMaterial != BGMAT_UNKNOWN && mBgMaterial < BGMAT_COUNT)
        Vx::jsonWriteString(out, "BgMaterial", kBgMaterialNames[mBgMaterial], kKeyDepth, ",");
    if (mCollisionType != 0) Vx::jsonWriteU8(out, "mCollisionType", mCollisionType, kKeyDepth, ",");
    if (!mName.empty()) Vx::jsonWriteString(out, "mName", mName, kKeyDepth, ",");
    if (mPosition.x != 0.0f || mPosition.y != 0.0f || mPosition.z != 0.0f)
        Vx::jsonWriteVec3(out, "mPos", mPosition, kKeyDepth, ",");
    if (mRotation.x != 0.0f || mRotation.y != 0.0f || mRotation.z != 0.0f)
        Vx::jsonWriteVec3(out, "mRot", mRotation, kKeyDepth, ",");
    if (mScale.x != 1.0f || mScale.y != 1.0f || mScale.z != 1.0f)
        Vx::jsonWriteVec3(out, "mScale", mScale, kKeyDepth, ",");
    // The system bit is masked out before saving, so an object with no other attribute writes no
    // "Attribute" key at all.
    const uint32_t attributes = mAttribute & ~ATTR_NO_HOOK_SYSTEM;
    if (attributes != 0)
        Vx::jsonWriteString(out, "Attribute", Vx::flagsToString(attributes, kAttributeNames, kAttributeCount),
                            kKeyDepth, ",");
    // A negative index is written as 0; without the clamp, -1 would be saved as 65535.
    Vx::jsonWriteU16(out, "mId", static_cast<uint16_t>(std::max<int16_t>(mIndex, 0)), kKeyDepth, ",");
    // Written in every case and last, so this is the one key without a comma, and the optional
    // keys above can each end in one.
    Vx::jsonWriteString(out, "Type", getTypeName(), kKeyDepth, "");
}

// --- frame ---

void iBgObject::update() {
    // Done on the first update alone, until STATE_UPDATED is set at the end. An object whose event
    // has already been used up in the saved once marks is forced off from the start.
    if (!hasState(STATE_UPDATED) && mpEventObject) {
        for (const auto& component : mpEventObject->mComponents) {
            if (!component->usesGlobalOnce()) continue;
            const sSpec* spec = sSpec::get();
            const cSpecEvent* events = spec ? spec->getEvent() : nullptr;
            if (events && events->getOnce(mpEventObject->mHash) != 0) setState(STATE_FORCED_OFF);
            // One such component settles it, because the mark is looked up by the hash of the
            // event object that all its components share.
            break;
        }
    }
    updateTransform();
    if (mpPhysics) mpPhysics->update();

    const auto* action = dynamic_cast<const sAction*>(iGame::get());
    // While the freeze bit is set the checkers keep their last mbResult, and isActive goes on with
    // the old answer. When the current game process is not sAction, they are evaluated on every
    // update. This has to come before the isActive call below.
    if (!action || (action->mScene.mSceneFlags & kSceneFreezeCheckers) == 0) {
        for (const auto& checker : mFlagCheckers) checker->evaluate(mpStage);
    }

    const bool active = isActive();
    // An object on the event layer counts as visible only when it has a material.
    const bool visible = active && !hasState(STATE_HIDDEN) && (mAttribute & ATTR_HIDE) == 0 &&
                         !(mLayer == LAYER_EVENT && !mpMaterial);

    // enableCollision sets STATE_HAS_COLLISION and disableCollision leaves it set, so an object
    // switched off here can be switched on again when it becomes active.
    if (hasState(STATE_HAS_COLLISION)) {
        if (!active || hasState(STATE_NO_COLLISION) || (mAttribute & ATTR_NO_PUSH_COLLISION)) {
            if (hasState(STATE_COLLISION_ON)) disableCollision();
        } else if (!hasState(STATE_COLLISION_ON)) {
            enableCollision();
        }
    }
    // STATE_ACTIVE still holds last frame's answer, since it is overwritten only at the end, so
    // the callback runs once per change and not once per frame.
    if (active != hasState(STATE_ACTIVE)) onActiveChanged(active);

    // The event volume is updated even while the object is inactive and is told so, whereas the
    // material advances only while active. Without a stage the time step is 1.
    if (mpEventObject && !mpEventObject->mComponents.empty()) {
        const float dt = mpStage ? mpStage->getDeltaTime() : 1.0f;
        mpEventObject->update(dt, active, visible);
    }
    if (active && mpMaterial) mpMaterial->update(mpStage ? mpStage->getDeltaTime() : 1.0f);
    putState(STATE_ACTIVE, active);
    putState(STATE_VISIBLE, visible);
    setState(STATE_UPDATED);
}

bool iBgObject::isActive() const {
    const uint32_t state = getState();
    // Forced on beats forced off, and both beat the checkers and the time of day.
    if (state & STATE_FORCED_ON) return true;
    if (state & STATE_FORCED_OFF) return false;
    // The checkers are alternatives: one true result is enough, and an object without checkers
    // passes.
    if (!mFlagCheckers.empty() &&
        std::none_of(mFlagCheckers.begin(), mFlagCheckers.end(), [](const auto& c) { return c->mbResult; }))
        return false;
    if (mAttribute & (ATTR_DAY | ATTR_NIGHT)) {
        const bool day = isDaytime();
        if ((mAttribute & ATTR_DAY) && !day) return false;
        if ((mAttribute & ATTR_NIGHT) && day) return false;
    }
    return true;
}

uint8_t iBgObject::getDrawGroup() const {
    // The effect attribute overrides the layer, and a layer outside the table draws in group 1.
    if (mAttribute & ATTR_DRAW_UNIT_EFFECT) return 3;
    return mLayer < LAYER_COUNT ? kLayerDrawGroups[mLayer] : 1;
}

bool iBgObject::isDrawnIn(uint32_t groupMask) const {
    // Works from the current values and not from STATE_VISIBLE, which is refreshed only in update,
    // so a change made since then already counts.
    if (!isActive() || hasState(STATE_HIDDEN) || (mAttribute & ATTR_HIDE)) return false;
    // Bit n stands for draw group n: an object on layer "Near" is in group 2 and needs bit 0x4. A
    // mask of all ones skips the test.
    if (groupMask != 0xFFFFFFFFu && (groupMask & (1u << getDrawGroup())) == 0) return false;
    return !(mLayer == LAYER_EVENT && !mpMaterial);
}

void iBgObject::updateTransform() {
    if (mbDirty) {
        // Scale comes first, then rotation, then translation. With row vectors the left factor
        // acts first, so the scale follows the object's own axes and the position is not scaled.
        mMatrix = Vx::Matrix();
        if (mScale.x != 1.0f || mScale.y != 1.0f || mScale.z != 1.0f) mMatrix.scaleAxes(mScale);
        if (Vx::Vec3::lengthSq(mRotation) >= kNoRotation) {
            const Vec3 r = mRotation * kDegToRad;
            Vx::Matrix rotation;
            // This one stage multiplies the three axis rotations directly, X first; the others go
            // through the quaternion made from the Euler angles.
            if (mpStage && mpStage->getId() == kBakenasuStage) {
                rotation = rotationX(r.x) * rotationY(r.y) * rotationZ(r.z);
            } else {
                rotation = Vx::Quaternion::toMatrix(Vx::Quaternion::fromEuler(r));
            }
            mMatrix = mMatrix * rotation;
        }
        mMatrix.r3 = Vx::Vec4(mPosition.x, mPosition.y, mPosition.z, 1.0f);
        updateGeometry();
        // getCorners transforms by mMatrix, so it has to wait until the matrix is complete, and
        // the bounds are then built from the corners.
        getCorners(mCorners);
        mBounds = Vx::Aabb();
        Vx::Aabb::extend(&mBounds, mCorners, 8);
        mbDirty = false;
    }
    // Renewed on every call, dirty or not, because the camera, the light and the occluders can
    // change while the object stands still.
    putState(STATE_CULLED, isCulled());
    mShadowMask = updateShadowMask();
}

void iBgObject::getCorners(Vec3 (&corners)[8]) const {
    const Vec3 local = getLocalCenter();
    // mMatrix scales the centre again, so the scale is divided out first: a centre of 30 at scale
    // 2 goes in as 15 and comes out as 30. A zero scale gives 0 instead of a division by zero.
    const Vec3 scaled(mScale.x != 0.0f ? local.x / mScale.x : 0.0f,
                      mScale.y != 0.0f ? local.y / mScale.y : 0.0f,
                      mScale.z != 0.0f ? local.z / mScale.z : 0.0f);
    const Vec3 c = Vec3::transform(scaled, mMatrix);
    // The largest half extent serves for all three axes. Half extents of 10, 50 and 20 give a cube
    // reaching 50 to each side, aligned to the world axes whatever the rotation.
    const float r = maxComponent(getHalfExtents());
    const Vec3 lo = c - Vec3(r, r, r);
    const Vec3 hi = c + Vec3(r, r, r);
    Vx::transformBoxCorners(corners, Vx::Matrix(), lo, hi);
}

Vx::Aabb iBgObject::getAabb() const {
    Vec3 corners[8];
    getCorners(corners);
    Vx::Aabb box;
    Vx::Aabb::extend(&box, corners, 8);
    return box;
}

// --- culling ---

bool iBgObject::isStaggerTurn(bool forced) const {
    // Occluders are not tested against occluders, so they do not hide themselves or one another.
    if (mAttribute & ATTR_OCCLUDER) return false;
    // An object that was hidden last time is tested again at once, so it can reappear without
    // waiting for its turn.
    if (forced) return true;
    const Vx::sTimer* timer = Vx::sTimer::get();
    const uint64_t frame = timer ? timer->mFrameCount : 0;
    // Spreads the tests over several frames by index: if kStaggerTurns were 4, index 6 would be
    // tested on frames 2, 6 and 10. The cast turns a negative index into a positive one, so that
    // its remainder can match.
    const uint16_t index = static_cast<uint16_t>(mIndex);
    return frame % kStaggerTurns == index % kStaggerTurns;
}

bool iBgObject::isCulled() {
    // The old bit is kept before clearing because it decides whether the occlusion test runs this
    // frame. If the camera test below already culls the object, the bit stays clear.
    const bool wasHidden = hasState(STATE_OCCLUDED);
    clearState(STATE_OCCLUDED);
    if (const Vx::tCamera* camera = currentCamera(mpStage)) {
        if (camera->cullBox(mBounds.mMin, mBounds.mMax)) return true;
    }
    if (mAttribute & ATTR_OCCLUDER) return false;
    // Outside its turn the object counts as visible; at worst it is drawn although something
    // covers it.
    if (!isStaggerTurn(wasHidden)) return false;
    if (mpStage && mpStage->isHiddenByOccluders(mCorners)) {
        setState(STATE_OCCLUDED);
        return true;
    }
    return false;
}

void iBgObject::markOccluded(const Vec3 (&points)[8], bool (&hidden)[8]) const {
    const Vx::tCamera* camera = currentCamera(mpStage);
    if (!camera) return;
    markCornersFrom(camera->getWorldMatrix().getTranslation(), points, hidden);
}

void iBgObject::markCornersFrom(const Vec3& eye, const Vec3 (&points)[8], bool (&hidden)[8]) const {
    for (int i = 0; i < 8; ++i) {
        // Marks add up: corners hidden by an earlier object are skipped, so one array can be
        // passed through several occluders in turn.
        if (hidden[i]) continue;
        const Vec3 d = points[i] - eye;
        const float length = Vec3::length(d);
        // A corner at the eye itself has no direction to test, and the division below would be by
        // almost zero.
        if (length < 1e-5f) continue;
        float distance = 0.0f;
        // A corner is hidden when the ray meets this object no farther away than the corner. For a
        // corner at 100, a hit at 80 hides it and a hit at 120 does not.
        if (hitTest(eye, d / length, 0.0f, &distance) && !(length < distance)) hidden[i] = true;
    }
}

uint8_t iBgObject::updateShadowMask() {
    const bool wasHidden = hasState(STATE_SHADOW_OCCLUDED);
    clearState(STATE_SHADOW_OCCLUDED);
    const Vx::sShadow* shadow = Vx::sShadow::get();
    if (!shadow || !shadow->isActive() || !castsShadow()) return 0;
    const uint8_t mask = shadow->cullBox(mBounds.mMin, mBounds.mMax);
    if (mask == 0) return 0;
    // The occlusion test can only take the shadow away. When it is not the object's turn, or there
    // is no stage or no occluder, the mask from the shadow volumes stands.
    if (!isStaggerTurn(wasHidden) || !mpStage || mpStage->getRegistration(kListOccluder).empty()) return mask;
    const Vx::Matrix& light = shadow->getLightViewProjection(0);
    Vec3 points[8];
    // The corners are moved into the projected space of light view 0, where hides compares them
    // with the occluders.
    for (int i = 0; i < 8; ++i) points[i] = project(mCorners[i], light);
    bool marked[8] = {};
    for (void* entry : mpStage->getRegistration(kListOccluder)) {
        const auto* occluder = static_cast<const iBgObject*>(entry);
        if (!occluder->mpOccluder || !occluder->isActive()) continue;
        for (int i = 0; i < 8; ++i) {
            if (!marked[i] && occluder->mpOccluder->hides(points[i])) marked[i] = true;
        }
    }
    // Different occluders may cover different corners, but all eight must be marked before the
    // shadow is dropped. One uncovered corner keeps the whole mask.
    if (std::all_of(std::begin(marked), std::end(marked), [](bool m) { return m; })) {
        setState(STATE_SHADOW_OCCLUDED);
        return 0;
    }
    return mask;
}

void iBgObject::updateOccluder(const Vx::Vec4* frustumPlanes) {
    (void)frustumPlanes;
    if (mpOccluder) mpOccluder->update(*this);
}

// --- queries ---

bool iBgObject::isInQueryRange(const Vec3* point) const {
    if (mLayer != LAYER_ACTION || hasState(STATE_NO_COLLISION)) return false;
    // A missing or non-finite point means no distance limit. updateCollision passes null to ask
    // about layer and state alone.
    if (!point || !isFinite(*point)) return true;
    // 1.7320508 is the square root of 3, which turns a cube's half side into its half diagonal. A
    // half extent of 100 therefore takes 173.2 off the distance before it is compared with
    // kQueryRange.
    const float reach = Vec3::length(*point - mPosition) - 1.7320508f * maxComponent(getHalfExtents());
    return reach <= kQueryRange;
}

bool iBgObject::isNearQuery(const Vec3& position, const Vec3& queryOrigin, float range) const {
    // A range of zero or less means unlimited.
    if (range <= 0.0f) return true;
    // The length of the half extents is the radius of a sphere around the box: 30, 40 and 0 give
    // 50, so a range of 100 accepts an origin up to 150 away.
    return Vec3::length(getHalfExtents()) + range >= Vec3::length(queryOrigin - position);
}

// --- dynamic collision ---

void iBgObject::enumCollision(std::vector<Vec3>& vertices, std::vector<uint32_t>* triangles,
                              std::vector<uint32_t>* edges) const {
    // Objects off the action layer or with a mass give no vertices. enableCollision then finds
    // nothing to add and leaves the collision bits unset.
    if (mLayer != LAYER_ACTION || (mpPhysics && mpPhysics->hasMass())) return;
    enumCollisionInternal(vertices, triangles, edges);
}

namespace {

Vx::cResourceCollisionGrid* collisionGrid(const tBg* stage, uint8_t type) {
    if (!stage || type >= cBgArea::GRID_COUNT) return nullptr;
    const cBgArea* area = stage->getArea();
    // A grid the stage only borrows from its file stays as loaded: the next load of the stage
    // would otherwise meet this run's owners in it.
    return area ? area->getOwnedGrid(type) : nullptr;
}

}  // namespace

void iBgObject::enableCollision() {
    // Takes out an earlier entry first, so that a repeated call does not add the same owner twice.
    disableCollision();
    if (mCollisionType > cBgArea::GRID_DYNAMIC) return;
    // Kept per thread and reused, as in updateCollision: small objects switched on in the frame
    // loop allocate nothing once these have grown. A stage mesh's lists are not kept.
    constexpr size_t kKeptVertices = 4096;
    thread_local std::vector<Vec3> vertices;
    thread_local std::vector<uint32_t> triangles, edges;
    vertices.clear();
    triangles.clear();
    edges.clear();
    enumCollision(vertices, &triangles, &edges);
    // Remembered now because the vertex list may be emptied below before the result is used.
    const bool any = !vertices.empty();
    if (any && mpStage) {
        platform::ScopedLock lock(mpStage->getStageMutex());
        if (Vx::cResourceCollisionGrid* grid = collisionGrid(mpStage, mCollisionType))
            grid->addOwner(vertices, triangles, edges, static_cast<uint16_t>(mIndex), this);
    }
    if (vertices.capacity() > kKeptVertices) {
        vertices = {};
        triangles = {};
        edges = {};
    }
    if (!any) return;
    if (mpPhysics && mpPhysics->mpBody) {
        btRigidBody* body = mpPhysics->mpBody;
        // Clearing this flag makes Bullet resolve contacts against the body again.
        body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (Vx::sPhysics* physics = Vx::sPhysics::get()) physics->addWakePoint(mPosition);
    }
    setState(STATE_HAS_COLLISION | STATE_COLLISION_ON);
}

void iBgObject::disableCollision() {
    // Returns at once for an object that is already off, so enableCollision can call this without
    // asking.
    if (!hasState(STATE_COLLISION_ON)) return;
    if (mpStage) {
        platform::ScopedLock lock(mpStage->getStageMutex());
        if (Vx::cResourceCollisionGrid* grid = collisionGrid(mpStage, mCollisionType))
            grid->removeOwnerFromCells(static_cast<uint16_t>(mIndex), getCollisionAabb());
    }
    clearState(STATE_COLLISION_ON);
}

void iBgObject::updateCollision(const Vx::Matrix& previous, const Vec3& halfExtents) {
    // The optional allows the lock to be taken only with a stage and still be held to the end of
    // the method. enableCollision locks the same mutex again further down, so the mutex has to be
    // recursive.
    std::optional<platform::ScopedLock> lock;
    if (mpStage) lock.emplace(mpStage->getStageMutex());
    if (getType() == KIND_MODEL && mpStage && mpStage->getRendererManager())
        mpStage->getRendererManager()->addObject(this);
    if (!isInQueryRange(nullptr)) return;
    // An object not yet in the grid is entered with its full geometry, including the triangles and
    // edges that the refresh below does not pass.
    if (!hasState(STATE_COLLISION_ON)) {
        enableCollision();
        return;
    }
    Vx::Aabb box = getCollisionAabb();
    // The box is extended around the object's former centre as well, so that it covers the place
    // it left and not just where it is now. A half extent of 100 reaches 173.2 to each side.
    const Vec3 o = Vec3::transform(getLocalCenter(), previous);
    const Vec3 reach = halfExtents * 1.7320508f;
    const Vec3 ends[2] = {o - reach, o + reach};
    Vx::Aabb::extend(&box, ends, 2);
    // Moving objects refresh every frame: the vertex list is kept per thread and reused, so
    // a refresh allocates nothing once it has grown.
    thread_local std::vector<Vec3> vertices;
    vertices.clear();
    // Only the vertices are refreshed, so enumCollision must give them in the same number and
    // order as when enableCollision entered the triangles and edges.
    enumCollision(vertices, nullptr, nullptr);
    if (vertices.empty()) return;
    if (Vx::cResourceCollisionGrid* grid = collisionGrid(mpStage, mCollisionType))
        grid->updateOwner(vertices, static_cast<uint16_t>(mIndex), box);
}

// --- events and scroll limits ---

bool iBgObject::hitTestEvent(const cAttack& attack, EVENT_HIT_T& hit) {
    if (!isActive() || mLayer != LAYER_ACTION || !mpEventObject) return false;
    if (mpEventObject->mParamFlags & cEventObject::PARAM_FLAG_NO_HIT) return false;
    std::vector<iEventComponent*> accepting;
    for (const auto& component : mpEventObject->mComponents) {
        // The components are asked before the shape test: if none accepts the attack, the method
        // ends without touching hit.
        if (component->acceptsHit(attack)) accepting.push_back(component.get());
    }
    if (accepting.empty()) return false;
    // The attack's leading volume stands for where its attacker is.
    const auto& volumes = attack.getCollisions();
    const Vec3 origin = volumes.empty() ? Vec3() : volumes.front()->mPosition;
    // The tests run from left to right and stop at the first failure, so hit is handed to
    // addCollisionShape only when the object is in range and the attack may strike it.
    if (!isInQueryRange(&origin) || !attack.canHit(this) || !addCollisionShape(attack, &hit)) return false;
    hit.mpObject = this;
    // Only the components that accepted above are told, and hit.mpObject is already set for them.
    for (iEventComponent* component : accepting) component->onHit(attack, hit);
    // The object itself is struck where the attack's leading volume is, from that side.
    STRIKER_T striker;
    striker.mKind = attack.getOwnerKind() == cAttack::OWNER_CHARACTER ? STRIKER_T::KIND_CHARACTER : 0;
    striker.mId = attack.getOwnerId();
    // The direction runs from the attack toward the object's position, as a unit vector.
    const CONTACT_T contact{origin, Vec3::normalize(mPosition - origin)};
    onHit(&striker, &contact);
    return true;
}

void iBgObject::onActiveChanged(bool active) {
    if ((mAttribute & ATTR_SCROLL_LIMITS) == 0) return;
    // Without dynamic collision, a time of day or a checker the attributes give no reason for the
    // activity to vary, so such a scroll limit is not reported to the area.
    if ((mAttribute & (ATTR_DYNAMIC_COLLISION | ATTR_DAY | ATTR_NIGHT)) == 0 && mFlagCheckers.empty()) return;
    if (cBgArea* area = mpStage ? mpStage->getArea() : nullptr) area->onObjectActiveChanged(*this, active);
}
