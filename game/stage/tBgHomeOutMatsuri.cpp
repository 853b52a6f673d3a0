/*
 * Bobs and turns the stage's paper lanterns. Loading reads the motion values, then collects the
 * model objects whose path hash matches a lantern model, keeping for each its resting height and a
 * random phase. Every update advances the phases and rewrites height and yaw from them for the
 * lanterns that can be seen or cast a visible shadow. The motion values sit in one file-level
 * object shared by all instances, while the lantern list belongs to the stage and only borrows its
 * object pointers from the base stage.
 */
#include "stage/tBgHomeOutMatsuri.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "file/cJsonUtil.h"
#include "stage/iBgObject.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/cRandomPool.h"
#include "system/sConfig.h"
#include "system/sLogger.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

tBgHomeOutMatsuri::LANTERN_MOTION_T gMotion;

}  // namespace

const std::array<const char*, tBgHomeOutMatsuri::kLanternModelCount> tBgHomeOutMatsuri::kLanternModels = {
    "Model/Bg/Unique/Mura_Matsuri/Lantern_Cyl_B/Lantern_Cyl_B.zkmdl",
    "Model/Bg/Unique/Mura_Matsuri/Lantern_Cyl_G/Lantern_Cyl_G.zkmdl",
    "Model/Bg/Unique/Mura_Matsuri/Lantern_Cyl_P/Lantern_Cyl_P.zkmdl",
    "Model/Bg/Unique/Mura_Matsuri/Lantern_Cyl_R/Lantern_Cyl_R.zkmdl",
    "Model/Bg/Unique/Mura_Matsuri/Lantern_Cyl_Y/Lantern_Cyl_Y.zkmdl",
    "Model/Bg/Unique/Mura_Matsuri/Lantern_Sph_B/Lantern_Sph_B.zkmdl",
    "Model/Bg/Unique/Mura_Matsuri/Lantern_Sph_G/Lantern_Sph_G.zkmdl",
    "Model/Bg/Unique/Mura_Matsuri/Lantern_Sph_P/Lantern_Sph_P.zkmdl",
    "Model/Bg/Unique/Mura_Matsuri/Lantern_Sph_R/Lantern_Sph_R.zkmdl",
    "Model/Bg/Unique/Mura_Matsuri/Lantern_Sph_Y/Lantern_Sph_Y.zkmdl"};

tBgHomeOutMatsuri::~tBgHomeOutMatsuri() = default;

tBgHomeOutMatsuri::LANTERN_MOTION_T& tBgHomeOutMatsuri::getLanternMotion() {
    return gMotion;
}

bool tBgHomeOutMatsuri::isLanternModel(uint32_t pathHash) {
    // Hashes the paths anew on each call, which is acceptable because load asks once per model
    // object and not per frame.
    return std::any_of(kLanternModels.begin(), kLanternModels.end(),
                       [pathHash](const char* path) { return Vx::hashPath(path) == pathHash; });
}

void tBgHomeOutMatsuri::readLanternBlock(const picojson::value& root, const char* file) {
    if (!root.is<picojson::object>()) {
        VX_WARNING("tBgHomeOutMatsuri::load: the definition is not an object (%s)", file);
        return;
    }
    const picojson::value* block = Vx::jsonFind(root.get<picojson::object>(), "Lantern");
    if (!block) return;
    // The order matters: front() may only be called once the value is known to be an array that is
    // not empty.
    if (!block->is<picojson::array>() || block->get<picojson::array>().empty() ||
        !block->get<picojson::array>().front().is<picojson::object>()) {
        VX_WARNING("tBgHomeOutMatsuri::load: Lantern is not an array of objects (%s)", file);
        return;
    }
    const picojson::object& values = block->get<picojson::array>().front().get<picojson::object>();
    Vx::jsonGetFloat(gMotion.mMoveTime, values, "mMoveTime");
    Vx::jsonGetFloat(gMotion.mMoveLength, values, "mMoveLength");
    Vx::jsonGetFloat(gMotion.mRotateTime, values, "mRotateTime");
}

