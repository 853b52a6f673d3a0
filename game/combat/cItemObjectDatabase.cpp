/*
 * Turns elements of the item-object file into pickup kinds and back into JSON, and keeps the live
 * pickups of a kind together with the model they share. Reading checks the types of the keys
 * first, so a bad element yields null and not a half-filled kind. A set holds plain pointers to
 * its pickups, and a pickup points back through mpSet; the list is touched under the set's mutex,
 * while kills and the draw call run after it is released. A set keeps a reference to its kind, so
 * the kind must outlive it.
 */
#include "combat/cItemObjectDatabase.h"

#include <algorithm>

#include "combat/tItemObject.h"
#include "file/cPath.h"
#include "flow/cGameTime.h"
#include "flow/iGame.h"
#include "model/cModel.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"
#include "system/sTimer.h"

namespace {

// The key's value when present: false (and a log line) when it has another type than asked.
bool hasType(const picojson::object& object, const char* key, bool number, size_t index) {
    const picojson::value* value = Vx::jsonFind(object, key);
    // A missing key passes, which leaves the kind's default in place.
    if (!value) return true;
    // Numbers come as JSON numbers or as text, as the project's writer stores them.
    if (value->is<std::string>() || (number && value->is<double>())) return true;
    VX_WARNING("cItemObjectDatabase: element %zu: %s is not a %s", index, key, number ? "number" : "text");
    return false;
}

}  // namespace

// ---- the kind ---------------------------------------------------------------------------

std::unique_ptr<cItemObjectDatabase> cItemObjectDatabase::read(const picojson::value& element, size_t index) {
    if (!element.is<picojson::object>()) {
        VX_WARNING("cItemObjectDatabase: element %zu is not an object", index);
        return nullptr;
    }
    const picojson::object& object = element.get<picojson::object>();
    // One key of the wrong type drops the whole element: RelatedItems given as a JSON array, for
    // example, fails here because it must be one comma-separated text.
    for (const char* key : {"Name", "mModelPath", "RotateAxis", "RelatedItems"}) {
        if (!hasType(object, key, false, index)) return nullptr;
    }
    if (!hasType(object, "mGetSize", true, index)) return nullptr;

    auto entry = std::make_unique<cItemObjectDatabase>();
    Vx::jsonGetString(entry->mName, object, "Name");
    entry->mKey = Vx::hashString(entry->mName);
    Vx::jsonGetString(entry->mModelPath, object, "mModelPath");
    Vx::jsonGetFloat(entry->mGetSize, object, "mGetSize");
    std::string text;
    // The first letter decides, and its case matters: "Yaw" gives 1, while "y" gives 0 with a
    // warning. An empty text keeps the default 0 without a warning.
    if (Vx::jsonGetString(text, object, "RotateAxis") && !text.empty()) {
        // Anything but Y and Z spins about X, as a missing axis does.
        entry->mRotateAxis = text[0] == 'Y' ? 1 : text[0] == 'Z' ? 2 : 0;
        if (text[0] != 'X' && text[0] != 'Y' && text[0] != 'Z') {
            VX_WARNING("cItemObjectDatabase: %s: RotateAxis %s taken as X", entry->mName.c_str(),
                       text.c_str());
        }
    }
    text.clear();
    if (Vx::jsonGetString(text, object, "RelatedItems")) {
        size_t start = 0;
        // Cuts the text at the commas and skips empty pieces. "a,,b" gives "a" (0 to 1), nothing
        // at 2, then "b" (3 to 4), and start becomes 5, past the size 4. Spaces are not trimmed,
        // so they become part of the code and of its hash.
        while (start <= text.size()) {
            size_t end = text.find(',', start);
            if (end == std::string::npos) end = text.size();
            if (end > start) {
                entry->mRelatedCodes.push_back(text.substr(start, end - start));
                // Both lists grow together, so an index means the same code in each: the hashes
                // serve isRelated, the texts serve writeJson.
                entry->mRelatedItems.push_back(Vx::hashString(entry->mRelatedCodes.back()));
            }
            start = end + 1;
        }
    }
    return entry;
}

// Compares hashes, not texts, so the argument must come from the same hash function that read
// uses.
bool cItemObjectDatabase::isRelated(uint32_t itemHash) const {
    return std::find(mRelatedItems.begin(), mRelatedItems.end(), itemHash) != mRelatedItems.end();
}

void cItemObjectDatabase::writeJson(std::string& out, uint8_t depth, bool last) const {
    static constexpr const char* kAxes[3] = {"X", "Y", "Z"};
    std::string related;
    // A comma goes in front of each code but the first. Empty pieces were dropped on reading, so
    // "a,,b" is written back as "a,b".
    for (const std::string& code : mRelatedCodes) related += (related.empty() ? "" : ",") + code;
    Vx::cJsonWriteScopeBrace scope(out, depth, last);
    const uint8_t inner = static_cast<uint8_t>(depth + 1);
    Vx::jsonWriteString(out, "Name", mName, inner, ",");
    Vx::jsonWriteString(out, "mModelPath", mModelPath, inner, ",");
    Vx::jsonWriteFloat(out, "mGetSize", mGetSize, inner, ",");
    // An axis number past 2 is written as X, which keeps the index inside kAxes.
    Vx::jsonWriteString(out, "RotateAxis", kAxes[mRotateAxis < 3 ? mRotateAxis : 0], inner, ",");
    Vx::jsonWriteString(out, "RelatedItems", related, inner, "");
}

