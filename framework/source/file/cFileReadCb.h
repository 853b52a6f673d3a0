#pragma once
#include <cstdint>

#include "file/iFileReadCb.h"
#include "system/Hash.h"

namespace Vx {

class sFile;

// The engine's file-kind callbacks, registered by the file manager in this order (the
// game appends its own after them, so it can never take over an engine kind).
//
// Callbacks whose resources belong to subsystems not built yet (models,
// animations, collision grids, grass) already claim their kinds:
// they release the bytes and leave the entry complete with no resource.

// A callback for one kind whose builder is not there yet.
class cFileReadCbPlaceholder : public iFileReadCb {
public:
    explicit cFileReadCbPlaceholder(uint32_t kind) : mKind(kind) {}
    bool accepts(uint32_t kind) const override { return kind == mKind; }
    void build(cFileContents& entry) const override;

private:
    uint32_t mKind;
};

class cFileReadCbArchive : public iFileReadCb {
public:
    static constexpr uint32_t kKind = hashStringConst("arc");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(cFileContents& entry) const override;
};

// Textures: a cResourceTexture with the texture; a bad image is logged with the path and
// leaves the entry without a resource.
class cFileReadCbTexture : public iFileReadCb {
public:
    static constexpr uint32_t kKind = hashStringConst("zktex");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(cFileContents& entry) const override;
};

class cFileReadCbModel : public cFileReadCbPlaceholder {
public:
    static constexpr uint32_t kKind = hashStringConst("zkmdl");
    cFileReadCbModel() : cFileReadCbPlaceholder(kKind) {}
};

class cFileReadCbAnimation : public cFileReadCbPlaceholder {
public:
    static constexpr uint32_t kKind = hashStringConst("zkanm");
    cFileReadCbAnimation() : cFileReadCbPlaceholder(kKind) {}
};

// Bitmap fonts: a cResourceBmFont, empty when the file is not a binary version-3 font.
class cFileReadCbBmFont : public iFileReadCb {
public:
    static constexpr uint32_t kKind = hashStringConst("fnt");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(cFileContents& entry) const override;
};

// Sounds: a resource naming the sound's place in the global sound pool.
class cFileReadCbAudio : public iFileReadCb {
public:
    static constexpr uint32_t kKinds[4] = {hashStringConst("opus"), hashStringConst("ogg"),
                                           hashStringConst("xwma"), hashStringConst("wav")};
    bool accepts(uint32_t kind) const override;
    void build(cFileContents& entry) const override;
};

class cFileReadCbJson : public iFileReadCb {
public:
    static constexpr uint32_t kKind = hashStringConst("json");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(cFileContents& entry) const override;
};

// Plain CSV tables. The game's table callbacks derive from it and take their own kinds.
class cFileReadCbCsv : public iFileReadCb {
public:
    static constexpr uint32_t kKind = hashStringConst("csv");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(cFileContents& entry) const override;
};

class cFileReadCbCollisionGrid : public cFileReadCbPlaceholder {
public:
    static constexpr uint32_t kKind = hashStringConst("col");
    cFileReadCbCollisionGrid() : cFileReadCbPlaceholder(kKind) {}
};

class cFileReadCbGrass : public cFileReadCbPlaceholder {
public:
    static constexpr uint32_t kKind = hashStringConst("grs");
    cFileReadCbGrass() : cFileReadCbPlaceholder(kKind) {}
};

// Registers the ten engine callbacks in their order.
void registerEngineReadCallbacks(sFile& file);

}  // namespace Vx
