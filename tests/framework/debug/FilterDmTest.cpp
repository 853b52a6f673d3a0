// The post-filter pages on the renderer's filters (and small stand-ins for the two filter
// types the renderer does not have): stepping rules, the pages' lines, the tone map's bloom
// page, the clipboard exports with the Insert key and the radial blur's centre marker.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DebugPageFixture.h"
#include "debug/cBloomDm.h"
#include "debug/cColorCinescoDm.h"
#include "debug/cColorUniformDm.h"
#include "debug/cDepthOfFieldDm.h"
#include "debug/cProjectionMapDm.h"
#include "debug/cRadialBlurDm.h"
#include "debug/cToneMapDm.h"
#include "file/cPath.h"
#include "graphics/cColorCinesco.h"
#include "graphics/cColorUniform.h"
#include "graphics/cDepthOfField.h"
#include "graphics/cFxaa.h"
#include "graphics/cRadialBlur.h"
#include "graphics/cRasterScroll.h"
#include "graphics/cToneMap.h"
#include "math/ScalarMath.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

using Vx::iFilterDm;

// Makes pages for registered filters and checks what a step, a decide or an Insert press does to
// the filter behind them. open() builds a page from a filter's type name and id and puts it on
// mTree, and findTarget() leads from the page back to the filter. stepLine() runs one page's
// execute() directly, while step() sends the input through the menu manager and the tree, as the
// tests on closing and on the clipboard need. Results are read from the filter's fields, from the
// recorded print commands and primitives, and from mClipboard, which the hook set in SetUp()
// fills.
class FakeProjectionMap : public Vx::iFilter, public Vx::iProjectionMapParams {
public:
    const char* getTypeName() const override { return "ProjectionMap"; }
    void render() override {}
};

// No field is added here: mWorkSize, which the stepping cases set and read, is inherited.
// iFilterDm::create() is given the string from getTypeName(), so changing that string changes
// which page is made.
class FakeVfxBloom : public Vx::iFilter, public Vx::iVfxBloomParams {
public:
    const char* getTypeName() const override { return "VfxBloom"; }
    void render() override {}
};

// C++ destroys these derived members before the base fixture's mTree and mRenderer, so pages left
// on the tree outlive the filters at the end of a test.
class FilterDmTest : public DebugPageFixture {
protected:
    void SetUp() override {
        // The hook captures this, so it must not outlast the fixture object; TearDown() replaces
        // it with an empty one.
        Vx::setClipboardHook([this](const std::string& text) { mClipboard.push_back(text); });
        for (Vx::iFilter* filter : std::initializer_list<Vx::iFilter*>{
                 &mTone, &mDof, &mGodRay, &mRadial, &mCinesco, &mUniform, &mFxaa, &mRaster, &mProjection, &mVfx}) {
            // A page finds its filter among the registered ones. Without this step findTarget()
            // would give null, as it does for the embedded bloom in the first test.
            filter->regist();
        }
    }
    void TearDown() override {
        Vx::setClipboardHook({});
        DebugPageFixture::TearDown();
    }
    // The page for the filter, made by type name as the filter list makes it, on the tree.
    iFilterDm& open(Vx::iFilter& filter) {
        auto page = iFilterDm::create(filter.getTypeName(), &mTree, static_cast<uint32_t>(filter.getId()));
        // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and
        // cannot stand in a function that returns a reference.
        EXPECT_NE(page, nullptr) << filter.getTypeName();
        // The tree takes ownership of the page, so the returned reference holds as long as the
        // page stays on mTree.
        return static_cast<iFilterDm&>(mTree.addMenu(std::move(page)));
    }
    // The page's whole panel text after the lines (the Insert hint).
    std::string drawn(Vx::cDebugMenu& page) {
        // Drops what earlier calls printed, so the text collected below comes from this draw()
        // alone. The second endFrame() leaves the recorder empty for the next reader.
        mPrint.endFrame();
        page.draw();
        std::string out;
        for (const auto& command : mPrint.getCommands()) out += command.mText;
        mPrint.endFrame();
        return out;
    }

