/*
 * Reads the parameter blocks of a shot from parsed JSON, writes them back as text, compares them,
 * and lets debug items step some movement values. Reading goes key by key through small helpers
 * into the fields. Where defaults matter, writing makes a fresh block as a baseline and sends the
 * fields through cLineWriter, which skips unchanged ones; a block then ends with one line that has
 * no comma and is written whatever its value. The missile, beam and laser blocks put their own
 * lines first and leave the shared keys and that last line to the movement base.
 */
#include "combat/cShotData.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"

// The position of a name is the number stored in Type, so "Beam" reads as 2. A new type goes at
// the end here and in the enum, with the size raised in both files.
const char* const cShotDataBasic::kTypeNames[6] = {"Vulcan", "Missile", "Beam", "Laser", "Option", "Shield"};
// The position gives the bit: "Move3D" is bit 0 and "Single", the last, is bit 18 or 0x40000.
// Reordering the names would change which bits existing texts set, without any error.
const char* const cShotDataBasic::kFlagNames[19] = {
    "Move3D",        "MovedMatrix",         "NoUpdateTarget",    "FloorFix",     "WallFix",
    "MoveGround",    "FieldDisable",        "ClipDisable",       "Power0Attack", "Pierce",
    "FinishPierce",  "DamageAllTeam",       "ReceiveDamage",     "EndAnmChange", "EndPlayerPlane",
    "EndEffectFade", "EndEffectDetachOnly", "CoordSoundDecayX2", "Single"};
// Not the type table of the basic block: "Laser" is 2 here but 3 there, so the two numbers must
// not be mixed.
const char* const cShotDataDraw::kTypeNames[3] = {"Rect", "Model", "Laser"};
// Relies on the extern declaration in the header. A const array at namespace scope would otherwise
// be private to this file and other users could not link to it.
const char* const kShotSpreadFNames[9] = {"Spawn_TimeLoop", "Spawn_TimeEnd",   "Spawn_HitEnd",
                                          "Spawn_FieldEnd", "Spawn_SousaiEnd", "Spawn_PlayerPlane",
                                          "RadiusHorizon",  "SousaiOwner",     "ScreenIn"};
// readEnum stores the position in DirType, so "Aim" gives 4. "Standard" at 0 is also the default,
// which the writer leaves out.
const char* const cShotDataSpread::kDirTypeNames[7] = {"Standard", "Up",     "Down",        "Front",
                                                       "Aim",      "Random", "SousaiObject"};

namespace {

// Integers are base-prefixed texts cut to the field's width.
template <class T>
void readInt(T& out, const picojson::object& object, const char* key) {
    // Uninitialised, so it may be used only after jsonGetS32 reports success; on failure the field
    // keeps what it had. The cast does not check the range: 300 read into a uint8_t becomes 44.
    int32_t value;
    if (Vx::jsonGetS32(value, object, key)) out = static_cast<T>(value);
}

void readBool(bool& out, const picojson::object& object, const char* key) {
    Vx::jsonGetBool(out, object, key);
}

// An absent flag word reads as the empty text: no bit.
template <size_t N>
uint32_t readFlags(const picojson::object& object, const char* key, const char* const (&names)[N]) {
    // The word is rebuilt from scratch, so bits that were set before the read do not survive it.
    std::string text;
    Vx::jsonGetString(text, object, key);
    return Vx::flagsFromString(text, names, N);
}

// Unknown names leave the value.
template <size_t N>
void readEnum(uint8_t& out, const picojson::object& object, const char* key, const char* const (&names)[N]) {
    std::string text;
    // The old value stays in two cases: the key is missing, or its text is not in the table.
    // readTypeName differs, as it overwrites the type either way.
    if (!Vx::jsonGetString(text, object, key)) return;
    const int32_t index = Vx::findStringIndex(text.c_str(), names, N);
    if (index >= 0) out = static_cast<uint8_t>(index);
}

// Matched against the empty text when absent, so absent and unknown give none.
template <size_t N>
uint8_t readTypeName(const picojson::object& object, const char* const (&names)[N]) {
    std::string text;
    Vx::jsonGetString(text, object, "Type");
    const int32_t index = Vx::findStringIndex(text.c_str(), names, N);
    // 255 equals kTypeNone of the basic and draw blocks and lies past the end of both tables, so
    // nameOrEmpty turns it back into an empty name.
    return index >= 0 ? static_cast<uint8_t>(index) : 255;
}

// A range is one text that holds both bounds. Splitting it is left to fromText, and without the
// key the bounds stay as they were.
template <class T>
void readRange(Vx::cRangeValue<T>& out, const picojson::object& object, const char* key) {
    std::string text;
    if (Vx::jsonGetString(text, object, key)) out.fromText(text);
}

// N is taken from the table itself. The test has to come before the index, because the 255 that
// marks no type would read far past a table of 3 or 6 names.
template <size_t N>
std::string nameOrEmpty(uint8_t value, const char* const (&names)[N]) {
    return value < N ? names[value] : "";
}

// Compares with no tolerance, so a float bound that moved by the smallest step counts as changed
// and is written.
template <class T>
bool sameRange(const Vx::cRangeValue<T>& a, const Vx::cRangeValue<T>& b) {
    return a.mMin == b.mMin && a.mMax == b.mMax;
}

// Writes the member lines that differ from a default-made block. Every line ends with ","
// (a block's last line is written by the block itself).
class cLineWriter {
public:
    // Keeps a reference to the text, so the string must outlive the writer. The blocks make their
    // writer as a local, and the lines land in the caller's string in call order.
    cLineWriter(std::string& out, uint8_t depth) : mOut(out), mDepth(depth) {}

