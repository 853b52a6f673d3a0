#include "stage/cBgToi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "event/cEvComInRangeAction.h"
#include "event/cEventObject.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboWater.h"
#include "file/GameReadCallbacks.h"
#include "flow/cStage.h"
#include "game/stage/VillageFixture.h"
#include "stage/iBgObject.h"
#include "widget/tHudFont.h"

namespace yoha::test {
namespace {

// The village with both gates, the splash effect, the gate sounds and the gate texts (each text
// is its code in brackets).
class BgToiGateTest : public VillageFixture {
protected:
    void SetUp() override {
        VillageFixture::SetUp();
        mGameEffect->addResource(Vx::hashString(cBgToi::kSplashEffect),
                                 makeEffect({{Vx::EFT_KIND_RING, 0, 2, 30000, 2}}));
        registerGameReadCallbacks(*mFile);
        std::string table = "Name,Japanese,English\r";
        for (const char* code : {"ToiIn_On", "ToiIn_Off", "ToiOut_On", "ToiOut_Off", "Toi_Open", "Toi_Close"})
            table += std::string(code) + ",[" + code + "],[" + code + "]\r";
        resident(cBgToi::kText, table);
    }

    cSpecTanboWater& water() const { return *mSpec->getTanbo()->getWater(); }
    void setStoppers(bool in, bool out) {
        water().mbStopperIn = in;
        water().mbStopperOut = out;
    }
    // Both gates' event holders carry a prompt component.
    tBgHomeOut& loadGates() {
        tBgHomeOut& village = loadFullVillage(0);
        for (const char* name : {"ToiIn_Event", "ToiOut_Event"}) {
            iBgObject* holder = village.findBgObject(name);
            holder->mpEventObject = std::make_unique<cEventObject>(&village);
            holder->mpEventObject->addComponent(
                std::make_unique<cEvComInRangeAction>(holder->mpEventObject.get()));
        }
        return village;
    }
    cBgToi& gate(tBgHomeOut& village, uint8_t index) const { return *village.getGates()[index]; }
    static cEvComInRangeAction& prompt(const cBgToi& gate) {
        return *static_cast<cEvComInRangeAction*>(
            gate.mpEvent->mpEventObject->findComponent(iEventComponent::TYPE_IN_RANGE_ACTION));
    }
    void standAt(const cBgToi* gate) {
        mEvents->mNearest = gate ? gate->mpEvent->mpEventObject.get() : nullptr;
    }
    bool splashes(const cBgToi& gate) const {
        Vx::cAudioChannel* channel = mSounds->engine->findChannel(gate.mSplashChannel);
        return gate.mSplashEffect != 0 && mEffects->findGroup(gate.mSplashEffect) != nullptr && channel &&
               channel->isLiveChannel();
    }
    // Frames of the village; the sound engine's repeat filter is cleared before each, as the
    // gates play the same sounds within a few frames.
    void frames(tBgHomeOut& village, int n) {
        for (int i = 0; i < n; ++i) {
            mSounds->forgetRecent();
            village.updateA();
        }
    }
};

// A new gate stands where its stopper puts it without a sound; an open gate splashes from its
// first frame unless the paddy has nothing to let out or stage events are held; a held splash
// that runs goes on.
TEST_F(BgToiGateTest, BoardAndSplashAtLoad) {
    struct CASE_T {
        bool mStopped;
        float mVolume;
        bool mHeld;
        float mHeight;
        bool mInSplash;
        bool mOutSplash;
    };
    const CASE_T cases[] = {
        {true, 0.5f, false, 2050.0f, false, false},
        {false, 0.5f, false, 2100.0f, true, true},
        {false, 0.005f, false, 2100.0f, true, false},  // an empty paddy drains nothing
        {false, 0.5f, true, 2100.0f, false, false},    // stage events held: nothing new starts
    };
    tBgHomeOut& village = loadGates();
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mStopped << " " << c.mVolume << " " << c.mHeld);
        setStoppers(c.mStopped, c.mStopped);
        water().mVolume = c.mVolume;
        mAction->mScene.mSceneFlags = c.mHeld ? cStage::SCENE_MOVING : 0;
        std::unique_ptr<cBgToi> gates[2];
        for (uint8_t i = 0; i < 2; ++i) {
            const cBgToi& loaded = gate(village, i);
            loaded.mpGate->mPosition.y = 0.0f;
            gates[i] = std::make_unique<cBgToi>(i, loaded.mpGate, loaded.mpEvent);
            EXPECT_EQ(gates[i]->mpGate->mPosition.y, c.mHeight);
            EXPECT_EQ(gates[i]->mpGate->mMatrix.getTranslation().y, c.mHeight);
            EXPECT_FALSE(gates[i]->mOpening.isActive());
        }
        EXPECT_EQ(countPlaying(cBgToi::kSoundClose) + countPlaying(cBgToi::kSoundOpen), 0u)
            << "no sound when made";
        for (auto& g : gates) {
            mSounds->forgetRecent();
            g->update(1.0f, village.getScene());
        }
        EXPECT_EQ(splashes(*gates[0]), c.mInSplash);
        EXPECT_EQ(splashes(*gates[1]), c.mOutSplash);
        EXPECT_EQ(countPlaying(cBgToi::kSoundRunning), size_t{c.mInSplash} + size_t{c.mOutSplash});
        EXPECT_EQ(countPlaying(cBgToi::kSoundClose) + countPlaying(cBgToi::kSoundOpen), 0u);
        if (c.mInSplash) {
            const std::vector<int32_t> keys = village.getScene()->getAudioKeys();
            EXPECT_NE(std::find(keys.begin(), keys.end(), gates[0]->mSplashChannel), keys.end());
            EXPECT_EQ(mEffects->findGroup(gates[0]->mSplashEffect)->getAttachment().getPosition(),
                      Vx::Vec3(500, 2040, 480));
        }
        if (c.mHeld) {
            // Released, the splash starts; held again, the running one goes on.
            mAction->mScene.mSceneFlags = 0;
            mSounds->forgetRecent();
            gates[0]->update(1.0f, village.getScene());
            ASSERT_TRUE(splashes(*gates[0]));
            const uint32_t effect = gates[0]->mSplashEffect;
            mAction->mScene.mSceneFlags = cStage::SCENE_MOVING;
            for (int i = 0; i < 3; ++i) gates[0]->update(1.0f, village.getScene());
            EXPECT_EQ(gates[0]->mSplashEffect, effect);
            EXPECT_TRUE(splashes(*gates[0]));
        }
        for (auto& g : gates) g.reset();
        EXPECT_EQ(countPlaying(cBgToi::kSoundRunning), 0u) << "the gate's end stops its sound";
        mSounds->engine->update();
    }
}

