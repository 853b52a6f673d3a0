/*
 * Turns script text into an image of 32-bit words in one pass and patches label offsets at the
 * end. assembleVxs cuts the text into numbered lines and feeds them to one Assembler, which drops
 * comments, records labels and hands the rest to directive or instruction; both write through emit
 * and emitString into the shared result. A word that names a label is written as zero with a
 * fixup, and finish, which must run after the last line, fills it in, so a label may be used
 * before it is defined. Errors are collected, and a single one empties the image.
 */
#include "script/VxsAssembler.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace yoha::tools {

namespace {

// Descriptors 0 to 46 name a register directly, and 47 says that the value is in the extension
// word. The two form bits lie above the six bits of a base register, so a base of up to 63 can be
// OR-ed in without touching them.
constexpr uint32_t kLastRegister = 46;
constexpr uint32_t kImmediateDescriptor = 47;
constexpr uint32_t kMemoryForm = 0x40;
constexpr uint32_t kIndexedForm = 0x80;

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

bool isIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

// The dot is allowed inside a name but not at its start, so a directive such as .word cannot be
// read as a label.
bool isIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// Base 0 lets the prefix choose: 0x10 is 16, 010 is 8 and 10 is 10. The whole text must be used
// up, so 12abc gives nothing.
std::optional<int64_t> parseInt(const std::string& text) {
    if (text.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0') {
        // Unsigned 32-bit values written in hexadecimal (0xFFFFFFFE) are taken as they stand.
        errno = 0;
        const unsigned long long u = std::strtoull(text.c_str(), &end, 0);
        if (errno != 0 || *end != '\0' || text[0] == '-') return std::nullopt;
        return static_cast<int64_t>(u);
    }
    return v;
}

// One f or F after the number is accepted, so 1.5f reads as 1.5.
std::optional<float> parseFloat(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const float f = std::strtof(text.c_str(), &end);
    if (*end == 'f' || *end == 'F') ++end;
    if (*end != '\0') return std::nullopt;
    return f;
}

// Copies the bit pattern instead of converting the value: 1.5 becomes 0x3FC00000, where a cast
// would give 1.
uint32_t floatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

std::optional<uint32_t> parseRegister(const std::string& text, uint32_t limit) {
    if (text.size() < 2 || text[0] != 'r') return std::nullopt;
    const auto v = parseInt(text.substr(1));
    // The digit test keeps out what strtoll would accept after the r, such as a sign or a blank:
    // r+5 is no register.
    if (!v || *v < 0 || *v > limit || !std::isdigit(static_cast<unsigned char>(text[1]))) return std::nullopt;
    return static_cast<uint32_t>(*v);
}

// A word to write, or a label whose offset it takes.
struct Word {
    uint32_t mValue = 0;
    std::string mLabel;
};

struct Operand {
    uint32_t mDesc = 0;
    // instruction reads this from the first operand to choose where the second descriptor goes.
    bool mbRegister = false;
    // Kept apart from the value because an extension of zero must still be written: [r1] has
    // offset 0 and takes the word.
    bool mbHasExt = false;
    Word mExt;
};

// Holds the state of one run. The result is kept by reference and must outlive it. Each emit and
// emitString leaves the image a whole number of words long, so label offsets are multiples of 4.
class Assembler {
public:
    explicit Assembler(VxsAsmResult& result) : mResult(result) {}

    void line(int number, std::string_view raw);
    void finish();

private:
    // Only records the message under the current line; later lines are still read, so one run can
    // report many errors.
    void error(const std::string& message) { mResult.mErrors.push_back({mLine, message}); }
    void emit(const Word& w);
    void emit(uint32_t v) { emit(Word{v, {}}); }
    void emitString(const std::string& bytes);
    std::vector<std::string> splitItems(const std::string& text);
    std::optional<std::string> parseString(const std::string& item);
    std::optional<Word> parseWordValue(const std::string& text, bool allowFloat);
    std::optional<Operand> parseOperand(const std::string& item);
    void directive(const std::string& name, const std::string& rest);
    void instruction(const std::string& head, const std::string& rest);

