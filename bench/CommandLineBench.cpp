// One frame of character input and command lines for 200 characters with ten lines each
// (five combo, five special: input waits, direction steps, action waits and limits), the input
// injected through slot 1; against a plain switch that runs the same code words (each
// character's own copy of its script, as the characters hold them) with the same input words
// and the same per-button timers in one loop.
#ifdef YOHA_HAVE_SCRIPT_ASM
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "character/cChrCmdCombo.h"
#include "character/cChrInput.h"
#include "character/tCharacter.h"
#include "script/CmdLineAsm.h"
#include "script/VxsAssembler.h"
#include "script/tScriptCmd.h"
#include "system/sTask.h"

namespace {

namespace cl = yoha::tools::cmdline;

constexpr int kCharacters = 200;
constexpr uint32_t kW = 1u << 6;
constexpr uint32_t kS = 1u << 7;
// The pad pattern the characters cycle through, each from its own phase.
constexpr uint32_t kPattern[16] = {kW, 0, kW, 0, 0x8, 0x8, 0x1, kS, 0, 0, kW, kW, kW, 0, 0x4, 0};

// Writes the script as assembler text: two tables of five entries each, then the lines under
// labels c0 to c4 and s0 to s4. World and the baseline find the code by these label names, so the
// names must match in all three places.
std::string lines() {
    std::string body = "combo:\n";
    for (int i = 0; i < 5; ++i) body += cl::entry("c" + std::to_string(i), 4);
    body += cl::tableEnd() + "spatk:\n";
    for (int i = 0; i < 5; ++i) body += cl::entry("s" + std::to_string(i), 32);
    body += cl::tableEnd();
    for (int i = 0; i < 5; ++i) {
        body += "c" + std::to_string(i) + ":\n" + cl::waitAction({0, 20 + i}) + cl::waitInput(12, 1, 1, kW, kW) +
                cl::op(16, {1, 1u << 17}) + cl::comboRequest(static_cast<uint16_t>(21 + i)) + cl::op(24);
        body += "s" + std::to_string(i) + ":\n" + cl::waitInput(-1, 0, 0, 0xF, 0x8) + cl::direction(10) +
                cl::waitInput(8, 1, 1, kS, kS) + cl::request(static_cast<uint16_t>(40 + i), 30) +
                cl::op(15, {1, 0}) + cl::op(18, {5}) + cl::op(20, {40}) + cl::op(24);
    }
    return cl::script(body);
}

// Members are built in the order declared and destroyed in reverse, so the characters go before
// the script and the task system.
struct World {
    World() : mTasks(1), mScript(yoha::tools::assembleVxs(lines())) {
        for (int i = 0; i < kCharacters; ++i) {
            auto character = std::make_unique<tCharacter>();
            character->mScript = std::make_unique<tScriptCmd>(mScript.mImage, "Bench", nullptr);
            const uint8_t* image = character->mScript->getImage();
            // Labels are added to the character's own image rather than to mScript's, so that each
            // character reads its own copy.
            character->mComboTable = image + mScript.label("combo");
            character->mSpatkTable = image + mScript.label("spatk");
            character->buildCommandLines(*character->mScript);
            character->setFrameDelta(1.0f);
            mCharacters.push_back(std::move(character));
        }
    }
    Vx::sTask mTasks;
    yoha::tools::VxsAsmResult mScript;
    std::vector<std::unique_ptr<tCharacter>> mCharacters;
};

void BM_InputAndCommandLines(benchmark::State& state) {
    World world;
    uint32_t frame = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < world.mCharacters.size(); ++i) {
            tCharacter& c = *world.mCharacters[i];
            // Character 0 starts at the first pattern word and character 4 at the fifth, so 200
            // characters spread over 16 phases and the work per frame stays even.
            const uint32_t pad = kPattern[(frame + i) % 16];
            if (pad) c.mInput->press(1, pad);
            // Input is read and updated before the command lines, so they see this frame's pad
            // word. The baseline keeps the same order.
            c.mInput->readInput();
            c.mInput->update();
            c.mCmdCombo->update();
            c.mCmdSpatk->update();
        }
        ++frame;
    }
    benchmark::DoNotOptimize(world.mCharacters.front()->mCmdCombo->mAction);
}
BENCHMARK(BM_InputAndCommandLines);