    // A value equal to the base adds nothing, not even a comma. No line written here can therefore
    // be counted on to be the last of a block.
    void f32(const char* key, float value, float base) {
        if (value != base) Vx::jsonWriteFloat(mOut, key, value, mDepth, ",");
    }
    void u8(const char* key, uint8_t value, uint8_t base) {
        if (value != base) Vx::jsonWriteU8(mOut, key, value, mDepth, ",");
    }
    // No ending is passed here as it is to the other number writers; the comma is left to
    // jsonWriteS16.
    void s16(const char* key, int16_t value, int16_t base) {
        if (value != base) Vx::jsonWriteS16(mOut, key, value, mDepth);
    }
    // A bool goes out as the number 1 or 0, not as true or false.
    void boolean(const char* key, bool value, bool base) {
        if (value != base) Vx::jsonWriteU8(mOut, key, value ? 1 : 0, mDepth, ",");
    }
    void vec2(const char* key, const Vx::Vec2& value, const Vx::Vec2& base) {
        if (!(value == base)) Vx::jsonWriteVec2(mOut, key, value, mDepth, ",");
    }
    // One differing component is enough to write the whole vector: (0, 5, 0) against (0, 0, 0)
    // puts all three numbers in the text.
    void vec3(const char* key, const Vx::Vec3& value, const Vx::Vec3& base) {
        if (value.x != base.x || value.y != base.y || value.z != base.z)
            Vx::jsonWriteVec3(mOut, key, value, mDepth, ",");
    }
    template <class T>
    void range(const char* key, const Vx::cRangeValue<T>& value, const Vx::cRangeValue<T>& base) {
        if (!sameRange(value, base)) Vx::jsonWriteRange(mOut, key, value, mDepth, ",");
    }
    // Takes no base, because the empty reference is the one that is left out. The call is handed
    // the effect, pool and sound of the reference, not a date.
    void fx(const char* key, const FX_REF_T& value) {
        if (!value.isEmpty())
            Vx::jsonWriteDateTime(mOut, key, value.mEffect, value.mPool, value.mSound, mDepth);
    }
    template <size_t N>
    void flags(const char* key, uint32_t value, const char* const (&names)[N]) {
        // Mask of the bits that have a name: 19 names give 0x7FFFF and 9 give 0x1FF. The first
        // branch is needed because shifting a 32-bit value by 32 or more is undefined.
        constexpr uint32_t named = N >= 32 ? 0xFFFFFFFFu : (1u << N) - 1u;
        // Unnamed bits are dropped before the test. With 19 names, a word that holds bit 19 alone
        // writes no key and reads back as 0.
        if ((value & named) != 0)
            Vx::jsonWriteString(mOut, key, Vx::flagsToString(value & named, names, N), mDepth, ",");
    }
    template <size_t N>
    void enumeration(const char* key, uint8_t value, uint8_t base, const char* const (&names)[N]) {
        // The range test protects the index and also leaves out a number the table cannot name.
        if (value != base && value < N) Vx::jsonWriteString(mOut, key, names[value], mDepth, ",");
    }

private:
    std::string& mOut;
    uint8_t mDepth;
};

}  // namespace

// --- Basic ---

void cShotDataBasic::readJson(const picojson::object& o) {
    // Flag and Type are replaced on every read, even when their keys are missing, while a missing
    // integer leaves its field alone. Reading onto a used block can therefore mix old and new
    // values.
    Flag = readFlags(o, "Flag", kFlagNames);
    Type = readTypeName(o, kTypeNames);
    readInt(mLife, o, "mLife");
    readInt(mLifeRandom, o, "mLifeRandom");
    readInt(mHpMax, o, "mHpMax");
    readFxRef(mFxMuzzle, o, "mFxMuzzle");
    readFxRef(mFxCoord, o, "mFxCoord");
    readFxRef(mFxEnd, o, "mFxEnd");
    Vx::jsonGetVec2(mForceBegin, o, "mForceBegin");
    Vx::jsonGetVec2(mForceEnd, o, "mForceEnd");
}

void cShotDataBasic::writeJson(std::string& out, uint8_t depth) const {
    // A new block serves as the baseline. A field that equals its default is left out, and comes
    // back only because the block it is read into starts the same way.
    const cShotDataBasic d;
    cLineWriter w(out, depth);
    w.flags("Flag", Flag, kFlagNames);
    w.s16("mLife", mLife, d.mLife);
    w.s16("mLifeRandom", mLifeRandom, d.mLifeRandom);
    w.u8("mHpMax", mHpMax, d.mHpMax);
    w.fx("mFxMuzzle", mFxMuzzle);
    w.fx("mFxCoord", mFxCoord);
    w.fx("mFxEnd", mFxEnd);
    w.vec2("mForceBegin", mForceBegin, d.mForceBegin);
    w.vec2("mForceEnd", mForceEnd, d.mForceEnd);
    // A type without a name is written empty: it reads back as none.
    Vx::jsonWriteString(out, "Type", nameOrEmpty(Type, kTypeNames), depth, "");
}

