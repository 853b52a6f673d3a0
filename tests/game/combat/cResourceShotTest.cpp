/*
 * Feeds shot text to buildShots and checks the resource that comes out: which shots it holds, what
 * their fields read as, and which class stands behind each move and draw block. Most of the text
 * comes from writeShotFile, while the malformed cases are spelled out by hand. Every test builds
 * its own text, so nothing carries over from one to the next. Where a log line matters, the build
 * goes through buildLogged, which restarts the logger first.
 */
#include "combat/cResourceShot.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "framework/file/FileTestSupport.h"
#include "game/combat/ShotTestSupport.h"

namespace {

using yoha::test::buildShots;
using yoha::test::FileFixture;
using yoha::test::makeShot;
using yoha::test::shotBlock;
using yoha::tools::writeShotFile;

class cResourceShotTest : public FileFixture {
protected:
    // The log lines written while building the text.
    std::unique_ptr<cResourceShot> buildLogged(const std::string& text, std::string& logged) {
        // The restart has to come before the build and the read of the log after it. Otherwise a
        // line from an earlier case of the same loop could satisfy the caller's search.
        restartLogger();
        auto shots = buildShots(text);
        logged = logSinceMark();
        return shots;
    }
};

TEST_F(cResourceShotTest, EveryBlockReadsItsDefaults) {
    // Only the two Type keys carry a value, so the other fields must come out at their defaults.
    // The draw block needs its Type, since that picks the class that reads the rest.
    const std::string text = writeShotFile(
        {makeShot("All", {{"Type", "Vulcan"}}, {},
                  {shotBlock("Draw", {{"Type", "Model"}}), shotBlock("Spread0"), shotBlock("Spread1"),
                   shotBlock("Script"), shotBlock("Physics"), shotBlock("Debris")})});
    const auto shots = buildShots(text);
    ASSERT_EQ(shots->getElements().size(), 1u) << "\"_footer\" is no shot";
    EXPECT_EQ(shots->isReady(), 1);
    const cResourceShotElem* all = shots->findShot("All");
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->getHash(), Vx::hashString("All"));
    EXPECT_EQ(all->getResource(), shots.get());
    EXPECT_EQ(shots->findShot("_footer"), nullptr);
    EXPECT_EQ(shots->findShot(nullptr), nullptr);

    // The expected value is a default block with just the type changed, so operator== does the
    // bulk of the check. The two literal numbers below pin the defaults themselves, which
    // comparing two default blocks could not do.
    cShotDataBasic basic;
    basic.Type = cShotDataBasic::TYPE_VULCAN;
    EXPECT_TRUE(all->getBasic() == basic);
    EXPECT_EQ(all->getBasic().mLife, 60);
    EXPECT_EQ(all->getBasic().mLifeRandom, -1);

    ASSERT_NE(all->getMove(), nullptr);
    EXPECT_EQ(typeid(*all->getMove()), typeid(cShotDataMove));
    // A new move block starts with one sphere, but one read without a "Collisions" key has none.
    // The expected block therefore drops its sphere and then works out its largest radius again,
    // as clearing the list does not refresh it.
    cShotDataMove move;
    move.Collisions.clear();
    move.updateMaxRadius();
    EXPECT_TRUE(*all->getMove() == move);
    EXPECT_EQ(all->getMove()->mLimitSpeed.mMin, -1000.0f);
    EXPECT_EQ(all->getMove()->mFieldHitCount, 1);

    EXPECT_EQ(all->getAttack().mPower, 100) << "the attack block's own defaults";
    EXPECT_STREQ(all->getAttack().getOwnerName(), "All");