// The same words by a plain switch: edges of the pad word, then each line's commands.
struct PlainLine {
    // mStart stays fixed and mPos is where the line resumes next frame. Both point into an image
    // owned by World, which must outlive them.
    const uint8_t* mStart;
    const uint8_t* mPos;
    float mWait = 0.0f;
    float mHold = 0.0f;
    uint32_t mLast = 0;
    uint32_t mBefore = 0;
    // A combo line's action list once met: every later wait tests it again.
    const uint8_t* mWaitAnm = nullptr;
};
struct PlainCharacter {
    uint32_t mButtons = 0;
    uint32_t mOld = 0;
    uint32_t mPressed = 0;
    uint32_t mReleased = 0;
    uint32_t mRepeat = 0;
    uint32_t mRecent = 0;
    uint32_t mRapid = 0;
    float mStrength = 0.0f;
    float mHold[12] = {};
    float mHoldOld[12] = {};
    float mRelease[12] = {};
    float mSincePress[12] = {};
    uint32_t mCount[12] = {};
    float mRapidTime[12] = {};
    float mSpatkHold = 0.0f;
    int32_t mCombo = -1;
    int32_t mSpatk = -1;
    uint16_t mAction = 0;
    uint32_t mActFlag = 0;
    std::vector<PlainLine> mLines;
    std::vector<uint32_t> mLimits;
};

// Copies the bytes, so the address needs no alignment; the value is in the host's byte order.
uint32_t word(const uint8_t* p, size_t at) {
    uint32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
}

// The count is a signed byte at offset 4 and the 32-bit entries begin at offset 8. A count of zero
// or less finds nothing.
bool inList(const uint8_t* p, uint16_t action) {
    const int n = static_cast<int8_t>(p[4]);
    bool found = false;
    for (int i = 0; i < n; ++i) found |= static_cast<int32_t>(word(p, 8 + 4 * i)) == action;
    return found;
}

// Runs one line from where it stopped until a command has to wait, fails or ends the line; several
// commands can pass in one frame. A failed wait rebuilds the PlainLine, which clears its timers,
// last inputs and action list.
void runPlain(PlainCharacter& c, PlainLine& line) {
    const uint8_t* p = line.mPos;
    for (;;) {
        switch (p[0]) {
        case 0:
            c.mSpatk = static_cast<uint16_t>(word(p, 4));
            c.mSpatkHold = static_cast<float>(word(p, 8));
            // Every request empties the shared list, which keeps it from growing frame after
            // frame; clear() keeps the capacity for reuse.
            c.mLimits.clear();
            p += 12;
            break;
        case 1:
            c.mCombo = static_cast<uint16_t>(word(p, 4));
            c.mLimits.clear();
            p += 8;
            break;
        case 3: {
            const int n = static_cast<int8_t>(p[4]);
            // Remembered even when the test fails. mAction stays 0 in this baseline and each combo
            // line lists 0, so these lines pass at once.
            line.mWaitAnm = p;
            if (!inList(p, c.mAction)) {
                line.mPos = p;
                return;
            }
            p += 8 + 4 * n;
            break;
        }
        case 4: {
            if (line.mWaitAnm && !inList(line.mWaitAnm, c.mAction)) {
                line = PlainLine{line.mStart, line.mStart};
                return;
            }
            const float window = static_cast<int16_t>(word(p, 4));
            const float hold = static_cast<int16_t>(word(p, 8));
            // Mode 1 looks at buttons that went down this frame, other modes at buttons held. The
            // masked bits must equal the wanted word exactly.
            const uint32_t in = (p[12] == 1 ? c.mPressed : c.mButtons) & word(p, 16);
            const bool ok = in == word(p, 20);
            if (ok && (line.mHold + 1.0f >= hold || hold <= 1.0f)) {
                line.mWait = line.mHold = 0.0f;
                line.mBefore = line.mLast;
                line.mLast = in;
                p += 24;
                break;
            }
            line.mHold = ok ? line.mHold + 1.0f : 0.0f;
            line.mWait += 1.0f;
            // A negative window waits for ever. With a window of 12, the twelfth frame without a
            // match restarts the line.
            if (window >= 0.0f && line.mWait >= window) {
                line = PlainLine{line.mStart, line.mStart};
                return;
            }
            line.mPos = p;
            return;
        }
        case 6: {
            if (line.mWaitAnm && !inList(line.mWaitAnm, c.mAction)) {
                line = PlainLine{line.mStart, line.mStart};
                return;
            }
            const int count = static_cast<int16_t>(word(p, 4));
            const uint32_t l = line.mLast & 15u;
            // The last matched input must have 8 in its low four bits, and the pad must now hold
            // bit 1 or 2 with neither 4 nor 8.
            const bool step = l == 8 && (c.mButtons & 3u) && !(c.mButtons & 12u);
            line.mWait += 1.0f;
            if (step) {
                line.mWait = 0.0f;
                line.mBefore = line.mLast;
                line.mLast = c.mButtons;
                p += 8;
            }
            // A step has just set mWait to 0, so it doesn't time out under a positive count.
            // Either way the command returns here, so what follows a step runs on the next frame
            // at the earliest.
            if (static_cast<int>(line.mWait) >= count) {
                line = PlainLine{line.mStart, line.mStart};
                return;
            }
            line.mPos = p;
            return;
        }
        case 15:
        case 18:
        case 20:
            c.mLimits.push_back(word(p, 4));
            // Command 15 takes 12 bytes and the other two take 8; a wrong size would make the loop
            // read operands as commands.
            p += p[0] == 15 ? 12 : 8;
            break;
        case 16:
            c.mLimits.push_back(word(p, 8));
            p += 12;
            break;
        default:
            // Only the position goes back. Unlike the restarts above, mLast, mBefore and mWaitAnm
            // keep their values.
            line.mPos = line.mStart;
            return;
        }
    }
}

