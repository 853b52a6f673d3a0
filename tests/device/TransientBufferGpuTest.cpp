#include <gtest/gtest.h>

#include "GpuFixture.h"
#include "device/RenderState.h"
#include "device/TransientBuffer.h"

namespace {

using Zarnik::CSubdivisionBuffer;
using Zarnik::CTransientRing;

class TransientRingGpu : public yoha::test::GpuFixture {
protected:
    void adjust(Zarnik::INITIALIZE_PARAM_T& param) override {
        param.vertexRingBlockSize = 256;
        param.vertexRingInitialSize = 256;
        param.streamOutRingBlockSize = 0;  // not made
    }
};

TEST_F(TransientRingGpu, RoomIsAlignedAndOverflowChainsBlocksOfWholeBlockSizes) {
    CTransientRing& ring = *Zarnik::getTransientRing(0);
    EXPECT_EQ(Zarnik::getTransientRing(2), nullptr);
    auto a = CSubdivisionBuffer::allocate(ring, 10);
    ring.unmap();
    auto b = CSubdivisionBuffer::allocate(ring, 20);
    ring.unmap();
    EXPECT_EQ(a.offset, 0u);
    EXPECT_EQ(b.offset, 16u);
    EXPECT_EQ(a.block, b.block);
    EXPECT_NE(a.pointer, nullptr);

    // Larger than a block: a block of its own, rounded up to the block size.
    auto big = CSubdivisionBuffer::allocate(ring, 1000);
    ring.unmap();
    EXPECT_NE(big.block, a.block);
    EXPECT_EQ(big.offset, 0u);
    EXPECT_EQ(big.block->getCapacity(), 1024u);
    // 1008 bytes used there: 100 more do not fit, a third block follows.
    auto more = CSubdivisionBuffer::allocate(ring, 100);
    ring.unmap();
    EXPECT_EQ(ring.getBlockCount(), 3u);
    EXPECT_EQ(more.block->getCapacity(), 256u);

    // The next frame starts with one block of the three together, mapped with discard.
    Zarnik::frameBegin();
    EXPECT_EQ(ring.getBlockCount(), 1u);
    EXPECT_EQ(ring.getFirst()->getCapacity(), 256u + 1024u + 256u);
    EXPECT_TRUE(ring.getFirst()->isRecycled());
    auto again = CSubdivisionBuffer::allocate(ring, 1200);
    ring.unmap();
    EXPECT_EQ(again.offset, 0u);
    EXPECT_FALSE(ring.getFirst()->isRecycled());
    EXPECT_EQ(ring.getBlockCount(), 1u);
}

TEST_F(TransientRingGpu, BlockSizeIsRaisedToAPowerOfTwo) {
    CTransientRing ring(0, 300, 0);
    EXPECT_EQ(ring.getBlockSize(), 512u);
    auto room = ring.findRoom(1);
    EXPECT_EQ(room.block->getCapacity(), 512u);
    EXPECT_EQ(ring.getUsed(), 16u);
}

TEST_F(TransientRingGpu, VerticesAreBoundAtSlotZeroWithTheFormatStride) {
    auto* vertices = Zarnik::allocVertices(13, 3);  // position2, colour, texcoord: 20 bytes
    ASSERT_NE(vertices, nullptr);
    Zarnik::getTransientRing(0)->unmap();
    const Zarnik::CURRENT_STATE_T& current = Zarnik::getCurrentState();
    EXPECT_EQ(current.vertexFormat, 13);
    EXPECT_EQ(current.vertexBuffers[0].stride, 20u);
    EXPECT_EQ(current.vertexBuffers[0].buffer, Zarnik::getTransientRing(0)->getCurrent()->getBuffer());
    // The defaults stay at slot 4 with stride 0 for the frame.
    EXPECT_NE(current.vertexBuffers[4].buffer, 0u);
    EXPECT_EQ(current.vertexBuffers[4].stride, 0u);
}

}  // namespace
