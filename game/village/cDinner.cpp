/*
 * Sets the table for the evening meal and runs it: placement data from JSON becomes chopstick and
 * dish models around six diners, whose appetite and remarks are then tracked. The JSON data sits
 * in one static table indexed by diner, and it must be read before a cDinner is constructed,
 * because the constructor copies model paths and positions from it and an empty table yields no
 * models. While the scene runs, chooseNextDish sets the current dish, talkAboutDish reads it to
 * pick a voice line, and changeAmount empties dishes until they count as finished. In each frame
 * updatePlacement poses the models and the draw callback draws them with the matrices they hold.
 * The menu is read through a raw pointer throughout, so the food object must outlive the scene.
 */
#include "village/cDinner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "character/ChrPoseModel.h"
#include "character/cChrSpeak.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "device/ModelImage.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "file/cJsonUtil.h"
#include "file/cResourceJson.h"
#include "graphics/sCamera.h"
#include "graphics/sPrint.h"
#include "graphics/sRenderer.h"
#include "items/cCookingDatabase.h"
#include "items/cFoodDatabase.h"
#include "math/Quaternion.h"
#include "math/ScalarMath.h"
#include "model/cModel.h"
#include "particle/sEffect.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/StringUtil.h"
#include "system/cRandom.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"
#include "village/cSpecFood.h"

