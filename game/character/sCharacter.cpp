/*
 * Keeps the character records, the three teams and the platoons, and turns a creation request into
 * a running character. Setup reads the listed records into a table keyed by name hash; creation,
 * resource loading and freeing all begin with a lookup there, so setupDatabase has to come first.
 * A new character goes to its team and then to the task scheduler. Each update reclaims the teams,
 * steps the platoons and stores the player's view position and extent, which isNearPlayerOnScreen
 * reads. The object itself is the lock held while a character joins a team or a platoon list
 * changes.
 */
#include "character/sCharacter.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "character/cChrLand.h"
#include "character/tCharacter.h"
#include "character/tChrPostProcess.h"
#include "character/tDummy.h"
#include "character/tYorune.h"
#include "character/tYoruneFarm.h"
#include "character/tYoruneHunt.h"
#include "collision/sCollision.h"
#include "file/cJsonUtil.h"
#include "file/cPath.h"
#include "flow/iGame.h"
#include "graphics/sCamera.h"
#include "graphics/sPrint.h"
#include "graphics/tCamera.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/sLogger.h"
#include "system/sTask.h"

// The index of a team here is the number creation requests pass as mTeam. Opponents are recognised
// by the flag and not by the index, so both team 1 and team 2 count as such.
sCharacter::sCharacter() {
    mTeams[0] = std::make_unique<cChrTeam>(0, cChrTeam::FLAG_PLAYER_TEAM);
    mTeams[1] = std::make_unique<cChrTeam>(1, cChrTeam::FLAG_OPPONENT_TEAM);
    mTeams[2] = std::make_unique<cChrTeam>(2, cChrTeam::FLAG_OPPONENT_TEAM);
}

// The order matters: freeing resources walks the records, and characters were built with a pointer
// to their record, so the teams go before mDatabases is cleared.
sCharacter::~sCharacter() {
    if (mPreProcess) mPreProcess->kill();
    if (mPostProcess) mPostProcess->kill();
    freeAllResources();
    for (auto& team : mTeams) team.reset();
    mDatabases.clear();
}

// Compares the point with the player in view space, ignoring depth. mPlayerView and mPlayerExtent
// come from the last update that found both a player and a camera, so the answer is only as fresh
// as that call.
bool sCharacter::isNearPlayerOnScreen(const Vx::Vec3& point, float scale) const {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findCamera(0) : nullptr;
    if (!camera) return false;
    const Vx::Vec3 view = Vx::Vec3::transformNormal(point, camera->getViewMatrix());
    const float dx = view.x - mPlayerView.x;
    const float dy = view.y - mPlayerView.y;
    // The reach is the diagonal of the extent times scale. With an extent of 3 by 4 and a scale of
    // 0.5 it is 2.5, so a point 1.5 across and 2 up from the player (squared distance 6.25) is
    // just inside.
    const float reach =
        scale * std::sqrt(mPlayerExtent.x * mPlayerExtent.x + mPlayerExtent.y * mPlayerExtent.y);
    return dx * dx + dy * dy <= reach * reach;
}

namespace {

// Asks the character to vanish and drop, unless a removal is already further.
void requestDrop(tCharacter* character) {
    if (character->mRemove < 2) character->mRemove = 2;
}

}  // namespace

// A null name is looked up as the empty name.
tCharacter* sCharacter::findCharacterNamed(const char* name, bool liveOnly, uint8_t n) const {
    return findCharacterByName(Vx::hashString(name ? name : ""), liveOnly, n);
}

// Goes by the team's flag, then leaves out each character that is inactive or dead. The predicate
// returns false for everyone, which makes the search a walk over the whole team.
uint16_t sCharacter::countOpponents() const {
    uint16_t count = 0;
    for (const auto& team : mTeams) {
        if (!(team->getFlags() & cChrTeam::FLAG_OPPONENT_TEAM)) continue;
        team->findIf([&count](const tCharacter* character) {
            if (!(character->getFlagWord(0) & (tCharacter::CHR_FLAG_NO_ACTIVE | tCharacter::CHR_FLAG_DEAD)))
                ++count;
            return false;
        });
    }
    return count;
}

// Only marks the characters; nothing is deleted here. The test is isPlayer and not the team, so a
// non-player in the player's team is marked too.
void sCharacter::finishNonPlayers() {
    for (const auto& team : mTeams) {
        team->findIf([](tCharacter* character) {
            if (!character->isPlayer()) requestDrop(character);
            return false;
        });
    }
}

