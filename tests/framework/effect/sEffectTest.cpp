/*
 * Plays effects through the manager frame by frame and checks what becomes of their groups and
 * elements. A spawn lists a group with the manager and puts its elements on task list 11. Ending
 * or fading the group only marks it; the group is deleted at a later housekeeping and its elements
 * by the scheduler, so most tests run frames between an action and its check. Some tests build a
 * group on the stack and put elements straight into it, to watch a call without the manager. The
 * colour test at the end needs neither.
 */
#include "effect/sEffect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EffectTestSupport.h"
#include "graphics/sRenderer.h"
#include "math/cAttachment.h"

namespace {

using yoha::test::EffectFixture;
using yoha::test::EftElementDesc;
using yoha::test::makeEffect;

using EffectGroups = EffectFixture;

// Not bound to an owner and without rotation. The z of 3 is what the first spawn test reads back
// from the group's attachment.
const Vx::cAttachmentRot kHere(Vx::Vec3(1.0f, 2.0f, 3.0f), Vx::Vec3());

// An element made straight into a group, counting what the group asks of it.
class tProbe : public Vx::tEftBase {
public:
    // The base constructor enters the element in the group's list, so the tests that build a probe
    // never add it by hand.
    tProbe(const Vx::EFT_ELEMENT_T* param, Vx::cEftGroup* group, bool keepServing = false)
        : tEftBase(param, group), mbKeepServing(keepServing) {}
    // Returning true tells the group that the element goes on serving others, and the group then
    // drops it from its list. In that case the base version is not called, so the element's own
    // state does not change.
    bool endNow(Vx::cEftGroup* group) override {
        ++mEndNow;
        return mbKeepServing || tEftBase::endNow(group);
    }
    void fadeOut() override {
        ++mFadeOut;
        tEftBase::fadeOut();
    }
    // Counts only and leaves out the base version, so a detach changes nothing in the probe
    // itself.
    void toWorld() override { ++mToWorld; }

    // Fixed at construction; decides what endNow answers.
    bool mbKeepServing;
    int mEndNow = 0;
    int mFadeOut = 0;
    int mToWorld = 0;
};

// The four numbers checked first are all different, so two settings stored in each other's fields
// would fail here.
TEST_F(EffectGroups, StartUpSettingsFillTheFieldsInOrder) {
    EXPECT_EQ(mEffect->mTaskList, 11);
    EXPECT_EQ(mEffect->mDrawLayer, 4);
    EXPECT_EQ(mEffect->mDefaultPriority, 0);
    EXPECT_EQ(mEffect->mPriorityOffset, 0x1040);
    EXPECT_FLOAT_EQ(mEffect->getTimeScale(), 1.0f);
    EXPECT_EQ(mEffect->writeFile, &Vx::sEffect::defaultWriteFile);
    // Tool mode makes no GPU objects.
    EXPECT_EQ(mEffect->getFormatA(), nullptr);
    EXPECT_EQ(mEffect->getIndexBuffer(3), nullptr);
    EXPECT_EQ(mEffect->getConstantBuffer(1), nullptr);
}

// The two good spawns come first, so every refusal after them can be checked against a group count
// of 2.
TEST_F(EffectGroups, SpawnGivesIdsFromOneAndRefusesWhatCannotPlay) {
    const auto effect = makeEffect({{}, {}});
    Vx::cEftGroup* first = mEffect->spawn(effect.get(), kHere);
    // An assert rather than an expect: a null group would be dereferenced in the next lines.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mId, 1u);
    EXPECT_EQ(first->getElementCount(), 2u);
    EXPECT_EQ(first->mAttachment.getPosition().z, 3.0f);
    Vx::cEftGroup* second = mEffect->spawn(effect.get(), kHere);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mId, 2u);
    // The element tasks go to the manager's task list.
    EXPECT_EQ(first->getElements()[0]->getList(), 11);
    EXPECT_EQ(first->getElements()[0]->getDrawLayer(), 4);