namespace nDinner {

// The position in this list is the diner's index everywhere: the JSON key, the character's name,
// the voice line tables and the cooking's likes. Reordering it means reordering those too.
const char* const kDinerNames[kDinerCount] = {"Yorune", "Yohamon", "Dudavi", "Duvad", "Dud", "Diveriv"};

namespace {

// Rotations in the JSON are in degrees, the records keep radians.
constexpr float kDegToRad = 0.017453292f;

// getDinerData hands out pointers into this table. They stay valid for the whole run, but a new
// read or a reset changes what they point to.
DINER_DATA_T gDiners[kDinerCount];
bool gLoaded = false;

// A number, or a text that reads as one; anything else is logged and gives false.
bool readNumber(const picojson::value& value, float& out, const char* what, const char* path) {
    // On failure the output keeps its value, so callers preset it with the default they want.
    if (value.is<double>()) {
        out = static_cast<float>(value.get<double>());
        return true;
    }
    if (value.is<std::string>()) {
        // strtof takes the leading number and ignores the rest, so "12cm" gives 12.
        out = std::strtof(value.get<std::string>().c_str(), nullptr);
        return true;
    }
    VX_ERROR("nDinner::loadDinnerData: Json type error : %s is not a number (%s)", what, path);
    return false;
}

// Three numbers: an array of numbers or a comma-separated text. Missing values stay 0.
Vx::Vec3 readVec3(const picojson::value& value, const char* what, const char* path) {
    // The zeros stand in for what the value lacks: "1,2" gives (1, 2, 0), and an array element of
    // the wrong type leaves its component at 0. A fourth value is ignored.
    float v[3] = {0.0f, 0.0f, 0.0f};
    if (value.is<picojson::array>()) {
        const picojson::array& array = value.get<picojson::array>();
        for (size_t i = 0; i < array.size() && i < 3; ++i) readNumber(array[i], v[i], what, path);
    } else if (value.is<std::string>()) {
        const std::vector<std::string> pieces = Vx::splitString(value.get<std::string>(), ',');
        for (size_t i = 0; i < pieces.size() && i < 3; ++i) v[i] = std::strtof(pieces[i].c_str(), nullptr);
    } else {
        VX_ERROR("nDinner::loadDinnerData: Json type error : %s is not three numbers (%s)", what, path);
    }
    return {v[0], v[1], v[2]};
}

// The pointer leads into the JSON value and is good only while the document is held.
const picojson::object* asObject(const picojson::value& value, const char* what, const char* path) {
    if (value.is<picojson::object>()) return &value.get<picojson::object>();
    VX_ERROR("nDinner::loadDinnerData: Json type error : %s is not an object (%s)", what, path);
    return nullptr;
}

// A missing key gives null silently because members are optional; a key of the wrong type is
// logged as well.
const picojson::array* memberArray(const picojson::object& object, const char* key, const char* path) {
    const picojson::value* value = Vx::jsonFind(object, key);
    if (!value) return nullptr;
    if (value->is<picojson::array>()) return &value->get<picojson::array>();
    VX_ERROR("nDinner::loadDinnerData: Json type error : %s is not an array (%s)", key, path);
    return nullptr;
}

// The output is written only on success, so a default set beforehand survives a missing or
// mistyped member. The dish's "L_Weapon" joint relies on this.
bool memberText(const picojson::object& object, const char* key, std::string& out, const char* path) {
    const picojson::value* value = Vx::jsonFind(object, key);
    if (!value) return false;
    if (!value->is<std::string>()) {
        VX_ERROR("nDinner::loadDinnerData: Json type error : %s is not text (%s)", key, path);
        return false;
    }
    out = value->get<std::string>();
    return true;
}

// Members are read independently, so a bad one does not stop the others.
void readAttach(const picojson::value& value, DINNER_ATTACH_T& attach, const char* path) {
    const picojson::object* object = asObject(value, "Attach", path);
    if (!object) return;
    memberText(*object, "mSrcName", attach.mSrcName, path);
    memberText(*object, "mDstName", attach.mDstName, path);
    if (const picojson::value* v = Vx::jsonFind(*object, "mTranslate"))
        attach.mTranslate = readVec3(*v, "mTranslate", path);
    if (const picojson::value* v = Vx::jsonFind(*object, "mRotate"))
        attach.mRotate = readVec3(*v, "mRotate", path) * kDegToRad;
}

// A diner's value is an array whose first element is an object with the lists; later elements are
// ignored. The index within a list has meaning: dishes go by tableware kind, deploys by place on
// the table. Entries beyond the fixed sizes are dropped.
void readDiner(const picojson::value& value, DINER_DATA_T& diner, const char* path) {
    const picojson::array* elements = value.is<picojson::array>() ? &value.get<picojson::array>() : nullptr;
    if (!elements) {
        VX_ERROR("nDinner::loadDinnerData: Json type error : a diner is not an array (%s)", path);
        return;
    }
    if (elements->empty()) return;
    const picojson::object* object = asObject(elements->front(), "a diner's element", path);
    if (!object) return;
    if (const picojson::array* chopsticks = memberArray(*object, "Chopsticks", path)) {
        if (!chopsticks->empty()) diner.mChopsticks.read(chopsticks->front(), path);
    }
    if (const picojson::array* dishes = memberArray(*object, "Dishes", path)) {
        for (size_t k = 0; k < dishes->size() && k < kDishCount; ++k)
            diner.mDishes[k].read((*dishes)[k], path);
    }
    if (const picojson::array* deploys = memberArray(*object, "Deploys", path)) {
        for (size_t k = 0; k < deploys->size() && k < kDeployCount; ++k)
            diner.mDeploys[k].read((*deploys)[k], path);
    }
}

}  // namespace

void cDataChopsticks::read(const picojson::value& value, const char* path) {
    const picojson::object* object = asObject(value, "Chopsticks", path);
    if (!object) return;
    memberText(*object, "mModelPath", mModelPath, path);
    if (const picojson::array* attaches = memberArray(*object, "Attaches", path)) {
        // The count restarts only when a list is present. An element that is not an object is
        // still counted and leaves its joint names as they were, so the other elements keep their
        // index.
        mAttachCount = 0;
        for (size_t k = 0; k < attaches->size() && k < kAttachCount; ++k) {
            readAttach((*attaches)[k], mAttaches[k], path);
            ++mAttachCount;
        }
    }
}

void cDataDish::read(const picojson::value& value, const char* path) {
    if (value.is<std::string>()) {
        mModelPath = value.get<std::string>();
        return;
    }
    const picojson::object* object = asObject(value, "a dish", path);
    if (!object) return;
    memberText(*object, "mModelPath", mModelPath, path);
    if (const picojson::array* attach = memberArray(*object, "Attach", path)) {
        if (!attach->empty()) readAttach(attach->front(), mAttach, path);
    }
}

void DATA_DEPLOY_T::read(const picojson::value& value, const char* path) {
    const picojson::object* object = asObject(value, "a deploy", path);
    if (!object) return;
    if (const picojson::value* v = Vx::jsonFind(*object, "mTranslate"))
        mTranslate = readVec3(*v, "mTranslate", path);
    if (const picojson::value* v = Vx::jsonFind(*object, "mRotate")) {
        float degrees = 0.0f;
        if (readNumber(*v, degrees, "mRotate", path)) mRotate = degrees * kDegToRad;
    }
}

// The table is cleared before the root is checked, so a malformed document leaves empty data
// rather than a mix with the previous one.
void readDinnerData(const picojson::value& root, const char* path) {
    for (DINER_DATA_T& diner : gDiners) diner = DINER_DATA_T();
    const picojson::object* object = asObject(root, "the root", path);
    if (!object) return;
    for (uint8_t d = 0; d < kDinerCount; ++d) {
        if (const picojson::value* value = Vx::jsonFind(*object, kDinerNames[d]))
            readDiner(*value, gDiners[d], path);
    }
}

void loadDinnerData() {
    if (gLoaded) return;
    // Set before the read, so a missing file is tried and logged once instead of on every call.
    // resetDinnerData allows another try.
    gLoaded = true;
    // Keeps the resource held while it is read. The records copy their texts and numbers, so
    // nothing points into the document afterwards.
    const Vx::cJsonUtil held(kDataPath);
    const Vx::cResourceJson* json = held.getJson();
    if (!json) {
        VX_WARNING("nDinner::loadDinnerData: File not found %s", kDataPath);
        for (DINER_DATA_T& diner : gDiners) diner = DINER_DATA_T();
        return;
    }
    readDinnerData(json->getRoot(), kDataPath);
}

void resetDinnerData() {
    gLoaded = false;
    for (DINER_DATA_T& diner : gDiners) diner = DINER_DATA_T();
}

const DINER_DATA_T* getDinerData(uint8_t diner) {
    return diner < kDinerCount ? &gDiners[diner] : nullptr;
}

}  // namespace nDinner

