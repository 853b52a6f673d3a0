/*
 * Draws texture widgets into a small render target and compares the resulting pixels, and in one
 * test the vertex buffer, with expected values. Widgets are configured, run through updateA and
 * updateC, drawn with drawEntry and then read back. A test's draws share one target, so it is
 * cleared before a draw that must not show the previous one. The quad and digit textures give each
 * texel or cell its own colour, so a flip or a wrong cell shows at a few probe pixels. The last
 * test starts from JSON text and ends by saving it again.
 */
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "HudGpuFixture.h"
#include "HudTextureSupport.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "file/cResourceJson.h"
#include "graphics/sGraphics.h"
#include "graphics/sTexture.h"
#include "system/sTask.h"
#include "widget/cHudGroup.h"
#include "widget/iHudTexNum.h"
#include "widget/sHud.h"
#include "widget/tHudTexture.h"

namespace {

using Vx::tHudBase;
using Vx::tHudTexture;
using Vx::Vec2;
using yoha::test::HudTexture;
using yoha::test::near;
using yoha::test::Rgba;
using Info = Vx::tHudTexture::cTextureInfo;

const Rgba kBlack{0, 0, 0, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};
const Rgba kWhite{255, 255, 255, 255};

// Rows top first: red, green / blue, white.
std::vector<uint8_t> quadTexels() {
    return {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
}

// The colour of digit d's cell: its number in red, 25 x d in green.
Rgba digitColour(int d) {
    // Digit 3 gives {60, 75, 195, 255} and digit 8 gives {160, 200, 95, 255}, the two colours the
    // layout test looks for. For 0 to 9 the channels stay within a byte, which the casts in SetUp
    // rely on.
    return Rgba{d * 20, 25 * d, 255 - d * 20, 255};
}

// A 64 x 64 render (one layout unit is 64/720 of a pixel); textures in "Icon/" folders clamp,
// so the texel at an edge is read pure.
class HudTextureGpu : public yoha::test::HudGpuFixture {
protected:
    // The base fixture and the registry come up before the target and the textures; TearDown
    // releases them in the opposite direction.
    void SetUp() override {
        HudGpuFixture::SetUp();
        mRegistry = std::make_unique<Vx::sTexture>();
        mScreen = Zarnik::createRenderTarget(kSize, kSize, 0, 7, 1, 1);
        clear(mScreen.get());
        mQuad = std::make_unique<HudTexture>("Hud/Icon/Quad.zktex", 2, 2, quadTexels());
        mRed = HudTexture::solid("Hud/Icon/Red.zktex", 4, 4, 0xFF0000FFu);
        // White on the left, black on the right.
        mHalves = std::make_unique<HudTexture>("Hud/Icon/Halves.zktex", 2, 1,
                                               std::vector<uint8_t>{255, 255, 255, 255, 0, 0, 0, 255});
        // Ten cells of four texels each, in the digits' colours.
        std::vector<uint8_t> digits;
        // Digit d fills texels 4d to 4d + 3, so digit 3 has 12 to 15. A cell is 4 / 40 = 0.1 of
        // the width, which has to agree with the mCell the layout test passes. Four equal texels
        // keep the middle of a cell free of its neighbours' colours when filtered.
        for (int d = 0; d < 10; ++d) {
            for (int t = 0; t < 4; ++t) {
                const Rgba c = digitColour(d);
                digits.insert(digits.end(), {static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]),
                                             static_cast<uint8_t>(c[2]), 255});
            }
        }
        mDigits = std::make_unique<HudTexture>("Hud/Icon/Digits.zktex", 40, 1, digits);
    }
    void TearDown() override {
        // The explicit resets matter because members would otherwise live until the destructor,
        // which runs after the base fixture's TearDown.
        mTasks.reset();
        mQuad.reset();
        mRed.reset();
        mHalves.reset();
        mDigits.reset();
        mScreen.reset();
        mRegistry.reset();
        HudGpuFixture::TearDown();
    }
    // Leaves the target bound, cleared to opaque black.
    static void clear(Zarnik::CRenderTarget* target) {
        // Binding comes first, since the clear names no target and later draws go to the one left
        // bound.
        Zarnik::setRenderTarget(target, nullptr);
        const float black[4] = {0, 0, 0, 1};
        Zarnik::clearRenderTarget(black);
    }
    // The whole render.
    static void cover(tHudBase& w) {
        // The position is the widget's centre, so 360 with a size of 720 spans 0 to 720 on both
        // axes.
        w.mPos[0].setValue(360.0f);
        w.mPos[1].setValue(360.0f);
        w.mWidth = 720.0f;
        w.mHeight = 720.0f;
    }
    static void frame(tHudBase& w) {
        w.updateA();
        w.updateC();
    }
    std::vector<uint8_t> pixels() const {
        std::vector<uint8_t> rgba;
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void. On failure the caller still gets whatever is in the vector.
        EXPECT_TRUE(mScreen->readPixels(rgba));
        return rgba;
    }

