/*
 * Runs colour fades on the character preset's model and compares the material and rim colours with
 * worked values. A fade is set up on a model, start chooses the preset, and each update writes the
 * next colours into the model's materials; a null preset leads back to a white material and a
 * black rim. The first test goes through a table with a new model and fade for each case, so
 * nothing carries over. The second covers the material drawn as an outline, which takes a colour
 * of its own.
 */
#include "particle/cModelColorFade.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "device/Model.h"
#include "model/CharacterPreset.h"
#include "model/cModel.h"
#include "model/cModelWriter.h"
#include "particle/cModelColorFadeData.h"

namespace yoha::test {
namespace {

// The character preset's model: material 0 "Mat_Body", material 1 "Mat_Eye".
std::shared_ptr<Vx::cModel> presetModel() {
    const std::vector<uint8_t> image = tools::writeModel(tools::characterModel());
    return std::make_shared<Vx::cModel>(std::make_shared<Zarnik::CModelData>(image.data(), image.size()),
                                        nullptr);
}

Vx::ColorF colorOf(const Vx::cModel& model, size_t material) {
    const float* c = model.mMaterials[material].mColor;
    return {c[0], c[1], c[2], c[3]};
}

Vx::ColorF rimOf(const Vx::cModel& model, size_t material) {
    // The rim colour lives in the second vector of the material's parameters, not in a field of
    // its own.
    const float* c = model.mMaterials[material].mParam.mVectors[1];
    return {c[0], c[1], c[2], c[3]};
}

// The fade adds up rounding over many frames, hence a tolerance. It must stay well below 0.00036,
// the gap that tells a fade in its tenth frame from a finished one.
void expectColor(const Vx::ColorF& actual, const Vx::ColorF& expected, const char* what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-5f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-5f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-5f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-5f) << what;
}

TEST(ModelColorFade, FadesLoopsAndMasks) {
    const Vx::ColorF white(1, 1, 1, 1), black(0, 0, 0, 1), red(1, 0, 0, 1), blue(0, 0, 1, 1),
        green(0, 1, 0, 1);
    cModelColorFadeData toRed;
    toRed.mBegin.mMaterial = red;
    toRed.mBegin.mRim = green;
    cModelColorFadeData loop = toRed;
    loop.mEnd.mMaterial = blue;
    loop.mLoopTime = 60.0f;
    cModelColorFadeData slow = toRed;
    slow.mFadeTime = 20.0f;
    cModelColorFadeData masked = toRed;
    // A set bit leaves its material out: bit 1 keeps material 1 white while material 0 turns red.
    masked.mMaterialMask = 1u << 1;

    struct CASE {
        const char* mName;
        const cModelColorFadeData* mpFirst;  // faded in fully before the measured fade
        const cModelColorFadeData* mpData;
        // The first update shows elapsed time 0, so n updates show time n - 1. A fade of 20 is
        // there after 21 updates, and the loop of 60 reaches its quarter, turn and end after 16,
        // 31 and 61.
        int mUpdates;
        Vx::ColorF mMaterial0;
        Vx::ColorF mRim0;
        Vx::ColorF mMaterial1;
        // False once a fade has arrived; a loop stays active even when it is back at its start.
        bool mActive;
    };
    const Vx::ColorF halfway(0.5f, 0.0f, 0.5f, 1.0f);
    // On the way from red to white, green and blue have risen this far after ten frames: the
    // shares left multiply as 1 * 0.9 * 0.8 and so on down to 0.1, which gives 0.00036288. The
    // green rim still holds that remainder.
    constexpr float kLeft = 1.0f - 0.00036288f;
    const CASE cases[] = {
        {"fade time 0: there at once", nullptr, &toRed, 1, red, green, red, false},
        // Each frame moves the fraction elapsed / fade time of the way left: 0, then 0.05.
        {"a fade of 20 frames, second frame",
         nullptr,
         &slow,
         2,
         {1, 0.95f, 0.95f, 1},
         {0, 0.05f, 0, 1},
         {1, 0.95f, 0.95f, 1},
         true},
        {"a fade of 20 frames, there", nullptr, &slow, 21, red, green, red, false},
        // 9! / 10^9 of the way is left after ten frames.
        {"no data: back over 10 frames, not yet",
         &toRed,
         nullptr,
         10,
         {1, kLeft, kLeft, 1},
         {0, 1 - kLeft, 0, 1},
         {1, kLeft, kLeft, 1},
         true},
        {"no data: back over 10 frames", &toRed, nullptr, 11, white, black, white, false},
        {"loop 60 at its start", nullptr, &loop, 1, red, green, red, true},
        {"loop 60 at a quarter", nullptr, &loop, 16, halfway, {0, 0.5f, 0, 1}, halfway, true},
        {"loop 60 at its turn", nullptr, &loop, 31, blue, black, blue, true},
        {"loop 60 back at its start", nullptr, &loop, 61, red, green, red, true},
        {"a masked material keeps its colour", nullptr, &masked, 1, red, green, white, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mName);
        const std::shared_ptr<Vx::cModel> model = presetModel();
        cModelColorFade fade;
        fade.setup(*model);
        if (c.mpFirst) {
            fade.start(c.mpFirst);
            fade.update(*model, 1.0f);
        }
        // The 10 frames count for the way back with a null preset. A preset goes by its own fade
        // time: the slow one still takes 20, and the one with 0 is there at once.
        EXPECT_TRUE(fade.start(c.mpData, 10.0f));
        EXPECT_FALSE(fade.start(c.mpData, 10.0f)) << "the same preset restarts nothing";
        for (int i = 0; i < c.mUpdates; ++i) fade.update(*model, 1.0f);
        expectColor(colorOf(*model, 0), c.mMaterial0, "material 0");
        expectColor(rimOf(*model, 0), c.mRim0, "rim 0");
        expectColor(colorOf(*model, 1), c.mMaterial1, "material 1");
        EXPECT_EQ(fade.mbActive != 0, c.mActive);
    }
}

TEST(ModelColorFade, TheOutlineMaterialTakesTheOutlineColour) {
    tools::MDL_DESC_T desc = tools::characterModel();
    // The shader name is what marks the outline: setup finds it on material 1 and keeps that
    // index, and update then gives this material mOutline in place of mMaterial.
    desc.materials[1].shader = "OutlineVC";
    const std::vector<uint8_t> image = tools::writeModel(desc);
    Vx::cModel model(std::make_shared<Zarnik::CModelData>(image.data(), image.size()), nullptr);
    cModelColorFade fade;
    fade.setup(model);
    EXPECT_EQ(fade.mOutlineMaterial, 1);
    cModelColorFadeData data;
    data.mBegin.mMaterial = Vx::ColorF(1, 0, 0, 1);
    data.mBegin.mOutline = Vx::ColorF(0, 0, 1, 1);
    fade.start(&data);
    fade.update(model, 1.0f);
    expectColor(colorOf(model, 0), Vx::ColorF(1, 0, 0, 1), "material");
    expectColor(colorOf(model, 1), Vx::ColorF(0, 0, 1, 1), "outline");
}

}  // namespace
}  // namespace yoha::test