    Vx::cToneMap mTone;
    Vx::cDepthOfField mDof;
    Vx::cGodRay mGodRay;
    Vx::cRadialBlur mRadial;
    Vx::cColorCinesco mCinesco;
    Vx::cColorUniform mUniform;
    Vx::cFxaa mFxaa;
    Vx::cRasterScroll mRaster;
    FakeProjectionMap mProjection;
    FakeVfxBloom mVfx;
    std::vector<std::string> mClipboard;
};

TEST_F(FilterDmTest, EachTypeNameOpensItsPageWithItsTitleAndLines) {
    const struct {
        Vx::iFilter* filter;
        const char* title;
        // Expected mKind of the lines from top to bottom. A kind is not a line index: the sixth
        // depth-of-field line, index 5, has kind 6 because kind 5 is not on that page.
        std::vector<int32_t> kinds;
    } cases[] = {
        {&mTone, "Filter - ToneMap", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {&mTone.getBloom(), nullptr, {}},  // the embedded bloom is not listed
        {&mDof, "Filter - DepthOfField", {0, 1, 2, 3, 4, 6, 7}},
        {&mGodRay, "Filter - GodRay", {0, 1, 3, 4, 5, 7, 9, 10}},
        {&mRadial, "Filter - RadialBlur", {0, 1, 3, 4, 5}},
        {&mUniform, "Filter - ColorUniform", {0, 1}},
        {&mFxaa, "Filter - Fxaa", {0, 1, 2, 3}},
        {&mRaster, "Filter - RasterScroll", {0, 1, 2}},
        {&mProjection, "Filter - ProjectionMap", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {&mVfx, "Filter - VfxBloom", {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter->getTypeName());
        auto page = iFilterDm::create(c.filter->getTypeName(), &mTree, static_cast<uint32_t>(c.filter->getId()));
        ASSERT_NE(page, nullptr);
        // A null title marks the case where a page is made for the type name but has no target.
        // Its title then stays empty, and its lines are not compared.
        if (!c.title) {
            EXPECT_EQ(page->findTarget(), nullptr);
            EXPECT_EQ(page->mTitle, "");
            continue;
        }
        EXPECT_EQ(page->findTarget(), c.filter);
        EXPECT_EQ(page->mTitle, c.title);
        EXPECT_EQ(kinds(*page), c.kinds);
    }
    EXPECT_EQ(open(mDof).getTypeId(), Vx::hashString("Vx::cDepthOfFieldDm"));
    // Not all pages have a type id of their own: the depth-of-field page gives the hash of its
    // class name, this one gives 0.
    EXPECT_EQ(open(mFxaa).getTypeId(), 0u);
}

TEST_F(FilterDmTest, StepRulesOfThePages) {
    Vx::cBloom& bloom = mTone.getBloom();
    using Get = std::function<float()>;
    using Set = std::function<void(float)>;
    // One row is one run: start is set once and the steps then add up, with a value expected after
    // each. Sizes double or halve within 128 to 1024, so 600 goes up to 1024 (1200 is cut) and
    // down to 300. Blend mode and tone type wrap instead, from 13 to 0 and from 2 to 0. The other
    // rows add the step times a unit of the line, such as 0.02 + 3 * 0.001 = 0.023 for the tone
    // numerator, and stop at the limit.
    const struct {
        const char* name;
        Vx::iFilter* filter;
        size_t line;
        Set set;
        Get get;
        float start;
        std::vector<int32_t> steps;
        std::vector<float> values;
    } cases[] = {
        {"bloom size up", &mVfx, 4, [&](float v) { mVfx.mWorkSize = static_cast<uint16_t>(v); },
         [&] { return float(mVfx.mWorkSize); }, 128, {1, 1, 1, 1}, {256, 512, 1024, 1024}},
        {"bloom size down", &mVfx, 4, [&](float v) { mVfx.mWorkSize = static_cast<uint16_t>(v); },
         [&] { return float(mVfx.mWorkSize); }, 1024, {-1, -1, -1, -1}, {512, 256, 128, 128}},
        {"bloom 600 up", &mVfx, 4, [&](float v) { mVfx.mWorkSize = static_cast<uint16_t>(v); },
         [&] { return float(mVfx.mWorkSize); }, 600, {1}, {1024}},
        {"bloom 600 down", &mVfx, 4, [&](float v) { mVfx.mWorkSize = static_cast<uint16_t>(v); },
         [&] { return float(mVfx.mWorkSize); }, 600, {-1}, {300}},
        {"dof near stops at far", &mDof, 0,
         [&](float v) {
             // Near is limited by far, so the row has to fix both. From 0.988 the steps give 0.989
             // and 0.990, the third is held at far, and -1000 steps end at 0.
             mDof.mDepthNear = v;
             mDof.mDepthFar = 0.99f;
         },
         [&] { return mDof.mDepthNear; }, 0.988f, {1, 1, 1, -1000}, {0.989f, 0.99f, 0.99f, 0.0f}},
        {"dof far within near and 1", &mDof, 1,
         [&](float v) {
             // Near is the lower limit for far: 100 steps of 0.001 down from 1.0 would reach 0.9,
             // but the value stops at 0.975.
             mDof.mDepthNear = 0.975f;
             mDof.mDepthFar = v;
         },
         [&] { return mDof.mDepthFar; }, 0.999f, {1, 1, -100}, {1.0f, 1.0f, 0.975f}},
        {"dof render-target scale", &mDof, 6, [&](float v) { mDof.mRtScale = static_cast<uint8_t>(v); },
         [&] { return float(mDof.mRtScale); }, 2, {-1, -1, 300}, {1, 1, 255}},
        {"god ray render-target scale", &mGodRay, 7, [&](float v) { mGodRay.mRtScale = static_cast<uint8_t>(v); },
         [&] { return float(mGodRay.mRtScale); }, 15, {1, 1, -20}, {16, 16, 1}},
        {"radial blend wraps", &mRadial, 2, [&](float v) { mRadial.mBlendMode = static_cast<uint8_t>(v); },
         [&] { return float(mRadial.mBlendMode); }, 13, {1, -1}, {0, 13}},
        {"radial alpha", &mRadial, 4, [&](float v) { mRadial.mAlpha = v; }, [&] { return mRadial.mAlpha; }, 0.99f,
         {2, -300}, {1.0f, 0.0f}},
        {"tone numerator", &mTone, 7, [&](float v) { mTone.mToeNumerator = v; },
         [&] { return mTone.mToeNumerator; }, 0.02f, {3}, {0.023f}},
        {"tone type wraps", &mTone, 0, [&](float v) { mTone.mToneType = static_cast<uint8_t>(v); },
         [&] { return float(mTone.mToneType); }, 2, {1, -1}, {0, 2}},
        {"cinesco space at most 1", &mCinesco, 0, [&](float v) { mCinesco.mSpace = v; },
         [&] { return mCinesco.mSpace; }, 0.98f, {5}, {1.0f}},
        {"raster period", &mRaster, 1, [&](float v) { mRaster.mPeriod = v; }, [&] { return mRaster.mPeriod; }, 32,
         {-2}, {30}},
        {"projection scroll", &mProjection, 6, [&](float v) { mProjection.mScrollScale = v; },
         [&] { return mProjection.mScrollScale; }, 0.0f, {3}, {0.0003f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Pages of earlier rows stay on the tree, several of them for the same filter. That does
        // no harm because stepLine() executes the given page itself, wherever it lies in the tree.
        iFilterDm& page = open(*c.filter);
        // The setter writes to the filter and not to the page, so the step that follows shows that
        // the page works on the filter's current value.
        c.set(c.start);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            stepLine(page, c.line, c.steps[i]);
            EXPECT_NEAR(c.get(), c.values[i], 1e-5) << "step " << i;
        }
    }

    // The tone map's own bloom, through the page the tone-map page opens.
    iFilterDm& tonePage = open(mTone);
    // The rows above have left their pages on the tree, so the count is compared with this one and
    // not with a fixed number.
    const size_t pages = mTree.getPages().size();
    stepLine(tonePage, Vx::cToneMapDm::LINE_BLOOM, 0, kOk);
    ASSERT_EQ(mTree.getPages().size(), pages + 1);
    auto& bloomPage = static_cast<iFilterDm&>(*mTree.getTopPage());
    // The bloom is not registered itself, and a page created from its own id finds nothing. Opened
    // from the tone-map page, the bloom page does reach it.
    EXPECT_EQ(bloomPage.findTarget(), &bloom);
    EXPECT_EQ(bloomPage.mTitle, "Filter - Bloom");
    // One step is 0.01: -0.015 becomes -0.005, and the next step would give 0.005 but is held at
    // 0.
    bloom.mExposure = -0.015f;
    stepLine(bloomPage, Vx::cBloomDm::LINE_EXPOSURE, 1);
    EXPECT_FLOAT_EQ(bloom.mExposure, -0.005f);
    stepLine(bloomPage, Vx::cBloomDm::LINE_EXPOSURE, 1);
    EXPECT_FLOAT_EQ(bloom.mExposure, 0.0f) << "never above 0";
    // Set through the method and not through a field, since the margin checked at the end depends
    // on the size: 16 / 300 after the step down from 600.
    bloom.setWorkSize(128);
    for (uint16_t expected : {256, 512, 1024, 1024}) {
        stepLine(bloomPage, Vx::cBloomDm::LINE_RESOLUTION, 1);
        EXPECT_EQ(bloom.getWorkSize(), expected);
    }
    bloom.setWorkSize(600);
    stepLine(bloomPage, Vx::cBloomDm::LINE_RESOLUTION, -1);
    EXPECT_EQ(bloom.getWorkSize(), 300);
    EXPECT_EQ(lineText(bloomPage, Vx::cBloomDm::LINE_RESOLUTION), "Resolution          : 300\n");
    EXPECT_FLOAT_EQ(bloom.getMargin(), 16.0f / 300.0f) << "the atlas follows the size";
}

TEST_F(FilterDmTest, GodRayToneExposureIsUnsetByDecideAndRestartsFromZero) {
    iFilterDm& page = open(mGodRay);
    constexpr size_t kLine = 6;
    // Ties the index to the kind. If a line is added above, the test stops here instead of
    // stepping some other value.
    ASSERT_EQ(page.getItem(kLine)->mKind, Vx::cGodRayDm::LINE_TONE_EXPOSURE);
    mGodRay.mToneExposure = 0.5f;
    stepLine(page, kLine, 0, kOk);
    // NaN stands for "unset". It compares unequal even to itself, so the check needs isnan() and
    // not EXPECT_EQ.
    EXPECT_TRUE(std::isnan(mGodRay.mToneExposure));
    EXPECT_EQ(lineText(page, kLine), "Tone Exposure : nan\n");
    // The step is used up by leaving the unset state: three steps from NaN give 0 and not 0.03.
    // Later steps count normally, 0.01 and then 0.01 + 2 * 0.01 = 0.03.
    stepLine(page, kLine, 3);
    EXPECT_EQ(mGodRay.mToneExposure, 0.0f);
    stepLine(page, kLine, 1);
    EXPECT_FLOAT_EQ(mGodRay.mToneExposure, 0.01f);
    stepLine(page, kLine, 2);
    EXPECT_FLOAT_EQ(mGodRay.mToneExposure, 0.03f);
    // The radial-blur lines work on the god ray too.
    mGodRay.mPower = 0.5f;
    stepLine(page, 1, 2);
    EXPECT_FLOAT_EQ(mGodRay.mPower, 0.52f);
}

TEST_F(FilterDmTest, CinescoRotationStepsAndMeshLines) {
    mCinesco.setMesh(Vx::cColorCinesco::MESH_PLANE);
    iFilterDm& page = open(mCinesco);
    // Four lines for the whole filter, then five for each of the two meshes: kinds 4, 5 and 6 and
    // two colour lines of kind 7. The second mesh therefore starts at index 9.
    const std::vector<int32_t> planeLines = {0, 1, 2, 3, 4, 5, 6, 7, 7, 4, 5, 6, 7, 7};
    EXPECT_EQ(kinds(page), planeLines);
    EXPECT_EQ(page.getItem(4)->mHeader, "Mesh Top");
    EXPECT_EQ(page.getItem(9)->mHeader, "Mesh Bottom");
    // Index 13 is the second colour line of the second mesh. Both parameters count from 0, so both
    // are 1.
    EXPECT_EQ(page.getItem(13)->getParam(0), 1);
    EXPECT_EQ(page.getItem(13)->getParam(1), 1);

    // On a plane a step goes to the next multiple of 90 degrees in its direction, so 50 gives 90
    // or 0 and -170 gives -90. On a ring it adds one degree and wraps at 180: 179.5 + 1 = 180.5,
    // which is -179.5.
    const struct {
        uint8_t mesh;
        float from;
        int32_t step;
        float to;
    } rotations[] = {{Vx::cColorCinesco::MESH_PLANE, 50, 1, 90},  {Vx::cColorCinesco::MESH_PLANE, 50, -1, 0},
                     {Vx::cColorCinesco::MESH_PLANE, -170, 1, -90}, {Vx::cColorCinesco::MESH_RING, 50, 1, 51},
                     {Vx::cColorCinesco::MESH_RING, 179.5f, 1, -179.5f}};
    for (const auto& r : rotations) {
        mCinesco.setMesh(r.mesh);
        // The filter keeps radians while the table is in degrees, hence the conversion here and
        // back again in the check.
        mCinesco.mRotate = r.from * Vx::kDegToRad;
        stepLine(page, 1, r.step);
        // The plus turns the uint8_t into an int, so a failure prints the mesh as a number and not
        // as a character.
        EXPECT_NEAR(mCinesco.mRotate * Vx::kRadToDeg, r.to, 1e-3) << +r.mesh << " " << r.from << " " << r.step;
    }

    // Plane to ring through the page: the colour edit and colour lines give way to the ring's.
    mCinesco.setMesh(Vx::cColorCinesco::MESH_PLANE);
    // The mesh was changed on the filter directly, so the tree gets a step to bring the page's
    // lines in line with it before they are addressed by index.
    step();
    EXPECT_EQ(kinds(page), planeLines);
    stepLine(page, 3, 1);
    EXPECT_EQ(mCinesco.getMeshType(), Vx::cColorCinesco::MESH_RING);
    // The ring has 9, 10 and 11 where the plane has 6, 7 and 7, so the page still has 14 lines and
    // the second mesh still starts at index 9.
    EXPECT_EQ(kinds(page), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 9, 10, 11, 4, 5, 9, 10, 11}));
    // Full colour edit on the bottom plane: six colour lines there.
    mCinesco.setMesh(Vx::cColorCinesco::MESH_PLANE);
    step();
    // Index 11 is the kind 6 line of the bottom mesh. Its two colour lines become six of kind 8,
    // which makes 18 lines in all, while the top mesh keeps its two.
    stepLine(page, 11, 1);
    EXPECT_EQ(kinds(page), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 7, 4, 5, 6, 8, 8, 8, 8, 8, 8}));
    EXPECT_EQ(lineText(page, 17), "Color In  R : * 255,255,255,  0\n");

    // Simple mode: the centre colour is edited and its left and right follow.
    auto* plane = dynamic_cast<Vx::cColorCinesco::cMeshPlane*>(mCinesco.getMesh(0));
    ASSERT_NE(plane, nullptr);
    const uint32_t before = plane->mColors[0];
    stepLine(page, 7, -1);
    // Red lies in bits 16 to 23 of the packed colour, so one step of red is 0x10000 and the other
    // components keep their values.
    EXPECT_EQ(plane->mColors[0], before - 0x10000u) << "red down by one";
    EXPECT_EQ(plane->mColors[1], plane->mColors[0]);
    EXPECT_EQ(plane->mColors[2], plane->mColors[0]);
}