// Covers the same fields as the reader and the writer, so a new field has to be added in all three
// places.
bool cShotDataBasic::operator==(const cShotDataBasic& o) const {
    return Flag == o.Flag && Type == o.Type && mLife == o.mLife && mLifeRandom == o.mLifeRandom &&
           mHpMax == o.mHpMax && mFxMuzzle == o.mFxMuzzle && mFxCoord == o.mFxCoord && mFxEnd == o.mFxEnd &&
           mForceBegin == o.mForceBegin && mForceEnd == o.mForceEnd;
}

// --- Move ---

cShotDataMove::cShotDataMove(iInternalDataOwner* owner) : iInternalData(owner) {
    // The default sphere has radius 10, which is also the preset mMaxRadius. Nothing is recomputed
    // here, so the two defaults must change together.
    Collisions.emplace_back();
}

void cShotDataMove::updateMaxRadius() {
    // Starts from 0, so an empty list gives 0 and a negative radius never counts: 10, 25 and 5
    // give 25, a lone -3 gives 0. Just mRadius takes part, not mRadiusAdd or the offset.
    mMaxRadius = 0.0f;
    for (const COLLISION_T& sphere : Collisions) mMaxRadius = std::max(mMaxRadius, sphere.mRadius);
}

void cShotDataMove::readMoveKeys(const picojson::object& o) {
    Vx::jsonGetFloat(mSpeed, o, "mSpeed");
    Vx::jsonGetFloat(mAccel, o, "mAccel");
    readInt(mShiftAccelTime, o, "mShiftAccelTime");
    Vx::jsonGetFloat(mShiftAccel, o, "mShiftAccel");
    readRange(mLimitSpeed, o, "mLimitSpeed");
    Vx::jsonGetFloat(mRise, o, "mRise");
    Vx::jsonGetFloat(mGravity, o, "mGravity");
    readInt(mAimAngle, o, "mAimAngle");
    readRange(mAngleOffset, o, "mAngleOffset");
    Vx::jsonGetVec3(mBoundingCenter, o, "mBoundingCenter");
    Vx::jsonGetVec2(mBoundingSize, o, "mBoundingSize");
    readInt(mFieldHitCount, o, "mFieldHitCount");
    Vx::jsonGetFloat(mFieldReflect, o, "mFieldReflect");
    Vx::jsonGetFloat(mAttackSpeed, o, "mAttackSpeed");
    // Cleared even when the key is missing, unlike the integers above. A block read without
    // "Collisions" has no sphere at all, not the default one from the constructor, so the writer
    // has to put even a default sphere into the text.
    Collisions.clear();
    if (const picojson::value* list = Vx::jsonFind(o, "Collisions")) {
        for (const picojson::value& item : Vx::jsonGetArray(*list)) {
            // Checked before get, which requires the type to match; this way the error names the
            // key.
            if (!item.is<picojson::object>())
                throw std::runtime_error("type mismatch: a member of \"Collisions\" is not an object");
            const picojson::object& sphere = item.get<picojson::object>();
            // Each sphere starts with the defaults of COLLISION_T, and the keys then overwrite
            // them. The reference is good only until the next emplace_back, which may move the
            // whole list.
            COLLISION_T& c = Collisions.emplace_back();
            Vx::jsonGetFloat(c.mRadius, sphere, "mRadius");
            Vx::jsonGetVec3(c.mOffset, sphere, "mOffset");
            Vx::jsonGetFloat(c.mRadiusAdd, sphere, "mRadiusAdd");
        }
    }
    // Has to follow the loop, or the stored radius would still belong to the list that was just
    // cleared.
    updateMaxRadius();
}

// The plain block has no keys beyond the shared ones. The derived blocks override this and call
// readMoveKeys themselves.
void cShotDataMove::readJson(const picojson::object& o) {
    readMoveKeys(o);
}

