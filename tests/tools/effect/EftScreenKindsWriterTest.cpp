// The records of the ripple, blur, effect-line and billboard slash-trail kinds: their layouts and
// defaults, their JSON keys, and a file holding one element of each kind written by the tools'
// writer in both forms.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "effect/EFT_FXLINE_T.h"
#include "effect/EFT_PARAM_T.h"
#include "effect/EFT_RIPPLE_T.h"
#include "effect/EFT_ZANBBD_T.h"
#include "effect/cEftResChain.h"
#include "effect/cEftWriter.h"

namespace {

// Subtracts the record's address from the member's, so it works on a live object with a plain
// member expression. The member has to lie inside that same record, otherwise the difference means
// nothing.
template <typename T, typename M>
size_t offsetIn(const T& record, const M& member) {
    return static_cast<size_t>(reinterpret_cast<const char*>(&member) -
                               reinterpret_cast<const char*>(&record));
}

// Copies mSize bytes from the start of the record, so the fields of the concrete kind come along
// although the parameter is the common element type. This relies on mSize matching the real size
// of the object behind the reference; a larger value would read past its end.
std::string bytesOf(const Vx::EFT_ELEMENT_T& record) {
    return std::string(reinterpret_cast<const char*>(&record), record.mSize);
}

// Hands JSON text to readBytes, the same entry point that takes the binary form.
bool readText(Vx::cEftResChain& chain, const std::string& text) {
    return chain.readBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Pins the byte offsets of fields and the sizes of records, which a file stores as they lie in
// memory. Inserting or reordering a field would make existing files read wrongly, and this table
// is where it shows. In all four kinds the first field of their own sits at 232. The last four
// rows compare record sizes: the ripple's final float at 288 ends at 292, for instance.
TEST(EftScreenKindRecords, LayoutsAndDefaults) {
    const Vx::EftParamPtr rippleRecord = Vx::createEftParam(Vx::EFT_KIND_RIPPLE);
    const Vx::EftParamPtr blurRecord = Vx::createEftParam(Vx::EFT_KIND_BLUR);
    const Vx::EftParamPtr lineRecord = Vx::createEftParam(Vx::EFT_KIND_FXLINE);
    const Vx::EftParamPtr trailRecord = Vx::createEftParam(Vx::EFT_KIND_ZANBBD);
    const auto& r = static_cast<const Vx::EFT_RIPPLE_T&>(*rippleRecord);
    const auto& b = static_cast<const Vx::EFT_BLUR_T&>(*blurRecord);
    const auto& f = static_cast<const Vx::EFT_FXLINE_T&>(*lineRecord);
    const auto& z = static_cast<const Vx::EFT_ZANBBD_T&>(*trailRecord);
    const struct {
        size_t actual;
        size_t expected;
    } offsets[] = {
        {offsetIn(r, r.mFlag), 232},
        {offsetIn(r, r.mAxis), 236},
        {offsetIn(r, r.mSegment), 237},
        {offsetIn(r, r.mWidth), 240},
        {offsetIn(r, r.mRgbaI), 248},
        {offsetIn(r, r.mRgbaO), 252},
        {offsetIn(r, r.mAmp), 256},
        {offsetIn(r, r.mFreq), 272},
        {offsetIn(r, r.mPhaseSpd), 288},
        {offsetIn(b, b.mRgba), 232},
        {offsetIn(b, b.mFBMag), 236},
        {offsetIn(f, f.mCoordMode), 232},
        {offsetIn(f, f.mDensity), 236},
        {offsetIn(f, f.mWidth), 240},
        {offsetIn(f, f.mSpace), 248},
        {offsetIn(f, f.mRotate), 256},
        {offsetIn(f, f.mColorI), 260},
        {offsetIn(f, f.mColorO), 264},
        {offsetIn(z, z.mFlag), 232},
        {offsetIn(z, z.mLocus), 236},
        {offsetIn(z, z.mSegment), 237},
        {offsetIn(z, z.mWidth), 240},
        {offsetIn(z, z.mColorI), 248},
        {offsetIn(z, z.mColorO), 256},
        {offsetIn(z, z.mMove), 264},
        {r.mSize, 292},
        {b.mSize, 252},
        {f.mSize, 268},
        {z.mSize, 268},
    };
    // The row index is the message, since the table holds no names; count rows from 0 to find the
    // field that moved.
    for (size_t i = 0; i < std::size(offsets); ++i) EXPECT_EQ(offsets[i].actual, offsets[i].expected) << i;

    // The ripple's three-value descriptions keep start, end and middle.
    const auto* amp = reinterpret_cast<const float*>(reinterpret_cast<const char*>(&r) + 256);
    // Reads the three floats by raw position instead of by member name, so a swap inside the
    // description is caught even if the names still compile. The whole description takes 16 bytes,
    // from 256 to the next field at 272: these three floats and four bytes more.
    EXPECT_FLOAT_EQ(amp[0], 0.0f);
    EXPECT_FLOAT_EQ(amp[1], 0.0f);
    EXPECT_FLOAT_EQ(amp[2], 0.3f);
    EXPECT_EQ(r.mAmp.mMode, 3);
    EXPECT_EQ(r.mAmp.mKind, 95);
    EXPECT_FLOAT_EQ(r.mFreq.mSecond, 70.0f);
    EXPECT_EQ(r.mSegment, 24);
    EXPECT_FLOAT_EQ(r.mWidth[1], 100.0f);
    EXPECT_FLOAT_EQ(r.mPhaseSpd, -0.05f);
    EXPECT_EQ(r.mRgbaO, 0xFFFFFFFFu);
    EXPECT_EQ(r.mTexBase.mHash, 2u);
    // The default of mBlend depends on the kind: 2 here, 0 for the effect line and 3 for the slash
    // trail. A shared default would break two of the three checks.
    EXPECT_EQ(r.mBlend, 2);
    EXPECT_EQ(b.mRgba, 0xE0FFFFFFu);
    EXPECT_FLOAT_EQ(b.mFBMag[3], 1.01f);
    EXPECT_EQ(b.mTexBase.mHash, 1u);
    EXPECT_EQ(f.mCoordMode, 0);
    EXPECT_FLOAT_EQ(f.mDensity, 1.0f);
    EXPECT_FLOAT_EQ(f.mWidth[0], 0.2f);
    EXPECT_FLOAT_EQ(f.mSpace[1], 400.0f);
    EXPECT_EQ(f.mColorO, 0xFF000000u);
    EXPECT_FLOAT_EQ(f.mPos[0], 0.5f);
    EXPECT_EQ(f.mBlend, 0);
    EXPECT_EQ(z.mLocus, 16);
    EXPECT_EQ(z.mSegment, 1);
    EXPECT_FLOAT_EQ(z.mWidth[0], 30.0f);
    EXPECT_EQ(z.mColorI[1], 0xFFFFFFFFu);
    EXPECT_EQ(z.mColorO[0], 0x00FFFFFFu);
    EXPECT_EQ(z.mBlend, 3);
}

// Feeds one JSON file with five elements to the reader and checks the fields it fills. Records
// come out in the order of "Effects", and the casts below are unchecked, so an element added or
// moved in the text means changing the index and type used for it here.
TEST(EftScreenKindRecords, ReadsTheKindsKeys) {
    Vx::cEftResChain chain;
    ASSERT_TRUE(readText(
        chain,
        R"({"Group":[{}],"Effects":[)"
        R"({"mEftKind":"RIPPLE","mFlag":"0x2","mAxis":"3","mSegment":"12","mWidth":"10,90",)"
        R"("mRgbaI":"0x80FF0000","mAmp":"0.1,0.5,0.2,0,40","mFreq":"30","mPhaseSpd":"0.25"},)"
        R"({"mEftKind":"BLUR","mRgba":"0x40102030","mFBMag":"1,1.5,2"},)"
        R"({"mEftKind":"FXLINE","mCoord":"3","mMode":"7","mDensity":"0.5","mSpace":"10,20"},)"
        R"({"mEftKind":"FXLINE","mMode":"1"},)"
        R"({"mEftKind":"ZANBBD","mFlag":"0xC4","mLocus":"8","mSegment":"3","mWidth":"12,4",)"
        R"("mColorI":"0xFF0000FF,0x000000FF","mColorO":"0x11223344","mMove":"-1.5"}],"Textures":[]})"));
    ASSERT_EQ(chain.getRecords().size(), 5u);
    const auto& r = static_cast<const Vx::EFT_RIPPLE_T&>(*chain.getRecords()[0]);
    EXPECT_EQ(r.mFlag, 2u);
    EXPECT_EQ(r.mAxis, 3);
    EXPECT_EQ(r.mSegment, 12);
    EXPECT_FLOAT_EQ(r.mWidth[1], 90.0f);
    EXPECT_EQ(r.mRgbaI, 0x80FF0000u);
    // Text order start, middle, end.
    EXPECT_FLOAT_EQ(r.mAmp.mFirst, 0.1f);
    EXPECT_FLOAT_EQ(r.mAmp.mSecond, 0.5f);
    EXPECT_FLOAT_EQ(r.mAmp.mThird, 0.2f);
    // The kind is the fifth number of the text, after the three values and a 0.
    EXPECT_EQ(r.mAmp.mKind, 40);
    EXPECT_FLOAT_EQ(r.mFreq.mThird, 30.0f);  // a short list repeats its last number
    EXPECT_FLOAT_EQ(r.mPhaseSpd, 0.25f);
    const auto& b = static_cast<const Vx::EFT_BLUR_T&>(*chain.getRecords()[1]);
    EXPECT_EQ(b.mRgba, 0x40102030u);
    EXPECT_FLOAT_EQ(b.mFBMag[1], 1.5f);
    EXPECT_FLOAT_EQ(b.mFBMag[2], 2.0f);
    // Three numbers were given for four slots, and the fourth keeps its default of 1.01. This
    // differs from mFreq above, where a short list is filled up with its last number.
    EXPECT_FLOAT_EQ(b.mFBMag[3], 1.01f);
    // mCoord keeps its lowest bit, mMode its two lowest.
    const auto& f = static_cast<const Vx::EFT_FXLINE_T&>(*chain.getRecords()[2]);
    // The two keys share one field, with the coordinate in bit 0 and the mode above it. From "3"
    // bit 0 leaves 1, from "7" the two low bits leave 3, and 1 | 3 << 1 is 7.
    EXPECT_EQ(f.mCoordMode, 0x7);
    EXPECT_EQ(f.getCoord(), 1);
    EXPECT_EQ(f.getMode(), 3);
    EXPECT_FLOAT_EQ(f.mDensity, 0.5f);
    // Without an mCoord key the coordinate bit stays 0, so mode 1 alone gives 1 << 1 = 2.
    EXPECT_EQ(static_cast<const Vx::EFT_FXLINE_T&>(*chain.getRecords()[3]).mCoordMode, 0x2);
    const auto& z = static_cast<const Vx::EFT_ZANBBD_T&>(*chain.getRecords()[4]);
    EXPECT_EQ(z.mFlag, 0xC4u);
    EXPECT_EQ(z.mLocus, 8);
    EXPECT_EQ(z.mSegment, 3);
    EXPECT_FLOAT_EQ(z.mWidth[1], 4.0f);
    EXPECT_EQ(z.mColorI[1], 0x000000FFu);
    // One colour in the text fills both slots of the pair.
    EXPECT_EQ(z.mColorO[1], 0x11223344u);
    EXPECT_FLOAT_EQ(z.mMove, -1.5f);
}

// Builds a chain in code, writes it as records and as JSON, reads both back and compares whole
// records. The changed floats have exact binary forms. Defaults left alone need not: the effect
// line's mWidth[0] is 0.2, so the JSON path must lead back to the same bits, not just to a close
// number.
TEST(EftScreenKindRecords, OneOfEachKindSurvivesBothForms) {
    Vx::cEftResChain chain;
    chain.setHeader();
    Vx::EftParamPtr ripple = Vx::createEftParam(Vx::EFT_KIND_RIPPLE);
    auto& r = static_cast<Vx::EFT_RIPPLE_T&>(*ripple);
    r.mFlag = 0x3;
    r.mAxis = 6;
    r.mSegment = 31;
    r.mWidth[1] = 250.5f;
    r.mRgbaO = 0x01020304u;
    r.mAmp = {0.125f, 0.75f, 0.5f, 4, 200};
    r.mFreq = {10.0f, 20.0f, 15.0f, 2, 1};
    r.mPhaseSpd = 0.0625f;
    Vx::EftParamPtr blur = Vx::createEftParam(Vx::EFT_KIND_BLUR);
    auto& b = static_cast<Vx::EFT_BLUR_T&>(*blur);
    b.mRgba = 0x7F00FF00u;
    b.mFBMag[0] = 0.75f;
    b.mFBMag[3] = 1.5f;
    Vx::EftParamPtr line = Vx::createEftParam(Vx::EFT_KIND_FXLINE);
    auto& f = static_cast<Vx::EFT_FXLINE_T&>(*line);
    f.mCoordMode = 0x3;
    f.mDensity = 2.5f;
    f.mWidth[1] = 3.0f;
    f.mSpace[0] = 12.0f;
    f.mRotate = 45.0f;
    f.mColorI = 0x80FFFFFFu;
    Vx::EftParamPtr trail = Vx::createEftParam(Vx::EFT_KIND_ZANBBD);
    auto& z = static_cast<Vx::EFT_ZANBBD_T&>(*trail);
    z.mFlag = 0xFF;
    z.mLocus = 40;
    z.mSegment = 4;
    z.mWidth[1] = 2.0f;
    z.mColorO[1] = 0xAABBCCDDu;
    z.mMove = 3.5f;
    // Hands the four records over to the chain. The local pointers are not to be used after this,
    // so the comparison below takes its originals from chain.getRecords().
    for (Vx::EftParamPtr* record : {&ripple, &blur, &line, &trail}) chain.addRecord(std::move(*record));

    std::vector<uint8_t> image;
    std::string text;
    std::string error;
    ASSERT_TRUE(yoha::tools::writeEftRecords(chain, image, &error)) << error;
    ASSERT_TRUE(yoha::tools::writeEftJson(chain, text, &error)) << error;
    // 36 bytes, the four record sizes and one final byte make 1117. The chain names no textures,
    // so no name text is added.
    EXPECT_EQ(image.size(), 36u + 292u + 252u + 268u + 268u + 1u);
    Vx::cEftResChain fromRecords;
    Vx::cEftResChain fromJson;
    ASSERT_TRUE(fromRecords.readBytes(image.data(), image.size()));
    ASSERT_TRUE(readText(fromJson, text)) << text;
    ASSERT_EQ(fromRecords.getRecords().size(), 4u);
    ASSERT_EQ(fromJson.getRecords().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        // Both copies are held against the original and not against each other, so an error common
        // to the two writers cannot cancel out. The comparison includes the fields shared with
        // other kinds.
        const std::string expected = bytesOf(*chain.getRecords()[i]);
        EXPECT_EQ(bytesOf(*fromRecords.getRecords()[i]), expected) << i;
        EXPECT_EQ(bytesOf(*fromJson.getRecords()[i]), expected) << i << "\n" << text;
    }
}

}  // namespace
