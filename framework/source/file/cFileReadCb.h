#pragma once
#include <cstdint>

#include "file/iFileReadCb.h"
#include "system/Hash.h"

namespace Vx {

class sFile;

// The engine's file-kind callbacks, registered by the file manager in this order (the
// game appends its own after them, so it can never take over an engine kind).
//
// The callback whose resource belongs to a subsystem not built yet (grass) already claims its
// kind: it releases the bytes and leave the entry complete with no resource.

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

// Models: a cResourceModel that requests the model's textures and companion JSON and
// binds them after loading. A damaged image gives a warning and no resource.
class cFileReadCbModel : public iFileReadCb {
public:
    static constexpr uint32_t kKind = hashStringConst("zkmdl");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(cFileContents& entry) const override;
};

// Animations: a cResourceAnimation; a damaged image gives a warning and no resource.
class cFileReadCbAnimation : public iFileReadCb {
public:
    static constexpr uint32_t kKind = hashStringConst("zkanm");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(cFileContents& entry) const override;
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

// Collision grids: a cResourceCollisionGrid, empty when the file is refused.
class cFileReadCbCollisionGrid : public iFileReadCb {
public:
    static constexpr uint32_t kKind = hashStringConst("col");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(cFileContents& entry) const override;
};

// Grass fields (".grs"): a cResourceGrass; its vertex buffer is made on the main thread.
class cFileReadCbGrass : public iFileReadCb {
public:
    static constexpr uint32_t kKind = hashStringConst("grs");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(cFileContents& entry) const override;
};

// Registers the ten engine callbacks in their order.
void registerEngineReadCallbacks(sFile& file);

}  // namespace Vx
