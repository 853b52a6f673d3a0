/*
 * Feeds effect files from memory to a cEftResChain and checks the header, element records, texture
 * names and log lines that result. Both forms, JSON text and binary records, enter through
 * readBytes, and the bytes alone decide which reader runs. The table tests first open a log of
 * their own, then call read("mem.eft") to store a path for the messages, and then pass in the
 * bytes. Other tests pin the record layouts and defaults that reading starts from, and the last
 * one goes through the file callbacks of sEffect.
 */
#include "effect/cEftResChain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "effect/EFT_PARAM_T.h"
#include "effect/sEffect.h"
#include "support/TempDir.h"
#include "system/APP_SETUP_T.h"
#include "system/Hash.h"
#include "system/sLogger.h"

namespace {

using yoha::test::TempDir;

// A logger of its own per read: the logger writes only the first errors of its life.
struct LogCapture {
    // The folder has to be declared before the logger: members are built in this order, so the
    // folder is there when the logger starts, and it is removed after the logger has gone.
    TempDir dir{true};
    Vx::sLogger logger{"EftTest"};
    std::string text() const { return TempDir::read(dir / "EftTest.log"); }
};

// The length passed on leaves out the closing NUL, so the empty case really hands over zero bytes.
bool readText(Vx::cEftResChain& chain, const std::string& text) {
    return chain.readBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bool readBytes(Vx::cEftResChain& chain, const std::vector<uint8_t>& bytes) {
    return chain.readBytes(bytes.data(), bytes.size());
}

// Keeps the order of the records, so comparing the result checks both which elements were read and
// in what sequence.
std::vector<uint8_t> kinds(const Vx::cEftResChain& chain) {
    std::vector<uint8_t> out;
    for (const Vx::EftParamPtr& record : chain.getRecords()) out.push_back(record->mEftKind);
    return out;
}

// The byte distance from the start of the record also works for fields of nested blocks. Taking
// the field by reference keeps arrays whole instead of turning them into pointers.
template <class T, class M>
size_t offsetIn(const T& record, const M& member) {
    return reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(&record);
}

// The JSON reader over texts a file could hold: elements found, textures listed, the result and
// the line logged.
struct JsonCase {
    // The result and the header are separate expectations, because a JSON file without a texture
    // list fails and still leaves its header and records in the chain. The logged text is looked
    // for as a part of the log, not as the whole line.
    const char* name;
    const char* json;
    bool ok;
    bool header;
    std::vector<uint8_t> kinds;
    std::vector<std::string> textures;
    const char* logged;  // "" for no error or warning expected
};

// Numbered elements are read from "0" upwards until a key is 0 or absent, so the RING under "3" in
// one case and under "2" in the next is not read. An element without a kind costs a warning with
// its index, here 1, and the others still load. A wrong shape empties the whole result: a bad
// element also drops the good "Group" read alongside it.
const JsonCase kJsonCases[] = {
    {"EffectsArray",
     R"({"Group":[{}],"Effects":[{"mEftKind":"RING"},{"mEftKind":"ZANPLU"}],"Textures":["a.zktex","b.zktex"]})", true,
     true, {3, 13}, {"a.zktex", "b.zktex"}, ""},
    {"NumberedKeysEndAtZero",
     R"({"Group":[{}],"0":[{"mEftKind":"particle"}],"1":[{"mEftKind":"Particle"}],"2":0,"3":[{"mEftKind":"RING"}],"Textures":[]})",
     true, true, {1, 1}, {}, ""},
    {"NumberedKeysEndAtMissingKey", R"({"Group":[{}],"0":[{"mEftKind":"BLUR"}],"2":[{"mEftKind":"RING"}],"Textures":[]})",
     true, true, {10}, {}, ""},
    {"ElementWithoutKindWarnsWithIndex",
     R"({"Group":[{}],"Effects":[{"mEftKind":"RING"},{"mLife":"3"},{"mEftKind":"spiral"}],"Textures":[]})", true, true,
     {3, 5}, {}, "cEftResChain::readInternal: プリミティブ不正 1"},
    {"TextureObjectInKeyOrder", R"({"Group":[{}],"Effects":[],"Texture":[{"b":"B.zktex","a":"A.zktex"}]})", true, true,
     {}, {"A.zktex", "B.zktex"}, ""},
    {"NoTextureKeepsHeaderAndRecords", R"({"Group":[{}],"Effects":[{"mEftKind":"ORB"}]})", false, true, {4}, {},
     "cEftResChain::readInternal: Textureが無い"},
    {"NoGroup", R"({"Effects":[{"mEftKind":"ORB"}],"Textures":[]})", false, false, {}, {},
     "cEftResChain::readInternal: Groupが無い"},
    {"SyntaxError", "{\"Group\":[{}],\n\"Effects\": [ oops ]}", false, false, {}, {}, "Jsonパースエラー : syntax error at line 2"},
    {"EmptyText", "", false, false, {}, {}, "Jsonパースエラー : "},
    // Wrong shapes are refused whole, with the file named.
    {"RootArray", R"([1,2])", false, false, {}, {}, "cEftResChain::read: mem.eft: the JSON root is not an object"},
    {"GroupNotArray", R"({"Group":{"mScale":"2"},"Textures":[]})", false, false, {}, {}, "cEftResChain::read: mem.eft: "},
    {"GroupEmptyArray", R"({"Group":[],"Textures":[]})", false, false, {}, {},
     "cEftResChain::read: mem.eft: \"Group\" holds an empty array"},
    {"ElementNotObject", R"({"Group":[{}],"Effects":["RING"],"Textures":[]})", false, false, {}, {},
     "cEftResChain::read: mem.eft: "},
    {"NumberedElementEmptyArray", R"({"Group":[{}],"0":[],"Textures":[]})", false, false, {}, {},
     "\"0\" holds an empty array"},
    {"TextureBlockEmptyArray", R"({"Group":[{}],"Effects":[{"mEftKind":"RING","mTexBase":[]}],"Textures":[]})", false,
     false, {}, {}, "\"mTexBase\" holds an empty array"},
    {"TextureBlockNotArray", R"({"Group":[{}],"Effects":[{"mEftKind":"RING","mTexMask":"tex"}],"Textures":[]})", false,
     false, {}, {}, "cEftResChain::read: mem.eft: "},
    {"TextureNameNotText", R"({"Group":[{}],"Effects":[],"Textures":[5]})", false, false, {}, {},
     "cEftResChain::read: mem.eft: "},
    {"TextureObjectEmptyArray", R"({"Group":[{}],"Effects":[],"Texture":[]})", false, false, {}, {},
     "\"Texture\" holds an empty array"},
};

// GoogleTest finds this by name and prints the case name in failure messages, where it would
// otherwise dump the struct's bytes.
void PrintTo(const JsonCase& c, std::ostream* out) {
    *out << c.name;
}

class JsonForm : public ::testing::TestWithParam<JsonCase> {};

TEST_P(JsonForm, ReadsWhatTheFileHolds) {
    const JsonCase& c = GetParam();
    LogCapture log;
    // The log is opened before the chain is used, so it also catches what the read below writes.
    Vx::cEftResChain chain;
    // The reader names the file it was given; read stores the path before it reads.
    chain.read("mem.eft");
    EXPECT_EQ(readText(chain, c.json), c.ok);
    EXPECT_EQ(chain.getHeader() != nullptr, c.header);
    EXPECT_EQ(kinds(chain), c.kinds);
    EXPECT_EQ(chain.getTextureNames(), c.textures);
    const std::string text = log.text();
    if (*c.logged) {
        EXPECT_NE(text.find(c.logged), std::string::npos) << text;
        // The last error follows the result and not the log: a warning on a file that still loads
        // leaves it empty.
        EXPECT_EQ(chain.getLastError().empty(), c.ok);
    } else {
        // A clean case must write neither word, and that covers the read call above as well, since
        // it shares this log.
        EXPECT_EQ(text.find("ERROR"), std::string::npos) << text;
        EXPECT_EQ(text.find("WARNING"), std::string::npos) << text;
    }
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, JsonForm, ::testing::ValuesIn(kJsonCases),
                         [](const ::testing::TestParamInfo<JsonCase>& info) { return std::string(info.param.name); });

TEST(EftJsonForm, ReadsHeaderCommonKeysAndTextureBlocks) {
    Vx::cEftResChain chain;
    // Values are written as text: plain numbers, hexadecimal with 0x, and comma-separated lists
    // for arrays. One element sets nearly all common keys and one texture block, and the other two
    // blocks show what happens when little or nothing is given.
    ASSERT_TRUE(readText(chain, R"({
        "Group": [{"mHueOfs":"-3","mGroupId":"0xFFFFFFFF","mCameraF":"0x5","mWatchF":"7","mScale":"2.5",
                   "mIntensity":"0.5,0.25,2"}],
        "Effects": [{"mEftKind":"particle","mEftF":"0x11","mDelay":"30","mFadeIn":"-1","mLife":"40","mFadeOut":"5",
                     "mFieldRate":"1.5","mBlend":"2","mCulling":"1","mPri":"-7","mIntensity":"2,3,4","mContrast":"0.5",
                     "mPos":"1,2,3","mRot":"10,20,30","mPrimNum":"8","mGenInt":"2,6","mbInstancing":"1",
                     "mTexBase":[{"mHash":"0xABCD","mPos":"0.5,2","mSize":"2,3","mSpeed":"0.1,0.2","mRot":"45",
                                  "mAnmType":"2","mAnmUFrame":"8","mAnmVFrame":"2","mAnmInterval":"3","mbAnmBlend":"0",
                                  "mbAnmIntervalLife":"1","mFBScale":"1.5,1.25","mDistortion":"0.75","mMaskFade":"9",
                                  "mMaskOffset":"5","mbRandomFlipU":"1","mbRandomFlipV":"1"}],
                     "mTexMask":0, "mTexFlow":[{"mMaskOffset":"-2,3,1"}]}],
        "Textures": ["x.zktex"]})"));
    // A header read from JSON keeps the magic and size it did not set.
    const Vx::EFT_GROUP_T& h = *chain.getHeader();
    EXPECT_EQ(std::string(h.mMagic, 3), "eft");
    EXPECT_EQ(h.mSize, 36);
    // Stays 0 although one element is read: JSON elements are not counted into the header, where
    // the record form uses this field to say how many records follow.
    EXPECT_EQ(h.mEffectNum, 0);
    EXPECT_EQ(h.mHueOfs, -3);
    // 0xFFFFFFFF is accepted for a signed field and comes out as -1, the same 32 bits.
    EXPECT_EQ(h.mGroupId, -1);
    EXPECT_EQ(h.mCameraF, 5u);
    EXPECT_EQ(h.mWatchF, 7u);
    EXPECT_FLOAT_EQ(h.mScale, 2.5f);
    EXPECT_FLOAT_EQ(h.mIntensity[2], 2.0f);

    ASSERT_EQ(chain.getRecords().size(), 1u);
    // The cast is sound because the element's kind is "particle", and the record made for that
    // kind is an EFT_PARTICLE_T.
    const auto& p = static_cast<const Vx::EFT_PARTICLE_T&>(*chain.getRecords()[0]);
    EXPECT_EQ(p.mSize, 484);
    // The text gives 0x11; bit 0 is cleared on reading and 0x10 remains.
    EXPECT_EQ(p.mEftF, 0x10u);  // a JSON element is never disabled
    EXPECT_EQ(p.mDelay, 30);
    // Negative times pass through unchanged; they are not clamped to 0.
    EXPECT_EQ(p.mFadeIn, -1);
    EXPECT_EQ(p.mLife, 40);
    EXPECT_EQ(p.mFadeOut, 5);
    EXPECT_FLOAT_EQ(p.mFieldRate, 1.5f);
    EXPECT_EQ(p.mBlend, 2);
    EXPECT_EQ(p.mCulling, 1);
    EXPECT_EQ(p.mPri, -7);
    EXPECT_FLOAT_EQ(p.mIntensity[1], 3.0f);
    EXPECT_FLOAT_EQ(p.mContrast, 0.5f);
    EXPECT_FLOAT_EQ(p.mPos[2], 3.0f);
    EXPECT_FLOAT_EQ(p.mRot[0], 10.0f);
    EXPECT_EQ(p.mPrimNum, 8);
    EXPECT_EQ(p.mGenInt[0], 2);
    EXPECT_EQ(p.mGenInt[1], 6);
    EXPECT_TRUE(p.mbInstancing);
    EXPECT_EQ(p.mGenLife, 60);  // unread keys keep the kind's defaults

    const Vx::EFT_TEXTURE_T& base = p.mTexBase;
    EXPECT_EQ(base.mHash, 0xABCDu);
    EXPECT_FLOAT_EQ(base.mPos[1], 2.0f);
    EXPECT_FLOAT_EQ(base.mSize[0], 2.0f);
    EXPECT_FLOAT_EQ(base.mSpeed[1], 0.2f);
    EXPECT_EQ(base.mRot, 45);
    EXPECT_EQ(base.mAnmType, 2);
    EXPECT_EQ(base.mAnmUFrame, 8);
    EXPECT_EQ(base.mAnmVFrame, 2);
    EXPECT_EQ(base.mAnmInterval, 3);
    EXPECT_FALSE(base.mbAnmBlend);
    EXPECT_TRUE(base.mbAnmIntervalLife);
    EXPECT_FLOAT_EQ(base.mFBScale[1], 1.25f);
    EXPECT_FLOAT_EQ(base.mDistortion, 0.75f);
    EXPECT_EQ(base.mMaskFade, 9);
    // A single 5 fills all four entries, by the same rule that repeats the last value of a short
    // list.
    EXPECT_EQ(std::vector<uint8_t>(base.mMaskOffset, base.mMaskOffset + 4), (std::vector<uint8_t>{5, 5, 5, 5}));
    EXPECT_TRUE(base.mbRandomFlipU);
    EXPECT_TRUE(base.mbRandomFlipV);
    // A block key holding 0 keeps the defaults; a short offset list repeats its last value.
    EXPECT_EQ(p.mTexMask.mAnmUFrame, 4);
    // The text "-2,3,1" is stored in bytes: -2 wraps to 0xFE, then 3 and 1, and the 1 is repeated
    // for the fourth entry.
    EXPECT_EQ(std::vector<uint8_t>(p.mTexFlow.mMaskOffset, p.mTexFlow.mMaskOffset + 4),
              (std::vector<uint8_t>{0xFE, 3, 1, 1}));
    // This block was present but did not name the key, so it keeps its own default of 0.2. That
    // default differs from the 1.0 of the base block.
    EXPECT_FLOAT_EQ(p.mTexFlow.mDistortion, 0.2f);
}

TEST(EftRecords, LayoutsAndDefaults) {
    // Offsets of a few fields of each layout, as the record form stores them.
    const Vx::EftParamPtr particle = Vx::createEftParam(Vx::EFT_KIND_PARTICLE);
    const auto& p = static_cast<const Vx::EFT_PARTICLE_T&>(*particle);
    // The binary reader copies stored bytes over these structs, so a moved field would load wrong
    // values without any error. The three texture blocks start at 8, 64 and 120, which makes each
    // 56 bytes long, and the mask offsets of the third lie 49 bytes into it, at 169.
    const std::pair<size_t, size_t> offsets[] = {
        {offsetIn(p, p.mTexBase), 8},
        {offsetIn(p, p.mTexMask), 64},
        {offsetIn(p, p.mTexFlow), 120},
        {offsetIn(p, p.mTexFlow.mMaskOffset), 169},
        {offsetIn(p, p.mDelay), 176},
        {offsetIn(p, p.mPri), 190},
        {offsetIn(p, p.mRot), 220},
        {offsetIn(p, p.mClipDistance), 244},
        {offsetIn(p, p.mFlag), 248},
        {offsetIn(p, p.mEmitter.mGeomWay), 252},
        {offsetIn(p, p.mEmitter.mMoveTime), 284},
        {offsetIn(p, p.mEmitter.mSpd), 288},
        {offsetIn(p, p.mEmitter.mRot), 308},
        {offsetIn(p, p.mParticle.mFadeIn), 344},
        {offsetIn(p, p.mParticle.mRgba), 360},
        {offsetIn(p, p.mParticle.mSpd), 380},
        {offsetIn(p, p.mParticle.mWidth), 412},
        {offsetIn(p, p.mParticle.mRot), 452},
        {offsetIn(p, p.mParticle.mRotRange), 470},
    };
    for (const auto& [actual, expected] : offsets) EXPECT_EQ(actual, expected);
    const Vx::EftParamPtr ringRecord = Vx::createEftParam(Vx::EFT_KIND_RING);
    const auto& r = static_cast<const Vx::EFT_RING_T&>(*ringRecord);
    EXPECT_EQ(offsetIn(r, r.mRoll), 288u);
    EXPECT_EQ(offsetIn(r, r.mRgbaI), 340u);
    EXPECT_EQ(offsetIn(r, r.mCenterRate), 372u);
    EXPECT_EQ(offsetIn(r, r.mUvFlowPower), 397u);
    const Vx::EftParamPtr trailRecord = Vx::createEftParam(Vx::EFT_KIND_ZANPLU);
    const auto& z = static_cast<const Vx::EFT_ZANPLU_T&>(*trailRecord);
    EXPECT_EQ(offsetIn(z, z.mColor), 252u);

    // Every kind's record has its size and kind; outside 1-13 there is none.
    const uint16_t sizes[] = {0, 484, 300, 400, 304, 344, 312, 332, 328, 292, 252, 268, 268, 284};
    for (uint8_t kind = 1; kind < Vx::EFT_KIND_COUNT; ++kind) {
        const Vx::EftParamPtr record = Vx::createEftParam(kind);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->mSize, sizes[kind]);
        EXPECT_EQ(record->mEftKind, kind);
        // Kinds 9 and 10 default to blend 2, kind 11 to 0 and the rest to 3.
        EXPECT_EQ(record->mBlend, kind == 9 || kind == 10 ? 2 : kind == 11 ? 0 : 3) << int(kind);
        // Kinds 1, 6, 7 and 9 start with no fade-in; the others take 20 frames.
        const int16_t fadeIn = kind == 1 || kind == 6 || kind == 7 || kind == 9 ? 0 : 20;
        EXPECT_EQ(record->mFadeIn, fadeIn) << int(kind);
    }
    EXPECT_EQ(Vx::createEftParam(0), nullptr);
    EXPECT_EQ(Vx::createEftParam(14), nullptr);

    // The common head and the kinds' own defaults.
    EXPECT_EQ(p.mLife, 0);
    EXPECT_EQ(p.mTexBase.mAnmUFrame, 4);
    EXPECT_TRUE(p.mTexBase.mbAnmBlend);
    EXPECT_FLOAT_EQ(p.mTexBase.mDistortion, 1.0f);
    EXPECT_FLOAT_EQ(p.mTexFlow.mDistortion, 0.2f);
    EXPECT_EQ(p.mTexMask.mMaskOffset[3], 63);
    EXPECT_FLOAT_EQ(p.mContrast, 1.0f);
    EXPECT_EQ(p.mPrimNum, 16);
    EXPECT_EQ(p.mGenInt[0], 4);
    EXPECT_FLOAT_EQ(p.mClipDistance, -1.0f);
    EXPECT_EQ(p.mEmitter.mGeomWay, 0x30);
    EXPECT_EQ(p.mParticle.mLife[1], 30);
    EXPECT_EQ(p.mParticle.mRgba.mKind, 2);
    EXPECT_FLOAT_EQ(p.mParticle.mWidth.mFirst, 20.0f);
    EXPECT_FLOAT_EQ(p.mParticle.mWidth.mSecond, 10.0f);
    EXPECT_FLOAT_EQ(p.mParticle.mWidth.mThird, 2.0f);
    EXPECT_FLOAT_EQ(p.mParticle.mSpd.mFirst, 8.0f);
    EXPECT_EQ(r.mSegment, 32);
    EXPECT_FLOAT_EQ(r.mWidthI.mStart, 50.0f);
    EXPECT_EQ(r.mRgbaC[1], 0xFFFFFFFFu);
    EXPECT_EQ(r.mFillDeg, 360);
    EXPECT_EQ(z.mLocus, 16);
    EXPECT_EQ(z.mColor[3][0], 0x00FFFFFFu);
    const Vx::EftParamPtr ripple = Vx::createEftParam(Vx::EFT_KIND_RIPPLE);
    EXPECT_EQ(ripple->mTexBase.mHash, 2u);
    EXPECT_EQ(ripple->mLife, 60);
    const Vx::EftParamPtr spark = Vx::createEftParam(Vx::EFT_KIND_SPARK);
    EXPECT_EQ(static_cast<const Vx::EFT_EMITTER_T&>(*spark).mGenNum, 16);

    // A new record takes the manager's default priority.
    const bool toolMode = Vx::gAppSetup.mbToolMode;
    // The manager is built in tool mode so that it needs no GPU objects. The inner scope destroys
    // it before the flag is put back.
    Vx::gAppSetup.mbToolMode = true;
    {
        Vx::sEffect effect;
        effect.setSettings(0x040B, 0x10400021);
        // The expected priority, 0x21, is the low byte of the second setting, 0x10400021. The
        // record has to be made while the manager exists.
        EXPECT_EQ(Vx::createEftParam(Vx::EFT_KIND_RING)->mPri, 0x21);
    }
    Vx::gAppSetup.mbToolMode = toolMode;
}

TEST(EftRecords, KindNamesAndCurveParameters) {
    // Upper and lower case do not matter, but the whole name has to match: "RINGS" is not taken
    // for RING. Kind 0 is the answer for an unknown or empty name, and createEftParam gives no
    // record for it.
    const std::pair<const char*, uint8_t> names[] = {
        {"particle", 1}, {"Particle", 1}, {"PARTICLE", 1}, {"zanplu", 13}, {"Unknown", 0}, {"", 0}, {"RINGS", 0}};
    for (const auto& [name, kind] : names) EXPECT_EQ(Vx::eftKindFromName(name), kind) << name;
    // A null name is a permitted input and counts as unknown.
    EXPECT_EQ(Vx::eftKindFromName(nullptr), 0);

    struct Curve {
        uint8_t param;
        uint8_t kind;
        float value;
    };
    // Kinds 0 and 8 agree with param x 8 / 255: 63 gives 1.976 and 95 gives 2.980. Kind 4 agrees
    // with param / 255, so 51 gives 0.2. Kind 3 is checked at both ends of the byte range, -1 and
    // 8.
    const Curve curves[] = {{63, 0, 1.976f}, {95, 0, 2.980f}, {0, 3, -1.0f}, {255, 3, 8.0f}, {51, 4, 0.2f},
                            {0, 5, -1.0f},   {1, 6, 1.0f},    {9, 7, 0.0f},  {63, 8, 1.976f}};
    // The expected values are rounded to three decimals, so the tolerance is half a unit of the
    // last one. 63 x 8 / 255 is 1.97647, which is 0.00047 away from 1.976 and just fits.
    for (const Curve& c : curves) EXPECT_NEAR(Vx::decodeCurveParam(c.param, c.kind), c.value, 0.0005f);
}

// A record form made by hand: a header, the records (each with its stored size), a count byte
// and the names.
std::vector<uint8_t> recordForm(uint8_t headerSize, uint8_t count, const std::vector<std::vector<uint8_t>>& records,
                                const std::vector<uint8_t>& tail) {
    // The count written to the header is independent of the records handed in, which lets a case
    // promise more records than it holds.
    Vx::EFT_GROUP_T header;
    header.setDefaults();
    header.mSize = headerSize;
    header.mEffectNum = count;
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(&header), reinterpret_cast<uint8_t*>(&header) + 36);
    // A size below 36 cuts the header short, as an older file would have it, and a larger one pads
    // it with 0xEE. The stored size and the real length therefore agree; a case that wants them to
    // differ has to change the bytes itself.
    bytes.resize(headerSize, 0xEE);
    for (const auto& record : records) bytes.insert(bytes.end(), record.begin(), record.end());
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// The size goes in low byte first, so 400 becomes 0x90, 0x01, and the kind follows in byte 2. The
// guards let very small sizes through without writing past the end; size 0 gives no bytes at all.
std::vector<uint8_t> record(uint8_t kind, uint16_t size, uint8_t fill = 0) {
    std::vector<uint8_t> bytes(size, fill);
    if (size >= 2) {
        bytes[0] = static_cast<uint8_t>(size);
        bytes[1] = static_cast<uint8_t>(size >> 8);
    }
    if (size >= 3) bytes[2] = kind;
    return bytes;
}

TEST(EftRecordForm, ReadsAndRefuses) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        std::vector<uint8_t> kinds;
        std::vector<std::string> textures;
        const char* logged;
    };
    // A count of 2, then the names "a.z" and "b", each closed by a NUL.
    const std::vector<uint8_t> namesTail = {2, 'a', '.', 'z', 0, 'b', 0};
    // An unknown kind is stepped over by its stored size, so the record after it is still found.
    // The refusals come from lengths that do not fit: a header of 36 in a file of 8 bytes, a
    // record of 0x190 = 400 with 5 bytes present, a size of 0, two stray bytes where a record head
    // should be, or a last name without its NUL.
    const Case cases[] = {
        {"HeaderOnly", recordForm(36, 0, {}, {0}), true, {}, {}, ""},
        {"TwoRecordsAndNames", recordForm(36, 2, {record(3, 400), record(13, 284)}, namesTail), true, {3, 13},
         {"a.z", "b"}, ""},
        // An older, shorter header and a shorter record keep the defaults they lack.
        {"ShortHeaderAndRecord", recordForm(8, 1, {record(1, 240)}, {0}), true, {1}, {}, ""},
        {"LongerRecordKeepsKindSize", recordForm(36, 1, {record(3, 420)}, {0}), true, {3}, {}, ""},
        {"UnknownKindSkipped", recordForm(36, 2, {record(14, 16), record(3, 400)}, {0}), true, {3}, {},
         "cEftResChain::readRecords: プリミティブ不正 0"},
        {"ShortFile", {'e', 'f', 't', 36}, false, {}, {}, "the record form is shorter than its header"},
        {"HeaderSizeTooSmall", recordForm(36, 0, {}, {0}), false, {}, {}, "header size 4 outside"},
        {"HeaderPastEnd", std::vector<uint8_t>{'e', 'f', 't', 36, 0, 0, 0, 0}, false, {}, {}, "header size 36 outside"},
        {"RecordPastEnd", recordForm(36, 1, {std::vector<uint8_t>{0x90, 1, 3, 0, 0}}, {}), false, {}, {},
         "record 0 of size 400 outside the file"},
        {"RecordSizeZero", recordForm(36, 1, {record(3, 0), std::vector<uint8_t>{0, 0, 3, 0}}, {0}), false, {}, {},
         "record 0 of size 0 outside the file"},
        {"RecordHeadCut", recordForm(36, 2, {record(3, 400)}, {1, 2}), false, {}, {}, "record 1 past the end"},
        {"NoTextureCount", recordForm(36, 1, {record(3, 400)}, {}), false, {}, {}, "no texture count"},
        {"NameWithoutNul", recordForm(36, 0, {}, {2, 'a', 0, 'b', 'c'}), false, {}, {}, "texture name 1 without its end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = c.bytes;
        // Passing 4 to recordForm would also cut the header to 4 bytes and test a short file
        // instead. Here the file keeps its full length and just byte 3, the stored header size, is
        // changed.
        if (std::string(c.name) == "HeaderSizeTooSmall") bytes[3] = 4;
        LogCapture log;
        Vx::cEftResChain chain;
        chain.read("mem.eft");
        EXPECT_EQ(readBytes(chain, bytes), c.ok);
        // This form is taken whole or not at all: a refused file leaves no header, unlike the JSON
        // case without textures.
        EXPECT_EQ(chain.getHeader() != nullptr, c.ok);
        // In the refused cases this expects an empty list even where a good record came first, as
        // in RecordHeadCut.
        EXPECT_EQ(kinds(chain), c.kinds);
        EXPECT_EQ(chain.getTextureNames(), c.textures);
        // A loaded record carries the size of its kind, not the one in the file: 240 stored bytes
        // become a record of 484, and a stored 420 becomes 400.
        for (const Vx::EftParamPtr& r : chain.getRecords()) EXPECT_EQ(r->mSize, Vx::eftParamSize(r->mEftKind));
        if (*c.logged) {
            EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
            // The file name is required in the message of a refusal; the warning about a skipped
            // kind is not checked for it.
            if (!c.ok) {
                EXPECT_NE(log.text().find("mem.eft"), std::string::npos);
            }
        }
    }
}