void BM_InputAndCommandLines_Baseline(benchmark::State& state) {
    // Declared before the characters, so it is destroyed after them and their line pointers stay
    // valid.
    World world;  // the same code words
    std::vector<PlainCharacter> characters(kCharacters);
    for (size_t n = 0; n < characters.size(); ++n) {
        PlainCharacter& c = characters[n];
        const uint8_t* image = world.mCharacters[n]->mScript->getImage();
        for (int i = 0; i < 5; ++i) {
            for (const char* kind : {"c", "s"}) {
                const uint8_t* start = image + world.mScript.label(kind + std::to_string(i));
                c.mLines.push_back(PlainLine{start, start});
            }
        }
    }
    uint32_t frame = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < characters.size(); ++i) {
            PlainCharacter& c = characters[i];
            // The old word must be saved before the new one is read, since presses and releases
            // are the differences between them.
            c.mOld = c.mButtons;
            c.mButtons = kPattern[(frame + i) % 16];
            c.mPressed = c.mButtons & ~c.mOld;
            c.mReleased = c.mOld & ~c.mButtons;
            c.mRepeat = c.mPressed;
            c.mStrength = 0.0f;
            for (int b = 0; b < 12; ++b) {
                const uint32_t bit = 1u << b;
                c.mHoldOld[b] = c.mHold[b];
                const bool held = c.mButtons & bit;
                c.mHold[b] = held ? c.mHold[b] + 1.0f : 0.0f;
                c.mRelease[b] = held ? 0.0f : c.mRelease[b] + 1.0f;
                const int hold = static_cast<int>(c.mHold[b]);
                // Repeats on every second frame of a long hold, at counts 17, 19, 21 and so on.
                if (hold > 15 && (hold & 1) && !(static_cast<int>(c.mHoldOld[b]) & 1)) c.mRepeat |= bit;
                if (c.mPressed & bit) {
                    c.mRecent |= bit;
                    c.mSincePress[b] = c.mRapidTime[b] = 0.0f;
                    // The third press sets the rapid bit if no gap reaches 12 frames. For
                    // character 0, the bit 6 presses on frames 0, 2 and 10 count 1, 2, 3 and set
                    // it. Bit 3 goes down only every 16 frames, so its count is cleared in
                    // between.
                    c.mRapid = ++c.mCount[b] >= 3 ? c.mRapid | bit : c.mRapid & ~bit;
                } else {
                    c.mSincePress[b] += 1.0f;
                    if (static_cast<int>(c.mSincePress[b]) >= 4) c.mRecent &= ~bit;
                    c.mRapidTime[b] += 1.0f;
                    if (static_cast<int>(c.mRapidTime[b]) >= 12) {
                        c.mRapid &= ~bit;
                        c.mCount[b] = 0;
                    }
                }
            }
            c.mSpatkHold -= 1.0f;
            // The hold drops before the lines run, so a new request keeps its full value this
            // frame. A hold of 30 lapses on the thirtieth frame after it, unless renewed.
            if (c.mSpatkHold < 1e-5f) c.mSpatk = -1;
            // For character 0, a special line passes its first wait on frame 4 (pad 0x8), steps on
            // frame 6 (0x1) and makes its request on frame 7 (kS). When several lines make
            // requests in one frame, the last one wins.
            for (PlainLine& line : c.mLines) runPlain(c, line);
        }
        ++frame;
    }
    benchmark::DoNotOptimize(characters.front().mCombo);
}
BENCHMARK(BM_InputAndCommandLines_Baseline);

}  // namespace
#endif
