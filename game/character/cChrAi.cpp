/*
 * Drives a character by script and adds a small idle sway to its joints. Each frame update clears
 * the buttons and stick, checks whether the AI may act, runs the script and copies what it left
 * into the owner's input slot, so the AI plays through the same input object as other sources.
 * Scripts can lean on selectAction, a weighted draw that makes recent picks less likely, on
 * moveToTarget, which turns a position into stick and buttons, and on named works that hold
 * numbers between frames. cChrAutoIdling is separate from this: it writes rotation offsets on the
 * owner's model while no animation is blending.
 */
#include "character/cChrAi.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "character/cChrEnemy.h"
#include "character/cChrInput.h"
#include "character/cChrPlatoon.h"
#include "character/tCharacter.h"
#include "file/sFile.h"
#include "flow/iGame.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "model/cAnimation.h"
#include "model/cModel.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

namespace {

constexpr float kEpsilon = 1e-5f;
// Marks a stick that was not set this frame. NaN compares unequal even to itself, so a reader has
// to test with std::isnan.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
// How much a pick found at each history place keeps of its weight.
constexpr float kHistoryScale[cChrAi::kHistorySize] = {0.3333f, 0.5f, 0.8f, 1.0f};
// Lets a diagonal set two direction bits: at 45 degrees both parts are 0.707 and pass. Within
// about 23 degrees of an axis the smaller part stays below 0.4 and one bit is set.
constexpr float kStickBitThreshold = 0.4f;
constexpr float kHalfPi = 1.5707963f;

}  // namespace

std::atomic<bool> cChrAi::sbStopAll{false};

cChrAi::cChrAi(tCharacter* owner) : mpOwner(owner), mStickX(kNan), mStickY(kNan) {
    reset();
}

cChrAi::~cChrAi() = default;

// Home position, flags, script and works are left as they are. Clearing mTargetDir matters to
// moveToTarget, which would otherwise judge a new target by the old direction.
void cChrAi::reset() {
    mButtons = 0;
    mSkillId = 0;
    mStickX = mStickY = kNan;
    mTarget = Vx::Vec3();
    mTargetDir = Vx::Vec2();
    std::fill(std::begin(mHistory), std::end(mHistory), kHistoryEmpty);
}

// The reasons to act come first and win over the two reasons to sleep, so a boss goes on thinking
// off screen and far away. The owner must not be null; update tests that before calling.
bool cChrAi::isActive() const {
    const tCharacter& owner = *mpOwner;
    if (mFlags & FLAG_ALWAYS_ACTIVE) return true;
    if (owner.getFlagWord(0) & tCharacter::CHR_FLAG_BOSS) return true;
    if (owner.mEnemy && (owner.mEnemy->mFlags & cChrEnemy::SWITCH_AI_ALWAYS)) return true;
    if (const cChrPlatoon* platoon = tCharacter::getPlatoon(&owner, 0);
        platoon && (platoon->mFlags & cChrPlatoon::FLAG_AI_ACTIVE))
        return true;
    const uint32_t state = owner.getFlagWord(2);
    // Applies to owners with enemy data alone; for others just the distance flag below decides.
    if (owner.mEnemy && !(owner.mEnemy->mFlags & cChrEnemy::SWITCH_OFF_SCREEN) &&
        !(state & tCharacter::STATE_FLAG_SCREEN_IN))
        return false;
    return !(state & tCharacter::STATE_FLAG_FAR);
}

void cChrAi::update() {
    mButtons = 0;
    mStickX = mStickY = kNan;
    if (!mpOwner) return;
    tCharacter& owner = *mpOwner;
    // Home is where the owner stands at its first update, taken before the activity test so that a
    // sleeping character has one too.
    if (!(mFlags & FLAG_HOME_SET)) {
        mHome = owner.getPosition();
        mFlags |= FLAG_HOME_SET;
    }
    if (!isActive()) return;

    // Leaving the home area by ground distance or by height drops the state to 0, and coming back
    // does not restore it. This runs even while scripts are stopped.
    if (mStayHome == 1) {
        const Vx::Vec3& p = owner.getPosition();
        const float dx = p.x - mHome.x;
        const float dz = p.z - mHome.z;
        if (std::sqrt(dx * dx + dz * dz) >= kStayHomeDistance || std::fabs(p.y - mHome.y) >= kStayHomeHeight)
            mStayHome = 0;
    }

    if (sbStopAll.load(std::memory_order_relaxed) || (mFlags & FLAG_SCRIPT_STOPPED) || !mScript) return;
    // The delta goes in first, because updateA steps the script by it. What the script leaves in
    // mButtons and the stick is copied to the slot right after.
    mScript->setFrameDelta(owner.getFrameDelta());
    mScript->updateA();
    if (owner.mInput) {
        // Slot 1 is the AI's: it lasts the frame it is written in.
        cChrInput::SLOT_T& slot = owner.mInput->mSlots[1];
        slot.mbActive = 1;
        slot.mButtons = mButtons;
        slot.mX = mStickX;
        slot.mY = mStickY;
        // The next read clears what it took.
        owner.mInput->mSlotsSet |= static_cast<uint8_t>(1u << 1);
    }
}