void cShotDataMove::writeMoveLines(std::string& out, uint8_t depth) const {
    // The plain movement block is the baseline even when a missile, beam or laser is written. They
    // inherit its constructor and change none of the shared defaults, so one baseline serves them
    // all.
    const cShotDataMove d;
    cLineWriter w(out, depth);
    w.f32("mSpeed", mSpeed, d.mSpeed);
    w.f32("mAccel", mAccel, d.mAccel);
    w.range("mLimitSpeed", mLimitSpeed, d.mLimitSpeed);
    w.s16("mShiftAccelTime", mShiftAccelTime, d.mShiftAccelTime);
    w.f32("mShiftAccel", mShiftAccel, d.mShiftAccel);
    w.f32("mRise", mRise, d.mRise);
    w.f32("mGravity", mGravity, d.mGravity);
    w.u8("mAimAngle", mAimAngle, d.mAimAngle);
    w.range("mAngleOffset", mAngleOffset, d.mAngleOffset);
    w.vec3("mBoundingCenter", mBoundingCenter, d.mBoundingCenter);
    w.vec2("mBoundingSize", mBoundingSize, d.mBoundingSize);
    w.u8("mFieldHitCount", mFieldHitCount, d.mFieldHitCount);
    w.f32("mFieldReflect", mFieldReflect, d.mFieldReflect);
    w.f32("mAttackSpeed", mAttackSpeed, d.mAttackSpeed);
    // Spheres too small to hit are left out of the text; the list itself stays as it is,
    // because live shots index it by their hit segments.
    std::vector<const COLLISION_T*> written;
    // Filtered into a list first, since the loop below must know which entry is the last one
    // written: radii 10, 0 and 5 leave two entries, ending with the 5. The test is negated, so a
    // NaN radius, which is not less than anything, is kept. The pointers stay valid because this
    // method does not change Collisions.
    for (const COLLISION_T& sphere : Collisions) {
        if (!(sphere.mRadius < kMinWrittenRadius)) written.push_back(&sphere);
    }
    // With nothing to write the key is left out, which reads back as an empty list with a largest
    // radius of 0.
    if (!written.empty()) {
        // The scope objects live to the end of their blocks: an item ends with its turn of the
        // loop, the list with this block. The final "_e" line must stay outside, or it would land
        // in the list.
        Vx::cJsonWriteScopeSqBrace list(out, "Collisions", depth);
        const uint8_t inner = static_cast<uint8_t>(depth + 2);
        for (size_t i = 0; i < written.size(); ++i) {
            // Items sit one level below the list and their members one below that: a list at depth
            // 2 has items at 3 and members at 4. The last argument is true for the final entry, i
            // = 1 of two.
            Vx::cJsonWriteScopeBrace item(out, static_cast<uint8_t>(depth + 1), i + 1 == written.size());
            // Within an item the three keys are written whatever their values, so the last one can
            // safely be the one without a comma.
            Vx::jsonWriteFloat(out, "mRadius", written[i]->mRadius, inner, ",");
            Vx::jsonWriteVec3(out, "mOffset", written[i]->mOffset, inner, ",");
            Vx::jsonWriteFloat(out, "mRadiusAdd", written[i]->mRadiusAdd, inner, "");
        }
    }
    // The lines above are all optional, so this constant member is there to end the block without
    // a comma. readMoveKeys does not look it up.
    Vx::jsonWriteString(out, "_e", "0", depth, "");
}

void cShotDataMove::writeJson(std::string& out, uint8_t depth) const {
    writeMoveLines(out, depth);
}

// The lists are compared in order and include spheres too small to be written, so a block with
// such a sphere does not equal its own text read back. Two equal lists still compare as different
// if one block's mMaxRadius was not refreshed after an edit.
bool cShotDataMove::operator==(const cShotDataMove& o) const {
    return mSpeed == o.mSpeed && mAccel == o.mAccel && mShiftAccelTime == o.mShiftAccelTime &&
           mShiftAccel == o.mShiftAccel && sameRange(mLimitSpeed, o.mLimitSpeed) && mRise == o.mRise &&
           mGravity == o.mGravity && mAimAngle == o.mAimAngle && sameRange(mAngleOffset, o.mAngleOffset) &&
           Collisions == o.Collisions && mBoundingCenter == o.mBoundingCenter &&
           mBoundingSize == o.mBoundingSize && mFieldHitCount == o.mFieldHitCount &&
           mFieldReflect == o.mFieldReflect && mAttackSpeed == o.mAttackSpeed && mMaxRadius == o.mMaxRadius;
}

// --- Missile ---

void cShotDataMoveMissile::readJson(const picojson::object& o) {
    Vx::jsonGetFloat(mHomingTurn, o, "mHomingTurn");
    readInt(mHomingAngle, o, "mHomingAngle");
    Vx::jsonGetFloat(mStrongHomingRadius, o, "mStrongHomingRadius");
    readInt(mHomingTimeBegin, o, "mHomingTimeBegin");
    readInt(mHomingTimeEnd, o, "mHomingTimeEnd");
    readInt(mAllroundHomingBegin, o, "mAllroundHomingBegin");
    readInt(mAllroundHomingEnd, o, "mAllroundHomingEnd");
    // Takes the shared keys from the same object: missile and movement keys lie side by side, not
    // in a nested block.
    readMoveKeys(o);
}

void cShotDataMoveMissile::writeJson(std::string& out, uint8_t depth) const {
    const cShotDataMoveMissile d;
    cLineWriter w(out, depth);
    w.f32("mHomingTurn", mHomingTurn, d.mHomingTurn);
    w.u8("mHomingAngle", mHomingAngle, d.mHomingAngle);
    w.f32("mStrongHomingRadius", mStrongHomingRadius, d.mStrongHomingRadius);
    w.s16("mHomingTimeBegin", mHomingTimeBegin, d.mHomingTimeBegin);
    w.s16("mHomingTimeEnd", mHomingTimeEnd, d.mHomingTimeEnd);
    w.s16("mAllroundHomingBegin", mAllroundHomingBegin, d.mAllroundHomingBegin);
    w.s16("mAllroundHomingEnd", mAllroundHomingEnd, d.mAllroundHomingEnd);
    // Must come last, because it ends with the line that has no comma. A missile line after it
    // would break the JSON.
    writeMoveLines(out, depth);
}

