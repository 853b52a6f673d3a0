// The effect writer's keys of the orb and the tornado: one file of each written in both forms
// reads back to the same records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect/EFT_ORB_T.h"
#include "effect/EFT_TORNADO_T.h"
#include "effect/cEftResChain.h"
#include "effect/cEftWriter.h"

namespace {

// Views the record as mSize raw bytes, so the orb's and the tornado's own fields are compared too,
// not just those of the common element type.
std::string recordBytes(const Vx::EFT_ELEMENT_T& record) {
    return std::string(reinterpret_cast<const char*>(&record), record.mSize);
}

// Reads one JSON text, writes the resulting chain in both forms and reads each back. A second part
// then changes one orb field that the JSON form cannot carry and shows where it is kept and where
// it is lost.
TEST(EftWriterMeshKinds, AnOrbAndATornadoSurviveBothForms) {
    // Several values sit at the edge of their range, such as -128 for mTwist, 255 for mOvalU and
    // mSegmentCircle, and bit 31 of the tornado's mFlag. A field read or written with the wrong
    // width or sign would come back changed.
    const std::string json =
        R"({"Group":[{}],"Effects":[{"mEftKind":"ORB","mFlag":"0xe","mSegmentU":"40","mSegmentV":"3",)"
        R"("mRadius":"12.5,99","mHeight":"7,0.25","mGeometryCurve":"4","mGeometryPower":"200","mOrbRate":"37",)"
        R"("mOrbRateU":"250","mOvalV":"1","mOvalU":"255","mTwist":"-128","mRgba[0]":"0x01020304,0xFFFEFDFC",)"
        R"("mRgba[1]":"0x80808080,0x7F7F7F7F","mRgba[2]":"0,0xFFFFFFFF","mRgbaCurve":"6","mRgbaPower":"1",)"
        R"("mForward":"-3.5,8.25,5,0","mTexMask":[{"mHash":"0x42"}]},)"
        R"({"mEftKind":"TORNADO","mFlag":"0x80000001","mSegmentCircle":"255","mSegmentHeight":"2","mRadius":"1e-3",)"
        R"("mRadiusTop":"-2","mHeight":"1234.5","mConstrictScale":"0.125","mConstrictPower":"0.5",)"
        R"("mScaleU":"0.5,4,3,0","mScaleV":"2,1,7,1","mFlickerSpeed":"-1","mFlickerAmplitude":"3",)"
        R"("mFlickerCycle":"0.1","mRollSpeed":"9","mRollRadius":"11","mRollCycle":"13","mRgbaTop":"0x11111111",)"
        R"("mRgbaCenter":"0x22222222","mRgbaBottom":"0x33333333","mFresnelAlpha":"0.75","mFresnelPower":"8"}],)"
        R"("Textures":["Texture/Fx/Orb.zktex"]})";
    Vx::cEftResChain fromJson;
    ASSERT_TRUE(fromJson.readBytes(reinterpret_cast<const uint8_t*>(json.data()), json.size()))
        << fromJson.getLastError();
    ASSERT_EQ(fromJson.getRecords().size(), 2u);
    const auto& orb = static_cast<const Vx::EFT_ORB_T&>(*fromJson.getRecords()[0]);
    const auto& tornado = static_cast<const Vx::EFT_TORNADO_T&>(*fromJson.getRecords()[1]);
    // Spot checks that the text really reached the records. The comparisons further down take
    // fromJson as their reference, so a key that the reader ignored would leave the same default
    // on all sides and go unseen.
    ASSERT_EQ(orb.mTwist, -128);
    ASSERT_EQ(orb.mForward.mEnd, 8.25f);
    ASSERT_EQ(tornado.mFlag, 0x80000001u);
    ASSERT_EQ(tornado.mScaleV.mMode, 7);

    std::vector<uint8_t> image;
    std::string text;
    std::string error;
    ASSERT_TRUE(yoha::tools::writeEftRecords(fromJson, image, &error)) << error;
    ASSERT_TRUE(yoha::tools::writeEftJson(fromJson, text, &error)) << error;
    // 36 bytes, the orb's 304, the tornado's 328, one byte and the texture name.
    // "Texture/Fx/Orb.zktex" has 20 characters and its terminating zero makes 21, for a total of
    // 690.
    EXPECT_EQ(image.size(), 36u + 304u + 328u + 1u + 21u);
    Vx::cEftResChain fromRecords;
    Vx::cEftResChain again;
    ASSERT_TRUE(fromRecords.readBytes(image.data(), image.size()));
    ASSERT_TRUE(again.readBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size())) << text;
    ASSERT_EQ(fromRecords.getRecords().size(), 2u);
    ASSERT_EQ(again.getRecords().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(recordBytes(*fromRecords.getRecords()[i]), recordBytes(*fromJson.getRecords()[i])) << i;
        EXPECT_EQ(recordBytes(*again.getRecords()[i]), recordBytes(*fromJson.getRecords()[i])) << i << text;
    }

    // The colour easing's play mode travels in the record form only: the JSON form has no key
    // for it, so a text copy plays once again.
    Vx::cEftResChain stopped;
    ASSERT_TRUE(stopped.readBytes(reinterpret_cast<const uint8_t*>(json.data()), json.size()));
    // Edits the record in place inside the chain. 0 is the useful value to test because the
    // reader's default is 1, as the last check shows.
    static_cast<Vx::EFT_ORB_T&>(*stopped.getRecords()[0]).mRgbaPlay = 0;
    // image and text still hold the output of the first part, so both writers have to replace what
    // is in them instead of appending to it.
    ASSERT_TRUE(yoha::tools::writeEftRecords(stopped, image, &error)) << error;
    ASSERT_TRUE(yoha::tools::writeEftJson(stopped, text, &error)) << error;
    Vx::cEftResChain binary;
    Vx::cEftResChain textual;
    ASSERT_TRUE(binary.readBytes(image.data(), image.size()));
    ASSERT_TRUE(textual.readBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    EXPECT_EQ(static_cast<const Vx::EFT_ORB_T&>(*binary.getRecords()[0]).mRgbaPlay, 0);
    EXPECT_EQ(static_cast<const Vx::EFT_ORB_T&>(*textual.getRecords()[0]).mRgbaPlay, 1);
}

}  // namespace
