/*
 * Checks how an attack block turns JSON member texts into typed fields and back, and which fields
 * it leaves out when writing. Text enters through a strict parse into an object that readJson
 * takes its keys from, while writeJson gives bare member lines that have to be wrapped in braces
 * before they parse again. The round trips write a block, read the text into a second block and
 * write that one too, so the two texts can be compared. Default effect sounds come from a table
 * shared by all blocks, so a test that needs them sets the table before building a block.
 */
#include "combat/cAttackData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "system/Hash.h"
#include "system/JsonGetters.h"

namespace {

// A parse error fails the test but does not stop it: the caller gets an empty object, so a block
// read from it receives no keys.
picojson::object parseObject(const std::string& text) {
    picojson::value root;
    std::string error;
    Vx::jsonParse(root, text.data(), text.data() + text.size(), &error);
    EXPECT_TRUE(error.empty()) << error << "\n" << text;
    return root.is<picojson::object>() ? root.get<picojson::object>() : picojson::object();
}

// The block read from the member lines, as an attack file's "Attack" object holds them.
cAttackData readBlock(const std::string& members) {
    cAttackData block;
    // The block is fresh, so a key that the members don't name keeps its constructor value.
    block.readJson(parseObject("{" + members + "}"));
    return block;
}

// The block written and wrapped into an object that parses.
std::string writtenObject(const cAttackData& block) {
    // writeJson ends with the line "_e":0, which has no comma after it, so the closing brace can
    // follow directly and the text stays valid JSON.
    std::string text = "{\n";
    block.writeJson(text, 1);
    return text + "}";
}

class cAttackDataTest : public ::testing::Test {
protected:
    // The sound table is static and would outlive the test; clearing it keeps one test's sounds
    // out of the blocks another test builds.
    void TearDown() override { cAttackData::setupDefaultFxSounds(nullptr, 0); }
};

// Each row holds member text and a check on the block read from it. Numbers take C prefixes, so
// "010" is 8 and "0x1F" is 31, and mPowerGuard wraps into a signed byte: 200 - 256 = -56. Flag
// names are case-sensitive and are ORed together: Cancel is 0x1 and Air is 0x8, so "Cancel,,Air,"
// gives 0x9 with the empty items skipped.
TEST_F(cAttackDataTest, KeysReadFromTheirTexts) {
    const struct {
        const char* mMembers;
        std::function<bool(const cAttackData&)> mCheck;
    } cases[] = {
        {R"("mPowerGuard":"200")", [](const cAttackData& b) { return b.mPowerGuard == -56; }},
        {R"("mPower":"300")", [](const cAttackData& b) { return b.mPower == 300; }},
        {R"("mDelay":"010")", [](const cAttackData& b) { return b.mDelay == 8; }},
        {R"("mLife":"0x1F")", [](const cAttackData& b) { return b.mLife == 31; }},
        {R"("mThrowNo":"-3")", [](const cAttackData& b) { return b.mThrowNo == -3; }},
        {R"("AttackF":"Hit3D,Cancel")", [](const cAttackData& b) { return b.AttackF == 0x400001u; }},
        {R"("AttackF":"Cancel,,Air,")", [](const cAttackData& b) { return b.AttackF == 0x9u; }},
        {R"("AttackF":"cancel,air,hit3d")", [](const cAttackData& b) { return b.AttackF == 0u; }},
        {R"("AttributeF":"Kezuri,Crash,Unknown")",
         [](const cAttackData& b) {
             // The name Unknown matches no flag and is dropped without spoiling the two known
             // ones.
             return b.AttributeF == (cAttackData::ATTRIBUTE_F_KEZURI | cAttackData::ATTRIBUTE_F_CRASH);
         }},
        {R"("ThrowF":"DeadOk,LandThrow")", [](const cAttackData& b) { return b.ThrowF == 0x201u; }},
        {R"("Attribute":"Auto")", [](const cAttackData& b) { return b.Attribute == 255; }},
        {R"("Attribute":"Fire")",
         [](const cAttackData& b) { return b.Attribute == cAttackData::ATTRIBUTE_STRIKE; }},
        {R"("Attribute":"Magic")", [](const cAttackData& b) { return b.Attribute == 3; }},
        {R"("Element":"Poison")", [](const cAttackData& b) { return b.Element == 3; }},
        {R"("Element":"Strike")", [](const cAttackData& b) { return b.Element == 0; }},
        {R"("mFx[0]":"123")",
         [](const cAttackData& b) {
             // A single number serves as both effect and sound, and the pool stays 0.
             return b.mFx[0].mEffect == 123 && b.mFx[0].mSound == 123 && b.mFx[0].mPool == 0;
         }},
        {R"("mFx[1]":"1,2,3")",
         [](const cAttackData& b) {
             // With three numbers the text order is effect, sound, pool.
             return b.mFx[1].mEffect == 1 && b.mFx[1].mSound == 2 && b.mFx[1].mPool == 3;
         }},
        {R"("mFxHitSub":"0x10")",
         [](const cAttackData& b) { return b.mFxHitSub.mEffect == 16 && b.mFxHitSub.mSound == 16; }},
        {R"("mFxHitFix":"5,6,0x1FF")", [](const cAttackData& b) { return b.mFxHitFix.mPool == 0xFF; }},
        {R"("mFx[2]":"none")",
         [](const cAttackData& b) { return b.mFx[2] == cAttackData::getDefaultFx()[2]; }},
        {R"("ExCode":"Spin,,Dash,")",
         [](const cAttackData& b) {
             // Empty items are skipped, and the hash covers the name without its comma, so looking
             // up "Spin," finds nothing. Writing puts one comma after each name, which turns
             // "Spin,,Dash," into "Spin,Dash,".
             return b.ExCode.size() == 2 && b.ExCode[0].mName == "Spin" &&
                    b.ExCode[0].mHash == Vx::hashString("Spin") && b.ExCode[1].mName == "Dash" &&
                    b.findExCode(Vx::hashString("Dash")) == &b.ExCode[1] &&
                    b.findExCode(Vx::hashString("Spin,")) == nullptr && b.getExCodeText() == "Spin,Dash,";
         }},
        {R"("MoveDamage":"1.5,-2")",
         [](const cAttackData& b) { return b.MoveDamage == Vx::Vec2(1.5f, -2.0f); }},
        {R"("MoveGuard":"3")", [](const cAttackData& b) { return b.MoveGuard == Vx::Vec2(3.0f, 0.8f); }},
        {R"("mAirPullOffset":"1,2,3")",
         [](const cAttackData& b) { return b.mAirPullOffset == Vx::Vec3(1, 2, 3); }},
        {R"("mDirectionOffset":"0,5,-1")",
         [](const cAttackData& b) { return b.mDirectionOffset == Vx::Vec3(0, 5, -1); }},
        {R"("mAirSpeed":"12.5","mCameraShake":"0.25")",
         [](const cAttackData& b) { return b.mAirSpeed == 12.5f && b.mCameraShake == 0.25f; }},
    };
    for (const auto& c : cases) {
        // A new block per row keeps rows independent and lets partial texts show their fallback:
        // MoveGuard "3" gives (3, 0.8), and an mFx text that is no number leaves the default
        // reference.
        const cAttackData block = readBlock(c.mMembers);
        EXPECT_TRUE(c.mCheck(block)) << c.mMembers;
    }
}

TEST_F(cAttackDataTest, FreshBlockWritesItsReferencesAndReadsBackToDefaults) {
    // 871 is the highest index the defaults use, so 872 entries are just enough. Entry i holds
    // 1000 + i, so a sound tells which index it came from: 1848 is entry 848.
    std::vector<uint32_t> names(872);
    for (size_t i = 0; i < names.size(); ++i) names[i] = static_cast<uint32_t>(1000 + i);
    cAttackData::setupDefaultFxSounds(names.data(), names.size());

    const cAttackData fresh;
    // The literal pins the hash function itself; the comparison with hashString alone would still
    // pass if the function changed.
    EXPECT_EQ(fresh.mFx[0].mEffect, 2661323592u);
    EXPECT_EQ(fresh.mFx[0].mEffect, Vx::hashString("Effect/Common/HitBlowW.eft"));
    EXPECT_EQ(fresh.mFx[1].mEffect, Vx::hashString("Effect/Common/GuardBlow.eft"));
    EXPECT_EQ(fresh.mFx[2].mEffect, 0x8596FEB1u);
    EXPECT_EQ(fresh.mFx[3].mEffect, 0x60B5A94Eu);
    EXPECT_EQ(fresh.mFx[0].mSound, 1848u);
    EXPECT_EQ(fresh.mFx[1].mSound, 1841u);
    EXPECT_EQ(fresh.mFx[2].mSound, 1870u);
    EXPECT_EQ(fresh.mFx[3].mSound, 1871u);
    EXPECT_TRUE(fresh.mFxHitSub.isEmpty() && fresh.mFxHitFix.isEmpty() && fresh.ExCode.empty());
    // NaN marks the pull offset as not set, which keeps it apart from a real offset of zero.
    EXPECT_TRUE(std::isnan(fresh.mAirPullOffset.x) && std::isnan(fresh.mAirPullOffset.z));

    std::string text;
    fresh.writeJson(text, 1);
    // Of a fresh block only the four mFx references are written, even though they equal the
    // defaults; other members at their defaults are left out.
    EXPECT_EQ(text,
              "\t\"mFx[0]\"\t: \"2661323592,1848,0\",\n"
              "\t\"mFx[1]\"\t: \"" +
                  std::to_string(fresh.mFx[1].mEffect) +
                  ",1841,0\",\n"
                  "\t\"mFx[2]\"\t: \"" +
                  std::to_string(0x8596FEB1u) +
                  ",1870,0\",\n"
                  "\t\"mFx[3]\"\t: \"" +
                  std::to_string(0x60B5A94Eu) +
                  ",1871,0\",\n"
                  "\t\"_e\":0\n");

    cAttackData back;
    back.readJson(parseObject(writtenObject(fresh)));
    std::string again;
    back.writeJson(again, 1);
    EXPECT_EQ(again, text) << "every default read back";
    // mPower is not in the text, so 100 here is the constructor's value.
    EXPECT_EQ(back.mPower, 100);
    EXPECT_EQ(back.mFx[2], fresh.mFx[2]);

    // A short pool leaves the missing sounds at 0.
    cAttackData::setupDefaultFxSounds(names.data(), 845);
    // With 845 entries, index 841 is still inside the table and gives 1841, while 848 and 871 lie
    // past its end and give 0.
    const cAttackData shortPool;
    EXPECT_EQ(shortPool.mFx[1].mSound, 1841u);
    EXPECT_EQ(shortPool.mFx[0].mSound, 0u);
    EXPECT_EQ(shortPool.mFx[3].mSound, 0u);
}

TEST_F(cAttackDataTest, EveryChangedKeyRoundTrips) {
    cAttackData block;
    // The three flag words have their named bits set, so the writer has to produce the names and
    // the reader has to map them back.
    block.AttackF = 0xFFFFFFu;
    block.AttributeF = 0x7FFFu;
    block.ThrowF = 0x3FFu;
    block.mDelay = 1;
    block.mLife = 2;
    block.mLevel = 2;
    block.mPoint = 3;
    block.mSousaiLevel = 4;
    block.mDamageStateLand = 5;
    block.mDamageStateAir = 6;
    block.Attribute = 255;
    block.mAttributePower = -7;
    block.Element = 2;
    block.mPower = -300;
    block.mPowerGuard = -56;
    block.mPowerSelf = 8;
    block.mPowerPlayer = 200;
    block.mPowerEnemy = 50;
    block.mPercentDamage = 9;
    block.mPercentDamagePlayer = 10;
    block.mPercentDamageEnemy = 11;
    block.mStiffDamage = -12;
    block.mStiffGuard = 13;
    block.mStiffDown = 14;
    block.mArmorAttack = 15;
    block.mDefensePenetrate = 16;
    block.mCritical = 17;
    block.mCriticalPower = 18;
    block.mCrashPower = 19;
    block.mCrashComboPower = 20;
    block.mFinalPower = 21;
    block.MoveDamage = {1.5f, -0.25f};
    block.MoveGuard = {-8.0f, 2.0f};
    block.MoveFloat = {0.0f, 0.0f};
    block.MoveBound = {12.0f, -1.0f};
    block.mAirTime = 65535;
    block.mAirTimeOffset = -5;
    block.mAirDistance = -150;
    block.mAirSpeed = 7.125f;
    block.mAirStiffUkemi = 0;
    block.mAirPullOffset = {0.0f, 30.0f, -12.5f};
    block.mJCancelDelay = 22;
    block.mMaxCombo = 23;
    block.mVanishCombo = 24;
    block.mInterval = 25;
    block.mIntervalField = 26;
    block.mThrowNo = 27;
    block.mTdownNo = 28;
    block.mFx[0] = {1, 2, 3};
    // This differs from the default reference, so it must appear in the text; if it were skipped,
    // reading would bring the default effect back.
    block.mFx[1] = {0, 0, 0};
    block.mFx[2] = {4294967295u, 255, 4294967295u};
    block.mFx[3] = {9, 0, 0};
    // One number other than zero is enough for the reference to count as not empty and be written.
    block.mFxHitSub = {0, 1, 0};
    block.mFxHitFix = {5, 6, 7};
    block.mDirectionOffset = {0.0f, 0.0f, -3.5f};
    block.mDirectionRandom = 30;
    block.mHitStop = 4;
    block.mCameraShakeTime = 5;
    block.mCameraShake = 1.75f;
    block.ExCode = {{"Spin", Vx::hashString("Spin")}, {"Dash", Vx::hashString("Dash")}};

    std::string text;
    block.writeJson(text, 2);
    cAttackData back;
    back.readJson(parseObject(writtenObject(block)));
    std::string again;
    // The depth must be 2 as for the first text, because it sets the indentation and the strings
    // are compared whole. The depth of 1 inside writtenObject does not matter to the parser.
    back.writeJson(again, 2);
    EXPECT_EQ(again, text);
    // Equal texts cannot reveal a member that the writer drops both times, so fields with edge
    // values are also checked directly.
    EXPECT_EQ(back.Attribute, 255);
    EXPECT_EQ(back.mPowerGuard, -56);
    EXPECT_EQ(back.mAirTime, 65535);
    EXPECT_EQ(back.mFx[1], (FX_REF_T{0, 0, 0})) << "an all-zero reference is still written";
    EXPECT_EQ(back.mFx[2], (FX_REF_T{4294967295u, 255, 4294967295u}));
    EXPECT_EQ(back.mFxHitSub, (FX_REF_T{0, 1, 0}));
    EXPECT_EQ(back.mAirPullOffset, Vx::Vec3(0.0f, 30.0f, -12.5f));
    EXPECT_EQ(back.MoveFloat, Vx::Vec2(0.0f, 0.0f));
    EXPECT_EQ(back.getExCodeText(), "Spin,Dash,");
    EXPECT_EQ(back.findExCode(Vx::hashString("Dash"))->mName, "Dash");
    EXPECT_NE(text.find("\"AttackF\"\t: \"Cancel,JumpCancel,"), std::string::npos) << text;
    EXPECT_NE(text.find("HitStopOnlyPlayer,\""), std::string::npos) << "each name followed by \",\"";
    // Names come out from the lowest bit up: LandThrow is 0x1 and DeadOk, the tenth, is 0x200.
    EXPECT_NE(
        text.find("\"ThrowF\"\t: \"LandThrow,FailBlow,AtemiOkShot,AtemiOkEx,AtemiNgBack,AbsSelf,AbsTarget,"
                  "GrappleNoFx,Power,DeadOk,\""),
        std::string::npos)
        << text;
}

TEST_F(cAttackDataTest, ValuesWrittenOnlyWhenTheyCanBeReadBack) {
    const struct {
        std::function<void(cAttackData&)> mChange;
        // The text searched for in the output, usually a key; the Attribute row looks for the
        // value "Auto" instead, which is what the unnamed number 7 is written as.
        const char* mKey;
        bool mWritten;
    } cases[] = {
        {[](cAttackData& b) {
             // One component that is not finite is enough to leave out the whole vector.
             b.mAirPullOffset = {1.0f, NAN, 0.0f};
         },
         "mAirPullOffset", false},
        {[](cAttackData& b) {
             b.mAirPullOffset = {INFINITY, 0.0f, 0.0f};
         },
         "mAirPullOffset", false},
        {[](cAttackData& b) {
             // Zero differs from the NaN default, so it is a set value and is written.
             b.mAirPullOffset = {0.0f, 0.0f, 0.0f};
         },
         "mAirPullOffset", true},
        {[](cAttackData& b) { b.Element = 4; }, "Element", false},
        {[](cAttackData& b) { b.Attribute = 7; }, "\"Auto\"", true},
        {[](cAttackData& b) { b.AttackF = 0xFF000000u; }, "AttackF", false},
        {[](cAttackData& b) { b.ThrowF = 0x400u; }, "ThrowF", false},
        {[](cAttackData& b) { b.MoveDamage.y = 1.0f; }, "MoveDamage", true},
        {[](cAttackData& b) {
             // Negative zero compares equal to zero, so this does not count as a change.
             b.mDirectionOffset = {0.0f, -0.0f, 0.0f};
         },
         "mDirectionOffset", false},
    };
    for (const auto& c : cases) {
        // Each change is made to a fresh block, so a key found in the text is due to that change
        // alone.
        cAttackData block;
        c.mChange(block);
        std::string text;
        block.writeJson(text, 0);
        EXPECT_EQ(text.find(c.mKey) != std::string::npos, c.mWritten) << c.mKey << "\n" << text;
    }
}

}  // namespace
