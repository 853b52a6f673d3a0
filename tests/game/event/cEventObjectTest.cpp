/*
 * Tests the event volumes cEventSphere, cEventBox and cEventPlane together with the components
 * they carry. JSON is read into objects and written back, components are added, updated, drawn and
 * cloned, and the results are compared with exact text, call lists or numbers. Recording
 * components note their calls in a vector shared by a test, which makes the order of calls
 * visible. Event objects enter the registry made in SetUp without a call from the tests, so it is
 * built before them and destroyed after them. A second fixture adds a player and a camera, so that
 * touch and nearness can be checked frame by frame.
 */
#include "event/cEventObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "character/sCharacter.h"
#include "effect/cEftGroup.h"
#include "event/cEvComScript.h"
#include "event/sEvent.h"
#include "flow/iGame.h"
#include "framework/effect/EffectTestSupport.h"
#include "game/event/EventTestSupport.h"
#include "game/hud/HudTestSupport.h"
#include "game/stage/StageTestSupport.h"
#include "graphics/iPrim.h"
#include "graphics/sCamera.h"
#include "graphics/sPrim.h"
#include "graphics/tCamera.h"
#include "hud/tScriptCmdHud.h"
#include "stage/cBgObjectPlane.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace {

using Vx::Vec3;
using yoha::test::asStageObject;
using yoha::test::makeRecording;
using yoha::test::parseObject;
using yoha::test::RecordingComponent;
using yoha::test::ScopedMaker;

// The tests rely on an order between these two codes: when JSON is read, EvCom_EnemyGenerator
// gives the component at index 0 and EvCom_Hud the one at index 1, whichever stands first in the
// text.
constexpr uint8_t kGenerator = iEventComponent::TYPE_ENEMY_GENERATOR;
constexpr uint8_t kHud = iEventComponent::TYPE_HUD;

// Builds the indentation of the expected JSON, one tab per nesting level. The count must not be
// negative, because the cast to size_t would turn it into a huge length.
std::string tabs(int n) {
    return std::string(static_cast<size_t>(n), '\t');
}

// A logger, a scheduler and an effect manager (from the effect tests), the registry, and two
// test components installed for the Hud and EnemyGenerator codes.
class EventObjectTest : public yoha::test::EffectFixture {
protected:
    // The base comes first, so the logger, scheduler and effect manager are there when the
    // registry is built; TearDown goes the other way round.
    void SetUp() override {
        EffectFixture::SetUp();
        mRegistry = std::make_unique<sEvent>();
    }
    void TearDown() override {
        mRegistry.reset();
        EffectFixture::TearDown();
    }
    // A fresh logger: only the first errors of a logger's life are written.
    void restartLogger() {
        // The old logger is destroyed before the new one is constructed. Assigning the new one
        // directly would have both alive for a moment, with the old one's destructor running last.
        mLogger.reset();
        mLogger = std::make_unique<Vx::sLogger>("Eft");
    }

    // As members, the makers are installed before SetUp runs and stay until after TearDown, so Hud
    // and EnemyGenerator entries read in a test body are made by them unless the test puts another
    // maker on top.
    ScopedMaker mGeneratorMaker{kGenerator, &makeRecording<kGenerator>};
    ScopedMaker mHudMaker{kHud, &makeRecording<kHud>};
    std::unique_ptr<sEvent> mRegistry;
};