    std::unique_ptr<Vx::sTexture> mRegistry;
    std::unique_ptr<Vx::sTask> mTasks = std::make_unique<Vx::sTask>(1);
    std::shared_ptr<Zarnik::CRenderTarget> mScreen;
    std::unique_ptr<HudTexture> mQuad;
    std::unique_ptr<HudTexture> mRed;
    std::unique_ptr<HudTexture> mHalves;
    std::unique_ptr<HudTexture> mDigits;
};

TEST_F(HudTextureGpu, TheLayersInUseChooseShaderVertexFormatAndTextures) {
    struct Case {
        const char* what;
        bool base, mask, flow;
        float density;
        int32_t kind;  // -1: drawn as the base widget
        uint32_t stride;
    };
    // A vertex has 16 bytes of position and colour plus 8 for each UV set: 24 for Base, 32 with
    // Mask, 40 with Flow. Flow without Mask still has 40, because the mask's UV set keeps its
    // place. A density of 0.5 picks kind 7 but leaves the format at 24.
    const Case cases[] = {
        {"no layer", false, false, false, 1.0f, -1, 16},
        {"Base alone", true, false, false, 1.0f, Vx::sGraphics::chooseTextureShader(true, {}), 24},
        {"Base alone, tinted", true, false, false, 0.5f, 7, 24},
        {"Mask", true, true, false, 1.0f, 13, 32},
        {"Flow without Mask", true, false, true, 1.0f, 14, 40},
    };
    Vx::sGraphics& graphics = *Vx::sGraphics::get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tHudTexture w;
        cover(w);
        w.mDensity = c.density;
        w.mColor[0].setValue(Vx::Color(0xFF00FF00u));
        const bool use[3] = {c.base, c.mask, c.flow};
        for (uint32_t i = 0; i < 3; ++i) {
            if (use[i]) w.mLayers[i].setTexture(mRed->get());
            // Each layer gets a different shift, 0.125, 0.25 and 0.375, even when it has no
            // texture, so UV sets written in the wrong order would not match.
            w.mLayers[i].mTU.setValue(0.125f * static_cast<float>(i + 1));
        }
        frame(w);
        clear(mScreen.get());
        tHudBase::drawEntry(&w);
        const Zarnik::VERTEX_BINDING_T binding = Zarnik::getCurrentState().vertexBuffers[0];
        EXPECT_EQ(binding.stride, c.stride);

        if (c.kind < 0) {
            // Exactly what the base widget draws.
            const std::vector<uint8_t> drawn = pixels();
            // The first image is already copied, so the target can be cleared and reused for a
            // plain widget with the same size, density and colour. The vertex check below is
            // skipped, as there are no layer UVs.
            tHudBase plain;
            cover(plain);
            plain.mDensity = c.density;
            plain.mColor[0].setValue(Vx::Color(0xFF00FF00u));
            frame(plain);
            clear(mScreen.get());
            tHudBase::drawEntry(&plain);
            EXPECT_EQ(drawn, pixels());
            continue;
        }

        // The vertices as written: position and colour as the base builds them, then one UV
        // set per layer the kind reads.
        std::vector<uint8_t> written(4 * c.stride);
        glGetNamedBufferSubData(binding.buffer, binding.offset, static_cast<GLsizeiptr>(written.size()),
                                written.data());
        std::vector<uint8_t> expected(4 * c.stride, 0);
        w.buildQuadVertices(expected.data(), c.stride);
        // The UV set of a layer starts at byte 16 + layer * 8, and the loop ends when that reaches
        // the stride. Stride 24 takes layer 0 only, since 24 < 24 fails for layer 1; stride 40
        // takes layers 0, 1 and 2.
        for (uint32_t layer = 0; layer * 8 + 16 < c.stride; ++layer) {
            Vec2 uv[4];
            w.calcLayerUv(layer, uv);
            for (uint32_t v = 0; v < 4; ++v) {
                std::memcpy(&expected[v * c.stride + 16 + layer * 8], &uv[v], 8);
            }
        }
        EXPECT_EQ(written, expected);

        EXPECT_EQ(w.bindLayerShader(graphics, w.makeShaderParams()), c.kind);
        if (c.flow) {
            // The empty mask slot holds the first default texture.
            GLint bound = 0;
            // The binding query answers for the active unit, so unit 1, the mask's, is selected
            // for it and unit 0 is restored for the code that follows.
            glActiveTexture(GL_TEXTURE1);
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            glActiveTexture(GL_TEXTURE0);
            EXPECT_EQ(static_cast<GLuint>(bound), graphics.getTexture(0)->getShaderTexture());
        }
    }
}

