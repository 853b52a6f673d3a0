/*
 * Assembles small command scripts, gives them to a character and feeds buttons frame by frame to
 * see which request the combo or special command holds. build() turns text into the script and its
 * tables, and frame() runs input before the two commands, so a line sees the buttons of its own
 * frame. A line passes as many commands as it can, waits at one that is not met yet, and goes back
 * to its start when one fails. Requests then stay pending until tryAccept() takes them, subject to
 * the limits that follow them in the line. The final test runs the same path under the scheduler.
 */
#include "character/cChrCmdCombo.h"

#include <gtest/gtest.h>

#include "BarePlayer.h"
#include "CharacterWorld.h"
#include "character/cChrAi.h"
#include "character/cChrInput.h"
#include "character/cChrStatus.h"
#include "character/tPlayer.h"
#include "heroine/cloth/cChrRizavodi.h"
#include "heroine/cloth/tRizavodi.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "script/CmdLineAsm.h"
#include "script/VxsAssembler.h"
#include "system/Hash.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "file/cResourceCsv.h"

namespace yoha::test {
namespace {

namespace cl = tools::cmdline;

constexpr uint32_t kAttackW = 1u << 6;
// A command that never passes: the line parks there.
const std::string kPark = cl::waitInput(-1, 0, 0, 0, 1);

// A player with a cloth of its own, as the action heroine carries hers.
class ClothPlayer : public BarePlayer<tPlayer> {
public:
    // The cloth is given the player it belongs to. Both getters return its address, which is how
    // op 22 finds a cloth to ask.
    ClothPlayer() : mCloth(*this) {}
    const cChrRizavodi* getRizavodi() const override { return &mCloth; }
    cChrRizavodi* getRizavodi() override { return &mCloth; }
    cChrRizavodi mCloth;
};

class CommandLineTest : public CharacterWorld {
protected:
    void SetUp() override {
        CharacterWorld::SetUp();
        mGame->setState(Vx::iProcess::STATE_RUNNING);
    }
    template <class T = tCharacter>
    T& make() {
        // release() hands the character to the team, so the reference stays usable after the local
        // pointer is gone. Joining task list 2 lets updateFrame() reach it.
        auto character = std::make_unique<T>();
        T& ref = *character;
        mCharacters->getTeam(0).add(character.release());
        mTasks->add(&ref, 2);
        return ref;
    }
    // The character's script from the text; its "combo" and "spatk" labels, when present,
    // are the tables.
    static tools::VxsAsmResult build(tCharacter& character, const std::string& body) {
        tools::VxsAsmResult result = tools::assembleVxs(cl::script(body));
        EXPECT_TRUE(result.ok()) << result.errorText();
        character.mScript = std::make_unique<tScriptCmd>(result.mImage, "Lines", nullptr);
        // The tables point into the script's own image, not into the assembler's result, so they
        // are good for as long as mScript is kept. A second build replaces script, tables and
        // lines together.
        const uint8_t* image = character.mScript->getImage();
        character.mComboTable = result.mLabels.count("combo") ? image + result.label("combo") : nullptr;
        character.mSpatkTable = result.mLabels.count("spatk") ? image + result.label("spatk") : nullptr;
        character.buildCommandLines(*character.mScript);
        return result;
    }
    // One frame of input and both commands with the buttons through slot 1.
    static void frame(tCharacter& character, uint32_t buttons = 0) {
        // With no buttons nothing is pressed, which reads as released in this frame. The
        // character's own update is not run here, so mAction and mActionTime stay as the test sets
        // them.
        if (buttons) character.mInput->press(1, buttons);
        character.setFrameDelta(1.0f);
        character.mInput->readInput();
        character.mInput->update();
        character.mCmdCombo->update();
        character.mCmdSpatk->update();
    }
    // A combo table of one line at "code".
    static std::string comboLine(const std::string& commands, uint8_t level = 0xFF) {
        return "combo:\n" + cl::entry("code", level) + cl::tableEnd() + "code:\n" + commands;
    }
    // Slot 0xFF is for a line tied to no skill, which requests the action it names. With a real
    // slot the action, level, ground and flags come from the skill, as PlayerSkillSlots shows.
    static std::string spatkLine(const std::string& commands, uint8_t level = 0xFF, uint8_t ground = 0,
                                 uint8_t state = 0, uint8_t slot = 0xFF, uint32_t flags = 0) {
        return "spatk:\n" + cl::entry("code", level, ground, state, slot, flags) + cl::tableEnd() + "code:\n" +
               commands;
    }
    void setEventFlags(const std::vector<std::string>& rows) {
        // Made on first need and shared with heroine(), so a test may call either one first or
        // both.
        if (!mSpec) mSpec = std::make_unique<sSpec>();
        std::string text = "Name,Type,Default,Target,Scenario\r";
        for (const std::string& row : rows) text += row + "\r";
        Vx::cResourceCsv table(text.c_str(), static_cast<uint32_t>(text.size()), Vx::cPath("Param/Game/EventFlag.csv"));
        mSpec->getEvent()->setupEventFlags(table);
    }
    // The heroine's state: WP and skill slots.
    tPlayer& heroine(float wp) {
        if (!mSpec) mSpec = std::make_unique<sSpec>();
        tPlayer& player = make<BarePlayer<tPlayer>>();
        mSpec->getCharacter()->mWp = wp;
        player.mStatus->mWp = std::make_unique<STATUS_WP_T>();
        // The status points at the shared value and holds no copy. A test can therefore change the
        // WP in mSpec later and the player sees it at once, but mSpec has to outlive the player.
        player.mStatus->mWp->mpValue = &mSpec->getCharacter()->mWp;
        return player;
    }
    cSkillAttackDatabase& skill(uint8_t slot, uint8_t cost, uint16_t action) {
        auto entry = std::make_unique<cSkillAttackDatabase>("Skill" + std::to_string(slot), slot);
        entry->mWp = cost;
        entry->mAnmNo = action;
        entry->mSpatkAttr = 0;
        entry->mSpatkOnly = 0;
        entry->mSpatkFlags = CMD_LINE_T::FLAG_CANCEL_ALWAYS;
        // The skill keeps a plain pointer to its entry. Moving the unique_ptr into mSkillEntries
        // afterwards moves only the owner, so the address stays good.
        mSkills.push_back(std::make_unique<cSkillAttack>(entry.get(), 100 + slot));
        mSpec->getCharacter()->mSkillAttacks[slot] = mSkills.back().get();
        mSkillEntries.push_back(std::move(entry));
        return *mSkillEntries.back();
    }
    void TearDown() override {
        // The slots are plain pointers and are emptied before the skills go. Skills go before the
        // entries they point to, and mSpec goes last because the players' status points into it.
        if (mSpec)
            for (auto& slot : mSpec->getCharacter()->mSkillAttacks) slot = nullptr;
        mSkills.clear();
        mSkillEntries.clear();
        CharacterWorld::TearDown();
        mSpec.reset();
    }