// Takes a comma-separated list and marks each character whose name hash is in it, in whichever
// team, the player included. Names are not trimmed: "A, B" looks for "A" and for " B" with its
// leading space.
void sCharacter::removeCharacters(const char* names) {
    std::vector<uint32_t> hashes;
    const std::string text = names ? names : "";
    size_t start = 0;
    // The end position itself is still allowed, so the last name is taken without a closing comma.
    // For "A,B" start goes 0, 2, 4 and the loop ends because 4 is past the size 3. A trailing
    // comma adds an empty name.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        hashes.push_back(Vx::hashString(text.substr(start, comma - start)));
        start = comma + 1;
    }
    for (const auto& team : mTeams) {
        team->findIf([&hashes](tCharacter* character) {
            if (std::find(hashes.begin(), hashes.end(), character->mNameHash) != hashes.end())
                requestDrop(character);
            return false;
        });
    }
}

// Returns null, with nothing created, for an unknown name, team or task list. Otherwise the
// character is fully placed before it becomes visible to others: first its team, then onCreate,
// then the scheduler. The returned pointer does not hand ownership to the caller.
tCharacter* sCharacter::createCharacterInstance(const iChrCreateParam& param) {
    const char* name = param.mName ? param.mName : "";
    const cChrDatabase* database = findDatabase(Vx::hashString(name));
    if (!database) {
        VX_WARNING("sCharacter::createCharacterInstance: Character Name wrong (%s)", name);
        return nullptr;
    }
    // A team past the three or a list the scheduler refuses would leave a character that
    // never runs nor dies.
    if (param.mTeam >= kTeamCount || param.mTaskList >= Vx::sTask::kListCount) {
        VX_WARNING("sCharacter::createCharacterInstance: Team %u or task list %u out of range (%s)",
                   static_cast<unsigned>(param.mTeam), static_cast<unsigned>(param.mTaskList), name);
        return nullptr;
    }

    static const uint32_t kDummy = Vx::hashString("Dummy");
    static const uint32_t kYorune = Vx::hashString("Yorune");
    // The heroine's form by colour: 1 farm, 0 action.
    static constexpr uint8_t kFarmForm[5] = {0, 1, 0, 1, 0};
    std::unique_ptr<tCharacter> character;
    if (database->mNameHash == kDummy) {
        character = std::make_unique<tDummy>(database);
    } else if (database->mNameHash == kYorune) {
        if (param.isEnemy()) {
            character = std::make_unique<tYoruneDark>(database);
        } else {
            if (param.mColor >= std::size(kFarmForm)) {
                VX_WARNING(
                    "sCharacter::createCharacterInstance: Colour %u of %s has no form; the action form is "
                    "made",
                    static_cast<unsigned>(param.mColor), name);
            }
            // The range test has to stay in front of the table read. Colours 1 and 3 give the farm
            // form, 0, 2 and 4 the action form, and 5 or more fall through to the action form
            // after the warning.
            if (param.mColor < std::size(kFarmForm) && kFarmForm[param.mColor])
                character = std::make_unique<tYoruneFarm>(database);
            else
                character = std::make_unique<tYoruneHunt>(database);
        }
    } else if (param.isEnemy() || (param.mCtrl & iChrCreateParam::CTRL_PLAIN)) {
        // Outside the two special names, the player class is the default; a request has to be an
        // enemy or carry CTRL_PLAIN to get the plain class.
        character = std::make_unique<tCharacter>(database);
    } else {
        character = std::make_unique<tPlayer>(database);
    }

    character->setupFromParam(param);
    character->loadScript();
    character->setPosition(param.mPos);
    character->putOnGround(param.mGround);
    // Read back from the character and not from param.mPos, since putOnGround may have moved it.
    // Otherwise the first frame could see a movement that never took place.
    character->mPosOld = character->getPosition();
    // Until its first matrix update the centre would be the world's origin, where the first
    // frame's sensor step would find it.
    character->mCenter = character->mCenterOld = character->getPosition();
    character->mAngle = param.mAngle;
    character->mActionRequest.mKind = 1;
    character->mActionRequest.mAction = param.mAction;
    // A fly-only record always starts flying; a record that merely can fly does so only when the
    // request's mGround is 3.
    if ((database->mFlag & cChrDatabase::FLAG_FLY_ONLY) ||
        ((database->mFlag & cChrDatabase::FLAG_FLY) && param.mGround == 3))
        character->setFlag(5, tCharacter::SUB_FLAG_FLY);

    // Up to here the unique_ptr frees the character if a setup step throws. From here the raw
    // pointer is handed to the team.
    tCharacter* made = character.release();
    {
        Vx::cScopedLock lock(*this);
        mTeams[param.mTeam]->add(made);
    }
    // Runs outside the lock and before the scheduler knows the character, so its first task step
    // cannot come ahead of onCreate.
    made->onCreate();
    if (Vx::sTask* tasks = Vx::sTask::get()) tasks->add(made, param.mTaskList);
    return made;
}