TEST_F(HudTextureGpu, FlipUShowsTheTexelsInMirroredOrder) {
    struct Case {
        uint8_t flags;
        Rgba leftTop, rightTop, leftBottom, rightBottom;
    };
    const Case cases[] = {
        {0, kRed, kGreen, kBlue, kWhite},
        {Info::FLAG_FLIP_U, kGreen, kRed, kWhite, kBlue},
        {Info::FLAG_FLIP_V, kBlue, kWhite, kRed, kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flags));
        tHudTexture w;
        cover(w);
        w.mLayers[0].setTexture(mQuad->get());
        w.mLayers[0].mFlags = c.flags;
        frame(w);
        clear(mScreen.get());
        tHudBase::drawEntry(&w);
        // Each texel covers 32 x 32 pixels with its centre 16 from the edge. Pixels 4 and 59 lie
        // outside those centres, where clamping leaves one texel's colour unmixed.
        EXPECT_TRUE(near(pixel(*mScreen, 4, 4), c.leftTop)) << pixel(*mScreen, 4, 4);
        EXPECT_TRUE(near(pixel(*mScreen, 59, 4), c.rightTop)) << pixel(*mScreen, 59, 4);
        EXPECT_TRUE(near(pixel(*mScreen, 4, 59), c.leftBottom)) << pixel(*mScreen, 4, 59);
        EXPECT_TRUE(near(pixel(*mScreen, 59, 59), c.rightBottom)) << pixel(*mScreen, 59, 59);
    }
}

TEST_F(HudTextureGpu, AMaskCutsTheBaseLayer) {
    tHudTexture w;
    cover(w);
    w.mLayers[0].setTexture(mRed->get());
    w.mLayers[1].setTexture(mHalves->get());
    frame(w);
    // No clear is needed here, as SetUp left the target black. White in the mask keeps the red
    // base, and black lets the background through.
    tHudBase::drawEntry(&w);
    EXPECT_TRUE(near(pixel(*mScreen, 4, 32), kRed)) << pixel(*mScreen, 4, 32);
    EXPECT_TRUE(near(pixel(*mScreen, 59, 32), kBlack)) << pixel(*mScreen, 59, 32);

    // The mask's window is its own: flipped, it cuts the other half.
    clear(mScreen.get());
    w.mLayers[1].mFlags = Info::FLAG_FLIP_U;
    // Drawn without another frame(), so the changed flag has to take effect at draw time.
    tHudBase::drawEntry(&w);
    EXPECT_TRUE(near(pixel(*mScreen, 4, 32), kBlack)) << pixel(*mScreen, 4, 32);
    EXPECT_TRUE(near(pixel(*mScreen, 59, 32), kRed)) << pixel(*mScreen, 59, 32);
}

