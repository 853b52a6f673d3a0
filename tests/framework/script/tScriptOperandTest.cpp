// Operand descriptors and the readers built on them, read straight from assembled words.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "ScriptTestSupport.h"
#include "script/tScript.h"

namespace {

using Vx::tScript;
using yoha::test::LogCapture;

// Script registers hold addresses as plain 64-bit numbers, so the tests need pointers in that
// form.
uint64_t addr(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

// The raw bits of the double, not its converted value; this is how registers and variables hold
// floats.
uint64_t bitsOf(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

// Writes past the script's own address checks, so the caller must pass 8 writable bytes. memcpy
// leaves the alignment free.
void put64(uint64_t address, uint64_t v) {
    std::memcpy(reinterpret_cast<void*>(address), &v, 8);
}

// One instruction per label in a script with 2 threads, 4 shared words and 8 local words.
const char* kOperands = R"(
.script 2 4 8
regs:     0.0 r3, r7
imm:      0.0 #0xFFFFFFFE
mem:      0.0 [r1+16]
indexed:  0.0 [r5+r2-8]
shared:   0.0 r30
flt:      0.0 #1.5
badbase:  0.0 [r48+16]
memfirst: 0.0 [r37+8], #7
immfirst: 0.0 #3, r6
third:    0.0 r2, r3, #9
idxneg:   0.0 [r5+r2-8], [r1-4]
)";

// Holds a script set up from kOperands, with record 0 for the shared registers and record 1 for
// the thread the tests act as. Register numbers from 28 on fall into record 0, so r30 is its
// register 2 and r37 its register 9.
class ScriptOperandTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto result = yoha::tools::assembleVxs(kOperands);
        ASSERT_TRUE(result.ok()) << result.errorText();
        mImage = result.mImage;
        mLabels = result.mLabels;
        // The script is given mImage's own bytes, and tests expect addresses inside them, so the
        // vector must not be reallocated afterwards.
        ASSERT_TRUE(mScript.setup(mImage.data(), mImage.size(), 0, "ops.vxs"));
        mRecord = mScript.getRecord(1);
    }
    // Labels are byte offsets from the start of the image; an unknown label throws.
    const uint8_t* at(const std::string& label) const { return mImage.data() + mLabels.at(label); }
    uint64_t shared() const { return addr(mScript.getVariablesStart()); }

    // Declared before mScript, so the bytes outlive the script that was set up on them.
    std::vector<uint8_t> mImage;
    std::map<std::string, uint32_t> mLabels;
    tScript mScript;
    uint64_t* mRecord = nullptr;
};