namespace {

using nDinner::kDinerCount;
using nDinner::kDishCount;
using nDinner::kNone;

// Compared with a cooking's code, so that no diner remarks on water.
constexpr uint32_t kDrinkWater = Vx::hashStringConst("Drink_Water");
// The index of "Dud" in kDinerNames; this diner is served no dish with bird in it.
constexpr uint8_t kDud = 4;
// The game process's flag that hides the scene: word 2, bit 0 of its flag words (no world
// sets it yet, so the scene shows).
constexpr uint8_t kHideWord = 2;
constexpr uint32_t kHideBit = 1u;
constexpr uint8_t kOpaqueLayer = 2;
constexpr uint8_t kTranslucentLayer = 3;

// Looks the character up by name on each call instead of keeping a pointer, so a diner whose
// character is gone simply gives null. The range check lets callers pass kNone.
tCharacter* findDiner(uint8_t diner) {
    const sCharacter* characters = sCharacter::get();
    return characters && diner < kDinerCount
               ? characters->findCharacterNamed(nDinner::kDinerNames[diner], true)
               : nullptr;
}

// The category must be checked before the cast: menu entries share one base type, and only
// category 2 is treated as a cooking.
const cCookingDatabase* cookingOfSlot(const cSpecFood* food, uint8_t slot) {
    if (!food || slot >= cSpecFood::kMenuCount) return nullptr;
    const iDatabase* entry = food->mMenus[slot].mpDatabase;
    return entry && entry->getCategory() == 2 ? static_cast<const cCookingDatabase*>(entry) : nullptr;
}

// Whether a food of the slot's ingredients carries one of the flags.
bool slotHasFoodFlag(const cSpecFood* food, uint8_t slot, uint8_t flags) {
    if (!food || slot >= cSpecFood::kMenuCount) return false;
    for (const cFoodStuffUse& use : food->mMenus[slot].mUses) {
        const iDatabase* entry = use.mpDatabase;
        if (entry && entry->getCategory() == 1 &&
            (static_cast<const cFoodDatabase*>(entry)->mFoodFlags & flags))
            return true;
    }
    return false;
}

Vx::Matrix placement(const Vx::Vec3& position, float angle) {
    Vx::Matrix m = Vx::Matrix::fromAxisAngle(Vx::Vec3(0.0f, 1.0f, 0.0f), angle);
    // Vectors are rows here, so the translation goes into the last row. The projection in
    // debugPrint multiplies in the same order.
    m.r3 = Vx::Vec4{position.x, position.y, position.z, 1.0f};
    return m;
}

}  // namespace

// --- mesh groups ---