std::string hex(uint32_t v) {
    char text[16];
    // Lower case without padding, as in 0x10, because the saved text must match this form exactly.
    // The longest result is 10 characters and the terminator, which fits in 16.
    std::snprintf(text, sizeof(text), "0x%x", v);
    return text;
}

// The fixture layout: a flipped picture over the top half, a hidden masked picture with a
// texture per language, and a number below (its digits hang right of it).
std::string fixtureLayout(uint32_t quad, uint32_t red, uint32_t halves) {
    // This text is both the input and the expected output, so tabs, key order, trailing commas and
    // number forms all count. The second picture names the first one's mHash, 0x10, as its parent.
    // Its language slots mix two textures, so exchanging a quad slot with a red one would change
    // the saved text. The texture list names each file once in alphabetical order, although the
    // quad and red ones are used repeatedly and the quad comes first in the widgets.
    return "{\n\t\"Huds\":[\n"
           "\t\t{\n"
           "\t\t\t\"Class\"\t: \"Texture\",\n"
           "\t\t\t\"mName\"\t: \"picture\",\n"
           "\t\t\t\"DrawPriority\"\t: \"0\",\n"
           "\t\t\t\"Position\"\t: \"360,180,0\",\n"
           "\t\t\t\"WH\"\t: \"720,360\",\n"
           "\t\t\t\"ParentHash\"\t: \"0x0\",\n"
           "\t\t\t\"TextureBase\":[{\n"
           "\t\t\t\t\"Flag\"\t: \"FlipU,\",\n"
           "\t\t\t\t\"mTextureHash[0]\"\t: \"" +
           hex(quad) +
           "\"\n"
           "\t\t\t}],\n"
           "\t\t\t\"mHash\"\t: \"0x10\"\n"
           "\t\t},\n"
           "\t\t{\n"
           "\t\t\t\"Class\"\t: \"Texture\",\n"
           "\t\t\t\"mName\"\t: \"languages\",\n"
           "\t\t\t\"HudF\"\t: \"HIDE,\",\n"
           "\t\t\t\"DrawPriority\"\t: \"2\",\n"
           "\t\t\t\"Position\"\t: \"0,0,0\",\n"
           "\t\t\t\"WH\"\t: \"64,32\",\n"
           "\t\t\t\"ParentHash\"\t: \"0x10\",\n"
           "\t\t\t\"TextureBase\":[{\n"
           "\t\t\t\t\"Flag\"\t: \"UvScale,UvScaleCenter,Language,\",\n"
           "\t\t\t\t\"TU\"\t: \"0.5\",\n"
           "\t\t\t\t\"TW\"\t: \"0.25\",\n"
           "\t\t\t\t\"UvRot\"\t: \"15\",\n"
           "\t\t\t\t\"TextureHashs\":[{\n"
           "\t\t\t\t\t\"Jp\"\t: \"" +
           hex(quad) +
           "\",\n"
           "\t\t\t\t\t\"En\"\t: \"" +
           hex(red) +
           "\",\n"
           "\t\t\t\t\t\"Ct\"\t: \"" +
           hex(red) +
           "\",\n"
           "\t\t\t\t\t\"Cs\"\t: \"" +
           hex(red) +
           "\",\n"
           "\t\t\t\t\t\"Kr\"\t: \"" +
           hex(quad) +
           "\",\n"
           "\t\t\t\t\t\"Sp\"\t: \"" +
           hex(red) +
           "\"\n"
           "\t\t\t\t}]\n"
           "\t\t\t}],\n"
           "\t\t\t\"TextureMask\":[{\n"
           "\t\t\t\t\"TV\"\t: \"-0.125\",\n"
           "\t\t\t\t\"TH\"\t: \"2\",\n"
           "\t\t\t\t\"mTextureHash[0]\"\t: \"" +
           hex(halves) +
           "\"\n"
           "\t\t\t}],\n"
           "\t\t\t\"mHash\"\t: \"0x20\"\n"
           "\t\t},\n"
           "\t\t{\n"
           "\t\t\t\"Class\"\t: \"TexNumI\",\n"
           "\t\t\t\"mName\"\t: \"number\",\n"
           "\t\t\t\"DrawPriority\"\t: \"0\",\n"
           "\t\t\t\"Position\"\t: \"180,540,0\",\n"
           "\t\t\t\"WH\"\t: \"180,180\",\n"
           "\t\t\t\"ParentHash\"\t: \"0x0\",\n"
           "\t\t\t\"mHash\"\t: \"0x30\"\n"
           "\t\t}\n"
           "\t],\n"
           "\t\"Texture\":[\n"
           "\t\t\"Hud/Icon/Halves.zktex\",\n"
           "\t\t\"Hud/Icon/Quad.zktex\",\n"
           "\t\t\"Hud/Icon/Red.zktex\"\n"
           "\t],\n"
           "\"_e\":0\n}\n";
}

