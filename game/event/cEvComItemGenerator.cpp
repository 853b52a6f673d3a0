/*
 * Drops items at a random point on a circle around the event. A drop is either added straight to
 * the item database with a HUD notice, or made as pickup objects in the stage, as FLAG_ITEM_OBJECT
 * decides. Going out of view can trigger it through onVisible. The random numbers pass through one
 * replaceable function, first for the point and then for the items. A completed run can be
 * recorded under the event's hash.
 */
#include "event/cEvComItemGenerator.h"

#include <limits>

#include "character/sCharacter.h"
#include "combat/sItemObject.h"
#include "event/cEventObject.h"
#include "hud/sHud.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "math/ScalarMath.h"
#include "stage/iBgObject.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"
#include "system/cRandomPool.h"

namespace {

constexpr const char* kReadWho = "cEvComItemGenerator::readInternalChild";
// One full turn of a 32-bit phase in radians.
constexpr double kPhaseToRadians = 6.283185307179586 / 4294967296.0;
// Added to a phase, this turns the sine into a cosine, short of an exact quarter turn by one unit
// in 2^32.
constexpr uint32_t kQuarterTurn = 0x3FFFFFFFu;

float phaseSin(uint32_t phase) {
    // The phase as a signed angle in [-pi, pi) keeps the sine's argument small.
    return Vx::fastSinRadians(static_cast<float>(static_cast<int32_t>(phase) * kPhaseToRadians));
}

}  // namespace

// Fills the caller's request with exactly one item of count 1, dropping any items it held before.
// The item entry is added even when no database is there, with a null pointer in it.
PICKUP_REQUEST_T& makeItemObjectParam(PICKUP_REQUEST_T& out, uint32_t itemObjectKey, uint8_t category,
                                      uint32_t code) {
    out.mKey = itemObjectKey;
    out.mItems.clear();
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    PICKUP_REQUEST_T::ITEM_T item;
    item.mpDatabase = db ? db->getDatabase(category, code) : nullptr;
    item.mCount = 1;
    out.mItems.push_back(item);
    out.mKohaku = 0;
    return out;
}

std::unique_ptr<iEventComponent> cEvComItemGenerator::make(cEventObject& object) {
    return std::make_unique<cEvComItemGenerator>(&object);
}

cEvComItemGenerator::cEvComItemGenerator(cEventObject* object) : iEventComponent(object) {
    // A new generator holds one empty entry, which never drops anything.
    mItems.mEntries.emplace_back();
    mRandom.mInt = [](int32_t a, int32_t b) { return Vx::randomInt(a, b); };
}

// mCount is not taken over, so the copy does not inherit how many items this one has dropped. The
// random source is, so a replaced one carries on in the copy.
cEvComItemGenerator::cEvComItemGenerator(const cEvComItemGenerator& other)
    : iEventComponent(other),
      mFlags(other.mFlags),
      mMultiple(other.mMultiple),
      mOffset(other.mOffset),
      mRadius(other.mRadius),
      mItems(other.mItems),
      mRandom(other.mRandom) {}

std::unique_ptr<iEventComponent> cEvComItemGenerator::clone() const {
    return std::unique_ptr<iEventComponent>(new cEvComItemGenerator(*this));
}

// An emptied random source falls back to the shared pool.
int32_t cEvComItemGenerator::randomInt(int32_t a, int32_t b) const {
    return mRandom.mInt ? mRandom.mInt(a, b) : Vx::randomInt(a, b);
}

// Acts only on the call that reports the object as not visible; becoming visible drops nothing.
void cEvComItemGenerator::onVisible(bool visible) {
    if ((mFlags & FLAG_GENERATE_OBJECT_OFF) && !visible) generate();
}