TEST_F(FilterDmTest, UniformColourEditsStopTheEasingAtTheNewValue) {
    iFilterDm& page = open(mUniform);
    mUniform.mColor.play(1, 60.0f, 0, 0.0f, Vx::Vec3(1, 1, 1), Vx::Vec3(0, 0, 0), true);
    mUniform.mAlpha.play(1, 60.0f, 0, 0.0f, 1.0f, 0.0f, true);
    ASSERT_TRUE(mUniform.mColor.isActive());
    // Neither a step nor a press: execute() must not write the value back, since that alone would
    // end the easing.
    stepLine(page, 0, 0);
    EXPECT_TRUE(mUniform.mColor.isActive()) << "resting on the line changes nothing";
    stepLine(page, 0, -10);
    // An edit ends the easing and starts from the current value, still 1.0 as no frame has run:
    // 1.0 - 10 * 0.01 = 0.9. Current and end both take the result, so nothing pulls the colour
    // away from it afterwards.
    EXPECT_FALSE(mUniform.mColor.isActive());
    EXPECT_FLOAT_EQ(mUniform.mColor.mCurrent.x, 0.9f);
    EXPECT_FLOAT_EQ(mUniform.mColor.mEnd.x, 0.9f);
    EXPECT_FLOAT_EQ(mUniform.mColor.mStart.y, 1.0f);
    // 1.0 + 5 * 0.01 would be 1.05 and is cut to 1. The alpha is also the fourth number in the
    // colour line's text below.
    stepLine(page, 1, 5);
    EXPECT_FALSE(mUniform.mAlpha.isActive());
    EXPECT_FLOAT_EQ(mUniform.mAlpha.mEnd, 1.0f) << "alpha within 0-1";
    EXPECT_EQ(lineText(page, 0), "MulColor : * 0.90,1.00,1.00,1.00\n");
}