TEST(EftRecordForm, CopiesOverTheDefaults) {
    // Header bytes past its stored size and record bytes past a short record keep defaults.
    std::vector<uint8_t> shortRecord = record(3, 240, 0);
    // The fields are wider or sit deep in the record, so the test writes at their raw offsets, and
    // the low byte alone is enough for small values. 236 is still inside the 240 stored bytes.
    shortRecord[176] = 7;  // mDelay
    shortRecord[236] = 12;  // mSegment
    // With a header of 8 bytes, the scale lies past the stored part and must come from the
    // defaults.
    const std::vector<uint8_t> bytes = recordForm(8, 1, {shortRecord}, {0});
    Vx::cEftResChain chain;
    ASSERT_TRUE(readBytes(chain, bytes));
    EXPECT_FLOAT_EQ(chain.getHeader()->mScale, 1.0f);
    const auto& ring = static_cast<const Vx::EFT_RING_T&>(*chain.getRecords()[0]);
    EXPECT_EQ(ring.mDelay, 7);
    EXPECT_EQ(ring.mSegment, 12);
    EXPECT_FLOAT_EQ(ring.mWidthI.mStart, 50.0f);  // past the stored bytes
    // The stored size of 240 is overwritten by the first bytes of the copy unless the reader sets
    // it again to the ring's 400.
    EXPECT_EQ(ring.mSize, 400);
    EXPECT_EQ(ring.mFadeIn, 0);  // inside them, stored as 0
}

