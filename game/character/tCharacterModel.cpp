// The character's model: loading and set-up from the kind's description, animation
// registration and lookups, the per-frame pose with its colour fade, look-at and pending
// animation, root motion, the draw offset and foot wear; and the joint services and
// accessories that place things on the model.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "character/cChrAccessory.h"
#include "character/cChrDatabase.h"
#include "character/cChrDbModel.h"
#include "character/cChrDbResource.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "file/cFileContents.h"
#include "file/cResourceAnimation.h"
#include "file/sFile.h"
#include "flow/iGame.h"
#include "graphics/sRenderer.h"
#include "math/Quaternion.h"
#include "model/cModel.h"
#include "particle/cModelColorFade.h"
#include "particle/cModelColorFadeData.h"
#include "state/cSpecDate.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "system/sTimer.h"

namespace {

constexpr float kEpsilon = 1e-5f;
constexpr float kDegreeToRad = 0.017453292f;
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
// Marks an empty mAnmRequest: advanceModelState starts nothing while the field holds this value.
constexpr uint32_t kNoKey = 0xFFFFFFFFu;

// Yields 0 without a timer, so the update phase in updateModel and the shake row in
// updateDrawOffset then stay fixed.
uint64_t frameCounter() {
    const Vx::sTimer* timer = Vx::sTimer::get();
    return timer ? timer->mFrameCount : 0u;
}

// Gives null both without a database and for a database without a model record, so callers need a
// single test.
const cChrDbModel* modelRecord(const cChrDatabase* database) {
    return database ? database->mModel.get() : nullptr;
}

// Names beginning with these never name a joint.
bool isJointName(const char* name) {
    // The test is case-sensitive, and an empty string passes it and is left to the model's own
    // lookup.
    return name && name[0] != '-' && name[0] != 's';
}

// The result may be null even for a live player, as it may hold no entry; callers test it before
// reading the range or playback byte.
const Vx::cResourceAnimation* currentResource(const Vx::cAnimation& player) {
    return player.mpEntry ? player.mpEntry->getResource<Vx::cResourceAnimation>() : nullptr;
}

// The point the head turns to: from the look point held before the last change of target to
// the current one along the target's blend, each direction kept within the look limiter;
// NaN while there is neither.
Vx::Vec3 calcLookTarget(const tCharacter& character) {
    cChrTarget& target = *character.mTarget;
    // NaN in x alone marks a look point as not set.
    const bool now = !std::isnan(target.mLookPoint.x);
    const bool before = !std::isnan(target.mLastLookPoint.x);
    if (!now && !before) return Vx::Vec3(kNan, kNan, kNan);
    const Vx::Vec3 eye = character.getEyePoint();
    const Vx::Matrix& m = character.mMatrix;
    // The character faces along the negated z row of its matrix, the same convention that makes
    // onRootMotion pass -d.z.
    const Vx::Vec3 forward(-m.r2.x, -m.r2.y, -m.r2.z);
    const float b = std::clamp(target.mLookBlend.mCurrent, 0.0f, 1.0f);
    // A missing side is replaced by straight ahead, so the head eases out from the front to a new
    // point and back to the front when the point goes away.
    const Vx::Vec3 to = now ? target.limitLookDirection(forward, eye, target.mLookPoint) : forward;
    const Vx::Vec3 from = before ? target.limitLookDirection(forward, eye, target.mLastLookPoint) : forward;
    const Vx::Vec3 blend = from * (1.0f - b) + to * b;
    // Opposite directions cancel out: forward (0,0,-1) and target (0,0,1) at b = 0.5 sum to zero,
    // which has no direction to normalize. The new direction is taken then.
    const Vx::Vec3 direction = Vx::Vec3::lengthSq(blend) < 1e-10f ? to : Vx::Vec3::normalize(blend);
    // With no current point, or one less than 1 unit from the eye, the target is put 100 units
    // out, so it never falls onto the eye itself.
    float distance = now ? Vx::Vec3::distance(target.mLookPoint, eye) : 100.0f;
    if (distance < 1.0f) distance = 100.0f;
    return eye + direction * distance;
}
}  // namespace

// --- Model and animation ----------------------------------------------------------------------