// Writes one event, compares the text down to the last tab, then reads it back and writes it
// again. The second text must equal the first, which shows that nothing is lost or reordered on
// the way.
TEST_F(EventObjectTest, TheEventMemberIsWrittenAndReadBackByteForByte) {
    cEventSphere sphere;
    sphere.mHash = 0x1a2b;
    sphere.mId = 7;
    sphere.mCollideSizeRate = Vec3(2.0f, 1.0f, 1.0f);
    // makeRecording gives the component three parameters with the values 1.5, (1, 2, 3) and
    // "hello"; they appear in this order under Params below.
    auto generator = makeRecording<kGenerator>(sphere);
    static_cast<RecordingComponent&>(*generator).mText = "gate";
    sphere.addComponent(std::move(generator));
    // Built directly, this component has neither text nor parameters, so its entry shrinks to the
    // "_e" member alone.
    auto hud = std::make_unique<RecordingComponent>(&sphere, kHud);
    sphere.addComponent(std::move(hud));

    std::string out;
    sphere.writeEventJson(out);
    // Components come first, in list order, then the object's own members. The last member inside
    // each object has no comma after it, but the closing bracket of Event has one, since this text
    // is a fragment of a larger object.
    const std::string expected =
        tabs(3) + "\"Event\":[{\n" + tabs(4) + "\"EvCom_EnemyGenerator\":[{\n" + tabs(5) +
        "\"Text\"\t: \"gate\",\n" + tabs(5) + "\"Params\":[\n" + tabs(6) + "{\n" + tabs(7) +
        "\"mValue\"\t: \"1.5\"\n" + tabs(6) + "},\n" + tabs(6) + "{\n" + tabs(7) +
        "\"mValue\"\t: \"1,2,3\"\n" + tabs(6) + "},\n" + tabs(6) + "{\n" + tabs(7) +
        "\"mValue\"\t: \"hello\"\n" + tabs(6) + "}\n" + tabs(5) + "],\n" + tabs(5) + "\"_e\":0\n" + tabs(4) +
        "}],\n" + tabs(4) + "\"EvCom_Hud\":[{\n" + tabs(5) + "\"_e\":0\n" + tabs(4) + "}],\n" + tabs(4) +
        "\"mHash\"\t: \"0x1a2b\",\n" + tabs(4) + "\"mCollideSizeRate\"\t: \"2,1,1\",\n" + tabs(4) +
        "\"mId\"\t: \"7\"\n" + tabs(3) + "}],\n";
    EXPECT_EQ(out, expected);

    // For the read back, the Hud code has to make a component without parameters. The fixture's
    // maker would create the three default ones, and the second text would then hold a Params list
    // that the first does not have.
    ScopedMaker bareHud(kHud, &yoha::test::makeBareRecording<kHud>);
    cEventSphere copy;
    // The written text is a single member with a trailing comma and no document by itself, so
    // asStageObject makes it parseable first.
    copy.readEventJson(parseObject(asStageObject(out)));
    ASSERT_EQ(copy.mComponents.size(), 2u);
    std::string again;
    copy.writeEventJson(again);
    EXPECT_EQ(again, out);

    // The scale (1, 1, 1) is left out; a Vec3 that is no point leaves its braces empty; an
    // unwritten component leaves no trace.
    copy.mCollideSizeRate = Vec3(1.0f, 1.0f, 1.0f);
    auto& read = static_cast<RecordingComponent&>(*copy.mComponents[0]);
    // Parameter 1 is the Vec3, which the static_cast depends on. One infinite coordinate is enough
    // to suppress the whole value, although x and z are still finite.
    static_cast<cEventParam<Vec3>&>(*read.mParams[1]).mValue.y = std::numeric_limits<float>::infinity();
    copy.mComponents[1]->mWritten = false;
    std::string third;
    copy.writeEventJson(third);
    EXPECT_EQ(third.find("mCollideSizeRate"), std::string::npos);
    EXPECT_EQ(third.find("EvCom_Hud"), std::string::npos);
    // The emptied element stays in the list as a pair of braces. Parameters are read back by
    // position, so if it were dropped, "hello" would move up into the place of the Vec3.
    EXPECT_NE(third.find(tabs(6) + "{\n" + tabs(6) + "},\n"), std::string::npos) << third;
    // With the scale gone, mId follows mHash directly, and the comma between them is still right.
    EXPECT_NE(third.find(tabs(4) + "\"mHash\"\t: \"0x1a2b\",\n" + tabs(4) + "\"mId\"\t: \"7\"\n"),
              std::string::npos);
}

TEST_F(EventObjectTest, TheReaderTakesKnownMembersInKeyOrderAndFillsParametersByPosition) {
    // The entries stand out of order here: the plain members come first, and Hud comes before
    // EnemyGenerator. EvCom_X and EvCom_Model give no component, which leaves two of the four.
    const std::string text = R"({"Event":[{
        "mHash":"0x1a2b", "mId":"12", "mCollideSizeRate":"1,2,3",
        "EvCom_X":[{"Text":"x"}],
        "EvCom_Model":[{"Text":"model"}],
        "EvCom_Hud":[{"Text":"hud", "Params":[{"mValue":"9"}]}],
        "EvCom_EnemyGenerator":[{"Text":"gen", "Params":[{"mValue":"4"},{"mValue":"5,6,7"},{"mValue":"t"},{"mValue":"9"}]}]
    }]})";
    cEventBox box;
    box.readEventJson(parseObject(text));
    EXPECT_EQ(box.mHash, 0x1a2bu);
    EXPECT_EQ(box.mId, 12u);
    EXPECT_EQ(box.mCollideSizeRate.z, 3.0f);
    ASSERT_EQ(box.mComponents.size(), 2u);
    const auto& first = static_cast<RecordingComponent&>(*box.mComponents[0]);
    const auto& second = static_cast<RecordingComponent&>(*box.mComponents[1]);
    EXPECT_EQ(first.mText, "gen") << "key order: EnemyGenerator before Hud";
    // The generator's list has four elements for three parameters. The surplus "9" is dropped, and
    // the first parameter keeps its 4.
    EXPECT_EQ(first.floatParam(), 4.0f);
    EXPECT_EQ(first.vecParam().z, 7.0f);
    EXPECT_EQ(first.textParam(), "t");
    EXPECT_EQ(second.mText, "hud");
    EXPECT_EQ(second.floatParam(), 9.0f);
    EXPECT_EQ(second.vecParam().y, 2.0f) << "a missing element keeps the created value";
    EXPECT_EQ(second.textParam(), "hello");
    EXPECT_EQ(box.findComponent(kHud), &second);

    // "vPos" sets the offset; the flag follows its squared length against 0.00001.
    struct Case {
        const char* mShape;
        bool mHasOffset;
        float mRadius;
    };
    // Row one has the squared length 0.000001 + 0.000004 + 0.000004 = 0.000009, just under the
    // limit, so there is no offset. Row two has 0.000009 + 0.000004 = 0.000013, just over it. Row
    // two also leaves out mRadius, and the sphere keeps the 100 it was constructed with.
    const Case cases[] = {
        {R"({"vPos":"0.001,0.002,0.002","mRadius":"30"})", false, 30.0f},
        {R"({"vPos":"0.003,0,0.002"})", true, 100.0f},
        {R"({"vPos":"0,-5,0","mRadius":"7"})", true, 7.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mShape);
        cEventSphere sphere;
        EXPECT_EQ(sphere.readShape(parseObject(c.mShape)), c.mHasOffset);
        EXPECT_EQ(sphere.mAttachment.hasOffset(), c.mHasOffset);
        EXPECT_EQ(sphere.mRadius, c.mRadius);
    }
    // The owner sits at x = 100 and the plane is bound to it before the shape is read. The offset
    // (0, 10, 0) is taken relative to the owner, so the position written is (100, 10, 0).
    Vx::Matrix owner;
    owner.r3 = Vx::Vec4(100.0f, 0.0f, 0.0f, 1.0f);
    cEventPlane plane;
    plane.bindToMatrix(&owner);
    plane.readShape(parseObject(R"({"vPos":"0,10,0","mSize":"40,50"})"));
    std::string shape;
    plane.writeShape(shape, 2);
    EXPECT_EQ(shape, tabs(2) + "\"vPos\"\t: \"100,10,0\",\n" + tabs(2) + "\"mSize\"\t: \"40,50\",\n")
        << "a bound volume writes its world position";
}