// Closing takes two tree steps for a page: one in which it finds its target gone, and the next in
// which it is removed. With two pages stacked, the count after the three steps is 2, 1 and 0.
TEST_F(FilterDmTest, TheBloomPageClosesTheStepAfterTheToneMapGoes) {
    auto tone = std::make_unique<Vx::cToneMap>();
    tone->regist();
    // mTone is registered under the same type name, so it is the id that leads this page to the
    // local tone map.
    iFilterDm& tonePage = open(*tone);
    // A page just put on the tree reads no input in its first step, so the decide has to wait for
    // the second.
    step();
    tonePage.setCursor(Vx::cToneMapDm::LINE_BLOOM);
    step(0, kOk);
    ASSERT_EQ(mTree.getPages().size(), 2u);
    EXPECT_EQ(static_cast<iFilterDm&>(*mTree.getTopPage()).findTarget(), &tone->getBloom());
    tone.reset();
    step();  // the bloom page finds no filter and closes
    EXPECT_EQ(mTree.getPages().size(), 2u);
    step();  // removed; the tone-map page below closes as well
    EXPECT_EQ(mTree.getPages().size(), 1u);
    step();
    EXPECT_EQ(mTree.getPages().size(), 0u);
}

TEST_F(FilterDmTest, InsertPutsTheScriptLineOnTheClipboard) {
    mTone.mExposure = 0.5f;
    mDof.mDepthNear = 0.9f;
    const struct {
        Vx::iFilter* filter;
        bool bloomPage;
        // Null means the page has no export: nothing reaches the clipboard and the hint is not
        // drawn. In the other lines the values set above come first, 0.500 for the exposure and
        // 0.900 for the near depth.
        const char* line;
    } cases[] = {
        {&mTone, false, "eftToneMap_setting( 0.500, 0.250, 0.500, 0.100, 0.200, 0.020, 0.300, 1.500 );"},
        {&mTone, true, "eftBloom_setting( -3.00, 0.00, 0.75, 0.75, 1.00, 1.00, 1.00 );"},
        {&mDof, false, "eftDoF_set( _FNUM4(0.900, 0.990, 0.010, 0.200) );"},
        {&mGodRay, false, nullptr},
        {&mFxaa, false, nullptr},
        {&mVfx, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter->getTypeName());
        // A pointer, because the bloom case moves on to the page opened on top of this one.
        iFilterDm* page = &open(*c.filter);
        step();
        if (c.bloomPage) {
            page->setCursor(Vx::cToneMapDm::LINE_BLOOM);
            step(0, kOk);
            page = static_cast<iFilterDm*>(mTree.getTopPage());
            step();
        }
        mClipboard.clear();
        // step() clears the pad words but leaves the keyboard alone, so the key stays down until
        // it is released by hand below.
        key(Vx::sKeyboard::KEY_INSERT, true, true);
        step();
        key(Vx::sKeyboard::KEY_INSERT, false);
        if (c.line) {
            // Exactly one entry. Pages of earlier cases still lie further down the tree, so this
            // also shows that they do not export along with the top one.
            EXPECT_EQ(mClipboard, std::vector<std::string>{c.line});
            EXPECT_EQ(drawn(*page), "Insert : Script code to Clipboard\n");
        } else {
            EXPECT_TRUE(mClipboard.empty());
            EXPECT_EQ(drawn(*page).find("Insert"), std::string::npos);
        }
        step();
        EXPECT_EQ(mClipboard.size(), c.line ? 1u : 0u) << "once per press";
    }
}