    const auto* draw = dynamic_cast<const cShotDataDrawModel*>(all->getDraw());
    ASSERT_NE(draw, nullptr);
    EXPECT_TRUE(*draw == cShotDataDrawModel());
    EXPECT_TRUE(draw->mbPathRelative);
    for (uint32_t i = 0; i < 2; ++i) {
        ASSERT_NE(all->getSpread(i), nullptr);
        // The number goes in at construction because a spread keeps it in mFlag, so slot 1 is
        // compared with a block made as number 1.
        cShotDataSpread spread(nullptr, static_cast<uint8_t>(i));
        EXPECT_TRUE(*all->getSpread(i) == spread) << i;
        EXPECT_EQ(all->getSpread(i)->mAttachAxis, 3);
    }
    EXPECT_EQ(all->getSpread(2), nullptr);
    ASSERT_NE(all->getScript(), nullptr);
    EXPECT_EQ(all->getScript()->mPath, "");
    ASSERT_NE(all->getPhysics(), nullptr);
    EXPECT_TRUE(*all->getPhysics() == cShotDataPhysics());
    EXPECT_EQ(all->getPhysics()->mGravity, -980.0f);
    ASSERT_NE(all->getDebris(), nullptr);
    EXPECT_TRUE(*all->getDebris() == cShotDataDebris());
    EXPECT_EQ(all->getDebris()->mSpawnCount.mMin, 8);
    EXPECT_EQ(all->getDebris()->mSpawnCount.mMax, 12);

    // A shot of the required blocks only has no optional block.
    const auto plain = buildShots(writeShotFile({makeShot("Plain", {})}));
    const cResourceShotElem* p = plain->findShot("Plain");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getDraw(), nullptr);
    EXPECT_EQ(p->getSpread(0), nullptr);
    EXPECT_EQ(p->getScript(), nullptr);
    EXPECT_EQ(p->getPhysics(), nullptr);
    EXPECT_EQ(p->getDebris(), nullptr);
}

TEST_F(cResourceShotTest, KeysAsTheReadersTakeThem) {
    // The shots differ in how their keys are spelled: flag lists, names that are unknown or in the
    // wrong case, one number where two are taken, a hexadecimal number and a value too wide for
    // its field.
    const std::string text = writeShotFile({
        makeShot("Spread1Only", {}, {},
                 {shotBlock("Spread1", {{"DirType", "Aim"}, {"mResourceName", "Kid"}})}),
        makeShot("Flags", {{"Flag", "Pierce,Single"}, {"Type", "Missile"}}),
        makeShot("FlagsComma", {{"Flag", "Pierce,Single,"}, {"Type", "Beam"}}),
        makeShot("FlagsUnknown", {{"Flag", "Pierce,Nope"}, {"Type", "Laser"}}),
        makeShot("FlagsNone", {{"Flag", "Nope"}, {"Type", "Shield"}}),
        makeShot("NoType", {{"mLife", "-1"}}, {{"mLimitSpeed", "5"}, {"mAimAngle", "200"}}),
        makeShot("BadType", {{"Type", "vulcan"}}, {{"mLimitSpeed", "-1000,50"}}),
        makeShot("Hex", {{"mLifeRandom", "0x10"}, {"mHpMax", "-1"}, {"mFxEnd", "5,6,2"}}),
    });
    const auto shots = buildShots(text);
    ASSERT_EQ(shots->getElements().size(), 8u);

    // The slot follows the number in the block's name and not the order in the text, so a lone
    // "Spread1" leaves slot 0 empty.
    const cResourceShotElem* spread = shots->findShot("Spread1Only");
    ASSERT_NE(spread, nullptr);
    EXPECT_EQ(spread->getSpread(0), nullptr);
    ASSERT_NE(spread->getSpread(1), nullptr);
    EXPECT_EQ(spread->getSpread(1)->mFlag, 1) << "the block's number";
    EXPECT_EQ(spread->getSpread(1)->DirType, 4);
    EXPECT_EQ(spread->getSpread(1)->mResourceName, "Kid");

    // Pierce is bit 9 and Single bit 18, together 0x40200. With the bits written out, and not
    // taken from the block's own constants, a moved flag makes the test fail.
    const uint32_t pierceSingle = (1u << 9) | (1u << 18);
    const struct {
        const char* mName;
        uint32_t mFlag;
        uint8_t mType;
        // std::type_info cannot be copied, so the row holds a reference. The object that typeid
        // returns lives until the program ends.
        const std::type_info& mMove;
    } cases[] = {
        {"Flags", pierceSingle, cShotDataBasic::TYPE_MISSILE, typeid(cShotDataMoveMissile)},
        {"FlagsComma", pierceSingle, cShotDataBasic::TYPE_BEAM, typeid(cShotDataMoveBeam)},
        {"FlagsUnknown", 1u << 9, cShotDataBasic::TYPE_LASER, typeid(cShotDataMoveLaser)},
        {"FlagsNone", 0, cShotDataBasic::TYPE_SHIELD, typeid(cShotDataMove)},
        {"NoType", 0, 255, typeid(cShotDataMove)},
        {"BadType", 0, 255, typeid(cShotDataMove)},
    };
    // The type also decides the class of the move block: missile, beam and laser have their own,
    // while shield and 255 use the plain one. A missing type and "vulcan" in lower case both give
    // 255, so case matters in names. In a flag list an unknown name adds no bit and leaves the
    // known ones: "Pierce,Nope" gives 0x200.
    for (const auto& c : cases) {
        const cResourceShotElem* shot = shots->findShot(c.mName);
        ASSERT_NE(shot, nullptr) << c.mName;
        EXPECT_EQ(shot->getBasic().Flag, c.mFlag) << c.mName;
        EXPECT_EQ(shot->getBasic().Type, c.mType) << c.mName;
        EXPECT_EQ(typeid(*shot->getMove()), c.mMove) << c.mName;
    }

    const cResourceShotElem* noType = shots->findShot("NoType");
    EXPECT_EQ(noType->getBasic().mLife, -1);
    EXPECT_EQ(noType->getMove()->mLimitSpeed.mMin, 5.0f) << "one number gives both ends";
    EXPECT_EQ(noType->getMove()->mLimitSpeed.mMax, 5.0f);
    EXPECT_EQ(noType->getMove()->mAimAngle, 200);
    const cResourceShotElem* badType = shots->findShot("BadType");
    EXPECT_EQ(badType->getMove()->mLimitSpeed.mMin, -1000.0f);
    EXPECT_EQ(badType->getMove()->mLimitSpeed.mMax, 50.0f);
    const cResourceShotElem* hex = shots->findShot("Hex");
    // "0x10" is read in base 16, so it gives 16 and not 0 or 10.
    EXPECT_EQ(hex->getBasic().mLifeRandom, 16);
    EXPECT_EQ(hex->getBasic().mHpMax, 255) << "an 8-bit field keeps the low bits";
    // The text gives effect, sound, pool while the struct holds effect, pool, sound, so "5,6,2"
    // becomes {5, 2, 6}.
    EXPECT_TRUE((hex->getBasic().mFxEnd == FX_REF_T{5, 2, 6}));
}

