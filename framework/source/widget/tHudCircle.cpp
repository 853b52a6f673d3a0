#include "widget/tHudCircle.h"

#include "device/Buffer.h"
#include "system/LifeRecord.h"

namespace Vx {

namespace {

std::shared_ptr<Zarnik::CImmutableBuffer> gIndexBuffer;

}  // namespace

std::array<uint16_t, tHudCircle::kIndexCount> tHudCircle::makeIndices() {
    std::array<uint16_t, kIndexCount> indices{};
    uint32_t n = 0;
    for (uint32_t fan = 0; fan < kFanCount; ++fan) {
        const uint32_t centre = (kSegments + 1) * fan;
        for (uint32_t j = 0; j < kSegments; ++j) {
            indices[n++] = static_cast<uint16_t>(centre);
            indices[n++] = static_cast<uint16_t>(centre + j + 1);
            // The last triangle closes the fan on its first rim vertex.
            indices[n++] = static_cast<uint16_t>(j + 1 < kSegments ? centre + j + 2 : centre + 1);
        }
    }
    return indices;
}

void tHudCircle::createSharedIndexBuffer() {
    const std::array<uint16_t, kIndexCount> indices = makeIndices();
    gIndexBuffer = Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_INDEX, indices.data(),
                                                 static_cast<uint32_t>(sizeof(indices)));
    VX_RECORD_LIFE("Vx::tHudCircle index buffer", true);
}

void tHudCircle::releaseSharedIndexBuffer() {
    if (!gIndexBuffer) return;
    gIndexBuffer.reset();
    VX_RECORD_LIFE("Vx::tHudCircle index buffer", false);
}

const std::shared_ptr<Zarnik::CImmutableBuffer>& tHudCircle::getSharedIndexBuffer() {
    return gIndexBuffer;
}

}  // namespace Vx
