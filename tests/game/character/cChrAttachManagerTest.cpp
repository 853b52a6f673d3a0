/*
 * Queues attach and throw requests between boars and runs the two managers by hand. A request
 * changes nothing by itself: update() works through the queue in order, drops what it refuses and
 * leaves the queue empty. Attaching then needs one more scheduler frame, since the move to another
 * task list shows only after it. Throws are read from the flag words, actions and partners of both
 * characters.
 */
#include <gtest/gtest.h>

#include <memory>

#include "CharacterWorld.h"
#include "character/cChrAttachManager.h"
#include "character/cChrThrowManager.h"
#include "character/iChrCreateParam.h"

using namespace yoha::test;
using C = tCharacter;

class AttachThrowTest : public CharacterWorld {
protected:
    // Builds a new boar at each call, in the given task list and place, so the cases don't share
    // characters.
    tCharacter& boar(uint8_t list, const Vx::Vec3& at = Vx::Vec3()) {
        cChrCreateParamEnemy param(1, "Boar");
        param.mTaskList = list;
        param.mPos = at;
        tCharacter* c = create(param);
        EXPECT_NE(c, nullptr);
        return *c;
    }
    cChrAttachManager mAttach;
    cChrThrowManager mThrow;
};

TEST_F(AttachThrowTest, ChildSlidesIntoTheJointAndListsOrderParentFirst) {
    struct Case {
        uint8_t mChildList;
        uint8_t mParentList;
        uint8_t mChildAfter;
        uint8_t mParentAfter;
    };
    // Each pair ends with the child in a later list than its parent. With 2 and 4 both move, the
    // parent to 2 and the child to 3. With 2 and 1 the child still goes to 3, although it was
    // already behind.
    const Case cases[] = {{2, 2, 3, 2}, {5, 2, 5, 2}, {2, 4, 3, 2}, {2, 1, 3, 1}};
    for (const Case& c : cases) {
        tCharacter& parent = boar(c.mParentList, Vx::Vec3(100.0f, 0.0f, 0.0f));
        tCharacter& child = boar(c.mChildList, Vx::Vec3(0.0f, 30.0f, 0.0f));
        mTasks->updateFrame();
        ASSERT_EQ(child.getList(), c.mChildList);
        // The frame just run may have moved or turned them, so both are placed again with no
        // rotation. The matrices are refreshed because the expected starts are worked out from
        // these exact positions.
        for (tCharacter* placed : {&parent, &child}) {
            placed->mAngle = Vx::Vec3(0.0f, 0.0f, 0.0f);
            placed->setPosition(placed == &parent ? Vx::Vec3(100.0f, 0.0f, 0.0f)
                                                  : Vx::Vec3(0.0f, 30.0f, 0.0f));
            placed->updateMatrix();
        }
        // An unknown joint name falls back to the parent's own place: (100, 0, 0) plus the offset
        // gives (100, 10, 0). From (0, 30, 0) the child therefore starts at -100 in x, 20 in y and
        // 0 in z.
        mAttach.request(child.getId(), parent.getId(), "NoSuchJoint", Vx::Vec3(0.0f, 10.0f, 0.0f), 12.0f);
        // No character has this parent id. The request is counted while it waits, then dropped
        // without undoing the attachment made just before it.
        mAttach.request(child.getId(), 999999u, "", Vx::Vec3(), 1.0f);
        EXPECT_EQ(mAttach.getRequestCount(), 2u);
        mAttach.update();
        EXPECT_EQ(mAttach.getRequestCount(), 0u);
        EXPECT_EQ(child.getAttachId(), parent.getId());
        // From where it stood, relative to the joint point (100, 10, 0), to the joint.
        EXPECT_TRUE(child.getEasePosX().isActive());
        EXPECT_FLOAT_EQ(child.getEasePosX().mStart, -100.0f);
        EXPECT_FLOAT_EQ(child.getEasePosY().mStart, 20.0f);
        EXPECT_FALSE(child.getEasePosZ().isActive()) << "a start of 0 is stopped";
        EXPECT_EQ(child.getEasePosX().mDuration, 12.0f);
        mTasks->updateFrame();
        EXPECT_EQ(child.getList(), c.mChildAfter) << int(c.mChildList) << "/" << int(c.mParentList);
        EXPECT_EQ(parent.getList(), c.mParentAfter) << int(c.mChildList) << "/" << int(c.mParentList);
    }
}