TEST_F(cResourceShotTest, HitSpheresAndDrawBlocks) {
    // The body of a move block with two spheres. The first sets all three keys, the second its
    // radius alone, which must leave its offset and mRadiusAdd at zero.
    const std::string spheres =
        "\t\t\t\"Collisions\":[\n\t\t\t\t{\n\t\t\t\t\t\"mRadius\"\t: \"4\",\n"
        "\t\t\t\t\t\"mOffset\"\t: \"1,2,3\",\n\t\t\t\t\t\"mRadiusAdd\"\t: \"0.5\"\n\t\t\t\t},\n"
        "\t\t\t\t{\n\t\t\t\t\t\"mRadius\"\t: \"7\"\n\t\t\t\t}\n\t\t\t],\n\t\t\t\"_e\":0\n";
    const std::string text = writeShotFile({
        {"Spheres", {shotBlock("Basic"), {"Move", spheres}, shotBlock("Attack")}},
        {"EmptySphere",
         {shotBlock("Basic"), {"Move", "\t\t\t\"Collisions\":[{}],\n\t\t\t\"_e\":0\n"}, shotBlock("Attack")}},
        makeShot("Model", {}, {},
                 {{"Draw",
                   "\t\t\t\"Type\"\t: \"Model\",\n\t\t\t\"mPath\"\t: \"Shot/Ball.zkmdl\",\n"
                   "\t\t\t\"mbPathRelative\"\t: \"0\",\n\t\t\t\"mScale\"\t: \"2,2,2\",\n"
                   "\t\t\t\"mRandomRotate\"\t: \"5\",\n"
                   "\t\t\t\"ColorFade\":[{\"mFadeTime\":\"12\",\"Begin\":[{\"mRim\":\"1,0,0,1\"}],"
                   "\"End\":[{\"mMaterial\":\"0.5,0.5,0.5,1\"}]}],\n\t\t\t\"_e\":0\n"}}),
        makeShot("Rect", {}, {}, {shotBlock("Draw", {{"Type", "Rect"}, {"mPath", "Shot/Ball.zkmdl"}})}),
        makeShot("Laser", {}, {}, {shotBlock("Draw", {{"Type", "Laser"}})}),
        makeShot("Unknown", {}, {}, {shotBlock("Draw", {{"Type", "Sprite"}})}),
    });
    const auto shots = buildShots(text);
    ASSERT_EQ(shots->getElements().size(), 6u);

    const cShotDataMove* move = shots->findShot("Spheres")->getMove();
    ASSERT_EQ(move->Collisions.size(), 2u);
    EXPECT_TRUE((move->Collisions[0] == cShotDataMove::COLLISION_T{4.0f, Vx::Vec3(1, 2, 3), 0.5f}));
    EXPECT_TRUE((move->Collisions[1] == cShotDataMove::COLLISION_T{7.0f, Vx::Vec3(), 0.0f}));
    // The larger radius wins and offsets are not counted: the first sphere's offset is about 3.74
    // long, and 4 + 3.74 would have given more than 7.
    EXPECT_EQ(move->getMaxRadius(), 7.0f);
    const cShotDataMove* empty = shots->findShot("EmptySphere")->getMove();
    // An empty object still makes a sphere, with the default radius of 10. The count is one and
    // not two, so the sphere a new block starts with does not survive the reading.
    ASSERT_EQ(empty->Collisions.size(), 1u);
    EXPECT_TRUE(empty->Collisions[0] == cShotDataMove::COLLISION_T());
    EXPECT_EQ(empty->Collisions[0].mRadius, 10.0f);
    EXPECT_EQ(empty->getMaxRadius(), 10.0f);
    EXPECT_EQ(cShotDataMove().Collisions.size(), 1u) << "a new block holds one sphere before reading";
    EXPECT_EQ(shots->findShot("Rect")->getMove()->Collisions.size(), 0u) << "no \"Collisions\": no sphere";
    EXPECT_EQ(shots->findShot("Rect")->getMove()->getMaxRadius(), 0.0f);

    const auto* model = dynamic_cast<const cShotDataDrawModel*>(shots->findShot("Model")->getDraw());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->Type, cShotDataDraw::TYPE_MODEL);
    EXPECT_EQ(model->mPath, "Shot/Ball.zkmdl");
    EXPECT_FALSE(model->mbPathRelative);
    EXPECT_TRUE(model->mScale == Vx::Vec3(2, 2, 2));
    EXPECT_EQ(model->mRandomRotate, 5);
    // "ColorFade", "Begin" and "End" are each an array around a single object. The rim is set in
    // Begin and the material in End, so a mix-up of the two sets would show here.
    EXPECT_EQ(model->ColorFade.mFadeTime, 12.0f);
    EXPECT_EQ(model->ColorFade.mBegin.mRim.r, 1.0f);
    EXPECT_EQ(model->ColorFade.mEnd.mMaterial.g, 0.5f);
    EXPECT_EQ(model->ColorFade.mEnd.mOutline.a, 1.0f) << "absent colours keep their start values";

    // Of the types tried here only the model has a draw class of its own. The others give the base
    // block, with 255 for an unknown name, and the Rect shot's mPath goes unread.
    const struct {
        const char* mName;
        uint8_t mType;
    } plain[] = {{"Rect", 0}, {"Laser", 2}, {"Unknown", 255}};
    for (const auto& c : plain) {
        const cShotDataDraw* draw = shots->findShot(c.mName)->getDraw();
        ASSERT_NE(draw, nullptr) << c.mName;
        EXPECT_EQ(typeid(*draw), typeid(cShotDataDraw)) << c.mName << ": only the type is read";
        EXPECT_EQ(draw->Type, c.mType) << c.mName;
    }
}