// The file services a test installs in the manager.
std::map<std::string, std::string>& files() {
    // The callbacks receive a path and nothing else, so the contents sit in one static map shared
    // by the test and both callbacks. Map entries do not move when others are added, which keeps
    // the data pointers handed out good until an entry is changed or erased.
    static std::map<std::string, std::string> sFiles;
    return sFiles;
}
// An unknown path gives a null pointer, and fileSize gives 0 for it, so the two answers agree.
const uint8_t* fileData(const char* path) {
    const auto it = files().find(path);
    return it == files().end() ? nullptr : reinterpret_cast<const uint8_t*>(it->second.data());
}
uint64_t fileSize(const char* path) {
    const auto it = files().find(path);
    return it == files().end() ? 0 : it->second.size();
}

TEST(EftResChain, ReadsThroughTheManagersFileServices) {
    const bool toolMode = Vx::gAppSetup.mbToolMode;
    Vx::gAppSetup.mbToolMode = true;
    {
        // The manager lives in this inner scope so that it is gone before the tool mode flag is
        // restored.
        Vx::sEffect effect;
        effect.getFileData = &fileData;
        effect.getFileSize = &fileSize;
        files()["Effect/A.eft"] = R"({"Group":[{}],"Effects":[{"mEftKind":"RING"}],"Textures":[]})";
        const std::vector<uint8_t> image = recordForm(36, 1, {record(13, 284)}, {0});
        // Built from a range, the string keeps the NUL bytes of the binary image, which a C string
        // would end at.
        files()["Effect/B.eft"] = std::string(image.begin(), image.end());

        Vx::cEftResChain chain;
        EXPECT_TRUE(chain.read("Effect/A.eft"));
        EXPECT_EQ(kinds(chain), std::vector<uint8_t>{3});
        EXPECT_EQ(chain.getPath(), "Effect/A.eft");
        // 12 is the length of "Effect/A.eft" without its closing NUL, so the hash covers the
        // path's characters and nothing more.
        EXPECT_EQ(chain.getPathHash(), Vx::fnv1a32("Effect/A.eft", 12));
        // The same chain is read again on purpose: the new file must replace the RING record and
        // not add to it.
        EXPECT_TRUE(chain.read("Effect/B.eft"));
        EXPECT_EQ(kinds(chain), std::vector<uint8_t>{13});
        // A read that fails also empties the chain, so nothing of the previous file can be
        // mistaken for the new one.
        EXPECT_FALSE(chain.read("Effect/Missing.eft"));
        EXPECT_EQ(chain.getHeader(), nullptr);
        EXPECT_TRUE(chain.getRecords().empty());

        // A borrowed header stays with its owner.
        Vx::EFT_GROUP_T header;
        header.setDefaults();
        // The header is a local variable, so the chain must not free it. After clear() the magic
        // is read back to show the owner's copy was left as it was.
        chain.borrowHeader(&header);
        chain.clear();
        EXPECT_EQ(std::string(header.mMagic, 3), "eft");
        // The map is static and outlives the test, so it is emptied here to keep these files from
        // turning up in another one.
        files().clear();
    }
    Vx::gAppSetup.mbToolMode = toolMode;
}

}  // namespace