    // The second element carries another bit beside the disabled one, so the manager has to test
    // the bit and not compare the whole flag value.
    const auto disabled = makeEffect({{.flags = Vx::EFT_F_DISABLED}, {.flags = Vx::EFT_F_DISABLED | 0x10}});
    Vx::cEftResChain noHeader;
    struct Refusal {
        const char* name;
        const Vx::cEftResChain* resource;
        uint8_t flags;
    };
    // Each row has one reason to be refused. The first uses the effect that has just spawned
    // twice, so only the manager's flag can be what stops it.
    const Refusal refusals[] = {
        {"SpawningOff", effect.get(), Vx::sEffect::FLAG_NO_SPAWN},
        {"NullResource", nullptr, 0},
        {"NoHeader", &noHeader, 0},
        {"EveryElementDisabled", disabled.get(), 0},
    };
    for (const Refusal& r : refusals) {
        // Set for each row, which also clears the no-spawn flag of the first row before the others
        // run.
        mEffect->mFlags = r.flags;
        EXPECT_EQ(mEffect->spawn(r.resource, kHere), nullptr) << r.name;
        EXPECT_EQ(mEffect->getGroupCount(), 2u) << r.name;
    }
    mEffect->mFlags = 0;
    // Ids are never reused.
    Vx::cEftGroup* third = mEffect->spawn(effect.get(), kHere);
    ASSERT_NE(third, nullptr);
    // Only greater than 2 is asked for, not exactly 3, so the test leaves open whether a refused
    // spawn uses up an id.
    EXPECT_GT(third->mId, 2u);
}

TEST_F(EffectGroups, AnUnknownKindIsLoggedAndTheOthersSpawn) {
    // Unknown kinds stand before and after the particle, so neither position may stop the good
    // element from being made.
    const auto effect = makeEffect({{.kind = 14}, {.kind = Vx::EFT_KIND_PARTICLE}, {.kind = 0}});
    Vx::cEftGroup* group = mEffect->spawn(effect.get(), kHere);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->getElementCount(), 1u);
    EXPECT_EQ(group->getElements()[0]->getKind(), Vx::EFT_KIND_PARTICLE);
    const std::string text = log();
    EXPECT_NE(text.find("sEffect::spawn: エフェクト種不正 14"), std::string::npos) << text;
    EXPECT_NE(text.find("sEffect::spawn: エフェクト種不正 0"), std::string::npos) << text;

    const auto onlyUnknown = makeEffect({{.kind = 20}});
    // With no element left to make, the spawn is refused as a whole, and the count of 1 below is
    // still the group from above.
    EXPECT_EQ(mEffect->spawn(onlyUnknown.get(), kHere), nullptr);
    EXPECT_EQ(mEffect->getGroupCount(), 1u);
}

