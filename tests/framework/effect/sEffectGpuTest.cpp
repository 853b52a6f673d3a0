#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <vector>

#include "device/Buffer.h"
#include "device/GpuFixture.h"
#include "device/InputLayoutData.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "effect/tEftBase.h"
#include "system/APP_SETUP_T.h"

namespace {

using sEffectGpu = yoha::test::GpuFixture;

std::vector<uint16_t> readBack(const Zarnik::CImmutableBuffer& buffer) {
    std::vector<uint16_t> values(buffer.getByteSize() / sizeof(uint16_t));
    glGetNamedBufferSubData(buffer.getBuffer(), 0, static_cast<GLsizeiptr>(buffer.getByteSize()),
                            values.data());
    return values;
}

TEST_F(sEffectGpu, MakesTheSharedObjects) {
    ASSERT_FALSE(Vx::gAppSetup.mbToolMode);
    Vx::sEffect effect;

    // Constant buffers at their sizes; entry 5 is never made.
    const uint32_t sizes[] = {96, 240, 96, 256, 96, 0, 160, 80};
    for (uint32_t i = 0; i < Vx::sEffect::kConstantBufferCount; ++i) {
        const auto& buffer = effect.getConstantBuffer(i);
        if (sizes[i] == 0) {
            EXPECT_EQ(buffer, nullptr);
            continue;
        }
        ASSERT_NE(buffer, nullptr) << i;
        EXPECT_EQ(buffer->getByteSize(), sizes[i]);
        EXPECT_NE(buffer->getBuffer(), 0u);
    }
    EXPECT_EQ(effect.getShaderConstantBuffer(18), effect.getConstantBuffer(7));
    EXPECT_EQ(effect.getShaderConstantBuffer(12), effect.getConstantBuffer(2));
    EXPECT_EQ(effect.getShaderConstantBuffer(1), effect.getConstantBuffer(0));
    // The manager's own programs: the shine's depth fade (0 and 1), the ring's entries 2-11, the
    // directional distortion (12), the tornado (13) and the particles' frame blend (18); the
    // other entries come with the kinds that draw with them.
    for (uint32_t i = 0; i < Vx::sEffect::kShaderCount; ++i) {
        EXPECT_EQ(effect.getShader(i) != nullptr, i <= 14 || i == 16 || i == 17 || i == 18) << i;
    }
    ASSERT_NE(effect.getRingIndexBuffer(), nullptr);
    EXPECT_EQ(readBack(*effect.getRingIndexBuffer()), Vx::sEffect::makeRingIndices());

    ASSERT_NE(effect.getFormatA(), nullptr);
    EXPECT_EQ(effect.getFormatA()->getStride(0, 0), 48u);
    EXPECT_EQ(effect.getFormatA()->getElements(0).size(), 5u);
    EXPECT_EQ(effect.getFormatB()->getStride(0, 0), 44u);
    EXPECT_EQ(effect.getFormatB()->getElements(0).back().offset, 40u);

    // Index buffers of 5120 primitives: sequential for points, lines and triangles; two
    // triangles per quad for quads.
    const uint32_t perPrimitive[] = {1, 2, 3, 6};
    for (uint32_t kind = 0; kind < 4; ++kind) {
        ASSERT_NE(effect.getIndexBuffer(kind), nullptr);
        const std::vector<uint16_t> indices = readBack(*effect.getIndexBuffer(kind));
        ASSERT_EQ(indices.size(), 5120u * perPrimitive[kind]) << kind;
        if (kind < 3) {
            EXPECT_EQ(indices[7], 7u);
            EXPECT_EQ(indices.back(), indices.size() - 1);
        }
    }
    const std::vector<uint16_t> quads = readBack(*effect.getIndexBuffer(3));
    EXPECT_EQ(std::vector<uint16_t>(quads.begin(), quads.begin() + 12),
              (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    EXPECT_EQ(std::vector<uint16_t>(quads.end() - 6, quads.end()),
              (std::vector<uint16_t>{20476, 20477, 20478, 20476, 20478, 20479}));

    // The 32-entry buffer: 0 and i + 1 for entry i.
    const std::vector<uint16_t> pairs = readBack(*effect.getPairBuffer());
    ASSERT_EQ(pairs.size(), 64u);
    for (uint32_t i = 0; i < 32; ++i) {
        EXPECT_EQ(pairs[2 * i], 0u);
        EXPECT_EQ(pairs[2 * i + 1], i + 1);
    }
}

// The draw callback binds the element's textures for drawBody and clears them after it.
class tTextured : public Vx::tEftBase {
public:
    using tEftBase::tEftBase;
    void updateA() override {
        tEftBase::updateA();
        updatePhaseRate();
    }
    bool usesDepth() const override { return true; }
    void drawBody() override {
        ++mDraws;
        mSeen = {mpTexBase, mpTexMask, mpTexFlow, mpTexScreen, mpTexDepth};
    }
    std::vector<const Zarnik::CViewBase*> slots() const {
        return {mpTexBase, mpTexMask, mpTexFlow, mpTexScreen, mpTexDepth};
    }
    int mDraws = 0;
    std::vector<const Zarnik::CViewBase*> mSeen;
};

const Zarnik::CViewBase* fakeView(int32_t id) {
    // Distinct non-null tokens the callback only passes on.
    static const char tokens[16] = {};
    return reinterpret_cast<const Zarnik::CViewBase*>(&tokens[id & 15]);
}

TEST_F(sEffectGpu, DrawCallbackBindsTexturesForDrawBody) {
    Vx::sEffect effect;
    effect.getTextureView = &fakeView;
    Vx::EftParamPtr param = Vx::createEftParam(Vx::EFT_KIND_RING);
    param->mTexBase.mHash = 2;  // the screen copy is also the base texture
    param->mTexMask.mHash = 5;
    Vx::EFT_GROUP_T header;
    header.setDefaults();
    Vx::cEftGroup group(1, header, Vx::cAttachmentRot());
    tTextured element(param.get(), &group);

    Vx::tEftBase::drawCallback(&element);
    EXPECT_EQ(element.mDraws, 0);  // not before it ran once
    element.updateA();
    Vx::tEftBase::drawCallback(&element);
    ASSERT_EQ(element.mDraws, 1);
    EXPECT_EQ(element.mSeen, (std::vector<const Zarnik::CViewBase*>{fakeView(2), fakeView(5), nullptr,
                                                                    fakeView(2), fakeView(3)}));
    EXPECT_EQ(element.slots(), std::vector<const Zarnik::CViewBase*>(5, nullptr));
}

}  // namespace
