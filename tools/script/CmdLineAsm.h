#pragma once
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

// Assembler text of character command lines: the 12-byte table entries and the commands,
// each a run of 32-bit words whose first word's low byte is the opcode. Used by the tests and
// the fuzz seed writer, assembled with assembleVxs.
namespace yoha::tools::cmdline {

// A ".word" statement of the words (written in hexadecimal, so any 32-bit value passes).
inline std::string words(std::initializer_list<uint32_t> values) {
    std::string text = ".word ";
    bool first = true;
    for (const uint32_t v : values) {
        char buffer[16];
        std::snprintf(buffer, sizeof(buffer), "0x%X", v);
        text += (first ? "" : ", ") + std::string(buffer);
        first = false;
    }
    return text + "\n";
}

inline uint32_t half(int32_t v) { return static_cast<uint16_t>(static_cast<int16_t>(v)); }

// A table entry for the line at the label: level, ground, state, skill slot, flags.
inline std::string entry(const std::string& label, uint8_t level = 0xFF, uint8_t ground = 0, uint8_t state = 0,
                         uint8_t slot = 0xFF, uint32_t flags = 0) {
    const uint32_t bytes = level | (uint32_t{ground} << 8) | (uint32_t{state} << 16) | (uint32_t{slot} << 24);
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), ", 0x%X, 0x%X\n", bytes, flags);
    return ".word @" + label + buffer;
}
// The entry that ends a table.
inline std::string tableEnd() { return words({0xFFFFFFFFu, 0, 0}); }

// Op 0: request the special action for hold frames.
inline std::string request(uint16_t action, uint32_t hold) { return words({0, action, hold}); }
// Op 1: request the combo action.
inline std::string comboRequest(uint16_t action) { return words({1, action}); }
// Op 2: delete the limits.
inline std::string clearLimits() { return words({2, 0, 0}); }
// Op 3: wait for one of the actions; count overrides the list's length.
inline std::string waitAction(const std::vector<int32_t>& actions, int count = -1) {
    std::string text = words({3, static_cast<uint8_t>(count < 0 ? static_cast<int>(actions.size()) : count)});
    for (const int32_t a : actions) text += words({static_cast<uint32_t>(a)});
    return text;
}
// Op 4 (all of value under the mask) or 5 (any of it): wait for input.
inline std::string waitInput(int16_t window, int16_t hold, uint8_t kind, uint32_t mask, uint32_t value,
                             bool any = false) {
    return words({any ? 5u : 4u, half(window), half(hold), kind, mask, value});
}
// Op 6: a direction step within count frames.
inline std::string direction(int16_t count) { return words({6, half(count)}); }
// Any command: the opcode's word, then the operand words.
inline std::string op(uint8_t opcode, std::initializer_list<uint32_t> operands = {}) {
    std::string text = words({opcode});
    if (operands.size()) text += words(operands);
    return text;
}
// A command with a text operand, after an optional word (ops 12 and 21 take "want").
inline std::string withText(uint8_t opcode, const std::string& text, bool withWant = false, uint32_t want = 0) {
    std::string out = withWant ? words({opcode, want}) : words({opcode});
    return out + ".string \"" + text + "\"\n";
}

// A script that idles, with the tables and lines after it; "code" labels the first line.
inline std::string script(const std::string& body) { return ".script 1 0 4\n 60.0\n" + body; }

}  // namespace yoha::tools::cmdline