    std::unique_ptr<sSpec> mSpec;
    std::vector<std::unique_ptr<cSkillAttackDatabase>> mSkillEntries;
    std::vector<std::unique_ptr<cSkillAttack>> mSkills;
};

TEST_F(CommandLineTest, EveryCommandsLength) {
    // Each command passes and the request after it must be read at the command's end.
    const struct {
        const char* mName;
        std::string mCommand;
    } cases[] = {
        {"1", cl::comboRequest(3)},
        {"2", cl::clearLimits()},
        {"3", cl::waitAction({4, 5, 6})},
        {"4", cl::waitInput(-1, 0, 0, 0, 0)},
        {"5", cl::waitInput(-1, 0, 1, kAttackW, kAttackW, true)},
        {"8", cl::op(8, {0})},
        {"9", cl::op(9, {1, 7, 1})},
        {"11", cl::op(11, {9})},
        {"12", cl::withText(12, "Nope", true, 0)},
        {"13", cl::withText(13, "Whoever")},
        {"14", cl::op(14, {0, 0})},
        {"15", cl::op(15, {1, 1})},
        {"16", cl::op(16, {1, 1})},
        {"17", cl::op(17, {1, 1})},
        {"18", cl::op(18, {1})},
        {"19", cl::op(19, {0})},
        {"20", cl::op(20, {5})},
        {"21", cl::withText(21, "SomeFlag", true, 1)},
        {"22", cl::op(22, {0, 0})},
        {"23", cl::withText(23, "Logged line")},
        {"23 long", cl::withText(23, "A text of several words")},
    };
    for (const auto& c : cases) {
        // A fresh character for each command, so no request or limit is left from the one before.
        // Action 5 suits the commands that ask for it: it is in op 3's list, it equals op 20's
        // operand and it is not the 9 that op 11 rules out.
        tCharacter& character = make();
        character.mAction = 5;
        // If a command's length were wrong, the next read would start in the middle of an operand
        // and 7 would not appear. The parked line at the end keeps the request from being made
        // again.
        build(character, comboLine(c.mCommand + cl::comboRequest(7) + kPark));
        frame(character, kAttackW);
        EXPECT_EQ(character.mCmdCombo->mAction, 7) << "op " << c.mName;
    }
    // Op 0 of a special line is 12 bytes.
    tCharacter& character = make();
    // The second request replaces the first, so 10 shows that it was found right behind those 12
    // bytes.
    build(character, spatkLine(cl::request(9, 30) + cl::request(10, 30) + kPark));
    frame(character);
    EXPECT_EQ(character.mCmdSpatk->mAction, 10);
    // Op 24 fails.
    tCharacter& failing = make();
    // The request behind op 24 is out of reach: the line goes back to its start in the same frame.
    build(failing, comboLine(cl::op(24) + cl::comboRequest(7)));
    frame(failing);
    EXPECT_EQ(failing.mCmdCombo->mAction, -1);
    EXPECT_EQ(failing.mCmdCombo->mLines[0].mPos, failing.mCmdCombo->mLines[0].mStart);
}

TEST_F(CommandLineTest, TextOperandsAndTheirZeroWord) {
    tCharacter& character = make();
    mark();
    const tools::VxsAsmResult result =
        build(character, comboLine(cl::withText(23, "abcd") + cl::comboRequest(7) + kPark));
    // "abcd" fills its word: the terminator takes a whole zero word.
    EXPECT_EQ(result.mImage.size() % 4, 0u);
    // The opcode takes the first 4 bytes of the line, so the text begins behind it.
    const uint8_t* text = character.mScript->getImage() + result.label("code") + 4;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text), 4), "abcd");
    EXPECT_EQ(text[4] | text[5] | text[6] | text[7], 0);
    frame(character);
    EXPECT_EQ(character.mCmdCombo->mAction, 7);
    EXPECT_EQ(countInLog("abcd"), 1u);
}

TEST_F(CommandLineTest, WaitForAnAction) {
    // Count 0 never passes; a listed action passes; the level byte times the action.
    tCharacter& zero = make();
    // Ten frames in a row, because a list without entries must go on waiting and not just miss
    // once.
    zero.mAction = 0;
    build(zero, comboLine(cl::waitAction({}, 0) + cl::comboRequest(7) + kPark));
    for (int f = 0; f < 10; ++f) frame(zero);
    EXPECT_EQ(zero.mCmdCombo->mAction, -1);

    tCharacter& character = make();
    character.mAction = 4;
    // The 4 at the end is the table's level byte. It makes the action list wait until mActionTime
    // reaches 3, so 2 is refused and 3 passes.
    build(character, comboLine(cl::waitAction({5, 6}) + cl::waitInput(-1, 0, 1, kAttackW, kAttackW) +
                                   cl::comboRequest(7) + kPark,
                               4));
    frame(character, kAttackW);
    EXPECT_EQ(character.mCmdCombo->mAction, -1) << "not in a listed action";
    character.mAction = 6;
    character.mActionTime = 2.0f;
    frame(character, kAttackW);
    EXPECT_EQ(character.mCmdCombo->mAction, -1) << "level 4: three frames in the action first";
    character.mActionTime = 3.0f;
    // No button this time: the action list alone must let the line move on, and it then stops at
    // the input wait.
    frame(character);
    EXPECT_NE(character.mCmdCombo->mLines[0].mPos, character.mCmdCombo->mLines[0].mStart) << "past the action wait";
    frame(character, kAttackW);
    EXPECT_EQ(character.mCmdCombo->mAction, 7);
    // The request remembers the table entry of its line and the buttons that completed it.
    EXPECT_EQ(character.mCmdCombo->mpEntry, &character.mCmdCombo->mEntries[0]);
    EXPECT_EQ(character.mCmdCombo->mInput0, kAttackW);
}