// hasGroup answers as findGroup without the lock: through a slot two live ids share, after the
// slot's holder is deleted, and after a later id takes the slot over.
TEST_F(EffectGroups, HasGroupFollowsFindGroupThroughSharedAndReusedSlots) {
    // A life of -1 never runs out, so in this test a group goes only when it is killed.
    const auto effect = makeEffect({{.life = -1}});
    constexpr uint32_t kSlots = Vx::sEffect::kIdSlotCount;
    std::vector<uint32_t> seen;
    // Remembers each id it hands back, so that agrees can later ask about dead ids as well as live
    // ones.
    const auto spawn = [&] {
        const uint32_t id = mEffect->spawn(effect.get(), kHere)->mId;
        seen.push_back(id);
        return id;
    };
    // Spawns and deletes groups until the next spawn's id shares the slot of the given one.
    const auto spawnIntoSlotOf = [&](uint32_t id) {
        // Works only when the given id is the last one handed out, because it counts on the ids
        // that follow being consecutive. From id 1 the fillers take 2 up to kSlots, and the spawn
        // after the loop gets 1 + kSlots, which has the same remainder.
        for (uint32_t filler = id + 1; filler % kSlots != id % kSlots; ++filler) {
            mEffect->killGroup(mEffect->spawn(effect.get(), kHere)->mId);
            // A frame at every 64th id lets the housekeeping delete the killed fillers, so they
            // don't pile up over the whole loop.
            if (filler % 64 == 0) frame();
        }
        // Clears the last fillers before the id that counts is spawned.
        frame();
        const uint32_t next = spawn();
        EXPECT_EQ(next % kSlots, id % kSlots);
        return next;
    };
    const auto agrees = [&](const char* when) {
        SCOPED_TRACE(when);
        // 0 is not a valid id: the first group gets 1.
        EXPECT_FALSE(mEffect->hasGroup(0));
        for (const uint32_t id : seen) {
            EXPECT_EQ(mEffect->hasGroup(id), mEffect->findGroup(id) != nullptr) << id;
            // A multiple of kSlots keeps the slot the same. The test gets only about two rounds
            // past its first id, so eight rounds ahead is beyond every id in use, and an answer
            // that looked at the slot without comparing the id would wrongly be true.
            EXPECT_FALSE(mEffect->hasGroup(id + 8 * kSlots)) << "an id not handed out yet, in the slot of " << id;
        }
    };

    const uint32_t a = spawn();
    const uint32_t b = spawnIntoSlotOf(a);
    EXPECT_TRUE(mEffect->hasGroup(a));
    EXPECT_TRUE(mEffect->hasGroup(b));
    agrees("two live ids in one slot");
    // The older of the two ids goes while the younger, in the same slot, lives on and must still
    // be found.
    mEffect->killGroup(a);
    EXPECT_TRUE(mEffect->hasGroup(a)) << "killed, still listed until the housekeeping";
    frame();
    EXPECT_FALSE(mEffect->hasGroup(a));
    EXPECT_TRUE(mEffect->hasGroup(b));
    agrees("the slot's holder deleted");
    // b is the last id handed out at this point, as spawnIntoSlotOf requires.
    const uint32_t c = spawnIntoSlotOf(b);
    EXPECT_TRUE(mEffect->hasGroup(c));
    agrees("a later id took the slot over");
    // Now the reverse order of age is covered as well: b goes while the newer c keeps the shared
    // slot.
    mEffect->killGroup(b);
    frame();
    EXPECT_FALSE(mEffect->hasGroup(b));
    EXPECT_TRUE(mEffect->hasGroup(c));
    agrees("the id held elsewhere deleted");
    mEffect->killAll();
    frame();
    EXPECT_FALSE(mEffect->hasGroup(c));
    agrees("all deleted");
}

// Three groups are made so that the one killed has a neighbour on each side in the manager's list.
// Removing it must not make a lookup of the others return the wrong group.
TEST_F(EffectGroups, FindGroupKillGroupAndKillAll) {
    const auto effect = makeEffect({{.life = -1}});
    const uint32_t a = mEffect->spawn(effect.get(), kHere)->mId;
    const uint32_t b = mEffect->spawn(effect.get(), kHere)->mId;
    const uint32_t c = mEffect->spawn(effect.get(), kHere)->mId;
    EXPECT_EQ(mEffect->findGroup(0), nullptr);
    EXPECT_EQ(mEffect->findGroup(b)->mId, b);
    mEffect->killGroup(b);
    mEffect->killGroup(0);     // names no group
    mEffect->killGroup(9999);  // names no group
    // A kill marks the group but leaves it in the list, so the pointer can still be used until the
    // next frame.
    EXPECT_TRUE(mEffect->findGroup(b)->isKilled());
    frame();
    EXPECT_EQ(mEffect->findGroup(b), nullptr);  // deleted at the next housekeeping
    // The groups either side of the one gone are still found as themselves, and so is a new one.
    EXPECT_EQ(mEffect->findGroup(a)->mId, a);
    EXPECT_EQ(mEffect->findGroup(c)->mId, c);
    const uint32_t d = mEffect->spawn(effect.get(), kHere)->mId;
    EXPECT_EQ(mEffect->findGroup(d)->mId, d);
    EXPECT_EQ(mEffect->findGroup(c)->mId, c);
    // The id is gone by now. Killing or fading it must do nothing, and above all must not touch a
    // group that has moved into its place.
    mEffect->killGroup(b);
    mEffect->fadeOutGroup(b, true);
    EXPECT_NE(mEffect->findGroup(a), nullptr);
    mEffect->killAll();
    frame();
    EXPECT_EQ(mEffect->findGroup(a), nullptr);
    EXPECT_EQ(mEffect->findGroup(c), nullptr);
    // d was never looked up again, but the count of 0 shows that killAll reached it too.
    EXPECT_EQ(mEffect->getGroupCount(), 0u);
    // The killed elements end and the scheduler deletes them.
    frames(2);
    EXPECT_TRUE(mTasks->getList(11).empty());
}