// The newest pick sits at index 0 and the oldest falls out: {3, 7, 1, 9} with action 5 becomes {5,
// 3, 7, 1}. The ranges overlap and move up, hence copy_backward. Just the low byte is stored, so
// 300 is kept as 44.
void cChrAi::remember(int32_t action) {
    std::copy_backward(std::begin(mHistory), std::end(mHistory) - 1, std::end(mHistory));
    mHistory[0] = static_cast<uint8_t>(action & 0xFF);
}

// Moves weight from recently used actions to the rest and keeps the total. With weights 50 and 50
// and the first action picked last time, it keeps 50 * 0.3333 = 16.665 and the other rises to
// 83.335. Entries are handled in table order, so a later one is scaled with what earlier ones have
// already passed on.
std::vector<float> cChrAi::weighActions(const ACTION_ENTRY_T* table, size_t count) const {
    std::vector<float> weights(count);
    for (size_t i = 0; i < count; ++i) weights[i] = table[i].mWeight;
    // Also protects the share below, which would divide by zero for a single entry.
    if (count < 2) return weights;
    const float share = 1.0f / static_cast<float>(count - 1);
    for (size_t i = 0; i < count; ++i) {
        // The whole action word is compared, so actions above 255 never match a stored byte.
        for (size_t j = 0; j < kHistorySize; ++j) {
            if (table[i].mAction != static_cast<int32_t>(mHistory[j])) continue;
            const float kept = weights[i] * kHistoryScale[j];
            const float removed = (weights[i] - kept) * share;
            weights[i] = kept;
            for (size_t k = 0; k < count; ++k)
                if (k != i) weights[k] += removed;
            // Just the most recent use counts; older places holding the same action are not
            // applied on top.
            break;
        }
    }
    return weights;
}

// The draw runs from 1 to 100, so table weights are percentages meant to add up to 100. With
// weights 16.665 and 83.335, a draw of 10 falls below zero at the first entry and picks it, while
// 50 leaves 33.335 and picks the second. The answer is the low byte of the action, and an empty
// table gives 0 without touching the history.
uint8_t cChrAi::selectAction(const ACTION_ENTRY_T* table, size_t count) {
    if (count == 0 || !table) {
        VX_ERROR("cChrAi::selectAction: Table count is Zero");
        return 0;
    }
    if (count == 1) {
        remember(table[0].mAction);
        return mHistory[0];
    }
    const std::vector<float> weights = weighActions(table, count);
    float r = Vx::randomFloat(1.0f, 100.0f);
    // If the weights add up to less than the draw, the last entry is taken: weights totalling 60
    // with a draw of 80 end here.
    size_t picked = count - 1;
    for (size_t i = 0; i < count; ++i) {
        r -= weights[i];
        if (r < kEpsilon) {
            picked = i;
            break;
        }
    }
    remember(table[picked].mAction);
    return mHistory[0];
}