namespace {

// The names of the model's meshes, read from their records. A name the image cannot hold is
// left out (the loader checked the name table, not the records' own name fields).
std::vector<std::string_view> meshNames(const Vx::cModel& model) {
    // The result holds views and not copies of the names, so it must not be kept longer than the
    // model's data.
    std::vector<std::string_view> names;
    const std::shared_ptr<Zarnik::CModelData>& data = model.getModelData();
    if (!data || !data->getImage()) return names;
    const Zarnik::CImageReader reader(data->getImage(), data->getImageSize(), "Model image");
    for (uint32_t i = 0; i < data->getMeshCount(); ++i) {
        const uint8_t* record = data->getMeshRecord(i);
        // The offset below is unsigned, so a record lying before the image would turn into a huge
        // number.
        if (!record || record < data->getImage()) continue;
        try {
            names.push_back(reader.string(
                static_cast<uint64_t>(record - data->getImage()) + Zarnik::mdl::MESH_NAME, "mesh names"));
        } catch (const std::exception&) {
            // A damaged name: the mesh keeps its visibility.
        }
    }
    return names;
}

// Hides every mesh named "Var...": the food of an eaten-up dish.
void hideVariantMeshes(Vx::cModel& model) {
    for (const std::string_view name : meshNames(model)) {
        if (name.substr(0, 3) != "Var") continue;
        if (Vx::cModel::MESH_DRAW_T* mesh = model.findMaterial(name)) mesh->mFlags |= 1u;
    }
}

}  // namespace

void selectVariantMeshes(Vx::cModel& model, uint32_t group) {
    for (const std::string_view name : meshNames(model)) {
        if (name.substr(0, 3) != "Var") continue;
        const size_t underscore = name.find('_', 3);
        if (underscore == std::string_view::npos) continue;
        // The digits between "Var" and the first underscore are the group: "Var12_Rice" gives 12
        // and shows for group 12 only. They are copied because strtoul needs a terminated text.
        // With no digits, as in "Var_Rice", the group is 0.
        const std::string number(name.substr(3, underscore - 3));
        const uint32_t n = static_cast<uint32_t>(std::strtoul(number.c_str(), nullptr, 10));
        if (Vx::cModel::MESH_DRAW_T* mesh = model.findMaterial(name)) {
            if (n == group)
                mesh->mFlags &= ~1u;
            else
                mesh->mFlags |= 1u;
        }
    }
}

// --- dishes ---

void cDishBase::setModel(const std::string& path, const Vx::Vec3& position, float angle) {
    // Position and angle are stored even when the model does not load, so callers must test mModel
    // before they use it.
    mModel = path.empty() ? nullptr : Vx::cModel::createFromFile(path);
    if (!path.empty() && !mModel) VX_WARNING("cDishBase::setModel: Model not found (%s)", path.c_str());
    mPosition = position;
    mAngle = angle;
}

Vx::Matrix cDishBase::getTableMatrix() const {
    return placement(mPosition, mAngle);
}

cDish::~cDish() {
    // The steam was spawned with the address of the model's matrix. This body runs before the base
    // class releases the model, so the steam is killed while that matrix still exists.
    stopSteam();
}

void cDish::setup(const cSpecFood* food, const std::string& path, const Vx::Vec3& position, float angle,
                  uint8_t slot) {
    // The old steam has to end before setModel drops the model it is attached to. The slot, model
    // and placement must then all be set before applyMenu, which reads them.
    stopSteam();
    mpFood = food;
    setModel(path, position, angle);
    mSlot = slot;
    mAmount = 1.0f;
    applyMenu();
}

// Looked up on each call and not stored, so a change in the food's menu shows at once.
const cCookingDatabase* cDish::getCooking() const {
    return cookingOfSlot(mpFood, mSlot);
}

void cDish::stopSteam() {
    // An id of 0 means no steam. Keeping the id rather than a pointer means the group is looked up
    // again before it is killed.
    if (mSteamId == 0) return;
    if (Vx::sEffect* effects = Vx::sEffect::get()) {
        if (Vx::cEftGroup* group = effects->findGroup(mSteamId)) group->kill();
    }
    mSteamId = 0;
}