    VxsAsmResult& mResult;
    int mLine = 0;
    // mPos is an offset and not a pointer because the image may move as it grows. mLine keeps the
    // line of the use, since the assembler's own mLine has reached the last line when finish runs.
    struct Fixup {
        size_t mPos;
        std::string mLabel;
        int mLine;
    };
    std::vector<Fixup> mFixups;
};

// Writes in the host's byte order, as finish does when it overwrites the zero of a label word.
void Assembler::emit(const Word& w) {
    const size_t pos = mResult.mImage.size();
    mResult.mImage.resize(pos + 4);
    uint32_t v = w.mValue;
    std::memcpy(&mResult.mImage[pos], &v, 4);
    if (!w.mLabel.empty()) mFixups.push_back({pos, w.mLabel, mLine});
}

// The zero byte goes in before the padding, so "abc" takes 4 bytes and "abcd" takes 8.
void Assembler::emitString(const std::string& bytes) {
    std::vector<uint8_t>& image = mResult.mImage;
    image.insert(image.end(), bytes.begin(), bytes.end());
    image.push_back(0);
    while (image.size() % 4 != 0) image.push_back(0);
}

// Splits at commas outside quotes and brackets and trims each item. An empty text gives no items,
// but a trailing comma leaves an empty last item, which is reported and still returned.
std::vector<std::string> Assembler::splitItems(const std::string& text) {
    std::vector<std::string> items;
    std::string current;
    bool quoted = false;
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            current += c;
            // Takes the escaped character along at once, so the quote in \" does not close the
            // string.
            if (c == '\\' && i + 1 < text.size()) {
                current += text[++i];
            } else if (c == '"') {
                quoted = false;
            }
            continue;
        }
        if (c == '"') quoted = true;
        if (c == '[') ++depth;
        if (c == ']') --depth;
        if (c == ',' && depth == 0) {
            items.push_back(trim(current));
            current.clear();
            continue;
        }
        current += c;
    }
    if (quoted) error("unterminated string");
    const std::string last = trim(current);
    if (!last.empty() || !items.empty()) items.push_back(last);
    for (const std::string& item : items) {
        if (item.empty()) error("empty item");
    }
    return items;
}

std::optional<std::string> Assembler::parseString(const std::string& item) {
    if (item.size() < 2 || item.front() != '"' || item.back() != '"') return std::nullopt;
    std::string out;
    for (size_t i = 1; i + 1 < item.size(); ++i) {
        char c = item[i];
        if (c == '\\' && i + 2 < item.size()) {
            const char e = item[++i];
            c = e == 'n' ? '\n' : e == 't' ? '\t' : e == '0' ? '\0' : e;
        }
        out += c;
    }
    return out;
}

std::optional<Word> Assembler::parseWordValue(const std::string& text, bool allowFloat) {
    if (!text.empty() && text[0] == '@') {
        const std::string name = text.substr(1);
        if (name.empty() || !isIdentStart(name[0])) return std::nullopt;
        // Whether the label exists is not known yet; finish reports it if it does not.
        return Word{0, name};
    }
    // The dot alone selects a float, so 1e5 is tried as an integer and fails while 1.0e5 works.
    // With allowFloat false, as for .word, 1.5 is refused.
    if (allowFloat && text.find('.') != std::string::npos) {
        const auto f = parseFloat(text);
        if (!f) return std::nullopt;
        return Word{floatBits(*f), {}};
    }
    const auto v = parseInt(text);
    // The range joins the signed and the unsigned one: -1 and 0xFFFFFFFF both pass and give the
    // same word.
    if (!v || *v < INT32_MIN || *v > int64_t{UINT32_MAX}) return std::nullopt;
    return Word{static_cast<uint32_t>(*v), {}};
}

