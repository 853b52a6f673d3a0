#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

// One command line of a script table: a 12-byte entry whose first word is the command and
// the two after it what it starts. A first word of -1 ends a table.
struct CHR_CMD_LINE_T {
    int32_t mCommand = -1;
    int32_t mValue0 = 0;
    int32_t mValue1 = 0;
};
static_assert(sizeof(CHR_CMD_LINE_T) == 12);

// The command lines a character's script builds from one of its tables. Matching the pad
// history against the lines comes with the command code; until then update only counts.
class cChrCmdLines {
public:
    static constexpr int32_t kEnd = -1;

    virtual ~cChrCmdLines() = default;

    void reset() { mFrames = 0; }
    void update() { ++mFrames; }
    void clearLines() { mLines.clear(); }
    // One line per entry of [table, end) up to the entry whose first word is -1. Returns
    // false when the memory ends before such an entry (the lines read so far stay).
    bool buildLines(const uint8_t* table, const uint8_t* end) {
        mLines.clear();
        if (!table) return true;
        for (const uint8_t* at = table; end - at >= static_cast<std::ptrdiff_t>(sizeof(CHR_CMD_LINE_T));
             at += sizeof(CHR_CMD_LINE_T)) {
            CHR_CMD_LINE_T line;
            std::memcpy(&line, at, sizeof(line));
            if (line.mCommand == kEnd) return true;
            mLines.push_back(line);
        }
        return false;
    }

    std::vector<CHR_CMD_LINE_T> mLines;
    uint32_t mFrames = 0;
};

// The combo lines: attacks that follow each other.
class cChrCmdCombo : public cChrCmdLines {};

// The special-attack lines: pad commands that start a special attack.
class cChrCmdSpatk : public cChrCmdLines {};