// ---- the set ----------------------------------------------------------------------------

cItemObjectSet::cItemObjectSet(const cItemObjectDatabase& database, bool loadModel) : mDatabase(database) {
    // Each early return leaves the box at zero, and the first two also leave mpModel null; update
    // and draw test for that.
    if (!loadModel || database.mModelPath.empty()) return;
    mpModel = Vx::cModel::createFromFile(Vx::cPath(database.mModelPath.c_str()).getFullPath());
    if (!mpModel) return;
    const Zarnik::CModelData* data = mpModel->getModelData().get();
    if (data && data->hasBounds()) {
        const float* low = data->getBoundsMin();
        const float* high = data->getBoundsMax();
        mBoxMin = Vx::Vec3(low[0], low[1], low[2]);
        mBoxMax = Vx::Vec3(high[0], high[1], high[2]);
    }
}

// Clears the pickups' back pointers too, so those still listed do not keep a pointer to a
// destroyed set.
cItemObjectSet::~cItemObjectSet() {
    finishAll();
}

void cItemObjectSet::finishAll() {
    // Killing a flying pickup grants it and queues its body's removal: done outside the lock,
    // which is never held while the physics lock is taken.
    std::vector<tItemObject*> objects;
    {
        platform::ScopedLock lock(mMutex);
        // The swap empties the list in one step, and the back pointers are cleared under the same
        // lock, so by the time the kills run no pickup from the list refers to this set.
        objects.swap(mObjects);
        for (tItemObject* object : objects) object->mpSet = nullptr;
    }
    for (tItemObject* object : objects) object->kill();
}

void cItemObjectSet::update() {
    if (mpModel) {
        Vx::sTimer* timer = Vx::sTimer::get();
        // Without a timer the model advances by a full step of 1. In a running frame the step is
        // multiplied by the hit-stop scale: a step of 1 at a scale of 0.5 advances the animation
        // by 0.5.
        float t = timer ? timer->getDeltaTime() : 1.0f;
        if (const iGame* game = iGame::get(); game && iGame::isRunningFrame())
            t *= hitStop_getTimeScale(game->mTime);
        // The shared model is animated once at the identity; the pickups' own matrices place the
        // instances in draw.
        mpModel->update(Vx::Matrix::identity, t);
    }
    std::vector<tItemObject*> collected;
    {
        platform::ScopedLock lock(mMutex);
        // Three cases: a pickup not yet dying and not collected stays; a collected one leaves and
        // is noted for the kill below; one already dying or dead leaves without another kill.
        std::erase_if(mObjects, [&collected](tItemObject* object) {
            if (object->getState() < Vx::Task::STATE_DYING) {
                if (object->mState != tItemObject::STATE_COLLECTED) return false;
                collected.push_back(object);
            }
            object->mpSet = nullptr;
            return true;
        });
    }
    // Killed after the lock is released, for the same reason as in finishAll.
    for (tItemObject* object : collected) object->kill();
}

// The list entry and the back pointer are set under one lock. Duplicates are not checked for: a
// pickup added twice would be drawn twice.
void cItemObjectSet::add(tItemObject* object) {
    platform::ScopedLock lock(mMutex);
    object->mpSet = this;
    mObjects.push_back(object);
}

// A pickup that is not in the list changes nothing. mpSet is left as it is, unlike in update and
// finishAll.
void cItemObjectSet::forget(const tItemObject* object) {
    platform::ScopedLock lock(mMutex);
    std::erase(mObjects, object);
}

size_t cItemObjectSet::getCount() const {
    platform::ScopedLock lock(mMutex);
    return mObjects.size();
}

// The result is a snapshot without ownership: the set's list can change as soon as the lock is
// gone.
std::vector<tItemObject*> cItemObjectSet::getObjects() const {
    platform::ScopedLock lock(mMutex);
    return mObjects;
}

void cItemObjectSet::draw(void* set) {
    auto* self = static_cast<cItemObjectSet*>(set);
    std::vector<Vx::Matrix> matrices;
    {
        // The matrices are copied under the lock so that the model's draw call runs without it and
        // pickups can be added meanwhile.
        platform::ScopedLock lock(self->mMutex);
        matrices.reserve(self->mObjects.size());
        for (const tItemObject* object : self->mObjects) matrices.push_back(object->mMatrix);
    }
    if (matrices.empty() || !self->mpModel) return;
    self->mpModel->draw(matrices.data(), static_cast<uint32_t>(matrices.size()), nullptr);
}