// Hides the operator of the base, so that one is called by name. It is not virtual: through
// cShotDataMove references just the shared part is compared.
bool cShotDataMoveMissile::operator==(const cShotDataMoveMissile& o) const {
    return cShotDataMove::operator==(o) && mHomingTurn == o.mHomingTurn && mHomingAngle == o.mHomingAngle &&
           mStrongHomingRadius == o.mStrongHomingRadius && mHomingTimeBegin == o.mHomingTimeBegin &&
           mHomingTimeEnd == o.mHomingTimeEnd && mAllroundHomingBegin == o.mAllroundHomingBegin &&
           mAllroundHomingEnd == o.mAllroundHomingEnd;
}

void cShotDataMoveMissile::addDebugMenu(std::vector<uint32_t>& items) {
    // Counts from the first id to the last, so it depends on the ids being consecutive. An id
    // placed elsewhere would need a push_back of its own.
    for (uint32_t id = kItemHomingTurn; id <= kItemAllroundHomingEnd; ++id) items.push_back(id);
}

namespace {

int16_t stepAtLeast(int16_t value, int32_t step, int32_t floor) {
    // The sum is made in 32 bits and limited before the cast: 32760 plus 10 gives 32767, where a
    // bare cast would wrap to -32766. At the other end, 30 minus 40 with a floor of 0 gives 0.
    return static_cast<int16_t>(std::clamp(value + step, floor, 32767));
}

// The two overloads keep the argument in step with the pattern: %f needs a double and %d an int,
// and a mismatch in variable arguments is undefined. snprintf cuts a longer text to 63 characters
// and still ends it.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof(text), pattern, value);
    return text;
}

std::string format(const char* pattern, int value) {
    char text[64];
    std::snprintf(text, sizeof(text), pattern, value);
    return text;
}

}  // namespace

// Returns true when the id belongs to a missile field, even if a limit left the value as it was,
// and false for any other id.
bool cShotDataMoveMissile::applyDebugEdit(uint32_t item, int32_t step) {
    switch (item) {
        case kItemHomingTurn:
            // One step is 0.01, the last digit that getDebugValueText shows: 0.10 with 5 steps is
            // shown as 0.15.
            mHomingTurn += static_cast<float>(step) * 0.01f;
            return true;
        case kItemHomingAngle:
            // Limited as an int before the cast: 45 plus 300 is 345 and is held at 180, where a
            // bare cast would wrap to 89.
            mHomingAngle = static_cast<uint8_t>(std::clamp(mHomingAngle + step, 0, 180));
            return true;
        case kItemStrongHomingRadius:
            // Moves in whole units and stops at 0, so 3 with a step of -5 gives 0.
            mStrongHomingRadius = std::max(0.0f, mStrongHomingRadius + static_cast<float>(step));
            return true;
        case kItemHomingTimeBegin:
            mHomingTimeBegin = stepAtLeast(mHomingTimeBegin, step, 0);
            return true;
        case kItemHomingTimeEnd:
            // The end times may go down to -1, the default of mHomingTimeEnd, while the begin
            // times stop at 0.
            mHomingTimeEnd = stepAtLeast(mHomingTimeEnd, step, -1);
            return true;
        case kItemAllroundHomingBegin:
            mAllroundHomingBegin = stepAtLeast(mAllroundHomingBegin, step, 0);
            return true;
        case kItemAllroundHomingEnd:
            mAllroundHomingEnd = stepAtLeast(mAllroundHomingEnd, step, -1);
            return true;
        default:
            return false;
    }
}

// The cases mirror applyDebugEdit, so a new item needs one in both, and a smaller step size needs
// more decimals here to be visible. An unknown id gives an empty text.
std::string cShotDataMoveMissile::getDebugValueText(uint32_t item) const {
    switch (item) {
        case kItemHomingTurn:
            return format("HomingTurn : %0.2f\n", static_cast<double>(mHomingTurn));
        case kItemHomingAngle:
            return format("HomingAngle : %d\n", static_cast<int>(mHomingAngle));
        case kItemStrongHomingRadius:
            return format("StrongHomingRadius : %0.0f\n", static_cast<double>(mStrongHomingRadius));
        case kItemHomingTimeBegin:
            return format("HomingTimeBegin : %d\n", static_cast<int>(mHomingTimeBegin));
        case kItemHomingTimeEnd:
            return format("HomingTimeEnd : %d\n", static_cast<int>(mHomingTimeEnd));
        case kItemAllroundHomingBegin:
            return format("AllroundHomingBegin : %d\n", static_cast<int>(mAllroundHomingBegin));
        case kItemAllroundHomingEnd:
            return format("AllroundHomingEnd : %d\n", static_cast<int>(mAllroundHomingEnd));
        default:
            return {};
    }
}

// --- Beam ---

void cShotDataMoveBeam::readJson(const picojson::object& o) {
    Vx::jsonGetFloat(mCollisionLength, o, "mCollisionLength");
    readMoveKeys(o);
}

void cShotDataMoveBeam::writeJson(std::string& out, uint8_t depth) const {
    // Goes straight to the text instead of through cLineWriter, so the length is written even at
    // its default of 10.
    Vx::jsonWriteFloat(out, "mCollisionLength", mCollisionLength, depth, ",");
    writeMoveLines(out, depth);
}