// Answers true when the target is reached or passed, or there is no owner. It is meant to be
// called frame after frame; other buttons the script has pressed are kept.
bool cChrAi::moveToTarget() {
    mButtons &= ~kDirectionButtons;
    if (!mpOwner) return true;
    const Vx::Vec3& p = mpOwner->getPosition();
    const Vx::Vec2 d(mTarget.x - p.x, mTarget.z - p.z);
    const float lengthSq = d.x * d.x + d.y * d.y;
    const float length = std::sqrt(lengthSq);
    // Very near the target the difference is used as it is, which avoids dividing by a length of
    // zero.
    const Vx::Vec2 u = lengthSq < kEpsilon ? d : Vx::Vec2(d.x / length, d.y / length);
    // The first direction is remembered for the whole move, so mTargetDir has to be zero when a
    // new target is set.
    if (mTargetDir.x * mTargetDir.x + mTargetDir.y * mTargetDir.y < kEpsilon) mTargetDir = u;

    const float dy = mTarget.y - p.y;
    // The dot product turns negative once the owner has gone past. Starting at x 0 for a target at
    // 10 the direction is (1, 0); at 10.3 it is (-1, 0), the product is -1 and the move ends
    // instead of turning back and forth.
    if (lengthSq + dy * dy < kEpsilon || mTargetDir.x * u.x + mTargetDir.y * u.y <= 0.0f) return true;

    const iGame* game = iGame::get();
    // In side-view movement just the x difference counts and the stick stays unset. Without a game
    // object the camera-relative path below is used.
    if (game && !game->is3DMove()) {
        if (d.x > kEpsilon)
            mButtons |= 1u;
        else if (d.x < -kEpsilon)
            mButtons |= 2u;
        return false;
    }
    Vx::Vec3 view(0.0f, 0.0f, -1.0f);
    if (const Vx::sCamera* cameras = Vx::sCamera::get()) {
        if (const Vx::tCamera* camera = cameras->findById(static_cast<uint8_t>(cameras->getCurrent())))
            view = camera->getDirection();
    }
    // Just the horizontal headings enter, so camera pitch has no effect, and turning camera and
    // target together leaves the stick unchanged. Sine and cosine of one angle put the stick at
    // full tilt whatever the distance.
    const float angle = std::atan2(view.x, view.z) - std::atan2(u.x, u.y) + kHalfPi;
    mStickX = std::sin(angle);
    mStickY = std::cos(angle);
    // An angle of 45 degrees gives 0.707 for both parts and sets bits 1 and 8.
    if (mStickX >= kStickBitThreshold) mButtons |= 1u;
    if (mStickX <= -kStickBitThreshold) mButtons |= 2u;
    if (mStickY <= -kStickBitThreshold) mButtons |= 4u;
    if (mStickY >= kStickBitThreshold) mButtons |= 8u;
    return false;
}

namespace {

template <class T>
T applyWork(T current, uint8_t operation, T value) {
    switch (operation) {
        case 0:
            return value;
        case 1:
            return current + value;
        case 2:
            return current * value;
        default:
            return current;
    }
}

template <class T>
void setWorkOf(std::unordered_map<uint32_t, std::unique_ptr<cChrAi::iWork>>& works, uint32_t nameHash,
               uint8_t operation, T value) {
    auto& slot = works[nameHash];
    // The first write stores the value whatever the operation, so multiplying a work that does not
    // exist by 5 gives 5 and not 0. It also fixes the work's type.
    if (!slot) {
        slot = std::make_unique<cChrAi::cWork<T>>(value);
        return;
    }
    if (auto* same = dynamic_cast<cChrAi::cWork<T>*>(slot.get())) {
        same->mValue = applyWork(same->mValue, operation, value);
        return;
    }
    // A work of the other type keeps its type; the value is converted into it.
    if (auto* asInt = dynamic_cast<cChrAi::cWork<int32_t>*>(slot.get())) {
        // The sum is done in the caller's type and then cut to an integer: a work of 3 multiplied
        // by 1.5 is 4.5 and is stored as 4.
        asInt->mValue = static_cast<int32_t>(applyWork(static_cast<T>(asInt->mValue), operation, value));
    } else if (auto* asFloat = dynamic_cast<cChrAi::cWork<float>*>(slot.get())) {
        // Here the stored float is cut to an integer before the operation: 2.5 plus 1 becomes 3.
        asFloat->mValue = static_cast<float>(applyWork(static_cast<T>(asFloat->mValue), operation, value));
    }
}

// Reading does not create a work; an unknown name gives 0. A float work read as an integer loses
// its fraction.
template <class T>
T getWorkOf(const std::unordered_map<uint32_t, std::unique_ptr<cChrAi::iWork>>& works, uint32_t nameHash) {
    const auto it = works.find(nameHash);
    if (it == works.end() || !it->second) return T(0);
    if (const auto* asInt = dynamic_cast<const cChrAi::cWork<int32_t>*>(it->second.get()))
        return static_cast<T>(asInt->mValue);
    if (const auto* asFloat = dynamic_cast<const cChrAi::cWork<float>*>(it->second.get()))
        return static_cast<T>(asFloat->mValue);
    return T(0);
}

}  // namespace

void cChrAi::setWork(uint32_t nameHash, uint8_t operation, int32_t value) {
    setWorkOf(mWorks, nameHash, operation, value);
}

void cChrAi::setWork(uint32_t nameHash, uint8_t operation, float value) {
    setWorkOf(mWorks, nameHash, operation, value);
}