TEST_F(cResourceShotTest, MissingBlocksAndWrongShapesDropOnlyThatShot) {
    // mShot is pasted in after a good shot, and mLine is a part of the log text it must cause.
    // Some rows leave out a required block, the others put the wrong kind of value where an array
    // or object is expected.
    const struct {
        const char* mWhat;
        std::string mShot;
        const char* mLine;
    } cases[] = {
        {"no Basic", "\"Bad\":[{\"Move\":[{}],\"Attack\":[{}]}]", "cResourceShotElem: 基礎情報が無い"},
        {"no Move", "\"Bad\":[{\"Basic\":[{}],\"Attack\":[{}]}]", "cResourceShotElem: 移動情報が無い"},
        {"no Attack", "\"Bad\":[{\"Basic\":[{}],\"Move\":[{}]}]", "cResourceShotElem: 攻撃情報が無い"},
        {"Move not an array", "\"Bad\":[{\"Basic\":[{}],\"Move\":{},\"Attack\":[{}]}]",
         "Bad : \"type mismatch!"},
        {"Basic empty", "\"Bad\":[{\"Basic\":[],\"Move\":[{}],\"Attack\":[{}]}]", "Bad : type mismatch"},
        {"sphere not an object", "\"Bad\":[{\"Basic\":[{}],\"Move\":[{\"Collisions\":[1]}],\"Attack\":[{}]}]",
         "type mismatch"},
        {"Draw of numbers", "\"Bad\":[{\"Basic\":[{}],\"Move\":[{}],\"Attack\":[{}],\"Draw\":[1]}]",
         "type mismatch"},
        {"ColorFade set not an array",
         "\"Bad\":[{\"Basic\":[{}],\"Move\":[{}],\"Attack\":[{}],\"Draw\":[{\"Type\":\"Model\","
         "\"ColorFade\":[{\"Begin\":{}}]}]}]",
         "type mismatch"},
        {"shot not an array", "\"Bad\":{\"Basic\":[{}]}", "Bad : type mismatch"},
    };
    for (const auto& c : cases) {
        // The good shot sets a life of 5 because the default is 60: finding 5 shows that its own
        // keys were read in spite of its neighbour.
        const std::string text =
            "{\"Good\":[{\"Basic\":[{\"mLife\":\"5\"}],\"Move\":[{}],\"Attack\":[{}]}]," + c.mShot + "}";
        std::string logged;
        const auto shots = buildLogged(text, logged);
        EXPECT_NE(logged.find(c.mLine), std::string::npos) << c.mWhat << "\n" << logged;
        ASSERT_EQ(shots->getElements().size(), 1u) << c.mWhat;
        EXPECT_EQ(shots->findShot("Bad"), nullptr) << c.mWhat;
        ASSERT_NE(shots->findShot("Good"), nullptr) << c.mWhat;
        EXPECT_EQ(shots->findShot("Good")->getBasic().mLife, 5) << c.mWhat;
    }
}

TEST_F(cResourceShotTest, BrokenFilesGiveAnEmptyResource) {
    const struct {
        const char* mWhat;
        std::string mText;
        const char* mLine;
    } cases[] = {
        {"syntax error", "{\"A\":[{\"Basic\":[{}]\n,,}",
         "cResourceShot: Jsonパースエラー : syntax error at line 2"},
        {"root an array", "[1,2]", "cResourceShot: Param/Bg/Shot.shot : type mismatch"},
        {"root a number", "7", "Param/Bg/Shot.shot"},
    };
    for (const auto& c : cases) {
        std::string logged;
        const auto shots = buildLogged(c.mText, logged);
        EXPECT_NE(logged.find(c.mLine), std::string::npos) << c.mWhat << "\n" << logged;
        EXPECT_TRUE(shots->getElements().empty()) << c.mWhat;
        // Ready means that loading is over, not that a shot was found, so a file that failed
        // counts as ready too.
        EXPECT_EQ(shots->isReady(), 1) << c.mWhat;
    }
    const cResourceShot none(nullptr, 0, Vx::cPath("Param/Bg/Shot.shot"));
    EXPECT_TRUE(none.getElements().empty());
}

}  // namespace
