/*
 * Checks the growing step, which lasts until the crop ripens. `update` looks for the nearest duck
 * in the field, and `pullWeed` takes the weed she targets out of its plant list, lowers its
 * population, pays experience and throws a piece of its model if there is one. Both need the paddy
 * she works in: with none set, no duck is found and no weed is pulled. Once the crop is ripe, the
 * evaluation clears the weeds, opens the harvest and may post a notice.
 */
#include "farming/cSoilworkIkusei.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SeedlingFixture.h"
#include "game/combat/PhysicsTestSupport.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

// A live growing step; the heroine (weeding, normal state) at the field's centre.
class SoilworkIkuseiTest : public SeedlingFixture {
protected:
    void SetUp() override {
        SeedlingFixture::SetUp();
        tanbo().clearSoilworks();
        // The field holds the step and `mStep` only borrows it: the pointer is no longer valid
        // once the steps are cleared or a frame has evaluated this one.
        mStep = static_cast<cSoilworkIkusei*>(tanbo().addSoilwork(iSoilwork::TYPE_IKUSEI));
        mHeroine.mAct = 4;
    }
    // A character of a species standing at a world point, in one of the three teams.
    tCharacter& addCharacter(const char* species, const Vec3& at, size_t team) {
        // The team is given the character's address, so the characters are held by `unique_ptr`:
        // they stay where they are when the vector grows.
        mOthers.push_back(std::make_unique<tCharacter>());
        tCharacter& character = *mOthers.back();
        character.mNameHash = Vx::hashString(species);
        character.setPosition(at);
        mCharacters->getTeam(team).add(&character);
        return character;
    }
    cSpecTanboLiveWeed& weed(uint8_t kind) { return *static_cast<cSpecTanboLiveWeed*>(soil().getLive(kind)); }
    void growWeed(uint8_t kind, size_t plants, double amount) {
        weed(kind).Plants.assign(plants, cSpecTanboLiveWeed::PLANT_T{});
        weed(kind).mPopulation = amount;
    }

    cSoilworkIkusei* mStep = nullptr;
    std::vector<std::unique_ptr<tCharacter>> mOthers;
};

TEST_F(SoilworkIkuseiTest, TheNearestDuckInTheField) {
    mStep->update();
    // NaN stands for no duck, since 0 would read as a duck right beside her. It compares unequal
    // even to itself, hence `isnan` and not an equality check.
    EXPECT_TRUE(std::isnan(mStep->mNearestDuck)) << "no duck";

    addCharacter("Kamo", {0.0f, 0.0f, 800.0f}, 1);  // outside the field
    addCharacter("Wood", {0.0f, 0.0f, 20.0f}, 1);   // no duck
    mStep->update();
    EXPECT_TRUE(std::isnan(mStep->mNearestDuck)) << "none inside the field";

    addCharacter("Kamo", {300.0f, 0.0f, 400.0f}, 2);
    // The two ducks are 500 away at (300, 400) and 200 away at (-120, 160), so the second one
    // wins. They stand in different teams, and neither is in the team of the duck outside the
    // field.
    addCharacter("Kamo", {-120.0f, 0.0f, 160.0f}, 0);
    mStep->update();
    EXPECT_FLOAT_EQ(mStep->mNearestDuck, 200.0f);

    // Only while she tends the field as the farming heroine.
    for (const auto& [act, mode] : std::vector<std::pair<uint8_t, uint8_t>>{{3, 1}, {4, 2}}) {
        // Either pair breaks just one condition: act 3 in player mode 1, then act 4 in player mode
        // 2.
        mHeroine.mAct = act;
        mHeroine.mPlayerMode = mode;
        mStep->update();
        EXPECT_TRUE(std::isnan(mStep->mNearestDuck)) << int(act) << " " << int(mode);
    }
    mHeroine.mPlayerMode = 1;
    mHeroine.mAct = 4;
    mHeroine.mPaddy = nullptr;
    mStep->update();
    EXPECT_TRUE(std::isnan(mStep->mNearestDuck)) << "no field";
}