void cShotDataMoveBeam::addDebugMenu(std::vector<uint32_t>& items) {
    items.push_back(kItemCollisionLength);
}

bool cShotDataMoveBeam::applyDebugEdit(uint32_t item, int32_t step) {
    if (item != kItemCollisionLength) return false;
    // One step is 0.1, matching the one decimal of the debug text: 10.0 with -3 steps is shown as
    // 9.7.
    mCollisionLength += static_cast<float>(step) * 0.1f;
    return true;
}

std::string cShotDataMoveBeam::getDebugValueText(uint32_t item) const {
    if (item != kItemCollisionLength) return {};
    return format("CollisionLength : %0.1f\n", static_cast<double>(mCollisionLength));
}

// --- Laser ---

void cShotDataMoveLaser::readJson(const picojson::object& o) {
    Vx::jsonGetFloat(mLengthMax, o, "mLengthMax");
    readMoveKeys(o);
}

void cShotDataMoveLaser::writeJson(std::string& out, uint8_t depth) const {
    // Written whatever its value, 0 included, and ahead of the shared lines for the same reason as
    // in the missile block.
    Vx::jsonWriteFloat(out, "mLengthMax", mLengthMax, depth, ",");
    writeMoveLines(out, depth);
}

void cShotDataMoveLaser::addDebugMenu(std::vector<uint32_t>& items) {
    items.push_back(kItemLengthMax);
}

bool cShotDataMoveLaser::applyDebugEdit(uint32_t item, int32_t step) {
    if (item != kItemLengthMax) return false;
    // Moves in whole units and stops at 0: 2.5 with a step of -4 gives 0.
    mLengthMax = std::max(0.0f, mLengthMax + static_cast<float>(step));
    return true;
}

std::string cShotDataMoveLaser::getDebugValueText(uint32_t item) const {
    if (item != kItemLengthMax) return {};
    // The steps are whole, but a length read from text can hold a fraction, which the one decimal
    // shows.
    return format("LengthMax : %0.1f\n", static_cast<double>(mLengthMax));
}

// --- Draw ---

uint8_t cShotDataDraw::typeFromName(const std::string& name) {
    // The count is given by hand and must follow the size of kTypeNames. The result is the number
    // readTypeName would store, but for a text the caller already holds and without needing a
    // block.
    const int32_t index = Vx::findStringIndex(name.c_str(), kTypeNames, 3);
    return index >= 0 ? static_cast<uint8_t>(index) : kTypeNone;
}

void cShotDataDraw::readJson(const picojson::object& o) {
    // Overwrites the type given to the constructor. An object without "Type" leaves the block with
    // no type, and that holds for a model block too, since its reader calls this first.
    Type = readTypeName(o, kTypeNames);
}

void cShotDataDraw::writeType(std::string& out, uint8_t depth) const {
    Vx::jsonWriteString(out, "Type", nameOrEmpty(Type, kTypeNames), depth, "");
}

void cShotDataDraw::writeJson(std::string& out, uint8_t depth) const {
    writeType(out, depth);
}

void cShotDataDrawModel::readJson(const picojson::object& o) {
    cShotDataDraw::readJson(o);
    Vx::jsonGetString(mPath, o, "mPath");
    readBool(mbPathRelative, o, "mbPathRelative");
    Vx::jsonGetVec3(mTranslate, o, "mTranslate");
    Vx::jsonGetVec3(mRotate, o, "mRotate");
    Vx::jsonGetVec3(mScale, o, "mScale");
    readInt(mRandomRotate, o, "mRandomRotate");
    Vx::jsonGetVec3(mAddRotate, o, "mAddRotate");
    if (const picojson::value* member = Vx::jsonFind(o, "ColorFade")) {
        const picojson::array& list = Vx::jsonGetArray(*member);
        // The list must hold at least one object and just the first element is used; further ones
        // are ignored. empty is tested first because front on an empty array is undefined.
        if (list.empty() || !list.front().is<picojson::object>())
            throw std::runtime_error(
                "type mismatch: \"ColorFade\" is not an array that starts with an object");
        ColorFade.read(list.front().get<picojson::object>());
    }
}

void cShotDataDrawModel::writeJson(std::string& out, uint8_t depth) const {
    const cShotDataDrawModel d;
    cLineWriter w(out, depth);
    // The path and its relative mark are written even at their defaults, unlike the vectors below.
    Vx::jsonWriteString(out, "mPath", mPath, depth, ",");
    Vx::jsonWriteU8(out, "mbPathRelative", mbPathRelative ? 1 : 0, depth, ",");
    w.vec3("mTranslate", mTranslate, d.mTranslate);
    w.vec3("mRotate", mRotate, d.mRotate);
    w.vec3("mScale", mScale, d.mScale);
    w.u8("mRandomRotate", mRandomRotate, d.mRandomRotate);
    w.vec3("mAddRotate", mAddRotate, d.mAddRotate);
    // Written whenever anything of the fade differs, times included.
    if (!ColorFade.isDefault()) {
        // The scope object ends with this block, so the fade is closed before writeType adds the
        // last line of the outer object.
        Vx::cJsonWriteScope scope(out, "ColorFade", depth);
        const uint8_t inner = static_cast<uint8_t>(depth + 1);
        cModelColorFadeData::writeColorSet(ColorFade.mBegin, out, "Begin", inner);
        cModelColorFadeData::writeColorSet(ColorFade.mEnd, out, "End", inner);
        // A time of 0 is left out, so neither time is sure to be the last line; the end member
        // below closes the object in their place.
        if (ColorFade.mFadeTime != 0.0f)
            Vx::jsonWriteFloat(out, "mFadeTime", ColorFade.mFadeTime, inner, ",");
        if (ColorFade.mLoopTime != 0.0f)
            Vx::jsonWriteFloat(out, "mLoopTime", ColorFade.mLoopTime, inner, ",");
        Vx::jsonWriteEndMember(out, inner);
    }
    writeType(out, depth);
}