// Teams and platoons are served even without a player or camera. The view values and the collision
// plane need both, and keep their previous contents when the function returns early.
void sCharacter::update() {
    const auto updatePlatoons = [this](std::vector<std::unique_ptr<cChrPlatoon>>& platoons) {
        // A platoon whose update returns false is destroyed on the spot. The list is being walked
        // during these calls, so a platoon's update must not add to or remove from the list it is
        // in.
        Vx::cScopedLock lock(*this);
        std::erase_if(platoons,
                      [](const std::unique_ptr<cChrPlatoon>& platoon) { return !platoon->update(); });
    };
    for (const auto& team : mTeams) team->reclaim();
    updatePlatoons(mPlatoons);
    updatePlatoons(mNamedPlatoons);

    const tCharacter* player = getPlayer();
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findCameraByMask(0) : nullptr;
    if (!player || !camera) return;
    const Vx::Vec4* planes = camera->getFrustumPlanes();
    const Vx::Vec3& c = player->mCenter;
    // Signed distance from the player's centre to a plane. Adding the distances to two opposite
    // planes gives the span between them wherever the player stands: 3 to one side and 5 to the
    // other make a width of 8.
    const auto dot = [&c](const Vx::Vec4& plane) {
        return plane.x * c.x + plane.y * c.y + plane.z * c.z + plane.w;
    };
    // Planes 1 and 2 bound the height, 3 and 4 the width (counted from 1).
    mPlayerExtent = Vx::Vec2(dot(planes[2]) + dot(planes[3]), dot(planes[0]) + dot(planes[1]));
    const Vx::Vec3 view = Vx::Vec3::transformNormal(c, camera->getViewMatrix());
    mPlayerView = Vx::Vec2(view.x, view.y);

    // The collision plane follows only the camera the player is assigned to.
    if (player->mCameraId != camera->getId()) return;
    Vx::sCollision* collision = Vx::sCollision::get();
    if (!collision) return;
    // Used as it is outside the 3D mode, and also in it when camera position and target coincide,
    // where there is no direction to normalise.
    Vx::Vec3 direction(0.0f, 0.0f, -1.0f);
    const iGame* game = iGame::get();
    if (game && game->mPlayMode == iGame::kPlayMode3D) {
        // Facing the camera: the negated view direction.
        const Vx::Vec3 back = camera->mPosition - camera->mTarget;
        const float length = Vx::Vec3::length(back);
        if (length > 0.0f) direction = back * (1.0f / length);
    }
    const Vx::Vec3& p = player->getPosition();
    // The last component makes the plane pass through the player's position. With direction (0, 0,
    // -1) and the player at z = 5 it is 5, and -1 * 5 + 5 gives 0 there.
    collision->mPlane = Vx::Vec4(direction.x, direction.y, direction.z,
                                 -(direction.x * p.x + direction.y * p.y + direction.z * p.z));
}

// Platoon callbacks run on each call; the resource list is printed only while its debug flag is
// set.
void sCharacter::draw() {
    for (auto* platoons : {&mPlatoons, &mNamedPlatoons}) {
        for (const auto& platoon : *platoons) {
            if (platoon->mDrawCallback) platoon->mDrawCallback(*platoon);
        }
    }
    if (!(mDebugFlag.load() & DEBUG_FLAG_RESOURCES)) return;
    Vx::sPrint* print = Vx::sPrint::get();
    if (!print) return;
    print->print("[Character Resource]\n");
    std::vector<const cChrDatabase*> loaded;
    for (const auto& [hash, record] : mDatabases) {
        if (record->mResource && record->mResource->getRefCount() != 0) loaded.push_back(record.get());
    }
    // Sorted by name so that the printed order does not depend on the table's order.
    std::sort(loaded.begin(), loaded.end(),
              [](const cChrDatabase* a, const cChrDatabase* b) { return a->mName < b->mName; });
    for (const cChrDatabase* record : loaded) {
        std::string colors;
        for (size_t c = 0; c < record->mColorResources.size(); ++c) {
            // Colour indices are joined without a separator: colours 0 and 2 in use print as "02".
            if (record->mColorResources[c]->getRefCount() != 0) colors += std::to_string(c);
        }
        print->print(" %-16s:%s\n", record->mName.c_str(), colors.c_str());
    }
}