TEST_F(HudTextureGpu, AFixtureLayoutLoadsDrawsItsPicturesAndDigitsAndSavesBackByteForByte) {
    const std::string text = fixtureLayout(mQuad->id(), mRed->id(), mHalves->id());
    const Vx::cResourceJson json(nullptr, text.data(), text.size());
    Vx::cHudGroup* group = mHud->createGroup(1).get();
    ASSERT_TRUE(group->loadJsonRoot(json.getRoot(), "Param/Hud/Fixture.json"));
    // The cast also checks that the class name TexNumI produced the integer number widget.
    auto* number = dynamic_cast<Vx::tHudTexNumI*>(group->findHudByName("number"));
    ASSERT_NE(number, nullptr);
    Vx::iHudTexNum::DIGIT_LAYOUT_T layout;
    layout.mCell = Vec2(0.1f, 1.0f);
    layout.mColumns = 10;
    number->setDigitTexture(mDigits->get(), layout);
    number->mValue = 38;

    // Two frames: the digits made in the first run from the second on.
    for (int n = 0; n < 2; ++n) {
        // Every widget in the list finishes updateA before the first updateC runs. Each loop walks
        // a list fetched anew, so the second frame picks up the digits.
        for (tHudBase* w : group->copyWidgets()) w->updateA();
        for (tHudBase* w : group->copyWidgets()) w->updateC();
    }
    // The value 38 needs two digits; fatal, because the probes below assume both exist.
    ASSERT_EQ(number->getDigitWidgets().size(), 2u);
    for (tHudBase* w : group->copyWidgets()) {
        // The filter keeps out the picture that the layout marks HIDE.
        if (w->isDrawable()) tHudBase::drawEntry(w);
    }
    // A pixel is 720 / 64 = 11.25 units. The picture, 360 high around y 180, fills rows 0 to 31.
    // The number's 180 units are 16 pixels, so x 180 and y 540 land on pixel (16, 48), and the
    // digits are probed one and two widths further right, at 32 and 48.
    struct {
        int x, y;
        Rgba expected;
        const char* what;
    } probes[] = {
        {4, 4, kGreen, "the picture's left-top, mirrored"},
        {59, 28, kBlue, "the picture's right-bottom, mirrored"},
        {16, 48, kBlack, "the number without a texture of its own"},
        {32, 48, digitColour(3), "first digit, cell 3"},
        {48, 48, digitColour(8), "second digit, cell 8"},
        {60, 48, kBlack, "past the row"},
    };
    for (const auto& p : probes) {
        const Rgba got = pixel(*mScreen, p.x, p.y);
        EXPECT_TRUE(near(got, p.expected)) << p.what << ": " << got;
    }

    // The digit texture, the value and the two digit widgets were added after loading, and none of
    // them may appear in the saved layout.
    EXPECT_EQ(group->buildLayoutText(), text);
}

}  // namespace
