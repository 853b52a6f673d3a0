/*
 * Shows a character's model as a figure of its own, with equipped items, a blinking face and, for
 * the heroine, cloth, a body texture and head gear. setup builds it from a database entry and a
 * variant and ends by applying the equipment. Each frame, updateA advances the fade, matrix, model
 * and items, and draw queues a callback that draws them. While mbRefreshPending is set, updateA
 * and drawing do nothing, until updateB finds the file system idle and reapplies the equipment. A
 * mutex-guarded set of existing dolls lets the static lookups check an address without reading
 * through it.
 */
#include "character/tChrDoll.h"

#include <cmath>
#include <mutex>
#include <unordered_set>
#include <optional>
#include <string>
#include <unordered_map>

#include "character/cChrDatabase.h"
#include "character/cChrDbModel.h"
#include "character/cChrDbResource.h"
#include "file/sFile.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "heroine/YoruneClothAnchors.h"
#include "heroine/cYoruneHunt_BodyTexture.h"
#include "heroine/cloth/tRizavodi.h"
#include "items/cDbItem.h"
#include "items/iEquipDatabase.h"
#include "math/Quaternion.h"
#include "model/cAnimation.h"
#include "model/cModel.h"
#include "state/cSpecCharacter.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/cPerformanceCounterBase.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"
#include "system/sTask.h"
#include "system/sTimer.h"

using Vx::Vec3;

namespace {

constexpr float kEpsilon = 1e-5f;
constexpr float kDegToRad = 0.017453292f;
constexpr uint8_t kTimingList = 11;
const uint32_t kHeroineHash = Vx::hashString("Yorune");

// Equipment slot of the game state -> joint of the doll's model and the item model's scale.
struct EQUIP_ROW_T {
    uint8_t mSlot;
    const char* mJoint;
    float mScale;
};
// Slots 3 and 4 share the head joint. Slot 2 has no row because it goes to the body texture
// instead of a model on a joint.
constexpr EQUIP_ROW_T kEquipRows[] = {
    {0, "L_Weapon", 0.8f}, {1, "R_Weapon", 0.8f}, {3, "Head", 1.0f}, {4, "Head", 1.0f}};
constexpr uint8_t kBodySlot = 2;
constexpr uint8_t kHatSlot = 3;
constexpr uint8_t kFaceSlot = 4;

// Hair joints a hat squeezes, and the pair of braids a wide hat squeezes too.
const char* const kHatHairJoints[3] = {"Dyn_HairBack", "Dyn_HairBackRing_LU_1", "Dyn_HairBackRing_RU_1"};
const Vec3 kHatHairScales[3] = {{1.0f, 0.85f, 1.0f}, {0.1f, 0.1f, 0.1f}, {0.1f, 0.1f, 0.1f}};
const char* const kBraidJoints[2] = {"Dyn_Mizura_LU_1", "Dyn_Mizura_RU_1"};
const Vec3 kBraidScale{0.7f, 0.7f, 1.0f};
const char* const kFringeMaterials[2] = {"Yrn_Hair_Front", "Yrn_Hair_Front_Shadow"};

// The material value every model shown on a doll starts from.
void resetMaterials(Vx::cModel& model) {
    for (Vx::cModel::MATERIAL_SB_T& material : model.mMaterials) material.mFlags = 0;
}

const cSpecCharacter* heroineState() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getCharacter(0) : nullptr;
}

// Reads from character 0 of the game state whichever doll asks. A slot out of range, an empty slot
// or a missing state gives null.
const iDatabase* equippedEntry(uint8_t slot) {
    const cSpecCharacter* state = heroineState();
    const cDbItem* item = state && slot < cSpecCharacter::kEquipSlotCount ? state->mEquipment[slot] : nullptr;
    return item ? item->getDatabase() : nullptr;
}

