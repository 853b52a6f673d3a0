/*
 * Reduces the cells of a dialogue table to one compact record per row and a tag list per
 * conversation, and serves voice names and animation requests from those records. analyze resolves
 * the column names to indexes, lets the base class build rows and groups, then hands cuts down
 * within each group. The row and group overrides read their cells through those indexes, so the
 * columns have to be found first. Most names are kept only as hashes; speaker names also go into a
 * map shared between tables, guarded by one lock. Playback works on the finished records and does
 * not read cells again.
 */
#include "file/cResourceCsvTextEx.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_map>

#include "character/tCharacter.h"
#include "platform/RecursiveMutex.h"
#include "stage/sBg.h"
#include "file/cPath.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace {

// Speaker names by hash, shared by every talk table of the run; the first name stays.
platform::RecursiveMutex& ownerNameLock() {
    // Created on the first call, which C++ makes thread-safe. Hold this lock for as long as
    // anything from ownerNames is in use.
    static platform::RecursiveMutex lock;
    return lock;
}
std::unordered_map<uint32_t, std::string>& ownerNames() {
    static std::unordered_map<uint32_t, std::string> names;
    return names;
}

// These are compared with hashView results and with character name hashes, so both sides have to
// keep using the same hash function.
constexpr uint32_t kHeroine = Vx::hashStringConst("Yorune");
constexpr uint32_t kLookatAuto = Vx::hashStringConst("Auto");
constexpr uint32_t kLookatDisable = Vx::hashStringConst("Disable");

// Vx::hashString of a piece of a cell, without copying it out (the same fold).
uint32_t hashView(std::string_view text) {
    return Vx::detail::hashBytes(text.data(), text.size());
}

bool startsWith(std::string_view text, std::string_view prefix) {
    // substr shortens its count to what the text holds, so a text shorter than the prefix simply
    // compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

// Calls each(piece) for the pieces between separators (a space, a line feed, or either),
// empty ones left out.
enum SEPARATE : uint8_t { SEPARATE_SPACE = 1, SEPARATE_LINE = 2 };
template <class Each>
void forEachPiece(std::string_view text, uint8_t separators, Each&& each) {
    auto separates = [separators](char c) {
        return ((separators & SEPARATE_SPACE) && c == ' ') || ((separators & SEPARATE_LINE) && c == '\n');
    };
    size_t at = 0;
    const size_t size = text.size();
    // With a space as separator, "a", two spaces and "b" give "a" and "b": the second space ends a
    // piece of length 0, which is dropped. Each piece is a view into text and must not outlive it.
    while (at < size) {
        size_t end = at;
        while (end < size && !separates(text[end])) ++end;
        if (end > at) each(text.substr(at, end - at));
        at = end + 1;
    }
}

// A line's key (the text before its first ':', empty without one) and its value (after
// the ':', or the whole line). Keys are compared upper-cased.
void splitKey(std::string_view line, std::string_view& key, std::string_view& value) {
    // Only the first ':' splits: "CONNECT:Idle" gives the key "CONNECT" and the value "Idle", and
    // a later ':' stays in the value.
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        key = {};
        value = line;
    } else {
        key = line.substr(0, colon);
        value = line.substr(colon + 1);
    }
}

// A number read from a piece of a cell alone, as the C reader reads a terminated copy.
template <class Read>
auto readView(std::string_view text, Read&& read) {
    // A view has no terminating zero, which the C readers need. Up to 63 characters are copied to
    // the stack buffer, longer text to a temporary string. Both are gone on return, so read must
    // return a value and not a pointer into its argument.
    char buffer[64];
    if (text.size() < sizeof(buffer)) {
        text.copy(buffer, text.size());
        buffer[text.size()] = 0;
        return read(buffer);
    }
    return read(std::string(text).c_str());
}
template <class T>
T intBase0(std::string_view text) {
    return readView(text, [](const char* t) { return Vx::parseIntBase0<T>(t); });
}
int32_t intBase10(std::string_view text) {
    // The base is fixed, so "010" reads as 10 and not as octal 8.
    return readView(text, [](const char* t) { return static_cast<int32_t>(std::strtoll(t, nullptr, 10)); });
}
int32_t atoiView(std::string_view text) {
    return readView(text, [](const char* t) { return std::atoi(t); });
}
float atofView(std::string_view text) {
    return readView(text, [](const char* t) { return static_cast<float>(std::atof(t)); });
}

