/*
 * Exercises the model side of a character: loading a model from its database record, registering
 * animations, choosing players, root motion, colour fades, look-at weights, draw offset and foot
 * wear. The tests mostly set fields by hand, call one update step and read the result back, so one
 * call stands for one frame. The animation and look-at tests set a frame delta of 1 first, which
 * makes one updateModel call advance one animation frame. Some tests edit the shared database
 * record or a static switch, so the order of steps inside a test matters. The final test drives
 * the same steps through the game's task loop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "PresetCharacter.h"
#include "character/cChrDatabase.h"
#include "file/cFileContents.h"
#include "model/cModel.h"
#include "particle/cModelColorFade.h"
#include "support/ModelFixtures.h"
#include "system/Hash.h"

namespace yoha::test {
namespace {

using C = tCharacter;

// Animation ids are signed in the players and the lookup functions but unsigned in the character's
// request fields and key tables, hence the casts back to uint32_t at many uses. The value meaning
// "none" is -1 on the signed side and 0xFFFFFFFF on the unsigned side, the same bits.
int32_t key(const char* name) {
    return static_cast<int32_t>(Vx::hashString(name));
}

class CharacterModelTest : public PresetWorld {
protected:
    // A failed ASSERT in a void helper returns from the helper alone. The calling test carries on
    // with the old animation still on the player, so later failures in it may only be echoes of
    // this one.
    void playMain(tCharacter& character, const char* name) {
        Vx::cAnimation::PLAY_PARAM_T play;
        play.mId = key(name);
        ASSERT_TRUE(character.mModel->getAnimation()->play(play)) << name;
    }
    // Writes the frame counter directly. The off-screen stagger and the hit-stop shake both depend
    // on this number, so tests of those choose it instead of running real frames.
    void setFrame(uint64_t frame) { mTimer->mFrameCount = frame; }
};

TEST_F(CharacterModelTest, AMissingFileLeavesNoModelAndEveryStepQuiet) {
    // The last argument is false so that no model is there beforehand and the test does the
    // loading itself.
    tCharacter* puppet = makePuppet(0, 0, false);
    mark();
    EXPECT_FALSE(puppet->loadModel("Model/Nope.zkmdl"));
    EXPECT_EQ(countInLog("tCharacter::loadModel: Model create failed (Puppet:Model/Nope.zkmdl)"), 1u);
    EXPECT_EQ(puppet->mModel, nullptr);
    puppet->registAnimationDataFromDatabase();
    EXPECT_EQ(countInLog("tCharacter::registAnimationDataFromDatabase: Model not found"), 1u);
    EXPECT_EQ(puppet->buildAnimationNameMap(), nullptr);
    // -1 is the "not found" answer here too, so callers cannot tell a missing model from a missing
    // name.
    EXPECT_EQ(puppet->findAnimationByName("anm_walk"), -1);
    EXPECT_EQ(puppet->getAnimationTrack(0, true), nullptr);
    puppet->updateModel(true);
    puppet->updateDrawOffset();
    puppet->applyFootWear();
    // 255 in slot 0 means no foot wear has been chosen. Without a model the choice is not made at
    // all, so a later load can still put on the default.
    EXPECT_EQ(puppet->mFootWear[0], 255);
}

TEST_F(CharacterModelTest, MeshesByBodyVariant) {
    struct CASE {
        uint8_t mBody;
        bool mCapeHidden;
    };
    // The second argument of makePuppet is the body variant. The cape is hidden for 0 and 2 and
    // shown for 1 and 3, while the eye mesh is hidden in all four, so the mesh list has to be read
    // per variant.
    for (const CASE c : {CASE{0, true}, CASE{1, false}, CASE{2, true}, CASE{3, false}}) {
        tCharacter* puppet = makePuppet(0, c.mBody);
        SCOPED_TRACE(int(c.mBody));
        // Bit 0 of a material's flags hides it: 1 is hidden, 0 is drawn. The other bits are masked
        // off because they do not belong to this rule.
        EXPECT_EQ(puppet->mModel->findMaterial("Body_Cape")->mFlags & 1u, c.mCapeHidden ? 1u : 0u);
        EXPECT_EQ(puppet->mModel->findMaterial("Eye")->mFlags & 1u, 1u) << "a negative entry hides for all";
        EXPECT_EQ(puppet->mModel->findMaterial("Body")->mFlags & 1u, 0u) << "unlisted meshes stay";
    }
}

TEST_F(CharacterModelTest, SetUpOfTheModel) {
    tCharacter* puppet = makePuppet();
    Vx::cModel& model = *puppet->mModel;
    EXPECT_FLOAT_EQ(puppet->mModelRadius, 100.0f);
    EXPECT_NE(model.getAnimation(), nullptr);
    EXPECT_EQ(model.getPartsAnimationCount(), 3u);
    // The root joint is found by its name, and the hook that carries its motion to the character
    // is set only when that joint exists; a model without it is tested further down.
    EXPECT_EQ(model.getRootJoint(), model.findJointIndex("Y")) << "root motion on Y";
    EXPECT_TRUE(model.mRootMotionHook);

    const Vx::cLookat* look = model.getLookat();
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->mJoint, model.findJointIndex("Neck"));
    EXPECT_EQ(look->mEyePosition.y, 10.0f);
    EXPECT_EQ(look->mForward.z, -1.0f);
    // The cone is held in radians: 0.7853982 is pi / 4, or 45 degrees.
    EXPECT_NEAR(look->mCone, 0.7853982f, 1e-6f);
    // The record names the eye material, and loading turns the name into an index in the model,
    // with -1 for a name that is not there.
    EXPECT_EQ(look->mEyeMaterial, 1);
    EXPECT_EQ(look->mEyeOffsetRange.mMin.y, -0.25f);
    EXPECT_EQ(look->mEyeOffsetRange.mMax.y, 0.75f);

    ASSERT_NE(puppet->mAutoIdling, nullptr);
    EXPECT_EQ(puppet->mAutoIdling->mJoints,
              (std::vector<int32_t>{model.findJointIndex("Head"), -1, model.findJointIndex("Neck")}))
        << "a joint the model lacks stays in its place as -1";

    // An eye material the model lacks, and no idle joints.
    auto* record = const_cast<cChrDbModel*>(puppet->mDatabase->mModel.get());
    // The character reads its settings through mDatabase, so editing the record changes what the
    // next loadModel sees. The first load is already finished and keeps its values, which is why
    // the model has to be loaded again.
    record->mLookat.mEyeMaterialName = "Mat_None";
    record->mIdleJoints.clear();
    ASSERT_TRUE(puppet->loadModel(modelPath()));
    EXPECT_EQ(puppet->mModel->getLookat()->mEyeMaterial, -1);
    // An empty joint list drops the idling object left by the first load instead of keeping one
    // with nothing to move.
    EXPECT_EQ(puppet->mAutoIdling, nullptr);
}

TEST_F(CharacterModelTest, AxisVectors) {
    // Codes 0 to 2 are the positive axes and 4 to 6 the same axes negated, so code 5 is code 1
    // turned round: (0, -1, 0). Code 3 lies between the two groups and has no direction.
    const float expected[7][3] = {{1, 0, 0},  {0, 1, 0},  {0, 0, 1}, {NAN, NAN, NAN},
                                  {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    for (uint8_t code = 0; code < 7; ++code) {
        const Vx::Vec3 v = tCharacter::getAxisVector(code);
        if (code == 3) {
            // NaN compares unequal even to itself, so the table's NAN row cannot be checked with
            // EXPECT_EQ and needs isnan.
            EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z)) << "\"W\"";
            continue;
        }
        EXPECT_EQ(v.x, expected[code][0]);
        EXPECT_EQ(v.y, expected[code][1]);
        EXPECT_EQ(v.z, expected[code][2]);
    }
    // A code beyond the table gives NaN as well, not a zero vector, so a caller must test for NaN
    // before using the axis.
    EXPECT_TRUE(std::isnan(tCharacter::getAxisVector(255).x));
}

TEST_F(CharacterModelTest, AModelWithoutYKeepsNoRootMotion) {
    const std::vector<uint8_t> bytes = tools::writeModel(meshModel({}));
    writeData("Model/Plain.zkmdl", std::string(bytes.begin(), bytes.end()));
    mFile->read("Model/Plain.zkmdl", sync());
    tCharacter* puppet = makePuppet(0, 0, false);
    ASSERT_TRUE(puppet->loadModel("Model/Plain.zkmdl"));
    // Here -1 means that no joint carries root motion. The hook must stay unset with it, as there
    // is no joint to take the movement from.
    EXPECT_EQ(puppet->mModel->getRootJoint(), -1);
    EXPECT_FALSE(puppet->mModel->mRootMotionHook);
}

TEST_F(CharacterModelTest, AnimationsRegisteredCommonThenColour) {
    // Colour 1 has its own sit, under the same name as the common one.
    const auto files = tools::characterPresetFiles("Model/Character/NPC/Puppet/Color01/");
    for (const auto& [path, bytes] : files) {
        // The generated set holds more than the sit, but just the sit is placed in the colour's
        // folder. The other animations therefore have to come from the common list.
        if (path.find(tools::kPresetSit) == std::string::npos) continue;
        writeData(path, std::string(bytes.begin(), bytes.end()));
        mFile->read(path, sync());
    }
    auto* colour =
        const_cast<cChrDbResource*>(mCharacters->findDatabase(Vx::hashString("Puppet"))->getColorResource(1));
    // The path list must be in place before makePuppet(1), because the animations are registered
    // while the puppet is being made.
    colour->mPaths = {"Model/Character/NPC/Puppet/Color01/Anm_Sit.zkanm"};

    mark();
    tCharacter* puppet = makePuppet(1);
    EXPECT_EQ(countInLog("cChrDbResource::registAnimationData: File not found "
                         "(Model/Character/NPC/Puppet/Anm_Gone.zkanm)"),
              1u);
    const Vx::cModel& model = *puppet->mModel;
    // The count stays at 5 although the colour brings a file of its own: its sit has the same key
    // as the common sit and takes over that entry instead of adding a sixth.
    EXPECT_EQ(model.getAnimationTable().size(), 5u)
        << "the missing one skipped, the rest in, the facial one by the facial component";
    EXPECT_NE(model.findAnimationData(key(tools::kPresetFacial)), nullptr);
    EXPECT_EQ(model.findAnimationData(key(tools::kPresetSit))->getPath().getFullPath(),
              "Model/Character/NPC/Puppet/Color01/Anm_Sit.zkanm")
        << "the colour's replaces the common one";

    mark();
    // A colour without a resource is logged but is not an error. The common list has been
    // registered by then, so the character can still be animated.
    tCharacter* unknown = makePuppet(5);
    EXPECT_EQ(countInLog("tCharacter::registAnimationDataFromDatabase: No resource of colour 5 (Puppet)"),
              1u);
    EXPECT_EQ(unknown->mModel->getAnimationTable().size(), 5u) << "the common ones";
}

TEST_F(CharacterModelTest, NamesAreLookedUpInLowerCase) {
    tCharacter* puppet = makePuppet();
    // The map's keys come from lower-case names, but the value returned is the animation's real
    // id, hashed from the name in its original case. That id can be handed straight to a player.
    EXPECT_EQ(puppet->findAnimationByName("anm_walk"), key(tools::kPresetWalk));
    EXPECT_EQ(puppet->findAnimationByName("anm_turn_l"), key(tools::kPresetTurn));
    EXPECT_EQ(puppet->findAnimationByName("Anm_Walk"), -1) << "the name is hashed as given";
    EXPECT_EQ(puppet->findAnimationByName("anm_gone"), -1);
    // The map belongs to the model and is not rebuilt on demand. Once it is gone, even a
    // registered animation can be reached only by its id.
    puppet->mModel->mpAnimationNames.reset();
    EXPECT_EQ(puppet->findAnimationByName("anm_walk"), -1) << "no name map";
}

TEST_F(CharacterModelTest, TracksAndTheirTake) {
    tCharacter* puppet = makePuppet();
    Vx::cModel& model = *puppet->mModel;
    // Track 0 is the main player and tracks 1 to 3 are the model's three parts animations, so
    // track n uses parts n - 1. Track 2 is getPartsAnimation(1), and track 4 has nothing behind
    // it.
    EXPECT_EQ(puppet->getAnimationTrack(0, false), model.getAnimation());
    EXPECT_EQ(puppet->getAnimationTrack(4, true), nullptr);

    Vx::cPartsAnimation& parts = *model.getPartsAnimation(1);
    // A weight other than 1 shows that taking a track also brings its parts animation back to full
    // strength.
    parts.mWeight = 0.25f;
    Vx::cAnimation* empty = puppet->getAnimationTrack(2, true);
    EXPECT_EQ(empty, &parts.mPlayers[0]) << "an empty buffer is kept";
    EXPECT_EQ(parts.mWeight, 1.0f);
    Vx::cAnimation::PLAY_PARAM_T play;
    play.mId = key(tools::kPresetSit);
    ASSERT_TRUE(empty->play(play));
    // Each parts animation has two players. Taking the track while player 0 holds the sit moves on
    // to player 1, which leaves the old animation in place next to the new one. Peeking returns
    // the current player without swapping.
    EXPECT_EQ(puppet->getAnimationTrack(2, true), &parts.mPlayers[1]) << "a filled buffer swaps";
    EXPECT_EQ(puppet->peekAnimationTrack(2), &parts.mPlayers[1]);

    puppet->mAnmRequest = key(tools::kPresetIdle);
    puppet->mAnmRequestBlend = 12;
    // Without take the call only looks, so the pending animation must survive it. With take the
    // caller is about to play something, and a leftover request would later replace it.
    puppet->getAnimationTrack(0, false);
    EXPECT_NE(puppet->mAnmRequest, 0xFFFFFFFFu);
    puppet->getAnimationTrack(0, true);
    EXPECT_EQ(puppet->mAnmRequest, 0xFFFFFFFFu) << "track 0 with take cancels the pending one";
    // Cancelling also restores the default blend of 6, so the 12 cannot leak into the next
    // request.
    EXPECT_EQ(puppet->mAnmRequestBlend, 6);
}

// A request plays on the main player once with its loop flag, blend and start frame, then
// takes its own speed; a backward request at frame 0 of a stopped player leaves it stopped,
// a forward one starts it; the follow-up becomes the pending animation.
TEST_F(CharacterModelTest, AnimationRequestPlaysOnTheMainPlayer) {
    tCharacter* puppet = makePuppet();
    Vx::cAnimation& main = *puppet->mModel->getAnimation();
    playMain(*puppet, tools::kPresetIdle);
    CHR_ANM_REQUEST_T request = chrMove_initAnimationRequest();
    request.mKey = static_cast<uint32_t>(key(tools::kPresetWalk));
    // Each value differs from what the player would otherwise show, so a field that is not passed
    // on is noticed.
    request.mLoop = 0;
    request.mBlend = 8;
    request.mStartTime = 5.0f;
    request.mSpeed = 0.5f;
    request.mNextKey = static_cast<uint32_t>(key(tools::kPresetIdle));
    request.mNextBlend = 3;
    ASSERT_TRUE(chrMove_applyAnimationRequest(request, *puppet));
    EXPECT_EQ(main.mId, key(tools::kPresetWalk));
    EXPECT_EQ(main.mPrevId, key(tools::kPresetIdle));
    EXPECT_EQ(main.mbLoop, 0);
    EXPECT_EQ(main.mFrame, 5.0f);
    EXPECT_EQ(main.mBlendDuration, 8.0f);
    EXPECT_EQ(main.mSpeed.mCurrent, 0.5f);
    EXPECT_EQ(puppet->mAnmRequest, static_cast<uint32_t>(key(tools::kPresetIdle)));
    EXPECT_EQ(puppet->mAnmRequestBlend, 3);

    // An animation the model lacks leaves the player on its frame; only the speed rule acts.
    struct CASE {
        float mFrame;
        float mSpeed;
        bool mRuns;
    };
    // A stopped player is started only if it has somewhere to run: forward from frame 0, or
    // backward from a later frame such as 30. Backward at 0, or forward from 30, leaves it
    // stopped.
    for (const CASE c : {CASE{0.0f, 1.0f, true}, CASE{0.0f, -1.0f, false}, CASE{30.0f, -1.0f, true},
                         CASE{30.0f, 1.0f, false}}) {
        SCOPED_TRACE(std::to_string(c.mFrame) + " " + std::to_string(c.mSpeed));
        main.mbPlaying = 0;
        main.mFrame = c.mFrame;
        request.mKey = static_cast<uint32_t>(key("Anm_Absent"));
        request.mSpeed = c.mSpeed;
        request.mNextKey = 0xFFFFFFFFu;
        // The call reports success even though the animation is absent, so the return value does
        // not prove that anything was played.
        EXPECT_TRUE(chrMove_applyAnimationRequest(request, *puppet));
        EXPECT_EQ(main.mId, key(tools::kPresetWalk));
        EXPECT_EQ(main.mFrame, c.mFrame);
        EXPECT_EQ(main.mbPlaying != 0, c.mRuns);
        EXPECT_EQ(puppet->mAnmRequest, 0xFFFFFFFFu);
    }
}

// The movement step moves the height to the base point when the main animation changed to a
// role 1 or 2 animation, and back by the same amount when one of those ends in the air.
TEST_F(CharacterModelTest, AnimationChangeSnapsTheHeight) {
    tCharacter* puppet = makePuppet();
    puppet->setFrameDelta(1.0f);
    puppet->setPosition(Vx::Vec3(100.0f, 0.0f, -50.0f));
    // Poses the joints once, so that the matrix of the "Head" base joint exists before the heights
    // are measured.
    puppet->updateModel(true);
    puppet->mBaseJoint = "Head";
    puppet->mBaseOffset = Vx::Vec3(0.0f, 10.0f, 0.0f);
    const auto k = [](const char* name) { return static_cast<uint32_t>(key(name)); };
    puppet->mAnmKeys[1] = k(tools::kPresetWalk);
    puppet->mAnmKeys[2] = k(tools::kPresetSit);

    struct CASE {
        const char* mName;
        const char* mLast;
        const char* mNow;
        uint32_t mActFlags;
        int mSign;  // +1 onto the base point, -1 away from it, 0 no snap
    };
    constexpr uint32_t kFloat = C::ACT_FLAG_FLOAT;
    // A start counts whether or not the character floats; an end counts only with the float flag
    // and without damage. Suppose the base point is at height 50 and the character at 20: a start
    // moves it by +30 to 50, an end by -30 to -10.
    for (const CASE c :
         {CASE{"role 1 starts", tools::kPresetIdle, tools::kPresetWalk, 0, 1},
          CASE{"role 2 starts", tools::kPresetIdle, tools::kPresetSit, kFloat, 1},
          CASE{"role 1 ends in the air", tools::kPresetWalk, tools::kPresetIdle, kFloat, -1},
          CASE{"role 2 ends in the air", tools::kPresetSit, tools::kPresetIdle, kFloat, -1},
          CASE{"role 1 ends on the ground", tools::kPresetWalk, tools::kPresetIdle, 0, 0},
          CASE{"ends while damaged", tools::kPresetWalk, tools::kPresetIdle, kFloat | C::ACT_FLAG_DAMAGE, 0},
          CASE{"no change", tools::kPresetWalk, tools::kPresetWalk, 0, 0}}) {
        SCOPED_TRACE(c.mName);
        playMain(*puppet, c.mNow);
        // The change is detected by comparing the player's id with this stored key. Phase A
        // normally fills it in; here updatePosition is called alone, so the test supplies last
        // frame's key.
        puppet->mAnmKeyLast = k(c.mLast);
        // Flags from the previous case would otherwise stay set, and a leftover damage or float
        // bit would change the outcome.
        puppet->clearFlag(1, ~0u);
        puppet->setFlag(1, c.mActFlags);
        puppet->setPosition(Vx::Vec3(100.0f, 20.0f, -50.0f));
        // Measured immediately before updatePosition, after the position was reset, so the
        // expectation rests on the same pose and place that the step will see.
        const float base = Vx::Vec3::transform(puppet->mBaseOffset, puppet->getBaseMatrix()).y;
        // If the base point were at the character's own height, a snap up, a snap down and no snap
        // would look alike and the case would prove nothing.
        ASSERT_GT(std::fabs(base - 20.0f), 1.0f);
        puppet->updatePosition();
        EXPECT_NEAR(puppet->mSnapY, c.mSign * (base - 20.0f), 1e-3f);
        EXPECT_NEAR(puppet->getPosition().y, 20.0f + c.mSign * (base - 20.0f), 1e-3f);
    }
}

TEST_F(CharacterModelTest, PendingAnimationStartsWhenTheCurrentEnds) {
    tCharacter* puppet = makePuppet();
    puppet->setFrameDelta(1.0f);
    Vx::cAnimation& main = *puppet->mModel->getAnimation();
    puppet->mAnmRequest = key(tools::kPresetWalk);
    puppet->mAnmRequestBlend = 3;
    puppet->updateModel(true);
    EXPECT_EQ(main.mId, key(tools::kPresetWalk)) << "nothing playing: at once";
    EXPECT_EQ(puppet->mAnmRequest, 0xFFFFFFFFu);
    EXPECT_EQ(puppet->mAnmRequestBlend, 6);

    // Only the key is set this time. The blend is still the default restored by the first start,
    // which is why the idle is expected to blend over 6 frames.
    puppet->mAnmRequest = key(tools::kPresetIdle);
    int calls = 0;
    // The limit of 100 keeps the test from hanging if the idle never takes over, since the walk
    // loops and would not stop by itself.
    while (main.mId == key(tools::kPresetWalk) && calls < 100) {
        const float before = main.mFrame;
        puppet->updateModel(true);
        ++calls;
        const bool passes = before + 1.0f >= tools::kPresetWalkLength;
        EXPECT_EQ(main.mId == key(tools::kPresetIdle), passes) << "at frame " << before;
    }
    EXPECT_EQ(main.mId, key(tools::kPresetIdle));
    // The update that started the walk also advanced it to frame 1. The loop's first call
    // therefore begins at 1 and its 59th at 59, where 59 + 1 reaches the length of 60.
    EXPECT_EQ(calls, 59) << "a looping walk passes its 60 frames";
    EXPECT_EQ(main.mBlendDuration, 6.0f);
}

TEST_F(CharacterModelTest, WhenAPendingAnimationTakesOver) {
    // The walk again with its loop beginning at frame 20 of its 60.
    tools::ANM_DESC_T desc = tools::characterAnimations().front().second;
    desc.loopStart = 20;
    const std::vector<uint8_t> bytes = tools::writeAnimation(desc);
    const std::string path = animationPath("Anm_Loop20");
    writeData(path, std::string(bytes.begin(), bytes.end()));
    mFile->read(path, sync());
    const int32_t loop = key("Anm_Loop20");

    struct CASE {
        const char* mName;
        bool mPlaying;
        float mSpeed;
        uint8_t mFixedFrame;
        float mFrame;
        bool mStarts;
    };
    // The test looks at the frame about to be reached. Normally that must be 60 or more going
    // forward, or 0 going backward. With a fixed frame, reaching at most 60 - 20 = 40 also counts:
    // 39 + 1 = 40 starts the pending animation, 39.5 + 1 = 40.5 does not, and 59 + 1 = 60 does
    // again. At speed 0 a playing animation never gives way.
    const CASE cases[] = {
        {"nothing playing", false, 1.0f, 0, 10.0f, true},
        {"forward, passes the length", true, 1.0f, 0, 59.0f, true},
        {"forward, mid-way", true, 1.0f, 0, 30.0f, false},
        {"backward, reaches 0", true, -1.0f, 0, 1.0f, true},
        {"backward, mid-way", true, -1.0f, 0, 30.0f, false},
        {"still", true, 0.0f, 0, 59.5f, false},
        {"fixed frame, below length - loop start", true, 1.0f, 1, 30.0f, true},
        {"fixed frame, at length - loop start", true, 1.0f, 1, 39.0f, true},
        {"fixed frame, past it", true, 1.0f, 1, 39.5f, false},
        {"fixed frame, passes the length", true, 1.0f, 1, 59.0f, true},
        {"fixed frame, still", true, 0.0f, 1, 10.0f, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mName);
        tCharacter* puppet = makePuppet();
        puppet->setFrameDelta(1.0f);
        ASSERT_TRUE(puppet->mModel->addAnimationData(loop, mFile->find(path)));
        Vx::cAnimation& main = *puppet->mModel->getAnimation();
        Vx::cAnimation::PLAY_PARAM_T play;
        play.mId = loop;
        play.mSpeed = c.mSpeed;
        play.mStartFrame = c.mFrame;
        play.mbFixedFrame = c.mFixedFrame;
        ASSERT_TRUE(main.play(play));
        // Set after play, so that the case's own value stands whatever play has left in the flag.
        main.mbPlaying = c.mPlaying;
        // The fixed-frame cases are built around the number 40, so a change to the preset walk or
        // its loop start should fail here first.
        ASSERT_FLOAT_EQ(main.getLength() - main.getLoopStart(), 40.0f);

        puppet->mAnmRequest = key(tools::kPresetIdle);
        puppet->updateModel(true);
        EXPECT_EQ(main.mId, c.mStarts ? key(tools::kPresetIdle) : loop);
        EXPECT_EQ(puppet->mAnmRequest,
                  c.mStarts ? 0xFFFFFFFFu : static_cast<uint32_t>(key(tools::kPresetIdle)));
    }
}

TEST_F(CharacterModelTest, OffScreenCharactersAdvanceOneFrameInEight) {
    tCharacter* puppet = makePuppet();
    puppet->setFrameDelta(1.0f);
    playMain(*puppet, tools::kPresetWalk);
    // The id spreads off-screen characters over different frames so that they do not all animate
    // together. 13 leaves 5 when divided by 8, and so do the frames on which this one advances.
    puppet->mId = 13;
    // Old enough for the skipping to apply; at age 2 the character still advances every frame, as
    // the cases below show.
    puppet->mAge = 3.0f;
    puppet->setFlag(2, C::STATE_FLAG_SCREEN_OUT);
    Vx::cAnimation& main = *puppet->mModel->getAnimation();
    std::vector<uint64_t> advanced;
    for (uint64_t frame = 0; frame < 16; ++frame) {
        setFrame(frame);
        const float before = main.mFrame;
        puppet->updateModel(true);
        if (main.mFrame != before) {
            advanced.push_back(frame);
            EXPECT_EQ(puppet->mAnmSkipTime, 0.0f);
        }
    }
    EXPECT_EQ(advanced, (std::vector<uint64_t>{5, 13}));
    // Frames 0 to 5 give 6 units of time at frame 5, and frames 6 to 13 give 8 more at frame 13,
    // 14 in all. Frames 14 and 15 are still waiting in mAnmSkipTime, which is the 2 checked next.
    EXPECT_FLOAT_EQ(main.mFrame, 14.0f) << "the skipped time is added";
    EXPECT_FLOAT_EQ(puppet->mAnmSkipTime, 2.0f);

    struct CASE {
        const char* mName;
        float mAge;
        bool mScreenOut;
    };
    // Frame 6 is not this character's turn, so any advance shows that the skipping is off. The
    // order matters: the first case needs the off-screen flag that the second one clears for good.
    for (const CASE& c : {CASE{"young", 2.0f, true}, CASE{"on screen", 3.0f, false}}) {
        puppet->mAge = c.mAge;
        if (!c.mScreenOut) puppet->clearFlag(2, C::STATE_FLAG_SCREEN_OUT);
        setFrame(6);
        const float before = main.mFrame;
        puppet->updateModel(true);
        EXPECT_GT(main.mFrame, before) << c.mName;
    }

    // The player advances always.
    tCharacter* heroine = player("Yorune");
    ASSERT_TRUE(heroine->isPlayer());
    ASSERT_TRUE(heroine->loadModel(modelPath()));
    heroine->mModel->addAnimationData(key(tools::kPresetWalk),
                                      mFile->find(animationPath(tools::kPresetWalk)));
    playMain(*heroine, tools::kPresetWalk);
    heroine->setFrameDelta(1.0f);
    heroine->mAge = 3.0f;
    heroine->setFlag(2, C::STATE_FLAG_SCREEN_OUT);
    heroine->mId = 13;
    setFrame(6);
    heroine->updateModel(true);
    // Age, flag, id and frame number are those that would make a puppet wait, so the single frame
    // gained comes from being the player.
    EXPECT_EQ(heroine->mModel->getAnimation()->mFrame, 1.0f);
}

TEST_F(CharacterModelTest, RootMotionMovesAlongTheYaw) {
    tCharacter* puppet = makePuppet();
    puppet->setFrameDelta(1.0f);
    playMain(*puppet, tools::kPresetWalk);
    // Yaw -90 faces +X.
    for (int i = 0; i < 10; ++i) puppet->updateModel(true);
    // Ten updates give nine steps. The character moves by the difference between two root poses,
    // and the update right after a play has no earlier pose to compare with.
    const float walked = tools::kPresetWalkStep * 9;  // none in the first update after a play
    EXPECT_NEAR(puppet->getPosition().x, walked, 1e-3f);
    EXPECT_NEAR(puppet->getPosition().z, 0.0f, 1e-3f);
    EXPECT_NEAR(puppet->mModel->mRootMotionSum.x, walked, 1e-3f);
    // Through the loop's end, the walk goes on forward.
    for (int i = 0; i < 60; ++i) puppet->updateModel(true);
    // Seventy updates in total carry the 60-frame walk past its end. If the jump from the last
    // frame back to the loop's start were taken as movement, the character would be thrown back
    // instead.
    EXPECT_GT(puppet->getPosition().x, walked + 100.0f);
}

TEST_F(CharacterModelTest, TheModelMatrixFollowsEveryTurnAndTilt) {
    // One character is turned from pose to pose; a fresh one is placed at each pose directly.
    struct POSE {
        const char* mName;
        Vx::Vec3 mAngle;
        float mTilt;
        uint8_t mTiltAxis;
        bool mAnimate;
    };
    // Each step changes one thing: nothing, yaw, pitch, tilt, tilt axis, or the tilt back to 0.
    // Some are applied without animating, since the matrix has to follow the angles in that case
    // too.
    const POSE poses[] = {
        {"facing", Vx::Vec3(0.0f, 30.0f, 0.0f), 0.0f, 2, true},
        {"held", Vx::Vec3(0.0f, 30.0f, 0.0f), 0.0f, 2, true},
        {"turned", Vx::Vec3(0.0f, 120.0f, 0.0f), 0.0f, 2, true},
        {"pitched", Vx::Vec3(10.0f, 120.0f, 0.0f), 0.0f, 2, false},
        {"tilted", Vx::Vec3(10.0f, 120.0f, 0.0f), 15.0f, 2, true},
        {"tilted about x", Vx::Vec3(10.0f, 120.0f, 0.0f), 15.0f, 0, true},
        {"upright again", Vx::Vec3(10.0f, 120.0f, 0.0f), 0.0f, 0, false},
    };
    tCharacter* turned = makePuppet();
    turned->setFrameDelta(1.0f);
    for (const POSE& pose : poses) {
        SCOPED_TRACE(pose.mName);
        // The fresh puppet has no earlier pose to carry over. A difference between the two
        // therefore means that the turned one kept part of an old rotation.
        tCharacter* fresh = makePuppet();
        for (tCharacter* c : {turned, fresh}) {
            c->mAngle = pose.mAngle;
            c->getEaseTilt().setValue(pose.mTilt);
            c->mTiltAxis = pose.mTiltAxis;
            c->updateModel(pose.mAnimate);
        }
        const Vx::Matrix& a = turned->mModel->getMatrix();
        const Vx::Matrix& b = fresh->mModel->getMatrix();
        for (const auto& [x, y] : {std::pair{a.r0, b.r0}, std::pair{a.r1, b.r1}, std::pair{a.r2, b.r2}}) {
            EXPECT_NEAR(x.x, y.x, 1e-6f);
            EXPECT_NEAR(x.y, y.y, 1e-6f);
            EXPECT_NEAR(x.z, y.z, 1e-6f);
        }
    }
}

TEST_F(CharacterModelTest, MoveAlongAngleOnFlatGroundInTheAirAndOnASlope) {
    tCharacter* puppet = makePuppet();
    Vx::Vec3 d;
    chr_moveAlongAngle(d, *puppet, 3.0f, 90.0f);
    // The horizontal direction for a yaw is (-sin, -cos): yaw 0 faces -Z and yaw 90 faces -X, so a
    // step of 3 gives x = -3.
    EXPECT_NEAR(d.x, -3.0f, 1e-5f);
    EXPECT_NEAR(d.z, 0.0f, 1e-5f);

    const float s = 1.0f / std::sqrt(2.0f);
    // A unit normal leaning equally towards +Y and +Z describes a 45-degree slope that rises
    // towards -Z.
    puppet->mGroundNormal = Vx::Vec3(0.0f, s, s);
    puppet->setFlag(2, C::STATE_FLAG_FLOAT);
    d = Vx::Vec3();
    chr_moveAlongAngle(d, *puppet, 3.0f, 0.0f);
    EXPECT_NEAR(d.z, -3.0f, 1e-5f) << "in the air the slope is ignored";
    EXPECT_EQ(d.y, 0.0f);

    puppet->clearFlag(2, C::STATE_FLAG_FLOAT);
    float steepest = 0.0f;
    // At yaw 0 the step of 3 climbs straight up the slope and splits into about 2.12 back along Z
    // and 2.12 up. At yaw 90 it runs across the slope and stays level. The length is 3 either way.
    for (float yaw : {0.0f, 45.0f, 90.0f, 200.0f, 300.0f}) {
        d = Vx::Vec3();
        chr_moveAlongAngle(d, *puppet, 3.0f, yaw);
        const float h = std::sqrt(d.x * d.x + d.z * d.z);
        EXPECT_NEAR(d.length(), 3.0f, 1e-4f) << yaw << ": a unit direction on the slope";
        EXPECT_NEAR(d.x, -std::sin(yaw * 0.017453292f) * h, 1e-4f) << "horizontal along the yaw";
        EXPECT_NEAR(d.z, -std::cos(yaw * 0.017453292f) * h, 1e-4f);
        steepest = std::max(steepest, std::fabs(d.y));
    }
    EXPECT_GT(steepest, 1.5f) << "the slope shortens the step and lifts it";
}

// --- colour fade, look-at, draw offset and foot wear ------------------------------------------

TEST_F(CharacterModelTest, ColourFadeChoice) {
    const auto& fades = mCharacters->mColorFades;
    // This one has no model and no enemy part; the choice of a fade needs neither.
    tCharacter* villager = makePuppet(0, 0, false);
    tCharacter* boar = enemy("Boar");
    tCharacter* heroine = player("Yorune");
    struct CASE {
        const char* mName;
        tCharacter* mpCharacter;
        uint32_t mChrFlags;
        bool mScript;
        uint32_t mEnemyFlags;
        float mAge;
        const cModelColorFadeData* mpExpected;
    };
    // The order of precedence is the script's preset, then death, then entry. Bosses and the
    // player are left out of the death fade. The entry fade needs bit 0 of the enemy flags and an
    // age below 90, so 89 still fades and 90 does not.
    const CASE cases[] = {
        {"nothing", villager, 0, false, 0, 0.0f, nullptr},
        {"the script's preset first", villager, C::CHR_FLAG_DEAD, true, 0, 0.0f, nullptr},
        {"dead", villager, C::CHR_FLAG_DEAD, false, 0, 0.0f, &fades[sCharacter::COLOR_FADE_DEAD]},
        {"a dead boss", boar, C::CHR_FLAG_DEAD | C::CHR_FLAG_BOSS, false, 0, 100.0f, nullptr},
        {"the dead player", heroine, C::CHR_FLAG_DEAD, false, 0, 0.0f, nullptr},
        {"entering", boar, 0, false, 1, 89.0f, &fades[sCharacter::COLOR_FADE_ENTRY]},
        {"entered", boar, 0, false, 1, 90.0f, nullptr},
        {"dead while entering", boar, C::CHR_FLAG_DEAD, false, 1, 10.0f, &fades[sCharacter::COLOR_FADE_DEAD]},
        {"entering without the bit", boar, 0, false, 0, 10.0f, nullptr},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mName);
        tCharacter& character = *c.mpCharacter;
        // The three characters are reused from case to case, so a dead or boss flag set earlier
        // must be removed before the new ones go in.
        character.clearFlag(0, C::CHR_FLAG_DEAD | C::CHR_FLAG_BOSS);
        character.setFlag(0, c.mChrFlags);
        character.mFadePreset.reset();
        if (c.mScript) character.mFadePreset = std::make_unique<cModelColorFadeData>();
        if (character.mEnemy) character.mEnemy->mFlags = c.mEnemyFlags;
        character.mAge = c.mAge;
        // Compares addresses, not contents: the choice returns the shared table entry or the
        // character's own preset, not a copy.
        EXPECT_EQ(character.chooseColorFade(), c.mScript ? character.mFadePreset.get() : c.mpExpected);
    }
}

TEST_F(CharacterModelTest, ANewPresetStartsWithTheFadeTimeWhichThenReturnsToTen) {
    tCharacter* puppet = makePuppet();
    puppet->setFrameDelta(1.0f);
    puppet->mFadeTime = 30.0f;
    puppet->setFlag(0, C::CHR_FLAG_DEAD);
    puppet->updateModel(true);
    const cModelColorFade& fade = *puppet->mColorFade;
    EXPECT_EQ(fade.mpData, &mCharacters->mColorFades[sCharacter::COLOR_FADE_DEAD]);
    EXPECT_EQ(fade.mFadeTime, 30.0f);
    // The update that starts a fade also advances it by the frame delta, so its time is already 1
    // and not 0.
    EXPECT_EQ(fade.mTime, 1.0f);
    EXPECT_EQ(puppet->mFadeTime, 10.0f);
    puppet->mFadeTime = 40.0f;
    puppet->updateModel(true);
    EXPECT_EQ(fade.mFadeTime, 30.0f) << "the same preset goes on";
    puppet->clearFlag(0, C::CHR_FLAG_DEAD);
    puppet->updateModel(true);
    EXPECT_EQ(fade.mpData, nullptr);
    // The 40 set while the preset was unchanged is not saved up for the next change: going back to
    // no preset finds the usual 10.
    EXPECT_EQ(fade.mFadeTime, 10.0f);
}

TEST_F(CharacterModelTest, LookatWeights) {
    tCharacter* puppet = makePuppet();
    puppet->setFrameDelta(1.0f);
    playMain(*puppet, tools::kPresetWalk);
    Vx::cLookat& look = *puppet->mModel->getLookat();
    const auto step = [&](int frames) {
        for (int i = 0; i < frames; ++i) puppet->updateModel(true);
    };

    look.mHeadWeight = 0.0f;
    look.mEyeWeight = 0.0f;
    // The head moves by 1 / mLookAtBlend per frame, here 0.125, and needs 8 frames. The eyes
    // ignore this field and move by 0.25, so they arrive after 4 frames and wait at 1.
    puppet->mLookAtBlend = 8;
    step(1);
    EXPECT_FLOAT_EQ(look.mHeadWeight, 0.125f);
    EXPECT_FLOAT_EQ(look.mEyeWeight, 0.25f);
    EXPECT_EQ(puppet->mLookAtBlend, 8);
    step(7);
    EXPECT_FLOAT_EQ(look.mHeadWeight, 1.0f);
    EXPECT_EQ(puppet->mLookAtBlend, 4) << "back to 4 once the weight has arrived";
    EXPECT_FLOAT_EQ(look.mEyeWeight, 1.0f);
    EXPECT_TRUE(std::isnan(look.mTarget.x)) << "nothing to look at yet";

    struct CASE {
        const char* mName;
        uint32_t mWord;
        uint32_t mMask;
        uint32_t mTargetFlag;
    };
    // Each entry alone is enough to turn the head away. The blend is back at 4 by now, so one
    // frame lowers the weight from 1 to 0.75. The last two set no character flag and act through
    // the target's flags alone.
    const CASE holds[] = {{"Dead", 0, C::CHR_FLAG_DEAD, 0},
                          {"Attack", 1, C::ACT_FLAG_ATTACK, 0},
                          {"LookatNeck", 3, C::SWITCH_FLAG_LOOKAT_NECK, 0},
                          {"target bit 6", 0, 0, 1u << 6},
                          {"target bit 7", 0, 0, 1u << 7}};
    for (const CASE& c : holds) {
        SCOPED_TRACE(c.mName);
        look.mHeadWeight = 1.0f;
        puppet->setFlag(c.mWord, c.mMask);
        puppet->mTarget->mFlag = c.mTargetFlag;
        step(1);
        EXPECT_FLOAT_EQ(look.mHeadWeight, 0.75f);
        puppet->clearFlag(c.mWord, c.mMask);
        puppet->mTarget->mFlag = 0;
    }
    // The idle's first 20 frames are a no-look range.
    playMain(*puppet, tools::kPresetIdle);
    look.mHeadWeight = 1.0f;
    step(2);
    EXPECT_FLOAT_EQ(look.mHeadWeight, 0.5f);
    // Moves the player straight to the first frame after the range. The weight then turns round
    // and climbs from 0.5 by the same quarter, so it blends back instead of jumping.
    puppet->getAnimationTrack(0, false)->mFrame = 20.0f;
    step(1);
    EXPECT_FLOAT_EQ(look.mHeadWeight, 0.75f) << "out of the range";

    puppet->setFlag(3, C::SWITCH_FLAG_LOOKAT_EYE);
    // The eyes have their own switch, which lowers only their weight: from 1 to 0.75 in one frame.
    step(1);
    EXPECT_FLOAT_EQ(look.mEyeWeight, 0.75f);

    // A view without look-at: straight to the ends.
    Vx::cLookat::sbViewEnable = 0;
    step(1);
    EXPECT_EQ(look.mbEnable, 0);
    EXPECT_EQ(look.mHeadWeight, 1.0f);
    EXPECT_EQ(look.mEyeWeight, 0.0f);
    puppet->setFlag(0, C::CHR_FLAG_DEAD);
    step(1);
    EXPECT_EQ(look.mHeadWeight, 0.0f);
    // The switch is static and shared by all models, so it has to be on again before other tests
    // run. The checks above are EXPECTs, which do not return early, so this line is reached even
    // if they fail.
    Vx::cLookat::sbViewEnable = 1;
}

TEST_F(CharacterModelTest, DrawOffsetShakesInAHitStopAndStandsOnTheFootWear) {
    tCharacter* puppet = makePuppet();
    // The height added in updateDrawOffset comes from the foot wear in slot 0, so the choice has
    // to be made first. The default pair lifts the character by 2.5.
    puppet->applyFootWear();
    ASSERT_EQ(puppet->mFootWear[0], 0);
    cGameTime& clock = mGame->mTime;
    // The clock's fields are written directly and its update is not called, so the hit stop cannot
    // run out during the ten frames.
    clock.mHitStopScale = 0.5f;
    clock.mHitStopObjects = {{nullptr, puppet}};
    for (uint64_t frame = 0; frame < 10; ++frame) {
        // The shake table has ten rows picked by the frame number modulo 10, so frames 20 to 29
        // walk through rows 0 to 9.
        setFrame(frame + 20);
        puppet->updateDrawOffset();
        EXPECT_EQ(puppet->mDrawOffset.x, tCharacter::kShakeTable[frame][0]) << frame;
        EXPECT_EQ(puppet->mDrawOffset.y, tCharacter::kShakeTable[frame][1] + 2.5f) << frame;
    }
    setFrame(1);
    struct CASE {
        const char* mName;
        float mScale;
        bool mTakesPart;
        uint32_t mActFlag;
        Vx::Vec2 mExpected;
    };
    // All cases use row 1 of the table. Shaking needs a scale below 1 and a place in the clock's
    // list; the lift needs a character that is neither floating, down nor getting up. A floating
    // one in its own hit stop therefore shakes by 8 but gets no 2.5.
    const CASE cases[] = {
        {"no hit stop", 1.0f, true, 0, {0.0f, 2.5f}},
        {"another's hit stop", 0.5f, false, 0, {0.0f, 2.5f}},
        {"Float", 0.5f, true, C::ACT_FLAG_FLOAT, {8.0f, 0.0f}},
        {"Down", 1.0f, true, C::ACT_FLAG_DOWN, {0.0f, 0.0f}},
        {"Wakeup", 1.0f, true, C::ACT_FLAG_WAKEUP, {0.0f, 0.0f}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mName);
        clock.mHitStopScale = c.mScale;
        clock.mHitStopObjects.clear();
        if (c.mTakesPart) clock.mHitStopObjects.push_back({nullptr, puppet});
        puppet->setFlag(1, c.mActFlag);
        puppet->updateDrawOffset();
        EXPECT_EQ(puppet->mDrawOffset.x, c.mExpected.x);
        EXPECT_EQ(puppet->mDrawOffset.y, c.mExpected.y);
        puppet->clearFlag(1, c.mActFlag);
    }
    // The list holds a plain pointer to the puppet, so it is emptied before the world is taken
    // down.
    clock.mHitStopObjects.clear();
}

// A scale-0 hit stop stops the character's time; phase A still copies the main key and
// shakes the character that takes part.
TEST_F(CharacterModelTest, PhaseAShakesAndCopiesTheKeyWhileAHitStopStopsTheCharacter) {
    tCharacter* puppet = makePuppet();
    // The character's own time, shrunk by the hit stop, has to be stored before phase A runs;
    // otherwise phase A would work with the delta of an earlier frame.
    const auto frame = [puppet] {
        puppet->setFrameDelta(puppet->getDeltaTime());
        puppet->updateA();
    };
    playMain(*puppet, tools::kPresetWalk);
    setFrame(20);
    frame();
    EXPECT_EQ(puppet->mAnmKeyLast, static_cast<uint32_t>(key(tools::kPresetWalk)));
    ASSERT_EQ(puppet->mFootWear[0], 0) << "the frame put on the default foot wear";

    cGameTime& clock = mGame->mTime;
    clock.requestHitStop(3, 0.0f, puppet, nullptr);
    // The request acts through clock.update, so the clock is stepped before the character on each
    // frame. The last frame, 24, selects row 4 of the shake table.
    for (uint64_t n = 23; n <= 24; ++n) {
        setFrame(n);
        clock.update(1.0f);
        frame();
    }
    ASSERT_EQ(clock.mHitStopScale, 0.0f);
    ASSERT_LT(puppet->getDeltaTime(), 1e-5f) << "the hit stop holds the character";
    EXPECT_EQ(puppet->mDrawOffset.x, tCharacter::kShakeTable[4][0]);
    EXPECT_EQ(puppet->mDrawOffset.y, tCharacter::kShakeTable[4][1] + 2.5f);
    // The clock is not updated here, so the character is still held while the frame number moves
    // on to row 7.
    setFrame(27);
    playMain(*puppet, tools::kPresetIdle);
    frame();
    EXPECT_EQ(puppet->mDrawOffset.x, tCharacter::kShakeTable[7][0]);
    EXPECT_EQ(puppet->mDrawOffset.y, tCharacter::kShakeTable[7][1] + 2.5f);
    // The stored key has to follow even when no time passes. A stale one would look like a change
    // of animation to the movement step, which may move the height on such a change.
    EXPECT_EQ(puppet->mAnmKeyLast, static_cast<uint32_t>(key(tools::kPresetIdle)))
        << "copied in a stopped frame";
    clock.endHitStop();
}

TEST_F(CharacterModelTest, FootWearChoice) {
    tCharacter* puppet = makePuppet();
    Vx::cModel& model = *puppet->mModel;
    const auto shown = [&model](const char* mesh) { return (model.findMaterial(mesh)->mFlags & 1u) == 0; };
    puppet->applyFootWear();
    EXPECT_EQ(puppet->mFootWear[0], 0) << "the default";
    EXPECT_TRUE(shown("Foot_Waraji"));
    EXPECT_FALSE(shown("Foot_Geta"));

    // Slot 0 holds what is worn now and slot 2 what has been asked for. A value other than 255 in
    // slot 2 wins over the default.
    puppet->mFootWear[2] = 2;
    puppet->applyFootWear();
    EXPECT_EQ(puppet->mFootWear[0], 2);
    EXPECT_FALSE(shown("Foot_Waraji"));
    EXPECT_TRUE(shown("Foot_Geta")) << "a mesh the model lacks is skipped";

    // With slot 2 back at 255 the bare-feet flag decides. The bare entry shows neither pair, so
    // the mesh of the previous choice has to be hidden as well.
    puppet->mFootWear[2] = 255;
    puppet->mSysFlag |= C::SYS_FLAG_BARE_FEET_NOW;
    puppet->applyFootWear();
    EXPECT_EQ(puppet->mFootWear[0], 1) << "the bare entry";
    EXPECT_FALSE(shown("Foot_Waraji"));
    EXPECT_FALSE(shown("Foot_Geta"));

    auto* record = const_cast<cChrDbModel*>(puppet->mDatabase->mModel.get());
    record->mFootWearBare = 255;
    puppet->mFootWear[0] = 0;
    // Entry 0 would hide this mesh. Showing it by hand creates a state that no entry produces, so
    // finding it unchanged proves that the meshes were left alone.
    model.findMaterial("Foot_Geta")->mFlags &= ~1u;
    puppet->applyFootWear();
    EXPECT_EQ(puppet->mFootWear[0], 0) << "a bare entry of 255 chooses nothing";
    EXPECT_TRUE(shown("Foot_Geta")) << "and keeps the meshes";
}

// The in-game process runs the frames: the manager's two tasks around the characters, the
// model posed and animated in phase A.
TEST_F(CharacterModelTest, WalksThroughTheActionProcessAndLeavesOnRequest) {
    mGame->begin();
    tCharacter* puppet = makePuppet();
    // The id is taken now because the character is gone by the end of the test and must then be
    // looked up without using the pointer.
    const uint32_t id = puppet->getId();
    playMain(*puppet, tools::kPresetWalk);
    for (int frame = 0; frame < 300; ++frame) mTasks->updateFrame();
    EXPECT_GT(puppet->getPosition().x, 500.0f);
    EXPECT_NEAR(puppet->getPosition().z, 0.0f, 1e-2f);
    EXPECT_TRUE(puppet->getFlagWord(0) & C::CHR_FLAG_SETUP);

    // The value counts down by one per frame: the character is still found after the first frame
    // and gone after the second.
    puppet->mRemove = 2;
    mTasks->updateFrame();
    EXPECT_NE(mCharacters->findCharacter(id), nullptr);
    mTasks->updateFrame();
    EXPECT_EQ(mCharacters->findCharacter(id), nullptr);
    mGame->exit();
}

}  // namespace
}  // namespace yoha::test