// Expects an item that begins with r, # or [, which instruction checks before the call, so the
// item is not empty here.
std::optional<Operand> Assembler::parseOperand(const std::string& item) {
    Operand op;
    if (item[0] == 'r') {
        const auto r = parseRegister(item, kLastRegister);
        if (!r) return std::nullopt;
        op.mDesc = *r;
        op.mbRegister = true;
        return op;
    }
    if (item[0] == '#') {
        const auto w = parseWordValue(item.substr(1), true);
        if (!w) return std::nullopt;
        op.mDesc = kImmediateDescriptor;
        op.mbHasExt = true;
        op.mExt = *w;
        return op;
    }
    if (item.front() != '[' || item.back() != ']') return std::nullopt;
    // [rB], [rB+E], [rB-E], [rB+rX], [rB+rX+F], [rB+rX-F]
    std::string inner;
    for (char c : item.substr(1, item.size() - 2)) {
        if (!std::isspace(static_cast<unsigned char>(c))) inner += c;
    }
    std::vector<std::string> terms;
    std::string term;
    // Each sign begins a new term and stays with it: r5+r2-8 becomes r5, +r2 and -8. A doubled
    // sign leaves a term that is only a sign, which is refused below.
    for (char c : inner) {
        if ((c == '+' || c == '-') && !term.empty()) {
            terms.push_back(term);
            term.clear();
        }
        term += c;
    }
    if (!term.empty()) terms.push_back(term);
    if (terms.empty() || terms.size() > 3) return std::nullopt;
    // A base may go up to 63, beyond the limit for a plain register operand, because its form bit
    // tells the two apart.
    const auto base = parseRegister(terms[0], 63);
    if (!base) return std::nullopt;
    std::optional<uint32_t> index;
    int64_t offset = 0;
    for (size_t i = 1; i < terms.size(); ++i) {
        const std::string& t = terms[i];
        if (t.size() > 1 && t[0] == '+' && t[1] == 'r') {
            // The index must come right after the base and only once, so [r1+8+r2] is refused.
            if (index || i != 1) return std::nullopt;
            index = parseRegister(t.substr(1), 0xFFFF);
            if (!index) return std::nullopt;
            continue;
        }
        const auto v = parseInt(t[0] == '+' ? t.substr(1) : t);
        if (!v || i != terms.size() - 1) return std::nullopt;
        offset = *v;
    }
    op.mbHasExt = true;
    if (index) {
        if (offset < INT16_MIN || offset > INT16_MAX) return std::nullopt;
        op.mDesc = kIndexedForm | *base;
        // The index is the low half and the offset the high half. Going through uint16_t keeps the
        // sign bits of a negative offset inside its half: [r5+r2-8] gives descriptor 0x85 and
        // extension 0xFFF80002.
        op.mExt.mValue = (*index & 0xFFFFu) | (static_cast<uint32_t>(static_cast<uint16_t>(offset)) << 16);
    } else {
        if (offset < INT32_MIN || offset > INT32_MAX) return std::nullopt;
        op.mDesc = kMemoryForm | *base;
        // [r1-8] gives descriptor 0x41 and extension 0xFFFFFFF8.
        op.mExt.mValue = static_cast<uint32_t>(static_cast<int32_t>(offset));
    }
    return op;
}

void Assembler::directive(const std::string& name, const std::string& rest) {
    if (name == ".script") {
        std::vector<int64_t> values;
        std::string item;
        // Runs one step past the end so that the last number is closed like one followed by a
        // blank.
        for (size_t i = 0; i <= rest.size(); ++i) {
            if (i == rest.size() || std::isspace(static_cast<unsigned char>(rest[i]))) {
                if (!item.empty()) {
                    const auto v = parseInt(item);
                    if (!v) return error("bad number in .script: " + item);
                    values.push_back(*v);
                    item.clear();
                }
            } else {
                item += rest[i];
            }
        }
        if (values.size() != 3) return error(".script wants THREADS SHARED LOCAL");
        // The thread count may use a full word; the two area sizes must fit in 16 bits, though
        // each is written as a word.
        if (values[0] < 0 || values[0] > UINT32_MAX || values[1] < 0 || values[1] > 0xFFFF || values[2] < 0 ||
            values[2] > 0xFFFF) {
            return error(".script value out of range");
        }
        emit(static_cast<uint32_t>(values[0]));
        emit(static_cast<uint32_t>(values[1]));
        emit(static_cast<uint32_t>(values[2]));
        emit(0u);
        return;
    }
    if (name == ".word" || name == ".float") {
        for (const std::string& item : splitItems(rest)) {
            std::optional<Word> w;
            if (name == ".float") {
                const auto f = parseFloat(item);
                if (f) w = Word{floatBits(*f), {}};
            } else {
                w = parseWordValue(item, false);
            }
            // Words already written from this line may stay, since any error empties the image in
            // the end.
            if (!w) return error("bad value in " + name + ": " + item);
            emit(*w);
        }
        return;
    }
    if (name == ".string") {
        const auto s = parseString(trim(rest));
        if (!s) return error(".string wants a quoted text");
        emitString(*s);
        return;
    }
    error("unknown directive " + name);
}