TEST_F(SoilworkIkuseiTest, PullingAWeedThinsItsPopulation) {
    const uint8_t konagi = iSpecTanboLive::KIND_KONAGI;
    // One plant of 16 at population 1.0 takes 1 / 16 = 0.0625 away and leaves 0.9375. The
    // population stops at 0, and a pull at 0 still removes the plant and pays the 24 points. Plant
    // 5 in a list of 5 is one past its end. An index or kind out of range, or an insect, changes
    // nothing and pays nothing.
    const struct {
        const char* mName;
        int8_t mKind;
        int16_t mPlant;
        size_t mPlants;
        double mAmount;
        double mAfter;
        size_t mPlantsAfter;
        float mXp;
    } cases[] = {
        {"one of 16 at 1", konagi, 3, 16, 1.0, 0.9375, 15, 24.0f},
        {"already gone", konagi, 0, 2, 0.0, 0.0, 1, 24.0f},
        {"last plant", konagi, 0, 1, 0.05, 0.0, 0, 24.0f},
        {"plant out of the list", konagi, 5, 5, 0.5, 0.5, 5, 0.0f},
        {"no plant", konagi, -1, 5, 0.5, 0.5, 5, 0.0f},
        {"no population", -1, 0, 5, 0.5, 0.5, 5, 0.0f},
        {"past the twelve", 12, 0, 5, 0.5, 0.5, 5, 0.0f},
        {"an insect", iSpecTanboLive::KIND_UNKA, 0, 5, 0.5, 0.5, 5, 0.0f},
    };
    for (const auto& c : cases) {
        growWeed(konagi, c.mPlants, c.mAmount);
        if (c.mKind == iSpecTanboLive::KIND_UNKA) soil().getLive(c.mKind)->mPopulation = c.mAmount;
        mHeroine.mTargetWeedKind = c.mKind;
        mHeroine.mTargetWeed = c.mPlant;
        const float xp = tanbo().SoilworkXp[cSoilworkIkusei::kXpCategory];
        mStep->pullWeed();
        const double after =
            c.mKind == iSpecTanboLive::KIND_UNKA ? soil().getPopulation(c.mKind) : weed(konagi).mPopulation;
        EXPECT_DOUBLE_EQ(after, c.mAfter) << c.mName;
        EXPECT_EQ(weed(konagi).Plants.size(), c.mPlantsAfter) << c.mName;
        EXPECT_FLOAT_EQ(tanbo().SoilworkXp[cSoilworkIkusei::kXpCategory] - xp, c.mXp) << c.mName;
    }
    // Not the farming heroine, or away from her field: nothing.
    growWeed(konagi, 16, 1.0);
    mHeroine.mTargetWeedKind = konagi;
    mHeroine.mTargetWeed = 0;
    mHeroine.mPaddy = nullptr;
    mStep->pullWeed();
    EXPECT_EQ(weed(konagi).Plants.size(), 16u);
}

TEST_F(SoilworkIkuseiTest, APulledWeedIsThrownAsAPieceOfItsModel) {
    Vx::cRandomPool random{1, 12345};
    Vx::sTask tasks(1);
    ::sPhysics physics;
    physics.rebuildWorld();
    const std::vector<uint8_t> bytes = pieceModelBytes();
    resident("Model/Konagi.zkmdl", std::string(bytes.begin(), bytes.end()));
    const uint8_t konagi = iSpecTanboLive::KIND_KONAGI;
    growWeed(konagi, 4, 1.0);
    mHeroine.mTargetWeedKind = konagi;
    mHeroine.mTargetWeed = 0;
    mHeroine.setPosition({100.0f, 0.0f, 50.0f});

    mStep->pullWeed();
    EXPECT_TRUE(physics.getObjects().empty()) << "the stage has no model for the weed";
    EXPECT_EQ(weed(konagi).Plants.size(), 3u) << "pulled all the same";

    // The table starts at the first weed kind, hence the offset. The path has a leading slash that
    // the name of the resident file lacks; both lead to the same model.
    paddy()->mWeedModels[konagi - tTanbo::kFirstWeedKind] = "/Model/Konagi.zkmdl";
    mStep->pullWeed();
    ASSERT_EQ(physics.getObjects().size(), 1u);
    tPhysicsObject* thrown = physics.getObjects()[0];
    ASSERT_EQ(thrown->getPieceCount(), 1u);
    const btRigidBody* body = thrown->getPieces()[0]->mpBody;
    ASSERT_NE(body, nullptr);
    const btVector3& from = body->getWorldTransform().getOrigin();
    EXPECT_FLOAT_EQ(from.x(), 100.0f) << "from her hands";
    EXPECT_FLOAT_EQ(from.y(), cSoilworkIkusei::kWeedHeight);
    EXPECT_FLOAT_EQ(from.z(), 50.0f);
    EXPECT_GT(body->getLinearVelocity().length(), 0.0f) << "tossed";
    EXPECT_EQ(weed(konagi).Plants.size(), 2u);

    // A kind whose model is missing from the data logs and throws nothing; the pull still counts.
    const uint8_t kuroguwai = iSpecTanboLive::KIND_KUROGUWAI;
    growWeed(kuroguwai, 4, 1.0);
    paddy()->mWeedModels[kuroguwai - tTanbo::kFirstWeedKind] = "/Model/Missing.zkmdl";
    mHeroine.mTargetWeedKind = kuroguwai;
    mStep->pullWeed();
    // Checked together with the piece count of the first object, as a new piece could show up
    // either as another object or as a further piece of the one already thrown.
    EXPECT_EQ(physics.getObjects().size(), 1u);
    EXPECT_EQ(thrown->getPieceCount(), 1u);
    EXPECT_EQ(weed(kuroguwai).Plants.size(), 3u);
    tasks.killAll();
}

