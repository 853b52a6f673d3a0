// Breakable stage objects: the crash database, the life and flag rules of the component, and
// the pieces of the three crash objects in a real Bullet world.
#include "event/cEvComCrash.h"

#include <gtest/gtest.h>

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CrashTestSupport.h"
#include "character/cChrAccessory.h"
#include "character/tPlayer.h"
#include "event/cCrashObjectRock.h"
#include "event/cCrashObjectTreasure.h"
#include "event/cEvComAttack.h"
#include "event/cEvComScript.h"
#include "game/character/BarePlayer.h"
#include "game/stage/StageModelFixture.h"
#include "model/cModel.h"
#include "model/cModelWriter.h"
#include "quest/iRTTicket.h"
#include "stage/cBoPhysics.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/JsonWriter.h"

namespace yoha::test {
namespace {

// Follows breakable stage objects from their JSON records to the Bullet bodies they burst into.
// loadRecords fills the crash database, breakable() makes an object with the component, and a hit,
// an update or a direct crash() breaks it and may leave a crash object with the pieces in
// mCrashObjects. Records must be loaded before the break, since the pieces are built from them at
// that point. Afterwards stepWorld() brings bodies into or out of the world and refreshes the
// instance lists, while the component's update() judges view and age and drops the crash object
// once no piece is left.
constexpr const char* kTwoEntries =
    "{\"Type\":\"Standard\",\"mPieceCount\":\"5\",\"Objects\":["
    "{\"mModelPath\":\"Model/"
    "A.zkmdl\",\"mSize\":\"5,5,5\",\"mMass\":\"2\",\"mRadius\":\"10,20\",\"mForce\":\"50,60\"},"
    "{\"mModelPath\":\"Model/B.zkmdl\",\"mSize\":\"4,4,4\",\"mForce\":\"50,60\"}]}";
constexpr const char* kRockRecord =
    "{\"Type\":\"Rock\",\"Objects\":[{\"mSize\":\"6,6,6\",\"mMass\":\"3\",\"mRadius\":\"5,10\","
    "\"mForce\":\"300,400\",\"mTorqueScale\":\"0.5\"}]}";
// The first entry is the chest's body and the second its lid. The first mRadius number acts as a
// height here: 60 puts the lid at y 60 for an object standing at y 0.
constexpr const char* kTreasureRecord =
    "{\"Type\":\"TreasureA\",\"Objects\":[{\"mSize\":\"20,10,20\",\"mRadius\":\"30,0\",\"mForce\":\"1,1\"},"
    "{\"mSize\":\"20,4,20\",\"mRadius\":\"60,0\",\"mForce\":\"1,1\"}]}";

class CrashDatabaseTest : public CrashStageFixture {};

// Records of one type merge. The second Standard record adds its entry behind the first two and
// sets the shake, but the piece count stays 5 because that record has no such key.
TEST_F(CrashDatabaseTest, RecordsAreKeyedByTypeAndRepeatedTypesAppend) {
    loadRecords(
        std::string(kTwoEntries) +
        ",{\"Type\":\"Standard\",\"mCameraShake\":\"1,2,3\",\"Objects\":[{\"mModelPath\":\"Model/C.zkmdl\"}]}"
        ",{\"Type\":\"\",\"Objects\":[{}]},{\"Objects\":[{}]}"
        ",{\"Type\":\"Pot\",\"mPieceCount\":\"-3\",\"EffectPath\":\"Effect/"
        "Pot.eft\",\"SoundPath\":\"se_pot\","
        "\"Objects\":[{}]}");
    // Five records go in: two share Standard, two have no usable Type, and Pot supplies the second
    // key.
    EXPECT_EQ(iCrashObject::getDatabaseSize(), 2u) << "records without a Type are skipped";

    const CRASH_DATA_T* standard = iCrashObject::findDataByHash(Vx::hashString("Standard"));
    ASSERT_NE(standard, nullptr);
    ASSERT_EQ(standard->mObjects.size(), 3u);
    EXPECT_EQ(standard->mObjects[2].mModelPath, "Model/C.zkmdl");
    EXPECT_EQ(standard->mPieceCount, 5);
    EXPECT_FLOAT_EQ(standard->mCameraShake.y, 2.0f);
    EXPECT_FLOAT_EQ(standard->mObjects[0].mMass, 2.0f);
    EXPECT_FLOAT_EQ(standard->mObjects[0].mRadius[1], 20.0f);

    // An entry's missing keys take the defaults.
    const CRASH_DATA_T* pot = iCrashObject::findData(cEvComCrash::CRASH_UNKNOWN, Vx::hashString("Pot"));
    ASSERT_NE(pot, nullptr);
    EXPECT_EQ(pot->mPieceCount, 0) << "a negative count counts as none";
    // Effect and sound names go through different hash functions, so a value made with one cannot
    // be used to look up the other.
    EXPECT_EQ(pot->mFx.mEffect, Vx::hashString("Effect/Pot.eft"));
    EXPECT_EQ(pot->mFx.mSound, Vx::hashNameFnv("se_pot"));
    const CRASH_PIECE_DATA_T& entry = pot->mObjects.at(0);
    EXPECT_EQ(entry.mSize, Vx::Vec3(10.0f, 10.0f, 10.0f));
    EXPECT_FLOAT_EQ(entry.mMass, 1.0f);
    EXPECT_FLOAT_EQ(entry.mRestitution, 0.0f);
    EXPECT_FLOAT_EQ(entry.mForce[1], 0.0f);
    EXPECT_FLOAT_EQ(entry.mTorqueScale, 1.0f);

    // The sub code wins over the type; type 255 finds a record only through it.
    EXPECT_EQ(iCrashObject::findData(cEvComCrash::CRASH_STANDARD, 0), standard);
    EXPECT_EQ(iCrashObject::findData(cEvComCrash::CRASH_STANDARD, Vx::hashString("Pot")), pot);
    EXPECT_EQ(iCrashObject::findData(cEvComCrash::CRASH_UNKNOWN, 0), nullptr);
    // No Rock record was loaded, and the lookup answers null instead of an empty record, so
    // callers have to check.
    EXPECT_EQ(iCrashObject::findData(cEvComCrash::CRASH_ROCK, 0), nullptr);
}

TEST_F(CrashDatabaseTest, WrongShapesAreSkippedNotThrown) {
    const std::vector<std::string> documents = {
        "[1]",
        "{\"Model\":[1]}",
        "{\"Model\":{\"CrashObject\":{}}}",
        "{\"Model\":{\"CrashObject\":[1,\"x\",{\"Type\":\"Rock\",\"Objects\":{}},"
        "{\"Type\":\"Standard\",\"Objects\":[2,{\"mMass\":\"4\"}]}]}}",
    };
    for (const std::string& text : documents) {
        picojson::value root;
        std::string error;
        Vx::jsonParse(root, text.data(), text.data() + text.size(), &error);
        // Each text must be valid JSON, so that the loader is tested on wrong shapes and not on a
        // syntax error.
        ASSERT_TRUE(error.empty()) << text;
        EXPECT_NO_THROW(iCrashObject::loadDatabase(root, "bad.json")) << text;
    }
    // In the last document the Standard list holds the number 2 and one object; the number is
    // skipped and the object with mass 4 becomes entry 0.
    const CRASH_DATA_T* standard = iCrashObject::findData(cEvComCrash::CRASH_STANDARD, 0);
    ASSERT_NE(standard, nullptr);
    ASSERT_EQ(standard->mObjects.size(), 1u);
    EXPECT_FLOAT_EQ(standard->mObjects[0].mMass, 4.0f);
    // A record whose Objects is not an array is still kept, with no entries. A record that is
    // found therefore does not promise a single piece.
    EXPECT_TRUE(iCrashObject::findData(cEvComCrash::CRASH_ROCK, 0)->mObjects.empty());
}

TEST_F(CrashDatabaseTest, TheStageDatabaseFileIsRead) {
    writeData(iCrashObject::kDatabasePath,
              std::string("{\"Model\":{\"MaterialSource\":[],\"CrashObject\":[") + kRockRecord + "]}}");
    // Without arguments the loader reads the file at kDatabasePath, so the file is written first.
    // The neighbouring MaterialSource list does not disturb it.
    iCrashObject::loadDatabase();
    const CRASH_DATA_T* rock = iCrashObject::findData(cEvComCrash::CRASH_ROCK, 0);
    ASSERT_NE(rock, nullptr);
    EXPECT_FLOAT_EQ(rock->mObjects.at(0).mTorqueScale, 0.5f);
}

// --- the component ---

class EvComCrashTest : public CrashStageFixture {
protected:
    // An attack of a character owner with a block of the level and attribute.
    struct Blow {
        // Declared before mAttack and so destroyed after it, which keeps the block alive as long
        // as the attack that was started with its address.
        cAttackData mBlock;
        std::unique_ptr<cAttack> mAttack;
        Blow(uint8_t level, bool crash, uint32_t ownerId = 900) {
            mBlock.mLevel = level;
            mBlock.AttributeF = crash ? uint32_t(cAttackData::ATTRIBUTE_F_CRASH) : 0u;
            mAttack = std::make_unique<cAttack>(cAttack::OWNER_CHARACTER, ownerId);
            // Level and attribute are set above, before the attack starts with the block.
            mAttack->start(&mBlock, 0, 0.0f);
        }
    };
    // Delivers a blow in two steps: an attack that acceptsHit refuses never reaches onHit and so
    // costs no life.
    void hit(iBgObject& object, const cAttack& attack) {
        iBgObject::EVENT_HIT_T record;
        record.mpObject = &object;
        record.mDepth = 1.0f;
        cEvComCrash& crash = crashOf(object);
        if (crash.acceptsHit(attack)) crash.onHit(attack, record);
    }
};

TEST_F(EvComCrashTest, LifeWearsDownByTheCrashDamage) {
    loadRecords(kTwoEntries);
    auto player = std::make_unique<BarePlayer<tPlayer>>();
    player->mId = 77;
    // The attack carries only its owner's id, so the player has to be in the team under id 77 for
    // the weapon to count towards the damage.
    mCharacters->getTeam(0).add(player.get());
    cChrAccessory twoHanded(player.get(), tPlayer::kAccessoryWeapon2H);
    player->mWeaponsB.push_back(&twoHanded);

    const struct {
        const char* mLife;
        uint8_t mLevel;
        bool mCrash;
        uint32_t mOwner;   // 77: the player carrying the two-handed weapon
        int mHitsToBreak;  // 0: never
    } cases[] = {
        {"0", 5, false, 900, 1},   // no life: the first accepted hit
        {"-1", 50, true, 900, 0},  // 255: never by hits
        {"24", 0, true, 900, 2},   // Crash data: 12 a hit
        {"6", 2, false, 900, 2},   // level + 1
        {"12", 2, false, 77, 2},   // the player with accessory state 1: level + 4
        {"6", 2, false, 77, 1},
    };
    // An object breaks when the damage has used up its life. Life 24 at 12 a hit takes two hits,
    // life 6 at level 2 takes two hits of 3, and life 12 against the two-handed weapon takes two
    // hits of 2 + 4 = 6.
    for (const auto& c : cases) {
        iBgObject& object =
            breakable(std::string("\"mLife\":\"") + c.mLife + "\",\"CrashFlag\":\"NoFx_Hit,\"");
        Blow blow(c.mLevel, c.mCrash, c.mOwner);
        int hits = 0;
        // The limit of five hits ends the loop for the object that does not break.
        while (!crashOf(object).mbBroken && hits < 5) {
            hit(object, *blow.mAttack);
            ++hits;
        }
        // An unbroken object counts as 0 hits, which matches the table's entry for never.
        EXPECT_EQ(crashOf(object).mbBroken ? hits : 0, c.mHitsToBreak) << "life " << c.mLife;
        if (c.mHitsToBreak) {
            EXPECT_TRUE(object.hasState(iBgObject::STATE_HIDDEN | iBgObject::STATE_NO_COLLISION));
            EXPECT_EQ(crashOf(object).mCrashObjects.size(), 1u);
        }
    }
    // The player points to the accessory and the team points to the player, and both are locals.
    // The links are cut here before either is destroyed.
    player->mWeaponsB.clear();
    mCharacters->getTeam(0).erase(player.get());
}

TEST_F(EvComCrashTest, CrashAttributeFlagsChooseTheAcceptedAttacks) {
    const struct {
        const char* mFlag;
        bool mCrashData;
        bool mAccepted;
    } cases[] = {
        {"", false, true},
        {"Hit_CrashOnly,", false, false},
        {"Hit_CrashOnly,", true, true},
        {"NoHit_Crash,", true, false},
        {"NoHit_Crash,", false, true},
    };
    for (const auto& c : cases) {
        iBgObject& object = breakable(std::string("\"mLife\":\"-1\",\"CrashFlag\":\"") + c.mFlag + "\"");
        Blow blow(1, c.mCrashData);
        // Only the question is asked and no hit is delivered. Hit_CrashOnly and NoHit_Crash give
        // opposite answers for the same attack.
        EXPECT_EQ(crashOf(object).acceptsHit(*blow.mAttack), c.mAccepted) << c.mFlag << " " << c.mCrashData;
    }
    // Nothing without data: the Crash-only object refuses an attack that refers to none.
    iBgObject& object = breakable("\"CrashFlag\":\"Hit_CrashOnly,\"");
    cAttack idle(cAttack::OWNER_CHARACTER, 1);
    EXPECT_FALSE(crashOf(object).acceptsHit(idle));
}

TEST_F(EvComCrashTest, AttackHitAndBounceBreakWithoutHits) {
    loadRecords(kTwoEntries);
    // Life -1 excludes breaking by hits, so the break below has to come from the flag and the
    // component's own update.
    iBgObject& spiked = breakable("\"mLife\":\"-1\",\"CrashFlag\":\"Crash_AttackHit,\"");
    auto attack = std::make_unique<cEvComAttack>(spiked.mpEventObject.get(), spiked.mpEventObject->mUid);
    // The reference is taken before the move, because the pointer is empty afterwards.
    cEvComAttack& spikes = *attack;
    spiked.mpEventObject->addComponent(std::move(attack));
    crashOf(spiked).update(1.0f);
    EXPECT_FALSE(crashOf(spiked).mbBroken);
    cAttackData block;
    spikes.mAttack.start(&block, 0, 0.0f);
    // The test object merely serves as something that was hit; one registered hit is enough for
    // the next update to break the object.
    spikes.mAttack.registerHit(this);
    crashOf(spiked).update(1.0f);
    EXPECT_TRUE(crashOf(spiked).mbBroken);

    iBgObject& bouncing = breakable("\"mLife\":\"-1\",\"CrashFlag\":\"Crash_PhysicsBounce,\"");
    bouncing.mpPhysics = std::make_unique<cBoPhysics>(&bouncing);
    crashOf(bouncing).update(1.0f);
    EXPECT_FALSE(crashOf(bouncing).mbBroken);
    // The impact flag is set by hand in place of a simulated bounce. The component looks at it in
    // update, so the break comes with the next call.
    bouncing.mpPhysics->mbImpact = true;
    crashOf(bouncing).update(1.0f);
    EXPECT_TRUE(crashOf(bouncing).mbBroken);
}

TEST_F(EvComCrashTest, BreakingStartsTheScriptAndSendsTicketMessages) {
    auto spec = std::make_unique<sSpec>();
    std::vector<std::string> tickets;
    spec->getEvent()->mDispatchHook = [&tickets](const iRTTicketMessage& message) {
        // The kind is checked before the cast, since static_cast does not verify that the message
        // really is a gimmick message.
        if (message.getKind() != iRTTicketMessage::KIND_BG_GIMMICK) return;
        const auto& gimmick = static_cast<const cRTTicketBgGimmick::cMessage&>(message);
        tickets.push_back(std::to_string(gimmick.mType) + "," + std::to_string(gimmick.mAmount));
    };

    iBgObject& scripted = breakable("\"CrashType\":\"None\",\"CrashFlag\":\"BeginScript,\"");
    auto script = std::make_unique<cEvComScript>(scripted.mpEventObject.get());
    cEvComScript& started = *script;
    scripted.mpEventObject->addComponent(std::move(script));
    crashOf(scripted).crash();
    EXPECT_TRUE(started.mFlags & cEvComScript::FLAG_START_REQUEST);
    EXPECT_TRUE(scripted.hasState(iBgObject::STATE_HIDDEN));
    // Type None still counts as a break: the script is requested and the object hidden, but no
    // crash object is created.
    EXPECT_TRUE(crashOf(scripted).mCrashObjects.empty());

    // A message object keeps accepting hits; each one breaks it again and reports once.
    iBgObject& barrier = breakable("\"CrashType\":\"SendMsg\",\"CrashTravel\":\"KekkaiCrash\"");
    Blow blow(1, false);
    for (int i = 0; i < 3; ++i) hit(barrier, *blow.mAttack);
    // Three accepted hits give three messages, each with type 2 and amount 1; none are merged or
    // dropped.
    EXPECT_EQ(tickets, (std::vector<std::string>{"2,1", "2,1", "2,1"}));
    EXPECT_FALSE(barrier.hasState(iBgObject::STATE_HIDDEN | iBgObject::STATE_NO_COLLISION));
    // The hook refers to tickets, which would be destroyed before the earlier declared spec.
    // Freeing the spec here ends the hook while the vector still exists.
    spec.reset();
}

TEST_F(EvComCrashTest, KeysRoundTripAndWritingRestoresTheLife) {
    iBgObject& object = breakable(
        "\"mLife\":\"20\",\"CrashType\":\"Rock\",\"mCrashSubCode\":\"BigRock\",\"DamageType\":\"-\","
        "\"CrashFlag\":\"NoCollision,NoFx_Hit,\",\"CrashTravel\":\"OrnamentCrash\"");
    cEvComCrash& crash = crashOf(object);
    // Both forms of the sub code are kept: the hash looks up the record, and the name is what gets
    // written back.
    EXPECT_EQ(crash.mCrashSubCodeHash, Vx::hashString("BigRock"));
    EXPECT_FALSE(crash.isHittable());
    // The running life is lowered directly, to tell it apart from the configured 20 that has to be
    // written.
    crash.mLifeNow = 3;
    std::string out;
    // Writing has a side effect on the component: it puts out the configured life and resets the
    // running life from 3 to 20, so wear does not survive a save.
    crash.writeInternal(out, 0);
    EXPECT_EQ(out,
              "\"mLife\"\t: \"20\",\n\"CrashType\"\t: \"Rock\",\n\"mCrashSubCode\"\t: \"BigRock\",\n"
              "\"CrashFlag\"\t: \"NoCollision,NoFx_Hit,\",\n\"CrashTravel\"\t: \"OrnamentCrash\",\n");
    EXPECT_EQ(crash.mLifeNow, 20);

    // An unknown type breaks like "None" and is written so; the defaults write only the type.
    iBgObject& odd = breakable("\"CrashType\":\"Jelly\"");
    EXPECT_EQ(crashOf(odd).mCrashType, cEvComCrash::CRASH_UNKNOWN);
    out.clear();
    crashOf(odd).writeInternal(out, 0);
    EXPECT_EQ(out, "\"CrashType\"\t: \"None\",\n");

    // The copy is written at another indent, so only the sub code is searched for and not the
    // whole text.
    const std::unique_ptr<iEventComponent> copy = crash.clone();
    out.clear();
    copy->writeInternal(out, 1);
    EXPECT_NE(out.find("\"BigRock\""), std::string::npos);
}

// --- the pieces ---

class CrashPiecesTest : public CrashStageFixture {};

TEST_F(CrashPiecesTest, StandardPiecesCycleTheEntriesAndCollideWithEachOtherLater) {
    loadRecords(kTwoEntries);
    // No keys are given, so the default crash type applies, which is Standard.
    iBgObject& object = breakable("");
    cEvComCrash& crash = crashOf(object);
    crash.crash();
    ASSERT_EQ(crash.mCrashObjects.size(), 1u);
    const iCrashObject& pieces = *crash.mCrashObjects[0];
    // Five pieces take the two entries in turn, piece index modulo 2, so slot 0 gets three pieces
    // and slot 1 gets two.
    EXPECT_EQ(pieces.getPieceSlots(), (std::vector<uint8_t>{0, 1, 0, 1, 0}));
    EXPECT_EQ(pieces.countBodies(), 5u);
    // A Bullet body has a broadphase handle only while it is in a world, so the filter values can
    // be read only after this step.
    stepWorld();
    const btRigidBody* body = pieces.getPieces()[1]->mpBody;
    ASSERT_NE(body->getBroadphaseHandle(), nullptr);
    // A pair collides only if each one's group is in the other's mask. Here 8 & 3 is 0, so the
    // pieces pass through one another at first.
    EXPECT_EQ(body->getBroadphaseHandle()->m_collisionFilterGroup, 8);
    EXPECT_EQ(body->getBroadphaseHandle()->m_collisionFilterMask, 3);
    EXPECT_FLOAT_EQ(body->getRestitution(), 0.0f);
    // Piece 1 uses the second entry, whose size 4,4,4 has the length 4 times the root of 3, about
    // 6.93. The radius is that full length, not half of it.
    EXPECT_NEAR(pieces.getPieces()[1]->mRadius, 4.0f * std::sqrt(3.0f), 1e-4f);
    // At 14 the mask is unchanged; one more makes 15, and the pieces' own group 8 joins it, giving
    // 11.
    crash.update(14.0f);
    EXPECT_EQ(body->getBroadphaseHandle()->m_collisionFilterMask, 3);
    crash.update(1.0f);
    EXPECT_EQ(body->getBroadphaseHandle()->m_collisionFilterMask, 3 | 8);
    // The instance lists follow the bodies: three pieces in slot 0, two in slot 1.
    stepWorld();
    EXPECT_EQ(pieces.getInstances(0).size(), 3u);
    EXPECT_EQ(pieces.getInstances(1).size(), 2u);
}

TEST_F(CrashPiecesTest, PiecesLeavingTheViewAreRemovedAndTheObjectGoesOff) {
    loadRecords(kTwoEntries);
    iBgObject& object = breakable("");
    cEvComCrash& crash = crashOf(object);
    crash.crash();
    stepWorld();
    // This update marks the pieces as seen. Without it they would count as never seen and would
    // stay when the camera turns away.
    crash.update(1.0f);
    // The reference is good only until the update that empties mCrashObjects below, so nothing may
    // read it after that.
    const iCrashObject& pieces = *crash.mCrashObjects.at(0);
    for (const auto& piece : pieces.getPieces()) EXPECT_TRUE(piece->mbSeen);
    // Seen pieces go at once when the camera turns away from them.
    lookFrom(Vx::Vec3(0.0f, 0.0f, 2000.0f));
    // The camera stands at z 2000 and looks on towards 4000, away from the pieces near the origin.
    // The matrices are rebuilt after the change so that the view test uses the new direction.
    mCamera->mTarget = Vx::Vec3(0.0f, 0.0f, 4000.0f);
    mCamera->updateMatrices();
    crash.update(1.0f);
    EXPECT_TRUE(crash.mCrashObjects.empty());
    EXPECT_TRUE(object.isForcedOff());
    // The update only queues the five bodies for removal; they leave the debris list in the next
    // world step.
    EXPECT_EQ(mPhysics->getRemoveQueueSize(), 5u);
    stepWorld();
    EXPECT_TRUE(mPhysics->getDebris().empty());
}

TEST_F(CrashPiecesTest, PiecesNeverSeenLiveUntilTheirTimeRunsOut) {
    loadRecords(kTwoEntries);
    iBgObject& object = breakable("", Vx::Vec3(0.0f, 0.0f, -5000.0f));
    cEvComCrash& crash = crashOf(object);
    crash.crash();
    stepWorld();
    // One long update replaces many frames: 598 is still within the time limit, and the 2 added
    // below bring it to 600, where the pieces go.
    crash.update(598.0f);
    ASSERT_EQ(crash.mCrashObjects.size(), 1u);
    for (const auto& piece : crash.mCrashObjects[0]->getPieces()) {
        EXPECT_FALSE(piece->mbSeen);
        EXPECT_NE(piece->mpBody, nullptr);
    }
    crash.update(2.0f);
    EXPECT_TRUE(crash.mCrashObjects.empty());
    EXPECT_TRUE(object.isForcedOff());
}

TEST_F(CrashPiecesTest, RockPiecesFlyUpInAConeAndSmallOnesDrawScaled) {
    loadRecords(kRockRecord);
    iBgObject& object = breakable("\"CrashType\":\"Rock\"");
    mStage->mCameraIndex = 0;
    cEvComCrash& crash = crashOf(object);
    crash.crash();
    ASSERT_EQ(crash.mCrashObjects.size(), 1u);
    const iCrashObject& rock = *crash.mCrashObjects[0];
    ASSERT_EQ(rock.getPieces().size(), 16u);
    for (size_t i = 0; i < 16; ++i) {
        const btRigidBody* body = rock.getPieces()[i]->mpBody;
        ASSERT_NE(body, nullptr);
        const btVector3 v = body->getLinearVelocity();
        // The angle between the launch direction and straight up, in degrees. It is read before
        // any world step, so gravity has not yet bent the path; the extra 0.01 in the check allows
        // for rounding.
        const float tilt = std::acos(v.normalized().y()) * 57.29578f;
        EXPECT_LE(tilt, 75.01f) << "piece " << i;
        EXPECT_FLOAT_EQ(rock.getPieceScales()[i], i < 12 ? 0.3333f : 1.0f);
        // Mass follows the same factor as the drawn size: the first twelve pieces weigh 3 times
        // 0.3333, about 1, and the last four the full 3.
        EXPECT_NEAR(1.0f / body->getInvMass(), i < 12 ? 3.0f * 0.3333f : 3.0f, 1e-3f);
    }
    EXPECT_EQ(mCamera->getShakeEasing().mEnd, Vx::Vec3()) << "the shake eases down to rest";
    EXPECT_TRUE(mCamera->isShaking());
    // The rock record gives no mCameraShake, so this strength does not come from the loaded data.
    EXPECT_EQ(mCamera->getShakeEasing().mStart, Vx::Vec3(15.0f, 15.0f, 0.0f));
    // New pieces count as outside the view until their first update.
    stepWorld();
    EXPECT_TRUE(rock.getInstances(0).empty());
    // The order matters: the update brings the pieces into view, and the step after it rebuilds
    // the instance list from that result.
    crash.update(1.0f);
    stepWorld();
    const std::vector<Vx::Matrix>& instances = rock.getInstances(0);
    ASSERT_EQ(instances.size(), 16u);
    for (size_t i = 0; i < instances.size(); ++i) {
        // A rotation leaves each row at length 1, so the length of the first row is the scale the
        // piece is drawn with.
        const Vx::Vec4& r = instances[i].r0;
        EXPECT_NEAR(std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z), i < 12 ? 0.3333f : 1.0f, 1e-4f) << i;
        EXPECT_FLOAT_EQ(instances[i].r3.w, 1.0f);
    }
}

TEST_F(CrashPiecesTest, TreasureSplitsIntoBodyAndLid) {
    loadRecords(kTreasureRecord);
    iBgObject& object = breakable("\"CrashType\":\"TreasureA\"", Vx::Vec3(100.0f, 0.0f, 0.0f));
    crashOf(object).crash();
    const iCrashObject& chest = *crashOf(object).mCrashObjects.at(0);
    ASSERT_EQ(chest.getPieces().size(), 2u);
    // The lid takes x 100 from the object and y 60 from its own entry.
    const btVector3 lid = chest.getPieces()[1]->mpBody->getWorldTransform().getOrigin();
    EXPECT_NEAR(lid.x(), 100.0f, 1e-3f);
    EXPECT_NEAR(lid.y(), 60.0f, 1e-3f);
    EXPECT_FALSE(mCamera->isShaking());
}

// Each chest piece draws its own model showing only its part's meshes ("Body" or "Futa"),
// placed at its body lowered by 25 or 45; a sleeping piece's model stays where it was.
TEST_F(CrashPiecesTest, TreasurePiecesShowTheirPartAndFollowTheirBodies) {
    constexpr const char* kChest = "Model/Bg/Chest.zkmdl";
    STAGE_MODEL_T model;
    // Lock begins with neither part's name, so it must stay hidden in both the body's and the
    // lid's model.
    for (const char* mesh : {"Body_Wood", "Futa_Wood", "Lock"})
        model.meshes.push_back(boxMesh(mesh, Vx::Vec3(-10, 0, -10), Vx::Vec3(10, 10, 10)));
    const std::vector<uint8_t> bytes = tools::writeModel(describeStageModel(model));
    writeData(kChest, std::string(bytes.begin(), bytes.end()));
    // The model is read in before the crash, so that it is available when the pieces are built
    // from its path.
    ASSERT_GE(mFile->read(Vx::cPath(kChest), sync()), 0);
    // Both entries name the same file, yet each slot needs a model of its own, because the visible
    // meshes and the placement differ between the parts.
    loadRecords(std::string("{\"Type\":\"TreasureA\",\"Objects\":[") + "{\"mModelPath\":\"" + kChest +
                "\",\"mSize\":\"20,10,20\",\"mRadius\":\"30,0\",\"mForce\":\"1,1\"}," + "{\"mModelPath\":\"" +
                kChest + "\",\"mSize\":\"20,4,20\",\"mRadius\":\"60,0\",\"mForce\":\"1,1\"}]}");
    iBgObject& object = breakable("\"CrashType\":\"TreasureA\"", Vx::Vec3(100.0f, 0.0f, 0.0f));
    crashOf(object).crash();
    const iCrashObject& chest = *crashOf(object).mCrashObjects.at(0);
    ASSERT_EQ(chest.getSlotCount(), 2u);
    const char* const shown[2] = {"Body_Wood", "Futa_Wood"};
    for (size_t slot = 0; slot < 2; ++slot) {
        SCOPED_TRACE(slot);
        // The accessor returns a const model while the lookup is called on a non-const one; the
        // test only reads through the pointer.
        auto* part = const_cast<Vx::cModel*>(chest.getSlotModel(slot));
        ASSERT_NE(part, nullptr);
        for (const char* mesh : {"Body_Wood", "Futa_Wood", "Lock"}) {
            const Vx::cModel::MESH_DRAW_T* draw = part->findMaterial(mesh);
            ASSERT_NE(draw, nullptr) << mesh;
            // Bit 0 of the draw flags hides a mesh, so it has to be clear for the slot's own part
            // and set for the other two.
            EXPECT_EQ((draw->mFlags & 1u) == 0, std::string(mesh) == shown[slot]) << mesh;
        }
    }

    stepWorld();
    for (size_t slot = 0; slot < 2; ++slot) {
        const btVector3 at = chest.getPieces()[slot]->mpBody->getWorldTransform().getOrigin();
        const Vx::Matrix& placed = chest.getSlotModel(slot)->getMatrix();
        EXPECT_NEAR(placed.r3.x, at.x(), 1e-3f) << slot;
        // Each slot has its own drop, so the model sits lower than its body by a different amount
        // for the body and the lid.
        EXPECT_NEAR(placed.r3.y, at.y() - cCrashObjectTreasure::kModelDrop[slot], 1e-3f) << slot;
    }
    btRigidBody* lid = chest.getPieces()[1]->mpBody;
    // A copy and not a reference, since a reference would follow the model and the comparison
    // below would hold even if it moved.
    const Vx::Matrix before = chest.getSlotModel(1)->getMatrix();
    lid->setActivationState(ISLAND_SLEEPING);
    // The body is moved far away while asleep, so a model that still followed it would show a
    // clear difference in y.
    lid->translate(btVector3(0.0f, 500.0f, 0.0f));
    stepWorld();
    EXPECT_EQ(chest.getSlotModel(1)->getMatrix().r3.y, before.r3.y) << "a sleeping lid's model stays";
}

TEST_F(CrashPiecesTest, EmptyAndShortRecordsBreakWithoutPieces) {
    loadRecords(
        "{\"Type\":\"Standard\",\"mPieceCount\":\"4\",\"Objects\":[]},"
        "{\"Type\":\"TreasureA\",\"Objects\":[{}]}");
    // Three ways to end up without pieces: Standard has a count of 4 but no entry to build from,
    // TreasureA has one entry where two are needed, and Rock has no record at all.
    for (const char* type : {"Standard", "TreasureA", "Rock"}) {
        iBgObject& object = breakable(std::string("\"CrashType\":\"") + type + "\"");
        cEvComCrash& crash = crashOf(object);
        crash.crash();
        // The crash object is created even when it is empty, so the next update can drop it and
        // switch the stage object off through the usual path.
        ASSERT_EQ(crash.mCrashObjects.size(), 1u) << type;
        EXPECT_TRUE(crash.mCrashObjects[0]->getPieces().empty()) << type;
        crash.update(1.0f);
        EXPECT_TRUE(crash.mCrashObjects.empty()) << type;
        EXPECT_TRUE(object.isForcedOff()) << type;
    }
    EXPECT_TRUE(mPhysics->getDebris().empty());
}

}  // namespace
}  // namespace yoha::test
