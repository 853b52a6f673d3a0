#include "character/sCharacter.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "character/cChrLand.h"
#include "character/tCharacter.h"
#include "file/cJsonUtil.h"
#include "file/cPath.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/sLogger.h"

sCharacter::sCharacter() {
    mTeams[0] = std::make_unique<cChrTeam>(0, cChrTeam::FLAG_PLAYER_TEAM);
    mTeams[1] = std::make_unique<cChrTeam>(1, cChrTeam::FLAG_OPPONENT_TEAM);
    mTeams[2] = std::make_unique<cChrTeam>(2, cChrTeam::FLAG_OPPONENT_TEAM);
}

sCharacter::~sCharacter() {
    freeAllResources();
    for (auto& team : mTeams) team.reset();
    mDatabases.clear();
}

bool sCharacter::isNearPlayerOnScreen(const Vx::Vec3& point, float scale) const {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findCamera(0) : nullptr;
    if (!camera) return false;
    const Vx::Vec3 view = Vx::Vec3::transformNormal(point, camera->getViewMatrix());
    const float dx = view.x - mPlayerView.x;
    const float dy = view.y - mPlayerView.y;
    const float reach =
        scale * std::sqrt(mPlayerExtent.x * mPlayerExtent.x + mPlayerExtent.y * mPlayerExtent.y);
    return dx * dx + dy * dy <= reach * reach;
}

tCharacter* sCharacter::getPlayer() const {
    for (const auto& team : mTeams) {
        if (!(team->getFlags() & cChrTeam::FLAG_PLAYER_TEAM)) continue;
        for (tCharacter* character : team->getMembers()) {
            if (!character->isPlayer()) continue;
            if (character->getFlagWord(0) & tCharacter::CHR_FLAG_NO_ACTIVE) continue;
            if (character->mRemove == 2) continue;
            return character;
        }
    }
    return nullptr;
}

tCharacter* sCharacter::findCharacter(uint32_t id) const {
    for (const auto& team : mTeams) {
        for (tCharacter* character : team->getMembers()) {
            if (character->getId() == id) return character;
        }
    }
    return nullptr;
}

tCharacter* sCharacter::findCharacterNamed(const std::string& name, bool liveOnly, uint8_t n) const {
    const uint32_t hash = Vx::hashString(name);
    uint8_t seen = 0;
    for (const auto& team : mTeams) {
        for (tCharacter* character : team->getMembers()) {
            if (character->mNameHash != hash || (liveOnly && character->mRemove >= 2)) continue;
            if (seen++ == n) return character;
        }
    }
    return nullptr;
}

cChrDatabase* sCharacter::findDatabase(uint32_t nameHash) const {
    const auto it = mDatabases.find(nameHash);
    return it == mDatabases.end() ? nullptr : it->second.get();
}

void sCharacter::clearDatabases() {
    freeAllResources();
    for (CATEGORY_T& category : mCategories) category = CATEGORY_T();
    mDatabases.clear();
    mReady = 0;
}

void sCharacter::setupDatabase() {
    Vx::cScopedLock lock(*this);
    if (!mDatabases.empty()) clearDatabases();
    {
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
            cChrDatabase* added = record.get();
            std::unique_ptr<cChrDatabase>& slot = mDatabases[added->mNameHash];
            if (slot) {
                // The later file wins; the earlier record leaves its category with it.
                VX_WARNING("sCharacter::setupDatabase: %s listed again (%s)", name.c_str(),
                           path.getFullPath().c_str());
                if (slot->mCategory < cChrDatabase::kCategoryCount) {
                    std::vector<cChrDatabase*>& filed = mCategories[slot->mCategory].mDatabases;
                    filed.erase(std::remove(filed.begin(), filed.end(), slot.get()), filed.end());
                }
            }
            slot = std::move(record);
            if (added->mCategory < cChrDatabase::kCategoryCount)
                mCategories[added->mCategory].mDatabases.push_back(added);
        }
    }
    for (CATEGORY_T& category : mCategories) {
        std::stable_sort(category.mDatabases.begin(), category.mDatabases.end(),
                         [](const cChrDatabase* a, const cChrDatabase* b) { return a->mName < b->mName; });
        category.mNames.clear();
        for (const cChrDatabase* record : category.mDatabases) category.mNames.push_back(record->mName);
    }
    readColorFades();
    cChrLand::setupStaticData();
    mReady = 1;
}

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

bool sCharacter::readResource(uint32_t nameHash, const std::vector<uint8_t>& colors, uint8_t wait) {
    Visited visited;
    return readResource(nameHash, colors, wait, visited);
}

bool sCharacter::readResourceByName(const std::string& name, uint8_t color, uint8_t wait) {
    return readResource(Vx::hashString(name), std::vector<uint8_t>{color}, wait);
}

bool sCharacter::readResource(uint32_t nameHash, const std::vector<uint8_t>& colors, uint8_t wait,
                              Visited& visited) {
    cChrDatabase* record = findDatabase(nameHash);
    if (!record) {
        VX_WARNING("sCharacter::readResource: Database not found (0x%x)", nameHash);
        return false;
    }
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
            if (!resource || resource->getRefCount() >= 2) continue;
            for (const auto& team : mTeams) {
                for (tCharacter* character : team->getMembers()) {
                    if (character->mNameHash == record->mNameHash && (character->mColor & 0x0F) == color)
                        character->kill();
                }
            }
        }
    }
    for (const uint8_t color : record->collectColors(colors)) {
        record->mResource->release();
        record->getColorResource(color)->release();
    }
    return true;
}

void sCharacter::freeAllResources() {
    for (auto& [hash, record] : mDatabases) {
        record->mResource->releaseAll();
        for (const auto& resource : record->mColorResources) resource->releaseAll();
    }
}