cChrPlatoon* sCharacter::createPlatoon() {
    return addPlatoon(std::make_unique<cChrPlatoon>());
}

// The list owns the platoon; the returned pointer survives growth of the list, because the list
// holds pointers, but ends when the platoon's update returns false or it is destroyed. Code that
// keeps a platoon for longer should keep its id and look it up again.
cChrPlatoon* sCharacter::addPlatoon(std::unique_ptr<cChrPlatoon> platoon) {
    if (!platoon) return nullptr;
    // Replaces whatever id the platoon arrived with.
    platoon->mId = takeId();
    Vx::cScopedLock lock(*this);
    mPlatoons.push_back(std::move(platoon));
    return mPlatoons.back().get();
}

// Looks only among the unnamed platoons. An id that is not found, such as one already finished,
// changes nothing.
void sCharacter::destroyPlatoon(uint32_t id) {
    Vx::cScopedLock lock(*this);
    const auto it =
        std::find_if(mPlatoons.begin(), mPlatoons.end(), [id](const auto& p) { return p->mId == id; });
    if (it != mPlatoons.end()) mPlatoons.erase(it);
}

// Id 0 stands for no platoon and is answered without taking the lock.
cChrPlatoon* sCharacter::findPlatoon(uint32_t id) const {
    if (id == 0) return nullptr;
    Vx::cScopedLock lock(*this);
    for (const auto& platoon : mPlatoons) {
        if (platoon->mId == id) return platoon.get();
    }
    return nullptr;
}

cChrPlatoon* sCharacter::findNamedPlatoon(const char* name) const {
    const std::string text = name ? name : "";
    Vx::cScopedLock lock(*this);
    for (const auto& platoon : mNamedPlatoons) {
        if (platoon->mName == text) return platoon.get();
    }
    return nullptr;
}

cChrPlatoon* sCharacter::findNamedPlatoonById(uint32_t id) const {
    if (id == 0) return nullptr;
    Vx::cScopedLock lock(*this);
    for (const auto& platoon : mNamedPlatoons) {
        if (platoon->mId == id) return platoon.get();
    }
    return nullptr;
}

// Finds or creates. The lock is held over both the search and the insertion, so two threads asking
// for the same name get the same platoon. findNamedPlatoon and findNamedPlatoonById take the same
// lock, so it must let its holder in again.
cChrPlatoon* sCharacter::getNamedPlatoon(const char* name) {
    const std::string text = name ? name : "";
    Vx::cScopedLock lock(*this);
    // An empty or null name skips the search, so each such call makes a new platoon, which is then
    // told apart by its id.
    if (!text.empty()) {
        if (cChrPlatoon* platoon = findNamedPlatoon(name)) return platoon;
    }
    auto platoon = std::make_unique<cChrPlatoon>(takeId());
    platoon->mName = text;
    platoon->mFlags |= cChrPlatoon::FLAG_NAMED;
    mNamedPlatoons.push_back(std::move(platoon));
    return mNamedPlatoons.back().get();
}

// Destroys the platoons at once; pointers obtained from the named lookups are dead afterwards.
void sCharacter::clearNamedPlatoons() {
    Vx::cScopedLock lock(*this);
    mNamedPlatoons.clear();
}

cChrDatabase* sCharacter::findDatabase(uint32_t nameHash) const {
    const auto it = mDatabases.find(nameHash);
    return it == mDatabases.end() ? nullptr : it->second.get();
}

// Resources are released while the records still exist, and the categories are emptied before the
// records their raw pointers refer to. It takes no lock itself; setupDatabase calls it with the
// lock held.
void sCharacter::clearDatabases() {
    freeAllResources();
    for (CATEGORY_T& category : mCategories) category = CATEGORY_T();
    mDatabases.clear();
    mReady = 0;
}

