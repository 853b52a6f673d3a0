/*
 * Builds shaders from packed images of GLSL text and checks on a real GL context which program a
 * blend mode picks, which stages an apply binds and what colour reaches the back buffer. The
 * images go through createShader, on the main thread or on a loader thread. In the second case the
 * program names stay 0 until the main thread passes the next frameBegin, so those tests join the
 * loader and step one frame before they look at the programs.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <thread>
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

// The per-vertex block is redeclared because the stages are joined in a program pipeline, where
// GLSL wants the built-in interface of separately linked programs spelled out.
const char* const kVertex = R"(#version 450 core
layout(location = 0) in vec4 inPosition;
out gl_PerVertex { vec4 gl_Position; float gl_PointSize; };
void main() { gl_Position = inPosition; gl_PointSize = 1.0; }
)";

// Passes triangles through unchanged, so a draw covers the same pixels with or without this stage.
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

// Blue carries the variant number, 0 to 5 in steps of 51 out of 255, so an expected blue of 0 also
// means variant 0. The guard lets a define inserted above it win over the default.
const char* const kPixel = R"(#version 450 core
layout(location = 0) out vec4 outColor;
#ifndef VARIANT
#define VARIANT 0
#endif
void main() { outColor = vec4(0.0, 1.0, float(VARIANT) / 5.0, 1.0); }
)";

// An empty geometry string asks for no geometry stage. The image bytes are overwritten before they
// are freed, since freed memory often keeps its old content and a pointer still held into it could
// go unnoticed.
std::shared_ptr<Zarnik::CShader> fromImage(const std::string& geometry,
                                           const std::vector<std::string>& pixels) {
    auto image = std::make_unique<std::vector<uint8_t>>(tools::packShaderImage(kVertex, geometry, pixels));
    auto shader = Zarnik::createShader(image->data(), image->size());
    // The image goes before the shader is used.
    std::fill(image->begin(), image->end(), 0xCD);
    image.reset();
    return shader;
}

// Gives the program in the geometry stage of the bound pipeline, or 0 for an empty stage. It needs
// a pipeline bound by an earlier apply.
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
    // An empty table would let the loop below pass without checking anything.
    ASSERT_GT(table.size(), 0);
    for (int32_t mode = 0; mode < table.size(); ++mode) {
        const auto& singleData = *single->getPixelShader()->getData();
        EXPECT_EQ(single->getPixelShader()->getProgram(mode), singleData.get(0)) << mode;
        const auto& sixData = *six->getPixelShader()->getData();
        const int32_t variant = table.get(mode).psVariant;
        // A variant number from 0 to 5 picks its own program and any other falls back to the
        // first: psVariant 3 gives get(3), while -1 or 6 gives get(0).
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

    // This has to follow the apply with a geometry program: only then does a 0 show that the stage
    // was cleared and not just left unfilled.
    without->apply(0, 15);
    EXPECT_EQ(boundGeometryProgram(), 0);
    Zarnik::drawFullScreen();
    EXPECT_TRUE(near(backBufferPixel(20, 20), Rgba{0, 255, 0, 255})) << backBufferPixel(20, 20);
}

}  // namespace

namespace {

class ShaderImageThreadGpu : public yoha::test::GpuFixture {};

// A shader image made on a loader thread makes no GPU object there; the main thread makes
// its programs at the next frame begin, before anything draws with them.
TEST_F(ShaderImageThreadGpu, AnImageMadeOnALoaderThreadIsMadeAtTheNextFrameBegin) {
    const std::vector<uint8_t> image =
        tools::packShaderImage(kVertex, kGeometry, tools::makeVariants(kPixel, 6));
    std::shared_ptr<Zarnik::CShader> shader;
    std::thread loader([&] {
        shader = Zarnik::createShader(image.data(), image.size());
        EXPECT_EQ(shader->getVertexShader()->getData()->getVertexProgram(), 0u);
        EXPECT_EQ(shader->getPixelShader()->getProgram(0), 0u);
    });
    // The join also orders the loader's write to shader before the main thread's reads of it.
    loader.join();
    ASSERT_TRUE(shader);
    Zarnik::frameEnd(0);
    Zarnik::frameBegin();
    // Made by the frame begin: asking now only reads what exists.
    const Zarnik::CVertexShaderData& vertex = *shader->getVertexShader()->getData();
    EXPECT_TRUE(glIsProgram(vertex.getVertexProgram()));
    EXPECT_TRUE(glIsProgram(vertex.getGeometryProgram()));
    for (uint64_t i = 0; i < 6; ++i)
        EXPECT_TRUE(glIsProgram(shader->getPixelShader()->getData()->get(i))) << i;
    EXPECT_TRUE(glIsVertexArray(shader->getVertexShader()->getInputLayout()->get(0)));

    const float black[4] = {0, 0, 0, 1};
    Zarnik::clearRenderTarget(black);
    Zarnik::setDepthStencilState(0);
    Zarnik::setRasterizerState(0);
    shader->apply(0, 15);
    Zarnik::drawFullScreen();
    EXPECT_TRUE(near(backBufferPixel(20, 20), Rgba{0, 255, 0, 255})) << backBufferPixel(20, 20);
}

TEST_F(ShaderImageThreadGpu, AProgramFailingAtTheFrameBeginDoesNotEndTheFrame) {
    // The undeclared name makes the pixel text fail to compile. Nothing is compiled on the loader
    // thread, so createShader still returns a shader and the failure comes up in frameBegin.
    const std::vector<uint8_t> image =
        tools::packShaderImage(kVertex, "", {"#version 450 core\nvoid main() { nonsense; }\n"});
    std::shared_ptr<Zarnik::CShader> shader;
    std::thread loader([&] { shader = Zarnik::createShader(image.data(), image.size()); });
    loader.join();
    ASSERT_TRUE(shader);
    Zarnik::frameEnd(0);
    EXPECT_NO_THROW(Zarnik::frameBegin());
    // The vertex program was made before the pixel program failed.
    EXPECT_TRUE(glIsProgram(shader->getVertexShader()->getData()->getVertexProgram()));
}

}  // namespace
