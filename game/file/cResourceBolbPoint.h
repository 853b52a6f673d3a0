#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "file/iFileReadCb.h"
#include "file/iResource.h"
#include "system/Hash.h"

// The prebuilt geometry of a stage's layer belts ("<stage>/LayerBeltPoint.bolb"), little
// endian: a record count (u16) and the offset of the first record (u16); each record is
// its belt id (u16), vertex count (u16), index count (u32) and header size (u16), then at
// record + header size the 60-byte vertices and the u16 indices; the next record follows
// the last index.
class cResourceBolbPoint : public Vx::iResource {
public:
    static constexpr size_t kVertexSize = 60;
    static constexpr size_t kRecordHeaderSize = 10;

    struct BELT_T {
        uint16_t mId = 0;
        std::vector<uint8_t> mVertices;  // kVertexSize bytes a vertex, as stored
        std::vector<uint16_t> mIndices;
    };

    // An empty resource, as a stage without the file makes it.
    cResourceBolbPoint() = default;
    // A file whose counts or offsets run past its end is refused with a warning: no belts
    // and the loaded flag 0, as if there were no file.
    cResourceBolbPoint(const uint8_t* data, size_t size);

    // The first belt of the id in file order, or null.
    const BELT_T* findBelt(uint16_t id) const;
    const std::vector<BELT_T>& getBelts() const { return mBelts; }
    // Stages add the entries their belt objects miss.
    void appendBelt(BELT_T belt) { mBelts.push_back(std::move(belt)); }
    uint8_t isLoaded() const { return mbLoaded; }

private:
    std::vector<BELT_T> mBelts;
    uint8_t mbLoaded = 0;
};

class cFileReadCbBolbPoint : public Vx::iFileReadCb {
public:
    static constexpr uint32_t kKind = Vx::hashStringConst("bolb");
    bool accepts(uint32_t kind) const override { return kind == kKind; }
    void build(Vx::cFileContents& entry) const override;
};
