// 256 textured rings of 65 segments, updated and drawn through the effect manager (the task
// phases, then each element's draw callback as the renderer calls it) to a small offscreen
// target, against the same vertex bytes and cbRing contents written and drawn in a plain loop
// of device calls (shader, constant buffer, texture, transient vertices, shared index buffer,
// one indexed draw per ring).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchGpu.h"
#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "effect/RingShaders.h"
#include "effect/cEftGroup.h"
#include "effect/cEftResChain.h"
#include "effect/sEffect.h"
#include "effect/tEftRing.h"
#include "graphics/sGraphics.h"
#include "math/cAttachment.h"
#include "system/APP_SETUP_T.h"
#include "system/sTask.h"

namespace {

// Fills the 16 by 16 grid laid out in RingScene; both benchmarks refuse to run with fewer rings.
constexpr int kRings = 256;

// Ignores its argument and returns texture 0 for every request, so the rings need no texture
// files. sGraphics must exist before the first call.
const Zarnik::CViewBase* builtinWhite(int32_t) {
    return Vx::sGraphics::get()->getTexture(0);
}

// Spawns the rings from one shared record, ages them by 30 frames and draws them once, so that
// measuring starts with built programs and settled elements. If the device does not open,
// everything after open is left unset.
struct RingScene {
    RingScene() {
        open = yoha::bench::openBenchDevice(64, 64);
        if (!open) return;
        Vx::gAppSetup.mbToolMode = false;
        // Packs two sizes of 64 into the halves of one 32-bit value, 0x00400040.
        Vx::createGraphics(64 | (64u << 16));
        tasks = std::make_unique<Vx::sTask>(1);
        effect = std::make_unique<Vx::sEffect>();
        effect->getTextureView = &builtinWhite;
        target = Zarnik::createRenderTarget(64, 64, 0, 0, 1, 1);
        chain.setHeader();
        Vx::EftParamPtr record = Vx::createEftParam(Vx::EFT_KIND_RING);
        // The cast holds because the record was created with EFT_KIND_RING. p refers into the
        // record and is filled before ownership passes to the chain.
        auto& p = static_cast<Vx::EFT_RING_T&>(*record);
        p.mSegment = 65;
        // The scene keeps plain pointers to the rings for the whole run, so none of them may
        // expire.
        p.mLife = -1;
        p.mTexBase.mHash = 0x1234;
        p.mWidthI = {0.1f, 0.3f, 0, 95};
        p.mWidthO = {0.2f, 0.5f, 0, 95};
        p.mRoll.mEnd[1] = 2.0f;
        chain.addRecord(std::move(record));
        for (int i = 0; i < kRings; ++i) {
            // Steps of 1/8 from -1 to 0.875: ring 17 is in column 1, row 1, at (-0.875, -0.875).
            const float x = static_cast<float>(i % 16) / 8.0f - 1.0f;
            const float y = static_cast<float>(i / 16) / 8.0f - 1.0f;
            Vx::cEftGroup* group =
                effect->spawn(&chain, Vx::cAttachmentRot(Vx::Vec3(x, y, 0.5f), Vx::Vec3(90.0f, 0.0f, 0.0f)));
            // A failed spawn is skipped here and shows up later as a ring count below kRings. The
            // chain holds one record, hence element 0.
            if (group) rings.push_back(static_cast<Vx::tEftRing*>(group->getElements().at(0)));
        }
        for (int i = 0; i < 30; ++i) frame();
        // The first draw builds the GPU programs; neither side of the comparison pays for it.
        Zarnik::setRenderTarget(target.get(), nullptr);
        for (Vx::tEftRing* ring : rings) Vx::tEftBase::drawCallback(ring);
        // Lets the warm-up draws finish, so that their GPU work does not run into the first
        // measured frame.
        glFinish();
    }
    void frame() {
        effect->updateGroups();
        tasks->updateFrame();
    }

