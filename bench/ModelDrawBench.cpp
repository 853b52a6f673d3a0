// 2,000 mesh draws a frame: a model of 20 small alpha-blended quads drawn at 100 matrices
// through Vx::cModel::draw with the "Constant" model shader (outside a layer run the draw
// takes the translucent meshes), against the same device calls in a plain loop: per mesh
// the scene constants and the program, per draw the shader constants, the depth and
// rasterizer states, the buffers and the indexed draw.
#if YOHA_HAVE_MODEL_WRITER
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchGpu.h"
#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/GlslBlendOutput.h"
#include "device/Model.h"
#include "device/RenderState.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "graphics/ModelShaderCommon.h"
#include "graphics/cMSConstant.h"
#include "graphics/sCamera.h"
#include "graphics/sFog.h"
#include "graphics/sGraphics.h"
#include "graphics/sLight.h"
#include "graphics/sRenderer.h"
#include "graphics/sShader.h"
#include "graphics/sShadow.h"
#include "graphics/sTexture.h"
#include "graphics/tCamera.h"
#include "model/cModel.h"
#include "model/cModelWriter.h"
#include "system/sConfig.h"

namespace {

constexpr int kMeshes = 20;

constexpr uint32_t kInstances = 100;

// Describes a model with a single joint and a single material in memory; DrawScene turns it into
// model bytes, so no file is needed.
yoha::tools::MDL_DESC_T quads() {
    yoha::tools::MDL_DESC_T d;
    yoha::tools::MDL_JOINT_T root;
    root.name = "Root";
    d.joints.push_back(root);
    yoha::tools::MDL_MATERIAL_T material;
    material.name = "Mat";
    material.blend = 2;
    d.materials.push_back(material);
    for (int i = 0; i < kMeshes; ++i) {
        yoha::tools::MDL_MESH_T m;
        m.name = "Quad" + std::to_string(i);
        m.format = 4;  // position and colour
        m.flags = 4;
        // Quads 0.08 wide start every 0.1 from x = -1, so they do not overlap and the last ends at
        // 0.98, still inside the view.
        const float x = -1.0f + 0.1f * static_cast<float>(i);
        const auto v = [&](float px, float py) {
            // Seven floats per vertex: three for the position, then four colour values on a scale
            // up to 255.
            return std::vector<float>{px, py, 0.5f, 255.0f, 128.0f, 0.0f, 255.0f};
        };
        m.vertices =
            yoha::tools::packVertices(4, {v(x, 0.1f), v(x + 0.08f, 0.1f), v(x, 0.0f), v(x + 0.08f, 0.0f)});
        m.vertexCount = 4;
        // Two triangles share the edge between corners 1 and 2, and both run in the same direction
        // round the quad.
        m.indices = {0, 1, 2, 2, 1, 3};
        d.meshes.push_back(std::move(m));
    }
    return d;
}

// The triangles one frame of a side draws, so the report shows both sides draw the same.
template <typename F>
double trianglesOf(F frame) {
    GLuint query = 0;
    // For 20 quads at 100 matrices, with two triangles each, the count should read 4,000.
    glGenQueries(1, &query);
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    frame();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint count = 0;
    // Asking for the result waits until the GPU has it, which is why the count is taken before the
    // timed loop and not in it.
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
    glDeleteQueries(1, &query);
    return count;
}

// Holds the device, the graphics managers and the model that both benchmarks draw. When no device
// can be opened, open stays false and the other pointers stay empty, so callers must check open
// before using anything else.
struct DrawScene {
    DrawScene() {
        open = yoha::bench::openBenchDevice(64, 64);
        if (!open) return;
        config = std::make_unique<Vx::sConfig>();
        graphics = std::make_unique<Vx::sGraphics>(64, 64);
        cameras = std::make_unique<Vx::sCamera>(64, 64);
        textures = std::make_unique<Vx::sTexture>();
        shadow = std::make_unique<Vx::sShadow>();
        lights = std::make_unique<Vx::sLight>();
        fogs = std::make_unique<Vx::sFog>();
        shaders = std::make_unique<Vx::sShader>();
        shaders->reset();
        renderer = std::make_unique<Vx::sRenderer>();
        camera = std::make_unique<Vx::tCamera>(0);
        scene = Zarnik::createConstantBuffer(64);
        // The lambda keeps a pointer to this object and ignores its argument, so the scene must
        // stay alive and in place while the shader manager can call it.
        shaders->setSceneBinder([this](const Vx::sShader::SCENE_T&) { bindScene(); });
        const std::vector<uint8_t> bytes = yoha::tools::writeModel(quads());
        auto data = std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size());
        data->setShader(0, shaders->getShader(0));
        model = std::make_shared<Vx::cModel>(data, nullptr);
        for (uint32_t i = 0; i < kInstances; ++i) {
            matrices[i] = Vx::Matrix::identity;
            // Each copy lies 0.01 lower than the one before, down to -0.99 for the last, so every
            // quad stays inside the view under identity scene constants.
            matrices[i].r3.y = -0.01f * static_cast<float>(i);
        }
        // The first draw makes every program; neither side pays for it.
        model->draw(matrices, kInstances, nullptr);
        // Waits for that draw to finish, so its GPU work does not run on into the measured frames.
        glFinish();
    }
    ~DrawScene() {
        if (!open) return;
        // Everything is released by hand because members would otherwise be destroyed only after
        // this body, and so after Zarnik::shutdown(). The shader manager goes before the scene
        // buffer, since its binder writes to that buffer.
        model.reset();
        camera.reset();
        renderer.reset();
        shaders.reset();
        scene.reset();
        fogs.reset();
        lights.reset();
        shadow.reset();
        textures.reset();
        cameras.reset();
        graphics.reset();
        config.reset();
        Zarnik::shutdown();
    }
    void bindScene() {
        auto* rows = static_cast<float*>(scene->mapVsPs(0));
        // An identity matrix is 16 floats, which fills the 64-byte buffer exactly. Vertex
        // positions therefore reach the screen moved only by the instance matrix.
        std::memcpy(rows, &Vx::Matrix::identity, sizeof(Vx::Matrix));
        scene->unmap();
    }