// Uses a group of its own outside the manager, so no housekeeping or scheduler changes the state
// between the two kills.
TEST_F(EffectGroups, KillTwiceActsOnce) {
    const auto effect = makeEffect({{}, {}});
    Vx::EFT_GROUP_T header;
    header.setDefaults();
    // Declared before the elements, so it is destroyed after them and their pointer to it stays
    // good for their whole life.
    Vx::cEftGroup group(7, header, kHere);
    const auto& records = effect->getRecords();
    tProbe ending(records[0].get(), &group);
    tProbe serving(records[1].get(), &group, true);
    group.kill();
    group.kill();
    EXPECT_TRUE(group.isKilled());
    // One call each: the second kill finds the group already killed and does not ask its elements
    // again.
    EXPECT_EQ(ending.mEndNow, 1);
    EXPECT_EQ(serving.mEndNow, 1);
    EXPECT_EQ(ending.getState(), Vx::Task::STATE_DYING);
    // Still new, because the probe answered true without passing the call on to the base class.
    EXPECT_EQ(serving.getState(), Vx::Task::STATE_NEW);
    // An element that keeps serving other groups leaves this one's list at once.
    EXPECT_EQ(group.getElements(), std::vector<Vx::tEftBase*>{&ending});
}

TEST_F(EffectGroups, FadeOutEndsWaitingElementsUnseenAndFadesRunningOnes) {
    // The first element is still counting down its 30 frames when the fade is asked for; the
    // second has no fade-in and is in its loop by then.
    const auto effect = makeEffect({{.delay = 30, .fadeIn = 0, .life = 10, .fadeOut = 4}, {.fadeIn = 0, .life = 10, .fadeOut = 4}});
    Vx::cEftGroup* group = mEffect->spawn(effect.get(), kHere);
    // A copy, since the group's own list gets shorter as elements are deleted.
    const std::vector<Vx::tEftBase*> elements = group->getElements();
    frames(3);
    EXPECT_EQ(elements[0]->getPhase(), Vx::tEftBase::PHASE_WAIT);
    EXPECT_EQ(elements[0]->getUpdateCount(), 0);
    EXPECT_EQ(elements[1]->getPhase(), Vx::tEftBase::PHASE_LOOP);
    mEffect->fadeOutGroup(group->mId, false);
    // Both phases change inside the call itself, before another frame has run.
    EXPECT_EQ(elements[0]->getPhase(), Vx::tEftBase::PHASE_END);
    EXPECT_EQ(elements[1]->getPhase(), Vx::tEftBase::PHASE_FADE);
    frame();
    // The waiting element ends without ever having run an update (so it never drew).
    EXPECT_EQ(elements[0]->getUpdateCount(), 0);
    EXPECT_EQ(elements[0]->getState(), Vx::Task::STATE_DYING);
    // The fading one starts its fade at full strength and lasts its fade length.
    EXPECT_EQ(group->getElementCount(), 2u);
    // One of four fade frames has passed, so the rate is 1 - 1/4. The next three frames give 0.5,
    // 0.25 and the end.
    EXPECT_NEAR(elements[1]->getPhaseRate(), 0.75f, 1e-5f);
    frames(3);
    EXPECT_EQ(group->getElementCount(), 1u);
    frame();
    EXPECT_EQ(mEffect->getGroupCount(), 1u);  // still listed: its last element went in this frame's phase A
    frames(2);
    EXPECT_EQ(mEffect->getGroupCount(), 0u);
}