int32_t cChrAi::getWorkInt(uint32_t nameHash) const {
    return getWorkOf<int32_t>(mWorks, nameHash);
}

float cChrAi::getWorkFloat(uint32_t nameHash) const {
    return getWorkOf<float>(mWorks, nameHash);
}

// The old script goes first, so an empty or unregistered path leaves the character without one and
// logs nothing.
void cChrAi::loadScript(const std::string& path, tCharacter& owner) {
    mScript.reset();
    const Vx::sFile* files = Vx::sFile::get();
    if (path.empty() || !files || !files->isRegistered(path)) return;
    mScript = std::make_unique<tScriptCmd>(path, nullptr);
    if (!mScript->isSetUp()) {
        VX_WARNING("cChrAi::loadScript: Failed %s", path.c_str());
        mScript.reset();
        return;
    }
    // Owner and delta must be in place before the first updateA, which runs here at once. Buttons
    // it presses do not reach the input, because update clears them before its own script step.
    mScript->setOwnerObject(&owner);
    mScript->setFrameDelta(owner.getFrameDelta());
    mScript->updateA();
}

// --- cChrAutoIdling --------------------------------------------------------------------------

void cChrAutoIdling::update() {
    // The value a is how far the current animation still is from being fully blended in; 0 also
    // stands for no animation. Below 0.01 the main joint sways, above it a running sway is eased
    // out, and without one nothing is touched.
    if (!mpOwner || mJoints.empty() || !mpOwner->mModel) return;
    Vx::cModel& model = *mpOwner->mModel;
    float a = 0.0f;
    const Vx::cAnimation* animation = model.getAnimation();
    if (animation && animation->hasAnimation() && !(mpOwner->getFlagWord(5) & (1u << 12)))
        a = 1.0f - animation->getBlendRate();
    if (!mbActive && a >= 0.01f) return;

    const auto findOffset = [&model](int32_t joint) -> Vx::cModel::TRANSFORM_OFFSET_T* {
        if (joint < 0) return nullptr;
        for (const Vx::cModel::TRANSFORM_OFFSET_T& offset : model.getTransformOffsets())
            if (offset.mId == joint) return const_cast<Vx::cModel::TRANSFORM_OFFSET_T*>(&offset);
        return nullptr;
    };
    Vx::cModel::TRANSFORM_OFFSET_T* main = findOffset(mJoints.front());
    if (!main) return;
    const float dt = mpOwner->getFrameDelta();
    // Mode 0 would leave the record unused; the sway goes on top of the pose.
    if (main->mRotMode == 0) main->mRotMode = 2;
    float* q = main->mRot;
    if (a < 0.01f) {
        // The sway fades as g goes from 0 to 1: at g 0.5 the factor is 1 - 2 * 0.125 = 0.75. At
        // full strength and mTimer 45 the sine is 1 and h is half a degree, which as a quaternion
        // half-angle turns the joint by 1 degree about x. One cycle takes 180 units of mTimer.
        const float g = std::clamp(a / 0.01f, 0.0f, 1.0f);
        const float h =
            std::sin(mTimer * 0.034906585f) * (1.0f - (3.0f - 2.0f * g) * g * g) * 0.017453292f * 0.5f;
        q[0] = std::sin(h);
        q[1] = 0.0f;
        q[2] = 0.0f;
        q[3] = std::cos(h);
        mTimer += dt;
        mbActive = 1;
    } else {
        constexpr float kIdentity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        // Closes a tenth of the gap to no rotation per unit of dt, so the sway fades without a
        // jump: at dt 1 an x of 0.0087 drops to about 0.0078.
        for (int i = 0; i < 4; ++i) q[i] += (kIdentity[i] - q[i]) * dt * 0.1f;
        if (q[0] == 0.0f && q[1] == 0.0f && q[2] == 0.0f && q[3] == 1.0f) {
            mbActive = 0;
            mTimer = 0.0f;
        }
    }
    // The followers take the main joint's x, y and z with opposite sign, so this has to come after
    // q is written. A joint without an offset record is skipped and the rest still move.
    for (size_t i = 1; i < mJoints.size(); ++i) {
        Vx::cModel::TRANSFORM_OFFSET_T* follower = findOffset(mJoints[i]);
        if (!follower) continue;
        if (follower->mRotMode == 0) follower->mRotMode = 2;
        follower->mRot[0] = -q[0];
        follower->mRot[1] = -q[1];
        follower->mRot[2] = -q[2];
    }
}