TEST_F(CommandLineTest, AWaitingLineFollowsItsMovesAndItsAction) {
    // Two waits in a row: once past the first, only the second's button counts.
    constexpr uint32_t kAttackS = 1u << 7;
    tCharacter& pair = make();
    // The two waits differ only in their button, so a line still standing at the first one would
    // take the second AttackW.
    build(pair, comboLine(cl::waitInput(-1, 0, 1, kAttackW, kAttackW) + cl::waitInput(-1, 0, 1, kAttackS, kAttackS) +
                          cl::comboRequest(7) + kPark));
    frame(pair);
    frame(pair, kAttackW);
    frame(pair);
    frame(pair, kAttackW);
    EXPECT_EQ(pair.mCmdCombo->mAction, -1) << "the first wait's button again";
    frame(pair, kAttackS);
    EXPECT_EQ(pair.mCmdCombo->mAction, 7);

    // A window that runs out starts the line again at its first command.
    tCharacter& window = make();
    // Op 14 passes at once and takes 12 bytes. It is there to tell two states apart: a line
    // waiting for input stands at start + 12, a reset one at start. Without it both would stand at
    // the same place.
    build(window, comboLine(cl::op(14, {0, 0}) + cl::waitInput(2, 1, 1, kAttackW, kAttackW) + cl::comboRequest(7) +
                            kPark));
    const iChrCmd::Line& line = window.mCmdCombo->mLines[0];
    frame(window);
    EXPECT_EQ(line.mPos, line.mStart + 12);
    frame(window);
    EXPECT_EQ(line.mPos, line.mStart) << "reset";
    // After the reset one frame is enough, since op 14, the input wait and the request all pass
    // within it.
    frame(window, kAttackW);
    EXPECT_EQ(window.mCmdCombo->mAction, 7);

    // The action list is asked again whenever the action changes.
    tCharacter& actor = make();
    actor.mAction = 5;
    build(actor, comboLine(cl::waitAction({5}) + cl::waitInput(-1, 0, 1, kAttackW, kAttackW) + cl::comboRequest(7) +
                           kPark));
    frame(actor);
    actor.mAction = 6;
    // check() is asked directly, before an update runs, to show that the changed action alone
    // turns the answer.
    EXPECT_FALSE(actor.mCmdCombo->check(actor.mCmdCombo->mLines[0], actor));
    frame(actor, kAttackW);
    EXPECT_EQ(actor.mCmdCombo->mAction, -1) << "action 6 is not listed";
    actor.mAction = 5;
    EXPECT_TRUE(actor.mCmdCombo->check(actor.mCmdCombo->mLines[0], actor)) << "no list met since the reset";
    // One frame passes the list, the next one brings the button. The line had to start over after
    // action 6.
    frame(actor);
    frame(actor, kAttackW);
    EXPECT_EQ(actor.mCmdCombo->mAction, 7);

    // Back at its start, a line asks its first list again once a later list has answered for
    // another action: the first list's answer is not the later one's.
    tCharacter& relisted = make();
    relisted.mAction = 5;
    build(relisted, comboLine(cl::waitAction({5}) + cl::waitInput(-1, 0, 1, kAttackW, kAttackW) + cl::waitAction({6}) +
                              cl::waitInput(2, 1, 1, kAttackS, kAttackS) + cl::comboRequest(7) + kPark));
    const iChrCmd::Line& relistedLine = relisted.mCmdCombo->mLines[0];
    // In action 5 the first list and AttackW pass, and the line stops at the list that wants 6.
    frame(relisted, kAttackW);
    relisted.mAction = 6;
    frame(relisted);
    frame(relisted);
    EXPECT_EQ(relistedLine.mPos, relistedLine.mStart) << "the second wait's window ran out";
    // Both buttons are down, so only the first list can stop the line. If the yes that the second
    // list gave for action 6 were still used, the line would run on from here.
    frame(relisted, kAttackW | kAttackS);
    EXPECT_EQ(relisted.mCmdCombo->mAction, -1) << "action 6 is not in the first list";
    EXPECT_EQ(relistedLine.mPos, relistedLine.mStart);
    // The same line is then walked through in full, to show that it was held back and not broken.
    relisted.mAction = 5;
    frame(relisted);
    frame(relisted, kAttackW);
    relisted.mAction = 6;
    frame(relisted, kAttackS);
    EXPECT_EQ(relisted.mCmdCombo->mAction, 7);
}

TEST_F(CommandLineTest, InputWaits) {
    // A window of -1 has no end. Input is tested before the window, which is why window 0 with
    // hold 0 passes when the button is down but fails without it. Kind 0 counts held frames and
    // starts again on release: in "hold 10 let go" the count begins anew at frame 4 and reaches
    // ten at frame 13. Kind 1 passes on the first frame whatever the hold says, and kind 2 passes
    // on release.
    const struct {
        const char* mName;
        int16_t mWindow;
        int16_t mHold;
        uint8_t mKind;
        std::vector<uint32_t> mFrames;  // buttons by frame
        int mPassFrame;                 // 0: never; -1: fails on frame 1 (reset)
    } cases[] = {
        {"window -1 waits", -1, 1, 0, std::vector<uint32_t>(30, 0), 0},
        {"window 0 fails", 0, 1, 0, {0}, -1},
        {"window 0, hold 0, with input", 0, 0, 0, {kAttackW}, 1},
        {"window 1 lasts a frame", 1, 1, 0, {0, kAttackW}, 2},
        {"hold 10 held", -1, 10, 0, std::vector<uint32_t>(10, kAttackW), 10},
        {"hold 10 let go", -1, 10, 0, {kAttackW, kAttackW, 0, kAttackW, kAttackW, kAttackW, kAttackW, kAttackW,
                                       kAttackW, kAttackW, kAttackW, kAttackW, kAttackW},
         13},
        {"hold 10 kind 1", -1, 10, 1, {kAttackW}, 1},
        {"released, kind 2", -1, 1, 2, {kAttackW, 0}, 2},
    };
    for (const auto& c : cases) {
        tCharacter& character = make();
        build(character, comboLine(cl::op(14, {0, 0}) + cl::waitInput(c.mWindow, c.mHold, c.mKind, kAttackW, kAttackW) +
                                   cl::comboRequest(7) + kPark));
        const iChrCmd::Line& line = character.mCmdCombo->mLines[0];
        int passed = 0;
        // Stops at the first pass and counts frames from 1, so that 0 can stand for no pass at
        // all.
        for (size_t f = 0; f < c.mFrames.size() && !passed; ++f) {
            frame(character, c.mFrames[f]);
            if (character.mCmdCombo->mAction == 7) passed = static_cast<int>(f) + 1;
        }
        if (c.mPassFrame >= 0) {
            EXPECT_EQ(passed, c.mPassFrame) << c.mName;
            // No pass can mean two things, waiting or reset. The line's position tells them apart.
            if (!passed) {
                EXPECT_EQ(line.mPos, line.mStart + 12) << c.mName << ": waiting at the input";
            }
        } else {
            EXPECT_EQ(passed, 0) << c.mName;
            EXPECT_EQ(line.mPos, line.mStart) << c.mName << ": reset";
        }
    }
}