// An unbound group keeps its place, a bound one is frozen where its owner stands at that moment,
// and a killed one is cleared to zero. In every case the callbacks go as well.
TEST_F(EffectGroups, DetachKeepsFreezesOrClearsTheAttachment) {
    const auto effect = makeEffect({{}});
    Vx::EFT_GROUP_T header;
    header.setDefaults();
    Vx::Matrix owner;
    owner.r3 = Vx::Vec4(10.0f, 20.0f, 30.0f, 1.0f);
    struct Case {
        const char* name;
        Vx::cAttachmentRot attachment;
        bool killed;
        Vx::Vec3 position;
        bool bound;
    };
    // The bound rows hold a pointer to the owner, not its position. The offset of 1 in y on the
    // owner's 20 gives the expected 21.
    const Case cases[] = {
        {"Unbound", Vx::cAttachmentRot(Vx::Vec3(1, 2, 3), Vx::Vec3(0, 45, 0)), false, Vx::Vec3(1, 2, 3), false},
        {"Bound", Vx::cAttachmentRot(&owner, Vx::Vec3(0, 1, 0), Vx::Vec3()), false, Vx::Vec3(10, 21, 30), false},
        {"Killed", Vx::cAttachmentRot(&owner, Vx::Vec3(0, 1, 0), Vx::Vec3(0, 45, 0)), true, Vx::Vec3(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vx::cEftGroup group(1, header, c.attachment);
        tProbe element(effect->getRecords()[0].get(), &group);
        int frames = 0;
        // Set only so that there is something for detach to clear; no frame runs here.
        group.onFrame = [&frames](Vx::cEftGroup*) { ++frames; };
        group.mOnFrameOwner = 5;
        group.onElementUpdate = [](Vx::tEftBase*) {};
        if (c.killed) group.kill();
        group.detach();
        // This holds for the killed row too: an element that ends normally stays in the group's
        // list after the kill, so detach still reaches it.
        EXPECT_EQ(element.mToWorld, 1);
        // An attachment still following its owner would now read 51 in y instead of 21.
        owner.r3 = Vx::Vec4(50.0f, 50.0f, 50.0f, 1.0f);  // the owner moves on
        const Vx::Vec3 at = group.mAttachment.getPosition();
        EXPECT_FLOAT_EQ(at.x, c.position.x);
        EXPECT_FLOAT_EQ(at.y, c.position.y);
        EXPECT_FLOAT_EQ(at.z, c.position.z);
        EXPECT_EQ(group.mAttachment.hasTarget(), c.bound);
        EXPECT_FLOAT_EQ(group.mAttachment.mRotation.y, c.killed ? 0.0f : c.attachment.mRotation.y);
        EXPECT_FALSE(group.onFrame);
        EXPECT_FALSE(group.onElementUpdate);
        EXPECT_EQ(group.mOnFrameOwner, 0u);
        // Put back for the next row, which follows the same matrix.
        owner.r3 = Vx::Vec4(10.0f, 20.0f, 30.0f, 1.0f);
    }
}

// Calls updateGroups directly rather than through a frame, so the paused and running forms can be
// compared with nothing else happening in between.
TEST_F(EffectGroups, HousekeepingDeletesEndedGroupsAndCallsOnFrameForTheLiveOnes) {
    const auto effect = makeEffect({{.life = -1}});
    Vx::cEftGroup* live = mEffect->spawn(effect.get(), kHere);
    Vx::cEftGroup* killed = mEffect->spawn(effect.get(), kHere);
    // Read before the housekeeping, which deletes the group and leaves the pointer dangling.
    const uint32_t killedId = killed->mId;
    std::vector<uint32_t> calls;
    auto record = [&calls](Vx::cEftGroup* group) { calls.push_back(group->mId); };
    live->onFrame = record;
    killed->onFrame = record;
    // Bits left from an earlier frame. The housekeeping clears them, so a request lasts for one
    // frame unless it is made again.
    live->mRequest = Vx::cEftGroup::REQUEST_HIDE | Vx::cEftGroup::REQUEST_SKIP_UPDATE;
    killed->kill();
    mEffect->mDrawnParticleCount = 12;
    // Being paused keeps only the particle count. Killed groups are still deleted, requests
    // cleared and onFrame called.
    mEffect->updateGroups(true);
    EXPECT_EQ(mEffect->mDrawnParticleCount, 12u);  // paused: the count stands
    EXPECT_EQ(mEffect->findGroup(killedId), nullptr);
    EXPECT_EQ(live->mRequest, 0u);
    EXPECT_EQ(calls, std::vector<uint32_t>{live->mId});
    mEffect->updateGroups(false);
    EXPECT_EQ(mEffect->mDrawnParticleCount, 0u);
    // One call for each of the two runs, both for the live group; the killed one never got any.
    EXPECT_EQ(calls.size(), 2u);
}

// Group bits act on every element, while the element callback can pick out a single one. Each part
// clears the callback of the part before it, so that only one source of requests is active.
TEST_F(EffectGroups, RequestBitsFromOnFrameAndTheElementCallback) {
    const auto effect = makeEffect({{.life = -1}, {.life = -1}});
    Vx::cEftGroup* group = mEffect->spawn(effect.get(), kHere);
    // The id and the element pointers are taken now because the group is deleted before the end of
    // the test.
    const uint32_t id = group->mId;
    const std::vector<Vx::tEftBase*> elements = group->getElements();
    frames(2);
    // Skip: no time passes for the elements of this group this frame.
    group->onFrame = [](Vx::cEftGroup* g) { g->mRequest = Vx::cEftGroup::REQUEST_SKIP_UPDATE; };
    const float before = elements[0]->getTotalTime();
    frame();
    EXPECT_FLOAT_EQ(elements[0]->getTotalTime(), before);
    // The element callback sets one element's own bits: only it hides.
    group->onFrame = nullptr;
    group->onElementUpdate = [&elements](Vx::tEftBase* e) {
        if (e == elements[1]) e->setRequest(Vx::tEftBase::REQUEST_HIDE);
    };
    frame();
    EXPECT_EQ(elements[0]->getRequest(), 0u);
    EXPECT_EQ(elements[1]->getRequest(), Vx::tEftBase::REQUEST_HIDE);
    EXPECT_TRUE(elements[0]->isVisible());
    EXPECT_FALSE(elements[1]->isVisible());
    // End now, set by onFrame: every element ends in that frame.
    group->onElementUpdate = nullptr;
    // Works because onFrame runs ahead of the elements in the same frame: the bit it sets is
    // already there when they update.
    group->onFrame = [](Vx::cEftGroup* g) { g->mRequest |= Vx::cEftGroup::REQUEST_END; };
    frame();
    for (const Vx::tEftBase* e : elements) EXPECT_EQ(e->getState(), Vx::Task::STATE_DYING);
    // From here on the pointers in elements must not be used.
    frames(2);  // the scheduler deletes them; the group is empty now
    frame();
    EXPECT_EQ(mEffect->findGroup(id), nullptr);
}

// The phase numbers are 0 waiting, 1 fading in, 2 looping, 3 fading out and 4 ended.
TEST_F(EffectGroups, ElementsRunTheirPhasesAndTheGroupLeavesAfterTheLast) {
    const auto effect = makeEffect({{.delay = 2, .fadeIn = 2, .life = 3, .fadeOut = 2}});
    Vx::cEftGroup* group = mEffect->spawn(effect.get(), kHere);
    const uint32_t id = group->mId;
    const Vx::tEftBase* element = group->getElements()[0];
    std::vector<int> phases;
    std::vector<float> rates;
    for (int i = 0; i < 9; ++i) {
        frame();
        phases.push_back(element->getPhase());
        rates.push_back(element->getPhaseRate());
    }
    // The countdown of 2 reaches 0 in the second frame, which already runs; then 2 + 3 + 2
    // frames of phases, the fade starting at full strength.
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 2, 2, 2, 3, 3, 4, 4}));
    // The first of two fade-in frames gives 1/2. The second already reaches full strength and
    // counts as looping, which is why phase 1 shows up only once in the list.
    EXPECT_FLOAT_EQ(rates[1], 0.5f);
    // A fade reached by the end of life shows 1 in its first frame, then 0.5, then ends. One asked
    // for by fadeOut has already lost its first share after one frame.
    EXPECT_FLOAT_EQ(rates[5], 1.0f);
    EXPECT_FLOAT_EQ(rates[6], 0.5f);
    EXPECT_GE(element->getState(), Vx::Task::STATE_DYING);
    frame();  // deleted in phase A; the group sees no element at the next housekeeping
    EXPECT_EQ(mEffect->getGroupCount(), 1u);
    frame();
    EXPECT_EQ(mEffect->findGroup(id), nullptr);
}