TEST_F(ScriptOperandTest, DescriptorFormsAsATable) {
    struct Case {
        const char* name;
        const char* label;
        std::function<void(tScript&, uint64_t*)> prepare;
        // Reads through the reader under test; returns the value seen.
        std::function<int64_t(tScript&, uint64_t*, const uint8_t*&)> read;
        int64_t expected;
        // Bytes by which the reader must move ip: 4 for the instruction word and 4 more for each
        // immediate, offset or continuation word. For memfirst that is word, offset, continuation
        // word and immediate, 16 in all. A second operand needs no continuation word when the
        // first is a plain register.
        ptrdiff_t advance;
    };
    // These two differ only in how 32-bit values are widened: 0xFFFFFFFE reads as -2 here and as
    // 4294967294 through unsignedOne.
    auto signedOne = [](tScript& s, uint64_t* r, const uint8_t*& ip) { return s.getRegister(r, ip); };
    auto unsignedOne = [](tScript& s, uint64_t* r, const uint8_t*& ip) {
        return static_cast<int64_t>(s.getRegisterU(r, ip));
    };
    const uint64_t base = shared();
    const std::vector<Case> cases = {
        {"thread registers 3 and 7", "regs", [](tScript&, uint64_t* r) { r[3] = 30, r[7] = uint64_t(-70); },
         [](tScript& s, uint64_t* r, const uint8_t*& ip) {
             // Both operands are folded into one number, so a swap or a wrong operand changes the
             // result: 30 and -70 give 29930.
             int64_t a, b;
             s.getRegisterRef(r, ip, a, b);
             return a * 1000 + b;
         },
         30 * 1000 - 70, 4},
        {"immediate, signed", "imm", nullptr, signedOne, -2, 8},
        {"immediate, unsigned", "imm", nullptr, unsignedOne, 4294967294LL, 8},
        {"memory in the variables: 64 bits", "mem",
         [base](tScript&, uint64_t* r) {
             r[1] = base;
             put64(base + 16, 0x1122334455667788ull);
         },
         unsignedOne, 0x1122334455667788LL, 8},
        {"memory in a record: 32 bits, zero-extended", "mem",
         [](tScript& s, uint64_t* r) {
             // The operand adds 16 bytes, which from the start of record 0 is its register 2. The
             // upper half of the value must not show up in the result.
             r[1] = addr(s.getRecord(0));
             s.getRecord(0)[2] = 0xAAAABBBBFFFFFFF0ull;
         },
         unsignedOne, 0xFFFFFFF0LL, 8},
        {"memory in a record: 32 bits, sign-extended", "mem",
         [](tScript& s, uint64_t* r) {
             r[1] = addr(s.getRecord(0));
             s.getRecord(0)[2] = 0xAAAABBBBFFFFFFF0ull;
         },
         signedOne, -16, 8},
        {"memory in the image: 32 bits", "mem",
         [this](tScript&, uint64_t* r) { r[1] = addr(at("imm")) - 12; }, unsignedOne, 0xFFFFFFFELL, 8},
        {"indexed: R(5) + R(2) - 8", "indexed",
         [](tScript&, uint64_t* r) {
             // With an index of 0 the address is r5 - 8, the cell filled on the next line.
             r[2] = 0;
             put64(r[5] - 8, 4242);
         },
         signedOne, 4242, 8},
        {"shared register 30 is register 2 of record 0", "shared",
         [](tScript& s, uint64_t*) { s.getRecord(0)[2] = 2; }, signedOne, 2, 4},
        {"float immediate 0x3FC00000", "flt", nullptr,
         [](tScript& s, uint64_t* r, const uint8_t*& ip) {
             // Scaled by 10 so that the fraction survives the cast: 1.5 becomes 15.
             return static_cast<int64_t>(s.getFloatOperand(r, ip) * 10);
         },
         15, 8},
        {"memory with register 48: offset alone, refused", "badbase", nullptr, signedOne, 0, 8},
        {"memory first, immediate second", "memfirst", nullptr,
         [](tScript& s, uint64_t* r, const uint8_t*& ip) {
             // getOperandV returns the value of the second operand and puts the address of the
             // first in a. r37 holds the start of the variables after setup, so the address part
             // is 8 and the sum 7 * 1000 + 8.
             uint64_t a;
             const int64_t v = s.getOperandV(r, ip, a);
             return v * 1000 + static_cast<int64_t>(a - addr(s.getVariablesStart()));
         },
         7008, 16},
        {"immediate first, register second", "immfirst", [](tScript&, uint64_t* r) { r[6] = 66; },
         [](tScript& s, uint64_t* r, const uint8_t*& ip) {
             int64_t a, b;
             s.getRegisterRef(r, ip, a, b);
             return a * 100 + b;
         },
         366, 12},
        {"a third operand in a word of its own", "third", [](tScript&, uint64_t* r) { r[2] = 2, r[3] = 3; },
         [](tScript& s, uint64_t* r, const uint8_t*& ip) {
             // getRegisterRef takes two operands and leaves ip on the third one's word, where
             // getRegister goes on: 2, 3 and 9 give 239.
             int64_t a, b;
             s.getRegisterRef(r, ip, a, b);
             return a * 100 + b * 10 + s.getRegister(r, ip);
         },
         239, 12},
        {"indexed first, memory second in a continuation word", "idxneg",
         [base](tScript& s, uint64_t* r) {
             r[2] = 0;
             put64(r[5] - 8, 5);
             s.getRecord(0)[9] = base;  // r37
             // The second operand is [r1-4], so base + 12 leads to base + 8, where the 6 is put.
             r[1] = base + 12;
             put64(base + 8, 6);
         },
         [](tScript& s, uint64_t* r, const uint8_t*& ip) {
             int64_t a, b;
             s.getRegisterRef(r, ip, a, b);
             return a * 10 + b;
         },
         56, 16},
    };
    // The rows share one script, so registers and cells set by a row are still there for the next;
    // a row has to prepare whatever it depends on.
    for (const Case& c : cases) {
        // A fresh log for each row keeps one row's messages out of the next row's checks.
        LogCapture log;
        if (c.prepare) c.prepare(mScript, mRecord);
        const uint8_t* ip = at(c.label);
        const uint8_t* start = ip;
        EXPECT_EQ(c.read(mScript, mRecord, ip), c.expected) << c.name;
        EXPECT_EQ(ip - start, c.advance) << c.name;
        // A refused address is logged and reads 0, but does not put the script into the fault
        // state.
        EXPECT_FALSE(mScript.hasFault()) << c.name;
        // Register 48 does not exist and counts as 0, so the address is just the offset 16. That
        // lies outside the script, hence two messages: one for the register and one for the
        // address.
        if (std::string(c.label) == "badbase") {
            EXPECT_TRUE(log.contains("tScript::getRegister: error nCmd:48")) << c.name;
            EXPECT_TRUE(log.contains("outside the script refused")) << c.name;
        }
    }
}

