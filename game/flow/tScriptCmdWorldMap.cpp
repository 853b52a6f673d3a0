/*
 * Runs the world map screen beside its HUD script: a steered cursor selects the nearest landmark,
 * and icons show where the characters are. The constructor fills in empty defaults, setup builds
 * the landmarks, cursor, panel and icons in that order, and updateA then moves the cursor, updates
 * landmarks and icons, and sorts the plates. Scripts refer to landmarks and floors by address, and
 * a locked table shared by all screens checks such an address before it is used. The selection is
 * mirrored in sAction, so kill and the destructor must withdraw it there.
 */
#include "flow/tScriptCmdWorldMap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "device/Model.h"
#include "effect/tEftBase.h"
#include "file/cPath.h"
#include "flow/getGroundPoint.h"
#include "flow/sAction.h"
#include "hud/HudScreenAction.h"
#include "hud/sHud.h"
#include "input/iPadObject.h"
#include "input/sPad.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "math/Matrix.h"
#include "model/cModel.h"
#include "sConfig.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "village/cNpcWorkCollect.h"
#include "village/cSpecNpc.h"
#include "widget/HudGroupLife.h"
#include "widget/cHudGroup.h"
#include "widget/cHudPrioritySort.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"
#include "widget/tHudMenu.h"
#include "widget/tHudTexture.h"

