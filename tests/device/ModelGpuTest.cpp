#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "GpuFixture.h"
#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/Model.h"
#include "device/RenderState.h"
#include "device/Shader.h"
#include "support/ModelFixtures.h"

namespace {

using yoha::test::near;
using yoha::test::Rgba;

class ModelGpu : public yoha::test::GpuFixture {};

void identityConstants() {
    const auto& buffer = Zarnik::getBuiltinConstantBuffer(0);
    auto* rows = static_cast<float*>(buffer->mapVsPs(0));
    const float constants[20] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    std::memcpy(rows, constants, sizeof(constants));
    buffer->unmap();
}

TEST_F(ModelGpu, RigidMeshesDrawAsListAndStrip) {
    const uint8_t red[4] = {255, 0, 0, 255};
    const uint8_t green[4] = {0, 255, 0, 255};
    // The top half as a list, the bottom half as a strip; a skinned mesh does not draw yet.
    auto skinned = yoha::test::rectangle("Skinned", -1, 1, 1, -1, red, true);
    skinned.flags |= 2;
    const std::vector<uint8_t> bytes = yoha::tools::writeModel(
        yoha::test::meshModel({yoha::test::rectangle("Top", -1, 1, 1, 0, red, true),
                               yoha::test::rectangle("Bottom", -1, 0, 1, -1, green, false), skinned}));
    auto data = std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size());
    Zarnik::CModel model(data);

    const float black[4] = {0, 0, 0, 1};
    Zarnik::clearRenderTarget(black);
    identityConstants();
    Zarnik::getBuiltinShader(0)->apply(0, 15);
    Zarnik::setDepthStencilState(0);
    model.drawMesh(model.getMesh(0));
    model.drawMesh(model.getMesh(1));
    EXPECT_TRUE(near(backBufferPixel(20, 10), Rgba{255, 0, 0, 255})) << backBufferPixel(20, 10);
    EXPECT_TRUE(near(backBufferPixel(20, 50), Rgba{0, 255, 0, 255})) << backBufferPixel(20, 50);

    Zarnik::clearRenderTarget(black);
    model.drawMesh(model.getMesh(2));
    EXPECT_TRUE(near(backBufferPixel(20, 10), Rgba{0, 0, 0, 255})) << backBufferPixel(20, 10);
}

}  // namespace