void cDish::applyMenu() {
    const cCookingDatabase* cooking = getCooking();
    if (!cooking || !mModel) return;
    selectVariantMeshes(*mModel, cooking->mMeshGroup);
    // Comes before the hot check, so applying the menu again does not stack a second plume, and a
    // change to a cold cooking ends the old one.
    stopSteam();
    if (!(cooking->mCookingFlags & cCookingDatabase::FLAG_HOT)) return;
    // The steam rides on the model's own world matrix, which stays put while the dish lives.
    mModel->setMatrix(getTableMatrix());
    // Two effect systems take part: the game's finds the resource by its path hash, and the
    // engine's spawns it. If either is missing the dish is shown without steam.
    const ::sEffect* gameEffects = ::sEffect::get();
    Vx::sEffect* effects = Vx::sEffect::get();
    const Vx::cEftResChain* resource =
        gameEffects ? gameEffects->findResource(Vx::hashString(kSteamPath)) : nullptr;
    if (!effects || !resource) return;
    if (Vx::cEftGroup* group =
            effects->spawn(resource, Vx::cAttachmentRot(&mModel->getMatrix(), Vx::Vec3(), Vx::Vec3())))
        mSteamId = group->mId;
}

bool cDish::isFinished() const {
    return !mModel || !getCooking() || mAmount < kEmpty;
}

void cDish::changeAmount(float delta) {
    const float before = mAmount;
    mAmount = std::clamp(mAmount + delta, 0.0f, 1.0f);
    // Only crossing kEmpty has an effect. With 0.3 left, a change of -0.5 is clamped to 0, hides
    // the food and stops the steam; a further -0.1 does nothing. Adding 0.5 then crosses back and
    // applies the menu again.
    if (before >= kEmpty && mAmount < kEmpty) {
        if (mModel) hideVariantMeshes(*mModel);
        stopSteam();
    } else if (before < kEmpty && mAmount >= kEmpty) {
        applyMenu();
    }
}

void cDish::debugPrint() const {
    const cCookingDatabase* cooking = getCooking();
    Vx::sPrint* print = Vx::sPrint::get();
    const Vx::sCamera* cameras = Vx::sCamera::get();
    if (!cooking || !print || !cameras) return;
    const Vx::Matrix viewProjection = cameras->getCurrentMatrix(false);
    const Vx::Vec3& p = mPosition;
    const float x = p.x * viewProjection.r0.x + p.y * viewProjection.r1.x + p.z * viewProjection.r2.x +
                    viewProjection.r3.x;
    const float y = p.x * viewProjection.r0.y + p.y * viewProjection.r1.y + p.z * viewProjection.r2.y +
                    viewProjection.r3.y;
    const float w = p.x * viewProjection.r0.w + p.y * viewProjection.r1.w + p.z * viewProjection.r2.w +
                    viewProjection.r3.w;
    // Points behind the camera have no screen position. Written this way, the test also rejects
    // NaN.
    if (!(w > 0.0f)) return;
    const std::string& code = cooking->mCodeText;
    const size_t underscore = code.find('_');
    // Drops the prefix up to the first underscore, so a code "Drink_Water" prints as "Water".
    const std::string shortCode = underscore == std::string::npos ? code : code.substr(underscore + 1);
    // Maps -1..1 onto a 1280 by 720 screen with y turned downward: the centre (0, 0) lands at
    // (640, 360).
    print->pushLocate((x / w * 0.5f + 0.5f) * 1280.0f, (0.5f - y / w * 0.5f) * 720.0f);
    print->print("%s:%d%%\n", shortCode.c_str(), static_cast<int>(mAmount * 100.0f));
    print->popLocate();
}

// --- place settings ---

void cTableware::setup(uint8_t diner, const cSpecFood* food) {
    // Stored before the early return, because updatePlacement finds the diner by it. A setting
    // without a character keeps dishes without models, and those count as finished.
    mDiner = diner;
    const nDinner::DINER_DATA_T* data = nDinner::getDinerData(diner);
    const tCharacter* character = findDiner(diner);
    if (!data || !character) return;
    // The table places are fixed from where the character stands now; if it moves later, the
    // dishes on the table do not follow.
    const Vx::Matrix& world = character->mMatrix;
    const float yaw = character->mAngle.y * (3.14159265358979f / 180.0f);

    const nDinner::DATA_DEPLOY_T& chopsticks = data->mDeploys[0];
    // The deploy offset is in the diner's space and goes through the character's matrix, while its
    // angle is added to the yaw, which the character keeps in degrees.
    mChopsticks.setModel(data->mChopsticks.mModelPath, Vx::Vec3::transform(chopsticks.mTranslate, world),
                         Vx::wrapAngle(yaw + chopsticks.mRotate));
    for (uint8_t i = 0; i < kDishCount; ++i) {
        // An empty path means no model, and a dish without a model counts as finished. That is how
        // an empty slot, or a bird dish for kDud, is left out of the diner's choices.
        std::string path;
        const cCookingDatabase* cooking = cookingOfSlot(food, i);
        const bool bird = diner == kDud && slotHasFoodFlag(food, i, cFoodDatabase::FLAG_BIRD);
        if (cooking && !bird) {
            if (cooking->mTableware < kDishCount) {
                // The model goes by tableware kind but the place by menu slot: a cooking of kind 0
                // in slot 2 uses dish model 0 at deploy 3.
                path = data->mDishes[cooking->mTableware].mModelPath;
            } else if (cooking->mTableware != kNone) {
                VX_WARNING("cTableware::setup: Unknown tableware %u (%s)", cooking->mTableware,
                           cooking->mCodeText.c_str());
            }
        }
        const nDinner::DATA_DEPLOY_T& deploy = data->mDeploys[1 + i];
        mDishes[i].setup(food, path, Vx::Vec3::transform(deploy.mTranslate, world),
                         Vx::wrapAngle(yaw + deploy.mRotate), i);
    }
}

