/*
 * Checks that the ELECT, SPIRAL and SPARK element kinds pass unchanged through both output forms
 * of the effect writer. One JSON text is read into a chain, which then serves as the reference; it
 * is written as binary records and as JSON, and both results are read back and compared with it
 * byte for byte. A new key in one of these kinds needs an entry in kTrailKinds with a value other
 * than its default.
 */
#include "effect/cEftWriterTrails.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "effect/EFT_ELECT_T.h"
#include "effect/EFT_SPARK_T.h"
#include "effect/EFT_SPIRAL_T.h"
#include "effect/cEftResChain.h"
#include "effect/cEftWriter.h"

namespace {

// Takes the full length from mSize, so the bytes past the common element part belong to the
// comparison as well.
std::string bytesOf(const Vx::EFT_ELEMENT_T& record) {
    return std::string(reinterpret_cast<const char*>(&record), record.mSize);
}

// Every key of the three kinds away from its default, so that a key the writer or the reader
// drops shows as a changed record.
const char* const kTrailKinds = R"({"Group":[{"mHueOfs":"7"}],"Effects":[
    {"mEftKind":"ELECT","mPrimNum":"3","mFadeInRange":"1,3","mLifeRange":"4,6","mFadeOutRange":"0,9",
     "mRadius":"12.5","mDeg":"-30","mDistGoal":"40,80","mRoll":"10.25","mWidthR":"2,3","mWidthT":"0.5,1.5",
     "mRgbaR":"0xFF102030,0x80405060","mRgbaT":"0x11223344,0x55667788"},
    {"mEftKind":"SPIRAL","mFlag":"0x17D","mRotBase":"10,-20,30","mRotRand":"5,6,7","mLocus":"12,24",
     "mSegment":"3","mWidthType":"4","mMove":"1,2","mRadius":"5,6,3,40","mCentri":"0.5","mRollStart":"-90",
     "mRollAdd":"45","mRollSpeed":"2,4","mWidthS":"1,2,4,10","mWidthE":"7,8,1,2",
     "mRgbaC":"0x11223344,0x55667788","mRgba":"0x01020304,0x05060708","mTexBase":[{"mHash":"0x40"}]},
    {"mEftKind":"SPARK","mFlag":"0xE","mFadeInRange":"1,2","mLifeRange":"3,4","mFadeOutRange":"5,6",
     "mLocus":"20,30","mRadius":"7","mDeg":"10,20","mSpd":"3,4","mAccel":"0.5","mYSpd":"2","mGravType":"1",
     "mGrav":"-0.5","mWidthR":"1,2","mWidthT":"3,4","mRgbaR":"0x1,0x2","mRgbaT":"0x3,0x4"}],
    "Textures":["Texture/Fx/Bolt.zktex"]})";

// The two forms are written from the same chain, and neither passes through the other, so a
// failure message points at the one path that lost a value.
TEST(EftWriterTrails, EveryBoltSpiralAndSparkKeySurvivesBothForms) {
    Vx::cEftResChain fromJson;
    const std::string json = kTrailKinds;
    ASSERT_TRUE(fromJson.readBytes(reinterpret_cast<const uint8_t*>(json.data()), json.size()))
        << fromJson.getLastError();
    ASSERT_EQ(fromJson.getRecords().size(), 3u);
    const auto& spiral = static_cast<const Vx::EFT_SPIRAL_T&>(*fromJson.getRecords()[1]);
    // Confirms that the reader filled the last number of a three-part list and the last of a
    // four-part description ("7,8,1,2" ends in kind 2). Otherwise a value dropped on the first
    // read would be missing from the reference too and pass unnoticed.
    ASSERT_EQ(spiral.mRotRand[2], 7);
    ASSERT_EQ(spiral.mWidthE.mKind, 2);

    std::vector<uint8_t> image;
    std::string text;
    std::string error;
    ASSERT_TRUE(yoha::tools::writeEftRecords(fromJson, image, &error)) << error;
    ASSERT_TRUE(yoha::tools::writeEftJson(fromJson, text, &error)) << error;
    // 36 bytes, the three records of 312, 344 and 332, one byte and 22 for the 21 characters of
    // the texture name with its terminating zero: 1047.
    EXPECT_EQ(image.size(), 36u + 312u + 344u + 332u + 1u + 22u);
    Vx::cEftResChain fromRecords;
    Vx::cEftResChain again;
    ASSERT_TRUE(fromRecords.readBytes(image.data(), image.size()));
    ASSERT_TRUE(again.readBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size())) << text;
    for (size_t i = 0; i < 3; ++i) {
        // at() turns a missing record in a copy into an exception, since only the reference chain
        // had its count checked.
        EXPECT_EQ(bytesOf(*fromRecords.getRecords().at(i)), bytesOf(*fromJson.getRecords()[i])) << i;
        EXPECT_EQ(bytesOf(*again.getRecords().at(i)), bytesOf(*fromJson.getRecords()[i])) << i << text;
    }
}

}  // namespace
