#pragma once
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "RendererGpuFixture.h"
#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "device/RenderTypes.h"
#include "device/RendererShaderTable.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "graphics/tCamera.h"

namespace yoha::test {

// An opaque-blend rectangle in clip space (x0..x1, y0..y1, y up) in one colour.
inline void drawColorRect(float x0, float x1, float y0, float y1, const Rgba& c) {
    struct Vertex {
        float x, y, z;
        uint8_t r, g, b, a;
    };
    const auto& buffer = Zarnik::getBuiltinConstantBuffer(0);
    const float constants[20] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    std::memcpy(buffer->mapVsPs(0), constants, sizeof(constants));
    buffer->unmap();
    Zarnik::getBuiltinShader(0)->apply(0, 15);
    Zarnik::setDepthStencilState(0);
    Zarnik::setRasterizerState(0);
    auto* v = static_cast<Vertex*>(Zarnik::allocVertices(4, 4));
    const auto r = static_cast<uint8_t>(c[0]), g = static_cast<uint8_t>(c[1]);
    const auto b = static_cast<uint8_t>(c[2]), a = static_cast<uint8_t>(c[3]);
    v[0] = {x0, y1, 0, r, g, b, a};
    v[1] = {x1, y1, 0, r, g, b, a};
    v[2] = {x0, y0, 0, r, g, b, a};
    v[3] = {x1, y0, 0, r, g, b, a};
    Zarnik::getTransientRing(0)->unmap();
    Zarnik::draw(4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

// The floats a parameter buffer of the renderer's table holds now.
inline std::vector<float> readRendererBuffer(int32_t slot, size_t count) {
    std::vector<float> out(count, -1.0f);
    const auto& buffer = Zarnik::getRendererBuffer(slot);
    if (!buffer) return out;
    glGetNamedBufferSubData(buffer->getBuffer(), 0, static_cast<GLsizeiptr>(count * sizeof(float)),
                            out.data());
    return out;
}

// Overwrites a parameter buffer, so a pass that did not run leaves the mark.
inline void markRendererBuffer(int32_t slot, float value) {
    const auto& buffer = Zarnik::getRendererBuffer(slot);
    std::vector<float> mark(buffer->getByteSize() / sizeof(float), value);
    std::memcpy(buffer->mapVsPs(0), mark.data(), buffer->getByteSize());
    buffer->unmap();
}

// The renderer with one camera and a scene of one colour on layer 4, read back after frames.
class FilterGpuFixture : public RendererGpuFixture {
protected:
    void SetUp() override {
        RendererGpuFixture::SetUp();
        mCamera = std::make_unique<Vx::tCamera>(0);
    }
    void TearDown() override {
        mCamera.reset();
        RendererGpuFixture::TearDown();
    }

    static void drawScene(void* object) {
        const auto* fixture = static_cast<FilterGpuFixture*>(object);
        drawColorRect(-1, 1, -1, 1, fixture->mSceneColor);
        if (fixture->mbLeftBar) drawColorRect(-1, -0.5f, -1, 1, fixture->mBarColor);
    }
    void frame() {
        mRenderer->addDraw(mSceneLayer, 1, 0xFFFFFFFFu, &drawScene, this);
        mRenderer->render();
    }
    Rgba scene(int x, int y) {
        const auto& data = *mRenderer->getSceneTarget()->getData();
        return readThrough(*mRenderer->getSceneTarget(), data.getWidth(), data.getHeight(), x, y);
    }

    std::unique_ptr<Vx::tCamera> mCamera;
    Rgba mSceneColor{128, 128, 128, 255};
    // A bar over the left quarter, for edges.
    bool mbLeftBar = false;
    Rgba mBarColor{255, 255, 255, 255};
    uint8_t mSceneLayer = 4;
};

}  // namespace yoha::test