TEST_F(ScriptOperandTest, FloatsOutsideTheVariablesKeepSinglePrecision) {
    const uint8_t* ip = at("mem");
    // r1 + 16 is register 2 of record 0, outside the variables, so the double 1.1 comes back
    // rounded to 1.1f.
    mRecord[1] = addr(mScript.getRecord(0));
    mScript.getRecord(0)[2] = bitsOf(1.1);
    EXPECT_EQ(mScript.getFloatOperand(mRecord, ip), static_cast<double>(1.1f));

    // The same bits inside the variables are read as a whole double and come back unrounded.
    ip = at("mem");
    mRecord[1] = shared();
    put64(shared() + 16, bitsOf(1.1));
    EXPECT_EQ(mScript.getFloatOperand(mRecord, ip), 1.1);

    // Registers are read as whole doubles as well, here two of them in one call.
    ip = at("regs");
    mRecord[3] = bitsOf(-2.25);
    mRecord[7] = bitsOf(0.5);
    double a, b;
    mScript.getPointerOperand(mRecord, ip, a, b);
    EXPECT_EQ(a, -2.25);
    EXPECT_EQ(b, 0.5);
}

TEST_F(ScriptOperandTest, AddressesAndStoresStayInsideTheScript) {
    LogCapture log;
    // An immediate used as an address is the immediate word; writing there is refused.
    const uint8_t* ip = at("imm");
    uint64_t address = 0;
    EXPECT_EQ(mScript.getOperandAt(mRecord, ip, address), 0xFFFFFFFEu);
    // The immediate sits right behind the 4-byte instruction word.
    EXPECT_EQ(address, addr(at("imm") + 4));
    EXPECT_FALSE(mScript.storeOperand(address, 1));
    EXPECT_TRUE(log.contains("write to"));
    // Read back from the image to show that the refused store left it unchanged.
    uint32_t word;
    std::memcpy(&word, at("imm") + 4, 4);
    EXPECT_EQ(word, 0xFFFFFFFEu);

    // A register operand stores 64 bits into the register.
    ip = at("shared");
    mScript.getOperandAt(mRecord, ip, address);
    EXPECT_TRUE(mScript.storeOperand(address, 0x0123456789ABCDEFull));
    EXPECT_EQ(mScript.getRecord(0)[2], 0x0123456789ABCDEFull);

    // Addresses outside the script read 0 and point at a scratch cell.
    struct Case {
        const char* name;
        uint64_t r1;
    };
    // The operand adds 16 to r1. The second row thus starts 4 bytes before the end of the
    // variables and would run 4 bytes past it; the third lands on the first byte behind the block.
    const std::vector<Case> refused = {
        {"null page", 0x10},
        {"a 64-bit cell across the end of the variables", addr(mScript.getVariablesEnd()) - 4 - 16},
        {"just past the block", addr(mScript.getMemoryEnd()) - 16},
    };
    for (const Case& c : refused) {
        ip = at("mem");
        mRecord[1] = c.r1;
        EXPECT_EQ(mScript.getOperandAt(mRecord, ip, address), 0u) << c.name;
        EXPECT_TRUE(mScript.storeOperand(address, 99)) << c.name;  // lands in the scratch cell
        // Read again after the store: the 99 left in the scratch cell must not come back as the
        // value of a refused address.
        ip = at("mem");
        EXPECT_EQ(mScript.getOperandAt(mRecord, ip, address), 0u) << c.name;
    }
    EXPECT_TRUE(log.contains("outside the script refused"));  // later lines pass the error limit

    // Bad register numbers read 0 and drop writes.
    EXPECT_EQ(mScript.readRegister(mRecord, 47), 0u);
    mScript.writeRegister(mRecord, 99, 5);
    mScript.writeRegister(mRecord, 46, 5);
    // 46 - 28 gives register 18 of record 0; the write to 99 before it went nowhere.
    EXPECT_EQ(mScript.getRecord(0)[18], 5u);
}