// Type takes part, so a model block that was read without its type name differs from a new one.
bool cShotDataDrawModel::operator==(const cShotDataDrawModel& o) const {
    return Type == o.Type && mPath == o.mPath && mbPathRelative == o.mbPathRelative &&
           mTranslate == o.mTranslate && mRotate == o.mRotate && mScale == o.mScale &&
           mRandomRotate == o.mRandomRotate && mAddRotate == o.mAddRotate && ColorFade == o.ColorFade;
}

// --- Spread ---

void cShotDataSpread::readJson(const picojson::object& o) {
    // Reading leaves mFlag alone: the block's number comes from the constructor and is not among
    // the keys.
    SpreadF = readFlags(o, "SpreadF", kShotSpreadFNames);
    Vx::jsonGetString(mResourceName, o, "mResourceName");
    readInt(mGenerate, o, "mGenerate");
    readInt(mTime, o, "mTime");
    Vx::jsonGetFloat(mRadius, o, "mRadius");
    readInt(mRadiusRandom, o, "mRadiusRandom");
    readEnum(DirType, o, "DirType", kDirTypeNames);
    Vx::jsonGetVec3(mPosition, o, "mPosition");
    readInt(mAngle, o, "mAngle");
    Vx::jsonGetFloat(mAngleAdd, o, "mAngleAdd");
    readInt(mAngleRandom, o, "mAngleRandom");
    readInt(mAttachAxis, o, "mAttachAxis");
    Vx::jsonGetVec3(mAttachOffset, o, "mAttachOffset");
    readFxRef(mFxBegin, o, "mFxBegin");
}

void cShotDataSpread::writeJson(std::string& out, uint8_t depth) const {
    const cShotDataSpread d;
    cLineWriter w(out, depth);
    w.flags("SpreadF", SpreadF, kShotSpreadFNames);
    w.u8("mGenerate", mGenerate, d.mGenerate);
    w.s16("mTime", mTime, d.mTime);
    w.f32("mRadius", mRadius, d.mRadius);
    w.u8("mRadiusRandom", mRadiusRandom, d.mRadiusRandom);
    // Left out for 0 and for a number past the table; a new block then keeps "Standard" in both
    // cases.
    w.enumeration("DirType", DirType, d.DirType, kDirTypeNames);
    w.vec3("mPosition", mPosition, d.mPosition);
    w.s16("mAngle", mAngle, d.mAngle);
    w.f32("mAngleAdd", mAngleAdd, d.mAngleAdd);
    w.u8("mAngleRandom", mAngleRandom, d.mAngleRandom);
    w.u8("mAttachAxis", mAttachAxis, d.mAttachAxis);
    w.vec3("mAttachOffset", mAttachOffset, d.mAttachOffset);
    w.fx("mFxBegin", mFxBegin);
    // Holds the closing place, so it is written even when empty, and a new member has to go above
    // it.
    Vx::jsonWriteString(out, "mResourceName", mResourceName, depth, "");
}

// mFlag holds the block's number, so blocks 0 and 1 are unequal even when all their settings
// match.
bool cShotDataSpread::operator==(const cShotDataSpread& o) const {
    return mFlag == o.mFlag && SpreadF == o.SpreadF && mResourceName == o.mResourceName &&
           mGenerate == o.mGenerate && mTime == o.mTime && mRadius == o.mRadius &&
           mRadiusRandom == o.mRadiusRandom && DirType == o.DirType && mPosition == o.mPosition &&
           mAngle == o.mAngle && mAngleAdd == o.mAngleAdd && mAngleRandom == o.mAngleRandom &&
           mAttachAxis == o.mAttachAxis && mAttachOffset == o.mAttachOffset && mFxBegin == o.mFxBegin;
}

// --- Script ---

void cShotDataScript::readJson(const picojson::object& o) {
    Vx::jsonGetString(mPath, o, "mPath");
}

void cShotDataScript::writeJson(std::string& out, uint8_t depth) const {
    Vx::jsonWriteString(out, "mPath", mPath, depth, ",");
    // Ends the object as in the movement block, which is why mPath above can keep its comma.
    Vx::jsonWriteString(out, "_e", "0", depth, "");
}

// --- Physics ---

