// The assembler's bytes against the compiled script layout.
#include "script/VxsAssembler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "YohaTestPaths.h"

namespace {

using yoha::tools::assembleVxs;

// Views the image as 32-bit words in host byte order. One to three bytes left over at the end
// would be dropped unnoticed, which is why assembleWords checks the size first.
std::vector<uint32_t> words(const std::vector<uint8_t>& image) {
    std::vector<uint32_t> w(image.size() / 4);
    std::memcpy(w.data(), image.data(), w.size() * 4);
    return w;
}

// Uses EXPECT and not ASSERT because a function that returns a value cannot hold a fatal
// assertion; a failed assembly is reported and the test goes on with whatever image there is.
std::vector<uint32_t> assembleWords(const std::string& text) {
    const auto result = assembleVxs(text);
    EXPECT_TRUE(result.ok()) << result.errorText();
    EXPECT_EQ(result.mImage.size() % 4, 0u);
    return words(result.mImage);
}

// Label values count from the start of the image, header included: 16 header bytes, 4 for the
// command 2.0 and 4 for its argument put start at 24.
TEST(VxsAssembler, HeaderLayout) {
    const auto result = assembleVxs(".script 3 0x1234 0x5678\n 2.0 @start\nstart: 0.1\n");
    ASSERT_TRUE(result.ok()) << result.errorText();
    const std::vector<uint8_t> expected = {
        3,    0,    0, 0,  // thread count
        0x34, 0x12, 0, 0,  // shared area, 2 unread bytes
        0x78, 0x56, 0, 0,  // local area, then 6 unread bytes
        0,    0,    0, 0,  //
        2,    0,    0, 0,  // 2.0
        24,   0,    0, 0,  // @start
        0,    1,    0, 0,  // 0.1
    };
    EXPECT_EQ(result.mImage, expected);
    EXPECT_EQ(result.label("start"), 24u);
}

TEST(VxsAssembler, OperandEncodingsAsATable) {
    struct Case {
        const char* line;
        std::vector<uint32_t> words;
    };
    // A command word holds the group in byte 0, the command in byte 1 and operand descriptors in
    // bytes 2 and 3, a single operand going to byte 3. Descriptors below 0x2F are register
    // numbers, 0x2F announces an immediate word, 0x40 plus a register is a base with a 32-bit
    // displacement, and 0x80 plus a register adds an index. There the extension word has the index
    // register in its low half and a signed 16-bit displacement in its high half, so [r5+r2-8]
    // gives 0x85 and 0xFFF80002.
    const std::vector<Case> cases = {
        {"5.2 r3, r7", {0x07030205}},
        {"1.2 r46", {0x2E000201}},
        {"4.1 #-2", {0x2F000104, 0xFFFFFFFE}},
        {"4.1 #0xFFFFFFFE", {0x2F000104, 0xFFFFFFFE}},
        {"5.3 #1.5", {0x2F000305, 0x3FC00000}},
        {"4.1 [r1+16]", {0x41000104, 16}},
        {"4.1 [r1-8]", {0x41000104, 0xFFFFFFF8}},
        {"4.1 [r48]", {0x70000104, 0}},
        {"4.1 [r5+r2-8]", {0x85000104, 0xFFF80002}},
        {"4.1 [r5 + r2]", {0x85000104, 0x00000002}},
        {"4.1 r30", {0x1E000104}},
        // Two operands: a register first keeps the second's descriptor in byte 3...
        {"4.1 r6, #7", {0x2F060104, 7}},
        {"4.1 r6, [r37+8]", {0x65060104, 8}},
        // ... anything else puts it in byte 0 of a continuation word behind the first's extension.
        {"4.1 [r37+8], #7", {0x00650104, 8, 0x2F, 7}},
        {"4.1 #3, r6", {0x002F0104, 3, 6}},
        {"4.1 [r5+r2-8], [r1-4]", {0x00850104, 0xFFF80002, 0x41, 0xFFFFFFFC}},
        // Further operands take a word each, descriptor in byte 3.
        {"4.9 r2, r3, #9", {0x03020904, 0x2F000000, 9}},
        {"4.29 [r37], r1, r2, [r9+4]", {0x00651D04, 0, 1, 0x02000000, 0x49000000, 4}},
        // Inline arguments follow the operands.
        {"3.1 #4, @x\nx:", {0x2F000103, 4, 12}},
        {"1.1 $2.5", {0x00000101, 0x40200000}},
        {"1.13 $2, $-1", {0x00000D01, 2, 0xFFFFFFFF}},
        {"1.0 n16=3", {0x00030001}},
        {"1.5 n16=-1, $8", {0xFFFF0501, 8}},
        {"1.9 b2=2, r6", {0x06020901}},
        {"0.4 \"abc\"", {0x00000400, 0x00636261}},
        {"0.4 \"abcd\"", {0x00000400, 0x64636261, 0}},
        {"0.4 \"\"", {0x00000400, 0}},
    };
    // Each line is assembled as its own program without .script, so there is no header and offsets
    // start at 0: x in the 3.1 case lies behind three words, at 12.
    for (const Case& c : cases) {
        EXPECT_EQ(assembleWords(c.line), c.words) << c.line;
    }
}

// Four words precede b, so the forward reference @b is 16. Two floats and the three words of the
// string follow, which puts c and d, two labels on one spot, at 36. The semicolon inside the
// quotes is text and starts no comment.
TEST(VxsAssembler, DataDirectivesAndLabels) {
    const auto w = assembleWords(R"(
; a comment line
a:  .word 1, -1, 0x10, @b   ; trailing comment
b:  .float 1.5, -2
    .string "hi;there"
c: d: .word @c, @d
)");
    // Eight characters take a whole zero word behind them.
    EXPECT_EQ(w, (std::vector<uint32_t>{1, 0xFFFFFFFF, 16, 16, 0x3FC00000, 0xC0000000, 0x743B6968, 0x65726568,
                                        0, 36, 36}));
}

TEST(VxsAssembler, ErrorsNameTheirLines) {
    struct Case {
        const char* text;
        const char* message;
        int line;
    };
    // Several rows sit just past a limit: r47 would collide with the immediate descriptor 0x2F,
    // 40000 does not fit the signed 16-bit displacement, 70000 does not fit 16 bits, and b3 is
    // already taken by the descriptor of the single operand r1. A duplicate label is reported at
    // its second definition.
    const std::vector<Case> cases = {
        {"2.0 @nowhere", "unknown label nowhere", 1},
        {"\n4.1 r47", "bad operand r47", 2},
        {"4.1 [r1+r2+r3]", "bad operand", 1},
        {"4.1 [r5+r2+40000]", "bad operand", 1},
        {"4.1 @x, r1\nx:", "operand after inline arguments", 1},
        {"4.1 r1, b3=2", "clashes", 1},
        {"1.0 n16=70000", "bad byte value", 1},
        {"x: .word 1\nx: .word 2", "label defined twice: x", 2},
        {"256.0", "expected GROUP.COMMAND", 1},
        {".script 1 2", ".script wants", 1},
        {".bogus", "unknown directive", 1},
        {"0.4 \"open", "unterminated string", 1},
    };
    for (const Case& c : cases) {
        const auto result = assembleVxs(c.text);
        // Stops here when a text assembles after all, before mErrors[0] is read.
        ASSERT_FALSE(result.ok()) << c.text;
        EXPECT_TRUE(result.mImage.empty()) << c.text;
        EXPECT_EQ(result.mErrors[0].mLine, c.line) << c.text;
        EXPECT_NE(result.mErrors[0].mMessage.find(c.message), std::string::npos)
            << c.text << " -> " << result.mErrors[0].mMessage;
    }
}

TEST(VxsAssembler, CommandWritesTheImage) {
    yoha::test::TempDir dir;
    const auto in = dir.write("a.txt", ".script 1 0 0\n 0.1\n");
    const auto out = dir / "a.vxs";
    const std::string exe = std::string(YOHA_VXS_PATH);
    ASSERT_EQ(std::system((exe + " asm " + in.string() + " " + out.string()).c_str()), 0);
    const std::string bytes = yoha::test::TempDir::read(out);
    // A 16-byte header and one command word make 20 bytes; byte 16 is the group 0 and byte 17 the
    // command 1.
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[17], 1);

    const auto bad = dir.write("b.txt", "2.0 @nowhere\n");
    EXPECT_NE(
        std::system((exe + " asm " + bad.string() + " " + (dir / "b.vxs").string() + " 2>/dev/null").c_str()),
        0);
    // A failed run must leave no output file that could pass for a finished script.
    EXPECT_FALSE(std::filesystem::exists(dir / "b.vxs"));
    EXPECT_NE(std::system((exe + " 2>/dev/null").c_str()), 0);
}

}  // namespace
