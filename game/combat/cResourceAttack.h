#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <picojson.h>

#include "combat/cAttackData.h"
#include "file/iFileReadCb.h"
#include "file/iResource.h"
#include "system/Hash.h"

namespace Vx {
class cPath;
}

// One named attack of an attack file and its parameter block.
// Attack and shot files share one layout: a JSON object whose members (other than
// "_footer") are arrays whose first element is the named block. Each such block is handed to
// `take`; a parse error, a root that is not an object or a member of another shape is logged
// under `owner` and skipped.
void readNamedJsonBlocks(const uint8_t* data, size_t size, const std::string& path, const char* owner,
                         const std::function<void(const std::string&, const picojson::object&)>& take);

class cResourceAttackElem : public iInternalDataOwner {
public:
    // Marks an element whose block could not be read.
    static constexpr uint32_t kFailedHash = 0xFFFFFFFFu;

    // Reads the block from the member "Attack" of object; a missing or malformed member
    // leaves the element failed.
    cResourceAttackElem(const std::string& name, const picojson::object& object, const std::string& path);

    const std::string& getName() const { return mName; }
    uint32_t getHash() const { return mHash; }
    bool isFailed() const { return mHash == kFailedHash; }
    cAttackData& getData() { return mData; }
    const cAttackData& getData() const { return mData; }

private:
    std::string mName;
    uint32_t mHash;
    cAttackData mData;
};

// A character's or the stage's attack file (".atk"): a JSON object whose members, but
// "_footer", are attacks, each an array whose first element holds the block as "Attack".
class cResourceAttack : public Vx::iResource {
public:
    cResourceAttack(const uint8_t* data, size_t size, const Vx::cPath& path);
    ~cResourceAttack() override;

    // The attack whose name hash is that of name; null when the file has none.
    cResourceAttackElem* findAttack(const char* name) const;

    const std::string& getPath() const { return mPath; }
    const std::vector<std::unique_ptr<cResourceAttackElem>>& getElements() const { return mElements; }
    uint8_t isReady() const { return mbReady; }

private:
    std::string mPath;
    std::vector<std::unique_ptr<cResourceAttackElem>> mElements;
    uint8_t mbReady = 1;
};

class cFileReadCbAttack : public Vx::iFileReadCb {
public:
    static constexpr uint32_t kKind = Vx::hashStringConst("atk");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(Vx::cFileContents& entry) const override;
};