TEST_F(ScriptOperandTest, RegisteredObjectsAreReachedThroughTheirHandles) {
    LogCapture log;
    struct Object {
        uint32_t a;
        int32_t b;
        double f;
    } object{7, -2, 1.1};
    // Registration is static and not tied to mScript, so the object has to be unregistered before
    // it goes out of scope. Its size, 16 bytes, sets the bounds checked below.
    tScript::registerObject(&object, sizeof(object));
    // [r1+16] with r1 = handle + offset - 16.
    auto point = [&](int64_t offset) {
        mRecord[1] = addr(&object) + static_cast<uint64_t>(offset) - 16;
        return at("mem");
    };
    uint64_t address = 0;
    const uint8_t* ip = point(0);
    EXPECT_EQ(mScript.getOperandAt(mRecord, ip, address), 7u);  // 32-bit cells
    EXPECT_EQ(address, addr(&object.a));
    EXPECT_TRUE(mScript.storeOperand(address, 0xAAAABBBBCCCCDDDDull));
    EXPECT_EQ(object.a, 0xCCCCDDDDu);  // the low 32 bits, the next cell untouched
    EXPECT_EQ(object.b, -2);
    ip = point(4);
    // The 32-bit cell is sign-extended to 64 bits.
    EXPECT_EQ(mScript.getRegister(mRecord, ip), -2);
    ip = point(8);
    // Reading an object's double rounds it to single precision, as with other memory outside the
    // variables.
    EXPECT_DOUBLE_EQ(mScript.getFloatOperand(mRecord, ip), static_cast<double>(1.1f));
    ip = point(8);
    mScript.getOperandAt(mRecord, ip, address);
    // The store writes all 8 bytes of the double, unlike storeOperand, which writes 4 into an
    // object.
    EXPECT_TRUE(mScript.storeFloatOperand(address, 2.5));
    EXPECT_EQ(object.f, 2.5);
    ip = point(12);  // the last whole 32-bit cell
    // 12 + 4 is exactly the object's size. The cell covers bytes 4 to 7 of f, so the expected
    // value is copied from there.
    uint32_t high;
    std::memcpy(&high, reinterpret_cast<const uint8_t*>(&object.f) + 4, 4);
    EXPECT_EQ(mScript.getOperandAt(mRecord, ip, address), high);
    EXPECT_FALSE(log.contains("refused"));

    // Cells that do not lie wholly inside the object read 0 and take no writes.
    for (int64_t offset : {-4, -1, 13, 16, 1000}) {
        ip = point(offset);
        EXPECT_EQ(mScript.getOperandAt(mRecord, ip, address), 0u) << offset;
        EXPECT_NE(address, addr(&object) + static_cast<uint64_t>(offset)) << offset;
        EXPECT_TRUE(mScript.storeOperand(address, 1)) << offset;  // the scratch cell
    }
    ip = point(12);  // a float cell is a whole double
    EXPECT_EQ(mScript.getFloatOperand(mRecord, ip), 0.0);
    // Handing over the object's address directly, without a read first, gives false: no scratch
    // cell takes the value. Here 12 + 8 = 20 exceeds 16, and below so does 14 + 4 = 18.
    EXPECT_FALSE(mScript.storeFloatOperand(addr(&object) + 12, 3.0));
    EXPECT_FALSE(mScript.storeOperand(addr(&object) + 14, 3));
    EXPECT_EQ(object.a, 0xCCCCDDDDu);
    EXPECT_EQ(object.b, -2);
    EXPECT_EQ(object.f, 2.5);
    EXPECT_TRUE(log.contains("outside the script refused"));

    // Once removed (the object died) its handle reaches nothing.
    tScript::unregisterObject(&object);
    EXPECT_FALSE(tScript::isRegisteredObject(addr(&object), 4));
    ip = point(0);
    EXPECT_EQ(mScript.getOperandAt(mRecord, ip, address), 0u);
    // The object is still alive on the stack here, so its fields can be checked to show that
    // neither store arrived.
    EXPECT_FALSE(mScript.storeOperand(addr(&object), 5));
    EXPECT_FALSE(mScript.storeFloatOperand(addr(&object.f), 5.0));
    EXPECT_EQ(object.a, 0xCCCCDDDDu);
    EXPECT_EQ(object.f, 2.5);
}