// Reads all items before it writes, because the first word holds the descriptors of up to two
// operands and cannot be formed until they are known. Returning early on a bad item therefore
// leaves no half instruction.
void Assembler::instruction(const std::string& head, const std::string& rest) {
    const size_t dot = head.find('.');
    const auto group = dot == std::string::npos ? std::nullopt : parseInt(head.substr(0, dot));
    const auto command = dot == std::string::npos ? std::nullopt : parseInt(head.substr(dot + 1));
    if (!group || !command || *group < 0 || *group > 255 || *command < 0 || *command > 255) {
        return error("expected GROUP.COMMAND, found " + head);
    }
    std::vector<Operand> operands;
    std::vector<std::pair<bool, Word>> inlineWords;  // first: string bytes follow in strings
    std::vector<std::string> strings;
    std::optional<uint32_t> byte2, byte3;
    for (const std::string& item : splitItems(rest)) {
        if (item.rfind("b2=", 0) == 0 || item.rfind("b3=", 0) == 0 || item.rfind("n16=", 0) == 0) {
            const size_t eq = item.find('=');
            const auto v = parseInt(item.substr(eq + 1));
            const bool wide = item[0] == 'n';
            // Signed and unsigned spellings are both taken: b2=-1 and b2=255 give the same byte.
            if (!v || *v < (wide ? INT16_MIN : INT8_MIN) || *v > (wide ? 0xFFFF : 0xFF)) {
                return error("bad byte value " + item);
            }
            const uint32_t bits = static_cast<uint32_t>(*v) & (wide ? 0xFFFFu : 0xFFu);
            if (wide) {
                // n16=0x1234 puts 0x34 into byte 2 and 0x12 into byte 3.
                byte2 = bits & 0xFF;
                byte3 = bits >> 8;
            } else if (item[1] == '2') {
                byte2 = bits;
            } else {
                byte3 = bits;
            }
            continue;
        }
        if (item[0] == 'r' || item[0] == '#' || item[0] == '[') {
            // Operands are written ahead of the inline arguments, so the text has to keep the same
            // order.
            if (!inlineWords.empty()) return error("operand after inline arguments: " + item);
            const auto op = parseOperand(item);
            if (!op) return error("bad operand " + item);
            operands.push_back(*op);
            continue;
        }
        if (item[0] == '"') {
            const auto s = parseString(item);
            if (!s) return error("bad string " + item);
            inlineWords.push_back({true, {}});
            strings.push_back(*s);
            continue;
        }
        if (item[0] == '@' || item[0] == '$') {
            const auto w = parseWordValue(item[0] == '$' ? item.substr(1) : item, true);
            if (!w) return error("bad inline word " + item);
            inlineWords.push_back({false, *w});
            continue;
        }
        return error("unknown item " + item);
    }

    const bool usesByte2 = operands.size() >= 2;
    const bool usesByte3 = !operands.empty();
    if ((usesByte2 && byte2) || (usesByte3 && byte3)) return error("byte modifier clashes with an operand");
    uint32_t b2 = byte2.value_or(0);
    uint32_t b3 = byte3.value_or(0);
    if (operands.size() == 1) b3 = operands[0].mDesc;
    if (operands.size() >= 2) {
        b2 = operands[0].mDesc;
        if (operands[0].mbRegister) b3 = operands[1].mDesc;
    }
    // 12.5 r1, #7 gives 0x2F01050C and then 7. 12.5 [r1+16], r2 gives 0x0041050C, then 16, then
    // the continuation word 2, with byte 3 left zero.
    emit(static_cast<uint32_t>(*group) | static_cast<uint32_t>(*command) << 8 | b2 << 16 | b3 << 24);
    for (size_t i = 0; i < operands.size(); ++i) {
        const Operand& op = operands[i];
        if (i == 1 && !operands[0].mbRegister) emit(op.mDesc);  // continuation word, byte 0
        if (i >= 2) emit(op.mDesc << 24);
        if (op.mbHasExt) emit(op.mExt);
    }
    size_t s = 0;
    // strings holds its entries in the order of the flagged words, so one running index pairs
    // them.
    for (const auto& [isString, word] : inlineWords) {
        if (isString) {
            emitString(strings[s++]);
        } else {
            emit(word);
        }
    }
}

