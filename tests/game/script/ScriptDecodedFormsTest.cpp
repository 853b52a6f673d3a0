// The commands the interpreter does from their decoded form (groups 2, 4, 5 and 6): each gives
// what its handler gives for every operand form, and a changed code word runs as its new
// instruction once the change is reported.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "ScriptCmdTestSupport.h"

namespace {

using Vx::tScript;
using yoha::test::doubleBits;
using yoha::test::LogCapture;
using yoha::test::ScriptCmdTest;

using Op = tScript::QuickOp;

// What a run leaves: thread 1's registers, the shared registers that are not addresses, the
// variables, and the log. Addresses into the script's block are kept as offsets from it.
struct Outcome {
    std::vector<uint64_t> mWords;
    std::string mLog;
    bool operator==(const Outcome&) const = default;
};

class ScriptDecodedTest : public ScriptCmdTest {
protected:
    // The declared commands, to withdraw and restore.
    struct Declared {
        uint8_t mGroup;
        uint8_t mCommand;
    };
    static std::vector<Declared> declared() {
        std::vector<Declared> all;
        for (uint32_t g = 0; g < 64; ++g) {
            for (uint32_t c = 0; c < 64; ++c) {
                if (tScript::getQuickCommand(static_cast<uint8_t>(g), static_cast<uint8_t>(c)) != Op::None) {
                    all.push_back({static_cast<uint8_t>(g), static_cast<uint8_t>(c)});
                }
            }
        }
        return all;
    }

    // Runs image for one frame from the state set below, with or without the declarations.
    Outcome runOnce(const std::vector<uint8_t>& image, bool decoded, uint64_t flag, uint64_t loop,
                    int64_t imageShift) {
        const std::vector<Declared> withdrawn = decoded ? std::vector<Declared>{} : declared();
        for (const Declared& d : withdrawn) tScript::setQuickCommand(d.mGroup, d.mCommand, Op::None);
        Outcome out;
        {
            LogCapture log;
            tScriptCmd script(image.data(), image.size(), "decoded.vxs", nullptr);
            uint64_t* r = script.getRecord(1);
            r[10] = 0x123456789ull;
            r[11] = 8;  // also the index register of the indexed cells
            r[12] = doubleBits(2.25);
            r[13] = static_cast<uint64_t>(-7);
            r[3] = flag;
            r[2] = loop;
            script.getRecord(0)[12] = 41;  // register 40
            script.getRecord(0)[tScript::SREG_IMAGE] += static_cast<uint64_t>(imageShift);
            const uint64_t cells[8] = {5, doubleBits(-1.5), 0xFFFF0000FFFFull, 3, doubleBits(0.125), 9, 10,
                                       11};
            std::memcpy(script.getVariablesStart(), cells, sizeof(cells));
            script.updateA();
            const uint64_t block = reinterpret_cast<uintptr_t>(script.getRecords());
            for (uint32_t n = 0; n < tScript::kRegisterCount; ++n) {
                const bool address = n == tScript::REG_STACK || n == tScript::REG_FLAG_WORD;
                out.mWords.push_back(address ? r[n] - block : r[n]);
            }
            for (uint32_t n = 0; n < 8; ++n) out.mWords.push_back(script.getRecord(0)[n]);
            out.mWords.push_back(script.getRecord(0)[12]);
            const uint8_t* v = script.getVariablesStart();
            for (const uint8_t* p = v; p + 8 <= script.getVariablesEnd(); p += 8) {
                uint64_t cell;
                std::memcpy(&cell, p, sizeof(cell));
                out.mWords.push_back(cell);
            }
            // The log's lines without their times.
            const std::string text = log.text();
            for (size_t at = text.find("[ERROR"); at != std::string::npos; at = text.find("[ERROR", at + 1)) {
                const size_t time = text.find(')', at);
                const size_t end = text.find('\n', at);
                if (time != std::string::npos && end != std::string::npos && time < end) {
                    out.mLog += text.substr(time + 1, end - time);
                }
            }
        }
        if (!decoded) scriptCmd_declareQuickCommands();
        return out;
    }