TEST_F(ScriptOperandTest, CellsAtTheEdgesOfTheVariables) {
    struct Case {
        const char* name;
        uint64_t cell;
        uint64_t expected;  // read unsigned
        bool refused;
    };
    const uint64_t vs = shared();
    const uint64_t ve = addr(mScript.getVariablesEnd());
    // The two halves of each pattern differ, so the result shows whether 32 or 64 bits were read.
    put64(vs, 0x1111111122222222ull);
    put64(ve - 8, 0x3333333344444444ull);
    mScript.getRecord(2)[27] = 0x5555555566666666ull;  // the last register before the variables
    // Inside the variables a cell is 64 bits wide and must fit as a whole. One cell below them the
    // width drops to 32 bits, so 0x5555555566666666 reads as 0x66666666. A cell 4 bytes before the
    // end fits neither way and is refused.
    const std::vector<Case> cases = {
        {"the first cell: 64 bits", vs, 0x1111111122222222ull, false},
        {"the last whole cell: 64 bits", ve - 8, 0x3333333344444444ull, false},
        {"a cell across the end", ve - 4, 0, true},
        {"the record below: 32 bits", vs - 8, 0x66666666ull, false},
        {"the flag words behind: 32 bits", ve, 0, false},
    };
    for (const Case& c : cases) {
        LogCapture log;
        const uint8_t* ip = at("mem");
        mRecord[1] = c.cell - 16;
        uint64_t address = 0;
        EXPECT_EQ(mScript.getOperandAt(mRecord, ip, address), c.expected) << c.name;
        if (c.refused) {
            EXPECT_NE(address, c.cell) << c.name;  // the scratch cell
        } else {
            // An accepted cell is reported by its own address, so a later store reaches the same
            // place.
            EXPECT_EQ(address, c.cell) << c.name;
        }
        // ip moves on by the full 8 bytes even when the address is refused, so the next
        // instruction is still found.
        EXPECT_EQ(ip - at("mem"), 8) << c.name;
        EXPECT_EQ(log.contains("outside the script refused"), c.refused) << c.name;
    }
}

TEST_F(ScriptOperandTest, BadIndexRegisterCountsAsZero) {
    // [r5+r2-8] with the index register number patched to 50.
    const size_t word = mLabels.at("indexed") + 4;
    // The index register number takes the low two bytes of the operand's second word, lowest byte
    // first.
    mImage[word] = 50;
    mImage[word + 1] = 0;
    // With the index counted as 0 the address is r5 - 8, and the read still succeeds despite the
    // logged error.
    put64(mRecord[5] - 8, 777);
    LogCapture log;
    const uint8_t* ip = at("indexed");
    EXPECT_EQ(mScript.getRegister(mRecord, ip), 777);
    EXPECT_EQ(ip - at("indexed"), 8);
    EXPECT_TRUE(log.contains("tScript::getRegister: error nCmd:50"));
}

TEST_F(ScriptOperandTest, AfterAFaultOnlyRegistersAreRead) {
    mRecord[7] = 70;
    mScript.setFault();
    LogCapture log;
    const uint8_t* ip = at("regs");
    int64_t a = 0, b = 0;
    // A plain register operand needs no memory access, so it still gives its value after the
    // fault.
    mScript.getRegisterRef(mRecord, ip, a, b);
    EXPECT_EQ(b, 70);
    EXPECT_EQ(ip - at("regs"), 4);

    ip = at("imm");
    // An immediate is read from the image, which counts as memory: it gives 0 now, but ip still
    // passes its word.
    EXPECT_EQ(mScript.getRegister(mRecord, ip), 0);
    EXPECT_EQ(ip - at("imm"), 8);
    mRecord[1] = shared();
    // A value other than 0 in a valid cell, so that the 0 read below can only come from the fault.
    put64(shared() + 16, 5);
    ip = at("mem");
    EXPECT_EQ(mScript.getRegister(mRecord, ip), 0);
    // One message for the immediate and one for the memory operand; the registers add none.
    EXPECT_EQ(log.count("outside the script refused"), 2u);
}