uint8_t cTableware::chooseNextDish(Vx::cRandom* source) {
    // Cleared first, so a diner who has finished everything is left without a current dish and
    // talkAboutDish then refuses.
    mCurrentDish = kNone;
    std::vector<uint8_t> open;
    for (uint8_t i = 0; i < kDishCount; ++i) {
        if (!mDishes[i].isFinished()) open.push_back(i);
    }
    if (open.empty()) return mCurrentDish;
    // A single open dish is taken without drawing, so the generator does not advance.
    if (open.size() == 1) return mCurrentDish = open.front();
    // Fullest dish first. The sort is stable, so equal amounts, as at the start of the meal, stay
    // in slot order.
    std::stable_sort(open.begin(), open.end(),
                     [this](uint8_t a, uint8_t b) { return mDishes[a].mAmount > mDishes[b].mAmount; });
    const float n = static_cast<float>(open.size());
    std::array<float, kDishCount> weights{};
    float sum = 0.0f;
    for (size_t j = 0; j < open.size(); ++j) {
        // A fuller dish gets a larger weight. Five open dishes get 80, 65, 50, 35 and 20, in total
        // 250, which the next loop scales to 32, 26, 20, 14 and 8 of 100.
        weights[j] = static_cast<float>(4 - static_cast<int>(j)) * 15.0f + 100.0f / n;
        sum += weights[j];
    }
    for (size_t j = 0; j < open.size(); ++j) weights[j] = weights[j] * 100.0f / sum;
    const float r = source ? source->rangeFloat(0.0f, 100.0f) : Vx::randomFloat(0.0f, 100.0f);
    mCurrentDish = open.back();
    for (size_t j = 0; j < open.size(); ++j) {
        if (weights[j] < r) {
            mCurrentDish = open[j];
            break;
        }
    }
    return mCurrentDish;
}

// Dishes without a model count as finished, so a diner who was served nothing passes at once.
bool cTableware::areAllFinished() const {
    return std::all_of(std::begin(mDishes), std::end(mDishes),
                       [](const cDish& dish) { return dish.isFinished(); });
}

void cTableware::attachChopsticks(Vx::cModel& chopsticks, const nDinner::cDataChopsticks& data,
                                  const tCharacter* character, bool held) {
    // The count is limited to the array's size, since the field is public and could hold more.
    chr_poseModelByJointPairs(chopsticks, data.mAttaches,
                              std::min<uint8_t>(data.mAttachCount, nDinner::kAttachCount), character, held);
}

void cTableware::updatePlacement() {
    tCharacter* character = findDiner(mDiner);
    const nDinner::DINER_DATA_T* data = nDinner::getDinerData(mDiner);
    if (!character || !data) return;
    const float dt = character->getDeltaTime();
    if (mChopsticks.mModel) {
        // The joints are posed before the model's update, which builds on them. Held chopsticks
        // take their place from the character's joints, so their world matrix is identity; at rest
        // it is the table placement.
        attachChopsticks(*mChopsticks.mModel, data->mChopsticks, character, mbChopsticksHeld != 0);
        mChopsticks.mModel->update(mbChopsticksHeld ? Vx::Matrix::identity : mChopsticks.getTableMatrix(),
                                   dt);
    }
    for (uint8_t i = 0; i < kDishCount; ++i) {
        cDish& dish = mDishes[i];
        if (!dish.mModel) continue;
        // mHandDish is a slot index, and kNone matches no slot, so then the dishes all stay on the
        // table.
        const Vx::Matrix world =
            i == mHandDish ? character->getJointMatrix("L_Weapon") : dish.getTableMatrix();
        dish.mModel->update(world, dt);
    }
}

