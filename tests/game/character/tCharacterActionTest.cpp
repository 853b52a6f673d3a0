/*
 * Tests how a character chooses its action for a frame and starts it. Except for the last test,
 * which runs the frame loop, the tests set flag words, timers and input as earlier steps of a
 * frame would, call a method and check what it returns and leaves. decideAction picks an action
 * from throws, damage, falls, landings and input; applyActionRequest tells a script whether it is
 * the one to start it; beginAction clears what belonged to the action before. Flags and timers
 * stay from one call to the next, so tables of cases take a new character for each row or reset
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "character/cChrDatabase.h"
#include "character/tCharacter.h"
#include "character/tChrPostProcess.h"
#include "character/tChrPreProcess.h"
#include "combat/cAttack.h"
#include "game/character/GroundWorld.h"
#include "quest/iRTTicketMessage.h"
#include "stage/cBgObjectPlane.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"

namespace {

using Vx::Vec3;
using C = tCharacter;
using yoha::test::GroundShapes;
// Stands for a gravity that is not given. It equals nothing, itself included, so it has to be
// tested with isnan.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

// One input table entry as the script lays it out.
struct InputEntry {
    // The layout in bytes comes from inputTable, not from this struct, so padding here does not
    // matter. A kind of 0xFFFF marks the end of a table.
    uint16_t mKind;
    uint16_t mFlags = 0;
    uint32_t mDirection = 0;
    uint32_t mButtons = 0;
    uint32_t mRequired = 0;
    uint32_t mForbidden = 0;
    uint16_t mAction = 0;
};

// Writes 24 bytes for each entry: kind at 0, flags at 2, direction at 4, buttons at 8, required at
// 12, forbidden at 16 and action at 20. With ended, the table closes with a bare two-byte 0xFFFF,
// so a reader has to look at the kind before it may assume that a whole entry follows.
std::vector<uint8_t> inputTable(const std::vector<InputEntry>& entries, bool ended = true) {
    std::vector<uint8_t> bytes;
    for (const InputEntry& e : entries) {
        uint8_t raw[24] = {};
        std::memcpy(raw + 0, &e.mKind, 2);
        std::memcpy(raw + 2, &e.mFlags, 2);
        std::memcpy(raw + 4, &e.mDirection, 4);
        std::memcpy(raw + 8, &e.mButtons, 4);
        std::memcpy(raw + 12, &e.mRequired, 4);
        std::memcpy(raw + 16, &e.mForbidden, 4);
        std::memcpy(raw + 20, &e.mAction, 2);
        bytes.insert(bytes.end(), raw, raw + 24);
    }
    if (ended) bytes.insert(bytes.end(), {0xFF, 0xFF});
    return bytes;
}

// A character script that asks each frame whether its action changed and keeps every action
// it was told to start.
class ActionRecordingScript : public tScriptCmd {
public:
    explicit ActionRecordingScript(tCharacter& owner)
        : tScriptCmd(nullptr, 0, "Actions", nullptr), mOwner(owner) {}
    void updateA() override {
        // applyActionRequest returns true only in the frame in which an action starts for this
        // script, so an action that goes on for many frames is recorded once.
        if (mOwner.applyActionRequest(this)) mActions.push_back(mOwner.mAction);
    }
    tCharacter& mOwner;
    std::vector<int32_t> mActions;
};

class ActionTest : public yoha::test::GroundWorld {
protected:
    // A villager on no stage, its creation request consumed, one frame of delta 1.
    tCharacter& make(uint8_t team = 0) {
        tCharacter* c = villager(Vec3(), 3, team);
        EXPECT_NE(c, nullptr);
        c->mActionRequest = C::ACTION_REQUEST_T();
        c->setFrameDelta(1.0f);
        return *c;
    }
    // Stores pointers into the vector and copies nothing, so the table has to outlive each walk
    // and must not be resized meanwhile. The end pointer is what stops a walk through a table
    // without a marker.
    static void setTable(tCharacter& c, const std::vector<uint8_t>& table) {
        c.mInputTable = table.data();
        c.mInputTableEnd = table.data() + table.size();
    }
};

// One row per step and rule of the decision; setup writes what hits, the ground and input
// would have written, check looks at what the step leaves.
TEST_F(ActionTest, DecideActionSteps) {
    // A result of 0 is the idle action, which is taken when no step forces anything; -1 means that
    // nothing may start in this frame, for example because the character is still in damage. The
    // first argument of setFlag is the flag word: 0 for CHR, 1 for ACT, 2 for STATE, 3 for SWITCH,
    // 4 for EX and 5 for SUB flags.
    struct Case {
        const char* mName;
        std::function<void(tCharacter&, tCharacter& partner)> mSetup;
        int32_t mExpected;
        std::function<void(tCharacter&)> mCheck;
    };
    const auto damaged = [](tCharacter& c, uint8_t kind, uint8_t point) {
        c.setFlag(2, C::STATE_FLAG_DAMAGE);
        c.mDamage->mKind = kind;
        c.mDamage->mPoint = point;
    };
    const Case cases[] = {
        {"nothing forced: idle", [](tCharacter&, tCharacter&) {}, 0, nullptr},
        {"idle switch: nothing", [](tCharacter& c, tCharacter&) { c.setFlag(3, C::SWITCH_FLAG_IDLE); }, -1,
         nullptr},
        {"thrower takes the throw action",
         [](tCharacter& c, tCharacter&) {
             // The low three bits of word 5 are set in part, so that the check can see all three
             // cleared once the throw action is taken.
             c.setFlag(5, C::SUB_FLAG_THROWING | 4u);
             c.mThrowAction = 77;
         },
         77,
         [](tCharacter& c) {
             EXPECT_TRUE(c.getFlagWord(0) & C::CHR_FLAG_CHANGE_ANM);
             EXPECT_EQ(c.getFlagWord(5) & 7u, 0u);
             EXPECT_TRUE(c.getFlagWord(2) & C::STATE_FLAG_ACTIVE);
         }},
        {"negative throw action fails",
         [](tCharacter& c, tCharacter&) {
             // A throw action below 0 is no action. It is set to -1, the throw bits are cleared
             // and the decision goes on down to the idle.
             c.setFlag(5, C::SUB_FLAG_THROWING);
             c.mThrowAction = -5;
         },
         0,
         [](tCharacter& c) {
             EXPECT_EQ(c.mThrowAction, -1);
             EXPECT_EQ(c.getFlagWord(5) & 7u, 0u);
         }},
        {"thrown with the partner gone",
         [](tCharacter& c, tCharacter&) {
             c.setFlag(5, C::SUB_FLAG_THROWN);
             c.mThrowAction = 20;
             // No character has this id, so the search for the partner fails and the throw is
             // dropped.
             c.mThrowPartner = 99999;
         },
         0, [](tCharacter& c) { EXPECT_EQ(c.mThrowAction, -1); }},
        {"thrown below 300 needs no script",
         [](tCharacter& c, tCharacter& partner) {
             c.setFlag(5, C::SUB_FLAG_THROWN);
             c.mThrowAction = 20;
             c.mThrowPartner = partner.getId();
         },
         20, [](tCharacter& c) { EXPECT_EQ(c.mThrowScript, nullptr); }},
        {"thrown keeps a borrowed script of the same path",
         [](tCharacter& c, tCharacter& partner) {
             c.setFlag(5, C::SUB_FLAG_THROWN);
             c.mThrowAction = 301;
             c.mThrowPartner = partner.getId();
             // The script already carries the path the partner gives, so it is kept. Loading that
             // path fails in this test world, as the next row shows, so a reload would leave null
             // here.
             c.mThrowScript = std::make_unique<tScriptCmd>(std::vector<uint8_t>(64, 0),
                                                           partner.mDatabase->makeScriptPath(1), nullptr);
         },
         301, [](tCharacter& c) { EXPECT_NE(c.mThrowScript, nullptr); }},
        {"thrown: a changed path that does not load fails and keeps the action",
         [](tCharacter& c, tCharacter& partner) {
             c.setFlag(5, C::SUB_FLAG_THROWN);
             c.mThrowAction = 301;
             c.mThrowPartner = partner.getId();
             // Another path than the partner's, so the script is dropped and a load tried. When
             // that fails, both the script and the throw action are cleared.
             c.mThrowScript = std::make_unique<tScriptCmd>(std::vector<uint8_t>(64, 0), "Other", nullptr);
         },
         0,
         [](tCharacter& c) {
             EXPECT_EQ(c.mThrowScript, nullptr);
             EXPECT_EQ(c.mThrowAction, -1);
         }},
        {"stiffness counts down",
         [](tCharacter& c, tCharacter&) {
             c.mStiffSlot = 1;
             c.mStiffTime[1] = 3.0f;
             c.setFlag(1, C::ACT_FLAG_DAMAGE);
         },
         -1, [](tCharacter& c) { EXPECT_FLOAT_EQ(c.mStiffTime[1], 2.0f); }},
        {"stiffness runs out: the damage sequence ends",
         [](tCharacter& c, tCharacter&) {
             c.mStiffSlot = 1;
             c.mStiffTime[1] = 1.0f;
             c.mDamage->mHitCount = 4;
             c.mDamage->mTotal = 30.0f;
             c.mDamage->mDamageTime = 12.0f;
             c.mDamage->mCrashRate = 2.0f;
             // The damage time of 12 is past the limit of 5, yet the result is -1 and not the 26
             // of the limit row: when stiffness runs out, the sequence is ended and its time
             // cleared, and the limit no longer applies.
             c.mDamageTimeLimit = 5;
             c.setFlag(1, C::ACT_FLAG_DAMAGE);
         },
         -1,
         [](tCharacter& c) {
             EXPECT_EQ(c.mStiffTime[1], 0.0f);
             EXPECT_EQ(c.mStiffSlot, 0);
             EXPECT_TRUE(c.getFlagWord(2) & C::STATE_FLAG_RESUME_STIFF);
             EXPECT_EQ(c.mDamage->mHitCount, 0);
             EXPECT_EQ(c.mDamage->mTotal, 0.0f);
             EXPECT_EQ(c.mDamage->mDamageTime, 0.0f);
             EXPECT_EQ(c.mDamage->mCrashRate, 1.0f);
         }},
        {"stiffness held while taken down",
         [](tCharacter& c, tCharacter&) {
             c.mStiffSlot = 3;
             // 0.5 minus 1 would end the stiffness, but while taken down it is held at 1e-5, just
             // above 0, so the state goes on until something else ends it.
             c.mStiffTime[3] = 0.5f;
             c.setFlag(1, C::ACT_FLAG_TDOWN);
         },
         -1, [](tCharacter& c) { EXPECT_FLOAT_EQ(c.mStiffTime[3], 1e-5f); }},
        {"stiffness held after a NoEvade airborne hit",
         [](tCharacter& c, tCharacter&) {
             c.mStiffSlot = 1;
             c.mStiffTime[1] = 0.5f;
             // An airborne hit that allows no evading holds the stiffness in the same way, so the
             // resume flag must not appear.
             c.setFlag(1, C::ACT_FLAG_DAMAGE | C::ACT_FLAG_FLOAT);
             c.setFlag(4, C::EX_FLAG_NO_EVADE);
         },
         -1,
         [](tCharacter& c) {
             EXPECT_FLOAT_EQ(c.mStiffTime[1], 1e-5f);
             EXPECT_FALSE(c.getFlagWord(2) & C::STATE_FLAG_RESUME_STIFF);
         }},
        {"damage time limit",
         [](tCharacter& c, tCharacter&) {
             c.mStiffSlot = 1;
             c.mStiffTime[1] = 9.0f;
             // The time equals the limit exactly, which is enough, and the 9 frames of stiffness
             // left do not delay it.
             c.mDamageTimeLimit = 5;
             c.mDamage->mDamageTime = 5.0f;
             c.setFlag(1, C::ACT_FLAG_DAMAGE);
         },
         26, nullptr},
        {"damage time limit not while taken down",
         [](tCharacter& c, tCharacter&) {
             c.mStiffSlot = 1;
             c.mStiffTime[1] = 9.0f;
             c.mDamageTimeLimit = 5;
             c.mDamage->mDamageTime = 5.0f;
             c.setFlag(1, C::ACT_FLAG_DAMAGE | C::ACT_FLAG_TDOWN);
         },
         -1, nullptr},
        {"fall", [](tCharacter& c, tCharacter&) { c.setFlag(2, C::STATE_FLAG_FALL | C::STATE_FLAG_TAKEON); },
         12, [](tCharacter& c) { EXPECT_FALSE(c.getFlagWord(2) & C::STATE_FLAG_TAKEON); }},
        {"fall while already falling",
         [](tCharacter& c, tCharacter&) {
             c.setFlag(2, C::STATE_FLAG_FALL);
             c.mAction = 12;
         },
         0, nullptr},
        {"fall not while flying",
         [](tCharacter& c, tCharacter&) {
             c.setFlag(2, C::STATE_FLAG_FALL);
             c.setFlag(5, C::SUB_FLAG_FLY);
         },
         0, nullptr},
        {"fall not in action 30",
         [](tCharacter& c, tCharacter&) {
             c.setFlag(2, C::STATE_FLAG_FALL);
             // 30 is the action of an air recovery, which may run in the air without turning into
             // a fall.
             c.mAction = 30;
         },
         0, nullptr},
        {"flinch point 0", [&](tCharacter& c, tCharacter&) { damaged(c, cChrDamage::KIND_NONE, 0); }, 40,
         nullptr},
        {"flinch point 1", [&](tCharacter& c, tCharacter&) { damaged(c, cChrDamage::KIND_NONE, 1); }, 41,
         nullptr},
        {"flinch point 2", [&](tCharacter& c, tCharacter&) { damaged(c, cChrDamage::KIND_NONE, 2); }, 42,
         nullptr},
        {"flinch point 3", [&](tCharacter& c, tCharacter&) { damaged(c, cChrDamage::KIND_NONE, 3); }, 41,
         nullptr},
        {"seated flinch",
         [&](tCharacter& c, tCharacter&) {
             damaged(c, cChrDamage::KIND_NONE, 1);
             c.setFlag(1, C::ACT_FLAG_SIT);
         },
         43, nullptr},
        {"seated flinch point 2",
         [&](tCharacter& c, tCharacter&) {
             damaged(c, cChrDamage::KIND_NONE, 2);
             c.setFlag(1, C::ACT_FLAG_SIT);
         },
         44, nullptr},
        {"smash", [&](tCharacter& c, tCharacter&) { damaged(c, cChrDamage::KIND_SMASH, 0); }, 46, nullptr},
        {"bound", [&](tCharacter& c, tCharacter&) { damaged(c, cChrDamage::KIND_BOUND, 0); }, 47, nullptr},
        {"float", [&](tCharacter& c, tCharacter&) { damaged(c, cChrDamage::KIND_FLOAT, 0); }, 45, nullptr},
        {"strike", [&](tCharacter& c, tCharacter&) { damaged(c, cChrDamage::KIND_STRIKE, 0); }, 48, nullptr},
        {"vroll", [&](tCharacter& c, tCharacter&) { damaged(c, cChrDamage::KIND_VROLL, 0); }, 49, nullptr},
        {"no reaction", [&](tCharacter& c, tCharacter&) { damaged(c, cChrDamage::KIND_NO_REACTION, 0); }, 0,
         [](tCharacter& c) { EXPECT_FALSE(c.getFlagWord(2) & C::STATE_FLAG_DAMAGE); }},
        {"take-down reaction is the script's",
         [&](tCharacter& c, tCharacter&) { damaged(c, cChrDamage::KIND_TDOWN, 0); }, 0, nullptr},
        {"armoured by script",
         [&](tCharacter& c, tCharacter&) {
             // Without armour this smash would give 46. Armour drops the reaction and also takes
             // back the launch flag and the speed in velocity slot 2, or the character would be
             // moved by a hit it does not react to.
             damaged(c, cChrDamage::KIND_SMASH, 0);
             c.setFlag(5, C::SUB_FLAG_ARMOR);
             c.setFlag(4, C::EX_FLAG_LAUNCH);
             c.getVelocity(2)->setSpeed(4.0f);
         },
         0,  // no reaction: the frame goes on to the idle
         [](tCharacter& c) {
             EXPECT_FALSE(c.getFlagWord(4) & C::EX_FLAG_LAUNCH);
             EXPECT_EQ(c.getVelocity(2)->mSpeed, 0.0f);
         }},
        {"armoured by SpArmor",
         [&](tCharacter& c, tCharacter&) {
             damaged(c, cChrDamage::KIND_SMASH, 0);
             c.setFlag(C::kAbilityFlagWord, cChrAbility::FLAG_B_SP_ARMOR);
         },
         0, nullptr},  // no reaction: the frame goes on to the idle
        {"armoured by armour",
         [&](tCharacter& c, tCharacter&) {
             damaged(c, cChrDamage::KIND_SMASH, 0);
             c.mStatus->mArmor = 1.0f;
         },
         0, nullptr},  // no reaction: the frame goes on to the idle
        {"NoSpArmor hit goes through the armour",
         [&](tCharacter& c, tCharacter&) {
             damaged(c, cChrDamage::KIND_SMASH, 0);
             c.setFlag(5, C::SUB_FLAG_ARMOR);
             // The hit is marked to ignore armour, so the armour flag has no effect and the smash
             // gives its usual 46.
             c.setFlag(4, C::EX_FLAG_NO_SP_ARMOR);
         },
         46, nullptr},
        {"dead in the air",
         [&](tCharacter& c, tCharacter&) {
             // This hit alone would be a flinch with action 40. On a dead character in the air it
             // is turned into a float, which gives 45 and asks for a launch.
             damaged(c, cChrDamage::KIND_NONE, 0);
             c.setFlag(0, C::CHR_FLAG_DEAD);
             c.setFlag(1, C::ACT_FLAG_FLOAT);
         },
         45,
         [](tCharacter& c) {
             EXPECT_EQ(c.mDamage->mKind, cChrDamage::KIND_FLOAT);
             EXPECT_TRUE(c.getFlagWord(4) & C::EX_FLAG_LAUNCH);
         }},
        {"dead on the ground", [](tCharacter& c, tCharacter&) { c.setFlag(0, C::CHR_FLAG_DEAD); }, 51,
         nullptr},
        {"guard", [](tCharacter& c, tCharacter&) { c.setFlag(2, C::STATE_FLAG_GUARD); }, 21,
         [](tCharacter& c) { EXPECT_FALSE(c.getFlagWord(2) & C::STATE_FLAG_GUARD); }},
        {"guard in the air",
         [](tCharacter& c, tCharacter&) { c.setFlag(2, C::STATE_FLAG_GUARD | C::STATE_FLAG_FLOAT); }, 22,
         nullptr},
        {"air recovery mode 0",
         [](tCharacter& c, tCharacter&) {
             c.setFlag(2, C::STATE_FLAG_FLOAT);
             c.setFlag(1, C::ACT_FLAG_DAMAGE | C::ACT_FLAG_FLOAT);
             // Recovery sets the jump count back to 0, so jumps are available again afterwards.
             c.mJumpCount = 2;
         },
         30, [](tCharacter& c) { EXPECT_EQ(c.mJumpCount, 0); }},
        {"air recovery mode 1 without a press",
         [](tCharacter& c, tCharacter&) {
             c.setFlag(2, C::STATE_FLAG_FLOAT);
             c.setFlag(1, C::ACT_FLAG_DAMAGE | C::ACT_FLAG_FLOAT);
             c.mAirRecoveryMode = 1;
             // 0x3F is bits 0 to 5. Bit 6 is the first button that counts as a press, which the
             // next row sets.
             c.mInput->mRecent = 0x3Fu;  // directions and facing only
         },
         -1, nullptr},
        {"air recovery mode 1 with a recent press",
         [](tCharacter& c, tCharacter&) {
             c.setFlag(2, C::STATE_FLAG_FLOAT);
             c.setFlag(1, C::ACT_FLAG_DAMAGE | C::ACT_FLAG_FLOAT);
             c.mAirRecoveryMode = 1;
             c.mInput->mRecent = 1u << 6;
         },
         30, nullptr},
        {"air recovery mode 2 never",
         [](tCharacter& c, tCharacter&) {
             c.setFlag(2, C::STATE_FLAG_FLOAT);
             c.setFlag(1, C::ACT_FLAG_DAMAGE | C::ACT_FLAG_FLOAT);
             c.mAirRecoveryMode = 2;
             c.mInput->mRecent = 1u << 6;
         },
         -1, nullptr},
        {"landing", [](tCharacter& c, tCharacter&) { c.setFlag(2, C::STATE_FLAG_TAKEON); }, 13,
         [](tCharacter& c) {
             EXPECT_FALSE(c.getFlagWord(2) & (C::STATE_FLAG_TAKEON | C::STATE_FLAG_DEFAULT));
             EXPECT_TRUE(c.getFlagWord(2) & C::STATE_FLAG_ACTIVE);
         }},
        {"landing clears presses made in the air",
         [](tCharacter& c, tCharacter&) {
             c.setFlag(2, C::STATE_FLAG_TAKEON);
             // The press and its time are both cleared. Otherwise a button pressed during the fall
             // would still count as recent after the landing.
             c.mInput->mRecent = 1u << 7;
             c.mInput->mPressTime[7] = 2.0f;
         },
         13,
         [](tCharacter& c) {
             EXPECT_EQ(c.mInput->mRecent, 0u);
             EXPECT_EQ(c.mInput->mPressTime[7], 0.0f);
         }},
        {"landing -2 gives no action",
         [](tCharacter& c, tCharacter&) {
             c.setFlag(2, C::STATE_FLAG_TAKEON | C::STATE_FLAG_DEFAULT);
             // -2 uses up the landing flag and goes on to the idle; -3 in the next row also goes
             // on but leaves the flag set.
             c.mLandAction = -2;
         },
         0,  // no landing action: the frame goes on to the idle
         [](tCharacter& c) { EXPECT_FALSE(c.getFlagWord(2) & C::STATE_FLAG_TAKEON); }},
        {"landing -3 does nothing at all",
         [](tCharacter& c, tCharacter&) {
             c.setFlag(2, C::STATE_FLAG_TAKEON | C::STATE_FLAG_DEFAULT);
             c.mLandAction = -3;
         },
         0, [](tCharacter& c) { EXPECT_TRUE(c.getFlagWord(2) & C::STATE_FLAG_TAKEON); }},
        {"landing with the script's action",
         [](tCharacter& c, tCharacter&) {
             c.setFlag(2, C::STATE_FLAG_TAKEON);
             c.mLandAction = 88;
         },
         88, nullptr},
        {"move with the stick",
         [](tCharacter& c, tCharacter&) {
             c.setFlag(2, C::STATE_FLAG_DEFAULT);
             c.mInput->mStrength = 1.0f;
             c.mInput->mStick = Vx::Vec2(1.0f, 0.0f);
         },
         2, nullptr},
        {"no move while stepping",
         [](tCharacter& c, tCharacter&) {
             c.setFlag(1, C::ACT_FLAG_STEP);
             c.mInput->mStrength = 1.0f;
         },
         -1, nullptr},
        {"special attack out of damage stiffness",
         [](tCharacter& c, tCharacter&) {
             c.setFlag(1, C::ACT_FLAG_DAMAGE);
             // The time left in a stiffness slot is what allows the special attack; the last row
             // has the same command without it and gets -1. Taking the attack also resets the
             // command, so that it is not taken again in the next frame.
             c.mStiffTime[1] = 5.0f;
             c.mCmdSpatk->mAction = 60;
             c.mCmdSpatk->mEntry.mLevel = 17;
             c.mCmdSpatk->mEntry.mState = CMD_LINE_T::STATE_DAMAGE;
         },
         60, [](tCharacter& c) { EXPECT_EQ(c.mCmdSpatk->mAction, -1) << "the command was reset"; }},
        {"no special attack without stiffness",
         [](tCharacter& c, tCharacter&) {
             c.setFlag(1, C::ACT_FLAG_DAMAGE);
             c.mCmdSpatk->mAction = 60;
             c.mCmdSpatk->mEntry.mLevel = 17;
             c.mCmdSpatk->mEntry.mState = CMD_LINE_T::STATE_DAMAGE;
         },
         -1, nullptr},
    };
    tCharacter& partner = make(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // A new character for each case, as flags, timers and the damage record would carry over;
        // the partner is shared, because the cases only read it.
        tCharacter& character = make();
        // The setup comes before clearFrameRequests, so the flags it sets have to be ones that
        // this call leaves alone.
        c.mSetup(character, partner);
        // As the frame runs them.
        character.clearFrameRequests();
        EXPECT_EQ(character.decideAction(), c.mExpected);
        if (c.mCheck) c.mCheck(character);
    }
}

TEST_F(ActionTest, BorrowedScriptThatFailsToLoadIsLogged) {
    tCharacter& partner = make(1);
    tCharacter& c = make();
    c.setFlag(5, C::SUB_FLAG_THROWN);
    c.mThrowAction = 300;
    c.mThrowPartner = partner.getId();
    const std::string path = partner.mDatabase->makeScriptPath(1);
    mark();
    c.mAction = 5;
    EXPECT_EQ(c.updateAnmThrow(), -1);
    EXPECT_EQ(c.mAction, 5);
    EXPECT_EQ(countInLog("tCharacter::updateAnmThrow: script load failed (" + path + ")"), 1u);
}

// The catch of a ledge: each case has its own platform (top at 100, from 50 right of the
// case's origin) on one stage.
TEST_F(ActionTest, LedgeCatch) {
    addCamera(Vec3(0, 0, -1000));  // screen right is +x
    cBgObjectPlane noClimb, wall;
    noClimb.mAttribute = iBgObject::ATTR_NO_CLIMB;
    struct Case {
        const char* mName;
        std::function<void(GroundShapes&, float x)> mShapes;
        bool mbCatch;
    };
    // The top is at height 100 and runs from 50 to 300 right of the case's origin. The heroine is
    // placed at 20, so the edge is 30 ahead of her.
    const auto platform = [](GroundShapes& s, float x, void* object = nullptr) {
        s.floor(100, x + 50, x + 300, -500, 500, object);
    };
    const Case cases[] = {
        {"a plain ledge", [&](GroundShapes& s, float x) { platform(s, x); }, true},
        {"a ceiling over the head",
         [&](GroundShapes& s, float x) {
             platform(s, x);
             // A ceiling at 110 from x - 10 to x + 40 covers the heroine at x + 20 but ends before
             // the edge at x + 50, so only the way up is blocked, not the ledge.
             s.quad({x - 10, 110, -500}, {x + 40, 110, -500}, {x + 40, 110, 500}, {x - 10, 110, 500});
         },
         false},
        {"no room above the edge",
         [&](GroundShapes& s, float x) {
             // The ledge itself is fine here; a wall 10 behind the edge, from 120 to 200 high,
             // takes the room above it.
             platform(s, x);
             // A wall facing the character where it would stand.
             s.quad({x + 60, 120, -500}, {x + 60, 120, 500}, {x + 60, 200, 500}, {x + 60, 200, -500}, &wall);
         },
         false},
        {"a NoClimb ledge", [&](GroundShapes& s, float x) { platform(s, x, &noClimb); }, false},
        {"a ledge too steep",
         [](GroundShapes& s, float x) {
             // Rises 110 over a width of 40, about 70 degrees, which is too steep to count as a
             // ledge.
             s.quad({x + 50, 100, -500}, {x + 50, 100, 500}, {x + 90, 210, 500}, {x + 90, 210, -500});
         },
         false},
    };
    GroundShapes shapes;
    shapes.floor(0, -3000, 3000);
    // Origins are 1000 apart, from -2500 to 1500, and a case uses x - 10 to x + 300, so no case
    // can reach into the next one.
    const auto originOf = [](size_t i) { return -2500.0f + 1000.0f * static_cast<float>(i); };
    for (size_t i = 0; i < std::size(cases); ++i) cases[i].mShapes(shapes, originOf(i));
    addStage(shapes);
    tCharacter* heroine = player("Yorune");
    ASSERT_NE(heroine, nullptr);
    ASSERT_TRUE(heroine->isPlayer());
    // Characters see the record as const, so the test casts it to fix the height. With the
    // position at 10, a height of 100 puts the head at 110, above the edge at 100.
    const_cast<cChrDatabase*>(heroine->mDatabase)->mHeight = 100;
    heroine->setFrameDelta(1.0f);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.mName);
        const float x = originOf(i);
        heroine->setPosition(Vec3(x + 20, 10, 0));
        heroine->mCenter = Vec3(x + 20, 60, 0);
        heroine->mAngle.y = -90.0f;  // facing +x, toward the edge
        // One heroine serves all cases, so whatever the last one left in these two words is
        // cleared before the airborne state is set again.
        heroine->clearFlag(1, ~0u);
        heroine->clearFlag(2, ~0u);
        heroine->setFlag(1, C::ACT_FLAG_FLOAT | C::ACT_FLAG_MOVE);
        heroine->setFlag(2, C::STATE_FLAG_FLOAT | C::STATE_FLAG_FIELD);
        heroine->mInput->mButtons = 1u;  // right
        heroine->getVelocity(1)->setSpeed(0.0f);
        EXPECT_TRUE(heroine->canGrabLedge());
        EXPECT_EQ(heroine->decideAction(), c.mbCatch ? 14 : -1);
        if (c.mbCatch) {
            // The catch point is 50 ahead of her position, x + 20 + 50 = x + 70, which is 20
            // inside the edge, at the height of the top.
            EXPECT_NEAR(heroine->mCatchPos.x, x + 70.0f, 1e-3f);
            EXPECT_NEAR(heroine->mCatchPos.y, 100.0f, 1e-3f);
            EXPECT_EQ(heroine->mCatchPos.z, 0.0f);
            EXPECT_NEAR(heroine->mCatchNormal.y, 1.0f, 1e-4f);
        }
        heroine->getVelocity(1)->setSpeed(6.0f);
        EXPECT_FALSE(heroine->canGrabLedge()) << "rising too fast";
    }
}

TEST_F(ActionTest, ApplyActionRequest) {
    // Kind 1 and an unknown kind are accepted in any state shown here. Kind 2 needs the default
    // state with neither the active nor the float flag, and kind 3 is refused once the character
    // is dead. Kind 0 means no request.
    struct Case {
        const char* mName;
        uint8_t mKind;
        uint32_t mState;
        bool mbDead;
        bool mbApplied;
    };
    const Case cases[] = {
        {"kind 1 always", 1, C::STATE_FLAG_ACTIVE, true, true},
        {"kind 2 while neutral", 2, C::STATE_FLAG_DEFAULT, false, true},
        {"kind 2 not while active", 2, C::STATE_FLAG_DEFAULT | C::STATE_FLAG_ACTIVE, false, false},
        {"kind 2 not in the air", 2, C::STATE_FLAG_DEFAULT | C::STATE_FLAG_FLOAT, false, false},
        {"kind 2 not without Default", 2, 0, false, false},
        {"kind 3 on the living", 3, 0, false, true},
        {"kind 3 never on the dead", 3, 0, true, false},
        {"another kind as 1", 9, C::STATE_FLAG_ACTIVE, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        tCharacter& character = make();
        character.mScript = std::make_unique<yoha::test::MessageRecordingScript>();
        character.mAction = 3;
        character.mActionCount = 7;
        character.setFlag(2, c.mState);
        if (c.mbDead) character.setFlag(0, C::CHR_FLAG_DEAD);
        character.mActionRequest = {c.mKind, 130};
        EXPECT_EQ(character.applyActionRequest(character.mScript.get()), c.mbApplied);
        EXPECT_EQ(character.mAction, c.mbApplied ? 130 : 3);
        EXPECT_EQ(character.mActionOld, c.mbApplied ? 3 : 0);
        EXPECT_EQ(character.mActionCount, 7u);
        EXPECT_EQ(character.mActionRequest.mKind, c.mbApplied ? 0 : c.mKind) << "a refused request stays";
        EXPECT_EQ(character.mActionClass, c.mbApplied ? 32 : 0);
    }
}

TEST_F(ActionTest, OwnAndBorrowedScriptsSplitAt300) {
    struct Case {
        uint16_t mAction;
        bool mbOwn;
        bool mbBorrowed;
    };
    // The two values lie on either side of the split: 299 belongs to mScript and 300 to
    // mThrowScript, and each script is asked about both.
    for (const Case& c : {Case{299, true, false}, Case{300, false, true}}) {
        SCOPED_TRACE(c.mAction);
        tCharacter& character = make();
        character.mScript = std::make_unique<yoha::test::MessageRecordingScript>();
        character.mThrowScript = std::make_unique<yoha::test::MessageRecordingScript>();
        character.mAction = c.mAction;
        character.setFlag(0, C::CHR_FLAG_CHANGE_ANM);
        EXPECT_EQ(character.applyActionRequest(character.mScript.get()), c.mbOwn);
        // Set again, because a script that accepted the action used the flag up; without this the
        // second script would be refused for the wrong reason.
        character.setFlag(0, C::CHR_FLAG_CHANGE_ANM);
        EXPECT_EQ(character.applyActionRequest(character.mThrowScript.get()), c.mbBorrowed);
    }
    tCharacter& character = make();
    character.mScript = std::make_unique<yoha::test::MessageRecordingScript>();
    EXPECT_FALSE(character.applyActionRequest(character.mScript.get())) << "without ChangeAnm nothing starts";
}

TEST_F(ActionTest, BeginActionResets) {
    // Each range is checked at both ends: 90 to 119 gives 16, 120 to 169 gives 32, 170 to 179
    // gives 48 and 180 to 239 gives 16, while 89, 240 and 300 give 0.
    const struct {
        int32_t mAction;
        uint8_t mClass;
    } classes[] = {{89, 0},   {90, 16},  {119, 16}, {120, 32}, {169, 32}, {170, 48},
                   {179, 48}, {180, 16}, {239, 16}, {240, 0},  {300, 0}};
    for (const auto& c : classes) EXPECT_EQ(C::getActionClass(c.mAction), c.mClass) << c.mAction;

    tCharacter& character = make();
    character.setFlag(0, C::CHR_FLAG_CHANGE_ANM);
    // Bits that must survive are mixed with bits that must go: of word 5 only the flying bit
    // stays, of word 2 only the float bit, and of word 3 the chase bit and the top bit.
    character.setFlag(5,
                      C::SUB_FLAG_FACE_MOVE | C::SUB_FLAG_ARMOR | (1u << 3) | (1u << 12) | C::SUB_FLAG_FLY);
    character.setFlag(2, C::STATE_FLAG_HIT | C::STATE_FLAG_GUARD_HIT | C::STATE_FLAG_FLOAT);
    character.setFlag(3, C::SWITCH_FLAG_CHASE | C::SWITCH_FLAG_IDLE | C::SWITCH_FLAG_FALL | 0x80000000u);
    character.mAngle.x = 30.0f;
    character.mMoveSpeedRate = 2.0f;
    character.mLandAction = -3;
    character.mActionTime = 40.0f;
    character.mMoveStateOverride = 2;
    character.mLookAtBlend = 9;
    character.mActionMark = 5;
    // 0x1F1 is bits 0, 4, 5, 6, 7 and 8. beginAction takes out 0x151, bits 0, 4, 6 and 8, so 0xA0
    // is left, bits 5 and 7.
    character.mFacial->mFlags = 0x1F1u | (1u << 7);
    character.mFacial->mFace.mWink.emplace();
    character.mFacial->mFace.mWink->mEasing.setValue(0.5f);  // shut
    character.mEffects.push_back({.mNameHash = 1, .mFlags = C::EFFECT_T::FLAG_ACTION});
    character.mEffects.push_back({.mNameHash = 2});
    character.mAction = 120;
    character.beginAction();
    EXPECT_FALSE(character.getFlagWord(0) & C::CHR_FLAG_CHANGE_ANM);
    EXPECT_EQ(character.mAngle.x, 0.0f);
    EXPECT_EQ(character.getFlagWord(5), C::SUB_FLAG_FLY);
    EXPECT_EQ(character.getFlagWord(2), C::STATE_FLAG_FLOAT);
    EXPECT_EQ(character.getFlagWord(3), C::SWITCH_FLAG_CHASE | 0x80000000u);
    EXPECT_TRUE(character.mSysFlag & C::SYS_FLAG_FRAME_REQUEST);
    EXPECT_EQ(character.mMoveSpeedRate, 1.0f);
    EXPECT_EQ(character.mLandAction, -1);
    EXPECT_EQ(character.mActionTime, 0.0f);
    EXPECT_EQ(character.mMoveStateOverride, 0);
    EXPECT_EQ(character.mLookAtBlend, 4);
    EXPECT_EQ(character.mActionClass, 32);
    EXPECT_EQ(character.mActionMark, -1);
    EXPECT_EQ(character.mFacial->mFlags, (0x1F1u | (1u << 7)) & ~0x151u);
    EXPECT_EQ(character.mFacial->mFace.mWink->mEasing.mCurrent, 1.0f) << "a held-shut eye opens";
    ASSERT_EQ(character.mEffects.size(), 1u) << "action-scoped records go";
    EXPECT_EQ(character.mEffects[0].mNameHash, 2u);

    character.mActionMark = 6;
    // The keep marker carries the action mark over one start and is then used up, so the next
    // start sets the mark back to -1.
    character.mActionMarkKeep = 1;
    character.beginAction();
    EXPECT_EQ(character.mActionMark, 6) << "kept once";
    EXPECT_EQ(character.mActionMarkKeep, 0);
    character.beginAction();
    EXPECT_EQ(character.mActionMark, -1);
}

TEST_F(ActionTest, InputTable) {
    // Bits 0 to 5 hold directions and facing, so button bits begin at 6. Per-button arrays such as
    // mHoldTimeOld use the same numbers, which is why index 6 belongs to this bit.
    constexpr uint32_t kAttackW = 1u << 6;
    constexpr uint32_t kAttackS = 1u << 7;
    struct Case {
        const char* mName;
        std::vector<InputEntry> mEntries;
        std::function<void(tCharacter&)> mSetup;
        bool mbFromAttack;
        int32_t mExpected;
    };
    const Case cases[] = {
        {"the later of two matches wins",
         {{.mKind = 1, .mButtons = kAttackW, .mAction = 100},
          {.mKind = 1, .mButtons = kAttackW, .mAction = 101}},
         [](tCharacter& c) { c.mInput->mTrigger = kAttackW; },
         false,
         101},
        {"every button bit is needed",
         {{.mKind = 1, .mButtons = kAttackW | kAttackS, .mAction = 100}},
         [](tCharacter& c) { c.mInput->mTrigger = kAttackW; },
         false,
         -1},
        {"kind 2: a short press",
         {{.mKind = 2, .mButtons = kAttackW, .mAction = 102}},
         [](tCharacter& c) {
             c.mInput->mRelease = kAttackW;
             // Kind 2 matches on release and looks at how long the button had been held: 15 frames
             // still count as short, the 16 of the next row do not.
             c.mInput->mHoldTimeOld[6] = 15.0f;
         },
         false,
         102},
        {"kind 2: a long press does not count",
         {{.mKind = 2, .mButtons = kAttackW, .mAction = 102}},
         [](tCharacter& c) {
             c.mInput->mRelease = kAttackW;
             c.mInput->mHoldTimeOld[6] = 16.0f;
         },
         false,
         -1},
        {"any direction of the mask",
         {{.mKind = 1, .mDirection = 0x5, .mButtons = kAttackW, .mAction = 103}},
         [](tCharacter& c) {
             c.mInput->mTrigger = kAttackW;
             c.mInput->mButtons = kAttackW | 0x1u;
         },
         false,
         103},
        {"exact direction refuses more",
         {{.mKind = 1, .mFlags = 2, .mDirection = 0x1, .mButtons = kAttackW, .mAction = 103}},
         [](tCharacter& c) {
             c.mInput->mTrigger = kAttackW;
             // With flag 2 the held directions have to equal the mask: 0x5 holds 0x1 and one more,
             // so it is refused.
             c.mInput->mButtons = kAttackW | 0x5u;
         },
         false,
         -1},
        {"exact direction",
         {{.mKind = 1, .mFlags = 2, .mDirection = 0x5, .mButtons = kAttackW, .mAction = 103}},
         [](tCharacter& c) {
             c.mInput->mTrigger = kAttackW;
             c.mInput->mButtons = kAttackW | 0x5u;
         },
         false,
         103},
        {"required action bits missing",
         {{.mKind = 0, .mButtons = kAttackW, .mRequired = C::ACT_FLAG_SIT, .mAction = 104}},
         [](tCharacter& c) { c.mInput->mButtons = kAttackW; },
         false,
         -1},
        {"required action bits present",
         {{.mKind = 0,
           .mButtons = kAttackW,
           .mRequired = C::ACT_FLAG_SIT | C::ACT_FLAG_STEP,
           .mAction = 104}},
         [](tCharacter& c) {
             c.mInput->mButtons = kAttackW;
             // Only one of the two required bits is set, which is enough. Buttons work the other
             // way round: there each bit of the mask is needed.
             c.setFlag(1, C::ACT_FLAG_SIT);
         },
         false,
         104},
        {"forbidden action bits",
         {{.mKind = 0, .mButtons = kAttackW, .mForbidden = C::ACT_FLAG_SIT, .mAction = 104}},
         [](tCharacter& c) {
             c.mInput->mButtons = kAttackW;
             c.setFlag(1, C::ACT_FLAG_SIT);
         },
         false,
         -1},
        {"from an attack only kind 5 in the button-2 window",
         {{.mKind = 1, .mButtons = kAttackW, .mAction = 100},
          {.mKind = 5, .mButtons = kAttackS, .mAction = 105}},
         [](tCharacter& c) {
             c.mInput->mTrigger = kAttackW;
             // Kind 1 would match the trigger, but from an attack it is passed over, and kind 5
             // takes the recent press while the button-2 window is open.
             c.mInput->mRecent = kAttackS;
             c.mButton2Window = 1;
         },
         true,
         105},
        {"from an attack without the window",
         {{.mKind = 5, .mButtons = kAttackS, .mAction = 105}},
         [](tCharacter& c) { c.mInput->mRecent = kAttackS; },
         true,
         -1},
        {"in a jump only an early kind 5",
         {{.mKind = 1, .mButtons = kAttackW, .mAction = 100}},
         [](tCharacter& c) {
             c.mInput->mTrigger = kAttackW;
             c.setFlag(1, C::ACT_FLAG_JUMP);
         },
         false,
         -1},
        {"in a jump an early kind 5 counts",
         {{.mKind = 1, .mButtons = kAttackW, .mAction = 100},
          {.mKind = 5, .mButtons = kAttackS, .mAction = 105}},
         [](tCharacter& c) {
             c.mInput->mTrigger = kAttackW;
             c.mInput->mRecent = kAttackS;
             c.setFlag(1, C::ACT_FLAG_JUMP);
         },
         false,
         105},
        {"in a jump a late kind 5 does not",
         {{.mKind = 5, .mButtons = kAttackS, .mAction = 105}},
         [](tCharacter& c) {
             c.mInput->mRecent = kAttackS;
             c.setFlag(1, C::ACT_FLAG_JUMP);
             // At 3 frames into the jump the press comes too late; the row before leaves the time
             // at its start value.
             c.mActionTime = 3.0f;
         },
         false,
         -1},
        {"from an attack in a combo",
         {{.mKind = 5, .mButtons = kAttackS, .mAction = 105}},
         [](tCharacter& c) {
             c.mInput->mRecent = kAttackS;
             c.mButton2Window = 1;
             // The window is open and the press is there, so only the combo flag can be what
             // refuses it.
             c.setFlag(2, C::STATE_FLAG_COMBO);
         },
         true,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        tCharacter& character = make();
        const std::vector<uint8_t> table = inputTable(c.mEntries);
        setTable(character, table);
        c.mSetup(character);
        EXPECT_EQ(character.matchInputTable(-1, c.mbFromAttack), c.mExpected);
        // A kind-5 match (action 105 in every row) closes the button-2 window, others open it.
        if (c.mExpected != -1) {
            EXPECT_EQ(character.mButton2Window & 1u, c.mExpected == 105 ? 0u : 1u);
        }
    }

    // A table without its end stops where its memory ends, warned about once.
    tCharacter& character = make();
    const std::vector<uint8_t> table =
        inputTable({{.mKind = 1, .mButtons = kAttackW, .mAction = 100}}, false);
    setTable(character, table);
    character.mInput->mTrigger = kAttackW;
    mark();
    // Called twice to show that the walk takes its entry each time but warns only the first time.
    EXPECT_EQ(character.matchInputTable(-1, false), 100);
    EXPECT_EQ(character.matchInputTable(-1, false), 100);
    EXPECT_EQ(countInLog("tCharacter::matchInputTable: The input table has no end"), 1u);
    // A walk that can take no entry still finds the missing end.
    tCharacter& attacking = make();
    setTable(attacking, table);
    // A different character warns again about the same table, so the count since the mark goes to
    // 2.
    EXPECT_EQ(attacking.matchInputTable(-1, true), -1);
    EXPECT_EQ(countInLog("tCharacter::matchInputTable: The input table has no end"), 2u);
    // A table cut inside an entry reads none of that entry.
    const std::vector<uint8_t> cut(table.begin(), table.begin() + 20);
    // The 20 bytes hold everything except the action at offset 20, so reading the entry anyway
    // would go past the end.
    setTable(character, cut);
    EXPECT_EQ(character.matchInputTable(-1, false), -1);

    // Through the decision: a neutral character takes the table's action.
    tCharacter& neutral = make();
    setTable(neutral, table);
    neutral.setFlag(2, C::STATE_FLAG_DEFAULT);
    neutral.mInput->mTrigger = kAttackW;
    EXPECT_EQ(neutral.decideAction(), 100);
    EXPECT_TRUE(neutral.getFlagWord(2) & C::STATE_FLAG_ACTIVE);
}

// Every kind of walk (all kinds from neutral, kind 5 from an attack with the button-2 window,
// none from an attack without it) stops at the same place: at the end marker wherever it lies,
// or where the table's memory ends, which is warned about. Tables of 0 to 9 entries cover
// walks that step over several entries at a time and their remainders.
TEST_F(ActionTest, InputTableWalksStopAtTheEndWhereverItLies) {
    constexpr uint32_t kAttackW = 1u << 6;
    // MARKER ends with 0xFFFF, NONE stops after the last entry, CUT adds 10 bytes of one more
    // entry, and EARLY_MARKER puts the marker in the middle with matching entries behind it.
    enum class End { MARKER, NONE, CUT, EARLY_MARKER };
    const char* const kWarning = "tCharacter::matchInputTable: The input table has no end";
    for (size_t n = 0; n <= 9; ++n) {
        for (const End end : {End::MARKER, End::NONE, End::CUT, End::EARLY_MARKER}) {
            // Every entry matches; the last one read is the one taken.
            std::vector<InputEntry> entries;
            for (size_t i = 0; i < n; ++i)
                entries.push_back(
                    {.mKind = 5, .mButtons = kAttackW, .mAction = static_cast<uint16_t>(100 + i)});
            size_t read = n;
            if (end == End::EARLY_MARKER) {
                // For example 9 entries give read = 4: the marker follows action 103, and the five
                // entries after it must not be reached.
                read = n / 2;
                entries.insert(entries.begin() + static_cast<ptrdiff_t>(read), InputEntry{.mKind = 0xFFFF});
            }
            std::vector<uint8_t> table = inputTable(entries, end == End::MARKER);
            if (end == End::CUT) {
                const std::vector<uint8_t> part =
                    inputTable({{.mKind = 5, .mButtons = kAttackW, .mAction = 99}});
                // Ten bytes hold the kind and only half of the buttons, so a walk that trusts the
                // kind alone would read past the end.
                table.insert(table.end(), part.begin(), part.begin() + 10);
            }
            // No memory at all is no table.
            if (table.empty()) continue;
            const bool warned = end == End::NONE || end == End::CUT;
            const int32_t last = read == 0 ? -1 : static_cast<int32_t>(100 + read - 1);
            // Walk 0 is from neutral, 1 from an attack with the window open and 2 from an attack
            // with it closed, where no entry may match but the end is still looked for.
            for (const int walk : {0, 1, 2}) {
                SCOPED_TRACE(testing::Message()
                             << n << " entries, end " << static_cast<int>(end) << ", walk " << walk);
                tCharacter& c = make();
                setTable(c, table);
                c.mInput->mRecent = kAttackW;
                if (walk != 0) c.setFlag(1, C::ACT_FLAG_ATTACK);
                if (walk == 1) c.mButton2Window = 1;
                mark();
                EXPECT_EQ(c.matchInputTable(-1, walk != 0), walk == 2 ? -1 : last);
                EXPECT_EQ(countInLog(kWarning), warned ? 1u : 0u);
            }
        }
    }
}

TEST_F(ActionTest, Jumps) {
    constexpr uint32_t kJump = 1u << 9;
    tCharacter& c = make();
    const auto press = [&c](uint32_t extra = 0) {
        c.mInput->mTrigger = kJump;
        c.mInput->mButtons = kJump | extra;
        return c.selectJumpAction();
    };
    const_cast<cChrDatabase*>(c.mDatabase)->mMultiJump = 2;
    EXPECT_EQ(press(), 10);
    EXPECT_EQ(c.mJumpCount, 1);
    EXPECT_TRUE(c.getFlagWord(1) & C::ACT_FLAG_REENTER);
    c.mAction = 10;
    c.setFlag(2, C::STATE_FLAG_FLOAT);
    c.mActionTime = 9.0f;
    EXPECT_EQ(press(), -1) << "within 10 frames of the first";
    c.mActionTime = 10.0f;
    EXPECT_EQ(press(), 11);
    c.mAction = 11;
    c.mActionTime = 20.0f;
    EXPECT_EQ(press(), -1) << "at mMultiJump";
    c.setFlag(C::kAbilityFlagWord, cChrAbility::FLAG_B_INFINITY_JUMP);
    EXPECT_EQ(press(), 11);
    // Both ability bits are now set, and the one that forbids jumping wins.
    c.setFlag(C::kAbilityFlagWord, cChrAbility::FLAG_B_JUMP_NG);
    EXPECT_EQ(press(), -1) << "JumpNg";
    c.clearFlag(C::kAbilityFlagWord, ~0u);
    c.mInput->mTrigger = 0;
    c.mInput->mButtons = kJump;
    EXPECT_EQ(c.selectJumpAction(), -1) << "a held button is no press";

    // Down on a ThroughDown floor drops through it.
    cBgObjectPlane through;
    through.mAttribute = iBgObject::ATTR_THROUGH_DOWN;
    // Two floors lie above each other: the bridge at 50 can be dropped through, the floor at 0
    // cannot.
    addStage(GroundShapes().floor(0, -500, 500).floor(50, -100, 100, -500, 500, &through));
    tCharacter* onBridge = villager(Vec3(0, 60, 0), 0);
    ASSERT_NE(onBridge, nullptr);
    onBridge->probeGround();
    ASSERT_EQ(onBridge->mGroundObject, &through);
    onBridge->mInput->mTrigger = kJump;
    // Bit 3 is down. Together with the jump button it gives the fall, 12, and not a jump.
    onBridge->mInput->mButtons = kJump | (1u << 3);
    EXPECT_EQ(onBridge->selectJumpAction(), 12);
    // The bridge is remembered as the object to pass through, which is why the next probe ignores
    // it and finds the floor at 0.
    EXPECT_EQ(onBridge->mRideObject, &through);
    onBridge->probeGround();
    EXPECT_NEAR(onBridge->mGroundPos.y, 0.0f, 1e-3f) << "the floor below";
}

TEST_F(ActionTest, ForceDeathAndTimers) {
    tCharacter& c = make();
    // A main life and two parts, one of them sharing the main life's HP.
    iChrLife& part = *c.mStatus->getParts("Arm", 0);
    iChrLife& shared = *c.mStatus->getParts("Head", 0);
    *part.mpHp = 9.0f;
    shared.mFlags |= iChrLife::FLAG_SHARED;
    *c.getMainLife()->mpHp = 40.0f;
    c.mAngle.y = 33.0f;
    c.forceDeath();
    EXPECT_EQ(c.mActionRequest.mKind, 3);
    EXPECT_EQ(c.mActionRequest.mAction, 45);
    // Each life is charged its points plus 1, so that it surely falls below 0. The main life has
    // 40, which gives -41 for itself and -41 for the part that shares it, together -82; the arm
    // with 9 gets -10.
    EXPECT_EQ(c.getMainLife()->mPending, -82.0f) << "its own and the shared part's";
    EXPECT_EQ(part.mPending, -10.0f);
    EXPECT_EQ(shared.mPending, 0.0f);
    EXPECT_EQ(c.mDamage->mHitAngle, 33.0f);
    EXPECT_EQ(c.getVelocity(1)->mAcceleration, -0.98f);
    c.setFlag(0, C::CHR_FLAG_DEAD);
    c.forceDeath();
    EXPECT_EQ(c.getMainLife()->mPending, -82.0f) << "nothing more once dead";

    tCharacter& t = make();
    // Times that are not whole frames show the lower limit: 1.5 goes to 0.5 and then to 0, not to
    // -0.5.
    t.mInvincibleTime = 1.5f;
    t.mScriptTime = 0.5f;
    // The combo lives as long as its time: 1.5 leaves 0.5 after one frame, so the 3 hits stay, and
    // the second frame clears both.
    t.mCombo = 3;
    t.mComboTime = 1.5f;
    const float age = t.mAge;
    t.updateTimers(1.0f);
    EXPECT_EQ(t.mInvincibleTime, 0.5f);
    EXPECT_EQ(t.mScriptTime, 0.0f);
    EXPECT_EQ(t.mCombo, 3u);
    t.updateTimers(1.0f);
    EXPECT_EQ(t.mInvincibleTime, 0.0f);
    EXPECT_EQ(t.mCombo, 0u);
    EXPECT_EQ(t.mComboTime, 0.0f);
    EXPECT_EQ(t.mAge, age + 2.0f);
    EXPECT_EQ(t.mDamage->mSinceHitTaken, 2.0f);
    t.updateTimers(0.0f);
    EXPECT_EQ(t.mAge, age + 2.0f) << "no time, no change";

    // Damage time runs while damaged and ends the sequence once the state is over.
    t.setFlag(1, C::ACT_FLAG_DAMAGE | C::ACT_FLAG_FLOAT);
    t.mStiffTime[2] = 3.0f;
    t.updateTimers(1.0f);
    EXPECT_EQ(t.mDamage->mDamageTime, 1.0f);
    EXPECT_EQ(t.mDamage->mAirDamageTime, 1.0f);
    // With the action flags gone the character is no longer in damage. The next update ends the
    // sequence: it clears the damage time and the stiffness that was left in slot 2, and sets the
    // resume flag.
    t.clearFlag(1, ~0u);
    t.updateTimers(1.0f);
    EXPECT_EQ(t.mDamage->mDamageTime, 0.0f);
    EXPECT_EQ(t.mStiffTime[2], 0.0f);
    EXPECT_TRUE(t.getFlagWord(2) & C::STATE_FLAG_RESUME_STIFF);
}

TEST_F(ActionTest, DeathFinishesOnce) {
    sSpec spec;
    cSpecEvent* event = spec.getEvent();
    ASSERT_NE(event, nullptr);
    for (const uint8_t team : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(team));
        const uint32_t tickets = event->getDispatchCount(iRTTicketMessage::KIND_ENEMY_DESTROY);
        tCharacter& c = make(team);
        int callbacks = 0;
        c.addUpdateCallback({0, 0, 7, [&callbacks](tCharacter&) { ++callbacks; }});
        c.setFlag(0, C::CHR_FLAG_DEAD);
        c.mAngle.y = 12.0f;
        // Runs the decision for three frames on a dead character. The callback, the effect and the
        // ticket must come once and not once a frame.
        for (int frame = 0; frame < 3; ++frame) {
            c.clearFlag(2, C::STATE_FLAG_DAMAGE);
            c.decideAction();
        }
        EXPECT_EQ(callbacks, 1);
        EXPECT_EQ(c.mDamage->mHitAngle, 12.0f);
        EXPECT_EQ(std::count_if(c.mEffects.begin(), c.mEffects.end(),
                                [](const C::EFFECT_T& e) {
                                    return e.mNameHash ==
                                           Vx::hashString("Effect/Common/Character/DeadFinish.eft");
                                }),
                  1);
        EXPECT_EQ(event->getDispatchCount(iRTTicketMessage::KIND_ENEMY_DESTROY) - tickets,
                  team == 1 ? 1u : 0u)
            << "only an opposing team's death is a ticket";
    }
    // Two defeats of one kind in a frame are one message counted twice.
    event->update();
    ASSERT_EQ(event->getCurrentEventMessages().size(), 1u);
    const cEventMessage& message = *event->getCurrentEventMessages()[0];
    EXPECT_EQ(message.mKind, cEventMessage::KIND_DEFEAT);
    // Both deaths are in this count, although only the one of team 1 gave a ticket: the message
    // counts by kind, and both were villagers.
    EXPECT_EQ(message.mCount, 2);
    ASSERT_TRUE(message.hasParameter());
    EXPECT_EQ(static_cast<const cEventMessageParam<unsigned int>&>(message).mValue,
              Vx::hashString("Villager"));
}

TEST_F(ActionTest, LaunchMotion) {
    // The rise lasts half the time plus the offset, and the gravity has to bring the launch speed
    // to 0 in that many frames: 20 frames without offset rise for 10, so a speed of 10 needs -1.
    // With an offset of 5 the rise takes 15 frames at -10 / 15 and leaves 5 for the same height,
    // which needs a fall gravity 225 / 25 = 9 times as strong, -6.
    struct Case {
        const char* mName;
        int16_t mTime;
        int16_t mOffset;
        float mGravity;
        float mExpectedAcceleration;
        float mExpectedFallGravity;  // NaN: left NaN
        // With a time of 2, an offset of -1 leaves no frames for the rise and one of 1 none for
        // the fall. Neither gives a usable gravity, so the default -0.98 is used and a warning
        // logged.
        bool mbWarned;
    };
    const Case cases[] = {
        {"plain launch", 20, 0, kNan, -1.0f, kNan, false},
        {"override", 20, 0, -2.0f, -2.0f, kNan, false},
        {"offset: the fall takes the rest", 20, 5, kNan, -10.0f / 15.0f, -10.0f / 15.0f * 225.0f / 25.0f,
         false},
        {"no rise", 2, -1, kNan, -0.98f, kNan, true},
        {"no fall", 2, 1, kNan, -0.98f, kNan, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        tCharacter& character = make();
        cChrDamage::LAUNCH_T launch;
        launch.mTime = c.mTime;
        launch.mOffset = c.mOffset;
        launch.mDistance = 40.0f;
        launch.mSpeed = 10.0f;
        launch.mGravity = c.mGravity;
        character.mFallGravity = kNan;
        mark();
        character.startDamageMotion(launch);
        // The distance of 40 is spread over the whole time and is negative because the character
        // goes backwards: -2 a frame for 20 frames, -20 for 2.
        EXPECT_NEAR(character.getVelocity(0)->mSpeed, -40.0f / c.mTime, 1e-5f);
        EXPECT_EQ(character.getVelocity(1)->mSpeed, 10.0f);
        EXPECT_NEAR(character.getVelocity(1)->mAcceleration, c.mExpectedAcceleration, 1e-5f);
        if (std::isnan(c.mExpectedFallGravity))
            EXPECT_TRUE(std::isnan(character.mFallGravity));
        else
            EXPECT_NEAR(character.mFallGravity, c.mExpectedFallGravity, 1e-4f);
        EXPECT_EQ(countInLog("tCharacter::startDamageMotion"), c.mbWarned ? 1u : 0u);
    }
}

// Under the frame loop the script starts, in order, its own request, the fall off a ledge,
// the landing, the move while a pad holds the stick and the idle once it lets go.
TEST_F(ActionTest, ScriptReceivesForcedActionsUnderTheFrameLoop) {
    // The upper floor ends at x = 0 and the lower one, 200 further down, begins there. The
    // character starts at -30 and heads toward +x, so it goes off the edge.
    addStage(GroundShapes().floor(0, -500, 0).floor(-200, 0, 500));
    startCharacterProcesses();
    tCharacter& character = *villager(Vec3(-30, 40, 0), 2);
    auto script = std::make_unique<ActionRecordingScript>(character);
    // The reference is taken before the script is moved into the character; the object itself
    // stays where it is, so it can be read later.
    ActionRecordingScript& recorder = *script;
    character.mScript = std::move(script);
    character.mActionRequest = {1, 7};
    character.mAngle.y = -90.0f;  // facing +x, toward the ledge
    character.getVelocity(0)->setSpeed(3.0f);
    const auto frame = [this] {
        mGame->update();
        mTasks->updateFrame();
    };

    frame();
    EXPECT_EQ(recorder.mActions, (std::vector<int32_t>{7})) << "the request wins over the idle";
    bool landed = false;
    // The 120 frames are only an upper limit, so a fall that never lands fails the test and does
    // not hang it.
    for (int i = 0; i < 120 && !landed; ++i) {
        frame();
        landed = !recorder.mActions.empty() && recorder.mActions.back() == 13;
    }
    ASSERT_TRUE(landed);
    EXPECT_EQ(character.getPosition().y, -200.0f);
    character.getVelocity(0)->setSpeed(0.0f);
    // One frame without input lets the idle start before the stick is held; it is the 0 between 13
    // and 2.
    frame();
    character.mInput->press(0, 1u, true);  // the pad holds the stick right (past the game's hold)
    frame();
    frame();
    character.mInput->clearSlot(0);
    frame();
    frame();
    // Each number is one start: the request 7, idle, fall 12, landing 13, idle, move 2 and idle
    // again. Frames in which an action just goes on add nothing.
    EXPECT_EQ(recorder.mActions, (std::vector<int32_t>{7, 0, 12, 13, 0, 2, 0}));
}

}  // namespace