// The manager's time scale and the group's are multiplied: 0.5 * 0.5 = 0.25. A group scale of 0
// stops time and also hides the element.
TEST_F(EffectGroups, DeltaTimeAndHiding) {
    const auto effect = makeEffect({{.life = -1}});
    Vx::cEftGroup* group = mEffect->spawn(effect.get(), kHere);
    Vx::tEftBase* element = group->getElements()[0];
    mEffect->setTimeScale(0.5f);
    group->mTimeScale = 0.5f;
    EXPECT_FLOAT_EQ(element->getDeltaTime(), 0.25f);
    group->mTimeScale = 0.0f;
    EXPECT_TRUE(element->isHidden());
    mEffect->setTimeScale(1.0f);
    group->mTimeScale = 1.0f;
    EXPECT_FALSE(element->isHidden());

    // Visibility: manager hide bits, the group's hidden flag, the visibility hook.
    EXPECT_TRUE(element->isVisible());
    mEffect->mFlags = Vx::sEffect::FLAG_HIDE_B;
    EXPECT_FALSE(element->isVisible());
    mEffect->mFlags = 0;
    group->mbHidden = true;
    EXPECT_FALSE(element->isVisible());
    group->mbHidden = false;
    // The hook has the last word here: flags and hidden state are all clear, and its false alone
    // hides the element.
    mEffect->isElementVisible = [](const Vx::tEftBase*) { return false; };
    EXPECT_FALSE(element->isVisible());
    mEffect->isElementVisible = nullptr;
}

