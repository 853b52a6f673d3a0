#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GpuFixture.h"
#include "device/BlendModes.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "device/Shader.h"
#include "device/ShaderImage.h"
#include "shader/ShaderPack.h"

namespace {

using yoha::test::near;
using yoha::test::Rgba;

const char* const kVertex = R"(#version 450 core
layout(location = 0) in vec4 inPosition;
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };
void main() { gl_Position = inPosition; gl_PointSize = 1.0; }
)";

const char* const kGeometry = R"(#version 450 core
layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;
in gl_PerVertex { vec4 gl_Position; float gl_PointSize; } gl_in[];
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };
void main() {
    for (int i = 0; i < 3; ++i) { gl_Position = gl_in[i].gl_Position; gl_PointSize = 1.0; EmitVertex(); }
    EndPrimitive();
}
)";

const char* const kPixel = R"(#version 450 core
layout(location = 0) out vec4 outColor;
#ifndef VARIANT
#define VARIANT 0
#endif
void main() { outColor = vec4(0.0, 1.0, float(VARIANT) / 5.0, 1.0); }
)";

std::shared_ptr<Zarnik::CShader> fromImage(const std::string& geometry,
                                           const std::vector<std::string>& pixels) {
    auto image = std::make_unique<std::vector<uint8_t>>(tools::packShaderImage(kVertex, geometry, pixels));
    auto shader = Zarnik::createShader(image->data(), image->size());
    // The image goes before the shader is used.
    std::fill(image->begin(), image->end(), 0xCD);
    image.reset();
    return shader;
}

GLint boundGeometryProgram() {
    GLint pipeline = 0;
    glGetIntegerv(GL_PROGRAM_PIPELINE_BINDING, &pipeline);
    GLint program = 0;
    glGetProgramPipelineiv(static_cast<GLuint>(pipeline), GL_GEOMETRY_SHADER, &program);
    return program;
}

class ShaderImageGpu : public yoha::test::GpuFixture {};

TEST_F(ShaderImageGpu, BlendModesTakeTheirVariantOrTheOnlyProgram) {
    const auto single = fromImage("", {kPixel});
    const auto six = fromImage("", tools::makeVariants(kPixel, 6));
    const Zarnik::CBlendModeTable& table = Zarnik::getBlendModeTable();
    ASSERT_GT(table.size(), 0);
    for (int32_t mode = 0; mode < table.size(); ++mode) {
        const auto& singleData = *single->getPixelShader()->getData();
        EXPECT_EQ(single->getPixelShader()->getProgram(mode), singleData.get(0)) << mode;
        const auto& sixData = *six->getPixelShader()->getData();
        const int32_t variant = table.get(mode).psVariant;
        const uint64_t expected = variant >= 0 && variant < 6 ? static_cast<uint64_t>(variant) : 0;
        EXPECT_EQ(six->getPixelShader()->getProgram(mode), sixData.get(expected)) << mode;
    }
}

TEST_F(ShaderImageGpu, AnImageFreedAfterCreationStillDrawsAndAnEmptyGeometryClearsTheStage) {
    const auto withGeometry = fromImage(kGeometry, {kPixel});
    const auto without = fromImage("", tools::makeVariants(kPixel, 6));
    const float black[4] = {0, 0, 0, 1};
    Zarnik::clearRenderTarget(black);
    Zarnik::setDepthStencilState(0);
    Zarnik::setRasterizerState(0);
    withGeometry->apply(0, 15);
    EXPECT_NE(boundGeometryProgram(), 0);
    Zarnik::drawFullScreen();
    EXPECT_TRUE(near(backBufferPixel(20, 20), Rgba{0, 255, 0, 255})) << backBufferPixel(20, 20);

    without->apply(0, 15);
    EXPECT_EQ(boundGeometryProgram(), 0);
    Zarnik::drawFullScreen();
    EXPECT_TRUE(near(backBufferPixel(20, 20), Rgba{0, 255, 0, 255})) << backBufferPixel(20, 20);
}

}  // namespace
