/*
 * Exercises background objects of a stage from end to end: reading them from JSON, writing them
 * back, deciding whether they are active and drawn, building their matrix and evaluating their
 * flag checkers. The fixture loads one stage at noon with a few event flags and two stage flags,
 * and tests that need an object build a box on that stage from a short string of JSON members.
 * State, attributes and flags have to be in place before update() runs, because the active and
 * visible bits are read only after it. Results are compared with fields, with the written text, or
 * with what was logged since the last mark or logger restart.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/stage/StageLoadFixture.h"
#include "game/stage/StageTestSupport.h"

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "event/cEventObject.h"
#include "event/iEventComponent.h"
#include "flow/sAction.h"
#include "items/cSpecDb.h"
#include "math/Quaternion.h"
#include "stage/cBgObjectBox.h"
#include "stage/cBoFlagChecker.h"
#include "stage/iBoMaterial.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "village/cSpecNpc.h"

namespace yoha::test {
namespace {

using tools::StageJson;
using tools::toObject;
using Vx::Vec3;

// A parse error fails the test without stopping it and prints the text. Text that parses to
// something other than an object yields an empty object, because get() may only be called for the
// type the value really holds.
picojson::object parseObject(const std::string& text) {
    picojson::value value;
    std::string error;
    Vx::jsonParse(value, text.data(), text.data() + text.size(), &error);
    EXPECT_TRUE(error.empty()) << error << "\n" << text;
    return value.is<picojson::object>() ? value.get<picojson::object>() : picojson::object{};
}

// A component that runs once per saved game.
class OnceComponent : public iEventComponent {
public:
    using iEventComponent::iEventComponent;
    // No test here clones an object that carries this component, so a null clone is enough.
    std::unique_ptr<iEventComponent> clone() const override { return nullptr; }
    uint8_t getType() const override { return TYPE_FX; }
    // Makes the owning object look up the event's hash among the saved onces.
    bool usesGlobalOnce() const override { return true; }
};

class iBgObjectTest : public StageLoadFixture {
protected:
    void SetUp() override {
        StageLoadFixture::SetUp();
        setFlags(
            {"FlagA,bool,0,1,-", "FlagB,bool,0,1,-", "Home_Level,s32,0,2,-", "699_Repair_Kaji,bool,0,1,-"});
        tools::StageDefineDesc desc;
        // Two stage flags that checkers reach through their Bg lists: Lit starts set and Dark
        // starts clear.
        desc.mMore = {
            {"EventFlag", StageJson::list({StageJson::object({{"Lit", "1"}, {"Dark", "0"}}, true)})}};
        mStage = loaded(makeStage(desc));
        setHour(12.0f);
    }
    // The stage is a member of this class, so without the reset it would live on until the
    // destructor, after the base TearDown has already run.
    void TearDown() override {
        mStage.reset();
        StageLoadFixture::TearDown();
    }
    // Day from 6 to 18: the sun above the horizon.
    void setHour(float hour) {
        // Time and sun are written together so that code asking for either one gets the same
        // answer. The upper bound is exclusive: 6.0 gives a sun of 1, 18.0 gives -1.
        cSpecDate& date = *mSpec->getDate();
        date.mDate.mTime = hour;
        date.mSunDirection.y = hour >= 6.0f && hour < 18.0f ? 1.0f : -1.0f;
    }
    void setEventFlag(const char* name, bool value) { mSpec->getEvent()->setFlagByName(name, value); }
    // A box of the stage read from the element's members.
    std::unique_ptr<iBgObject> read(const std::string& members) {
        // The caller owns the result and has to call update() on it. It must also be destroyed
        // before the stage it was created on, whose registration lists it leaves when it dies.
        auto object = iBgObject::create(*mStage, iBgObject::KIND_BOX);
        // An empty string becomes {} and so gives an object of defaults. The last argument is the
        // source name that shows up in log messages as "(test)".
        object->readJson(parseObject("{" + members + "}"), {}, "test");
        // Builds the matrix straight away, since TransformOrders reads mMatrix without calling
        // update().
        object->updateTransform();
        return object;
    }
    std::string written(iBgObject& object) {
        std::string out;
        object.writeJson(out, {});
        return out;
    }

    std::unique_ptr<tBg> mStage;
};

// The same text serves as input and as expected output, so its key order, tabs and quoting are
// those of the writer. The numbers are already rounded the way the writer rounds them; otherwise
// the round trip would change them.
TEST_F(iBgObjectTest, EveryCommonKeyAndTheCheckersComeBackByteForByte) {
    // The "_e":0 member closes each checker because every real member ends in a comma. Parameters
    // 1 and 2 are not given and must stay out of the output, while 0 and 3 keep their indexes.
    const std::string text =
        "\t\t\t\"FlagCheckers\":[\n"
        "\t\t\t\t{\n"
        "\t\t\t\t\t\"EventOnAny\"\t: \"FlagA,FlagB\",\n"
        "\t\t\t\t\t\"BgOffAll\"\t: \"Lit\",\n"
        "\t\t\t\t\t\"ExType\"\t: \"HomeLevel\",\n"
        "\t\t\t\t\t\"mExParamI[0]\"\t: \"2\",\n"
        "\t\t\t\t\t\"mExParamI[3]\"\t: \"-7\",\n"
        "\t\t\t\t\t\"_e\":0\n"
        "\t\t\t\t},\n"
        "\t\t\t\t{\n"
        "\t\t\t\t\t\"ExFlag\"\t: \"Day,Daily,\",\n"
        "\t\t\t\t\t\"_e\":0\n"
        "\t\t\t\t}\n"
        "\t\t\t],\n"
        "\t\t\t\"Layer\"\t: \"Near\",\n"
        "\t\t\t\"BgMaterial\"\t: \"Stone\",\n"
        "\t\t\t\"mCollisionType\"\t: \"1\",\n"
        "\t\t\t\"mName\"\t: \"Gate\",\n"
        "\t\t\t\"mPos\"\t: \"1,-3,4\",\n"
        "\t\t\t\"mRot\"\t: \"0,12.3,0\",\n"
        "\t\t\t\"mScale\"\t: \"2,1,1\",\n"
        "\t\t\t\"Attribute\"\t: \"ThroughShot,ScrollLimitL,\",\n"
        "\t\t\t\"mId\"\t: \"7\",\n"
        "\t\t\t\"Type\"\t: \"Box\"\n";
    // createFromJson picks the kind from "Type", whereas read() below fixes it to a box before
    // reading.
    auto object = iBgObject::createFromJson(*mStage, parseObject("{\n" + text + "\t\t}\n"), {}, "test");
    ASSERT_NE(object, nullptr);
    // The index comes from the "mId" text.
    EXPECT_EQ(object->mIndex, 7);
    EXPECT_EQ(object->mLayer, iBgObject::LAYER_NEAR);
    EXPECT_EQ(object->getBgMaterial(), iBgObject::BGMAT_STONE);
    ASSERT_EQ(object->mFlagCheckers.size(), 2u);
    // Group 0, list 0 is EventOnAny. Names are kept as hashes in the order they were written, so
    // writing them back depends on finding each name again from its hash.
    const auto& lists = object->mFlagCheckers[0]->mLists;
    EXPECT_EQ(lists[0][0], (std::vector<uint32_t>{Vx::hashString("FlagA"), Vx::hashString("FlagB")}));
    EXPECT_EQ(mStage->getRegistration(5).size(), 1u) << "ThroughShot joins list 5";
    EXPECT_EQ(mStage->getRegistration(0).size(), 1u) << "named objects join list 0";
    EXPECT_EQ(written(*object), text);
    // The lists belong to the stage, so an object that did not remove itself would leave a
    // dangling entry behind.
    object.reset();
    EXPECT_TRUE(mStage->getRegistration(5).empty()) << "a destroyed object leaves its lists";
}

// Writing rounds positions to whole numbers and angles to one decimal: 1.4 becomes 1, -2.6 becomes
// -3, 3.5 becomes 4 and 12.34 becomes 12.3. Rounding is stored in the object too, so writeJson is
// not a read-only call.
TEST_F(iBgObjectTest, WritingRoundsPlacementAndOmitsDefaults) {
    auto moved = read(R"("mPos":"1.4,-2.6,3.5","mRot":"12.34,0,0")");
    const std::string out = written(*moved);
    EXPECT_NE(out.find("\"mPos\"\t: \"1,-3,4\","), std::string::npos) << out;
    EXPECT_NE(out.find("\"mRot\"\t: \"12.3,0,0\","), std::string::npos) << out;
    EXPECT_EQ(moved->mPosition.z, 4.0f) << "the object keeps the written values";

    struct Case {
        const char* members;
        const char* expected;  // everything before "mId"
    };
    // Members that equal the defaults vanish, and so do names the reader does not know, an empty
    // checker and an event with nothing but a hash and an id. NoHook_System is dropped from the
    // attribute list while Hide beside it survives.
    const Case cases[] = {
        {"", ""},
        {R"("Layer":"Action","BgMaterial":"Unknown","mScale":"1,1,1","mCollisionType":"0")", ""},
        {R"("Attribute":"NoHook_System")", ""},
        {R"("Attribute":"NoHook_System,Hide")", "\t\t\t\"Attribute\"\t: \"Hide,\",\n"},
        {R"("Layer":"action")", ""},
        {R"("BgMaterial":"Gravel")", ""},
        {R"("FlagCheckers":[{}])", ""},
        {R"("Event":[{"mHash":"0x10","mId":"3"}])", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        auto object = read(c.members);
        // With no "mId" given the index is 0, and these two keys are written even when everything
        // else is left out.
        EXPECT_EQ(written(*object),
                  std::string(c.expected) + "\t\t\t\"mId\"\t: \"0\",\n\t\t\t\"Type\"\t: \"Box\"\n");
    }
    // Layer names are case sensitive: "Action" is known, "action" is not.
    EXPECT_EQ(read(R"("Layer":"action")")->mLayer, iBgObject::LAYER_UNKNOWN);
    auto gravel = read(R"("BgMaterial":"Gravel")");
    // The field keeps a code of its own for an unknown name, and only the getter turns it into
    // BGMAT_UNKNOWN. Code that indexes by material therefore has to go through the getter.
    EXPECT_EQ(gravel->mBgMaterial, iBgObject::BGMAT_UNKNOWN_CODE);
    EXPECT_EQ(gravel->getBgMaterial(), iBgObject::BGMAT_UNKNOWN) << "footing never indexes with 255";
}

// One bad element must not stop the rest of the stage from loading, and wrong JSON shapes inside
// an element must not stop that element.
TEST_F(iBgObjectTest, CreationErrorsAreLoggedAndSkipped) {
    // Of the four elements, the first has no Type, the second an unknown one and the third a list
    // where a text belongs. Only the last can become an object.
    writeBgObjects(StageJson::object({}), {toObject({{"mName", "NoType"}}), toObject({{"Type", "Cloud"}}),
                                           StageJson::object({{"Type", StageJson::list({})}}),
                                           toObject({{"Type", "Box"}, {"mName", "Kept"}})});
    // Marked before loading, so that the log read below holds what this load wrote.
    mark();
    std::unique_ptr<tBg> stage = loaded(makeStage());
    const std::string log = logSinceMark();
    EXPECT_TRUE(contains(log, "iBgObject::create: Type code not found"));
    EXPECT_TRUE(contains(log, "iBgObject::create: Unknwon type code : Cloud"));
    EXPECT_TRUE(contains(log, "tBg::applyBgObjectFromJson: Object create failed. Index:0"));
    // An ASSERT, because the lines below index element 0.
    ASSERT_EQ(stage->getObjects().size(), 1u);
    EXPECT_EQ(stage->getObjects()[0]->getName(), "Kept");
    EXPECT_EQ(stage->getObjects()[0]->mIndex, 0) << "the skipped elements take no index";
    EXPECT_EQ(stage->getObjects()[0]->getType(), iBgObject::KIND_BOX);

    restartLogger();
    EXPECT_EQ(iBgObject::create(*stage, 7), nullptr);
    EXPECT_TRUE(contains(logSinceMark(), "iBgObject::create: Unknown type : 7"));
    // Bounded by KIND_COUNT, so a new kind is covered without touching the test. Its number has to
    // agree with its place in kKindNames and survive clone().
    for (uint8_t kind = 0; kind < iBgObject::KIND_COUNT; ++kind) {
        auto made = iBgObject::create(*stage, kind);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getType(), kind);
        EXPECT_STREQ(made->getTypeName(), iBgObject::kKindNames[kind]);
        EXPECT_EQ(made->clone()->getType(), kind);
    }

    restartLogger();
    // Each member has the wrong shape: an object for an array, a text for an array and an array
    // for a text. All three are logged with the source name, and the object comes back without
    // checkers or event.
    auto shaped = read(R"("FlagCheckers":{"EventOnAny":"FlagA"},"Event":"x","mPos":["1"])");
    const std::string shapeLog = logSinceMark();
    EXPECT_TRUE(contains(shapeLog, "FlagCheckers is not an array (test)")) << shapeLog;
    EXPECT_TRUE(contains(shapeLog, "Event is not an array (test)")) << shapeLog;
    EXPECT_TRUE(contains(shapeLog, "mPos is not a text (test)")) << shapeLog;
    EXPECT_TRUE(shaped->mFlagCheckers.empty());
    EXPECT_EQ(shaped->mpEventObject, nullptr);
}

// Activity and drawing are separate answers: a hidden object stays active but is not drawn, while
// an inactive one is not drawn either.
TEST_F(iBgObjectTest, ActivityAndDrawing) {
    struct Case {
        const char* name;
        const char* members;
        uint32_t state;
        float hour;
        bool material;
        bool active;
        bool drawn;
        uint8_t group;
    };
    // Forced on wins over forced off and over failing checkers. Among several checkers one pass is
    // enough: FlagB is clear and fails, Lit is set and passes, so the object is active. Day and
    // Night as attributes must both hold, so together they switch the object off at every hour. On
    // the Event layer a box is drawn only once it has a material.
    const Case cases[] = {
        {"plain", "", 0, 12, false, true, true, 1},
        {"forced on beats forced off", "", iBgObject::STATE_FORCED_OFF | iBgObject::STATE_FORCED_ON, 12,
         false, true, true, 1},
        {"forced off", "", iBgObject::STATE_FORCED_OFF, 12, false, false, false, 1},
        {"one of two checkers passes", R"("FlagCheckers":[{"EventOnAny":"FlagB"},{"BgOnAll":"Lit"}])", 0, 12,
         false, true, true, 1},
        {"no checker passes", R"("FlagCheckers":[{"EventOnAny":"FlagB"},{"BgOnAll":"Dark"}])", 0, 12, false,
         false, false, 1},
        {"forced on beats failing checkers", R"("FlagCheckers":[{"BgOnAll":"Dark"}])",
         iBgObject::STATE_FORCED_ON, 12, false, true, true, 1},
        {"Day at night", R"("Attribute":"Day")", 0, 1, false, false, false, 1},
        {"Night at night", R"("Attribute":"Night")", 0, 1, false, true, true, 1},
        {"Day and Night", R"("Attribute":"Day,Night")", 0, 12, false, false, false, 1},
        {"Day and Night at night", R"("Attribute":"Day,Night")", 0, 1, false, false, false, 1},
        {"Hide", R"("Attribute":"Hide")", 0, 12, false, true, false, 1},
        {"hidden at run time", "", iBgObject::STATE_HIDDEN, 12, false, true, false, 1},
        {"Event layer", R"("Layer":"Event")", 0, 12, false, true, false, 2},
        {"Event layer with a material", R"("Layer":"Event")", 0, 12, true, true, true, 2},
        {"skydome", R"("Layer":"Skydome")", 0, 12, false, true, true, 0},
        {"unknown layer", R"("Layer":"Sky")", 0, 12, false, true, true, 1},
        {"DrawUnitEffect", R"("Layer":"Near","Attribute":"DrawUnitEffect")", 0, 12, false, true, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setHour(c.hour);
        auto object = read(c.members);
        if (c.material) object->mpMaterial = std::make_unique<cBoMaterialConstant>();
        // Set before update(), which works out the active and visible bits from these states.
        object->setState(c.state);
        object->update();
        EXPECT_EQ(object->isActive(), c.active);
        EXPECT_EQ(object->hasState(iBgObject::STATE_ACTIVE), c.active);
        EXPECT_EQ(object->hasState(iBgObject::STATE_VISIBLE), c.drawn);
        EXPECT_EQ(object->isDrawnIn(0xFFFFFFFFu), c.drawn);
        EXPECT_EQ(object->getDrawGroup(), c.group);
        // The argument is a mask with one bit per draw group, so group 2 is asked for with 1 << 2.
        EXPECT_EQ(object->isDrawnIn(1u << c.group), c.drawn);
        // The remaining bits of the four groups 0 to 3: for group 1 the mask is 0xD.
        EXPECT_FALSE(object->isDrawnIn(~(1u << c.group) & 0xFu)) << "other groups";
    }
}

// The once table is consulted on the first update only, so an event finished while its object
// already exists does not make that object disappear.
TEST_F(iBgObjectTest, AOnceOnlyEventForcesTheObjectOffAtItsFirstUpdate) {
    for (const bool done : {false, true}) {
        SCOPED_TRACE(done);
        auto object = read("");
        // A new object for each pass, since whether the first update has happened is remembered
        // per object.
        object->mpEventObject = std::make_unique<cEventBox>(object.get(), cEventObject::OWNER_BG);
        object->mpEventObject->mHash = 0x1234;
        object->mpEventObject->addComponent(std::make_unique<OnceComponent>(object->mpEventObject.get()));
        // The entry is found by the event's mHash. It is written in both passes because the first
        // one leaves it at 1.
        mSpec->getEvent()->mOnces[0x1234].mValue = done ? 1 : 0;
        object->update();
        EXPECT_EQ(object->isForcedOff(), done);
        // In the pass that began with 0, the once is now done, yet the object has to stay on.
        mSpec->getEvent()->mOnces[0x1234].mValue = 1;
        object->update();
        EXPECT_EQ(object->isForcedOff(), done) << "only the first update asks";
    }
}

// Checks the object's matrix in two independent ways, against the quaternion built from the Euler
// angles and against three single-axis rotations multiplied by hand.
TEST_F(iBgObjectTest, TransformOrders) {
    const Vec3 angles(30, 45, 60);
    auto turned = read(R"("mRot":"30,45,60","mPos":"5,6,7","mScale":"2,1,1")");
    // Degrees to radians, pi / 180. The object holds degrees, the math functions used here take
    // radians.
    const float k = 0.017453292f;
    Vx::Matrix expected;
    expected.scaleAxes(Vec3(2, 1, 1));
    expected = expected * Vx::Quaternion::toMatrix(Vx::Quaternion::fromEuler(angles * k));
    // Z, then X, then Y, written out.
    const Vx::Matrix rz = Vx::Matrix::fromAxisAngle(Vec3(0, 0, 1), 60 * k);
    const Vx::Matrix rx = Vx::Matrix::fromAxisAngle(Vec3(1, 0, 0), 30 * k);
    const Vx::Matrix ry = Vx::Matrix::fromAxisAngle(Vec3(0, 1, 0), 45 * k);
    Vx::Matrix zxy;
    zxy.scaleAxes(Vec3(2, 1, 1));
    // Products apply from left to right: the scale comes first, along the box's own axes, and then
    // the turns.
    zxy = zxy * rz * rx * ry;
    const Vx::Vec4* rows[3] = {&turned->mMatrix.r0, &turned->mMatrix.r1, &turned->mMatrix.r2};
    const Vx::Vec4* want[3] = {&expected.r0, &expected.r1, &expected.r2};
    const Vx::Vec4* byAxes[3] = {&zxy.r0, &zxy.r1, &zxy.r2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(rows[i]->x, want[i]->x, 1e-5f);
        EXPECT_NEAR(rows[i]->y, want[i]->y, 1e-5f);
        EXPECT_NEAR(rows[i]->z, want[i]->z, 1e-5f);
        EXPECT_NEAR(rows[i]->x, byAxes[i]->x, 1e-5f);
        EXPECT_NEAR(rows[i]->z, byAxes[i]->z, 1e-5f);
    }
    // The position is neither scaled nor turned: x stays 5 although the x scale is 2.
    EXPECT_EQ(turned->mMatrix.getTranslation(), Vec3(5, 6, 7));

    // The one stage that turns X, then Y, then Z. With a z angle of 0 both orders agree, so the
    // angles here have all three.
    const auto bakenasu = makeStageDatabase("Omake_BakenasuA");
    // Declaration order matters: the objects go first, then this stage, then the database it was
    // built from.
    tBg odd(*bakenasu);
    auto there = iBgObject::create(odd, iBgObject::KIND_BOX);
    auto here = iBgObject::create(*mStage, iBgObject::KIND_BOX);
    // At three right angles the orders differ clearly. X, Y, Z carries the x axis onto the z line,
    // while Z, X, Y brings it back onto the x line, so the two results are about 1.41 apart, well
    // over the 0.5 asked for below.
    there->mRotation = here->mRotation = Vec3(90, 90, 90);
    there->updateTransform();
    here->updateTransform();
    const Vx::Matrix xyz = Vx::Matrix::fromAxisAngle(Vec3(1, 0, 0), 90 * k) *
                           Vx::Matrix::fromAxisAngle(Vec3(0, 1, 0), 90 * k) *
                           Vx::Matrix::fromAxisAngle(Vec3(0, 0, 1), 90 * k);
    const Vec3 axisThere = Vec3::transformNormal(Vec3(1, 0, 0), there->mMatrix);
    const Vec3 axisHere = Vec3::transformNormal(Vec3(1, 0, 0), here->mMatrix);
    EXPECT_GT(Vec3::length(axisThere - axisHere), 0.5f);
    EXPECT_NEAR(Vec3::length(axisThere - Vec3::transformNormal(Vec3(1, 0, 0), xyz)), 0.0f, 1e-5f);
    // A second axis is needed, since a rotation is not fixed by where it sends one axis alone.
    EXPECT_NEAR(Vec3::length(Vec3::transformNormal(Vec3(0, 1, 0), there->mMatrix) -
                             Vec3::transformNormal(Vec3(0, 1, 0), xyz)),
                0.0f, 1e-5f);

    // Compared exactly rather than within a tolerance, because the turn has to be skipped and not
    // merely be small.
    auto still = read(R"("mRot":"0.001,0.001,0.001")");
    EXPECT_EQ(still->mMatrix.r0, Vx::Matrix().r0) << "a rotation below the threshold is none";
    EXPECT_EQ(still->mMatrix.r1, Vx::Matrix().r1);
}

// Runs one checker per row against a fixed set of flags, with the extra conditions of ExFlag and
// ExType on top.
TEST_F(iBgObjectTest, Checkers) {
    sCharacter characters;
    // The one character in the team. NpcExist finds it with parameter 1; 0 and the out-of-range
    // values 9 and -1 must fail without reading outside a table.
    tCharacter dudavi;
    dudavi.mNameHash = Vx::hashString("Dudavi");
    characters.getTeam(1).add(&dudavi);
    struct Case {
        const char* name;
        const char* members;
        bool pass;
    };
    // FlagA is set, FlagB clear; stage flag Lit set, Dark clear; Home_Level 2; it is noon.
    setEventFlag("FlagA", true);
    mSpec->getEvent()->setIntByName("Home_Level", 2);
    // Read once, so that the mining stamps below are a known distance from the present.
    const float hours = static_cast<float>(mSpec->getDate()->getGameHours());
    // The Off lists are easy to misread. OffAny fails as soon as one flag is set, and a missing
    // name counts as clear; OffAll fails only when all are set, so "FlagA,FlagB" passes with FlagB
    // clear. Some ExTypes pass despite a failing list, as NpcExist does, while HomeLevel needs
    // both. With Home_Level 2, parameters 2 and 3 pass, 0 and 4 do not. Daily and Aigamo take
    // their expected value from the game's own query, as this test does not set what it depends
    // on.
    const Case cases[] = {
        {"nothing", "", true},
        {"EventOnAny", R"("EventOnAny":"FlagB,FlagA")", true},
        {"EventOnAny none", R"("EventOnAny":"FlagB")", false},
        {"EventOnAll", R"("EventOnAll":"FlagA,FlagB")", false},
        {"EventOffAny", R"("EventOffAny":"FlagB,Missing")", true},
        {"EventOffAny one set", R"("EventOffAny":"FlagB,FlagA")", false},
        {"EventOffAll one clear", R"("EventOffAll":"FlagA,FlagB")", true},
        {"EventOffAll all set", R"("EventOffAll":"FlagA")", false},
        {"BgOnAny", R"("BgOnAny":"Dark,Lit")", true},
        {"BgOnAll", R"("BgOnAll":"Lit,Dark")", false},
        {"BgOffAny", R"("BgOffAny":"Dark")", true},
        {"BgOffAll", R"("BgOffAll":"Lit")", false},
        {"a blank is part of the name", R"("EventOnAny":"FlagB, FlagA")", false},
        {"Day", R"("ExFlag":"Day")", true},
        {"Night", R"("ExFlag":"Night")", false},
        {"Day and Night", R"("ExFlag":"Day,Night")", false},
        {"Daily", R"("ExFlag":"Daily")", mSpec->getEvent()->isDailyQuestAvailable()},
        {"TimepassMining 11.9 h", R"("ExType":"TimepassMining","EventOnAny":"FlagB")", false},
        {"NpcExist", R"("ExType":"NpcExist","mExParamI[0]":"1","EventOnAny":"FlagB")", true},
        {"NpcExist absent", R"("ExType":"NpcExist","mExParamI[0]":"0")", false},
        {"NpcExist index 9", R"("ExType":"NpcExist","mExParamI[0]":"9")", false},
        {"NpcExist index -1", R"("ExType":"NpcExist","mExParamI[0]":"-1")", false},
        {"TravelMastery without a travel", R"("ExType":"TravelMastery")", false},
        {"HomeLevel 2", R"("ExType":"HomeLevel","mExParamI[0]":"2")", true},
        {"HomeLevel 2 with failing lists", R"("ExType":"HomeLevel","mExParamI[0]":"2","EventOnAll":"FlagB")",
         false},
        {"HomeLevel 0", R"("ExType":"HomeLevel","mExParamI[0]":"0")", false},
        {"HomeLevel 3", R"("ExType":"HomeLevel","mExParamI[0]":"3","mExParamI[1]":"7")", true},
        {"HomeLevel 4", R"("ExType":"HomeLevel","mExParamI[0]":"4")", false},
        {"Aigamo", R"("ExType":"Aigamo","EventOnAny":"FlagB")", cSpecNpc::isKachikugoyaOpen()},
        {"an unknown ExType is none", R"("ExType":"Aigamo2","EventOnAny":"FlagB")", false},
    };
    // A stamp 11.9 hours old for this stage, just short of the 12 hours that TimepassMining asks
    // for.
    mSpec->getDb()->mTimeMining[2] = {mStage->getId(), hours - 11.9f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh checker per row, so mbResult cannot carry over from the row before.
        cBoFlagChecker checker;
        checker.readJson(parseObject(std::string("{") + c.members + "}"));
        EXPECT_EQ(checker.evaluate(mStage.get()), c.pass);
        EXPECT_EQ(checker.mbResult, c.pass);
    }
    cBoFlagChecker mined;
    mined.readJson(parseObject(R"({"ExType":"TimepassMining"})"));
    // Moves the same stamp back to 12 hours, which is already enough.
    mSpec->getDb()->mTimeMining[2].mTime = hours - 12.0f;
    EXPECT_TRUE(mined.evaluate(mStage.get())) << "12 hours after the stamp";
    // The team holds a plain pointer, and dudavi is destroyed before characters, so it has to be
    // taken out first.
    characters.getTeam(1).remove(&dudavi);

    cBoFlagChecker blank;
    blank.readJson(parseObject(R"({"EventOnAny":"A, B"})"));
    // The text is split at commas without trimming, so the second name hashes as " B" with its
    // blank.
    EXPECT_EQ(blank.mLists[0][0], (std::vector<uint32_t>{Vx::hashString("A"), Vx::hashString(" B")}));
}

// A hash whose name cannot be found is written as an empty name, but its comma stays: Gone,FlagA
// becomes ",FlagA" and Lit,Gone becomes "Lit,". The other names keep their places.
TEST_F(iBgObjectTest, AMissingFlagNameLeavesAnEmptyPlace) {
    cBoFlagChecker checker;
    // Hashes are put in directly, as reading a stage's JSON would hash the names just the same.
    checker.mLists[cBoFlagChecker::GROUP_EVENT][cBoFlagChecker::LIST_ON_ANY] = {Vx::hashString("Gone"),
                                                                                Vx::hashString("FlagA")};
    checker.mLists[cBoFlagChecker::GROUP_BG][cBoFlagChecker::LIST_OFF_ANY] = {Vx::hashString("Lit"),
                                                                              Vx::hashString("Gone")};
    restartLogger();
    std::string out;
    // The stage is passed along because the names of Bg flags are looked up in it.
    checker.writeJson(out, mStage.get(), true);
    EXPECT_NE(out.find("\"EventOnAny\"\t: \",FlagA\","), std::string::npos) << out;
    EXPECT_NE(out.find("\"BgOffAny\"\t: \"Lit,\","), std::string::npos) << out;
    const std::string log = logSinceMark();
    EXPECT_TRUE(contains(log, "cBoFlagChecker::HashToString: EventVar Not Found"));
    EXPECT_TRUE(contains(log, "cBoFlagChecker::HashToString: BgFlag Not Found"));
}

// While the bit is set, an object keeps the last answer of its checkers instead of asking them
// again.
TEST_F(iBgObjectTest, SceneBit22FreezesTheCheckers) {
    sAction action;
    auto object = read(R"("FlagCheckers":[{"EventOnAny":"FlagB"}])");
    // This update has to come before the freeze, to give the object an answer to hold on to.
    object->update();
    EXPECT_FALSE(object->isActive());
    action.mScene.mSceneFlags |= 1u << 22;
    setEventFlag("FlagB", true);
    object->update();
    EXPECT_FALSE(object->isActive()) << "frozen";
    // Once the bit is cleared, the next update sees the FlagB that was set in the meantime.
    action.mScene.mSceneFlags &= ~(1u << 22);
    object->update();
    EXPECT_TRUE(object->isActive());
}

}  // namespace
}  // namespace yoha::test