TEST_F(AttachThrowTest, ThrowsArePairedInOrder) {
    tCharacter& a = boar(2);
    tCharacter& b = boar(2);
    tCharacter& c = boar(2);
    int accepted = 0;
    cChrThrowManager::THROW_REQUEST_T first;
    first.mThrowerId = a.getId();
    first.mThrownId = b.getId();
    first.mThrowerAction = 300;
    first.mThrownAction = 301;
    first.mCallback = [&accepted](const cChrThrowManager::THROW_REQUEST_T&) { ++accepted; };
    // The copy takes the callback along, so both requests would raise the same counter and a 1
    // proves that one of them was refused.
    cChrThrowManager::THROW_REQUEST_T second = first;
    second.mThrowerId = b.getId();
    second.mThrownId = c.getId();
    // Filled beforehand so that the clearing of the word can be seen.
    a.setFlag(4, 0xFFu);
    mThrow.request(first);
    mThrow.request(second);
    mThrow.update();
    EXPECT_EQ(accepted, 1) << "the second thrower is thrown this frame";
    EXPECT_EQ(a.getFlagWord(4), 0u) << "the thrower's word 4 is cleared";
    EXPECT_TRUE(a.getFlagWord(5) & C::SUB_FLAG_THROWING);
    EXPECT_EQ(a.mThrowAction, 300);
    EXPECT_EQ(a.mThrowPartner, b.getId());
    EXPECT_TRUE(b.getFlagWord(4) & C::EX_FLAG_THROW);
    EXPECT_TRUE(b.getFlagWord(5) & C::SUB_FLAG_THROWN);
    EXPECT_FALSE(b.getFlagWord(5) & C::SUB_FLAG_THROWING);
    EXPECT_EQ(b.mThrowAction, 301);
    EXPECT_EQ(b.mThrowPartner, a.getId());
    EXPECT_EQ(c.getFlagWord(5), 0u);
    // The refused second request is gone too and is not tried again next frame.
    EXPECT_TRUE(mThrow.mRequests.empty());

    // Refusals: a thrower already throwing, a thrown one already thrown, a dead thrown one
    // (unless ThrowF bit 9), and a dead thrower takes a damage request instead.
    tCharacter& d = boar(2);
    tCharacter& e = boar(2);
    e.setFlag(0, C::CHR_FLAG_DEAD);
    cChrThrowManager::THROW_REQUEST_T dead = first;
    dead.mThrowerId = d.getId();
    dead.mThrownId = e.getId();
    mThrow.request(dead);
    mThrow.update();
    EXPECT_FALSE(d.getFlagWord(5) & C::SUB_FLAG_THROWING);
    // The same request can be sent again because the refusal left no mark on either character.
    dead.ThrowF = cChrThrowManager::THROW_REQUEST_T::THROW_F_ALLOW_DEAD;
    mThrow.request(dead);
    mThrow.update();
    EXPECT_TRUE(d.getFlagWord(5) & C::SUB_FLAG_THROWING);
    EXPECT_TRUE(e.getFlagWord(5) & C::SUB_FLAG_THROWN);

    tCharacter& f = boar(2);
    tCharacter& g = boar(2);
    // Now the thrower is the dead one. It gets the damage request itself, and the character it
    // meant to throw stays untouched.
    f.setFlag(0, C::CHR_FLAG_DEAD);
    cChrThrowManager::THROW_REQUEST_T fromDead = first;
    fromDead.mThrowerId = f.getId();
    fromDead.mThrownId = g.getId();
    mThrow.request(fromDead);
    mThrow.update();
    EXPECT_TRUE(f.getFlagWord(2) & C::STATE_FLAG_DAMAGE);
    EXPECT_FALSE(g.getFlagWord(5) & C::SUB_FLAG_THROWN);
}