// Setting the stopper of an open gate plays the closing sound once, stops the splash at once
// and lowers the board over 30 frames; clearing it opens the gate again with the opening sound.
// A change during a movement waits for the movement's end.
TEST_F(BgToiGateTest, StopperMovesTheBoard) {
    setStoppers(false, true);
    water().mVolume = 0.5f;
    tBgHomeOut& village = loadGates();
    cBgToi& in = gate(village, 0);
    frames(village, 1);
    ASSERT_TRUE(splashes(in));

    water().mbStopperIn = true;
    frames(village, 1);
    EXPECT_EQ(in.mbMoved, 1);
    EXPECT_EQ(countPlaying(cBgToi::kSoundClose), 1u);
    EXPECT_EQ(in.mSplashEffect, 0u);
    EXPECT_EQ(in.mSplashChannel, 0);
    EXPECT_EQ(countPlaying(cBgToi::kSoundRunning), 0u);
    frames(village, 14);
    EXPECT_EQ(in.mbMoved, 0);
    EXPECT_EQ(countPlaying(cBgToi::kSoundClose), 1u) << "once";
    EXPECT_GT(in.mpGate->mPosition.y, 2050.0f);
    EXPECT_LT(in.mpGate->mPosition.y, 2100.0f);

    // Cleared half-way: the board keeps falling until the easing ends, then rises.
    water().mbStopperIn = false;
    frames(village, 10);
    EXPECT_EQ(countPlaying(cBgToi::kSoundOpen), 0u);
    float lowest = in.mpGate->mPosition.y;
    int framesToOpen = 0;
    while (countPlaying(cBgToi::kSoundOpen) == 0 && framesToOpen < 40) {
        frames(village, 1);
        lowest = std::min(lowest, in.mpGate->mPosition.y);
        ++framesToOpen;
    }
    EXPECT_EQ(lowest, 2050.0f) << "the closing ran to its end";
    EXPECT_LT(framesToOpen, 40);
    frames(village, 31);
    EXPECT_EQ(in.mpGate->mPosition.y, 2100.0f);
    EXPECT_EQ(in.getOpening(), 1.0f);
    EXPECT_TRUE(splashes(in));
    EXPECT_EQ(countPlaying(cBgToi::kSoundOpen), 1u);
}