    bool open = false;
    std::unique_ptr<Vx::sConfig> config;
    std::unique_ptr<Vx::sGraphics> graphics;
    std::unique_ptr<Vx::sCamera> cameras;
    std::unique_ptr<Vx::sTexture> textures;
    std::unique_ptr<Vx::sShadow> shadow;
    std::unique_ptr<Vx::sLight> lights;
    std::unique_ptr<Vx::sFog> fogs;
    std::unique_ptr<Vx::sShader> shaders;
    std::unique_ptr<Vx::sRenderer> renderer;
    std::unique_ptr<Vx::tCamera> camera;
    std::shared_ptr<Zarnik::CConstantBuffer> scene;
    std::shared_ptr<Vx::cModel> model;
    Vx::Matrix matrices[kInstances];
};

void BM_ModelDraw(benchmark::State& state) {
    DrawScene s;
    if (!s.open) {
        state.SkipWithError("no GPU context");
        return;
    }
    const auto frame = [&] { s.model->draw(s.matrices, kInstances, nullptr); };
    state.counters["triangles"] = trianglesOf(frame);
    for (auto _ : state) {
        frame();
        // Sends the frame's commands on without waiting for the GPU, so the loop measures mainly
        // the CPU cost of issuing draws.
        glFlush();
    }
    // Lets the GPU catch up before the scene is torn down; this is after the timed loop.
    glFinish();
    // An item is one mesh drawn at one matrix, 2,000 a frame, so the rates of both sides compare
    // directly.
    state.SetItemsProcessed(state.iterations() * kMeshes * kInstances);
}
BENCHMARK(BM_ModelDraw)->Unit(benchmark::kMicrosecond);

void BM_ModelDraw_Baseline(benchmark::State& state) {
    DrawScene s;
    if (!s.open) {
        state.SkipWithError("no GPU context");
        return;
    }
    // The shader's untextured program (the same texts), and its constants.
    auto program =
        Zarnik::createShaderFromGlsl(Vx::cMSConstant::vertexSource(), std::string(),
                                     Vx::cMSConstant::pixelSources(Vx::cMSConstant::PROGRAM_UNTEXTURED));
    auto constants = Zarnik::createConstantBuffer(Vx::cMSConstant::kBufferBytes);
    const Zarnik::CModel& model = *s.model;
    const Zarnik::MATERIAL_INSTANCE_T& material = model.getMaterial(0);
    // Meshes form the outer loop and matrices the inner one, so scene constants and program are
    // set 20 times a frame and everything else 2,000 times.
    const auto frame = [&] {
        for (int m = 0; m < kMeshes; ++m) {
            const Zarnik::MESH_INSTANCE_T& mesh = model.getMesh(static_cast<uint32_t>(m));
            s.bindScene();
            for (uint32_t i = 0; i < kInstances; ++i) {
                auto* out = static_cast<float*>(constants->mapVsPs(Vx::cMSConstant::kSlot));
                // The constants are laid out as floats 0 to 15 for the matrix, 16 to 19 for the
                // material colour and 20 to 23 for the values 0, 0, 0, 1.
                s.matrices[i].storeFloats(out);
                for (int c = 0; c < 4; ++c) out[16 + c] = material.color[c];
                for (int c = 0; c < 4; ++c) out[20 + c] = c == 3 ? 1.0f : 0.0f;
                Zarnik::setDepthStencilState(3);
                Zarnik::setRasterizerState(0);
                // Once per mesh is enough, because the program stays bound for the other 99 draws.
                if (i == 0) program->apply(2, 15);
                constants->unmap();
                // Bound again for each matrix although the mesh has not changed; moving this out
                // of the inner loop would give the baseline fewer device calls than it is meant to
                // have.
                mesh.geometry->vertices->bindVertexBuffer(mesh.format);
                Zarnik::bindIndexBuffer(mesh.geometry->indices.get(), 0);
                Zarnik::drawIndexed(mesh.indexCount, Zarnik::TOPOLOGY_TRIANGLE_LIST);
            }
        }
    };
    // Run once before timing, which also uses the new program for the first time outside the
    // measured loop.
    state.counters["triangles"] = trianglesOf(frame);
    for (auto _ : state) {
        frame();
        glFlush();
    }
    glFinish();
    state.SetItemsProcessed(state.iterations() * kMeshes * kInstances);
}
BENCHMARK(BM_ModelDraw_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
#endif