// A model without the joint is left alone, so callers need not check which joints it has.
void setJointScale(Vx::cModel& model, const char* joint, const Vec3& scale) {
    const int32_t index = model.findJointIndex(joint);
    if (index < 0) return;
    Vx::cModel::TRANSFORM_OFFSET_T offset;
    offset.mId = index;
    offset.mScale = scale;
    model.setTransformOffset(offset);
}

// Every doll in existence, for telling a doll's address from a stale one.
std::mutex& dollMutex() {
    // A static inside a function is built on first use, so it exists even for a doll created
    // during start-up.
    static std::mutex mutex;
    return mutex;
}
std::unordered_set<const tChrDoll*>& dolls() {
    static std::unordered_set<const tChrDoll*> set;
    return set;
}

}  // namespace

// The address is only compared until it is found in the set, so a stale one is not read through.
// The lock is held to the end, which keeps the destructor from getting past its erase while the
// state is being read.
bool tChrDoll::isLiveDoll(const void* address) {
    if (!address) return false;
    std::lock_guard lock(dollMutex());
    const auto it = dolls().find(static_cast<const tChrDoll*>(address));
    if (it == dolls().end()) return false;
    const tChrDoll* doll = *it;
    const uint8_t state = doll->getState();
    // Being in the set is not enough: the doll must also sit on a task list and be new or live.
    return doll->getList() != Task::kNoList && (state == STATE_NEW || state == STATE_LIVE);
}

// Finds the doll whose mWeapons holds the entry at this address. The address is compared, not
// read, and refers to the same item only until applyEquipment rebuilds the list.
tChrDoll* tChrDoll::findPartsHolder(const void* entry) {
    if (!entry) return nullptr;
    std::lock_guard lock(dollMutex());
    for (const tChrDoll* doll : dolls()) {
        const uint8_t state = doll->getState();
        if (doll->getList() == Task::kNoList || (state != STATE_NEW && state != STATE_LIVE)) continue;
        for (const WEAPON_T& part : doll->mWeapons) {
            if (&part == entry) return const_cast<tChrDoll*>(doll);
        }
    }
    return nullptr;
}

void tChrDoll::load(const cChrDatabase* database, uint8_t variant) {
    setup(database, variant);
}

bool tChrDoll::setAnimation(uint32_t nameHash) {
    if (!mDatabase || !mModel) return false;
    const auto key = static_cast<int32_t>(nameHash);
    // The name hash doubles as the model's animation key. Registering comes first, because play
    // refers to the data by that key; a clip not yet loaded makes this return false.
    if (!registAnimation(key)) return false;
    Vx::cAnimation* player = mModel->getAnimation();
    if (!player) return false;
    Vx::cAnimation::PLAY_PARAM_T play;
    play.mId = key;
    play.mbLoop = 1;
    return player->play(play);
}

tChrDoll::tChrDoll() {
    {
        std::lock_guard lock(dollMutex());
        dolls().insert(this);
    }
    const Vx::sCamera* cameras = Vx::sCamera::get();
    mCameraMask = cameras ? cameras->getCameraMask() : 1u;
    mAlpha.setValue(1.0f);
}

tChrDoll::~tChrDoll() {
    {
        // Leaving the set comes first, so the static lookups stop finding this doll before its
        // parts are taken down.
        std::lock_guard lock(dollMutex());
        dolls().erase(this);
    }
    // Dependents go before the model: the cloth calls back into this doll, and the items'
    // attachments were given the address of a joint matrix in mModel.
    killCloth();
    mWeapons.clear();
    mBodyTexture.reset();
    mModel.reset();
}

Vec3 tChrDoll::getItemOffset(uint32_t modelKindHash) {
    static const std::unordered_map<uint32_t, Vec3> kOffsets = {
        {Vx::hashString("Katana_1H"), Vec3(13.0f, 0.0f, 0.0f)},
        {Vx::hashString("Takebouki_2H"), Vec3(25.0f, 0.0f, 0.0f)}};
    const auto found = kOffsets.find(modelKindHash);
    return found != kOffsets.end() ? found->second : Vec3();
}