TEST_F(CommandLineTest, DirectionSteps) {
    // Down, then forward within 10 frames; a second step then wants up.
    const std::string commands = cl::waitInput(-1, 0, 0, 0xF, 0x8) + cl::direction(10) + cl::comboRequest(7) +
                                 cl::direction(10) + cl::comboRequest(8) + kPark;
    tCharacter& character = make();
    // The input wait takes 24 bytes and a direction step 8, which gives the positions 24 and 32
    // checked below.
    build(character, comboLine(commands));
    const iChrCmd::Line& line = character.mCmdCombo->mLines[0];
    frame(character, 0x8);
    frame(character, 0x8);
    EXPECT_EQ(line.mPos, line.mStart + 24) << "at the direction step";
    // A step ends the line's frame even though the request right behind it could pass at once.
    // That makes each of the two requests visible in a frame of its own.
    frame(character, 0x1);
    EXPECT_EQ(line.mPos, line.mStart + 32) << "stepped; the frame ends there";
    EXPECT_EQ(character.mCmdCombo->mAction, -1);
    frame(character, 0x4);
    EXPECT_EQ(character.mCmdCombo->mAction, 7) << "the request, then the next step in the same frame";
    // No button is needed any more: the second step was taken in the frame before and only its
    // request was left.
    frame(character);
    EXPECT_EQ(character.mCmdCombo->mAction, 8);

    // Wrong order: up after down is no step, and the count runs out.
    tCharacter& wrong = make();
    build(wrong, comboLine(commands));
    frame(wrong, 0x8);
    // The frame with down is the first of the ten. Eight more wait at the step, and the next one
    // uses up the count and resets the line.
    for (int f = 0; f < 8; ++f) {
        frame(wrong, 0x4);
        EXPECT_EQ(wrong.mCmdCombo->mLines[0].mPos, wrong.mCmdCombo->mLines[0].mStart + 24) << f;
    }
    frame(wrong, 0x4);
    EXPECT_EQ(wrong.mCmdCombo->mLines[0].mPos, wrong.mCmdCombo->mLines[0].mStart) << "reset";
    EXPECT_EQ(wrong.mCmdCombo->mAction, -1);
    // Forward first is no start either: the line waits for down.
    frame(wrong, 0x1);
    // Held for two frames, in case the first one only moved the line along.
    frame(wrong, 0x1);
    EXPECT_EQ(wrong.mCmdCombo->mAction, -1);
}

TEST_F(CommandLineTest, SpecialRequestHoldTime) {
    for (const uint32_t hold : {0u, 5u}) {
        tCharacter& character = make();
        // Op 24 sends the line back to its start, and without AttackW it can't renew the request,
        // so the frames counted belong to one request.
        build(character, spatkLine(cl::waitInput(-1, 1, 1, kAttackW, kAttackW) + cl::request(9, hold) + cl::op(24)));
        frame(character, kAttackW);
        EXPECT_EQ(character.mCmdSpatk->mAction, 9);
        EXPECT_EQ(character.mCmdSpatk->mHoldTime, static_cast<float>(hold));
        int frames = 1;
        // The cap of 20 keeps a request that is not dropped from hanging the test. The frame that
        // made the request is counted as the first.
        while (character.mCmdSpatk->mAction == 9 && frames < 20) {
            frame(character);
            ++frames;
        }
        EXPECT_EQ(frames, hold == 0 ? 2 : 6) << "hold " << hold << ": gone on the update after it runs out";
    }
}