TEST_F(EventObjectTest, JsonOfTheWrongTypeIsLoggedAndSkipped) {
    struct Case {
        const char* mWhat;
        const char* mJson;
        size_t mComponents;
        float mHudFloat;      // NaN: no Hud component
        const char* mLogged;  // null: nothing logged
    };
    // Not a number marks the rows in which no Hud component is expected. It never compares equal,
    // not even to itself, so the loop has to ask std::isnan.
    const float none = std::numeric_limits<float>::quiet_NaN();
    // An empty array is accepted silently at the level of Event and of a component, while a value
    // of the wrong type is logged. The damage stays local: a Hud entry that is text does not stop
    // the generator from being created, and a Hud whose Params is an object is still created and
    // keeps its 1.5.
    const Case cases[] = {
        {"Event is an object", R"({"Event":{"mId":"3"}})", 0, none, "Event: "},
        {"Event is empty", R"({"Event":[]})", 0, none, nullptr},
        {"Event holds text", R"({"Event":["x"]})", 0, none, "Event: "},
        {"a component is text", R"({"Event":[{"EvCom_EnemyGenerator":[{}],"EvCom_Hud":"x"}]})", 1, none,
         "EvCom_Hud: "},
        {"a component is empty", R"({"Event":[{"EvCom_Hud":[]}]})", 0, none, nullptr},
        {"Params is an object", R"({"Event":[{"EvCom_Hud":[{"Params":{"a":"1"}}]}]})", 1, 1.5f,
         "EvCom_Hud Params: "},
        {"a parameter is text",
         R"({"Event":[{"EvCom_Hud":[{"Params":[{"mValue":"4"},"x",{"mValue":"q"}]}]}]})", 1, 4.0f,
         "EvCom_Hud Params: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        // Without a new logger in each round, the errors of the earlier rows would use up what a
        // logger writes, and the later rows would find nothing in the log.
        restartLogger();
        cEventObject object;
        object.readEventJson(parseObject(c.mJson));
        // This also covers the first row, where the object holds an mId of 3: an Event that is no
        // array is not searched for members.
        EXPECT_EQ(object.mId, 0u);
        EXPECT_EQ(object.mComponents.size(), c.mComponents);
        const auto* hud = static_cast<RecordingComponent*>(object.findComponent(kHud));
        if (std::isnan(c.mHudFloat)) {
            EXPECT_EQ(hud, nullptr);
        } else {
            ASSERT_NE(hud, nullptr);
            EXPECT_EQ(hud->floatParam(), c.mHudFloat);
            // In the last row the third element holds "q", yet the text stays "hello". Nothing
            // behind the wrong-typed element is taken, while the 4 read before it is kept.
            EXPECT_EQ(hud->textParam(), "hello");
        }
        const std::string text = log();
        if (c.mLogged) {
            // The logged part names the place by its keys, such as "EvCom_Hud Params: ", so a
            // message from the wrong level of the JSON does not match.
            EXPECT_NE(
                text.find(std::string("cEventObject::readEventJson: ") + c.mLogged + "\"type mismatch!"),
                std::string::npos)
                << text;
        } else {
            EXPECT_EQ(text.find("readEventJson"), std::string::npos) << text;
        }
    }
}

// A type occurs once in the list unless its component allows several. The test follows the list by
// tags while components of four types and then two scripts are added, and checks that a
// replacement does not enter the owner in a stage list twice.
TEST_F(EventObjectTest, AddComponentReplacesByTypeAndRegistersStageOwners) {
    auto database = yoha::test::makeStageDatabase("Stage");
    tBg stage(*database);
    iBgObject rock("Rock");
    rock.mpStage = &stage;
    cEventBox box(&rock, cEventObject::OWNER_BG);
    // The flags are set before the component is handed over. They decide whether an equal type is
    // replaced and whether the owner is registered, and the local pointer is empty after the move.
    auto add = [&box](uint8_t type, const char* tag, bool multiple = false, bool hittable = false) {
        auto component = std::make_unique<RecordingComponent>(&box, type, tag);
        component->mbMultiple = multiple;
        component->mbHittable = hittable;
        box.addComponent(std::move(component));
    };
    // Joins the tags in list order. A cEvComScript is no RecordingComponent, so the dynamic_cast
    // gives null for it and the word "script" stands in its place.
    auto tags = [&box] {
        std::string out;
        for (const auto& c : box.mComponents) {
            auto* r = dynamic_cast<RecordingComponent*>(c.get());
            out += r ? r->mTag : "script";
            out += ' ';
        }
        return out;
    };
    add(kGenerator, "a", false, true);
    add(kHud, "b");
    add(kGenerator, "c", false, true);
    EXPECT_EQ(tags(), "b c ") << "replaced: the list closes up and the new one goes last";
    // With the multiple flag set, m1 stays when m2 of the same type arrives, unlike the generator
    // "a" that gave way to "c".
    add(iEventComponent::TYPE_MOVE, "m1", true);
    add(iEventComponent::TYPE_MOVE, "m2", true);
    EXPECT_EQ(tags(), "b c m1 m2 ");
    add(iEventComponent::TYPE_MATERIAL_SOURCE, "s");
    add(iEventComponent::TYPE_MATERIAL_SOURCE, "s2");

    auto first = std::make_unique<cEvComScript>(&box, "A.zov");
    box.addComponent(std::move(first));
    auto second = std::make_unique<cEvComScript>(&box, "B.zov");
    // The raw pointer is taken before the move, as it is the only way left to recognise the second
    // script. mScript has to follow the replacement; otherwise it would still refer to the script
    // that was removed from the list.
    cEvComScript* latest = second.get();
    box.addComponent(std::move(second));
    EXPECT_EQ(box.mScript, latest);
    EXPECT_EQ(tags(), "b c m1 m2 s2 script ");

    EXPECT_EQ(stage.getRegistration(3), std::vector<void*>{&rock}) << "hittable, listed once";
    EXPECT_EQ(stage.getRegistration(4), std::vector<void*>{&rock}) << "material source, listed once";

    // Owners of other kinds join no stage list.
    cEventBox loose(&rock, cEventObject::OWNER_NONE);
    auto hittable = std::make_unique<RecordingComponent>(&loose, kGenerator);
    hittable->mbHittable = true;
    loose.addComponent(std::move(hittable));
    EXPECT_EQ(stage.getRegistration(3).size(), 1u);
}

TEST_F(EventObjectTest, UpdateNotifiesChangesAndRunsComponentsInOrder) {
    // Declared before the object, so the vector outlives the components that hold its address.
    std::vector<std::string> calls;
    cEventObject object;
    auto a = std::make_unique<RecordingComponent>(&object, kHud, "a", &calls);
    auto b = std::make_unique<RecordingComponent>(&object, kGenerator, "b", &calls);
    // Lets b update in inactive frames as well. Component a lacks the flag, so its "update" line
    // shows whether the object counted as active.
    b->mbWhileInactive = true;
    object.addComponent(std::move(a));
    object.addComponent(std::move(b));
    // Runs one frame and returns a copy of the calls made in it. Clearing first keeps each
    // expected list free of earlier frames.
    auto frame = [&](bool active, bool visible) {
        calls.clear();
        object.update(1.0f, active, visible);
        return calls;
    };
    using List = std::vector<std::string>;
    EXPECT_EQ(frame(false, false), (List{"a pre", "b pre", "b update"})) << "starting inactive is no change";
    // The order inside a frame is fixed: the active change goes to all components, then the
    // visible change, then every pre-update runs before the first update. Swapping the loops would
    // give "a pre", "a update", "b pre" instead.
    EXPECT_EQ(frame(true, false),
              (List{"a active on", "b active on", "a pre", "b pre", "a update", "b update"}));
    // The previous frame was inactive, so the bit for the previous active state is still clear. It
    // appears one frame later, in the next check of mState.
    EXPECT_EQ(object.mState, cEventObject::STATE_ACTIVE);
    EXPECT_EQ(frame(true, true),
              (List{"a visible on", "b visible on", "a pre", "b pre", "a update", "b update"}));
    EXPECT_EQ(object.mState,
              cEventObject::STATE_ACTIVE | cEventObject::STATE_VISIBLE | cEventObject::STATE_PREV_ACTIVE);

    // A running script keeps the object active; a suppressed one is inactive even so.
    auto script = std::make_unique<cEvComScript>(&object, "S.zov");
    cEvComScript* running = script.get();
    object.addComponent(std::move(script));
    // The task is never run here. A non-null mRunning is all the script component needs in order
    // to count as running.
    tScriptCmdHud task(yoha::test::idleScriptImage(), "S.vxs", cEvComScript::kHudGroupKey, nullptr);
    running->mRunning = &task;
    // The caller passes inactive, but the script holds the object active. There is no "active
    // off", and a is updated although it has no flag for inactive frames.
    EXPECT_EQ(frame(false, true), (List{"a pre", "b pre", "a update", "b update"}));
    EXPECT_TRUE(object.isActive());
    object.mStatus |= cEventObject::STATUS_SUPPRESS_ACTIVE | cEventObject::STATUS_SUPPRESS_VISIBLE;
    // The caller now asks for active and visible and the script is still running, but the suppress
    // bits win over both. Component a loses its update, b keeps it, and both still get their
    // pre-update.
    EXPECT_EQ(frame(true, true), (List{"a active off", "b active off", "a visible off", "b visible off",
                                       "a pre", "b pre", "b update"}));
    EXPECT_EQ(object.mPrevStatus, object.mStatus);
    // The task is a local declared after the object and is destroyed before it, so the script must
    // not still point to it when the object goes.
    running->mRunning = nullptr;

    // A component added during the loops is visited by both.
    object.mStatus = 0;
    auto* first = static_cast<RecordingComponent*>(object.mComponents[0].get());
    first->mOnPreUpdate = [&object, &calls](RecordingComponent& self) {
        self.mOnPreUpdate = nullptr;
        object.addComponent(
            std::make_unique<RecordingComponent>(&object, iEventComponent::TYPE_MOVE, "new", &calls));
    };
    // The new component gets no "active on" or "visible on", because the notifications were over
    // when it arrived. It goes to the end of the list, and a loop that fixed its end in advance
    // would miss "new pre".
    EXPECT_EQ(frame(true, true), (List{"a active on", "b active on", "a visible on", "b visible on", "a pre",
                                       "b pre", "new pre", "a update", "b update", "new update"}));
}

// The player in team 0 at a position, with a camera whose view is the identity.
class EventContactTest : public EventObjectTest {
protected:
    void SetUp() override {
        EventObjectTest::SetUp();
        mCharacters = std::make_unique<sCharacter>();
        mCameras = std::make_unique<Vx::sCamera>(1280, 720);
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->setDefault(Vec3(0.0f, 0.0f, -500.0f), Vec3(), 40.0f, 0.0f);
        mCamera->updateMatrices();
        // The team is given the address of a member of the fixture. TearDown destroys sCharacter
        // while mPlayer still exists.
        mCharacters->getTeam(0).add(&mPlayer);
        mPlayer.mSysFlag = tCharacter::SYS_FLAG_EVENT_CONTACT;
        // Near within 1.2 x 100 of the player's view position.
        mCharacters->mPlayerExtent = Vx::Vec2(100.0f, 0.0f);
    }
    void TearDown() override {
        // Takes the managers down in the reverse of the order in which SetUp built them, before
        // the base removes the registry and the logger.
        mCamera.reset();
        mCameras.reset();
        mCharacters.reset();
        EventObjectTest::TearDown();
    }
    // The world position serves the touch test and the view position the nearness test. They are
    // stored separately, so both have to be set together. transformNormal leaves out the camera's
    // translation, which lies along z here and would not change the x and y that are kept.
    void moveTo(const Vec3& p) {
        mPlayer.setPosition(p);
        const Vec3 view = Vec3::transformNormal(p, mCamera->getViewMatrix());
        mCharacters->mPlayerView = Vx::Vec2(view.x, view.y);
    }
    // Runs one active and visible frame and returns the two contact bits it leaves. Each call
    // computes them afresh, so a bit from an earlier frame does not linger.
    uint32_t bits(cEventObject& object) {
        object.update(1.0f, true, true);
        return object.mStatus & (cEventObject::STATUS_TOUCH | cEventObject::STATUS_NEAR);
    }

    yoha::test::EventTestPlayer mPlayer;
    std::unique_ptr<sCharacter> mCharacters;
    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::tCamera> mCamera;
};

TEST_F(EventContactTest, TouchAndNearNeedAComponentThatAsksAndThePlayersFlag) {
    constexpr uint32_t T = cEventObject::STATUS_TOUCH;
    constexpr uint32_t N = cEventObject::STATUS_NEAR;
    cEventSphere sphere;
    auto component = std::make_unique<RecordingComponent>(&sphere, kHud);
    RecordingComponent* asking = component.get();
    sphere.addComponent(std::move(component));
    // A distance of 50 lies inside the default radius of 100 and inside the near limit of 120, so
    // both bits are possible and only the conditions tested next hold them back.
    moveTo(Vec3(50.0f, 0.0f, 0.0f));
    EXPECT_EQ(bits(sphere), 0u) << "no component asks";
    asking->mbContact = true;
    EXPECT_EQ(bits(sphere), T | N);
    mPlayer.mSysFlag = 0;
    EXPECT_EQ(bits(sphere), 0u) << "the player's flag is clear";
    mPlayer.mSysFlag = tCharacter::SYS_FLAG_EVENT_CONTACT;
    sphere.update(1.0f, false, true);
    EXPECT_EQ(sphere.mStatus & (T | N), 0u) << "inactive";

    // The explicit position moves the volume for contact, not for nearness.
    sphere.mPosition = Vec3(1000.0f, 0.0f, 0.0f);
    EXPECT_EQ(bits(sphere), N);
    moveTo(Vec3(1050.0f, 0.0f, 0.0f));
    EXPECT_EQ(bits(sphere), T);
}

TEST_F(EventContactTest, AFixtureEventReadIntoASphereSensesThePlayerFrameByFrame) {
    const std::string fixture = R"({"Event":[{
        "EvCom_EnemyGenerator":[{"Text":"gate","Params":[{"mValue":"2.5"},{"mValue":"0,1,0"},{"mValue":"go"}],"_e":0}],
        "EvCom_Hud":[{"Params":[{"mValue":"1"},{"mValue":"4,5,6"},{"mValue":"hi"}],"_e":0}],
        "mHash":"0x99","mCollideSizeRate":"2,1,1","mId":"5"
    }]})";
    cEventSphere sphere(nullptr, cEventObject::OWNER_NONE, 100.0f);
    sphere.readEventJson(parseObject(fixture));
    ASSERT_EQ(sphere.mComponents.size(), 2u);
    std::string written;
    sphere.writeEventJson(written);
    // The second sphere starts with its defaults, so whatever the rewritten text holds beyond them
    // must have come through the JSON.
    cEventSphere again;
    again.readEventJson(parseObject(asStageObject(written)));
    std::string rewritten;
    again.writeEventJson(rewritten);
    EXPECT_EQ(rewritten, written);
    EXPECT_NE(written.find("\"mValue\"\t: \"2.5\""), std::string::npos);

    // Index 1 is the Hud component. Without one component that asks for contact, the row of
    // results below would hold dots only.
    static_cast<RecordingComponent&>(*sphere.mComponents[1]).mbContact = true;
    // Radius 100 x 2 around the origin; near within 120 on screen.
    std::string seen;
    // Steps of 50 are exact in a float, so the loop makes 13 rounds and includes both ends. At
    // ±200 the player is exactly on the scaled sphere and still touches; ±100 is within the near
    // limit of 120, and ±150 is not.
    for (float x = -300.0f; x <= 300.0f; x += 50.0f) {
        moveTo(Vec3(x, 0.0f, 0.0f));
        const uint32_t b = bits(sphere);
        seen += (b & cEventObject::STATUS_TOUCH) ? 'T' : '.';
        seen += (b & cEventObject::STATUS_NEAR) ? 'N' : '.';
        seen += ' ';
    }
    EXPECT_EQ(seen, ".. .. T. T. TN TN TN TN TN T. T. .. .. ");
}