bool tChrDoll::isHeroine() const {
    return mDatabase && mDatabase->mNameHash == kHeroineHash;
}

bool tChrDoll::isShown() const {
    return mDatabase && mModel && !mbRefreshPending && mAlpha.mCurrent >= kEpsilon;
}

Vx::Color tChrDoll::getColor() const {
    const float alpha = mAlpha.mCurrent * 255.0f;
    // Clamped before the cast, since converting an out-of-range float to uint8_t is undefined. An
    // alpha of 0.5 gives 127.5, cut to 127.
    const uint8_t a = alpha > 0.0f ? (alpha < 255.0f ? static_cast<uint8_t>(alpha) : 255) : 0;
    return Vx::Color(255, 255, 255, a);
}

void tChrDoll::setCameraMask(uint32_t mask) {
    mCameraMask = mask;
    // The cloth is a separate task with its own mask, so it has to be told about the change.
    if (mCloth) mCloth->mCameraMask = mask;
}

void tChrDoll::buildMatrix() {
    const Vec3 radians = mAngles * kDegToRad;
    Vx::Matrix m = Vx::Quaternion::toMatrix(Vx::Quaternion::fromEuler(radians));
    // Scaling the three axis rows stretches the model along its own axes. The position row is
    // written afterwards and so is not scaled.
    if (mScale.x != 1.0f || mScale.y != 1.0f || mScale.z != 1.0f) {
        m.r0 = m.r0 * mScale.x;
        m.r1 = m.r1 * mScale.y;
        m.r2 = m.r2 * mScale.z;
    }
    m.r3 = Vx::Vec4(mPosition.x, mPosition.y, mPosition.z, 1.0f);
    mMatrix = m;
}

// --- set-up ---

void tChrDoll::setup(const cChrDatabase* database, uint8_t variant) {
    // A second call starts over, and everything that depends on the old model is released before
    // the model. The new database and variant are kept even if loading fails, which leaves a doll
    // without a model that the other methods must tolerate.
    killCloth();
    mWeapons.clear();
    mBodyTexture.reset();
    mModel.reset();
    mDatabase = database;
    mVariant = variant;
    if (!database || !database->mModel) return;
    // The variant is padded to two digits: a model named abc with variant 2 gives abc02.zkmdl.
    const std::string file =
        Vx::formatString("%s%02d.zkmdl", database->mModel->mName.c_str(), static_cast<int>(variant));
    const std::string path = database->makeModelPath(variant, file);
    mModel = Vx::cModel::createFromFile(path);
    if (!mModel) {
        VX_WARNING("tChrDoll::setup: Model not found (%s)", path.c_str());
        return;
    }
    mModel->createAnimation();
    resetMaterials(*mModel);

    // The face: the first base expression of the variant's resource, else the common one's.
    const Vx::sFile* files = Vx::sFile::get();
    for (const cChrDbResource* resource : {database->getColorResource(variant), database->mResource.get()}) {
        if (!resource) continue;
        const cChrDbResource::FACIAL_ANIMATION_T* face = nullptr;
        for (const cChrDbResource::FACIAL_ANIMATION_T& facial : resource->mFacialAnimations) {
            if (facial.mExpression == 0) {
                face = &facial;
                break;
            }
        }
        // Only a resource without a base expression passes the search on to the next. Once a face
        // is found the loop ends, even if its file is not loaded yet.
        if (!face) continue;
        const std::string& facePath =
            face->mPathIndex < resource->mPaths.size() ? resource->mPaths[face->mPathIndex] : std::string();
        Vx::cFileContents* entry = files ? files->find(facePath, Vx::cFileContents::STATE_COMPLETE) : nullptr;
        if (entry && mModel->addAnimationData(kFaceKey, entry)) {
            // Must precede blink, which plays nothing while the model has no parts animation.
            mModel->addPartsAnimation();
            blink();
        }
        break;
    }

    if (isHeroine() && (variant == 0 || variant == 2)) createCloth();
    if (isHeroine() && variant == 0) {
        mBodyTexture = std::make_unique<cYoruneHunt_BodyTexture>();
        mBodyTexture->create(*mModel);
    }
    // Comes last because it needs the loaded model and passes the equipped body item to
    // mBodyTexture.
    applyEquipment();
}

