/*
 * Places collectable pickups in a ring around a field and runs them until the heroine walks into
 * them. setupStaticData fills a colour table shared by the whole program; create asks
 * findCandidates which items are due and places one pickup for each. Every update tests the
 * pickups against the heroine, drops the collected ones and turns the one model they share, and
 * registerDraw queues a callback that draws this model once per pickup in that pickup's colours.
 * Collecting writes to the item database that findCandidates reads, so a collected item is not
 * offered again.
 */
#include "stage/cBgShikonManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <picojson.h>

#include "audio/cAudioChannel.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboIne.h"
#include "file/cJsonUtil.h"
#include "file/sFile.h"
#include "flow/sAction.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "math/Quaternion.h"
#include "model/cModel.h"
#include "sound/sAudio.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/JsonGetters.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

namespace {

// Indexed in the order of kParameterNames. The records start white through COLOR_T's initialisers,
// so getColor gives a usable colour even before the table has been read.
std::array<cBgShikonManager::COLOR_T, 6> gColors{};

cSpecDb* specDb() {
    sSpec* spec = sSpec::get();
    return spec ? spec->getDb() : nullptr;
}

// The six values the requirements are measured against: the paddy's base crop, one per
// parameter in the requirement order, cut to 16 bits.
bool riceValues(uint16_t (&out)[6]) {
    const sSpec* spec = sSpec::get();
    const cSpecTanbo* tanbo = spec ? spec->getTanbo() : nullptr;
    const cSpecTanboIne* crop = tanbo ? tanbo->StatusIne.get() : nullptr;
    // On false the output array is left as it was, and findCandidates then reports nothing as due.
    if (!crop) return false;
    for (uint8_t i = 0; i < 6; ++i) {
        // The upper clamp comes before the cast because converting a double beyond the uint32_t
        // range is undefined. Larger values wrap instead of saturating: 70000.0 becomes 70000 -
        // 65536 = 4464.
        const double value = crop->Potential[i];
        // NaN and negatives count as 0; the cut keeps the low bits like a 16-bit store.
        out[i] =
            value > 0.0 ? static_cast<uint16_t>(static_cast<uint32_t>(std::min(value, 4294967295.0))) : 0;
    }
    return true;
}

// Hamilton product a * b with the components in x, y, z, w order. The order of the arguments
// matters, since swapping them turns about a different axis once a is not a plain Y rotation.
Vx::Quaternion multiply(const Vx::Quaternion& a, const Vx::Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

void readColorRecord(const picojson::object& entry) {
    std::string name;
    // An empty name matches none of the six parameters, so an entry without "Parameter" runs
    // through the loop and ends at the warning.
    if (!Vx::jsonGetString(name, entry, "Parameter")) name.clear();
    for (uint8_t i = 0; i < 6; ++i) {
        if (name != cBgShikonManager::kParameterNames[i]) continue;
        Vx::jsonGetVec4(gColors[i].mBodySpecular, entry, "mBody_SpecularColor");
        Vx::jsonGetVec4(gColors[i].mEffectColor, entry, "mEffect_MaterialColor");
        return;
    }
    VX_WARNING("cBgShikonManager::setupStaticData: Parameter error (%s)", name.c_str());
}

// The heroine walks into the pickup: its item goes to the inventory, marked collected, and the
// pickup sound plays. Out of line, so the frames of pickups she is not touching stay lean.
[[gnu::noinline]] void collectPickup(const cBgShikon& pickup) {
    if (cSpecDb* db = specDb()) {
        cSpecDb::ITEM_ADD_T request;
        request.mpDatabase = pickup.mpItem;
        request.mCount = 1;
        db->addItem(request);
        // The key is kept apart from the inventory, so the item stays excluded in findCandidates
        // even when it is no longer owned.
        db->mAlreadyGrowShikons.insert(cSpecDb::getAlreadyKey(pickup.mpItem));
    }
    if (::sAudio* audio = ::sAudio::get()) {
        // The flags are added in one atomic step, which keeps the bits already set on the channel.
        if (Vx::cAudioChannel* channel = audio->play(0, cBgShikon::kPickupSound))
            channel->mFlags.fetch_or(cBgShikon::kPickupSoundFlags);
    }
}

// The heroine's position, copied into at, or null without a heroine.
const Vx::Vec3* heroinePosition(Vx::Vec3& at) {
    const sCharacter* characters = sCharacter::get();
    const tCharacter* player = characters ? characters->getPlayer() : nullptr;
    if (!player) return nullptr;
    // The result points at the caller's own variable: it is a snapshot for this frame and must not
    // outlive that variable.
    at = player->getPosition();
    return &at;
}

// One pickup's frame at the manager's time against the heroine's position (null: no heroine).
bool tickPickup(cBgShikon& pickup, float time, const Vx::Vec3* heroine) {
    // False means collected: the matrix is not rebuilt and the caller has to drop the pickup, or
    // the item would be given again on the next frame.
    if (heroine) {
        const float dx = heroine->x - pickup.mBase.x;
        const float dz = heroine->z - pickup.mBase.z;
        // The reach is an upright cylinder around the base point, not around the bobbing model:
        // less than 100 units up or down and at most 40 sideways, compared squared to avoid a
        // root. With dx 24 and dz 32 the sum is 576 + 1024 = 1600, which still counts.
        if (std::fabs(heroine->y - pickup.mBase.y) < cBgShikon::kReachHeight &&
            dx * dx + dz * dz <= cBgShikon::kReachSquared) {
            collectPickup(pickup);
            return false;
        }
    }
    // Each index shifts the phase by 37, so neighbouring pickups do not turn and bob in step.
    // Index 2 at time 10 gives s = 84: the yaw grows by 0.84 radians and the bob is sin(2.52) *
    // 10, about 5.8 units.
    const float s = static_cast<float>(pickup.mIndex) * 37.0f + time;
    const float angle = pickup.mYaw + s * 0.01f;
    const Vx::Matrix turn = Vx::Matrix::fromAxisAngle(Vx::Vec3(0.0f, 1.0f, 0.0f), angle);
    pickup.mWorld.r0 = turn.r0;
    pickup.mWorld.r1 = turn.r1;
    pickup.mWorld.r2 = turn.r2;
    // The height is computed afresh from mBase each frame, so the bobbing cannot drift and the
    // reach test keeps a fixed centre.
    pickup.mWorld.r3 =
        Vx::Vec4(pickup.mBase.x,
                 pickup.mBase.y + cBgShikon::kFloatHeight + std::sin(s * 0.03f) * cBgShikon::kBobHeight,
                 pickup.mBase.z, 1.0f);
    return true;
}

}  // namespace

// --- the pickup ---

cBgShikon::cBgShikon(const iDatabase* item, const uint16_t (&requirements)[6], uint8_t index,
                     const Vx::Vec3& base, float yaw)
    : mpItem(item), mIndex(index), mBase(base), mYaw(yaw) {
    std::memcpy(mRequirements, requirements, sizeof(mRequirements));
    // Only a starting position; the float height and the turn come with the first tick.
    mWorld.r3 = Vx::Vec4(base.x, base.y, base.z, 1.0f);
}

// Same work as one step of the manager's update, but with its own lookup of the heroine. It does
// not remove the pickup from the manager; that is left to the caller.
bool cBgShikon::tick(const cBgShikonManager& manager) {
    Vx::Vec3 at;
    return tickPickup(*this, manager.getTime(), heroinePosition(at));
}

uint8_t cBgShikon::getDominantParameter() const {
    uint8_t best = 0;
    uint16_t largest = 0;
    for (uint8_t i = 0; i < 6; ++i) {
        const uint16_t value = mRequirements[i];
        // The strict comparison keeps the first of equal values, and unused slots are passed over
        // before they can win. For 30, 50, none, 50, 0, 10 the result is index 1, as the second 50
        // is not larger than the first.
        if (value == cSpecDb::kNoRequirement || value <= largest) continue;
        largest = value;
        best = i;
    }
    return best;
}

// --- the static table ---

bool cBgShikonManager::setupStaticData() {
    const Vx::cJsonUtil held(kTablePath);
    const Vx::cResourceJson* json = held.getJson();
    if (!json) {
        VX_WARNING("cBgShikonManager::setupStaticData: Resource Not Found %s", kTablePath);
        return false;
    }
    const picojson::value& root = json->getRoot();
    // picojson's get insists on the stored type, so each is<> test has to come before the matching
    // get, here and in the loop below.
    const picojson::value* models =
        root.is<picojson::object>() ? Vx::jsonFind(root.get<picojson::object>(), "Models") : nullptr;
    if (!models || !models->is<picojson::array>()) {
        VX_WARNING("cBgShikonManager::setupStaticData: Models is not an array (%s)", kTablePath);
        return false;
    }
    for (const picojson::value& element : models->get<picojson::array>()) {
        if (!element.is<picojson::object>()) {
            VX_WARNING("cBgShikonManager::setupStaticData: Models holds a value that is not an object (%s)",
                       kTablePath);
            continue;
        }
        readColorRecord(element.get<picojson::object>());
    }
    // True means the array was found, not that every entry in it was usable.
    return true;
}

void cBgShikonManager::resetStaticData() {
    // The empty braces apply COLOR_T's member initialisers, so this gives white and not zeroes.
    gColors = {};
}

const cBgShikonManager::COLOR_T& cBgShikonManager::getColor(uint8_t parameter) {
    // An index past the table falls back to record 0 instead of reading outside the array.
    return gColors[parameter < gColors.size() ? parameter : 0];
}

// --- creation ---

std::vector<cBgShikonManager::CANDIDATE_T> cBgShikonManager::findCandidates() {
    std::vector<CANDIDATE_T> candidates;
    const cSpecDb* db = specDb();
    uint16_t rice[6] = {};
    if (!db || !riceValues(rice)) return candidates;
    for (const cSpecDb::REQUIREMENT_ITEM_T& row : db->mRequirementList) {
        // kNoRequirement in the first slot drops the whole row, while in a later slot it only
        // waives that one parameter in the loop below.
        if (!row.mpDatabase || row.mRequirements[0] == cSpecDb::kNoRequirement) continue;
        if (db->isOwned(row.mpDatabase)) continue;
        if (db->mAlreadyGrowShikons.count(cSpecDb::getAlreadyKey(row.mpDatabase)) != 0) continue;
        bool met = true;
        // Every requirement has to be met, and the loop ends at the first that is not. A row
        // starting 30, none, 25 against rice 40, 0, 20 passes the first, skips the second and
        // fails on 25 > 20.
        for (uint8_t i = 0; i < 6 && met; ++i)
            met = row.mRequirements[i] == cSpecDb::kNoRequirement || row.mRequirements[i] <= rice[i];
        if (!met) continue;
        CANDIDATE_T candidate;
        candidate.mpItem = row.mpDatabase;
        std::memcpy(candidate.mRequirements, row.mRequirements, sizeof(candidate.mRequirements));
        candidates.push_back(candidate);
    }
    return candidates;
}

cBgShikonManager::cBgShikonManager() {
    mpModel = Vx::cModel::createFromFile(kModelPath);
    // Without a model the manager still works: pickups are placed and can be collected, but draw
    // returns at once and the joint and slots keep their "none" values.
    if (!mpModel) return;
    mSpinJoint = mpModel->findJointIndex(kSpinJoint);
    if (mSpinJoint >= 0) {
        Vx::cModel::TRANSFORM_OFFSET_T offset;
        offset.mId = mSpinJoint;
        // update only turns an offset it finds in the model's list, so one for the joint has to be
        // registered here first.
        mpModel->setTransformOffset(offset);
    }
    for (size_t k = 0; k < mMaterialSlots.size(); ++k) {
        // Stopping below kNoMaterial keeps the index within eight bits and apart from the value
        // that marks a missing material.
        for (size_t i = 0; i < mpModel->mMaterials.size() && i < kNoMaterial; ++i) {
            if (mpModel->mMaterials[i].mName.view() == kMaterialNames[k]) {
                mMaterialSlots[k] = static_cast<uint8_t>(i);
                break;
            }
        }
    }
}

cBgShikonManager::~cBgShikonManager() = default;

std::unique_ptr<cBgShikonManager> cBgShikonManager::create(const Vx::Matrix& field, const Vx::Vec2& range) {
    const std::vector<CANDIDATE_T> candidates = findCandidates();
    if (candidates.empty()) return nullptr;
    auto manager = std::make_unique<cBgShikonManager>();
    for (const CANDIDATE_T& candidate : candidates) {
        Vx::Vec3 point;
        // If all tries land too close to another pickup, the last point is used anyway. Placement
        // therefore always ends and no candidate is lost, at the price of a possible overlap.
        for (uint8_t attempt = 0; attempt < kPlaceTries; ++attempt) {
            const float a = Vx::randomFloat(-3.1415927f, 3.1415927f);
            const float t = std::clamp(Vx::randomFloat(0.0f, 1.0f), 0.0f, 1.0f);
            // A range of 200 to 300 with t = 0.25 gives a radius of 225. The spread is even along
            // the radius, not over the area, so pickups lie slightly denser towards the inner
            // edge.
            const float r = range.x + (range.y - range.x) * t;
            point = Vx::Vec3::transform(Vx::Vec3(std::sin(a) * r, 0.0f, std::cos(a) * r), field);
            // Compares with the pickups placed so far, in three dimensions; 4900 is 70 units
            // squared. The first pickup has nothing to collide with and takes its first point.
            const bool crowded = std::any_of(manager->mPickups.begin(), manager->mPickups.end(),
                                             [&point](const std::unique_ptr<cBgShikon>& p) {
                                                 const float dx = p->mBase.x - point.x;
                                                 const float dy = p->mBase.y - point.y;
                                                 const float dz = p->mBase.z - point.z;
                                                 return dx * dx + dy * dy + dz * dz < kMinSpacingSquared;
                                             });
            if (!crowded) break;
        }
        // The index only sets the animation phase. It is not renumbered when other pickups are
        // collected, so the remaining ones do not jump.
        const auto index = static_cast<uint8_t>(manager->mPickups.size());
        manager->mPickups.push_back(std::make_unique<cBgShikon>(candidate.mpItem, candidate.mRequirements,
                                                                index, point,
                                                                Vx::randomFloat(-3.1415927f, 3.1415927f)));
    }
    // Reached only when at least one pickup was made; the early return above leaves the flag
    // alone.
    if (sSpec* spec = sSpec::get()) {
        if (cSpecEvent* events = spec->getEvent()) events->setIntByName(kFirstFlag, 1);
    }
    return manager;
}

// --- the frame ---

void cBgShikonManager::update(float step) {
    // The heroine and her position are looked up once for the frame (collecting a pickup does
    // not move her); every pickup tests against them.
    Vx::Vec3 at;
    const Vx::Vec3* heroine = heroinePosition(at);
    // All pickups of a frame see the same time, since mTime advances only at the end of update.
    const float time = mTime;
    std::erase_if(mPickups, [time, heroine](const std::unique_ptr<cBgShikon>& pickup) {
        return !tickPickup(*pickup, time, heroine);
    });
    if (mpModel && mSpinJoint >= 0) {
        for (const Vx::cModel::TRANSFORM_OFFSET_T& held : mpModel->getTransformOffsets()) {
            if (held.mId != mSpinJoint) continue;
            // Works on a copy and leaves the loop right after writing it back, so the list is not
            // walked further once setTransformOffset has touched it.
            Vx::cModel::TRANSFORM_OFFSET_T offset = held;
            const Vx::Quaternion q(offset.mRot[0], offset.mRot[1], offset.mRot[2], offset.mRot[3]);
            // A quaternion holds the sine and cosine of half the angle. A step of 1 turns the
            // joint by -0.0175 radians, about one degree, so a full turn takes some 359 steps.
            const float half = step * kSpinPerFrame * 0.5f;
            const Vx::Quaternion turned =
                multiply(q, Vx::Quaternion(0.0f, std::sin(half), 0.0f, std::cos(half)));
            offset.mRot[0] = turned.x;
            offset.mRot[1] = turned.y;
            offset.mRot[2] = turned.z;
            offset.mRot[3] = turned.w;
            mpModel->setTransformOffset(offset);
            break;
        }
    }
    // Posed at the identity because each pickup brings its own world matrix when it is drawn.
    if (mpModel) mpModel->update(Vx::Matrix::identity, step);
    mTime += step;
}

void cBgShikonManager::registerDraw() const {
    if (mPickups.empty()) return;
    // Hidden with the stage and while a demo runs (bit 0 of the demo word); they still update.
    if (const sAction* action = sAction::getAction();
        action && ((action->mScene.mSceneFlags & sAction::SCENE_STAGE_HIDDEN) != 0 ||
                   (action->mDemo.mFlags & cActionDemo::FLAG_ACTIVE) != 0))
        return;
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (!renderer) return;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const uint32_t mask = cameras ? cameras->getCameraMask() : 1u;
    // The renderer gets a bare pointer to this manager, so the manager has to stay alive until the
    // queued callbacks have run.
    for (uint8_t layer : {2, 3, 9})
        renderer->addDraw(layer, kDrawPriority, mask, &cBgShikonManager::drawCallback,
                          const_cast<cBgShikonManager*>(this));
}

void cBgShikonManager::drawCallback(void* object) {
    // Casts back to exactly the pointer type that registerDraw passed in, as a round trip through
    // void* requires.
    static_cast<cBgShikonManager*>(object)->draw();
}

void cBgShikonManager::draw() {
    if (!mpModel) return;
    for (const std::unique_ptr<cBgShikon>& pickup : mPickups) {
        // One model serves all pickups, so its materials are overwritten before each draw call.
        // Moving this out of the loop would give them all the same colours.
        const COLOR_T& colour = getColor(pickup->getDominantParameter());
        for (size_t k = 0; k < mMaterialSlots.size(); ++k) {
            const uint8_t slot = mMaterialSlots[k];
            // Skips materials the constructor did not find by name.
            if (slot == kNoMaterial || slot >= mpModel->mMaterials.size()) continue;
            Vx::cModel::MATERIAL_SB_T& material = mpModel->mMaterials[slot];
            if (k == 0) {
                // The body's specular colour is the second parameter vector of its block.
                const float body[4] = {colour.mBodySpecular.x, colour.mBodySpecular.y, colour.mBodySpecular.z,
                                       colour.mBodySpecular.w};
                std::memcpy(material.mParam.mParams + 4, body, sizeof(body));
            } else {
                material.mColor[0] = colour.mEffectColor.x;
                material.mColor[1] = colour.mEffectColor.y;
                material.mColor[2] = colour.mEffectColor.z;
                material.mColor[3] = colour.mEffectColor.w;
            }
        }
        // One instance per call, because the colours sit in the model's materials and not in the
        // instance data.
        mpModel->draw(&pickup->mWorld, 1, nullptr);
    }
}