    // The same image run both ways must leave the same state and log the same lines.
    void expectSame(const std::string& body, uint64_t flag = 0, uint64_t loop = 0, int64_t imageShift = 0) {
        const auto assembled = yoha::tools::assembleVxs(".script 1 8 8\n" + body + "\n 0.0\n");
        ASSERT_TRUE(assembled.ok()) << body << ": " << assembled.errorText();
        expectSameImage(assembled.mImage, body, flag, loop, imageShift);
    }
    void expectSameImage(const std::vector<uint8_t>& image, const std::string& what, uint64_t flag = 0,
                         uint64_t loop = 0, int64_t imageShift = 0) {
        const Outcome handler = runOnce(image, false, flag, loop, imageShift);
        const Outcome decoded = runOnce(image, true, flag, loop, imageShift);
        EXPECT_EQ(decoded.mWords, handler.mWords) << what << " flag " << flag << " loop " << loop;
        EXPECT_EQ(decoded.mLog, handler.mLog) << what;
    }
};

// Targets: registers of the thread and of record 0, a cell, an indexed cell, a cell past the
// variables and an immediate (refused). Sources likewise, with immediates and a cell below the
// variables (read narrow by the handler).
// Base or index registers past 46 are refused whatever they hold.
const char* const kTargets[] = {"r10", "r40", "[r37+8]", "[r37+r11+8]", "[r37+64]", "#3", "[r50+0]"};
const char* const kSources[] = {"r11", "r40", "#-5", "[r37+0]", "[r37+r11+16]", "[r37-8]", "[r37+r50+0]"};
const char* const kFloatSources[] = {"r12", "#1.5", "[r37+8]", "[r37+r11+24]"};

TEST_F(ScriptDecodedTest, DeclaredValueCommandsDoWhatTheirHandlersDo) {
    ASSERT_FALSE(declared().empty());
    struct Command {
        const char* name;
        Op op;
        bool floats;
    };
    const Command commands[] = {
        {"4.1", Op::Move, false},
        {"6.1", Op::MoveUnsigned, false},
        {"4.9", Op::Add, false},
        {"4.10", Op::Subtract, false},
        {"4.11", Op::Multiply, false},
        {"4.14", Op::ShiftLeft, false},
        {"4.18", Op::And, false},
        {"4.20", Op::Or, false},
        {"4.24", Op::Xor, false},
        {"4.2", Op::Compare, false},
        {"6.3", Op::CompareUnsigned, false},
        {"4.4", Op::Increment, false},
        {"4.5", Op::Decrement, false},
        {"5.1", Op::FloatMove, false},
        {"5.3", Op::FloatAdd, true},
        {"5.4", Op::FloatSubtract, true},
        {"5.5", Op::FloatMultiply, true},
        {"5.2", Op::FloatCompare, true},
    };
    for (const Command& c : commands) {
        const std::string name = c.name;
        const auto group = static_cast<uint8_t>(std::stoi(name));
        const auto command = static_cast<uint8_t>(std::stoi(name.substr(name.find('.') + 1)));
        EXPECT_EQ(tScript::getQuickCommand(group, command), c.op) << name;
        const bool floatRead = c.floats || c.op == Op::FloatMove;
        const std::vector<const char*> sources =
            floatRead ? std::vector<const char*>(std::begin(kFloatSources), std::end(kFloatSources))
                      : std::vector<const char*>(std::begin(kSources), std::end(kSources));
        switch (c.op) {
            case Op::Increment:
            case Op::Decrement:
                for (const char* a : kTargets) expectSame(name + " " + a);
                break;
            case Op::Compare:
            case Op::CompareUnsigned:
            case Op::FloatCompare:
                for (const char* a : sources) {
                    for (const char* b : sources) expectSame(name + " " + a + ", " + b);
                }
                break;
            case Op::Move:
            case Op::MoveUnsigned:
            case Op::FloatMove:
                for (const char* a : kTargets) {
                    for (const char* b : sources) expectSame(name + " " + a + ", " + b);
                }
                break;
            default:
                for (const char* a : kTargets) {
                    for (const char* b : sources) {
                        for (const char* x : sources) expectSame(name + " " + a + ", " + b + ", " + x);
                    }
                }
                break;
        }
    }
}

TEST_F(ScriptDecodedTest, DeclaredJumpsAndTheLoopGoWhereTheirHandlersGo) {
    const std::string kBranches = "\n 4.1 r20, #1\n 0.0\nyes: 4.1 r20, #2\n 0.0\n";
    for (uint32_t condition = 0; condition <= 8; ++condition) {
        for (const int64_t flag : {-3, 0, 5}) {
            // The image register moved by 2 puts every target off the word grid: refused.
            for (const int64_t shift : {0, 2}) {
                expectSame(" 2." + std::to_string(condition) + " @yes" + kBranches,
                           static_cast<uint64_t>(flag), 0, shift);
            }
        }
    }
    // Offsets an index entry cannot hold (below the image register, off the word grid, past
    // its field) go through the decoded record; with the image register moved to meet them
    // they land where the handler lands.
    const auto assembled = yoha::tools::assembleVxs(".script 1 8 8\nj: 2.0 @yes" + kBranches + "\n 0.0\n");
    ASSERT_TRUE(assembled.ok()) << assembled.errorText();
    const int64_t jump = assembled.mLabels.at("j");
    const int64_t yes = assembled.mLabels.at("yes");
    for (const int64_t offset : {yes, yes + 2, yes - 1024, yes + (int64_t{1} << 22)}) {
        for (const int64_t shift : {int64_t{0}, int64_t{1024}, -(int64_t{1} << 22)}) {
            std::vector<uint8_t> image = assembled.mImage;
            const auto word = static_cast<int32_t>(offset);
            std::memcpy(&image[static_cast<size_t>(jump) + 4], &word, sizeof(word));
            expectSameImage(image, "offset " + std::to_string(offset) + " shift " + std::to_string(shift), 0,
                            0, shift);
        }
    }
    // The loop on register 2: negative counts, a count that runs out, and its target operand in
    // each form.
    for (const int64_t count : {-1, 0, 1, 2, 3}) {
        for (const char* target : {"#@yes", "[r37+0]"}) {
            for (const int64_t shift : {0, 2}) {
                expectSame(" 6.12 " + std::string(target) + kBranches, 0, static_cast<uint64_t>(count),
                           shift);
            }
        }
    }
}

// Cells based on the thread's own registers (the stack register 5 points at the end of its
// locals) and indexed by record 0's, mixed in one instruction; and code that runs off the end
// of the image straight from a decoded instruction, on a whole word and on a part of one.
TEST_F(ScriptDecodedTest, CellsOfEitherRecordAndTheEndOfTheImage) {
    for (const char* body : {
             "4.9 [r5-8], [r5-8], r10",           // read, changed and written through r5
             "4.9 r10, [r5+r11-16], [r37+r40+0]",  // own base with own index; shared with shared
             "5.3 [r5-8], r12, [r37+r40+0]",       // a float into a local cell
             "4.1 r40, [r5-8]",                    // into a register of record 0
             "4.2 [r5-8], [r37+r40+0]",
             "4.9 [r5+0], r10, #1",  // past the locals: left to the handler
             "4.4 [r5+r11-24]",
         }) {
        expectSame(body);
    }
    for (const size_t extra : {size_t{0}, size_t{2}}) {
        const auto assembled = yoha::tools::assembleVxs(".script 1 8 8\n 4.9 r10, r10, #1\n 4.4 [r37+0]\n");
        ASSERT_TRUE(assembled.ok()) << assembled.errorText();
        std::vector<uint8_t> image = assembled.mImage;
        image.resize(image.size() + extra, 0);
        expectSameImage(image, "no end, " + std::to_string(extra) + " bytes more");
    }
}

TEST_F(ScriptDecodedTest, AChangedJumpOffsetTakesItsNewTarget) {
    const std::string source =
        ".script 1 8 8\nj: 2.0 @a\na: 4.1 r20, #1\n 1.0 n16=1\n 2.0 @j\nb: 4.1 r20, #2\n 1.0 n16=1\n 2.0 "
        "@j\n";
    const auto assembled = yoha::tools::assembleVxs(source);
    ASSERT_TRUE(assembled.ok()) << assembled.errorText();
    std::vector<uint8_t> image = assembled.mImage;
    const uint32_t jump = assembled.mLabels.at("j");
    tScriptCmd script(image.data(), image.size(), "jump.vxs", nullptr);
    uint64_t* r = script.getRecord(1);
    script.updateA();
    EXPECT_EQ(r[20], 1u);
    script.updateA();
    EXPECT_EQ(r[20], 1u) << "decoded, the jump still goes to a";

    // The jump's target is decoded into its index entry: the reported change must reach it.
    const auto b = static_cast<int32_t>(assembled.mLabels.at("b"));
    std::memcpy(&image[jump + 4], &b, sizeof(b));
    script.codeChanged(&image[jump + 4], sizeof(b));
    script.updateA();
    EXPECT_EQ(r[20], 2u);
}

TEST_F(ScriptDecodedTest, AChangedCodeWordRunsAsItsNewInstruction) {
    // 4.9 r10, r10, #5 is one word of registers and the immediate behind a descriptor word.
    std::vector<uint8_t> image =
        yoha::test::assembleScript(".script 1 8 8\ntop: 4.9 r10, r10, #5\n    1.0 n16=1\n    2.0 @top\n");
    const auto labels = yoha::tools::assembleVxs(".script 1 8 8\ntop: 4.9 r10, r10, #5\n").mLabels;
    const uint32_t top = labels.at("top");
    tScriptCmd script(image.data(), image.size(), "patched.vxs", nullptr);
    uint64_t* r = script.getRecord(1);
    script.updateA();
    EXPECT_EQ(r[10], 5u);
    EXPECT_EQ(script.getDecodedCount(), 1u);  // the addition; the wait is its handler's

    // A new immediate.
    const int32_t seven = 7;
    ASSERT_EQ(image[top + 8], 5);
    std::memcpy(&image[top + 8], &seven, sizeof(seven));
    script.codeChanged(&image[top + 8], sizeof(seven));
    EXPECT_EQ(script.getDecodedCount(), 0u);
    script.updateA();
    EXPECT_EQ(r[10], 12u);
    EXPECT_EQ(script.getDecodedCount(), 2u);  // and the jump back

    // A new command: subtraction.
    ASSERT_EQ(image[top + 1], 9);
    image[top + 1] = 10;
    script.codeChanged(&image[top + 1], 1);
    script.updateA();
    EXPECT_EQ(r[10], 5u);

    // A command nobody declared: its handler runs (4.27 A = max(B, X)).
    image[top + 1] = 27;
    script.codeChanged(&image[top], 4);
    script.updateA();
    EXPECT_EQ(r[10], 7u);
    EXPECT_EQ(script.getDecodedCount(), 1u);  // the jump

    // Reports outside the image, or of nothing, change nothing.
    uint8_t elsewhere[4] = {};
    script.codeChanged(elsewhere, sizeof(elsewhere));
    script.codeChanged(image.data(), 0);
    script.updateA();
    EXPECT_EQ(r[10], 7u);
}

}  // namespace