// The point lies on the circle, not inside it, and always at z 0. With centre (10, 20) and radius
// 5, phase 0 gives a sine of 0 and a cosine of about 1, so the drop lands near (10, 25). Without
// an event the offset itself is the centre.
Vx::Vec3 cEvComItemGenerator::getDropPoint() {
    const Vx::Vec3 centre = mEventObject ? mEventObject->mAttachment.transformPoint(mOffset) : mOffset;
    const uint32_t phase = static_cast<uint32_t>(
        randomInt(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    const float s = phaseSin(phase);
    // The unsigned sum wraps at 2^32, which is one full turn, so no range check is needed.
    const float c = phaseSin(phase + kQuarterTurn);
    return Vx::Vec3(centre.x + s * mRadius, centre.y + c * mRadius, 0.0f);
}

void cEvComItemGenerator::generate() {
    const iBgObject* owner = mEventObject ? mEventObject->getBgObject() : nullptr;
    // An event with no stage object passes; one whose stage object lacks STATE_UPDATED drops
    // nothing and records nothing.
    if (owner && !owner->hasState(iBgObject::STATE_UPDATED)) return;
    const sCharacter* characters = sCharacter::get();
    if (!characters || !characters->getPlayer()) return;
    // Takes one random number before the item draws, even if nothing drops. Moving it would change
    // the results of a fixed random sequence.
    const Vx::Vec3 point = getDropPoint();
    sSpec* spec = sSpec::get();

    if (!(mFlags & FLAG_ITEM_OBJECT)) {
        if (const iDatabase* item = mItems.pick(randomInt(0, cEvComItemDropData::kDrawRange - 1))) {
            if (cSpecDb* db = spec ? spec->getDb() : nullptr) {
                cSpecDb::ITEM_ADD_T add;
                add.mpDatabase = item;
                // One draw decides the whole amount here: with mMultiple 3 the player gets three
                // of the same item. The pickup branch draws three times instead and may yield
                // different items or fewer.
                add.mCount = mMultiple;
                db->addItem(add);
            }
            mCount = static_cast<uint16_t>(mCount + mMultiple);
            if (::sHud* hud = ::sHud::get()) {
                ::sHud::SPAWN_ARGS_T args;
                args.mInts = {static_cast<int32_t>(item->getIconTexture())};
                args.mFloats = {point.x, point.y, 0.0f};
                hud->spawnInternal(Vx::hashString(cSpecDb::kDiscoveryScript), &args, kDiscoveryGroup, false);
            }
        }
    } else {
        sItemObject* pickups = sItemObject::get();
        for (uint8_t roll = 0; roll < mMultiple; ++roll) {
            const iDatabase* item = mItems.pick(randomInt(0, cEvComItemDropData::kDrawRange - 1));
            // A draw that hits nothing uses up its roll and the loop goes on.
            if (!item) continue;
            const cItemObjectDatabase* kind = pickups ? pickups->findDatabase(item->mCode) : nullptr;
            PICKUP_REQUEST_T request;
            // An item without a pickup kind of its own still makes a request, with key 0.
            makeItemObjectParam(request, kind ? kind->mKey : 0, item->getCategory(), item->mCode);
            tItemObject* pickup = pickups ? pickups->createItemObject(request, point) : nullptr;
            // A pickup that cannot be made ends the drop, once record included.
            if (!pickup) return;
            pickup->mAutoTime = kPickupLife;
            ++mCount;
        }
    }

    // Also reached when the draws chose no item, so an empty result uses up the one time as well.
    if ((mFlags & FLAG_GLOBAL_ONCE) && spec && mEventObject)
        spec->getEvent()->setOnce(mEventObject->mHash, 1);
}

// --- JSON ---------------------------------------------------------------------------------------

void cEvComItemGenerator::writeInternal(std::string& out, uint8_t indent) const {
    Vx::jsonWriteString(out, "Flag", Vx::flagsToString(mFlags, kFlagNames, 4), indent, ",");
    // A multiple of 1 and a zero offset or radius are left out. Reading leaves a field alone when
    // its member is absent, so these values come back only if the component being read into
    // already holds them.
    if (mMultiple != 1) Vx::jsonWriteString(out, "mMultiple", std::to_string(mMultiple), indent, ",");
    if (mOffset.x != 0.0f || mOffset.y != 0.0f || mOffset.z != 0.0f)
        Vx::jsonWriteVec3(out, "mOffset", mOffset, indent, ",");
    if (mRadius != 0.0f) Vx::jsonWriteFloat(out, "mRadius", mRadius, indent, ",");
    mItems.write(out, indent);
}

void cEvComItemGenerator::readInternalChild(const picojson::object& object) {
    std::string text;
    if (Vx::jsonGetString(text, object, "Flag"))
        mFlags = static_cast<uint8_t>(Vx::flagsFromString(text, kFlagNames, 4));
    int32_t multiple = 0;
    if (Vx::jsonGetS32(multiple, object, "mMultiple")) mMultiple = static_cast<uint8_t>(multiple);
    Vx::jsonGetVec3(mOffset, object, "mOffset");
    Vx::jsonGetFloat(mRadius, object, "mRadius");
    // An "Items" array replaces the list, including the empty entry the constructor put in.
    mItems.read(object, kReadWho);
}