TEST_F(FilterDmTest, TheCentreMarkerStaysOnTheScreen) {
    auto& page = static_cast<Vx::cRadialBlurDm&>(open(mRadial));
    const float w = static_cast<float>(Vx::sDebugMenu::screenWidth());
    const float h = static_cast<float>(Vx::sDebugMenu::screenHeight());
    // draw() takes the marker's colour from this value, so the test sets it by hand: 0 gives the
    // bright yellow checked here, 1 the dark one further down.
    page.mBlinkValue = 0.0f;

    mRadial.mCenter[0] = 300.0f;
    mRadial.mCenter[1] = 200.0f;
    mPrint.endFrame();
    page.draw();
    auto crosses = prims<Vx::cPrim2Cross>();
    ASSERT_EQ(crosses.size(), 1u);
    EXPECT_EQ(crosses[0]->mCenter.x, 300.0f);
    EXPECT_EQ(crosses[0]->mCenter.y, 200.0f);
    EXPECT_EQ(crosses[0]->mSize, 50.0f);
    EXPECT_EQ(crosses[0]->mColor.value, 0xFFFFFF00u);
    // With the centre on the screen the cross is enough; the texts appear when the centre lies
    // outside.
    EXPECT_TRUE(mPrint.getCommands().empty());

    // Far right on the centre line: the cross on the right inset edge, the text left of it.
    mPrims.endFrame();
    mRadial.mCenter[0] = 3000.0f;
    mRadial.mCenter[1] = h / 2.0f;
    page.mBlinkValue = 1.0f;
    page.draw();
    crosses = prims<Vx::cPrim2Cross>();
    ASSERT_EQ(crosses.size(), 1u);
    // The cross is held 16 pixels inside the edge, while the first text still gives the real
    // centre, 3000.
    EXPECT_FLOAT_EQ(crosses[0]->mCenter.x, w - 16.0f);
    EXPECT_FLOAT_EQ(crosses[0]->mCenter.y, h / 2.0f);
    EXPECT_EQ(crosses[0]->mColor.value, 0xFF8B8B00u);
    const auto texts = mPrint.getCommands();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].mText, "3000, 360\n");
    // Centre and cross are at the same height, so the distance is the difference in x. On a screen
    // 1280 wide that is 3000 - 1264 = 1736.
    const std::string distance = "Out length : " + std::to_string(static_cast<int>(std::lround(3000.0f - (w - 16.0f))));
    EXPECT_EQ(texts[1].mText, distance);
    // Both texts are placed by the longer one, at 8 pixels a character plus a gap of 8. For a
    // width of 1280 the 17 characters start at 1264 - 144 = 1120 and end at 1256, left of the
    // cross.
    EXPECT_EQ(texts[0].mX, static_cast<int16_t>(w - 16.0f - (8.0f * distance.size() + 8.0f)));
    EXPECT_LT(texts[0].mX + 8 * static_cast<int>(distance.size()), static_cast<int>(w - 16.0f));
    EXPECT_EQ(texts[0].mY, static_cast<int16_t>(h / 2.0f));

    // Below and to the left: the cross on the bottom edge, the text to its right and above.
    Vx::Vec2 edge;
    // Called without a page, as the function needs just the centre and the screen size. This
    // centre is 1000 below the screen and a little left of the middle, so the bottom edge is the
    // one that limits it.
    ASSERT_TRUE(Vx::cRadialBlurDm::findEdgePoint({w / 2.0f - 100.0f, h + 1000.0f}, w, h, edge));
    EXPECT_NEAR(edge.y, h - 16.0f, 1e-3);
    EXPECT_LT(edge.x, w / 2.0f);
}

}  // namespace
}  // namespace yoha::test