void tChrDoll::createCloth() {
    tRizavodi::PARAM_T param;
    param.mOwner = this;
    // The callbacks capture this doll and read its current state whenever the cloth calls them, so
    // the cloth must be cut off before the doll goes away; killCloth does that.
    param.mPositionFunc = [this]() -> const Vec3& { return mPosition; };
    param.mMatrixFunc = [this]() -> const Vx::Matrix& { return mMatrix; };
    param.mColorFunc = [this]() { return getColor(); };
    param.mVisibleFunc = [this]() { return isShown(); };
    param.mSkipOwnTeam = 0;
    auto* cloth = new tRizavodi(param, kClothFlags);
    cloth->mCameraMask = mCameraMask;
    cloth->setPausable(isPausable());
    for (const RIZAVODI_ANCHOR_T& anchor : yorune_buildClothAnchors(*mModel)) cloth->addPoint(anchor);
    // If the cloth is killed from elsewhere, this clears the pointer so that killCloth and
    // setCameraMask do not touch a dead task.
    cloth->mOnKill = [this]() { mCloth = nullptr; };
    Vx::sTask* tasks = Vx::sTask::get();
    // The cloth goes one list after the doll's, for example 5 for a doll on 4. From the last list
    // upward there is no next one, and the cloth's own default is used.
    const uint8_t list =
        getList() < Vx::sTask::kListCount - 1 ? static_cast<uint8_t>(getList() + 1) : tRizavodi::kTaskList;
    if (!tasks || !tasks->add(cloth, list)) {
        VX_WARNING("tChrDoll::setup: the cloth was not added");
        // The task system did not take the cloth, so it still belongs to this method and is
        // deleted directly.
        cloth->mOnKill = nullptr;
        delete cloth;
        return;
    }
    mCloth = cloth;
}

void tChrDoll::killCloth() {
    if (tRizavodi* cloth = mCloth) {
        // The pointer and the callback are cleared before the kill, so the dying cloth cannot call
        // back into this doll. It is on a task list by now, hence kill and not delete.
        mCloth = nullptr;
        cloth->mOnKill = nullptr;
        cloth->kill();
    }
}

void tChrDoll::applyEquipment() {
    if (!mDatabase || !mModel) return;
    // The list is rebuilt from nothing, so repeated calls do not add an item twice.
    mWeapons.clear();
    for (const EQUIP_ROW_T& row : kEquipRows) {
        const auto* entry = dynamic_cast<const iEquipDatabase*>(equippedEntry(row.mSlot));
        if (!entry || entry->mModelPath.empty()) continue;
        const int32_t joint = mModel->findJointIndex(row.mJoint);
        // An item whose joint this model lacks is skipped without a warning.
        if (joint < 0) continue;
        WEAPON_T weapon;
        weapon.mModel = Vx::cModel::createFromFile(entry->mModelPath);
        if (!weapon.mModel) {
            VX_WARNING("tChrDoll::applyEquipment: Model not found (%s)", entry->mModelPath.c_str());
            continue;
        }
        resetMaterials(*weapon.mModel);
        const Zarnik::JOINT_INSTANCE_T& instance = mModel->getJoint(static_cast<uint32_t>(joint));
        // The attachment is given the addresses of mMatrix and the joint's world matrix, so the
        // item can follow both. They are tied to this model, which is why setup clears the items
        // before it replaces the model.
        weapon.mAttachment =
            Vx::cAttachmentRot(&mMatrix, reinterpret_cast<const Vx::Matrix*>(&instance.world),
                               getItemOffset(entry->mAssetHash), Vec3());
        weapon.mScale = row.mScale;
        mWeapons.push_back(std::move(weapon));
    }
    if (mBodyTexture) mBodyTexture->apply(equippedEntry(kBodySlot));
    if (isHeroine()) applyHeadGear();

    // Only a call that ends a pending refresh fades the doll in; any other call swaps the items
    // without a fade.
    if (mbRefreshPending) {
        mbRefreshPending = false;
        const Vx::sCamera* cameras = Vx::sCamera::get();
        Vx::tCamera* camera = cameras ? cameras->findCamera(mCameraMask) : nullptr;
        if (camera && camera->getTarget()) {
            // A camera drawn through its own target fades as a whole.
            camera->getFadeColorEasing().play(Vx::iEasing::Normal, kFadeFrames, Vx::iEasing::Linear, 0.0f,
                                              Vx::Color(255, 255, 255, 0), Vx::Color(255, 255, 255, 255),
                                              true);
        } else {
            mAlpha.play(Vx::iEasing::Normal, kFadeFrames, Vx::iEasing::Linear, 0.0f, 0.0f, 1.0f, true);
        }
    }
}