// Instructions at the very end of an image, whole and cut short by a word.
TEST(ScriptOperandEdges, InstructionsAtTheEndOfTheImage) {
    struct Case {
        const char* name;
        const char* code;
        size_t cut;  // bytes taken off the end of the image
        std::function<int64_t(tScript&, uint64_t*, const uint8_t*&)> read;
        int64_t expected;
        ptrdiff_t advance;
        bool fault;
    };
    auto pair = [](tScript& s, uint64_t* r, const uint8_t*& ip) {
        int64_t a, b;
        s.getRegisterRef(r, ip, a, b);
        return a * 100 + b;
    };
    auto one = [](tScript& s, uint64_t* r, const uint8_t*& ip) { return s.getRegister(r, ip); };
    // Passes the descriptor byte, the top one of the instruction word, by hand. It has to be taken
    // before the call moves ip.
    auto general = [](tScript& s, uint64_t* r, const uint8_t*& ip) {
        uint8_t desc = ip[3];
        uint64_t address;
        return s.getOperandSized(r, desc, address, ip, true);
    };
    // A missing word counts as 0 while the operand before it still holds: r3 with its immediate
    // cut off gives 3 * 100 + 0 = 300. ip advances as if the word were there.
    const std::vector<Case> cases = {
        {"two registers in the last word", "0.0 r3, r7", 0, pair, 307, 4, false},
        {"an immediate in the last two words", "0.0 #-7", 0, one, -7, 8, false},
        {"the same through the general reader", "0.0 #-7", 0, general, -7, 8, false},
        {"a register and an immediate in the last words", "0.0 r3, #9", 0, pair, 309, 8, false},
        {"an immediate without its word", "0.0 #-7", 4, one, 0, 8, true},
        {"a second operand without its word", "0.0 r3, #9", 4, pair, 300, 8, true},
        {"a memory operand without its offset", "0.0 [r37+8]", 4, one, 0, 8, true},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image =
            yoha::test::assembleScript(std::string(".script 1 4 8\n") + c.code + "\n");
        // setup still accepts the shortened image; the missing word is only noticed when the
        // operand is read.
        image.resize(image.size() - c.cut);
        tScript script;
        ASSERT_TRUE(script.setup(image.data(), image.size(), 0, "edge.vxs")) << c.name;
        uint64_t* record = script.getRecord(1);
        record[3] = 3;
        record[7] = 7;
        LogCapture log;
        // The code starts behind the 16 header bytes.
        const uint8_t* ip = image.data() + 16;
        EXPECT_EQ(c.read(script, record, ip), c.expected) << c.name;
        EXPECT_EQ(ip - (image.data() + 16), c.advance) << c.name;
        // Running past the image sets the fault state, unlike a refused address, which only logs.
        EXPECT_EQ(script.hasFault(), c.fault) << c.name;
        EXPECT_EQ(log.contains("instruction runs past the image"), c.fault) << c.name;
    }
}

TEST_F(ScriptOperandTest, VectorsAreThreeDoubles) {
    const uint64_t cell = shared();
    // Takes 3 * 8 = 24 bytes from cell on, so y sits at cell + 8, as the raw read below confirms.
    mScript.setVec3Operand(cell, Vx::Vec3(1.5f, -2.0f, 0.25f));
    uint64_t raw;
    std::memcpy(&raw, reinterpret_cast<void*>(cell + 8), 8);
    EXPECT_EQ(raw, bitsOf(-2.0));
    const Vx::Vec3 v = mScript.getVec3Operand(cell);
    // The parts are exact in single precision, so the trip through doubles and back compares
    // equal.
    EXPECT_EQ(v, Vx::Vec3(1.5f, -2.0f, 0.25f));

    LogCapture log;
    EXPECT_EQ(mScript.getVec3Operand(0x40), Vx::Vec3());
    // The image can be read but not written, so this store is refused; with the bad read before it
    // that makes two messages.
    mScript.setVec3Operand(addr(mImage.data()), Vx::Vec3(1, 2, 3));
    EXPECT_EQ(log.count("vector"), 2u);
}

}  // namespace