TEST_F(CommandLineTest, LimitsGuardThePendingRequest) {
    setEventFlags({"LimitFlag,bool,0,1,-"});
    // mSetup puts the character in a state that meets the limit or misses it. The last field asks
    // for a heroine, because the WP limits have nothing to test on other characters.
    const struct {
        const char* mName;
        std::string mLimit;
        std::function<void(tCharacter&, bool pass)> mSetup;
        bool mPlayer;
    } cases[] = {
        {"FlagTst", cl::op(15, {1, tCharacter::ACT_FLAG_ATTACK}),
         [](tCharacter& c, bool pass) { if (pass) c.setFlag(1, tCharacter::ACT_FLAG_ATTACK); }, false},
        {"FlagNTst", cl::op(16, {1, tCharacter::ACT_FLAG_ATTACK}),
         [](tCharacter& c, bool pass) { if (!pass) c.setFlag(1, tCharacter::ACT_FLAG_ATTACK); }, false},
        {"FlagEq", cl::op(17, {7, 3}), [](tCharacter& c, bool pass) { c.setFlag(7, pass ? 3 : 1); }, false},
        {"Wp", cl::op(18, {20}),
         [this](tCharacter&, bool pass) { mSpec->getCharacter()->mWp = pass ? 20.5f : 19.9f; }, true},
        {"WpSkillAttack", cl::op(19, {2}),
         [this](tCharacter&, bool pass) { mSpec->getCharacter()->mWp = pass ? 12.0f : 11.0f; }, true},
        {"AnmNo", cl::op(20, {5}), [](tCharacter& c, bool pass) { c.mAction = pass ? 5 : 6; }, false},
        {"EventFlag", cl::withText(21, "LimitFlag", true, 1),
         [this](tCharacter&, bool pass) { mSpec->getEvent()->setFlagByName("LimitFlag", pass); }, false},
    };
    for (const auto& c : cases) {
        for (const bool pass : {true, false}) {
            // The cast gives both branches the same type, so the conditional yields a reference
            // and not a copy. The heroine starts with 0 WP and mSetup sets the amount later.
            tCharacter& character = c.mPlayer ? static_cast<tCharacter&>(heroine(0.0f)) : make();
            // Slot 2 costs 12, so 12.0 is just enough and 11.0 is not.
            if (c.mPlayer) skill(2, 12, 150);
            // The limit stands behind the request, since it is attached to the one already
            // pending. Level 32 keeps tryAccept(0) from refusing for another reason.
            build(character, spatkLine(cl::request(9, 60) + c.mLimit + kPark, 32));
            frame(character);
            ASSERT_EQ(character.mCmdSpatk->mLimits.size(), 1u) << c.mName;
            // Characters 8 to 11 of the command's text are read as a hexadecimal opcode. This
            // relies on how the cl helpers write the first word and has to change along with them.
            EXPECT_EQ(character.mCmdSpatk->mLimits[0]->mKind, static_cast<uint8_t>(std::stoul(c.mLimit.substr(8, 4), nullptr, 16)))
                << c.mName << ": made by its opcode";
            // Set up only after the request was made: limits are tested when someone asks, not
            // when the line runs.
            c.mSetup(character, pass);
            EXPECT_EQ(character.mCmdSpatk->checkLimits(), pass) << c.mName << " " << pass;
            EXPECT_EQ(character.mCmdSpatk->tryAccept(0), pass) << c.mName << " " << pass;
        }
    }
    // Non-players pass the WP limits.
    tCharacter& other = make();
    EXPECT_TRUE(cChrCmdLimit_Wp(200).test(other));
    EXPECT_TRUE(cChrCmdLimit_WpSkillAttack(0).test(other));
    // The skill limit passes an unlimited gauge; an empty slot never passes.
    tPlayer& player = heroine(0.0f);
    skill(1, 50, 150);
    // 0 WP against a cost of 50.
    EXPECT_FALSE(cChrCmdLimit_WpSkillAttack(1).test(player));
    player.mAbility->mBase.mFlagsB = cChrAbility::FLAG_B_GAUGE_UNLIMITED;
    EXPECT_TRUE(cChrCmdLimit_WpSkillAttack(1).test(player));
    // The gauge is still unlimited here, so the refusal comes from the empty slot alone.
    EXPECT_FALSE(cChrCmdLimit_WpSkillAttack(5).test(player));
    // The callback limit asks its callable; op 22 binds none for a character without a cloth.
    EXPECT_TRUE(cChrCmdLimit_ExtraCb([](const cChrCmdLimit_ExtraCb& l) { return l.mValue == 4; }, 4).test(other));
    EXPECT_FALSE(cChrCmdLimit_ExtraCb([](const cChrCmdLimit_ExtraCb& l) { return l.mValue == 4; }, 3).test(other));
    EXPECT_FALSE(cChrCmdLimit_ExtraCb(nullptr, 4).test(other));
    build(other, spatkLine(cl::request(9, 60) + cl::op(22, {0, 0}) + kPark));
    frame(other);
    // Op 22 still lets the line pass. It just adds no limit, so the request can be accepted
    // freely.
    EXPECT_TRUE(other.mCmdSpatk->mLimits.empty());
    // A player with a cloth waits on its throw test: a stowed ribbon and fewer than two throws.
    {
        ClothPlayer& thrower = make<ClothPlayer>();
        cChrRizavodi& cloth = thrower.mCloth;
        build(thrower, spatkLine(cl::request(9, 60) + cl::op(22, {0, 0}) + kPark));
        frame(thrower);
        ASSERT_EQ(thrower.mCmdSpatk->mLimits.size(), 1u);
        EXPECT_EQ(thrower.mCmdSpatk->mLimits[0]->mKind, 22);
        // The line has passed op 22 and the request is pending. From here only the cloth changes,
        // and the same request is asked again each time.
        EXPECT_FALSE(thrower.mCmdSpatk->checkLimits()) << "no ribbon yet";
        ASSERT_NE(cloth.createRibbon({}), nullptr);
        EXPECT_TRUE(thrower.mCmdSpatk->checkLimits());
        cloth.mThrowCount = 2;
        // A refusal keeps the request: the same one is accepted at the end of this block, once the
        // ribbon is stowed and the count is back to 1.
        EXPECT_FALSE(thrower.mCmdSpatk->tryAccept(0)) << "the special line waits";
        cloth.mThrowCount = 1;
        cloth.mRibbon->setState(tRizavodi::STATE_RETURNING);
        EXPECT_FALSE(thrower.mCmdSpatk->checkLimits());
        cloth.mRibbon->setState(tRizavodi::STATE_STOWED);
        EXPECT_TRUE(thrower.mCmdSpatk->tryAccept(0));
        // A cloth on a character that is no player binds nothing.
        cChrRizavodi otherCloth(other);
        build(other, spatkLine(cl::request(9, 60) + cl::op(22, {0, 0}) + kPark));
        frame(other);
        EXPECT_TRUE(other.mCmdSpatk->mLimits.empty());
    }
    // A new request drops the limits of the last.
    build(other, comboLine(cl::op(14, {0, 0}) + cl::comboRequest(3) + cl::op(20, {5}) + cl::clearLimits() + kPark));
    // Op 20 adds one limit and clearLimits() removes it within the same frame, before the line
    // parks.
    frame(other);
    EXPECT_TRUE(other.mCmdCombo->mLimits.empty());
}