// atoi of the characters [at, at + count) that the text holds: a field cut short by the
// end of the text reads only what is there, so a missing field reads as 0.
int32_t atoiSlice(std::string_view text, size_t at, size_t count) {
    // substr throws when at lies past the end, so that case is answered first.
    if (at >= text.size()) return 0;
    return atoiView(text.substr(at, count));
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

cResourceCsvTextEx::ROW_TEXT_EX_T::~ROW_TEXT_EX_T() = default;
cResourceCsvTextEx::GROUP_EX_T::~GROUP_EX_T() = default;
cResourceCsvTextEx::~cResourceCsvTextEx() = default;

bool cResourceCsvTextEx::findOwnerName(uint32_t owner, std::string& name) {
    // The name is copied out while the lock is held, so the caller keeps no reference into the
    // shared map. On a miss, name is left as it was.
    platform::ScopedLock lock(ownerNameLock());
    const auto found = ownerNames().find(owner);
    if (found == ownerNames().end()) return false;
    name = found->second;
    return true;
}

const cResourceCsvTextEx::ROW_TEXT_EX_T* cResourceCsvTextEx::findRow(const std::string& name) const {
    // The record still belongs to its row, so the pointer is good only as long as the table keeps
    // that row.
    const auto found = mTexts.find(name);
    return found == mTexts.end() ? nullptr : getRowEx(found->second);
}

void cResourceCsvTextEx::analyze() {
    for (uint8_t c = 0; c < COLUMN_COUNT; ++c) {
        mColumns[c] = kNoColumn;
        const auto named = std::find(mHeader.begin(), mHeader.end(), kColumnNames[c]);
        // A column past 254 cannot be kept in a byte: it counts as absent.
        const auto index = named - mHeader.begin();
        if (named != mHeader.end() && index < kNoColumn) mColumns[c] = static_cast<uint8_t>(index);
    }

    // The row and group overrides read mColumns, so this call has to follow the search above; with
    // the indexes unset they would treat each column as absent.
    cResourceCsvText::analyze();

    if (mColumns[COLUMN_CINEMA_CUT] == kNoColumn) return;
    for (auto& [name, group] : mGroups) {
        if (group.mRows.empty()) continue;
        const ROW_TEXT_EX_T* first = getRowEx(*group.mRows.front());
        // The first row decides: a conversation that opens without a cut is left as it is, even if
        // a later row has one.
        if (!first || first->mCut == kNoCut) continue;
        // Cuts 3, none, none, 5, none become 3, 3, 3, 5, 5. kNoCut doubles as the mark for a
        // missing cut, so a cell holding 255 also takes the cut above it.
        uint8_t cut = kNoCut;
        for (ROW_TEXT_T* row : group.mRows) {
            auto* ex = static_cast<ROW_TEXT_EX_T*>(row->mpExtra.get());
            if (!ex) continue;
            if (ex->mCut == kNoCut) {
                ex->mCut = cut;
            } else {
                cut = ex->mCut;
            }
        }
    }
}

// Builds the record of one row. Each column fills its own fields, and an absent or empty cell
// leaves them at the defaults from the header. Nothing in the record points back into the row:
// text is hashed, converted or copied.
std::unique_ptr<Vx::Object> cResourceCsvTextEx::analyzeRowExData(const ROW_T& row) {
    auto ex = std::make_unique<ROW_TEXT_EX_T>();
    const std::string& code = row.getCell(0);
    // The cell of a column; empty when the column is absent, the row has no such cell or
    // the cell means nothing ('-').
    auto cellOf = [&](COLUMN column) -> std::string_view {
        // The returned view points into the row's own string, so it must not be stored in the
        // record.
        if (mColumns[column] == kNoColumn) return {};
        const std::string& cell = row.getCell(mColumns[column]);
        if (cell.empty() || cell.front() == '-') return {};
        return cell;
    };
    std::string_view key, value;

    if (const std::string_view cell = cellOf(COLUMN_OWNER); !cell.empty()) {
        const size_t slash = cell.find('/');
        // "Name/2" gives the hash of "Name" and variant 2. Without a slash, substr takes the whole
        // cell and the variant stays 0.
        const std::string_view name = cell.substr(0, slash);
        ex->mOwner = hashView(name);
        if (slash != std::string_view::npos) ex->mOwnerVariant = intBase0<uint8_t>(cell.substr(slash + 1));
        // Held to the end of this block, so that the search and the insertion are one step for
        // other threads.
        platform::ScopedLock lock(ownerNameLock());
        auto& names = ownerNames();
        if (names.find(ex->mOwner) == names.end()) names.emplace(ex->mOwner, std::string(name));
    }

    if (const std::string_view cell = cellOf(COLUMN_EMOTION); !cell.empty()) {
        forEachPiece(cell, SEPARATE_LINE, [&](std::string_view line) {
            // A NEXTTALK line sets the next emotion; a line with another key or none sets the
            // current one. A later line of the same sort overwrites an earlier one.
            splitKey(line, key, value);
            (Vx::equalsNoCase(key, "NEXTTALK") ? ex->mNextEmotion : ex->mEmotion) = hashView(value);
        });
    }

    if (const std::string_view cell = cellOf(COLUMN_FUKIDASHI); !cell.empty()) {
        // Balloon names are matched exactly, including case, unlike the keys of a line. An unknown
        // name leaves the standard balloon.
        if (cell == "Standard") {
            ex->mBalloon = kBalloonStandard;
        } else if (cell == "Shout") {
            ex->mBalloon = kBalloonShout;
        } else if (cell == "Think") {
            ex->mBalloon = kBalloonThink;
        } else if (cell == "Telop") {
            ex->mBalloon = kBalloonTelop;
        } else {
            VX_WARNING("cResourceCsvTextEx::analyzeRowExData: Fukidashi unknown type (%s)\n", std::string(cell).c_str());
        }
    }

    if (const std::string_view cell = cellOf(COLUMN_ANIMATION); !cell.empty()) {
        forEachPiece(cell, SEPARATE_LINE, [&](std::string_view line) {
            splitKey(line, key, value);
            // "CONNECT:Idle*bl12 f-FacialOff" fills record 1 with the hash of "Idle", blend 12 and
            // flag bit 0. Lines with another key or none go to record 0.
            ANIMATION_T& record = ex->mAnimations[Vx::equalsNoCase(key, "CONNECT")    ? 1
                                                  : Vx::equalsNoCase(key, "NEXTTALK") ? 2
                                                                                      : 0];
            const size_t star = value.find('*');
            record.mName = hashView(value.substr(0, star));
            // Leaves only the callback for this line: the following lines are still read, and the
            // record's blend stays as it was, 18 by default.
            if (star == std::string_view::npos) return;
            forEachPiece(value.substr(star + 1), SEPARATE_SPACE, [&](std::string_view option) {
                if (option == "f-FacialOff") {
                    record.mFlags |= 1;
                } else if (startsWith(option, "bl") && option.size() > 2 && isDigit(option[2])) {
                    record.mBlend = static_cast<uint8_t>(atoiView(option.substr(2)));
                }
            });
        });
    }

    if (const std::string_view cell = cellOf(COLUMN_VOICE); !cell.empty()) {
        if (startsWith(cell, "ch")) {
            // ch, two digits, '_', three digits.
            ex->mVoiceKind = VOICE_NUMBER;
            // "ch02_015" gives chapter 2 and number 15: two characters from index 2 and three from
            // index 5. A short cell such as "ch1" gives chapter 1 and number 0.
            ex->mVoiceChapter = static_cast<uint8_t>(atoiSlice(cell, 2, 2));
            ex->mVoiceNumber = static_cast<uint16_t>(atoiSlice(cell, 5, 3));
        } else {
            ex->mVoiceKind = VOICE_NAME;
            // "Laugh" becomes "Common/Laugh", while a name with its own folder, such as
            // "Event/Laugh", is kept whole.
            if (cell.find('/') == std::string_view::npos) ex->mVoiceName = "Common/";
            ex->mVoiceName += cell;
        }
    }

    if (const std::string_view cell = cellOf(COLUMN_TARGET); !cell.empty()) {
        size_t count = 0;
        // A first pass counts the names so that the array can be allocated at its final size; the
        // second pass fills it.
        forEachPiece(cell, SEPARATE_SPACE, [&](std::string_view) { ++count; });
        // The count is a byte.
        count = std::min<size_t>(count, 255);
        if (count > 0) {
            ex->mpTargets = std::make_unique<uint32_t[]>(count);
            forEachPiece(cell, SEPARATE_SPACE, [&](std::string_view name) {
                // mTargetCount is both the write index and the final count. The check stops names
                // past the 255th from overrunning the array or wrapping the byte.
                if (ex->mTargetCount < count) ex->mpTargets[ex->mTargetCount++] = hashView(name);
            });
        }
    }

    if (const std::string_view cell = cellOf(COLUMN_CINEMA_CUT); !cell.empty()) {
        ex->mCut = intBase0<uint8_t>(cell);
    }

    // The frame cell is read even when it begins with '-': "-5" is a frame.
    if (mColumns[COLUMN_CINEMA_FRAME] != kNoColumn) {
        const char* frame = row.getCell(mColumns[COLUMN_CINEMA_FRAME]).c_str();
        // "v12" sets the flag and gives frame 12. The 'v' has to be stepped over because the
        // number starts after it.
        if (*frame == 'v') {
            ex->mFlags |= kFlagCinemaFrameV;
            ++frame;
        }
        ex->mFrame = Vx::parseIntBase0<int16_t>(frame);
    }

    if (const std::string_view cell = cellOf(COLUMN_FLAG); !cell.empty()) {
        // Plain flags only add bits to mFlags, so the bit set by a 'v' frame above survives.
        forEachPiece(cell, SEPARATE_SPACE | SEPARATE_LINE, [&](std::string_view token) { readFlag(*ex, token, code); });
    }

    return ex;
}

// Tokens that carry a value are told apart by their prefix, plain flags by their full name. The
// record is changed in place, so a later well-formed token with a value replaces an earlier one of
// its sort, while plain flags add up.
void cResourceCsvTextEx::readFlag(ROW_TEXT_EX_T& ex, std::string_view token, const std::string& code) {
    if (startsWith(token, "Position_")) {
        constexpr size_t kAt = 9;  // after "Position_"
        const size_t last = token.rfind('_');
        if (last < kAt) {
            VX_WARNING("cResourceCsvTextEx::analyzeRowExData: Position error (%s, %s) ", code.c_str(),
                       std::string(token).c_str());
            return;
        }
        // In "Position_120_-40" the last '_' is at index 12, so characters 9 to 11 give 120 and
        // the rest gives -40. "Position_120" has its last '_' at index 8 and ends in the warning
        // above.
        ex.mPosition[0] = intBase0<int16_t>(token.substr(kAt, last - kAt));
        ex.mPosition[1] = intBase0<int16_t>(token.substr(last + 1));
    } else if (startsWith(token, "Lookat_")) {
        const std::string_view value = token.substr(7);
        // The hash serves twice: to recognise the two reserved words and, in the last branch, as
        // the name of the character to look at.
        const uint32_t hash = hashView(value);
        if (hash == kLookatAuto) {
            ex.mLookatMode = LOOKAT_AUTO;
        } else if (hash == kLookatDisable) {
            ex.mLookatMode = LOOKAT_DISABLE;
        } else if (!value.empty() && (value[0] == '-' || isDigit(value[0]))) {
            // Split at every '_', empty parts counted.
            std::string_view parts[3];
            size_t count = 0;
            size_t from = 0;
            for (;;) {
                const size_t cut = value.find('_', from);
                // On the last part cut is npos, and substr limits the oversized count to the end
                // of the text. Parts past the third are counted but not stored, so four or more
                // reach the warning.
                if (count < 3) parts[count] = value.substr(from, cut - from);
                ++count;
                if (cut == std::string_view::npos) break;
                from = cut + 1;
            }
            // "10_20" gives the bytes 10 and 20; the cast keeps the low eight bits, so -1 is
            // stored as 255. "1.5_0_-2" has three parts and becomes a point.
            if (count == 2) {
                ex.mLookatMode = LOOKAT_BYTES;
                ex.mLookat.mBytes[0] = static_cast<uint8_t>(intBase10(parts[0]));
                ex.mLookat.mBytes[1] = static_cast<uint8_t>(intBase10(parts[1]));
            } else if (count == 3) {
                ex.mLookatMode = LOOKAT_POINT;
                for (int i = 0; i < 3; ++i) ex.mLookat.mPoint[i] = atofView(parts[i]);
            } else {
                VX_WARNING("cResourceCsvTextEx::analyzeRowExData: Lookat Value error (%s, %s) ", code.c_str(),
                           std::string(token).c_str());
            }
        } else {
            // mLookatMode tells which member of the union is valid, so the two have to be set
            // together.
            ex.mLookatMode = LOOKAT_CHARACTER;
            ex.mLookat.mCharacter = hash;
        }
    } else if (startsWith(token, "FukidashiMove_")) {
        uint8_t mask = 0;
        for (char c : token.substr(14)) {
            // toupper is undefined for a negative char, hence the cast. "FukidashiMove_TL" gives 1
            // + 4 = 5, and other letters are ignored.
            switch (std::toupper(static_cast<unsigned char>(c))) {
            case 'T': mask |= 1; break;
            case 'B': mask |= 2; break;
            case 'L': mask |= 4; break;
            case 'R': mask |= 8; break;
            default: break;
            }
        }
        if (mask == 0) {
            VX_WARNING("cResourceCsvTextEx::analyzeRowExData: Fukidashi move mask wrong");
            // Without a known letter the mask falls back to 255, the same value as in a row
            // without this token.
            mask = kAnyMove;
        }
        ex.mBalloonMoveMask = mask;
    } else {
        for (uint8_t bit = 0; bit < std::size(kFlagNames); ++bit) {
            // The place in kFlagNames is the bit number: "Appeal" at index 2 sets the value 4, so
            // reordering the names changes the stored flags. A token that matches none of them is
            // dropped without a warning.
            if (token == kFlagNames[bit]) ex.mFlags |= static_cast<uint8_t>(1u << bit);
        }
    }
}

std::unique_ptr<Vx::Object> cResourceCsvTextEx::analyzeGroupExData(const GROUP_T& group) {
    const uint8_t column = mColumns[COLUMN_TAG];
    if (column == kNoColumn) return nullptr;
    auto ex = std::make_unique<GROUP_EX_T>();
    for (size_t i = 0; i < group.mRows.size(); ++i) {
        const ROW_TEXT_T* text = group.mRows[i];
        // mRow is the row's index in the table, while i is its position in the conversation.
        // Skipped rows still count in i: the tags "Start", none, "End" are stored with positions 0
        // and 2.
        if (text->mRow < 0 || static_cast<size_t>(text->mRow) >= mRows.size()) continue;
        const std::string& tag = mRows[static_cast<size_t>(text->mRow)].getCell(column);
        if (tag.empty() || tag.front() == '-') continue;
        ex->mTags.push_back({static_cast<int32_t>(i), tag});
    }
    // A conversation without tags gets no record, so code reading a group's extra data must allow
    // for null.
    if (ex->mTags.empty()) return nullptr;
    return ex;
}

std::string cResourceCsvTextEx::ROW_TEXT_EX_T::getVoiceName(const std::string& talkName) const {
    switch (mVoiceKind) {
    case VOICE_NUMBER:
        // Rebuilds the name that analyzeRowExData took apart: chapter 2 and number 15 give
        // "Common/ch02_015".
        return Vx::formatString("Common/ch%02d_%03d", mVoiceChapter, mVoiceNumber);
    case VOICE_NAME:
        return mVoiceName;
    default: {
        // The folder is asked for on each call, so the result depends on the stage loaded at that
        // moment and not on the one present when the table was read.
        const sBg* bg = sBg::get();
        std::string folder;
        if (!bg || !bg->getStoryVoiceDir(folder)) return std::string();
        return folder + "/" + talkName;
    }
    }
}

void cResourceCsvTextEx::ROW_TEXT_EX_T::playAnimation(tCharacter* character, uint32_t index) const {
    if (!character || index >= kAnimationCount) return;
    const ANIMATION_T& record = mAnimations[index];
    // A hash of 0 marks a record that no Animation line has filled.
    if (record.mName == 0) return;
    // The heroine keeps her body while her action mode does not let her talk.
    if (character->mNameHash == kHeroine && character->isTalkSuppressed()) return;

    CHR_ANM_REQUEST_T request;
    request.mLoop = 1;
    request.mKey = record.mName;
    request.mBlend = record.mBlend;
    request.mStartTime = 0.0f;
    request.mSpeed = 1.0f;
    request.mNextKey = 0xFFFFFFFFu;
    request.mNextBlend = 6;
    // The line's own animation plays once and runs on into its CONNECT animation.
    if (index == 0 && mAnimations[1].mName != 0) {
        request.mNextKey = mAnimations[1].mName;
        request.mNextBlend = mAnimations[1].mBlend;
        request.mLoop = 0;
    }
    if (character->canStartAnimationRequest()) {
        chrMove_applyAnimationRequest(request, *character);
    } else {
        // The character cannot take a request now, so it is left in mAnmPlay, replacing the
        // request held there before.
        character->mAnmPlay = request;
    }
}