void Assembler::line(int number, std::string_view raw) {
    mLine = number;
    // Cut the comment, minding strings.
    std::string text;
    bool quoted = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // Passes an escaped quote through without ending the string; otherwise a later ';' inside
        // the string would cut the line.
        if (quoted && c == '\\' && i + 1 < raw.size()) {
            text += c;
            text += raw[++i];
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (c == ';' && !quoted) break;
        text += c;
    }
    text = trim(text);
    // Labels.
    while (!text.empty() && isIdentStart(text[0])) {
        size_t end = 0;
        while (end < text.size() && isIdentChar(text[end])) ++end;
        size_t colon = end;
        while (colon < text.size() && text[colon] == ' ') ++colon;
        if (colon >= text.size() || text[colon] != ':') break;
        const std::string name = text.substr(0, end);
        // The image size is the offset of whatever is written next. When a name comes again,
        // emplace keeps the first offset.
        if (!mResult.mLabels.emplace(name, static_cast<uint32_t>(mResult.mImage.size())).second) {
            error("label defined twice: " + name);
        }
        text = trim(text.substr(colon + 1));
    }
    if (text.empty()) return;
    size_t split = 0;
    while (split < text.size() && !std::isspace(static_cast<unsigned char>(text[split]))) ++split;
    const std::string head = text.substr(0, split);
    const std::string rest = trim(text.substr(split));
    if (head[0] == '.') {
        directive(head, rest);
    } else {
        instruction(head, rest);
    }
}

// Goes on after an unknown label so that each such use is reported. These errors come after those
// from reading the lines, so mErrors need not be in line order.
void Assembler::finish() {
    for (const Fixup& f : mFixups) {
        const auto it = mResult.mLabels.find(f.mLabel);
        if (it == mResult.mLabels.end()) {
            mResult.mErrors.push_back({f.mLine, "unknown label " + f.mLabel});
            continue;
        }
        std::memcpy(&mResult.mImage[f.mPos], &it->second, 4);
    }
}

}  // namespace

std::string VxsAsmResult::errorText() const {
    std::string text;
    for (const VxsAsmError& e : mErrors) text += std::to_string(e.mLine) + ": " + e.mMessage + "\n";
    return text;
}

// An unknown name gives 0, the same as a label at the start of the image; mLabels tells the two
// apart.
uint32_t VxsAsmResult::label(const std::string& name) const {
    const auto it = mLabels.find(name);
    return it == mLabels.end() ? 0 : it->second;
}

VxsAsmResult assembleVxs(std::string_view text) {
    VxsAsmResult result;
    Assembler assembler(result);
    int number = 1;
    size_t start = 0;
    // With <= the piece after the last newline is read even when it is empty; end + 1 then passes
    // the size and ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        assembler.line(number++, line);
        start = end + 1;
    }
    assembler.finish();
    // The labels and errors are kept; only the image is dropped.
    if (!result.ok()) result.mImage.clear();
    return result;
}

}  // namespace yoha::tools
