#include "combat/sItemObject.h"

#include <algorithm>
#include <exception>

#include "file/cJsonUtil.h"
#include "file/cResourceJson.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"
#include "system/sTask.h"

sItemObject::~sItemObject() {
    mSets.clear();
}

void sItemObject::setup() {
    Vx::cScopedLock lock(*this);
    mState = STATE_RUNNING;
    if (mbSetup) return;
    // The reader is built to skip what it cannot use; nothing it meets may end the program.
    try {
        const Vx::cJsonUtil held(kFilePath);
        const Vx::cResourceJson* json = held.getJson();
        const picojson::value* list = nullptr;
        if (json && json->getRoot().is<picojson::object>())
            list = Vx::jsonFind(json->getRoot().get<picojson::object>(), "-");
        if (!json) {
            VX_WARNING("sItemObject::setup: Resource Not Found %s", kFilePath);
        } else if (!list || !list->is<picojson::array>()) {
            VX_WARNING("sItemObject::setup: \"-\" is not an array (%s)", kFilePath);
        } else {
            const picojson::array& elements = list->get<picojson::array>();
            for (size_t i = 0; i < elements.size(); ++i) {
                if (auto entry = cItemObjectDatabase::read(elements[i], i)) addDatabase(std::move(entry));
            }
        }
    } catch (const std::exception& error) {
        VX_ERROR("sItemObject::setup: %s (%s)", error.what(), kFilePath);
    }
    mbSetup = true;
}

bool sItemObject::addDatabase(std::unique_ptr<cItemObjectDatabase> database, bool loadModel) {
    if (!database) return false;
    Vx::cScopedLock lock(*this);
    const uint32_t key = database->mKey;
    if (mDatabases.count(key)) return false;
    const cItemObjectDatabase* entry = database.get();
    mDatabases.emplace(key, std::move(database));
    mSets.push_back(std::make_unique<cItemObjectSet>(*entry, loadModel));
    mSorted.push_back(entry);
    std::stable_sort(
        mSorted.begin(), mSorted.end(),
        [](const cItemObjectDatabase* a, const cItemObjectDatabase* b) { return a->mName < b->mName; });
    return true;
}

void sItemObject::update() {
    if (!mbSetup) return;
    for (const auto& set : mSets) set->update();
}

void sItemObject::finishAll() {
    for (const auto& set : mSets) set->finishAll();
}

const cItemObjectDatabase* sItemObject::findDatabase(uint32_t itemHash) const {
    static const uint32_t kMaterial = Vx::hashString("Material");
    Vx::cScopedLock lock(*this);
    for (const auto& [key, entry] : mDatabases) {
        if (entry->isRelated(itemHash)) return entry.get();
    }
    const auto material = mDatabases.find(kMaterial);
    if (material != mDatabases.end()) return material->second.get();
    VX_WARNING("sItemObject::findDatabase: no kind for item %08X and no kind Material", itemHash);
    return nullptr;
}

const cItemObjectDatabase* sItemObject::findDatabaseByKey(const PICKUP_REQUEST_T& request) const {
    Vx::cScopedLock lock(*this);
    const auto found = mDatabases.find(request.mKey);
    return found != mDatabases.end() ? found->second.get() : nullptr;
}

cItemObjectSet* sItemObject::findSet(uint32_t key) const {
    Vx::cScopedLock lock(*this);
    for (const auto& set : mSets) {
        if (set->mDatabase.mKey == key) return set.get();
    }
    return nullptr;
}

tItemObject* sItemObject::createItemObject(const PICKUP_REQUEST_T& request, const Vx::Vec3& position) {
    if (!mbSetup) return nullptr;
    const cItemObjectDatabase* kind = findDatabaseByKey(request);
    cItemObjectSet* set = kind ? findSet(kind->mKey) : nullptr;
    Vx::sTask* tasks = Vx::sTask::get();
    if (!set || !tasks) return nullptr;
    auto* object = new tItemObject(request, position, kind->mGetSize);
    object->mRotateAxis = kind->mRotateAxis;
    if (!tasks->add(object, tItemObject::kTaskList)) {
        delete object;
        return nullptr;
    }
    set->add(object);
    object->launch();
    return object;
}

std::vector<cItemObjectSet*> sItemObject::getDrawnSets() const {
    Vx::cScopedLock lock(*this);
    std::vector<cItemObjectSet*> sets;
    for (const auto& set : mSets) {
        if (set->getCount() != 0) sets.push_back(set.get());
    }
    return sets;
}

std::string sItemObject::writeJson() const {
    Vx::cScopedLock lock(*this);
    std::string out = "{\n";
    {
        Vx::cJsonWriteScopeSqBrace list(out, "-", 1, true);
        for (size_t i = 0; i < mSets.size(); ++i)
            mSets[i]->mDatabase.writeJson(out, 2, i + 1 == mSets.size());
    }
    out += "}\n";
    return out;
}