bool tCharacter::loadModel(const std::string& path) {
    // The previous model is replaced even when the load fails, so mModel is null after a false
    // result. The other methods test for that.
    mModel = Vx::cModel::createFromFile(path);
    if (!mModel) {
        VX_ERROR("tCharacter::loadModel: Model create failed (%s:%s)", mName.c_str(), path.c_str());
        return false;
    }
    // The fourth value of the sphere is its radius. A model without a sphere leaves mModelRadius
    // as it was.
    if (const float* sphere = mModel->getModelData()->getBoundingSphere()) mModelRadius = sphere[3];
    mModel->createAnimation();
    // These layers are tracks 1 to 3 of getAnimationTrack and findAnimationLayer; track 0 is the
    // main animation.
    for (int i = 0; i < 3; ++i) mModel->addPartsAnimation();
    // The callback captures this, so the character must stay alive and at the same address for as
    // long as the model can call it.
    mModel->setRootMotionCallback([this](Vx::cModel& model, const Vx::Vec3& d) { onRootMotion(model, d); });

    const cChrDbModel* record = modelRecord(mDatabase);
    if (record) {
        // The low four bits of mBody choose the bit: body 0x12 gives bit 2, a mask of 4.
        const uint32_t bodyBit = 1u << (mBody & 0x0F);
        for (const cChrDbModel::VISIBLE_MESH_T& entry : record->mVisibleMeshes) {
            Vx::cModel::MESH_DRAW_T* mesh = mModel->findMaterial(entry.mName);
            if (!mesh) continue;
            // A mask of all ones hides the mesh for every body instead of showing it for all. Any
            // other mask shows it just for the bodies whose bits are set.
            const bool hide = entry.mBodies == 0xFFFFFFFFu || !(entry.mBodies & bodyBit);
            mesh->mFlags = hide ? (mesh->mFlags | 1u) : (mesh->mFlags & ~1u);
        }
    }
    mColorFade->setup(*mModel);
    if (record && !record->mLookat.mName.empty()) {
        const cChrDbModel::LOOKAT_T& block = record->mLookat;
        mModel->createLookat(block.mName);
        if (Vx::cLookat* look = mModel->getLookat()) {
            look->mEyePosition = block.mOffset;
            // An axis code that getAxisVector does not list makes this vector NaN.
            look->mForward = getAxisVector(block.mEyeAxis);
            look->mCone = block.mNeckLimitAngle;
            // Stays -1 when no material has the wanted name; otherwise the first match is taken.
            look->mEyeMaterial = -1;
            for (size_t i = 0; i < mModel->mMaterials.size(); ++i) {
                if (mModel->mMaterials[i].mName.view() != block.mEyeMaterialName) continue;
                look->mEyeMaterial = static_cast<int16_t>(i);
                break;
            }
            look->mEyeOffsetRange = block.mEyeLimitUv;
        }
    }
    if (!record || record->mIdleJoints.empty()) {
        mAutoIdling.reset();
    } else {
        // An existing idler is reused on a reload. Its joint list is cleared next, because the
        // indices belong to the model that was replaced.
        if (!mAutoIdling) mAutoIdling = std::make_unique<cChrAutoIdling>(this);
        mAutoIdling->mJoints.clear();
        for (const std::string& name : record->mIdleJoints) {
            const Vx::cModel::TRANSFORM_OFFSET_T* info = getJointInfo(name.c_str());
            // An unknown joint is kept as -1, so the list stays in step with mIdleJoints. Looking
            // a joint up with getJointInfo also adds a neutral offset for it to the model.
            mAutoIdling->mJoints.push_back(info ? info->mId : -1);
        }
    }
    return true;
}

// Registers in a fixed order: the face, then the resource shared by the kind, then the one of the
// colour. Needs loadModel to have succeeded. When the colour has no resource, the earlier
// registrations stay in place.
void tCharacter::registAnimationDataFromDatabase() {
    if (!mModel) {
        VX_WARNING("tCharacter::registAnimationDataFromDatabase: Model not found");
        return;
    }
    if (!mDatabase) return;
    mFacial->registAnimationDataFromDatabase(*this);
    if (mDatabase->mResource) mDatabase->mResource->registAnimationData(*this);
    // The bits above the low four choose the colour resource: 0x23 gives 2. An index past the list
    // and an empty slot are both treated as no resource.
    const uint8_t color = static_cast<uint8_t>(mColor >> 4);
    const cChrDbResource* colorResource =
        color < mDatabase->mColorResources.size() ? mDatabase->mColorResources[color].get() : nullptr;
    if (!colorResource) {
        VX_WARNING("tCharacter::registAnimationDataFromDatabase: No resource of colour %d (%s)",
                   static_cast<int>(color), mName.c_str());
        return;
    }
    colorResource->registAnimationData(*this);
}