void cShotDataPhysics::readJson(const picojson::object& o) {
    std::string text;
    // Unlike in the basic and draw blocks, a missing key keeps the current type. A text other than
    // "Rock" gives none.
    if (Vx::jsonGetString(text, o, "Type")) Type = text == "Rock" ? TYPE_ROCK : kTypeNone;
    Vx::jsonGetVec3(mSize, o, "mSize");
    Vx::jsonGetFloat(mRestitution, o, "mRestitution");
    Vx::jsonGetFloat(mFriction, o, "mFriction");
    Vx::jsonGetFloat(mMass, o, "mMass");
    Vx::jsonGetFloat(mGravity, o, "mGravity");
    Vx::jsonGetFloat(mDampingLinear, o, "mDampingLinear");
    Vx::jsonGetFloat(mDampingAngle, o, "mDampingAngle");
    readInt(mEnableAxis, o, "mEnableAxis");
}

void cShotDataPhysics::writeJson(std::string& out, uint8_t depth) const {
    const cShotDataPhysics d;
    cLineWriter w(out, depth);
    w.vec3("mSize", mSize, d.mSize);
    w.f32("mRestitution", mRestitution, d.mRestitution);
    w.f32("mFriction", mFriction, d.mFriction);
    w.f32("mMass", mMass, d.mMass);
    w.f32("mGravity", mGravity, d.mGravity);
    w.f32("mDampingLinear", mDampingLinear, d.mDampingLinear);
    w.f32("mDampingAngle", mDampingAngle, d.mDampingAngle);
    w.u8("mEnableAxis", mEnableAxis, d.mEnableAxis);
    // No type is written as an empty name instead of being left out, because without the key a new
    // block would stay a rock.
    Vx::jsonWriteString(out, "Type", Type == TYPE_ROCK ? "Rock" : "", depth, "");
}

bool cShotDataPhysics::operator==(const cShotDataPhysics& o) const {
    return Type == o.Type && mSize == o.mSize && mRestitution == o.mRestitution && mFriction == o.mFriction &&
           mMass == o.mMass && mGravity == o.mGravity && mDampingLinear == o.mDampingLinear &&
           mDampingAngle == o.mDampingAngle && mEnableAxis == o.mEnableAxis;
}

// --- Debris ---

void cShotDataDebris::readJson(const picojson::object& o) {
    // Uses the same table as the spread block, so a name stands for the same bit in both:
    // "Spawn_HitEnd" is bit 2, value 4.
    SpreadF = readFlags(o, "SpreadF", kShotSpreadFNames);
    Vx::jsonGetString(mPath, o, "mPath");
    readBool(mbPathRelative, o, "mbPathRelative");
    Vx::jsonGetVec3(mSize, o, "mSize");
    Vx::jsonGetFloat(mMass, o, "mMass");
    readRange(mSpawnCount, o, "mSpawnCount");
    Vx::jsonGetVec3(mSpawnPosition, o, "mSpawnPosition");
    readRange(mSpawnRadius, o, "mSpawnRadius");
    readRange(mSpawnForce, o, "mSpawnForce");
    Vx::jsonGetFloat(mSpawnTorqueScale, o, "mSpawnTorqueScale");
    readRange(mSpawnScale, o, "mSpawnScale");
    readInt(mEraseTime, o, "mEraseTime");
    readBool(mbNoClipSide, o, "mbNoClipSide");
}

void cShotDataDebris::writeJson(std::string& out, uint8_t depth) const {
    const cShotDataDebris d;
    cLineWriter w(out, depth);
    w.flags("SpreadF", SpreadF, kShotSpreadFNames);
    // Left out while true, which is the default, though the model block writes its member of this
    // name every time.
    w.boolean("mbPathRelative", mbPathRelative, d.mbPathRelative);
    w.vec3("mSize", mSize, d.mSize);
    w.f32("mMass", mMass, d.mMass);
    // A change to either bound writes both: 8 to 15 against the default 8 to 12 puts the whole
    // range in the text.
    w.range("mSpawnCount", mSpawnCount, d.mSpawnCount);
    w.vec3("mSpawnPosition", mSpawnPosition, d.mSpawnPosition);
    w.range("mSpawnRadius", mSpawnRadius, d.mSpawnRadius);
    w.range("mSpawnForce", mSpawnForce, d.mSpawnForce);
    w.f32("mSpawnTorqueScale", mSpawnTorqueScale, d.mSpawnTorqueScale);
    w.range("mSpawnScale", mSpawnScale, d.mSpawnScale);
    w.s16("mEraseTime", mEraseTime, d.mEraseTime);
    w.boolean("mbNoClipSide", mbNoClipSide, d.mbNoClipSide);
    // The path takes the closing place here, so it goes last and is written even when empty.
    Vx::jsonWriteString(out, "mPath", mPath, depth, "");
}

// Floats are compared exactly, so a value that lost digits on its way through the text would no
// longer match.
bool cShotDataDebris::operator==(const cShotDataDebris& o) const {
    return SpreadF == o.SpreadF && mPath == o.mPath && mbPathRelative == o.mbPathRelative &&
           mSize == o.mSize && mMass == o.mMass && sameRange(mSpawnCount, o.mSpawnCount) &&
           mSpawnPosition == o.mSpawnPosition && sameRange(mSpawnRadius, o.mSpawnRadius) &&
           sameRange(mSpawnForce, o.mSpawnForce) && mSpawnTorqueScale == o.mSpawnTorqueScale &&
           sameRange(mSpawnScale, o.mSpawnScale) && mEraseTime == o.mEraseTime &&
           mbNoClipSide == o.mbNoClipSide;
}