void tChrDoll::applyHeadGear() {
    // A hat presses the back hair flat; a wide one the braids too. A face piece hides the fringe.
    const iDatabase* hat = equippedEntry(kHatSlot);
    // Scales are written with or without a hat, so taking it off brings the joints back to 1.
    for (uint32_t i = 0; i < 3; ++i)
        setJointScale(*mModel, kHatHairJoints[i], hat ? kHatHairScales[i] : Vec3(1, 1, 1));
    const bool wide = hat && hat->mCodeText == "Kurumagasa";
    for (const char* joint : kBraidJoints) setJointScale(*mModel, joint, wide ? kBraidScale : Vec3(1, 1, 1));
    const bool face = equippedEntry(kFaceSlot) != nullptr;
    for (const char* name : kFringeMaterials) {
        // Only bit 0 changes and the other mesh flags survive: flags of 6 become 7 with a face
        // piece and 6 again without it.
        if (Vx::cModel::MESH_DRAW_T* mesh = mModel->findMaterial(name))
            mesh->mFlags = face ? (mesh->mFlags | 1u) : (mesh->mFlags & ~1u);
    }
}

bool tChrDoll::registAnimation(int32_t key) {
    if (!mDatabase || !mModel) return false;
    const Vx::sFile* files = Vx::sFile::get();
    // The variant's resource is searched before the common one, so its clip wins when both hold
    // the same name.
    for (const cChrDbResource* resource :
         {mDatabase->getColorResource(mVariant), mDatabase->mResource.get()}) {
        if (!resource) continue;
        for (const cChrDbResource::ANIMATION_T& animation : resource->mAnimations) {
            if (static_cast<int32_t>(animation.mNameHash) != key) continue;
            const std::string& path = animation.mPathIndex < resource->mPaths.size()
                                          ? resource->mPaths[animation.mPathIndex]
                                          : std::string();
            Vx::cFileContents* entry = files ? files->find(path, Vx::cFileContents::STATE_COMPLETE) : nullptr;
            // The first match decides. If its file is not complete the result is false, and the
            // common resource is not tried.
            return entry && mModel->addAnimationData(key, entry);
        }
    }
    return false;
}

void tChrDoll::blink() {
    if (mModel && mModel->getPartsAnimationCount() > 0) {
        Vx::cAnimation& face = mModel->getPartsAnimation(0)->getCurrent();
        Vx::cAnimation::PLAY_PARAM_T play;
        play.mId = kFaceKey;
        play.mbLoop = 0;
        play.mBlend = 0.0f;
        play.mSpeed = 1.0f;
        // The first time the face rests on the animation's last frame.
        if (face.play(play) && mBlinkTimer < -0.99999f) face.mFrame = 0.99999f * face.getLength();
    }
    // Picks a point evenly between the two limits: a random 0.5 gives the middle. It runs even
    // when there was no face to play.
    mBlinkTimer = kBlinkMin + (kBlinkMax - kBlinkMin) * Vx::randomFloat(0.0f, 1.0f);
}

