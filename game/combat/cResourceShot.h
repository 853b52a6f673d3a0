#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <picojson.h>

#include "combat/cAttackData.h"
#include "combat/cShotData.h"
#include "file/iFileReadCb.h"
#include "file/iResource.h"
#include "system/Hash.h"

namespace Vx {
class cPath;
}

class cResourceShot;

// One named shot of a shot file: its basic block, the movement block of its type, its attack
// block and the optional draw, spread, script, physics and debris blocks.
class cResourceShotElem : public Vx::iResource, public iInternalDataOwner {
public:
    static constexpr uint32_t kSpreadCount = 2;

    // Reads the blocks from object (the first element of the shot's member). A shot without
    // "Basic", "Move" or "Attack", or with a member of the wrong shape, is failed (hash 0).
    cResourceShotElem(cResourceShot* resource, const std::string& name, const picojson::object& object,
                      const std::string& path);
    ~cResourceShotElem() override;

    cResourceShot* getResource() const { return mpResource; }
    const std::string& getName() const { return mName; }
    uint32_t getHash() const { return mHash; }
    bool isFailed() const { return mHash == 0; }

    cShotDataBasic& getBasic() { return mBasic; }
    const cShotDataBasic& getBasic() const { return mBasic; }
    cShotDataMove* getMove() const { return mpMove.get(); }
    cAttackData& getAttack() { return mAttack; }
    const cAttackData& getAttack() const { return mAttack; }
    cShotDataDraw* getDraw() const { return mpDraw.get(); }
    cShotDataSpread* getSpread(uint32_t number) const {
        return number < kSpreadCount ? mpSpread[number].get() : nullptr;
    }
    cShotDataScript* getScript() const { return mpScript.get(); }
    cShotDataPhysics* getPhysics() const { return mpPhysics.get(); }
    cShotDataDebris* getDebris() const { return mpDebris.get(); }

    // Blocks made by code (tests, tools) in place of the read ones.
    void setMove(std::unique_ptr<cShotDataMove> move) { mpMove = std::move(move); }
    void setDraw(std::unique_ptr<cShotDataDraw> draw) { mpDraw = std::move(draw); }
    void setSpread(uint32_t number, std::unique_ptr<cShotDataSpread> spread) {
        if (number < kSpreadCount) mpSpread[number] = std::move(spread);
    }
    void setScript(std::unique_ptr<cShotDataScript> script) { mpScript = std::move(script); }
    void setPhysics(std::unique_ptr<cShotDataPhysics> physics) { mpPhysics = std::move(physics); }
    void setDebris(std::unique_ptr<cShotDataDebris> debris) { mpDebris = std::move(debris); }

    // The movement block class of a basic Type.
    static std::unique_ptr<cShotDataMove> createMove(uint8_t type, iInternalDataOwner* owner);

private:
    void read(const picojson::object& object);

    cResourceShot* mpResource;
    std::string mName;
    uint32_t mHash;
    cShotDataBasic mBasic;
    std::unique_ptr<cShotDataMove> mpMove;
    cAttackData mAttack;
    std::unique_ptr<cShotDataDraw> mpDraw;
    std::unique_ptr<cShotDataSpread> mpSpread[kSpreadCount];
    std::unique_ptr<cShotDataScript> mpScript;
    std::unique_ptr<cShotDataPhysics> mpPhysics;
    std::unique_ptr<cShotDataDebris> mpDebris;
};

// A character's or the stage's shot file (".shot"): a JSON object whose members, but
// "_footer", are shots, each an array whose first element holds the shot's blocks.
class cResourceShot : public Vx::iResource {
public:
    // A syntax error, or a root that is not an object, leaves the resource empty with one
    // error line; a shot of the wrong shape is logged and only that shot is dropped.
    cResourceShot(const uint8_t* data, size_t size, const Vx::cPath& path);
    ~cResourceShot() override;

    // The shot whose name hash is that of name; null when the file has none.
    cResourceShotElem* findShot(const char* name) const;

    const std::string& getPath() const { return mPath; }
    const std::vector<std::unique_ptr<cResourceShotElem>>& getElements() const { return mElements; }
    uint8_t isReady() const { return mbReady; }

private:
    std::string mPath;
    std::vector<std::unique_ptr<cResourceShotElem>> mElements;
    uint8_t mbReady = 1;
};

class cFileReadCbShot : public Vx::iFileReadCb {
public:
    static constexpr uint32_t kKind = Vx::hashStringConst("shot");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(Vx::cFileContents& entry) const override;
};