// Rebuilds everything from the list file. An entry that is not a text or whose record throws is
// logged and skipped, and the rest are still read.
void sCharacter::setupDatabase() {
    Vx::cScopedLock lock(*this);
    if (!mDatabases.empty()) clearDatabases();
    {
        // The array is used through a pointer into this object, so the object has to live until
        // the loop is over.
        const Vx::cJsonUtil list(cChrDatabase::kListPath);
        const picojson::array* paths = nullptr;
        try {
            paths = &list.getObject("-");
        } catch (const std::exception& e) {
            VX_ERROR("sCharacter::setupDatabase: %s (%s)", e.what(), cChrDatabase::kListPath);
        }
        for (size_t i = 0; paths && i < paths->size(); ++i) {
            const picojson::value& element = (*paths)[i];
            if (!element.is<std::string>()) {
                VX_ERROR("sCharacter::setupDatabase: Entry %u is not a text (%s)", static_cast<unsigned>(i),
                         cChrDatabase::kListPath);
                continue;
            }
            const Vx::cPath path(element.get<std::string>());
            const std::string name = path.getNameWithoutExt();
            std::unique_ptr<cChrDatabase> record;
            try {
                record = std::make_unique<cChrDatabase>(name, path);
            } catch (const std::exception& e) {
                VX_ERROR("sCharacter::setupDatabase: %s (%s)", e.what(), path.getFullPath().c_str());
                continue;
            }
            // Taken before the move below empties record; the table entry then keeps the object at
            // the same address.
            cChrDatabase* added = record.get();
            std::unique_ptr<cChrDatabase>& slot = mDatabases[added->mNameHash];
            if (slot) {
                // The later file wins; the earlier record leaves its category with it.
                VX_WARNING("sCharacter::setupDatabase: %s listed again (%s)", name.c_str(),
                           path.getFullPath().c_str());
                if (slot->mCategory < cChrDatabase::kCategoryCount) {
                    std::vector<cChrDatabase*>& filed = mCategories[slot->mCategory].mDatabases;
                    // Must come before the slot is overwritten: that deletes the earlier record,
                    // and the category would keep a pointer to it.
                    filed.erase(std::remove(filed.begin(), filed.end(), slot.get()), filed.end());
                }
            }
            slot = std::move(record);
            // A record with a category out of range is filed in none, but can still be found by
            // its name hash.
            if (added->mCategory < cChrDatabase::kCategoryCount)
                mCategories[added->mCategory].mDatabases.push_back(added);
        }
    }
    // Names are rebuilt after sorting, so mNames[i] belongs to mDatabases[i] in each category.
    for (CATEGORY_T& category : mCategories) {
        std::stable_sort(category.mDatabases.begin(), category.mDatabases.end(),
                         [](const cChrDatabase* a, const cChrDatabase* b) { return a->mName < b->mName; });
        category.mNames.clear();
        for (const cChrDatabase* record : category.mDatabases) category.mNames.push_back(record->mName);
    }
    readColorFades();
    cChrLand::setupStaticData();
    // Set even when the list could not be read: it tells that setup ran, not that there are
    // records.
    mReady = 1;
}

// Each entry picks its slot by its "Type" text: the position in kColorFadeNames is the index in
// mColorFades, so the two have to keep the same order.
void sCharacter::readColorFades() {
    const Vx::cJsonUtil param(kParamPath);
    const picojson::array* fades = nullptr;
    try {
        fades = &param.getObject("ColorFade");
    } catch (const std::exception& e) {
        VX_ERROR("sCharacter::setupDatabase: %s (%s)", e.what(), kParamPath);
    }
    for (size_t i = 0; fades && i < fades->size(); ++i) {
        const picojson::value& element = (*fades)[i];
        if (!element.is<picojson::object>()) {
            VX_ERROR("sCharacter::setupDatabase: ColorFade %u is not an object (%s)",
                     static_cast<unsigned>(i), kParamPath);
            continue;
        }
        const picojson::object& object = element.get<picojson::object>();
        std::string type;
        Vx::jsonGetString(type, object, "Type");
        const auto* name = std::find_if(std::begin(kColorFadeNames), std::end(kColorFadeNames),
                                        [&type](const char* candidate) { return type == candidate; });
        if (name == std::end(kColorFadeNames)) {
            VX_WARNING("sCharacter::setupDatabase: Unknown ColorFade Type %s (%s)", type.c_str(), kParamPath);
            continue;
        }
        // Read into a copy that starts from the stored values, and written back only on success.
        // If read throws halfway, the slot keeps its earlier contents.
        cModelColorFadeData fade = mColorFades[name - std::begin(kColorFadeNames)];
        try {
            fade.read(object);
        } catch (const std::exception& e) {
            VX_ERROR("sCharacter::setupDatabase: ColorFade %s: %s (%s)", type.c_str(), e.what(), kParamPath);
            continue;
        }
        mColorFades[name - std::begin(kColorFadeNames)] = fade;
    }
}