// Puts a request straight into the special command, with no script behind it, and asks judge() and
// then tryAccept() for the same kind. Answer 1 refuses, 0 lets the request go on to a later step
// and 2 accepts it. Asking judge() first also shows that it changes nothing tryAccept() depends
// on.
TEST_F(CommandLineTest, JudgeKinds) {
    using E = CMD_LINE_T;
    // Conditions that are not flag words of the character are packed into one column of the table.
    enum : uint32_t { NO_REQUEST = 1u << 0, DEFAULT = 1u << 1, WINDOW = 1u << 2 };
    // Level and class explain the first rows. Level 32 gives 0 even at class 16, while level 16 at
    // class 16 gives 1 because the running action has caught up with it. In kind 3, CANCEL_ALWAYS
    // needs a hit, CANCEL_NO_HIT does not, and CANCEL_DISABLE overrules it.
    const struct {
        const char* mName;
        uint8_t mKind;
        uint8_t mLevel;
        uint8_t mState;
        uint32_t mFlags;
        uint32_t mAct;    // mActFlag
        uint32_t mSt;     // mStateFlag
        uint32_t mSub;    // mSubFlag
        uint32_t mSetup;  // the enum above
        uint8_t mClass;
        uint8_t mAnswer;  // judge
    } cases[] = {
        {"0 no request", 0, 32, 0, 0, 0, 0, 0, NO_REQUEST, 0, 1},
        {"0 level above 16", 0, 32, 0, 0, 0, 0, 0, 0, 16, 0},
        {"0 class reaches level", 0, 16, 0, 0, 0, 0, 0, DEFAULT, 16, 1},
        {"0 Default", 0, 16, 0, 0, 0, 0, 0, DEFAULT, 0, 0},
        {"0 Button2", 0, 16, 0, E::FLAG_BUTTON2, 0, 0, 0, 0, 0, 0},
        {"0 otherwise", 0, 16, 0, 0, 0, 0, 0, 0, 0, 1},
        {"0 Exatk", 0, 32, 0, 0, tCharacter::ACT_FLAG_EXATK, 0, 0, 0, 0, 1},
        {"1 Button2 in the window", 1, 0, 0, E::FLAG_BUTTON2, 0, 0, 0, WINDOW, 0, 2},
        {"1 no window", 1, 0, 0, E::FLAG_BUTTON2, 0, 0, 0, 0, 0, 1},
        {"1 Combo", 1, 0, 0, E::FLAG_BUTTON2, 0, tCharacter::STATE_FLAG_COMBO, 0, WINDOW, 0, 1},
        {"2 no state", 2, 0, 0, 0, 0, 0, 0, 0, 0, 2},
        {"2 a state", 2, 0, E::STATE_HIT, 0, 0, 0, 0, 0, 0, 1},
        {"3 not attacking", 3, 0, 0, E::FLAG_CANCEL_ALWAYS, 0, tCharacter::STATE_FLAG_HIT, 0, 0, 0, 1},
        {"3 hit, CancelAlways", 3, 0, 0, E::FLAG_CANCEL_ALWAYS, tCharacter::ACT_FLAG_ATTACK,
         tCharacter::STATE_FLAG_HIT, 0, 0, 0, 2},
        {"3 no hit, CancelAlways", 3, 0, 0, E::FLAG_CANCEL_ALWAYS, tCharacter::ACT_FLAG_ATTACK, 0, 0, 0, 0, 1},
        {"3 CancelNoHit", 3, 0, 0, E::FLAG_CANCEL_NO_HIT, tCharacter::ACT_FLAG_ATTACK, 0, 0, 0, 0, 2},
        {"3 CancelDisable", 3, 0, 0, E::FLAG_CANCEL_DISABLE | E::FLAG_CANCEL_NO_HIT, tCharacter::ACT_FLAG_ATTACK, 0,
         0, 0, 0, 1},
        {"3 GuardOk", 3, 0, 0, E::FLAG_GUARD_OK, tCharacter::ACT_FLAG_ATTACK, 0, 1u << 4, 0, 0, 0},
        {"3 ETCF", 3, 0, E::STATE_ETCF, E::FLAG_CANCEL_ALWAYS, tCharacter::ACT_FLAG_ATTACK, 0, 1u << 3, 0, 0, 2},
        {"3 ETCF without the bit", 3, 0, E::STATE_ETCF, E::FLAG_CANCEL_ALWAYS, tCharacter::ACT_FLAG_ATTACK,
         tCharacter::STATE_FLAG_HIT, 0, 0, 0, 1},
        {"3 SUPER from a special", 3, 0, E::STATE_SUPER, 0, tCharacter::ACT_FLAG_ATTACK | tCharacter::ACT_FLAG_SPATK,
         tCharacter::STATE_FLAG_GUARD_HIT, 0, 0, 0, 2},
        {"4 guarding", 4, 0, E::STATE_GUARD, 0, tCharacter::ACT_FLAG_GUARD, 0, 0, 0, 0, 2},
        {"4 damaged, DAMAGE", 4, 0, E::STATE_DAMAGE, 0, tCharacter::ACT_FLAG_DAMAGE, 0, 0, 0, 0, 2},
        {"4 down, CancelDamage", 4, 0, 0, E::FLAG_CANCEL_DAMAGE, tCharacter::ACT_FLAG_DOWN, 0, 0, 0, 0, 2},
        {"4 down, nothing", 4, 0, 0, 0, tCharacter::ACT_FLAG_DOWN, 0, 0, 0, 0, 1},
        {"4 standing", 4, 0, E::STATE_DAMAGE, 0, 0, 0, 0, 0, 0, 1},
        {"4 damage request", 4, 0, E::STATE_DAMAGE, 0, tCharacter::ACT_FLAG_DAMAGE, tCharacter::STATE_FLAG_DAMAGE, 0,
         0, 0, 1},
        {"5 CancelAlways", 5, 0, 0, E::FLAG_CANCEL_ALWAYS, 0, 0, 0, 0, 0, 0},
        {"5 without the bit", 5, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {"5 bit, hit, SUPER", 5, 0, E::STATE_SUPER, 0, tCharacter::ACT_FLAG_SPATK, tCharacter::STATE_FLAG_HIT,
         1u << 3, 0, 0, 2},
    };
    for (const auto& c : cases) {
        tCharacter& character = make();
        cChrCmdSpatk& spatk = *character.mCmdSpatk;
        spatk.mAction = (c.mSetup & NO_REQUEST) ? -1 : 9;
        spatk.mEntry.mLevel = c.mLevel;
        spatk.mEntry.mState = c.mState;
        spatk.mEntry.mFlags = c.mFlags;
        // Not zero, so that the clearing on acceptance shows.
        spatk.mHoldTime = 30.0f;
        character.setFlag(1, c.mAct);
        character.setFlag(2, c.mSt | ((c.mSetup & DEFAULT) ? tCharacter::STATE_FLAG_DEFAULT : 0u));
        character.setFlag(5, c.mSub);
        character.mActionClass = c.mClass;
        // The second button's window is open only where the row asks for it.
        character.mButton2Window = (c.mSetup & WINDOW) ? 1 : 0;
        character.mStiffTime[2] = 12.0f;
        EXPECT_EQ(spatk.judge(c.mKind), c.mAnswer) << c.mName;
        EXPECT_EQ(spatk.tryAccept(c.mKind), c.mAnswer != 1) << c.mName;
        const bool accepted = c.mAnswer == 2;
        // Acceptance jumps to step 10. Otherwise the step is the kind just asked about, even when
        // the answer was a refusal.
        EXPECT_EQ(spatk.mStep, accepted ? 10 : c.mKind) << c.mName;
        EXPECT_EQ(spatk.mHoldTime, accepted ? 0.0f : 30.0f) << c.mName;
        if (accepted) {
            // Acceptance swaps the two bits: DEFAULT goes and ACTIVE comes. Both are masked
            // together so that a leftover DEFAULT would fail.
            EXPECT_EQ(character.getFlagWord(2) & (tCharacter::STATE_FLAG_DEFAULT | tCharacter::STATE_FLAG_ACTIVE),
                      tCharacter::STATE_FLAG_ACTIVE)
                << c.mName;
            // A Button2 line uses the window up, any other accepted line opens it. "2 no state"
            // starts with 0 and ends with 1.
            EXPECT_EQ(character.mButton2Window, (c.mFlags & E::FLAG_BUTTON2) ? 0 : 1) << c.mName;
        }
        // Only leaving a guard clears this stiff time. The row is recognised by its name, so
        // renaming it changes what is expected.
        EXPECT_EQ(character.mStiffTime[2], std::string(c.mName) == "4 guarding" ? 0.0f : 12.0f) << c.mName;
    }
}

TEST_F(CommandLineTest, PlayerSkillSlots) {
    tPlayer& player = heroine(40.0f);
    cSkillAttackDatabase& entry = skill(3, 10, 150);
    // mReserved turns up as the request's level, and 32 is above 16, so the first step lets it
    // pass.
    entry.mReserved = 32;
    entry.mSpatkAttr = CMD_LINE_T::GROUND_GROUND;
    const std::string line = cl::op(8, {3}) + cl::op(7, {10}) + cl::request(9, 60) + kPark;
    // The table gives level, ground, state and flags as 0. What the request holds afterwards
    // therefore comes from the skill, as does 150 in place of the line's own 9.
    build(player, spatkLine(line, 0, 0, 0, 3) );
    frame(player);
    cChrCmdSpatk& spatk = *player.mCmdSpatk;
    EXPECT_EQ(spatk.mAction, 150) << "the skill's action";
    EXPECT_EQ(spatk.mEntry.mLevel, 32);
    EXPECT_EQ(spatk.mEntry.mGround, CMD_LINE_T::GROUND_GROUND);
    EXPECT_EQ(spatk.mEntry.mFlags, CMD_LINE_T::FLAG_CANCEL_ALWAYS);
    EXPECT_EQ(spatk.mEntry.mSkillSlot, 3) << "the line's slot byte";
    player.setFlag(2, tCharacter::STATE_FLAG_DEFAULT);
    // The first call only moves the request on to a later step, and the second accepts it and
    // marks the slot as used.
    EXPECT_TRUE(spatk.tryAccept(0));
    EXPECT_TRUE(spatk.tryAccept(2));
    EXPECT_EQ(player.mSkillUse[3].mbUsed, 1);
    // The request is put back by hand, since acceptance ended the first one.
    spatk.mAction = 150;
    EXPECT_FALSE(spatk.tryAccept(0)) << "the slot was used this frame";
    // The mark lasts for one frame: clearing the frame's requests makes the slot usable again.
    player.clearFrameRequests();
    EXPECT_EQ(player.mSkillUse[3].mbUsed, 0);

    // Op 8 and op 7 against the WP; an empty slot fails the line.
    mSpec->getCharacter()->mWp = 9.5f;
    build(player, spatkLine(line, 0, 0, 0, 3));
    // 9.5 WP against a cost of 10.
    frame(player);
    EXPECT_EQ(player.mCmdSpatk->mAction, -1) << "the skill costs more than the WP";
    mSpec->getCharacter()->mWp = 40.0f;
    build(player, spatkLine(line, 0, 0, 0, 4));
    frame(player);
    EXPECT_EQ(player.mCmdSpatk->mAction, -1) << "slot 4 is empty";
    // A failed line stands at its start again and can try anew in the next frame.
    EXPECT_EQ(player.mCmdSpatk->mLines[0].mPos, player.mCmdSpatk->mLines[0].mStart);
    // A non-player takes the skill its AI chose; without one the line fails.
    tCharacter& enemy = make();
    // The slot byte is 0 instead of 0xFF, so the line needs a skill, and this character has none
    // chosen.
    build(enemy, spatkLine(cl::request(9, 60) + kPark, 0, 0, 0, 0));
    frame(enemy);
    EXPECT_EQ(enemy.mCmdSpatk->mAction, -1);
    // Op 10 reads the heroine's flag byte, for the player only.
    mSpec->getCharacter()->mFlags = 0x4;
    build(player, spatkLine(cl::op(10, {0, 0x4}) + cl::request(9, 60) + kPark));
    frame(player);
    EXPECT_EQ(player.mCmdSpatk->mAction, 9);
    build(enemy, spatkLine(cl::op(10, {1, 0x8}) + cl::request(9, 60) + kPark));
    frame(enemy);
    EXPECT_EQ(enemy.mCmdSpatk->mAction, -1);
}

TEST_F(CommandLineTest, ConditionsOfSpecialLines) {
    // Ground and state are asked before the line's first command. GROUND_GROUND needs a character
    // that is not floating and GROUND_AIR one that is. STATE_DAMAGE alone is not enough once
    // ACT_FLAG_DOWN is set as well, and STATE_HIT does not hold the request back here.
    const struct {
        uint8_t mGround;
        uint8_t mState;
        uint32_t mAct;
        bool mRequested;
    } cases[] = {
        {CMD_LINE_T::GROUND_GROUND, 0, 0, true},
        {CMD_LINE_T::GROUND_GROUND, 0, tCharacter::ACT_FLAG_FLOAT, false},
        {CMD_LINE_T::GROUND_AIR, 0, 0, false},
        {CMD_LINE_T::GROUND_AIR, 0, tCharacter::ACT_FLAG_FLOAT, true},
        {0, CMD_LINE_T::STATE_SUPER, 0, false},
        {0, CMD_LINE_T::STATE_SUPER, tCharacter::ACT_FLAG_SPATK, true},
        {0, CMD_LINE_T::STATE_GUARD, tCharacter::ACT_FLAG_GUARD, true},
        {0, CMD_LINE_T::STATE_DAMAGE, tCharacter::ACT_FLAG_DAMAGE | tCharacter::ACT_FLAG_DOWN, false},
        {0, CMD_LINE_T::STATE_HIT, 0, true},
    };
    for (const auto& c : cases) {
        tCharacter& character = make();
        character.setFlag(1, c.mAct);
        build(character, spatkLine(cl::request(9, 60) + kPark, 0, c.mGround, c.mState));
        frame(character);
        EXPECT_EQ(character.mCmdSpatk->mAction, c.mRequested ? 9 : -1) << int(c.mGround) << " " << int(c.mState);
        if (c.mRequested) {
            // The state is carried along in the request, because judge() asks for it again later.
            EXPECT_EQ(character.mCmdSpatk->mEntry.mState, c.mState);
        }
    }
    // Event flags (op 12), flag words (op 9), the action (op 11) and the enemy's tag (op 13).
    setEventFlags({"Open,bool,0,1,-"});
    tCharacter& character = make();
    character.mAction = 4;
    // Both bits of the mask 0x30 in word 3, as op 9 in the line below wants them.
    character.setFlag(3, 0x30);
    // Four conditions in a row: any one that fails keeps the request from being reached. Op 13
    // concerns enemies, and the plain character passes it without a tag.
    const std::string line = cl::withText(12, "Open", true, 1) + cl::op(9, {2, 3, 0x30}) + cl::op(11, {5}) +
                             cl::withText(13, "Wolf") + cl::request(9, 60) + kPark;
    build(character, spatkLine(line));
    frame(character);
    EXPECT_EQ(character.mCmdSpatk->mAction, -1) << "the flag is clear";
    mSpec->getEvent()->setFlagByName("Open", true);
    // No new build is needed. The failed line starts over each frame and finds the flag set now.
    frame(character);
    EXPECT_EQ(character.mCmdSpatk->mAction, 9);
    tCharacter* wolf = enemy("Fox");
    // Op 13 compares the hash of the tag and not the name the enemy was made with, so a "Fox" can
    // answer to "Wolf".
    wolf->mEnemy->mTagHash = Vx::hashString("Wolf");
    wolf->mAction = 4;
    wolf->setFlag(3, 0x30);
    build(*wolf, spatkLine(line));
    frame(*wolf);
    EXPECT_EQ(wolf->mCmdSpatk->mAction, 9);
    wolf->mEnemy->mTagHash = Vx::hashString("Bear");
    // The earlier request is still pending with its hold time of 60. Without the reset it would be
    // mistaken for a new one.
    wolf->mCmdSpatk->reset();
    frame(*wolf);
    EXPECT_EQ(wolf->mCmdSpatk->mAction, -1) << "another tag";
    wolf->mEnemy->mTagHash = Vx::hashString("Wolf");
    wolf->mAction = 5;
    // The tag is right again, so action 5 is the one condition left to fail.
    frame(*wolf);
    EXPECT_EQ(wolf->mCmdSpatk->mAction, -1) << "op 11: in action 5";
}

TEST_F(CommandLineTest, TablesEndAtMinusOne) {
    tCharacter& character = make();
    // A valid entry stands behind the end mark. Had the table been read past it, there would be
    // three lines. The body has no "spatk" label, so that table is null and gives no lines.
    build(character, "combo:\n" + cl::entry("a") + cl::entry("b") + cl::tableEnd() + cl::entry("a") + "a:\n" +
                         kPark + "b:\n" + kPark);
    EXPECT_EQ(character.mCmdCombo->mLines.size(), 2u);
    EXPECT_TRUE(character.mCmdSpatk->mLines.empty());
}

TEST_F(CommandLineTest, BrokenLinesAreRefused) {
    mark();
    // An offset past the code area, a text with no terminator at the end, an op-3 count past
    // the end, an unknown opcode: each warns once and reads nothing outside the code.
    const struct {
        const char* mName;
        std::string mBody;
        uint32_t mOpcode;
    } cases[] = {
        {"offset", "combo:\n.word 0x7FFF0000, 0xFF, 0\n" + cl::tableEnd(), 0xFFFFFFFFu},
        {"negative offset", "combo:\n.word -8, 0xFF, 0\n" + cl::tableEnd(), 0xFFFFFFFFu},
        {"text", comboLine(cl::words({23, 0x41414141u, 0x41414141u})), 23},
        {"event text", comboLine(cl::words({12, 1, 0x41414141u})), 12},
        {"count", comboLine(cl::words({3, 100, 5})), 3},
        {"unknown", comboLine(cl::words({77, 0, 0})), 77},
        {"cut", comboLine(cl::words({4, 0xFFFF, 0})), 4},
        {"special op 1", spatkLine(cl::comboRequest(7)), 1},
    };
    for (const auto& c : cases) {
        tCharacter& character = make();
        // Equal to the one value that follows the count of 100, so a list read in spite of its
        // count would pass.
        character.mAction = 5;
        mark();
        build(character, c.mBody);
        // Sixty frames with the button down: the warning must come once for the line, not once for
        // each try.
        for (int f = 0; f < 60; ++f) frame(character, kAttackW);
        char text[64];
        std::snprintf(text, sizeof(text), "iChrCmd::Line::execCmd: unknown command %d", static_cast<int>(c.mOpcode));
        EXPECT_EQ(countInLog(text), 1u) << c.mName;
        // Counted without the number too, so a second warning about another opcode would be
        // noticed.
        EXPECT_EQ(countInLog("unknown command"), 1u) << c.mName;
        EXPECT_EQ(character.mCmdCombo->mAction, -1) << c.mName;
    }
}

TEST_F(CommandLineTest, ButtonSequenceUnderTheFrameLoop) {
    // A character of an assembled script, fed AttackW, AttackW, then down, forward and AttackS
    // through slot 1, one frame at a time under the scheduler.
    const std::string body =
        "combo:\n" + cl::entry("first") + cl::entry("second") + cl::tableEnd() + "spatk:\n" +
        cl::entry("special", 32) + cl::tableEnd() + "first:\n" + cl::waitInput(-1, 1, 1, kAttackW, kAttackW) +
        cl::comboRequest(20) + cl::op(24) + "second:\n" + cl::waitAction({20}) +
        cl::waitInput(-1, 1, 1, kAttackW, kAttackW) + cl::comboRequest(21) + cl::op(24) + "special:\n" +
        cl::waitInput(-1, 0, 0, 0xF, 0x8) + cl::direction(10) + cl::waitInput(8, 1, 1, 1u << 7, 1u << 7) +
        cl::request(40, 60) + cl::op(24);
    // The special line listens from the first frame on, next to both combo lines. AttackW is
    // outside its direction mask of 0xF, so the combo presses leave it waiting for down.
    tCharacter& character = make();
    build(character, body);
    // One entry for each frame. The empty frames let AttackW go between its two presses, and
    // AttackS comes one frame after forward, well inside its window of 8.
    const std::vector<uint32_t> presses = {kAttackW, 0, 0, kAttackW, 0, 0x8, 0x8, 0x1, 1u << 7};
    for (size_t f = 0; f < presses.size(); ++f) {
        if (presses[f]) character.mInput->press(1, presses[f]);
        mTasks->updateFrame();
        // The action update would start the combo's request; the test stands in for it.
        if (f == 0) {
            EXPECT_EQ(character.mCmdCombo->mAction, 20);
            // Needed for the second combo line, whose first command waits for action 20.
            character.mAction = 20;
        }
    }
    // The action update accepted the special line and started its action.
    EXPECT_EQ(character.mAction, 40);
    // Taking the request ends it before its hold time of 60 has run out, so the same press can't
    // start the action twice.
    EXPECT_EQ(character.mCmdSpatk->mAction, -1) << "reset once taken";
}

}  // namespace
}  // namespace yoha::test