namespace {

constexpr uint8_t kHudGroup = 1;
constexpr uint32_t kHudList = 2;
constexpr const char* kPanelLayout = "Param/Hud/WorldMap/LandmarkInfo.json";
constexpr const char* kIconLayout = "Param/Hud/WorldMap/IconCharacter.json";
constexpr const char* kWorldMapList = "WorldMap";
constexpr uint32_t kWorldMapListHash = Vx::hashStringConst("WorldMap");
constexpr const char* kCursorModelPath = "Model/Bg/WorldMap/Cursor/Cursor.zkmdl";
constexpr float kCursorModelScale = 0.5f;
constexpr uint16_t kCursorDrawPriority = 4192;
constexpr float kIconAngleStep = 1.2566371f;  // 2 pi / 5
constexpr float kIconEaseFrames = 30.0f;
constexpr float kDegree = 0.017453292f;
// NaN marks a character without a place on the map; hasIcon tests for it, so such an icon is
// skipped in the updates.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
// The position in this list is the index passed to getTanboPollutionBoost, and buildWanted counts
// to 8, so order and length must stay in step with both.
const char* const kWantedNames[] = {"Hp", "Wp", "Hungry", "Strength", "Vital", "Magic", "Luck", "Eat"};
// The character icons: the heroine, then villagers 0-4.
constexpr const char* kIconTexturePrefix = "Model/Bg/WorldMap/General/IconChr_";
const char* const kIconNames[] = {"Yorune", "Yohamon", "Dudavi", "Duvad", "Dud", "Diveriv"};
constexpr float kIconPulse = 0.1f;
constexpr float kIconPulseFrames = 20.0f;
// Pad repeat bits that scroll the panel's item list, and those of them that scroll it down.
constexpr uint32_t kItemScrollBits = 0x60180000u;
constexpr uint32_t kItemScrollDownBits = 0x40100000u;

// Handles handed to scripts: address -> size of the object, while its task lives.
std::mutex& handleLock() {
    static std::mutex lock;
    return lock;
}
std::unordered_map<uint64_t, size_t>& handles() {
    static std::unordered_map<uint64_t, size_t> map;
    return map;
}

uint64_t addressOf(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

// The address is looked up and not dereferenced, so any number a script passes can be tested. The
// size stands in for the type: a landmark's address is refused where a floor is expected as long
// as the two sizes differ.
bool isHandle(uint64_t handle, size_t size) {
    std::lock_guard<std::mutex> lock(handleLock());
    const auto it = handles().find(handle);
    return handle != 0 && it != handles().end() && it->second == size;
}

sSpec* spec() {
    return sSpec::get();
}

bool isNanPoint(const Vx::Vec3& p) {
    return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z);
}

void killGroupById(int32_t id) {
    // Group ids start above zero here; -1 is the mark for no group, so closing twice does nothing.
    if (id <= 0) return;
    Vx::sHud* hud = Vx::sHud::get();
    if (!hud) return;
    Vx::cScopedLock lock(hud);
    if (Vx::cHudGroup* group = hud->findGroup(id)) group->killAll();
}

// The stage a landmark's floor names, by the region of its database.
std::string regionOf(const std::string& stage) {
    const sBg* stages = sBg::get();
    const cBgDatabase* database = stages ? stages->getDatabaseByName(stage) : nullptr;
    // Callers must treat the empty string as unknown, or two stages without a database entry would
    // seem to share a region.
    return database ? database->mRegion : std::string();
}

// A villager's place on the map (its landmark's position), or NaN without one.
Vx::Vec3 villagePlace(uint8_t villager) {
    const sSpec* state = spec();
    const cSpecNpc* npc = state ? state->getNpc() : nullptr;
    if (!npc || villager >= cSpecNpc::kPeopleCount) return Vx::Vec3(kNan, kNan, kNan);
    const auto* place = npc->mPeoples[villager].getSchedulePlace();
    return place ? place->mPosition : Vx::Vec3(kNan, kNan, kNan);
}

// The rotation b followed by a (Hamilton product a x b).
Vx::Quaternion multiply(const Vx::Quaternion& a, const Vx::Quaternion& b) {
    return Vx::Quaternion(
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

}  // namespace

tScriptCmdWorldMap::tScriptCmdWorldMap(const std::string& path, void* ownerSlot)
    : tScriptCmdHud(path, kHudGroup, ownerSlot) {
    // Both constructors need these defaults, because the NaN positions and -1 ids keep updateIcons
    // from touching icons that setup has not made yet.
    buildWanted();
}

tScriptCmdWorldMap::tScriptCmdWorldMap(std::vector<uint8_t> image, const std::string& name, void* ownerSlot)
    : tScriptCmdHud(std::move(image), name, kHudGroup, ownerSlot) {
    buildWanted();
}

tScriptCmdWorldMap::~tScriptCmdWorldMap() {
    releaseHandles();
    // The landmarks die with this object, so sAction must not keep pointing at one. All of them
    // are compared, not just mSelected, because kill has already cleared that member when it ran
    // first.
    if (sAction* action = sAction::getAction(); action && action->mSelected) {
        for (const cLandmark& landmark : mLandmarks) {
            if (action->mSelected == &landmark) action->mSelected = nullptr;
        }
    }
}

void tScriptCmdWorldMap::buildWanted() {
    mIconGroupIds.fill(-1);
    mIconAlpha.fill(1.0f);
    mCursorEasing.mParam = 2.0f;
    for (auto& icon : mIconPos) icon.setValue(Vx::Vec3(kNan, kNan, kNan));
    mSort = std::make_unique<Vx::cHudPrioritySort>();
    mSort->mMode = Vx::cHudPrioritySort::MODE_DISTANCE;
    // Empties the list of group ids under this name, so the screen does not start with those of an
    // earlier one.
    if (::sHud* hud = ::sHud::get()) hud->clearGroupList(Vx::hashString(kWorldMapList));
    const sSpec* state = spec();
    const cSpecCharacter* heroine = state ? state->getCharacter(0) : nullptr;
    const cSpecDb* db = state ? state->getDb() : nullptr;
    // Without a heroine or an item database mWanted stays empty; the defaults above are already in
    // place.
    if (!heroine || !db) return;
    for (uint8_t i = 0; i < 8; ++i) {
        // Each stat with a boost adds its cure to the wanted items: index 2 looks up
        // PanaceaPollution_Hungry. An item that the database lacks is skipped.
        if (!heroine->getTanboPollutionBoost(i)) continue;
        if (const iDatabase* cure =
                db->getDatabase(0, Vx::hashString(std::string("PanaceaPollution_") + kWantedNames[i]), true))
            mWanted.push_back(cure);
    }
}

// Spreads villagers on a circle so that several at one landmark do not cover each other. Villager
// 0 gets (0, 0, R) and villager 1, at 72 degrees, about (0.95 R, 0, 0.31 R), where R is
// kIconRadius.
Vx::Vec3 tScriptCmdWorldMap::circleOffset(uint8_t villager) {
    if (villager == kNoVillager) return Vx::Vec3(0.0f, 0.0f, 0.0f);
    const float a = static_cast<float>(villager) * kIconAngleStep;
    return Vx::Vec3(kIconRadius * std::sin(a), 0.0f, kIconRadius * std::cos(a));
}

bool tScriptCmdWorldMap::hasIcon(uint8_t k) const {
    return k < kIconCount && !isNanPoint(mIconPos[k].mCurrent);
}

// --- setup ---

void tScriptCmdWorldMap::setup() {
    // A second call must not append the landmarks again: the vector would outgrow its reservation
    // and move objects that scripts know by address.
    if (mbSetUp) return;
    mbSetUp = true;
    sSpec* state = spec();
    // Game time stands still while the map is open; kill clears the flag again.
    if (cSpecDate* date = state ? state->getDate() : nullptr) date->mFlags |= cSpecDate::FLAG_STOP;
    const sBg* stages = sBg::get();
    const cResourceCsvWMLandmark* table = stages ? stages->getWorldmapLandmarks() : nullptr;
    if (!table) {
        VX_WARNING("tScriptCmdWorldMap::setup: WorldMap Landmark Resource Not Found");
    } else {
        // Sized once: landmarks are handed to scripts by address.
        mLandmarks.reserve(table->getLandmarks().size());
        for (const auto& data : table->getLandmarks()) mLandmarks.emplace_back(this, data.get());
        // Runs after the loop above has placed all landmarks at their final addresses. They start
        // hidden.
        for (cLandmark& landmark : mLandmarks) landmark.show(false);
    }
    // Needs the landmarks filled in above, and must come before openIcons, which puts the
    // heroine's icon at the cursor.
    placeCursorAtStart();
    // The screen runs without the cursor when its model is not loaded.
    mCursorModel = Vx::cModel::createFromFile(Vx::cPath(kCursorModelPath).getFullPath());
    // Elements 4 to 7 of the joint's local transform are its rotation as x, y, z, w. Starting from
    // the model's own value lets updateA turn the arrow on from its modelled pose.
    if (const Zarnik::JOINT_INSTANCE_T* arrow = mCursorModel ? mCursorModel->findJoint("Arrow") : nullptr) {
        if (arrow->local)
            mArrowRotation =
                Vx::Quaternion(arrow->local[4], arrow->local[5], arrow->local[6], arrow->local[7]);
    }

    if (Vx::sHud* hud = Vx::sHud::get()) {
        // The HUD stays locked while the panel is registered and its widgets are changed.
        Vx::cScopedLock lock(hud);
        if (Vx::cHudGroup* panel = hud->createGroup(kHudList, kPanelLayout).get()) {
            mPanelGroupId = panel->getId();
            if (::sHud* gameHud = ::sHud::get()) gameHud->addWorldMapGroup(*panel);
            for (Vx::tHudBase* widget : panel->copyWidgets()) HudScreen::setHidden(*widget, true);
            if (const Vx::tHudBase* titleBg = panel->findHudByName("TitleBg"))
                mTitleBgRest = titleBg->mPos[1].mCurrent;
        }
    }
    openIcons();
}

// Finds the stage to start at from the event's request, then the previous area, then Home. The
// cursor goes to the first landmark with that stage among its floors, else to one in the same
// region, else to the Home landmark. With none of these mCursor keeps its value.
void tScriptCmdWorldMap::placeCursorAtStart() {
    cSpecEvent* event = spec() ? spec()->getEvent() : nullptr;
    std::string start;
    const sBg* stages = sBg::get();
    if (event && event->mWorldMapCursor != 0) {
        // The request counts once: reading it also sets it to 0, so the next visit falls back to
        // the previous area.
        const uint32_t hash = std::exchange(event->mWorldMapCursor, 0);
        for (const cLandmark& landmark : mLandmarks) {
            for (const auto& floor : landmark.mpData->mFloors) {
                if (floor.mBgHash == hash && start.empty()) start = floor.mBgName;
            }
        }
        // A requested stage may have no landmark of its own. Its name from the database still
        // helps, because the region search below can then find a neighbour.
        if (start.empty() && stages) {
            if (const cBgDatabase* database = stages->getDatabase(hash)) start = database->mName;
        }
    }
    if (start.empty()) {
        if (const sAction* action = sAction::getAction()) start = action->mStage.mPrevArea.mBgName;
    }
    if (start.empty()) start = "Home";
    const uint32_t startHash = Vx::hashString(start);

    const cLandmark* found = nullptr;
    for (const cLandmark& landmark : mLandmarks) {
        for (const auto& floor : landmark.mpData->mFloors) {
            // Keeps the first match: once found is set, later landmarks with the same floor do not
            // replace it.
            if (floor.mBgHash == startHash) found = found ? found : &landmark;
        }
    }
    if (!found) {
        const std::string region = regionOf(start);
        for (const cLandmark& landmark : mLandmarks) {
            // Only the first floor stands for the landmark's region, and an unknown region matches
            // nothing.
            if (!region.empty() && !landmark.mpData->mFloors.empty() &&
                regionOf(landmark.mpData->mFloors.front().mBgName) == region) {
                found = &landmark;
                break;
            }
        }
    }
    if (!found) {
        const uint32_t home = Vx::hashStringConst("Home");
        for (const cLandmark& landmark : mLandmarks) {
            for (const auto& floor : landmark.mpData->mFloors) {
                if (floor.mBgHash == home) found = found ? found : &landmark;
            }
        }
    }
    if (found) mCursor = getGroundPoint(found->getPosition());
}

void tScriptCmdWorldMap::openIcons() {
    Vx::sHud* hud = Vx::sHud::get();
    for (uint8_t k = 0; k < kIconCount; ++k) {
        // Icon 0 is the heroine, at the cursor's starting point; icon k is villager k - 1. That
        // shift by one holds wherever mIconPos and mIconGroupIds are indexed.
        Vx::Vec3 position = k == 0 ? mCursor : villagePlace(static_cast<uint8_t>(k - 1));
        if (k > 0 && !isNanPoint(position)) {
            const Vx::Vec3 offset = circleOffset(static_cast<uint8_t>(k - 1));
            position = Vx::Vec3(position.x + offset.x, position.y + offset.y, position.z + offset.z);
        }
        // Stored even when it is NaN or no HUD exists, because hasIcon judges by this value alone.
        mIconPos[k].setValue(position);
        if (isNanPoint(position) || !hud) continue;
        Vx::cScopedLock lock(hud);
        Vx::cHudGroup* group = hud->createGroup(kHudList, kIconLayout).get();
        // The id stays at -1 here, so updateIcons still advances the position but touches no
        // widget.
        if (!group) continue;
        mIconGroupIds[k] = group->getId();
        mIconGroupList.push_back(group->getId());
        if (::sHud* gameHud = ::sHud::get()) gameHud->addWorldMapGroup(*group);
        for (Vx::tHudBase* widget : group->copyWidgets()) {
            widget->mAttachment = Vx::cAttachment(position);
            // The icons beat gently: each scale swings to a tenth above its own and back.
            for (size_t axis = 0; axis < 2; ++axis) {
                Vx::cEasing<float>& scale = widget->mScale[axis];
                const float from = scale.mCurrent;
                // Ends an animation from the layout first, so that the swing starts from the plain
                // scale. A scale of 1.0 then moves between 1.0 and 1.1.
                scale.setValue(from);
                scale.playFromCurrent(Vx::iEasing::Loop, kIconPulseFrames, 3, -1.0f, from + kIconPulse, true);
            }
        }
        if (auto* icon = dynamic_cast<Vx::tHudTexture*>(group->findHudByName("Icon"))) {
            // For icon 0 this gives Model/Bg/WorldMap/General/IconChr_Yorune.zktex. If the texture
            // does not load, the layout's own one stays.
            const std::string path = std::string(kIconTexturePrefix) + kIconNames[k] + ".zktex";
            if (const Vx::cTexture* texture = Vx::loadHudTexture(path)) icon->mLayers[0].setTexture(texture);
        }
    }
}

// --- per frame ---

tScriptCmdWorldMap::STEER_T tScriptCmdWorldMap::readSteer() const {
    // A hook replaces the pad completely, including the dash button.
    if (mSteerHook) return mSteerHook();
    STEER_T steer;
    Vx::sPad* pads = Vx::sPad::get();
    const Vx::iPadObject* pad = pads ? pads->getActivePad() : nullptr;
    if (!pad) return steer;
    steer.mStick = pad->mMain;
    if (::sConfig* config = ::sConfig::get())
        steer.mbDash = (config->getActionButtonMask(PAD_CONFIG_T::ACTION_CLOTH) & pad->mButtons.mData) != 0;
    return steer;
}

// Moves the cursor for one frame and then selects the landmark nearest to it. The floor itself is
// chosen in select, which runs when the nearest landmark has changed.
void tScriptCmdWorldMap::setInfoFloor() {
    const float delta = getDeltaTime();
    // A running cursor animation takes precedence and the stick is ignored until it ends. Its two
    // components are map x and z, so the y of the easing goes into mCursor.z; the height is left
    // as it was.
    if (mCursorEasing.isActive()) {
        mCursorEasing.update(delta);
        mCursor.x = mCursorEasing.mCurrent.x;
        mCursor.z = mCursorEasing.mCurrent.y;
    } else {
        const STEER_T steer = readSteer();
        // The dead zone applies to each axis separately, so a small sideways drift is removed
        // while the stick is pushed forward.
        const float x = std::fabs(steer.mStick.x) > kStickDeadZone ? steer.mStick.x : 0.0f;
        const float y = std::fabs(steer.mStick.y) > kStickDeadZone ? steer.mStick.y : 0.0f;
        if (x != 0.0f || y != 0.0f) {
            const float speed = (steer.mbDash ? kCursorDashSpeed : kCursorSpeed) * delta;
            mCursor.x += x * speed;
            // Map z runs against the stick: pushing it to positive y lowers z.
            mCursor.z -= y * speed;
            // The move changed only x and z, so the height is taken again from the ground at the
            // new place.
            mCursor = getGroundPoint(mCursor);
        }
    }
    // Applied to both animated and steered movement, so neither can leave the map.
    mCursor.x = std::clamp(mCursor.x, -kCursorLimit, kCursorLimit);
    mCursor.z = std::clamp(mCursor.z, -kCursorLimit, kCursorLimit);
    mCursor.y = std::clamp(mCursor.y, 0.0f, kCursorHeightMax);

    cLandmark* nearest = nullptr;
    // Starting from the squared radius limits the search: a landmark further away cannot win, one
    // exactly on the rim still can. Heights are ignored and squares compared, which needs no root.
    float best = kSelectRadius * kSelectRadius;
    for (cLandmark& landmark : mLandmarks) {
        // cLandmark::isActive, for landmarks this screen owns.
        if (!landmark.mbShown || !landmark.mpData || !isTypeActive(landmark.mpData->mType)) continue;
        const Vx::Vec3& p = landmark.getPosition();
        const float dx = p.x - mCursor.x;
        const float dz = p.z - mCursor.z;
        const float d = dx * dx + dz * dz;
        // Equal distances: the later landmark wins.
        if (d <= best) {
            best = d;
            nearest = &landmark;
        }
    }
    // Acting on a change alone keeps the panel from being closed and opened again each frame.
    if (nearest != mSelected) select(nearest);
}

// Switches the selection; null deselects. The old landmark closes its info before the new one
// opens, and the new selection and floor are stored before openInfo runs.
void tScriptCmdWorldMap::select(cLandmark* landmark) {
    mSelectionByte = 0;
    if (mSelected) mSelected->closeInfo();
    mSelected = landmark;
    mSelectedFloor = 0;
    if (landmark) {
        const size_t floors = std::min(landmark->mpData->mFloors.size(), cLandmark::kMaxFloors);
        bool any = false;
        for (size_t j = 0; j < floors; ++j) {
            // Takes the first unlocked floor: with floor 0 locked and floor 1 open the result is
            // 1. If all are locked, mSelectedFloor stays 0 and the info opens anyway, with a
            // warning.
            if (landmark->isFloorUnlocked(j)) {
                mSelectedFloor = static_cast<uint8_t>(j);
                any = true;
                break;
            }
        }
        if (!any)
            VX_WARNING("tScriptCmdWorldMap::setInfoFloor: False %s %d", landmark->mpData->mCode.c_str(),
                       static_cast<int>(floors));
        landmark->openInfo();
    }
    // Keeps sAction in step, also with null, so it holds no landmark that this screen has
    // deselected.
    if (sAction* action = sAction::getAction()) action->mSelected = landmark;
}

cLandmark* tScriptCmdWorldMap::findLandmark(uint32_t codeHash) {
    for (cLandmark& landmark : mLandmarks) {
        if (landmark.mpData && landmark.mpData->mHash == codeHash) return &landmark;
    }
    return nullptr;
}

void tScriptCmdWorldMap::updateIcons(float delta) {
    Vx::sHud* hud = Vx::sHud::get();
    const uint32_t life = Vx::hudGroupLife::generation();
    // Looking groups up by id each frame is avoided by keeping the pointers. They hold only while
    // the ids, the generation of HUD groups and the HUD itself are unchanged; a change in any of
    // them fetches all again.
    if (mIconGroupsFound != mIconGroupIds || mIconGroupsLife != life || mpIconGroupsHud != hud) {
        mIconGroupsFound = mIconGroupIds;
        mIconGroupsLife = life;
        mpIconGroupsHud = hud;
        // Forgetting the groups forces a new search for their first widgets, even if a new group
        // lies at an old address.
        mIconFirstGroup.fill(nullptr);
        for (uint8_t k = 0; k < kIconCount; ++k)
            mIconGroups[k] = hud && mIconGroupIds[k] > 0 ? hud->findGroup(mIconGroupIds[k]) : nullptr;
    }
    // The lock is optional because the icon positions must advance even without a HUD.
    std::optional<Vx::cScopedLock> lock;
    if (hud) lock.emplace(hud);
    for (uint8_t k = 0; k < kIconCount; ++k) {
        if (!hasIcon(k)) continue;
        const Vx::Vec3& at = mIconPos[k].mCurrent;
        const float v = Vx::tEftBase::projectToScreen(at).x;
        // Icons at the right are dimmed while a landmark is selected, those at the left while
        // mScriptByteA is 1. With a selection, an icon at 0.8 gets kDimmed and one at 0.5 stays at
        // 1.
        const bool dim = (mSelected && v > 0.7f) || (mScriptByteA == 1 && v < 0.4f);
        mIconAlpha[k] = dim ? kDimmed : 1.0f;
        if (hud && mIconGroupIds[k] > 0) {
            if (Vx::cHudGroup* group = mIconGroups[k]) {
                // The first widget, found again only after the group's widget list changed.
                const uint32_t generation = group->getWidgetGeneration();
                if (mIconFirstGroup[k] != group || mIconFirstGeneration[k] != generation) {
                    mIconFirstGroup[k] = group;
                    mIconFirstGeneration[k] = generation;
                    mIconFirst[k] = group->getHud(0);
                }
                if (Vx::tHudBase* first = mIconFirst[k]) {
                    // The position may be moving because a villager starts or ends collecting, so
                    // the widget is attached again each frame.
                    first->mAttachment = Vx::cAttachment(at);
                    first->mAlpha.playFromCurrent(1, kIconEaseFrames, 0, 2.0f, mIconAlpha[k], false);
                }
            }
        }
        // Advanced after use, so the widget shows the position reached in the previous frame.
        // Icons without a group move on as well.
        mIconPos[k].update(delta);
    }
}

void tScriptCmdWorldMap::updateA() {
    if (isLive() || getState() == STATE_NEW) {
        const float delta = getDeltaTime();
        if (mScreenMode == SCREEN_STEER) setInfoFloor();
        // Built once for all landmarks, after the cursor and selection of this frame are settled.
        const cLandmark::FRAME_T frame = cLandmark::currentFrame(this);
        for (cLandmark& landmark : mLandmarks) landmark.update(frame);
        // The plates, ordered by their distance from the camera.
        // Rebuilt only when it differs from the plates' ids (the sort drops ids whose group
        // is gone, and show makes and kills plates).
        std::vector<int32_t>& plates = mSort->mGroupIds;
        size_t count = 0;
        bool same = true;
        for (const cLandmark& landmark : mLandmarks) {
            if (landmark.mGroupId <= 0) continue;
            // Compares in landmark order. With plates {7, 9} and landmark ids 7, 9, 12, the third
            // id has no counterpart and same becomes false.
            same = same && count < plates.size() && plates[count] == landmark.mGroupId;
            ++count;
        }
        // The count catches the opposite case: plates {7, 9, 12} against ids 7, 9 agree all the
        // way but hold one too many.
        if (!same || count != plates.size()) {
            plates.clear();
            for (const cLandmark& landmark : mLandmarks) {
                if (landmark.mGroupId > 0) plates.push_back(landmark.mGroupId);
            }
        }
        if (mCursorModel) {
            // The arrow turns about its own up axis, a degree per frame unit, unless animated.
            Zarnik::JOINT_INSTANCE_T* arrow = mCursorModel->findJoint("Arrow");
            if (arrow && arrow->local && arrow->kind != 2) {
                // The small turn is the right-hand factor and so acts first, in the arrow's own
                // frame, which keeps the axis fixed to the arrow however it is tilted.
                mArrowRotation = multiply(mArrowRotation,
                                          Vx::Quaternion::fromAxisAngle(Vx::Vec3(0, 1, 0), delta * kDegree));
                arrow->local[4] = mArrowRotation.x;
                arrow->local[5] = mArrowRotation.y;
                arrow->local[6] = mArrowRotation.z;
                arrow->local[7] = mArrowRotation.w;
            }
            const float k = kCursorModelScale;
            mCursorModel->update(Vx::Matrix(Vx::Vec4(k, 0, 0, 0), Vx::Vec4(0, k, 0, 0), Vx::Vec4(0, 0, k, 0),
                                            Vx::Vec4(mCursor.x, mCursor.y, mCursor.z, 1.0f)),
                                 delta);
        }
        updateIcons(delta);
        // The sort comes after the landmark updates and the rebuild above, so it works on the
        // plates that exist in this frame.
        mSort->apply();
        const ::sHud* lists = ::sHud::get();
        Vx::sHud* hud = Vx::sHud::get();
        if (lists && hud) {
            const bool hidden = mScreenMode == SCREEN_HIDDEN;
            const std::vector<int32_t>& ids = lists->getGroupList(kWorldMapListHash);
            Vx::cScopedLock lock(hud);
            // The listed groups, looked up again only when the list or the set of groups changed.
            const uint32_t life = Vx::hudGroupLife::generation();
            // The ids are copied for this comparison, and the pointers kept beside them are used
            // only while list, group generation and HUD all match.
            if (mListedIds != ids || mListedLife != life || mpListedHud != hud) {
                mListedIds = ids;
                mListedLife = life;
                mpListedHud = hud;
                mListedGroups.assign(mListedIds.size(), nullptr);
                for (size_t i = 0; i < mListedIds.size(); ++i)
                    mListedGroups[i] = hud->findGroup(mListedIds[i]);
            }
            // Whole groups: the plates' and the panel's own widget flags (out of view, inactive,
            // closed) stay as the landmarks left them.
            for (Vx::cHudGroup* group : mListedGroups) {
                // Written in both directions each frame, so the groups come back by themselves
                // when the screen leaves SCREEN_HIDDEN.
                if (group) group->mHidden = hidden ? 1 : 0;
            }
        }
        scrollItems();
    }
    // The base update runs in each state, and after the screen's own work when that is done.
    tScriptCmdHud::updateA();
}

// Scrolls the panel's item list by driving the menu's cursor out of its window. With five slots
// the cursor is set to 5 to go down and to -1 to go up; applyCursorMove then carries out the move.
// If bits for both directions are set, down wins.
void tScriptCmdWorldMap::scrollItems() {
    Vx::sPad* pads = Vx::sPad::get();
    const uint32_t repeat = pads ? pads->getMerged().mRepeat : 0u;
    if (!(repeat & kItemScrollBits)) return;
    const Vx::sHud* hud = Vx::sHud::get();
    Vx::cHudGroup* panel = hud && mPanelGroupId > 0 ? hud->findGroup(mPanelGroupId) : nullptr;
    auto* menu = panel ? dynamic_cast<Vx::tHudMenu*>(panel->findHudByName("ItemMenu")) : nullptr;
    if (!menu) return;
    // A cursor one past the window scrolls it down a row, one before it scrolls it up.
    menu->mCursor = (repeat & kItemScrollDownBits) ? static_cast<int8_t>(menu->getCursorSlotCount())
                                                   : static_cast<int8_t>(-1);
    menu->applyCursorMove();
}

void tScriptCmdWorldMap::draw() {
    // The model is missing when it did not load, and kill also removes it.
    if (!mCursorModel || mScreenMode == SCREEN_HIDDEN) return;
    const Vx::sHud* hud = Vx::sHud::get();
    if (hud && (hud->mGlobalFlags & Vx::sHud::kGlobalHide)) return;
    mCursorModel->registerDraw(kCursorDrawPriority);
}

void tScriptCmdWorldMap::closeGroups() {
    tScriptCmdHud::closeGroups();
    killGroupById(std::exchange(mPanelGroupId, -1));
    // Each id is replaced by -1 while its group is killed, so a second call finds nothing to do.
    // The changed ids also make updateIcons drop its kept group pointers.
    for (int32_t& id : mIconGroupIds) killGroupById(std::exchange(id, -1));
    mIconGroupList.clear();
}

// Withdraws what scripts were given. kill and the destructor both call this; the lists are
// emptied, so the second call does nothing.
void tScriptCmdWorldMap::releaseHandles() {
    std::vector<const void*> texts;
    {
        std::lock_guard<std::mutex> lock(handleLock());
        for (const void* p : mHandedOut) handles().erase(addressOf(p));
        mHandedOut.clear();
        // The texts are moved out under the lock and unregistered after it is released, so
        // unregisterObject does not run with the table locked.
        texts.swap(mTexts);
    }
    for (const void* text : texts) unregisterObject(text);
}

// Gives scripts the address of the string's own buffer, so the string must not change or go away
// before releaseHandles runs.
uint64_t tScriptCmdWorldMap::handOutText(const std::string& text) {
    // The range includes the terminating zero: a text of 4 characters covers 5 bytes.
    const CELLS_T cells[] = {{0, text.size() + 1, true}};
    registerCells(text.c_str(), cells);
    std::lock_guard<std::mutex> lock(handleLock());
    // A text handed out repeatedly is listed once, so it is unregistered once.
    if (std::find(mTexts.begin(), mTexts.end(), text.c_str()) == mTexts.end()) mTexts.push_back(text.c_str());
    return addressOf(text.c_str());
}

void tScriptCmdWorldMap::kill() {
    // Later calls go straight to the base, because the clean-up below must not run twice: it would
    // restart the clock even if another screen had stopped it since.
    if (mbKilled) {
        tScriptCmdHud::kill();
        return;
    }
    mbKilled = true;
    tScriptCmdHud::kill();
    mCursorModel.reset();
    releaseHandles();
    // Withdrawn only if sAction still points at this screen's selection; another one stays.
    if (sAction* action = sAction::getAction(); action && mSelected && action->mSelected == mSelected)
        action->mSelected = nullptr;
    mSelected = nullptr;
    // The landmarks stay in place (handles may name them) but lose their plates and markers.
    for (cLandmark& landmark : mLandmarks) landmark = cLandmark(this, landmark.mpData);
    if (cSpecDate* date = spec() ? spec()->getDate() : nullptr) date->mFlags &= ~cSpecDate::FLAG_STOP;
}

// --- handles ---

uint64_t tScriptCmdWorldMap::handOut(cLandmark* landmark) {
    if (!landmark) return 0;
    std::lock_guard<std::mutex> lock(handleLock());
    // emplace reports whether the address is new, so a landmark handed out again returns the same
    // handle without a second entry in mHandedOut.
    if (handles().emplace(addressOf(landmark), sizeof(cLandmark)).second) mHandedOut.push_back(landmark);
    return addressOf(landmark);
}

// The floor belongs to the landmark's data, not to this screen; what ends with the screen is the
// handle.
uint64_t tScriptCmdWorldMap::handOut(const cResourceCsvWMLandmark::FLOOR_T* floor) {
    if (!floor) return 0;
    std::lock_guard<std::mutex> lock(handleLock());
    if (handles().emplace(addressOf(floor), sizeof(cResourceCsvWMLandmark::FLOOR_T)).second)
        mHandedOut.push_back(floor);
    return addressOf(floor);
}

// A handle that is unknown, already released or of another size gives null, so callers can pass on
// whatever a script supplied.
cLandmark* tScriptCmdWorldMap::findLandmarkHandle(uint64_t handle) {
    return isHandle(handle, sizeof(cLandmark)) ? reinterpret_cast<cLandmark*>(static_cast<uintptr_t>(handle))
                                               : nullptr;
}

const cResourceCsvWMLandmark::FLOOR_T* tScriptCmdWorldMap::findFloorHandle(uint64_t handle) {
    return isHandle(handle, sizeof(cResourceCsvWMLandmark::FLOOR_T))
               ? reinterpret_cast<const cResourceCsvWMLandmark::FLOOR_T*>(static_cast<uintptr_t>(handle))
               : nullptr;
}

// --- collecting ---

bool tScriptCmdWorldMap::startCollect(uint8_t villager) {
    sSpec* state = spec();
    cSpecNpc* npc = state ? state->getNpc() : nullptr;
    cSpecDb* db = state ? state->getDb() : nullptr;
    if (!mSelected || !npc || villager >= cSpecNpc::kPeopleCount) return false;
    cSpecNpcPeople& people = npc->mPeoples[villager];
    if ((people.mNpcF & 1u) || people.mpWork) return false;
    // A villager without a current schedule row is free; with one, the row must be flagged idle.
    if (people.mpCurrentRow && !(people.mpCurrentRow->mFlags & cResourceCsvNpcScheduleData::FLAG_IDLE))
        return false;
    cSpecNpcPet* dog = nullptr;
    // The first dog that is present goes along. Without one nobody can collect.
    for (uint8_t k = 0; k < cSpecNpcPet::kGroupSize && !dog; ++k) {
        if (npc->mPets[k].mState == cSpecNpcPet::STATE_PRESENT) dog = &npc->mPets[k];
    }
    if (!dog) return false;
    const auto* data = mSelected->mpData;
    people.endWork();
    people.mpWork = std::make_unique<cNpcWorkCollect>(villager, data->mHash, data->mCode, dog);
    // Marks the dog as taken, so the next villager sent out gets another one.
    dog->mState = cSpecNpcPet::STATE_AWAY;
    if (db) {
        if (const cSpecDate* date = state->getDate()) db->mCollectingDay = date->getDayIndex();
        // One bit for each villager: villager 2 adds 4, and the bits of the others stay.
        db->mCollectingMember = static_cast<uint8_t>(db->mCollectingMember | (1u << villager));
    }
    const uint8_t k = static_cast<uint8_t>(villager + 1);
    if (k < kIconCount && hasIcon(k)) {
        const Vx::Vec3 offset = circleOffset(villager);
        const Vx::Vec3& p = data->mPosition;
        // The icon glides to the landmark in 30 frame units and keeps its place on the circle
        // there, apart from others who collect at the same landmark.
        mIconPos[k].playFromCurrent(1, kIconEaseFrames, 2, 3.0f,
                                    Vx::Vec3(p.x + offset.x, p.y + offset.y, p.z + offset.z), false);
    }
    return true;
}

bool tScriptCmdWorldMap::endCollect(uint8_t villager) {
    sSpec* state = spec();
    cSpecNpc* npc = state ? state->getNpc() : nullptr;
    if (!npc || villager >= cSpecNpc::kPeopleCount) return false;
    cSpecNpcPeople& people = npc->mPeoples[villager];
    // Work that is still active cannot be ended here, and a villager without work has nothing to
    // end.
    if (!people.mpWork || people.mpWork->mState == iNpcWork::STATE_ACTIVE) return false;
    people.endWork();
    const uint8_t k = static_cast<uint8_t>(villager + 1);
    // The work has ended by now, so a villager without an icon still counts as success.
    if (k >= kIconCount) return true;
    const Vx::Vec3 home = villagePlace(villager);
    if (isNanPoint(home)) {
        // With no place to return to, NaN takes the icon out of the updates; otherwise it glides
        // back to the villager's scheduled place.
        mIconPos[k].setValue(Vx::Vec3(kNan, kNan, kNan));
    } else {
        const Vx::Vec3 offset = circleOffset(villager);
        mIconPos[k].playFromCurrent(1, kIconEaseFrames, 2, 3.0f,
                                    Vx::Vec3(home.x + offset.x, home.y + offset.y, home.z + offset.z), false);
    }
    return true;
}