// --- the scene ---

const uint16_t cDinner::kTableTalkLines[kDinerCount] = {1064, 1094, 1039, 1013, 1120, 988};
const uint16_t cDinner::kFixedLines[kDinerCount] = {1079, 1107, 1051, 1026, 1133, 1000};
// Each value is the line for the lowest liking, and higher liking counts down from it. The ranges
// of diners and rows do not overlap, so one set of spoken ids serves the whole table.
const uint16_t cDinner::kDishTalkLines[kDinerCount][2] = {{1071, 1078}, {1099, 1106}, {1044, 1050},
                                                          {1018, 1025}, {1125, 1132}, {993, 999}};

cDinner::cDinner(const cSpecFood* food, std::unique_ptr<Vx::cRandom> source)
    : mpFood(food), mpSource(std::move(source)) {
    if (mpSource) {
        // The order keeps a generator of its own, seeded from the scene's.
        mOrder.setSource(std::make_unique<Vx::cRandom>(Vx::cRandom::TYPE_XORSHIFT32));
        // The seed range starts at 1 because an xorshift generator cannot leave a zero state.
        mOrder.getSource()->setSeed(static_cast<uint32_t>(mpSource->range(1, 0x7FFFFFFF)));
    }
    mOrder.setup(kDinerCount);
    for (uint8_t d = 0; d < kDinerCount; ++d) mTablewares[d].setup(d, food);
    mOrder.setup(kDinerCount);
}

// Defined here because the header only forward-declares cRandom, and deleting it through the
// unique_ptr needs the full type.
cDinner::~cDinner() = default;

uint8_t cDinner::getTurn() const {
    const unsigned char* table = mOrder.getTable();
    // A cursor at or past the end reads as entry 0, so the index stays inside the table. An empty
    // order gives kNone, which matches no diner.
    const uint16_t cursor = mOrder.getCursor() < mOrder.getSize() ? mOrder.getCursor() : 0;
    return table && mOrder.getSize() > 0 ? table[cursor] : kNone;
}

// A line counts as running while its character exists and its speech still finds the serial. A
// character that has left therefore does not block the table.
bool cDinner::isTalking(const TALK_T& talk) {
    if (talk.mCharacterId == 0) return false;
    const sCharacter* characters = sCharacter::get();
    const tCharacter* character = characters ? characters->findCharacter(talk.mCharacterId) : nullptr;
    return character && character->mSpeak && character->mSpeak->findData(talk.mRequest);
}

void cDinner::startTableTalk() {
    // A separate order, so that picking the opening speakers does not move the turn kept in
    // mOrder.
    Vx::cRandomTable<unsigned char> order;
    if (mpSource) {
        order.setSource(std::make_unique<Vx::cRandom>(Vx::cRandom::TYPE_XORSHIFT32));
        order.getSource()->setSeed(static_cast<uint32_t>(mpSource->range(1, 0x7FFFFFFF)));
    }
    order.setup(kDinerCount);
    for (TALK_T& slot : mTableTalks) {
        const uint8_t diner = order.next(false);
        tCharacter* character = findDiner(diner);
        // A busy diner uses up its draw and is not replaced, so fewer than three may speak.
        if (!character || !character->mSpeak || !character->mSpeak->canRequest(0)) continue;
        auto line = std::make_unique<cChrSpeak::cData>(0, static_cast<int16_t>(kTableTalkLines[diner]));
        // The serial must be read before the line is moved into the speech queue, as the pointer
        // is null afterwards.
        const uint32_t serial = line->mSerial;
        character->mSpeak->addData(std::move(line));
        slot = {character->getId(), serial};
    }
}