// --- frame ---

void tChrDoll::updateA() {
    if (!mbShown || !mModel || mbRefreshPending) return;
    const float dt = getFrameDelta();
    mAlpha.update(dt);
    buildMatrix();
    mModel->mAlpha.setValue(mAlpha.mCurrent);
    Vx::sTimer* timer = Vx::sTimer::get();
    // The fade uses the doll's own frame step, while the model, blinking and items use the timer's
    // delta when there is a timer.
    const float frameTime = timer ? timer->getDeltaTime() : dt;
    // Runs after buildMatrix, whose result it needs, and before the items, whose attachments
    // depend on the joints' updated world matrices.
    mModel->update(mMatrix, frameTime);
    // A negative timer means that no blink is scheduled. A timer of 0.5 with a step of 1 is held
    // at 0, and blink runs in the same frame and sets the next wait.
    if (mBlinkTimer >= 0.0f) {
        mBlinkTimer = std::max(0.0f, mBlinkTimer - frameTime);
        if (mBlinkTimer < kEpsilon) blink();
    }
    for (WEAPON_T& weapon : mWeapons) {
        weapon.mModel->mAlpha.setValue(mAlpha.mCurrent);
        Vx::Matrix m = weapon.mAttachment.getMatrix();
        // Only the axis rows are scaled, so the item changes size without moving off its joint.
        if (std::fabs(weapon.mScale - 1.0f) >= kEpsilon) {
            m.r0 = m.r0 * weapon.mScale;
            m.r1 = m.r1 * weapon.mScale;
            m.r2 = m.r2 * weapon.mScale;
        }
        weapon.mModel->update(m, frameTime);
    }
}

void tChrDoll::updateB() {
    if (!mbRefreshPending) return;
    const Vx::sFile* files = Vx::sFile::get();
    // Waits for file loading to finish, so that the new equipment's files can be ready when
    // applyEquipment asks for them.
    if (files && !files->isIdle()) return;
    applyEquipment();
    // updateA returned early while the refresh was pending. Running it now gives the new items
    // their matrices and alpha before they are drawn.
    updateA();
}

void tChrDoll::draw() {
    if (!mbShown || !mModel || mbRefreshPending || mAlpha.mCurrent < kEpsilon) return;
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (!renderer) return;
    for (uint8_t layer : kDrawLayers)
        renderer->addDraw(layer, mPriority, mCameraMask, &tChrDoll::drawCallback, this);
}

void tChrDoll::drawCallback(void* object) {
    auto* doll = static_cast<tChrDoll*>(object);
    // Drawing happens later than the queueing in draw, so the same conditions are tested again in
    // case the doll changed in between.
    if (!doll || !doll->mbShown || !doll->mModel || doll->mbRefreshPending ||
        doll->mAlpha.mCurrent < kEpsilon)
        return;
    std::optional<Vx::cScopedPerformance> timing;
    // The optional keeps the timer alive until the function returns, so the measured time covers
    // drawModels. A doll on no valid list is counted under kTimingList.
    if (Vx::sTask* tasks = Vx::sTask::get()) {
        const uint8_t list = doll->getList() < Vx::sTask::kListCount ? doll->getList() : kTimingList;
        timing.emplace(tasks->getTotInfo(list).mDraw);
    }
    doll->drawModels();
}

void tChrDoll::drawModels() {
    mModel->draw(&mModel->mMatrix, 1, nullptr);
    for (const WEAPON_T& weapon : mWeapons) weapon.mModel->draw(&weapon.mModel->mMatrix, 1, nullptr);
}

void tChrDoll::kill() {
    // The cloth and body texture are released at once, while the model and items stay until the
    // destructor.
    Vx::Task::kill();
    killCloth();
    mBodyTexture.reset();
}
