/*
 * Turns the bytes of an attack file into a list of named attacks that can be looked up by name.
 * The file callback hands its buffer to the resource, whose constructor walks the JSON members
 * through readNamedJsonBlocks and keeps the attacks whose block could be read. Errors are logged
 * and confined to the smallest unit: a bad attack costs that attack, a bad root the whole file.
 */
#include "combat/cResourceAttack.h"

#include <exception>

#include "file/cFileContents.h"
#include "file/cPath.h"
#include "system/JsonGetters.h"
#include "system/sLogger.h"

cResourceAttackElem::cResourceAttackElem(const std::string& name, const picojson::object& object,
                                         const std::string& path)
    : mName(name), mHash(Vx::hashString(name)), mData(this) {
    // A missing block makes readChild return false, a malformed one throws. Both end in
    // kFailedHash, and catching here lets the remaining attacks of the file still be read.
    try {
        if (!mData.readChild(object)) {
            VX_ERROR("cResourceAttackElem: 攻撃情報が無い");
            mHash = kFailedHash;
        }
    } catch (const std::exception& error) {
        VX_ERROR("cResourceAttackElem: %s : %s : %s", path.c_str(), mName.c_str(), error.what());
        mHash = kFailedHash;
    }
}

void readNamedJsonBlocks(const uint8_t* data, size_t size, const std::string& path, const char* owner,
                         const std::function<void(const std::string&, const picojson::object&)>& take) {
    picojson::value root;
    std::string error;
    const char* text = reinterpret_cast<const char*>(data);
    // A null buffer never reaches the parser; it gets an error text of its own and leaves through
    // the same exit as a syntax error.
    if (text) {
        Vx::jsonParse(root, text, text + size, &error);
    } else {
        error = "syntax error at line 1 near: ";
    }
    if (!error.empty()) {
        VX_ERROR("%s: Jsonパースエラー : %s", owner, error.c_str());
        return;
    }
    // A wrong type stops at this file: the loader thread goes on with the next entry.
    if (!root.is<picojson::object>()) {
        VX_ERROR("%s: %s : type mismatch: the root is not an object", owner, path.c_str());
        return;
    }
    // picojson keeps members in a std::map, so take is called in key order, not file order. The
    // references it receives point into root and end with this function: take must copy what it
    // keeps.
    for (const auto& [key, value] : root.get<picojson::object>()) {
        if (key == "_footer") continue;
        const picojson::object* object = nullptr;
        if (value.is<picojson::array>()) {
            const picojson::array& list = value.get<picojson::array>();
            // Elements after the first are ignored: [{...}, 3] is accepted and hands over the
            // object.
            if (!list.empty() && list.front().is<picojson::object>())
                object = &list.front().get<picojson::object>();
        }
        if (!object) {
            VX_ERROR("%s: %s : %s : type mismatch: not an array that starts with an object", owner,
                     path.c_str(), key.c_str());
            continue;
        }
        take(key, *object);
    }
}

cResourceAttack::cResourceAttack(const uint8_t* data, size_t size, const Vx::cPath& path)
    : mPath(path.getFullPath()) {
    readNamedJsonBlocks(data, size, mPath, "cResourceAttack",
                        [this](const std::string& key, const picojson::object& object) {
                            auto element = std::make_unique<cResourceAttackElem>(key, object, mPath);
                            // A failed element is destroyed here, so findAttack cannot return one.
                            if (!element->isFailed()) mElements.push_back(std::move(element));
                        });
}

cResourceAttack::~cResourceAttack() = default;

cResourceAttackElem* cResourceAttack::findAttack(const char* name) const {
    if (!name) return nullptr;
    const uint32_t hash = Vx::hashString(name);
    // Linear search by hash; the returned pointer stays owned by this resource.
    for (const auto& element : mElements) {
        if (element->getHash() == hash) return element.get();
    }
    return nullptr;
}

void cFileReadCbAttack::build(Vx::cFileContents& entry) const {
    entry.setResource(
        new cResourceAttack(entry.getBuffer(), static_cast<size_t>(entry.getSize()), entry.getPath()));
    // Released only after the constructor has parsed the buffer, which it does before returning.
    entry.releaseBuffer();
}