TEST_F(SoilworkIkuseiTest, TheStepEndsWhenTheCropRipensAndOpensTheHarvest) {
    cSpecTanboIneGrow& crop = soil().getIneGrow();
    crop.mPhase = cSpecTanboIneGrow::PHASE_SYUSSUI;
    EXPECT_FALSE(mStep->isFinished());
    crop.mPhase = cSpecTanboIneGrow::PHASE_SEIJYUKU;
    EXPECT_TRUE(mStep->isFinished());
    mStep->mbScriptFlag = true;
    mStep->resetFlag();
    EXPECT_FALSE(mStep->mbScriptFlag);

    growWeed(iSpecTanboLive::KIND_TAINUBIE, 4, 0.25);
    soil().getLive(iSpecTanboLive::KIND_AOMIDORO)->mPopulation = 0.5;
    soil().getLive(iSpecTanboLive::KIND_UNKA)->mPopulation = 0.5;
    mWorld.mGameClockTime = 10.0f;
    // The ripe phase makes this frame evaluate the step and remove it, so `mStep` must not be used
    // from here on.
    frame();
    EXPECT_EQ(tanbo().getSoilwork(iSoilwork::TYPE_IKUSEI), nullptr);
    EXPECT_NE(tanbo().getSoilwork(iSoilwork::TYPE_SYUKAKU), nullptr);
    // Kinds from `kFirstWeed` up lose both their plants and their population; the insect checked
    // after the loop lies outside this range and keeps its amount.
    for (uint8_t kind = iSpecTanboLive::kFirstWeed; kind < iSpecTanboLive::KIND_COUNT; ++kind) {
        EXPECT_EQ(soil().getPopulation(kind), 0.0) << int(kind);
        EXPECT_TRUE(weed(kind).Plants.empty()) << int(kind);
    }
    EXPECT_EQ(soil().getPopulation(iSpecTanboLive::KIND_UNKA), 0.5) << "insects stay";
    EXPECT_EQ(mWorld.mSystemMessages, (std::vector<std::string>{"BeginNotice_Syukaku"}));

    // With the notices off, or before the game clock has run, no notice.
    for (const auto& [mute, clock] : std::vector<std::pair<bool, float>>{{true, 10.0f}, {false, 1.0f}}) {
        tanbo().clearSoilworks();
        auto* step = static_cast<cSoilworkIkusei*>(tanbo().addSoilwork(iSoilwork::TYPE_IKUSEI));
        tanbo().mbNoticeMute = mute;
        mWorld.mGameClockTime = clock;
        mWorld.mSystemMessages.clear();
        // Called directly, so the evaluation needs no frame. The muted row has a clock of 10,
        // which let the notice through above, and the other row has notices on but a clock of 1,
        // so either row tests one condition by itself.
        step->evaluate();
        EXPECT_TRUE(mWorld.mSystemMessages.empty()) << mute << " " << clock;
    }
}

}  // namespace
}  // namespace yoha::test
