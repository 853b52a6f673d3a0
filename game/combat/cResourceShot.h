#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "file/iFileReadCb.h"
#include "file/iResource.h"
#include "system/Hash.h"

namespace Vx {
class cPath;
}

// A character's or the stage's shot file (".shot"): the named shots. So far the
// resource keeps its path and a copy of the file's bytes for the shot elements to read.
class cResourceShot : public Vx::iResource {
public:
    cResourceShot(const uint8_t* data, size_t size, const Vx::cPath& path);

    const std::string& getPath() const { return mPath; }
    const std::vector<uint8_t>& getBytes() const { return mBytes; }
    uint8_t isReady() const { return mbReady; }

private:
    std::string mPath;
    std::vector<uint8_t> mBytes;
    uint8_t mbReady = 1;
};

class cFileReadCbShot : public Vx::iFileReadCb {
public:
    static constexpr uint32_t kKind = Vx::hashStringConst("shot");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(Vx::cFileContents& entry) const override;
};