float tBgHomeOutMatsuri::lanternHeight(float phase) {
    // Written as a negated comparison so that a NaN time also ends here, and so that the division
    // below never sees zero.
    if (!(gMotion.mMoveTime >= kMinMotionTime)) return 0.0f;
    // With a move time of 480 and a length of 100, phase 120 is a quarter cycle and gives +100,
    // phase 360 gives -100.
    return std::sin(kTwoPi / gMotion.mMoveTime * phase) * gMotion.mMoveLength;
}

float tBgHomeOutMatsuri::lanternYaw(float phase) {
    if (!(gMotion.mRotateTime >= kMinMotionTime)) return 0.0f;
    // A sine, so the lantern swings between -180 and 180 degrees and back. With a rotate time of
    // 1200, phase 300 gives 180 and phase 600 gives 0.
    return std::sin(kTwoPi / gMotion.mRotateTime * phase) * 180.0f;
}

bool tBgHomeOutMatsuri::load() {
    if (!tBgHomeOut::load()) return false;
    const std::string path = getDatabase().getDefinePath();
    {
        // The JSON pointer comes from this holder, so the block is read before the holder leaves
        // its scope.
        const Vx::cJsonUtil held(path.c_str());
        if (const Vx::cResourceJson* json = held.getJson()) readLanternBlock(json->getRoot(), path.c_str());
    }
    // A repeated load would otherwise keep entries that point at the objects of the load before.
    mLanterns.clear();
    // A time below the threshold moves nothing, so it takes no part in the phase range either.
    float span = 0.0f;
    if (gMotion.mRotateTime >= kMinMotionTime) span = gMotion.mRotateTime;
    // The longer of the two times is the range for the random phase: 480 and 1200 give a span of
    // 1200.
    if (gMotion.mMoveTime >= kMinMotionTime) span = std::max(span, gMotion.mMoveTime);
    for (const std::unique_ptr<iBgObject>& object : getObjects()) {
        if (object->mKind != iBgObject::KIND_MODEL || !isLanternModel(object->getModelHash())) continue;
        const float phase = span > 0.0f ? Vx::randomFloat(0.0f, span) : 0.0f;
        // The height found here is the rest position that later offsets are added to.
        mLanterns.push_back({object.get(), object->mPosition.y, phase});
    }
    return true;
}

void tBgHomeOutMatsuri::updateA() {
    tBgHomeOut::updateA();
    const float dt = getDeltaTime();
    const Vx::sConfig* config = Vx::sConfig::get();
    const bool shadows = config && config->mShadow > 1;
    for (LANTERN_T& lantern : mLanterns) {
        // The phase advances before the visibility tests, so a lantern that was skipped comes back
        // where it would have been and not where it stopped.
        lantern.mPhase += dt;
        iBgObject* object = lantern.mpObject;
        if (!object->isActive() || !object->isDrawnIn(0xFFFFFFFFu)) continue;
        // A culled lantern is still moved when its shadow may fall into view.
        if (object->hasState(iBgObject::STATE_CULLED) && !(shadows && object->castsShadow())) continue;
        moveLantern(lantern);
    }
}

void tBgHomeOutMatsuri::moveLantern(LANTERN_T& lantern) const {
    iBgObject& object = *lantern.mpObject;
    // Matrix and extents are taken before the move, because updateCollision needs the state the
    // object is leaving.
    const Vx::Matrix previous = object.mMatrix;
    const Vx::Vec3 extents = object.getHalfExtents();
    // Set from the base height and not added to the current one, so errors don't pile up over the
    // frames.
    object.mPosition.y = lantern.mBaseHeight + lanternHeight(lantern.mPhase);
    object.mRotation.y = lanternYaw(lantern.mPhase);
    object.mbDirty = true;
    object.updateTransform();
    object.updateCollision(previous, extents);
}
