#include "widget/tHudWindow.h"

#include "device/Buffer.h"
#include "system/LifeRecord.h"

namespace Vx {

namespace {

std::array<std::shared_ptr<Zarnik::CImmutableBuffer>, tHudWindow::INDEX_BUFFER_COUNT> gIndexBuffers;

}  // namespace

std::span<const uint16_t> tHudWindow::getIndices(uint32_t buffer) {
    switch (buffer) {
        case INDEX_CORNERS:
            return kCornerIndices;
        case INDEX_SIDE_U:
            return kSideUIndices;
        case INDEX_SIDE_V:
            return kSideVIndices;
        default:
            return {};
    }
}

void tHudWindow::createIndexBuffers() {
    releaseIndexBuffers();
    for (uint32_t buffer = 0; buffer < INDEX_BUFFER_COUNT; ++buffer) {
        const std::span<const uint16_t> indices = getIndices(buffer);
        gIndexBuffers[buffer] =
            Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_INDEX, indices.data(),
                                          static_cast<uint32_t>(indices.size_bytes()));
    }
    VX_RECORD_LIFE("Vx::tHudWindow index buffers", true);
}

void tHudWindow::releaseIndexBuffers() {
    if (!gIndexBuffers[0]) return;
    for (auto& buffer : gIndexBuffers) buffer.reset();
    VX_RECORD_LIFE("Vx::tHudWindow index buffers", false);
}

const Zarnik::CImmutableBuffer* tHudWindow::getIndexBuffer(uint32_t buffer) {
    return buffer < INDEX_BUFFER_COUNT ? gIndexBuffers[buffer].get() : nullptr;
}

}  // namespace Vx