bool cDinner::talkAboutDish(uint8_t diner, uint8_t row) {
    // Held to the end, so that checking the turn and passing it on are one step for concurrent
    // callers of this method.
    platform::ScopedLock lock(mMutex);
    if (sSpec::getWorld().getActionFlags(0) & 0x80u) return false;
    if (diner >= kDinerCount || diner != getTurn()) return false;
    // Every opening line must have ended before remarks begin. Ended slots are cleared on the way,
    // so later calls skip their lookup.
    for (TALK_T& slot : mTableTalks) {
        if (isTalking(slot)) return false;
        slot = {};
    }
    if (isTalking(mLastTalk)) return false;
    mLastTalk = {};
    tCharacter* character = findDiner(diner);
    if (!character) return false;
    const cTableware& tableware = mTablewares[diner];
    if (tableware.mCurrentDish >= 128 || tableware.mCurrentDish >= kDishCount) return false;
    const uint8_t slot = tableware.mDishes[tableware.mCurrentDish].mSlot;
    const cCookingDatabase* cooking = cookingOfSlot(mpFood, slot);
    // The returns up to here and the one below leave the turn where it is, so the same diner stays
    // next.
    if (!cooking || cooking->mCode == kDrinkWater) return false;
    // The elders of the family do not talk about their drink.
    if (diner >= 3 && slotHasFoodFlag(mpFood, slot, cFoodDatabase::FLAG_SAKE | cFoodDatabase::FLAG_SYOUCHU))
        return false;

    // The sum is cut to a byte and read as signed, so 254 counts as -2. The level is then limited
    // to 0..4: -2 gives 0 and 7 gives 4.
    const int8_t like =
        static_cast<int8_t>(static_cast<uint8_t>(cooking->mLikes[diner] + cooking->mLikeBase));
    const uint16_t level = like >= 4 ? 4 : like >= 3 ? 3 : like >= 2 ? 2 : like >= 1 ? 1 : 0;
    // For diner 0 in row 0, level 4 gives 1071 - 4 = 1067 and level 0 gives 1071 itself. Only the
    // lowest bit of the row counts.
    const uint16_t id = static_cast<uint16_t>(kDishTalkLines[diner][row & 1] - level);
    // A line is said once per scene. When it was said before, or the character has no speech, the
    // diner stays silent but the turn still passes below.
    if (!mSpoken.count(id) && character->mSpeak) {
        auto line = std::make_unique<cChrSpeak::cData>(0, static_cast<int16_t>(id));
        mLastTalk = {character->getId(), line->mSerial};
        character->mSpeak->addData(std::move(line));
        mSpoken.insert(id);
    }
    mOrder.next(true);
    return true;
}

// Leaves the turn, mSpoken and mLastTalk alone, so talkAboutDish does not wait for this line. An
// unknown diner is turned away by the null character before the line table is indexed.
bool cDinner::requestFixedLine(uint8_t diner) {
    tCharacter* character = findDiner(diner);
    if (!character || !character->mSpeak || !character->mSpeak->canRequest(0)) return false;
    character->mSpeak->addData(
        std::make_unique<cChrSpeak::cData>(0, static_cast<int16_t>(kFixedLines[diner])));
    return true;
}

void cDinner::changeAmount(uint8_t diner, uint8_t dish, float delta) {
    if (diner >= kDinerCount || dish >= kDishCount) {
        VX_WARNING("cDinner::changeAmount: no dish %u of diner %u", dish, diner);
        return;
    }
    mTablewares[diner].mDishes[dish].changeAmount(delta);
}

void cDinner::updatePlacement() {
    for (cTableware& tableware : mTablewares) tableware.updatePlacement();
}

void cDinner::addDrawEntries() {
    if (sSpec::getWorld().getActionFlags(kHideWord) & kHideBit) return;
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (!renderer) return;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const uint32_t mask = cameras ? cameras->getCameraMask() : 1u;
    // The renderer receives the bare scene pointer, so the scene must stay alive until these
    // entries are drawn.
    renderer->addDraw(kOpaqueLayer, kDrawPriority, mask, &cDinner::drawCallback, this);
    renderer->addDraw(kTranslucentLayer, kDrawPriority, mask, &cDinner::drawCallback, this);
    renderer->addDraw(Vx::sRenderer::kShadowLayer, kShadowDrawPriority, mask, &cDinner::drawCallback, this);
}

// Serves the three layers alike and is not told which one is being drawn. The pointer must be the
// cDinner* passed to addDraw, as the cast is unchecked.
void cDinner::drawCallback(void* object) {
    auto* dinner = static_cast<cDinner*>(object);
    for (cTableware& tableware : dinner->mTablewares) {
        if (Vx::cModel* model = tableware.mChopsticks.mModel.get())
            model->draw(&model->getMatrix(), 1, nullptr);
        for (cDish& dish : tableware.mDishes) {
            if (Vx::cModel* model = dish.mModel.get()) model->draw(&model->getMatrix(), 1, nullptr);
        }
    }
}
