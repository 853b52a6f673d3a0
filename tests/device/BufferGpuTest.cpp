/*
 * Checks when buffers come into being, get their content and go away, reading the results back
 * through GL. Other threads only ask for a buffer or drop the last reference; the GL object
 * appears at first use on the test's thread and disappears at the frame change.
 */
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <thread>

#include "GpuFixture.h"
#include "device/Buffer.h"
#include "device/CGraphicsException.h"

namespace {

class BufferGpu : public yoha::test::GpuFixture {};

TEST_F(BufferGpu, BufferAskedForOffTheMainThreadIsMadeAtItsFirstUse) {
    const uint16_t indices[4] = {1, 2, 3, 4};
    std::shared_ptr<Zarnik::CImmutableBuffer> buffer;
    std::thread loader([&] { buffer = Zarnik::createImmutableBuffer(1, indices, sizeof(indices)); });
    // The loader writes the shared pointer without a lock, so it must be joined before the pointer
    // is read.
    loader.join();
    const uint32_t name = buffer->getBuffer();  // main thread: made now
    ASSERT_NE(name, 0u);
    uint16_t back[4] = {};
    glGetNamedBufferSubData(name, 0, sizeof(back), back);
    EXPECT_EQ(back[3], 4);
    EXPECT_EQ(buffer->getBuffer(), name);
    // Released off the main thread, its GPU buffer goes at the next frame.
    std::thread releaser([&] { buffer.reset(); });
    releaser.join();
    EXPECT_TRUE(glIsBuffer(name));
    Zarnik::frameEnd(0);
    Zarnik::frameBegin();
    EXPECT_FALSE(glIsBuffer(name));
}

TEST_F(BufferGpu, RefusedBufferThrowsTheCreationText) {
    try {
        Zarnik::CImmutableBuffer empty(0, nullptr, 0);
        FAIL() << "no exception";
    } catch (const Zarnik::CGraphicsException& e) {
        // rfind with position 0 is a starts-with test; whatever system text follows is not
        // compared.
        EXPECT_EQ(std::string(e.what()).rfind("ID3D11Device::CreateBuffer is failed.\n", 0), 0u) << e.what();
        EXPECT_NE(e.getCode(), 0);
    }
}

TEST_F(BufferGpu, ConstantBufferReachesTheGpuAtUnmap) {
    auto buffer = Zarnik::createConstantBuffer(32);
    auto* floats = static_cast<float*>(buffer->mapVsPs(3));
    for (int i = 0; i < 8; ++i) floats[i] = static_cast<float>(i);
    buffer->unmap();
    GLint bound = 0;
    // The slot given to mapVsPs is the uniform buffer binding index, and the binding outlasts
    // unmap.
    glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 3, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), buffer->getBuffer());
    float back[8] = {};
    glGetNamedBufferSubData(buffer->getBuffer(), 0, sizeof(back), back);
    // Eight floats fill all 32 bytes, so the last one shows that the whole range arrived.
    EXPECT_EQ(back[7], 7.0f);
}

}  // namespace