// The draw list belongs to layer 4, the layer the manager gives to its elements.
TEST_F(EffectGroups, DrawAddsOneEntryOnceTheElementRan) {
    Vx::sRenderer renderer;
    const auto effect = makeEffect({{.delay = 2, .life = -1}, {.life = -1}});
    Vx::EFT_ELEMENT_T& second = *effect->getRecords()[1];
    // Set before the spawn, so the element is made with this priority.
    second.mPri = 5;
    Vx::cEftGroup* group = mEffect->spawn(effect.get(), kHere);
    group->mHeader.mCameraF = 0x6;
    Vx::cDrawList& list = renderer.getDrawList(4);
    frame();
    mTasks->draw();
    // The delayed element has not run yet: only the other one draws.
    ASSERT_EQ(list.getCount(), 1u);
    EXPECT_EQ(list.getEntry(0).mpObject, group->getElements()[1]);
    // Dividing by 2048 drops the low 11 bits of the key and leaves the priority: the manager's
    // offset 0x1040 plus the element's own 5.
    EXPECT_EQ(list.getEntry(0).mKey / 2048, 0x1040u + 5u);
    EXPECT_EQ(list.getEntry(0).mCameraMask, 0x6u);
    EXPECT_EQ(list.getEntry(0).mpCallback, &Vx::tEftBase::drawCallback);
    // Nothing in the test empties the list between draws, so the old entry would be counted again.
    list.clear();
    // The manager's current-camera flag draws for the current camera only (no camera: bit 0).
    mEffect->mFlags = Vx::sEffect::FLAG_CURRENT_CAMERA;
    frame();
    mTasks->draw();
    // The delay of 2 ran out in this frame, so both elements draw. Their mask is 1 although the
    // group's header still says 6.
    EXPECT_EQ(list.getCount(), 2u);
    EXPECT_EQ(list.getEntry(0).mCameraMask, 1u);
    list.clear();
    mEffect->mFlags = 0;
}