TEST_F(EventObjectTest, VolumesContainTheirPoints) {
    auto database = yoha::test::makeStageDatabase("Stage");
    tBg stage(*database);
    cBgObjectPlane owner("Plane");
    owner.mpStage = &stage;
    owner.mMatrix.r3 = Vx::Vec4(0.0f, 100.0f, 0.0f, 1.0f);
    cEventSphere sphere;
    // The x of the rate scales the radius in every direction: 100 x 1.5 = 150. The test points lie
    // along y, whose own rate is 1, and the limit is still 150.
    sphere.mCollideSizeRate = Vec3(1.5f, 1.0f, 1.0f);
    // The size is measured from the centre to each face. The box is centred at x = 5 and its local
    // z lies along world x, so that side ends at 5 + 30 = 35, between the points 34 and 36. Its
    // local x of 10 ends between the points at z = 9 and z = 12.
    cEventBox box(nullptr, cEventObject::OWNER_NONE, Vec3(10.0f, 20.0f, 30.0f));
    Vx::Matrix turned = Vx::Matrix::fromAxisAngle(Vec3(0.0f, 1.0f, 0.0f), 3.14159265f / 2.0f);
    turned.r3 = Vx::Vec4(5.0f, 0.0f, 0.0f, 1.0f);
    box.bindToMatrix(&turned);
    cEventPlane plane(&owner, cEventObject::OWNER_BG, Vx::Vec2(50.0f, 50.0f));
    plane.bindToMatrix(&owner.mMatrix);

    struct Case {
        const char* mWhat;
        cEventObject* mObject;
        int mGame;  // -1 none, 0 side view, 1 3D
        uint8_t mCollisionInf;
        uint32_t mAttribute;
        Vec3 mPoint;
        bool mInside;
    };
    // The plane lies at y = 100 with a size of 50. U holds above y = 50, D below y = 150, L left
    // of x = 50 and R right of x = -50. If the chosen limit does not hold, the x-z rectangle is
    // tried, so the rows that expect false also place x or z outside the rectangle.
    const uint32_t U = iBgObject::ATTR_SCROLL_LIMIT_U;
    const uint32_t D = iBgObject::ATTR_SCROLL_LIMIT_D;
    const uint32_t L = iBgObject::ATTR_SCROLL_LIMIT_L;
    const uint32_t R = iBgObject::ATTR_SCROLL_LIMIT_R;
    // The plane is tested in different ways. With no game or a 3D one, a sphere of 30 must reach
    // its surface: at height 129 the gap is 29 and it touches, at 131 it does not. In side view
    // the collision flags choose the test. Bits 1 and 2 look at x only and bits 3 and 4 at y only,
    // each within 50 of the owner, so z = 300 does not matter.
    const Case cases[] = {
        {"sphere on radius x rate", &sphere, -1, 0, 0, Vec3(0.0f, 150.0f, 0.0f), true},
        {"sphere just past", &sphere, -1, 0, 0, Vec3(0.0f, 150.02f, 0.0f), false},
        // Turned a quarter about y: local x lies along world -z, local z along world x.
        {"box along its local z", &box, -1, 0, 0, Vec3(34.0f, 0.0f, 0.0f), true},
        {"box past its local z", &box, -1, 0, 0, Vec3(36.0f, 0.0f, 0.0f), false},
        {"box along its local x", &box, -1, 0, 0, Vec3(5.0f, 0.0f, 9.0f), true},
        {"box past its local x", &box, -1, 0, 0, Vec3(5.0f, 0.0f, 12.0f), false},
        {"plane, no game: sphere 30 touches", &plane, -1, 0, 0, Vec3(10.0f, 129.0f, 10.0f), true},
        {"plane, no game: sphere 30 misses", &plane, -1, 0, 0, Vec3(10.0f, 131.0f, 10.0f), false},
        {"plane, 3D game: sphere 30 touches", &plane, 1, 0, 0, Vec3(-10.0f, 71.0f, 0.0f), true},
        {"plane, 3D game: outside the square", &plane, 1, 0, 0, Vec3(60.0f, 100.0f, 0.0f), false},
        {"side view, flags 0: x-z rectangle, any height", &plane, 0, 0, 0, Vec3(49.0f, 900.0f, -49.0f), true},
        {"side view, flags 0: past x", &plane, 0, 0, 0, Vec3(51.0f, 100.0f, 0.0f), false},
        {"scroll limits, U above", &plane, 0, 1, U, Vec3(500.0f, 60.0f, 0.0f), true},
        {"scroll limits, U below", &plane, 0, 1, U, Vec3(500.0f, 40.0f, 0.0f), false},
        {"scroll limits, D below", &plane, 0, 1, D, Vec3(500.0f, 140.0f, 0.0f), true},
        {"scroll limits, D above", &plane, 0, 1, D, Vec3(500.0f, 160.0f, 0.0f), false},
        {"scroll limits, L left", &plane, 0, 1, L, Vec3(40.0f, 900.0f, 300.0f), true},
        {"scroll limits, L right", &plane, 0, 1, L, Vec3(60.0f, 900.0f, 300.0f), false},
        {"scroll limits, R right", &plane, 0, 1, R, Vec3(-40.0f, 900.0f, 300.0f), true},
        {"scroll limits, R left", &plane, 0, 1, R, Vec3(-60.0f, 900.0f, 300.0f), false},
        {"scroll limits, none holds: rectangle", &plane, 0, 1, U, Vec3(0.0f, 0.0f, 0.0f), true},
        {"bit 1 within x bounds", &plane, 0, 0x02, 0, Vec3(40.0f, 60.0f, 300.0f), true},
        {"bit 1 outside x bounds", &plane, 0, 0x02, 0, Vec3(60.0f, 60.0f, 300.0f), false},
        {"bit 2 within x bounds", &plane, 0, 0x04, 0, Vec3(-40.0f, 140.0f, 300.0f), true},
        {"bit 3 within y bounds", &plane, 0, 0x08, 0, Vec3(-400.0f, 120.0f, 300.0f), true},
        {"bit 3 outside y bounds", &plane, 0, 0x08, 0, Vec3(-400.0f, 160.0f, 300.0f), false},
        {"bit 4 within y bounds", &plane, 0, 0x10, 0, Vec3(400.0f, 60.0f, 300.0f), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        owner.mCollisionInf = c.mCollisionInf;
        owner.mAttribute = c.mAttribute;
        // contains is given only the point, so the game is found by its mere existence. It is
        // created for one row and destroyed at the end of the round, which leaves the next row
        // free to run without any.
        std::unique_ptr<iGame> game;
        if (c.mGame >= 0) {
            game = std::make_unique<iGame>();
            game->mMoveMode = static_cast<uint8_t>(c.mGame);
        }
        EXPECT_EQ(c.mObject->contains(c.mPoint), c.mInside);
    }
}

TEST_F(EventObjectTest, DrawFollowsTheCurrentStageAndDebugShapesQueue) {
    auto database = yoha::test::makeStageDatabase("Current");
    auto otherDatabase = yoha::test::makeStageDatabase("Other");
    sBg stages;
    // The scheduler owns live stage tasks.
    auto* current = new tBg(*database);
    auto* other = new tBg(*otherDatabase);
    stages.addTask(current);
    stages.addTask(other);
    iBgObject here("Here");
    here.mpStage = current;
    iBgObject there("There");
    there.mpStage = other;
    std::vector<std::string> calls;
    cEventSphere sphere(&here, cEventObject::OWNER_BG, 20.0f);
    cEventBox box(&there, cEventObject::OWNER_BG, Vec3(1.0f, 2.0f, 3.0f));
    cEventPlane plane(nullptr, cEventObject::OWNER_NONE, Vx::Vec2(4.0f, 5.0f));
    sphere.addComponent(std::make_unique<RecordingComponent>(&sphere, kHud, "current", &calls));
    box.addComponent(std::make_unique<RecordingComponent>(&box, kHud, "other", &calls));
    plane.addComponent(std::make_unique<RecordingComponent>(&plane, kHud, "loose", &calls));
    // The box belongs to the stage that is not current and is passed over, while the plane without
    // an owner is drawn whatever the stage.
    mRegistry->drawAll();
    EXPECT_EQ(calls, (std::vector<std::string>{"current draw", "loose draw"}));

    Vx::sPrim prims;
    sphere.mCollideSizeRate = Vec3(2.0f, 1.0f, 1.0f);
    sphere.mPosition = Vec3(7.0f, 8.0f, 9.0f);
    const Vx::Color red(0xFFFF0000u);
    // The arguments after the colour are priority, flags and camera mask. A mask of 0 is replaced
    // by the mask of the current camera, while the box's 4 is used as given.
    sphere.drawDebug(nullptr, 5, 0, 0);
    box.drawDebug(&red, 6, 0, 4);
    plane.drawDebug(&red, 7, Vx::iPrim::FLAG_OVERLAY, 8);
    const auto queued = prims.getQueued();
    ASSERT_EQ(queued.size(), 3u);
    const auto* circle = dynamic_cast<const Vx::cPrimCircle*>(queued[0].mpPrim);
    ASSERT_NE(circle, nullptr);
    // The base radius of 20 is scaled by the x rate of 2.
    EXPECT_EQ(circle->mRadius, 40.0f);
    EXPECT_EQ(circle->mCenter.z, 9.0f) << "the explicit position";
    EXPECT_EQ(queued[0].mPriority, 5u);
    EXPECT_EQ(queued[0].mCameraMask, 1u) << "the current camera's";
    const auto* wire = dynamic_cast<const Vx::cPrimBoxWire*>(queued[1].mpPrim);
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(wire->mColor, red);
    EXPECT_EQ(queued[1].mCameraMask, 4u);
    // The sizes count from the centre, so the highest corner has z = 3. Had they been full
    // lengths, it would be 1.5.
    float top = -1.0f;
    for (const Vec3& corner : wire->mCorners) top = std::max(top, corner.z);
    EXPECT_EQ(top, 3.0f);
    ASSERT_NE(dynamic_cast<const Vx::cPrimPlane*>(queued[2].mpPrim), nullptr);
    EXPECT_EQ(queued[2].mpPrim->mFlags, Vx::iPrim::FLAG_OVERLAY);
    prims.endFrame();
    // Both stages belong to the scheduler, so they are killed and one frame is run for it while
    // sBg still exists.
    stages.killTasks();
    frames(1);
}

// An audio channel with a serial of its own, outside any scheduler.
class TestChannel : public Vx::cAudioChannel {
public:
    // The serial is what an event's sound ids refer to: 41 and 42 are given to addSoundId below.
    explicit TestChannel(int32_t serial) { mSerial = serial; }
};

TEST_F(EventObjectTest, CloneCopiesAndDestructionLetsGoOfWhatIsAttached) {
    auto database = yoha::test::makeStageDatabase("Stage");
    tBg stage(*database);
    iBgObject rock("Rock");
    auto sphere = std::make_unique<cEventSphere>(&rock, cEventObject::OWNER_BG, 40.0f);
    sphere->mHash = 0x55;
    sphere->mId = 9;
    sphere->mStatus = cEventObject::STATUS_SUPPRESS_VISIBLE;
    sphere->mCollideSizeRate = Vec3(3.0f, 1.0f, 1.0f);
    auto hittable = std::make_unique<RecordingComponent>(sphere.get(), kGenerator, "g");
    hittable->mbHittable = true;
    hittable->addParams();
    sphere->addComponent(std::move(hittable));
    sphere->addComponent(std::make_unique<cEvComScript>(sphere.get(), "A.zov"));
    // One frame gives the original a state other than 0, so the 0 found in the copy shows that the
    // state is not carried over.
    sphere->update(1.0f, true, true);
    // The owner had no stage when the components came; the copy's registration finds it.
    rock.mpStage = &stage;

    std::unique_ptr<cEventObject> copy = sphere->clone();
    ASSERT_EQ(copy->getShape(), cEventObject::SHAPE_SPHERE);
    EXPECT_NE(copy->mUid, sphere->mUid);
    // The hash is not copied, although the id is. The uid has to differ as well, because the
    // registry finds objects by it.
    EXPECT_EQ(copy->mHash, 0u);
    EXPECT_EQ(copy->mId, 9u);
    EXPECT_EQ(copy->mState, 0);
    EXPECT_EQ(copy->mStatus, cEventObject::STATUS_SUPPRESS_VISIBLE);
    EXPECT_EQ(copy->mCollideSizeRate.x, 3.0f);
    EXPECT_EQ(static_cast<cEventSphere&>(*copy).mRadius, 40.0f);
    ASSERT_EQ(copy->mComponents.size(), 2u);
    const auto& cloned = static_cast<RecordingComponent&>(*copy->mComponents[0]);
    EXPECT_EQ(cloned.mTag, "g");
    EXPECT_EQ(cloned.mParams.size(), 3u);
    // Each cloned component must refer to the copy. A pointer left on the original would dangle
    // once that is destroyed, and mScript has to name the copy's own script for the same reason.
    EXPECT_EQ(cloned.getObject(), copy.get());
    EXPECT_EQ(copy->mScript, copy->mComponents[1].get());
    EXPECT_EQ(copy->mScript->mPath, "A.zov");
    EXPECT_EQ(stage.getRegistration(3), std::vector<void*>{&rock});
    EXPECT_EQ(mRegistry->findObject(copy->mUid), copy.get());

    // What the event holds when it goes: a HUD widget, an effect group, a paused looping
    // sound and a plain one.
    Vx::sHud hud;
    auto* widget = new Vx::tHudBase();
    Vx::cHudCreatorGroup(0, hud.createGroup(1).get(), 7).attach(widget);
    copy->mHudList.push_back(widget->getId());
    const auto effect = yoha::test::makeEffect({{.life = -1}});
    Vx::cEftGroup* group = mEffect->spawn(effect.get(), Vx::cAttachmentRot(&rock.mMatrix, Vec3(), Vec3()));
    ASSERT_NE(group, nullptr);
    copy->addEffectId(group->mId);
    Vx::sAudio audio;
    TestChannel loop(41);
    loop.mChannelState = Vx::cAudioChannel::CH_PAUSED;
    loop.mFlags = static_cast<uint8_t>(Vx::cAudioChannel::FLAG_LOOP | Vx::cAudioChannel::FLAG_PAUSE_FADE);
    TestChannel once(42);
    once.mChannelState = Vx::cAudioChannel::CH_PLAYING;
    audio.getChannels() = {&loop, &once};
    copy->addSoundId(41);
    // Neither channel has the serial 0, so the list holds an entry that matches nothing between
    // two that do.
    copy->addSoundId(0);
    copy->addSoundId(42);
    // Kept aside because the object can no longer be asked for its uid after the reset.
    const uint32_t id = copy->mUid;

    copy.reset();
    // No frame runs after the reset, so the widget and the effect group can still be read here
    // even though the event has let go of them.
    EXPECT_GE(widget->getState(), Vx::Task::STATE_DYING);
    EXPECT_FALSE(group->isAttachmentBound()) << "detached";
    // The paused loop is set playing again, loses its pause flag while keeping the loop flag, and
    // gets a negative stop rate. Left paused, it would have stayed in the channel list without an
    // owner.
    EXPECT_EQ(loop.mChannelState.load(), Vx::cAudioChannel::CH_PLAYING);
    EXPECT_EQ(loop.mFlags.load(), Vx::cAudioChannel::FLAG_LOOP);
    EXPECT_FLOAT_EQ(loop.mStopRate.load(), -0.1f);
    EXPECT_EQ(once.mStopRate.load(), 0.0f) << "a sound that ends by itself plays on";
    EXPECT_EQ(mRegistry->findObject(id), nullptr);
    EXPECT_EQ(mRegistry->findObject(sphere->mUid), sphere.get());
    // The channels are locals declared after the audio manager and are destroyed before it, so
    // their addresses have to leave its list first.
    audio.getChannels().clear();
}

}  // namespace