// The index counts from 1, since 0 stands for the main animation and gives null here. With three
// layers, index 3 returns layer 2 of the model.
Vx::cPartsAnimation* tCharacter::findAnimationLayer(uint8_t index) const {
    if (!mModel || index == 0 || index > mModel->getPartsAnimationCount()) return nullptr;
    return mModel->getPartsAnimation(index - 1u);
}

// Rebuilds the whole map from the animation table, so it has to be called again after
// registrations change. Until the first call findAnimationByName returns -1 for everything.
Vx::cModel* tCharacter::buildAnimationNameMap() {
    if (!mModel) return nullptr;
    if (!mModel->mpAnimationNames)
        mModel->mpAnimationNames = std::make_unique<std::unordered_map<uint32_t, int32_t>>();
    auto& names = *mModel->mpAnimationNames;
    names.clear();
    for (const auto& [key, entry] : mModel->getAnimationTable()) {
        if (!entry) continue;
        // The names as the archives keep them, in lower case, whatever case the files have here.
        std::string file = entry->getPath().getFileName();
        // Only the last extension is cut: "Walk.Fast.ext" becomes "walk.fast".
        const size_t dot = file.rfind('.');
        if (dot != std::string::npos) file.resize(dot);
        std::transform(file.begin(), file.end(), file.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // If two entries share a name, the one visited later replaces the earlier.
        names[Vx::hashString(file)] = key;
    }
    return mModel.get();
}

// Hashes the name exactly as given, while the map was built from lower-case names without
// extension, so callers must pass that form.
int32_t tCharacter::findAnimationByName(const char* name) const {
    if (!mModel || !mModel->mpAnimationNames || !name) return -1;
    const auto it = mModel->mpAnimationNames->find(Vx::hashString(name));
    return it == mModel->mpAnimationNames->end() ? -1 : it->second;
}

// With take set, the caller is about to play on the track, and it is made ready for that; without
// it, this is a plain lookup.
Vx::cAnimation* tCharacter::getAnimationTrack(uint32_t track, bool take) {
    if (!mModel) return nullptr;
    if (track == 0) {
        if (take) {
            // Drops the waiting request, or advanceModelState could later start it over the
            // animation the caller is about to play.
            mAnmRequest = kNoKey;
            mAnmRequestBlend = 6;
        }
        return mModel->getAnimation();
    }
    if (track > mModel->getPartsAnimationCount()) return nullptr;
    Vx::cPartsAnimation* parts = mModel->getPartsAnimation(track - 1);
    if (take) {
        // A layer has two players. If the current one holds an animation, the other becomes
        // current (0 to 1, 1 to 0), so the caller's play does not overwrite the animation already
        // there.
        if (parts->getCurrent().hasAnimation())
            parts->mCurrent = static_cast<uint8_t>((parts->mCurrent + 1) & 1);
        parts->mWeight = 1.0f;
    }
    return &parts->getCurrent();
}

// Codes 0 to 2 are the positive axes and 4 to 6 the same axes negated, so adding 4 flips the sign.
// Code 3 and those above 6 give NaN.
Vx::Vec3 tCharacter::getAxisVector(uint8_t code) {
    switch (code) {
        case 0:
            return {1.0f, 0.0f, 0.0f};
        case 1:
            return {0.0f, 1.0f, 0.0f};
        case 2:
            return {0.0f, 0.0f, 1.0f};
        case 4:
            return {-1.0f, 0.0f, 0.0f};
        case 5:
            return {0.0f, -1.0f, 0.0f};
        case 6:
            return {0.0f, 0.0f, -1.0f};
        default:
            return {kNan, kNan, kNan};
    }
}

// The first rule that applies wins: own preset, death, entry, then buffs. Null means that no fade
// is wanted.
const cModelColorFadeData* tCharacter::chooseColorFade() const {
    if (mFadePreset) return mFadePreset.get();
    const sCharacter* characters = sCharacter::get();
    if (!characters) return nullptr;
    const uint32_t chr = getFlagWord(0);
    // Players and bosses are left out, so when dead they go on to the later rules.
    if ((chr & CHR_FLAG_DEAD) && !isPlayer() && !(chr & CHR_FLAG_BOSS))
        return &characters->mColorFades[sCharacter::COLOR_FADE_DEAD];
    if (mEnemy && (mEnemy->mFlags & 1u) && mAge < 90.0f)
        return &characters->mColorFades[sCharacter::COLOR_FADE_ENTRY];
    // The first buff or debuff of a counting container decides; a container counts when its
    // creator marked it or while its lifetime runs.
    const auto classify = [](const iChrBuff& buff) -> int {
        // Returns 1 for a buff, -1 for a debuff and 0 for neither. Ids 0 and 1 are amounts around
        // 0 and id 2 is a whole number. The others are factors around 1, with id 5 reversed: 0.8
        // is a buff for id 5 but a debuff for id 6, if that is below kBuffIdCount.
        const float v = buff.getFloat();
        switch (buff.mId) {
            case 0:
            case 1:
                return v >= 1e-5f ? 1 : v <= -1e-5f ? -1 : 0;
            case 2:
                return buff.getInt() >= 1 ? 1 : buff.getInt() < 0 ? -1 : 0;
            case 5:
                return v >= 1.00001f ? -1 : v <= 0.99999f ? 1 : 0;
            default:
                return buff.mId < kBuffIdCount ? (v >= 1.00001f ? 1 : v <= 0.99999f ? -1 : 0) : 0;
        }
    };
    const auto scan = [&](const cChrAbilityContents& contents) -> const cModelColorFadeData* {
        if (!(contents.mFlagsA & cChrAbilityContents::FLAG_COLOR_FADE) && contents.mRemaining < 1e-5f)
            return nullptr;
        for (const auto& buff : contents.mBuffs) {
            // A neutral entry does not end the scan; the next one in the container is tried.
            const int kind = classify(*buff);
            if (kind > 0) return &characters->mColorFades[sCharacter::COLOR_FADE_BUFF];
            if (kind < 0) return &characters->mColorFades[sCharacter::COLOR_FADE_DEBUFF];
        }
        return nullptr;
    };
    // The base container goes before the named ones, so its buff decides even when a named
    // container holds a debuff.
    if (const cModelColorFadeData* fade = scan(mAbility->mBase)) return fade;
    for (const auto& contents : mAbility->mNamed) {
        if (const cModelColorFadeData* fade = scan(*contents)) return fade;
    }
    return nullptr;
}

// Rebuilds the matrix only when an angle, the tilt or its axis differs from the kept values. The
// result is a reference to the kept matrix and carries no position, so callers copy it before
// adding one, as updateModel does.
const Vx::Matrix& tCharacter::modelRotation() {
    MODEL_ROTATION_T& kept = mModelRotation;
    const float tilt = mEaseTilt.mCurrent;
    if (kept.mAngle.x == mAngle.x && kept.mAngle.y == mAngle.y && kept.mAngle.z == mAngle.z &&
        kept.mTilt == tilt && kept.mTiltAxis == mTiltAxis)
        return kept.mMatrix;
    Vx::Matrix matrix = Vx::Quaternion::toMatrix(Vx::Quaternion::fromEuler(
        Vx::Vec3(mAngle.x * kDegreeToRad, mAngle.y * kDegreeToRad, mAngle.z * kDegreeToRad)));
    if (std::fabs(tilt) >= kEpsilon) {
        // The axis is read from the matrix already turned by mAngle, so the tilt goes around the
        // character's own axis and not a world axis.
        const Vx::Vec3 axis = matrix.getAxis(static_cast<Vx::AxisCode>(mTiltAxis));
        matrix = matrix * Vx::Matrix::fromAxisAngle(axis, tilt * kDegreeToRad);
    }
    kept.mAngle = mAngle;
    kept.mTilt = tilt;
    kept.mTiltAxis = mTiltAxis;
    kept.mMatrix = matrix;
    return kept.mMatrix;
}

// Places the model and, when animate is set and the character's turn has come, advances its state
// and pose. Otherwise the model just gets its new matrix.
void tCharacter::updateModel(bool animate) {
    if (!mModel) return;
    Vx::Matrix matrix = modelRotation();
    matrix.r3 = Vx::Vec4(mPos.x, mPos.y, mPos.z, 1.0f);
    // Vectors are rows here, so the right-hand matrix applies last: while attached, position and
    // angles are relative to the attach target.
    if (mAttach.hasTarget()) matrix = matrix * mAttach.getMatrix();

    float dt = getFrameDelta();
    if (animate) {
        // Cheapest tests first: most calls are on-screen characters, the rest mostly skip.
        const bool advance = !(getFlagWord(2) & STATE_FLAG_SCREEN_OUT) || mAge <= 2.0f ||
                             (frameCounter() & 7u) == (mId & 7u) || isPlayer();
        if (!advance) {
            mAnmSkipTime += dt;
            animate = false;
        } else {
            // Time skipped earlier is made up in one step: after seven skipped frames of 1, dt is
            // 8, so the animation keeps its speed.
            dt += mAnmSkipTime;
            mAnmSkipTime = 0.0f;
            advanceModelState(dt);
        }
    }

    // The wind is set before the model update below, so that the update can already use it.
    // Without an enabled wind in the date it is switched off, as the last one would otherwise stay
    // on.
    if (Vx::cDynamicBoneManager* bones = mModel->getDynamicBoneManager()) {
        const sSpec* spec = sSpec::get();
        const cSpecDate* date = spec ? spec->getDate() : nullptr;
        if (date && date->mWind.mbEnable) {
            bones->mWind = date->mWind;
        } else {
            bones->mWind.mbEnable = 0;
        }
    }
    if (animate) {
        mModel->update(matrix, dt);
    } else {
        mModel->setMatrix(matrix);
    }
}

// Runs everything that moves with animation time, with dt including skipped frames. Called just
// before the model update, so the look target, the weights and a newly started animation are in
// place for that pose.
void tCharacter::advanceModelState(float dt) {
    const cModelColorFadeData* preset = chooseColorFade();
    mColorFade->start(preset, mFadeTime);
    // A value set in mFadeTime serves for one call; afterwards the default of 10 is back.
    mFadeTime = 10.0f;
    mColorFade->update(*mModel, dt);
    mAlpha.update(dt);

    Vx::cAnimation* main = mModel->getAnimation();
    if (Vx::cLookat* look = mModel->getLookat()) {
        look->mbEnable = Vx::cLookat::sbViewEnable;
        Vx::Vec3 target = calcLookTarget(*this);
        if (look->mbEnable && !std::isnan(look->mTarget.x) && !std::isnan(target.x)) {
            const Vx::Vec3 d = target - look->mTarget;
            const Vx::sTimer* timer = Vx::sTimer::get();
            const float frameTime = timer ? const_cast<Vx::sTimer*>(timer)->getRawDelta() : 0.0f;
            // A small move of the target is eased, a large one is taken at once. With a frame time
            // of 1 the limit is 200 units (200 squared is 40000), and with dt = 1 the target
            // covers a twentieth of the way. A NaN on either side skips the easing.
            if (d.lengthSq() < 40000.0f * frameTime) target = look->mTarget + d * (dt * 0.05f);
        }
        look->mTarget = target;

        bool mayLook = !(getFlagWord(0) & CHR_FLAG_DEAD) && !(getFlagWord(1) & ACT_FLAG_ATTACK) &&
                       !(getFlagWord(3) & SWITCH_FLAG_LOOKAT_NECK) && !(mTarget->mFlag & 0xC0u);
        if (mayLook && main) {
            if (const Vx::cResourceAnimation* resource = currentResource(*main)) {
                const auto& range = resource->getRange();
                // The head does not follow while the frame lies in the resource's range, whose
                // start counts and whose end does not.
                mayLook = !(main->mFrame >= range.mMin && main->mFrame < range.mMax);
            }
        }
        // The weight gained or lost in this step: mLookAtBlend = 4 and dt = 1 give 0.25, a full
        // change in four steps. A blend of 0 changes it at once.
        const float w = mLookAtBlend ? dt / static_cast<float>(mLookAtBlend) : 1.0f;
        if (!look->mbEnable) {
            look->mHeadWeight = mayLook ? 1.0f : 0.0f;
        } else if (mayLook) {
            look->mHeadWeight = std::min(1.0f, look->mHeadWeight + w);
        } else {
            look->mHeadWeight = std::max(0.0f, look->mHeadWeight - w);
        }
        // A special blend time lasts for one transition: once the weight reaches either end, the
        // default of 4 returns.
        if (look->mHeadWeight < kEpsilon || look->mHeadWeight > 0.99999f) mLookAtBlend = 4;

        const bool eye = !(getFlagWord(3) & SWITCH_FLAG_LOOKAT_EYE);
        if (!look->mbEnable) {
            look->mEyeWeight = eye ? 1.0f : 0.0f;
        } else if (eye) {
            // The eyes have a weight of their own with a fixed rate of a quarter per unit of time,
            // unaffected by mLookAtBlend.
            look->mEyeWeight = std::min(1.0f, look->mEyeWeight + dt * 0.25f);
        } else {
            look->mEyeWeight = std::max(0.0f, look->mEyeWeight - dt * 0.25f);
        }
    }
    if (mAutoIdling) mAutoIdling->update();
    mFacial->update(*this);

    // The request waits for the main animation to run out. One that has stopped playing lets it
    // start at once; one that is playing at zero speed holds it back unless that speed changes.
    if (mAnmRequest == kNoKey || !main) return;
    bool start = !main->mbPlaying;
    const float speed = main->mSpeed.mCurrent;
    if (!start && std::fabs(speed) >= kEpsilon) {
        // Looks one step ahead, so that the old animation does not run past its end first. At
        // frame 59.5 of 60 with speed and dt 1, next is 60.5 and the request starts now. Played
        // backwards, the end is frame 0.
        const float next = speed * dt + main->mFrame;
        const float length = main->getLength();
        start = speed > 0.0f ? next >= length : next <= 0.0f;
        // A fixed-frame play is driven by its owner and never ends by itself: the request
        // takes over once the frame is back at or below the looping part.
        if (!start && main->mbFixedFrame) start = next <= length - main->getLoopStart();
    }
    if (!start) return;
    Vx::cAnimation::PLAY_PARAM_T play;
    play.mId = static_cast<int32_t>(mAnmRequest);
    play.mbLoop = 1;
    play.mbKeepIfSame = 1;
    play.mBlend = static_cast<float>(mAnmRequestBlend);
    play.mSpeed = 1.0f;
    main->play(play);
    // Cleared once started, or the same request would be started again at the next end.
    mAnmRequest = kNoKey;
    mAnmRequestBlend = 6;
}

// Turns the model's own motion into world motion. At yaw 0 on level ground, d = (1, 0, -2) moves
// the character by exactly that: the first call gives z = -2, the second x = 1. On a slope both
// calls also add height.
void tCharacter::onRootMotion(Vx::cModel& model, const Vx::Vec3& d) {
    Vx::Vec3 step;
    if (std::fabs(d.z) >= kEpsilon) chr_moveAlongAngle(step, *this, -d.z, mAngle.y);
    if (std::fabs(d.x) >= kEpsilon) chr_moveAlongAngle(step, *this, d.x, mAngle.y - 90.0f);
    step.y += d.y;
    model.mRootMotionSum = model.mRootMotionSum + step;
    mPos = mPos + step;
}

void tCharacter::updateDrawOffset() {
    if (!mModel) return;
    // Built anew on each call, so shake and foot wear height do not pile up over frames.
    mDrawOffset = Vx::Vec2();
    if (const iGame* game = iGame::get()) {
        const cGameTime& clock = game->mTime;
        if (clock.mHitStopScale < 1.0f) {
            // Attack hits name the character they stop in the data slot, other callers in
            // the object slot: either makes it take part.
            const bool takesPart = std::any_of(
                clock.mHitStopObjects.begin(), clock.mHitStopObjects.end(),
                [this](const cGameTime::OBJECT_T& o) { return o.mpData == this || o.mpObject == this; });
            if (takesPart) {
                // Ten rows are used in turn by frame number: frame 23 takes row 3. Characters
                // stopped in the same frame therefore share one offset.
                const float* shake = kShakeTable[frameCounter() % 10u];
                mDrawOffset = Vx::Vec2(shake[0], shake[1]);
            }
        }
    }
    // From here on just the foot wear height is at stake. Returning early keeps the shake that was
    // set above.
    if (getFlagWord(1) & (ACT_FLAG_FLOAT | ACT_FLAG_DOWN | ACT_FLAG_WAKEUP)) return;
    if (const Vx::cAnimation* main = mModel->getAnimation()) {
        if (const Vx::cResourceAnimation* resource = currentResource(*main)) {
            if (resource->getPlaybackByte() & 1u) return;
        }
    }
    const cChrDbModel* record = modelRecord(mDatabase);
    // Slot 0 holds the foot wear now shown. An index outside the record's list adds no height.
    if (record && mFootWear[0] < record->mFootWears.size())
        mDrawOffset.y += record->mFootWears[mFootWear[0]].mHeight;
}

// Slot 0 of mFootWear is the pair shown, slot 1 the usual choice and slot 2 an override, with 255
// for none. The override goes before bare feet, and bare feet before the usual choice.
void tCharacter::applyFootWear() {
    const cChrDbModel* record = modelRecord(mDatabase);
    if (!mModel || !record) return;
    uint8_t choice = mFootWear[2];
    if (choice == 255) choice = (mSysFlag & SYS_FLAG_BARE_FEET_NOW) ? record->mFootWearBare : mFootWear[1];
    if (choice >= record->mFootWears.size() || choice == mFootWear[0]) return;
    // The meshes of every entry are hidden before the chosen ones are shown. The order matters
    // when entries share a mesh: hiding afterwards would remove it from the chosen pair too.
    for (const cChrDbModel::FOOT_WEAR_T& entry : record->mFootWears) {
        for (const std::string& name : entry.mMeshNames) {
            if (Vx::cModel::MESH_DRAW_T* mesh = mModel->findMaterial(name)) mesh->mFlags |= 1u;
        }
    }
    mFootWear[0] = choice;
    for (const std::string& name : record->mFootWears[choice].mMeshNames) {
        if (Vx::cModel::MESH_DRAW_T* mesh = mModel->findMaterial(name)) mesh->mFlags &= ~1u;
    }
}

// Adds to displacement without clearing it, so several moves can be summed, as onRootMotion does.
// The yaw is in degrees: with speed 2 on level ground, yaw 0 adds -2 to z and yaw 90 adds -2 to x.
void chr_moveAlongAngle(Vx::Vec3& displacement, const tCharacter& character, float speed, float yaw) {
    const float rad = yaw * kDegreeToRad;
    const float sinYaw = std::sin(rad);
    const float cosYaw = std::cos(rad);
    const Vx::Vec3& normal = character.mGroundNormal;
    // In the air the last ground normal must not bend the path, and on exactly level ground there
    // is nothing to bend.
    if ((character.getFlagWord(2) & tCharacter::STATE_FLAG_FLOAT) ||
        (normal.x == 0.0f && normal.y == 1.0f && normal.z == 0.0f)) {
        displacement.x -= sinYaw * speed;
        displacement.z -= cosYaw * speed;
        return;
    }
    // On a slope, v is a unit vector lying in the ground plane. Its y part becomes the rise, and
    // the length of its level part shortens the step along yaw. With v.y = 0.6 and speed 10, the
    // step rises 6 and goes 8 across, still 10 in all.
    const Vx::Matrix frame = Vx::Matrix::fromDirection(Vx::AxisY, normal);
    const Vx::Vec3 v =
        Vx::Vec3::transformNormal(frame.getAxis(Vx::AxisX), Vx::Matrix::fromAxisAngle(normal, rad));
    displacement.y += v.y * speed;
    const float h = std::sqrt(v.x * v.x + v.z * v.z) * speed;
    displacement.x -= sinYaw * h;
    displacement.z -= cosYaw * h;
}

// --- Joints ------------------------------------------------------------------------------------

bool tCharacter::hasJoint(const char* name) const {
    return isJointName(name) && mModel && mModel->findJointIndex(name) >= 0;
}

// Falls back to the character's own matrix for an unknown joint or without a model, so the caller
// always gets a usable place.
Vx::Matrix tCharacter::getJointMatrix(const char* name) const {
    if (!hasJoint(name)) return mMatrix;
    return mModel->getJointMatrix(name);
}

// Built from the addresses of matrices, not copies, so the character, its model and the joints
// must stay in place while the attachment reads through them. An unknown joint attaches to the
// character's own matrix.
Vx::cAttachment tCharacter::createJointAttachment(const char* joint, const Vx::Vec3& offset) const {
    const int32_t index = isJointName(joint) && mModel ? mModel->findJointIndex(joint) : -1;
    if (index < 0) return Vx::cAttachment(&mMatrix, offset);
    const Zarnik::JOINT_INSTANCE_T& instance = mModel->getJoint(static_cast<uint32_t>(index));
    return Vx::cAttachment(&mModel->mMatrix, reinterpret_cast<const Vx::Matrix*>(&instance.world), offset);
}

// Finds the joint's offset entry or adds a neutral one, so null means no model or no such joint. A
// plain query can therefore grow the model's list.
Vx::cModel::TRANSFORM_OFFSET_T* tCharacter::getJointInfo(const char* name) {
    if (!mModel || !name) return nullptr;
    const int32_t index = mModel->findJointIndex(name);
    if (index < 0) return nullptr;
    for (const Vx::cModel::TRANSFORM_OFFSET_T& offset : mModel->getTransformOffsets()) {
        if (offset.mId == index) return const_cast<Vx::cModel::TRANSFORM_OFFSET_T*>(&offset);
    }
    Vx::cModel::TRANSFORM_OFFSET_T neutral;
    neutral.mId = index;
    return mModel->setTransformOffset(neutral);
}

// Each joint has one roll, made on first request. mJointRolls owns it; since the list holds
// pointers, the returned address stays valid while other rolls are added.
cChrJointRoll* tCharacter::getJointRoll(const char* name) {
    const Vx::cModel::TRANSFORM_OFFSET_T* info = getJointInfo(name);
    if (!info) return nullptr;
    for (const auto& roll : mJointRolls) {
        if (roll->mJoint == info->mId) return roll.get();
    }
    mJointRolls.push_back(std::make_unique<cChrJointRoll>(this, mAction, info->mId));
    return mJointRolls.back().get();
}

void tCharacter::removeJointRoll(const char* name) {
    if (!mModel || !name) return;
    const int32_t index = mModel->findJointIndex(name);
    // The index test keeps an unknown name, which gives a negative index, from matching a roll.
    // Erasing destroys the roll, so pointers from getJointRoll for that joint must no longer be
    // used.
    const auto it = std::find_if(mJointRolls.begin(), mJointRolls.end(),
                                 [index](const auto& roll) { return index >= 0 && roll->mJoint == index; });
    if (it != mJointRolls.end()) mJointRolls.erase(it);
}

Vx::Matrix tCharacter::getBaseMatrix() const {
    if (!mBaseJoint.empty() && hasJoint(mBaseJoint.c_str())) return getJointMatrix(mBaseJoint.c_str());
    return mMatrix;
}

// The order counts: mMatrix is set first because getBaseMatrix may return it, then the centre is
// worked out, then it replaces the translation. Afterwards mMatrix sits at mCenter, not at mPos.
// Without rotation or joints, mPos (10, 0, 5) and mBaseOffset (0, 90, 0) give a centre of (10, 90,
// 5).
void tCharacter::updateMatrix() {
    if (mModel && mModel->findJointIndex("Y") >= 0) {
        mMatrix = mModel->getJointMatrix("Y");
    } else {
        mMatrix = Vx::Matrix();
        mMatrix.rotatePitchYaw(mAngle);
        mMatrix.r3 = Vx::Vec4(mPos.x, mPos.y, mPos.z, 1.0f);
    }
    mCenter = Vx::Vec3::transform(mBaseOffset, getBaseMatrix());
    mMatrix.r3 = Vx::Vec4(mCenter.x, mCenter.y, mCenter.z, 1.0f);
}

// --- Accessories -------------------------------------------------------------------------------

cChrAccessory* tCharacter::getAccessory(uint32_t slot) {
    // Creates the accessory on first use, so the result is never null; findAccessory is the lookup
    // that creates nothing. The character keeps ownership of what it returns.
    if (cChrAccessory* found = findAccessory(slot)) return found;
    mAccessories.push_back(std::make_unique<cChrAccessory>(this, slot));
    return mAccessories.back().get();
}

cChrAccessory* tCharacter::findAccessory(uint32_t slot) const {
    for (const auto& accessory : mAccessories) {
        if (accessory->mSlot == slot) return accessory.get();
    }
    return nullptr;
}

// Destroys the accessory, so pointers to it end here. An unused slot is left without effect.
void tCharacter::removeAccessory(uint32_t slot) {
    const auto it = std::find_if(mAccessories.begin(), mAccessories.end(),
                                 [slot](const auto& accessory) { return accessory->mSlot == slot; });
    if (it != mAccessories.end()) mAccessories.erase(it);
}