// Starts a fresh visited collection, so repeats are detected within one call and not across calls.
bool sCharacter::readResource(uint32_t nameHash, const std::vector<uint8_t>& colors, uint8_t wait) {
    Visited visited;
    return readResource(nameHash, colors, wait, visited);
}

bool sCharacter::readResourceByName(const std::string& name, uint8_t color, uint8_t wait) {
    return readResource(Vx::hashString(name), std::vector<uint8_t>{color}, wait);
}

// Reads the record, then its related characters recursively. The result speaks only for this
// record; failures among the related ones are logged and not passed up.
bool sCharacter::readResource(uint32_t nameHash, const std::vector<uint8_t>& colors, uint8_t wait,
                              Visited& visited) {
    cChrDatabase* record = findDatabase(nameHash);
    if (!record) {
        VX_WARNING("sCharacter::readResource: Database not found (0x%x)", nameHash);
        return false;
    }
    // Ends cycles. If A and B name each other with the same colours, reading A reads B, and the
    // return to A is refused here, while the outer call still gives true.
    if (!visited.emplace(nameHash, colors).second) {
        VX_WARNING("sCharacter::readResource: %s met again through its related characters",
                   record->mName.c_str());
        return false;
    }
    record->readResource(colors, wait);
    for (const RELATED_CHARACTER_T& related : record->mRelatedCharacters) {
        readResource(related.mNameHash, related.mColors, wait, visited);
    }
    return true;
}

bool sCharacter::freeResource(uint32_t nameHash, const std::vector<uint8_t>& colors) {
    Visited visited;
    return freeResource(nameHash, colors, visited);
}

// Goes through the related characters first, then kills the characters that depend on a colour
// about to lose its last reference, and only then releases this record's own references.
bool sCharacter::freeResource(uint32_t nameHash, const std::vector<uint8_t>& colors, Visited& visited) {
    cChrDatabase* record = findDatabase(nameHash);
    if (!record) {
        VX_WARNING("sCharacter::freeResource: Database not found (0x%x)", nameHash);
        return false;
    }
    if (!visited.emplace(nameHash, colors).second) {
        VX_WARNING("sCharacter::freeResource: %s met again through its related characters",
                   record->mName.c_str());
        return false;
    }
    for (const RELATED_CHARACTER_T& related : record->mRelatedCharacters) {
        freeResource(related.mNameHash, related.mColors, visited);
    }
    {
        Vx::cScopedLock lock(*this);
        for (const uint8_t color : colors) {
            const cChrDbResource* resource = record->getColorResource(color);
            // With two or more references the colour stays loaded after this release, so its
            // characters may live on.
            if (!resource || resource->getRefCount() >= 2) continue;
            for (const auto& team : mTeams) {
                for (tCharacter* character : team->getMembers()) {
                    // Only the low four bits of mColor are the colour: 0x12 matches colour 2.
                    if (character->mNameHash == record->mNameHash && (character->mColor & 0x0F) == color)
                        character->kill();
                }
            }
        }
    }
    // The shared resource loses one reference for each colour collected, not one per call. Each
    // colour returned must have a resource, as it is used without a null test.
    for (const uint8_t color : record->collectColors(colors)) {
        record->mResource->release();
        record->getColorResource(color)->release();
    }
    return true;
}

// Releases without regard to how many users remain, and unlike freeResource kills no characters.
// The records themselves stay in the table.
void sCharacter::freeAllResources() {
    for (auto& [hash, record] : mDatabases) {
        record->mResource->releaseAll();
        for (const auto& resource : record->mColorResources) resource->releaseAll();
    }
}

tChrPostProcess* sCharacter::getPostProcess() const {
    // The cast is unchecked, so mPostProcess may only ever hold a tChrPostProcess or null; null
    // comes back as null.
    return static_cast<tChrPostProcess*>(mPostProcess);
}