// The prompt of the gate she stands at; the other gate's label, made once with its look and
// refreshed only on the frame that gate starts moving; leaving removes it.
TEST_F(BgToiGateTest, PromptAndLabel) {
    setStoppers(false, true);
    water().mVolume = 0.5f;
    tBgHomeOut& village = loadGates();
    cBgToi& in = gate(village, 0);
    cBgToi& out = gate(village, 1);
    frames(village, 1);
    EXPECT_EQ(in.mLabel, 0u);
    EXPECT_EQ(out.mLabel, 0u);

    standAt(&in);
    frames(village, 1);
    EXPECT_TRUE(in.mbAtGate);
    EXPECT_FALSE(out.mbAtGate);
    EXPECT_EQ(prompt(in).mPromptText, "[ToiIn_On]");
    EXPECT_TRUE(prompt(out).mPromptText.empty());
    EXPECT_EQ(in.mLabel, 0u) << "no label at her own gate";
    ASSERT_NE(out.mLabel, 0u);
    auto* label = dynamic_cast<Vx::tHudFont*>(mHud->findHudByHash(out.mLabel));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), "[Toi_Close]");
    EXPECT_EQ(label->mHudF & 0x5000u, 0x5000u);
    EXPECT_EQ(label->DrawPriority, 4128);
    EXPECT_EQ(label->mAttachment.getPosition(), out.mpGate->mPosition);
    for (const auto& scale : label->mScale) {
        EXPECT_EQ(scale.mCurrent, 1.5f);
        EXPECT_FALSE(scale.isActive());
    }
    EXPECT_EQ(label->mColor[0].mMode, Vx::iEasing::Loop);
    EXPECT_EQ(label->mColor[0].mStart, Vx::Color(0xFFFFFF00u));
    EXPECT_EQ(label->mColor[0].mEnd, Vx::Color(0xFFFFFFFFu));

    // Unchanged frames leave the text alone; the frame the gate starts opening rewrites it.
    const uint32_t id = out.mLabel;
    label->setText("stale");
    frames(village, 1);
    EXPECT_EQ(label->getText(), "stale");
    water().mbStopperOut = false;
    frames(village, 1);
    EXPECT_EQ(out.mLabel, id);
    EXPECT_EQ(label->getText(), "[Toi_Open]");
    EXPECT_EQ(label->mColor[0].mStart, Vx::Color(0xFF4040FFu));
    label->setText("stale");
    frames(village, 1);
    EXPECT_EQ(label->getText(), "stale") << "only on the frame it started moving";

    // At the other gate the labels swap; away from both none is left.
    standAt(&out);
    frames(village, 1);
    EXPECT_EQ(out.mLabel, 0u);
    EXPECT_NE(in.mLabel, 0u);
    EXPECT_EQ(prompt(out).mPromptText, "[ToiOut_On]");
    standAt(nullptr);
    frames(village, 1);
    EXPECT_EQ(in.mLabel, 0u);
    EXPECT_EQ(out.mLabel, 0u);
    EXPECT_EQ(label->getState(), Vx::Task::STATE_DYING);
}

// A closed gate's prompt names it "Off".
TEST_F(BgToiGateTest, PromptWhenClosed) {
    setStoppers(true, true);
    tBgHomeOut& village = loadGates();
    standAt(&gate(village, 1));
    frames(village, 1);
    EXPECT_EQ(prompt(gate(village, 1)).mPromptText, "[ToiOut_Off]");
}

// A gate without its event holder still moves but has no prompt and never counts as the
// heroine's gate; a missing gate object makes no gate.
TEST_F(BgToiGateTest, MissingObjects) {
    residentMeshModel(kPlainModel, {"Rock"});
    tBgHomeOut& partial =
        loadVillage({kPlainModel}, {modelObject("ToiIn", 0), modelObject("ToiOut_Event", 0)});
    ASSERT_EQ(partial.getGates().size(), 1u) << "ToiOut itself is missing";
    cBgToi& in = *partial.getGates()[0];
    EXPECT_EQ(in.mpEvent, nullptr);
    water().mbStopperIn = false;
    mEvents->mNearest = partial.findBgObject("ToiOut_Event")->mpEventObject.get();
    frames(partial, 1);
    EXPECT_FALSE(in.mbAtGate);
    EXPECT_EQ(countPlaying(cBgToi::kSoundOpen), 1u);
    frames(partial, 1);
    EXPECT_GT(in.mpGate->mPosition.y, 2050.0f);
}

// The pose moves the object, its matrix and its collision; an unchanged pose leaves the
// transform alone.
TEST_F(BgToiGateTest, ApplyPose) {
    setStoppers(true, true);
    tBgHomeOut& village = loadGates();
    cBgToi& in = gate(village, 0);
    in.mpGate->mbDirty = false;
    const Vx::Matrix before = in.mpGate->mMatrix;
    in.applyPose();
    EXPECT_FALSE(in.mpGate->mbDirty);
    EXPECT_EQ(in.mpGate->mMatrix.getTranslation(), before.getTranslation());

    in.mOpening.setValue(0.5f);
    in.applyPose();
    EXPECT_EQ(in.mpGate->mPosition, Vx::Vec3(0, 2075, 0));
    EXPECT_EQ(in.mpGate->mMatrix.getTranslation(), Vx::Vec3(0, 2075, 0));
    EXPECT_TRUE(in.mpGate->hasState(iBgObject::STATE_COLLISION_ON));
}

}  // namespace
}  // namespace yoha::test