    bool open = false;
    std::unique_ptr<Vx::sTask> tasks;
    std::unique_ptr<Vx::sEffect> effect;
    std::shared_ptr<Zarnik::CRenderTarget> target;
    Vx::cEftResChain chain;
    // Borrowed from the groups, not owned.
    std::vector<Vx::tEftRing*> rings;
};

// Built on the first call and never deleted. Both benchmarks share it, so the second to run finds
// the rings as the first left them.
RingScene& scene() {
    static RingScene* made = new RingScene();
    return *made;
}

// Rewinds the vertex ring, which is only correct once the GPU is done with the previous frame;
// both loops end in glFinish for that reason.
void startFrame(RingScene& s) {
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->reset();
    Zarnik::setRenderTarget(s.target.get(), nullptr);
    const float black[4] = {0, 0, 0, 0};
    Zarnik::clearRenderTarget(black);
}

void BM_RingFrame(benchmark::State& state) {
    RingScene& s = scene();
    if (!s.open || s.rings.size() != kRings) {
        state.SkipWithError("no GPU context");
        return;
    }
    for (auto _ : state) {
        startFrame(s);
        s.frame();
        for (Vx::tEftRing* ring : s.rings) Vx::tEftBase::drawCallback(ring);
        // Inside the timed part, so GPU time counts here and in the baseline alike.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kRings);
}
BENCHMARK(BM_RingFrame)->Unit(benchmark::kMillisecond);

void BM_RingFrame_Baseline(benchmark::State& state) {
    RingScene& s = scene();
    if (!s.open || s.rings.size() != kRings) {
        state.SkipWithError("no GPU context");
        return;
    }
    // The bytes the elements would write, taken once.
    const int32_t entry = 4;
    // Ring 0 speaks for all, since every ring comes from the same record.
    const uint32_t count = s.rings[0]->getVertexCount();
    const uint32_t stride = Vx::tEftRing::vertexStride(entry);
    // Ring i starts at byte i * count * stride. The cast comes first so that the product is
    // computed in size_t.
    std::vector<uint8_t> vertices(static_cast<size_t>(kRings) * count * stride);
    std::vector<Vx::cbRing> constants(kRings);
    Vx::tEftRing::VIEW_T view;
    // Freezes the rings at their present state: the baseline copies these bytes every frame and
    // pays nothing for updating elements or generating vertices.
    for (int i = 0; i < kRings; ++i) {
        s.rings[i]->writeVertices(&vertices[static_cast<size_t>(i) * count * stride], entry);
        s.rings[i]->fillConstants(constants[i], entry, view);
    }
    const auto& shader = s.effect->getShader(entry);
    const auto& buffer = s.effect->getShaderConstantBuffer(entry);
    const auto& indices = s.effect->getRingIndexBuffer();
    const Zarnik::CViewBase* texture = builtinWhite(0);
    const uint32_t indexCount = s.rings[0]->getIndexCount();
    for (auto _ : state) {
        startFrame(s);
        // The states the elements' draw entries set (no depth test, no culling), once.
        Zarnik::setDepthStencilState(0);
        Zarnik::setRasterizerState(0);
        for (int i = 0; i < kRings; ++i) {
            shader->apply(3, 15);
            // The whole block is copied and unmapped before the draw that reads it.
            std::memcpy(buffer->mapVsPs(0), &constants[i], sizeof(Vx::cbRing));
            buffer->unmap();
            texture->bindPs(0);
            void* out =
                Zarnik::allocVertices(Vx::ringShaders::formats(), Vx::ringShaders::format(entry), count);
            std::memcpy(out, &vertices[static_cast<size_t>(i) * count * stride],
                        static_cast<size_t>(count) * stride);
            // The vertices must be unmapped before drawIndexed, which reads them from this ring.
            Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
            // Rebound for every ring although it never changes, to keep the full sequence of
            // device calls per draw.
            Zarnik::bindIndexBuffer(indices.get(), 0, false);
            Zarnik::drawIndexed(indexCount, Zarnik::TOPOLOGY_TRIANGLE_LIST);
        }
        glFinish();
    }
    // Counts rings, not frames, so the rate compares directly with BM_RingFrame.
    state.SetItemsProcessed(state.iterations() * kRings);
}
BENCHMARK(BM_RingFrame_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
