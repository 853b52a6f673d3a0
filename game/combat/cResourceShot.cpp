/*
 * Turns the bytes of a shot file into a list of named shots that can be looked up by name. The
 * walk over the file is the one attack files use, readNamedJsonBlocks; its callback builds an
 * element per member, and the element reads its own blocks in a fixed order, since the basic block
 * decides which movement class is made. Basic, movement and attack blocks are required, the others
 * may be absent and then stay null. A shot that fails is marked by hash 0 and dropped.
 */
#include "combat/cResourceShot.h"

#include <cstdio>
#include <exception>
#include <stdexcept>

#include "combat/cResourceAttack.h"
#include "file/cFileContents.h"
#include "file/cPath.h"
#include "system/JsonGetters.h"
#include "system/sLogger.h"

namespace {

// The first element of the member, which must be an array that starts with an object; null
// when the member is absent.
const picojson::object* findBlockObject(const picojson::object& parent, const char* key) {
    const picojson::value* member = Vx::jsonFind(parent, key);
    // Absent and misshapen are kept apart: an absent member gives null, which the caller may
    // accept, while a wrong shape throws and so fails the whole shot, even for an optional block.
    if (!member) return nullptr;
    const picojson::array& list = Vx::jsonGetArray(*member);
    if (list.empty() || !list.front().is<picojson::object>())
        throw std::runtime_error(std::string("type mismatch: \"") + key +
                                 "\" is not an array that starts with an object");
    return &list.front().get<picojson::object>();
}

}  // namespace

cResourceShotElem::cResourceShotElem(cResourceShot* resource, const std::string& name,
                                     const picojson::object& object, const std::string& path)
    : mpResource(resource), mName(name), mHash(Vx::hashString(name)), mBasic(this), mAttack(this) {
    // Exceptions from any block stop here, so the constructor completes and the caller tests
    // isFailed. Blocks read before the failure remain set, but the hash marks the shot as
    // unusable.
    try {
        read(object);
    } catch (const std::exception& error) {
        VX_ERROR("cResourceShotElem: %s : %s : %s", path.c_str(), mName.c_str(), error.what());
        mHash = 0;
    }
}

cResourceShotElem::~cResourceShotElem() = default;

std::unique_ptr<cShotDataMove> cResourceShotElem::createMove(uint8_t type, iInternalDataOwner* owner) {
    switch (type) {
        case cShotDataBasic::TYPE_MISSILE:
            return std::make_unique<cShotDataMoveMissile>(owner);
        case cShotDataBasic::TYPE_BEAM:
            return std::make_unique<cShotDataMoveBeam>(owner);
        case cShotDataBasic::TYPE_LASER:
            return std::make_unique<cShotDataMoveLaser>(owner);
        // Any other type gets the base movement block, so the result is never null.
        default:
            return std::make_unique<cShotDataMove>(owner);
    }
}

void cResourceShotElem::read(const picojson::object& object) {
    if (!mBasic.readChild(object)) {
        VX_ERROR("cResourceShotElem: 基礎情報が無い");
        mHash = 0;
        return;
    }
    // Tested before findBlockObject so that a missing member gets its own log line; past this
    // point the result cannot be null, because a wrong shape throws.
    if (!Vx::jsonFind(object, "Move")) {
        VX_ERROR("cResourceShotElem: 移動情報が無い");
        mHash = 0;
        return;
    }
    const picojson::object* move = findBlockObject(object, "Move");
    // Needs mBasic already read: its Type picks the class, and readJson then fills the fields of
    // that class.
    mpMove = createMove(mBasic.Type, this);
    mpMove->readJson(*move);
    if (!mAttack.readChild(object)) {
        VX_ERROR("cResourceShotElem: 攻撃情報が無い");
        mHash = 0;
        return;
    }
    if (const picojson::object* draw = findBlockObject(object, "Draw")) {
        std::string type;
        Vx::jsonGetString(type, *draw, "Type");
        // The draw block's class must be known before it is read, so its Type is looked up first.
        // The model type has a class of its own; for the others the number is passed to the base
        // class.
        const uint8_t number = cShotDataDraw::typeFromName(type);
        if (number == cShotDataDraw::TYPE_MODEL) {
            mpDraw = std::make_unique<cShotDataDrawModel>(this);
        } else {
            mpDraw = std::make_unique<cShotDataDraw>(this, number);
        }
        mpDraw->readJson(*draw);
    }
    // Looks for "Spread0" and "Spread1". They are independent: with "Spread1" alone, slot 0 stays
    // null and slot 1 is filled.
    for (uint32_t i = 0; i < kSpreadCount; ++i) {
        char key[16];
        std::snprintf(key, sizeof(key), "%s%u", "Spread", i);
        if (const picojson::object* spread = findBlockObject(object, key)) {
            mpSpread[i] = std::make_unique<cShotDataSpread>(this, static_cast<uint8_t>(i));
            mpSpread[i]->readJson(*spread);
        }
    }
    // The script, physics and debris blocks follow one pattern: null when the member is absent,
    // otherwise created with this shot as owner and read at once.
    if (const picojson::object* script = findBlockObject(object, "Script")) {
        mpScript = std::make_unique<cShotDataScript>(this);
        mpScript->readJson(*script);
    }
    if (const picojson::object* physics = findBlockObject(object, "Physics")) {
        mpPhysics = std::make_unique<cShotDataPhysics>(this);
        mpPhysics->readJson(*physics);
    }
    if (const picojson::object* debris = findBlockObject(object, "Debris")) {
        mpDebris = std::make_unique<cShotDataDebris>(this);
        mpDebris->readJson(*debris);
    }
}

cResourceShot::cResourceShot(const uint8_t* data, size_t size, const Vx::cPath& path)
    : mPath(path.getFullPath()) {
    readNamedJsonBlocks(data, size, mPath, "cResourceShot",
                        [this](const std::string& key, const picojson::object& object) {
                            // The element keeps a pointer back to this resource, which owns it
                            // through mElements.
                            auto element = std::make_unique<cResourceShotElem>(this, key, object, mPath);
                            if (!element->isFailed()) mElements.push_back(std::move(element));
                        });
}

cResourceShot::~cResourceShot() = default;

cResourceShotElem* cResourceShot::findShot(const char* name) const {
    if (!name) return nullptr;
    const uint32_t hash = Vx::hashString(name);
    // Failed shots never entered the list, so a match is a shot whose required blocks were all
    // read.
    for (const auto& element : mElements) {
        if (element->getHash() == hash) return element.get();
    }
    return nullptr;
}

void cFileReadCbShot::build(Vx::cFileContents& entry) const {
    entry.setResource(
        new cResourceShot(entry.getBuffer(), static_cast<size_t>(entry.getSize()), entry.getPath()));
    // The shots were built in the constructor above, so the buffer is no longer needed; releasing
    // it earlier would take the text away from the parser.
    entry.releaseBuffer();
}