// Yaw is measured from +Z, so +X is 90 and -Z is 180. Upward is a negative pitch.
TEST_F(EffectGroups, SpawnTowardTurnsTheEffectToTheDirection) {
    const auto effect = makeEffect({{}});
    struct Case {
        Vx::Vec3 direction;
        float pitch;
        float yaw;
    };
    // Straight up and straight down have no horizontal part to take a yaw from; the expected
    // result there is 90, not 0.
    const Case cases[] = {
        {Vx::Vec3(1, 0, 0), 0.0f, 90.0f},
        {Vx::Vec3(0, 1, 0), -90.0f, 90.0f},
        {Vx::Vec3(0, 0, -1), 0.0f, 180.0f},
        {Vx::Vec3(0, -1, 0), 90.0f, 90.0f},
    };
    for (const Case& c : cases) {
        Vx::cEftGroup* group =
            mEffect->spawnToward(effect.get(), Vx::cAttachment(Vx::Vec3(4, 5, 6)), c.direction);
        ASSERT_NE(group, nullptr);
        EXPECT_NEAR(group->mAttachment.mRotation.x, c.pitch, 1e-4f);
        EXPECT_NEAR(group->mAttachment.mRotation.y, c.yaw, 1e-4f);
        EXPECT_FLOAT_EQ(group->mAttachment.mRotation.z, 0.0f);
        // The position is carried over from the attachment unchanged; only the rotation comes from
        // the direction.
        EXPECT_FLOAT_EQ(group->mAttachment.getPosition().y, 5.0f);
    }
}

// Hue is stored in one byte, so 120 degrees is 85, 240 is 170 and 300 is 213.
TEST(EftColour, HsvAndBack) {
    struct Case {
        Vx::Color rgb;
        uint8_t v, s, h;
    };
    // Grey has no hue and black has no saturation either; both must come out as 0 instead of
    // dividing by a zero range. The alpha of 7 has to pass through untouched.
    const Case cases[] = {
        {Vx::Color(255, 0, 0, 7), 255, 255, 0},
        {Vx::Color(0, 0, 255, 7), 255, 255, 170},
        {Vx::Color(0, 255, 0, 7), 255, 255, 85},
        {Vx::Color(255, 0, 255, 7), 255, 255, 213},  // magenta: hue 300
        {Vx::Color(128, 128, 128, 7), 128, 0, 0},
        {Vx::Color(0, 0, 0, 7), 0, 0, 0},
    };
    for (const Case& c : cases) {
        const Vx::Color hsv = Vx::rgbToHsv(c.rgb);
        // In memory V, S, H, A: the places of blue, green, red and alpha.
        EXPECT_EQ(hsv.b(), c.v) << std::hex << c.rgb.value;
        EXPECT_EQ(hsv.g(), c.s) << std::hex << c.rgb.value;
        EXPECT_EQ(hsv.r(), c.h) << std::hex << c.rgb.value;
        EXPECT_EQ(hsv.a(), 7);
    }
    // No saturation is grey whatever the hue; full saturation at hue 0 is red.
    EXPECT_EQ(Vx::hsvToRgb(Vx::Color(123, 0, 255, 9)).value, 0x09FFFFFFu);
    // The arguments are in red, green, blue order, which here means hue, saturation, value.
    EXPECT_EQ(Vx::hsvToRgb(Vx::Color(0, 255, 255, 9)).value, 0x09FF0000u);
    // Blue there and back lands within the hue bytes' rounding.
    const Vx::Color blue = Vx::hsvToRgb(Vx::rgbToHsv(Vx::Color(0, 0, 255, 255)));
    // The hue byte cannot hold every angle exactly, so a little red may come back. Blue is the
    // largest channel and equals the value, so it must be exact.
    EXPECT_LE(blue.r(), 8);
    EXPECT_EQ(blue.b(), 255);
}

}  // namespace
