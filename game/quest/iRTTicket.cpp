/*
 * Parses one row of a travel table into a ticket of the right kind. create() picks the class from
 * the kind cell, sets the sub-type where the kind has one, fills in points and texts, and finally
 * hands the target cell and the condition words to the virtual read(). Each read() takes the
 * target in its own format. Condition words that a kind does not know are passed over, so a
 * misspelt one has no effect and gives no message.
 */
#include "quest/iRTTicket.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "file/GameTableCells.h"
#include "system/Hash.h"
#include "system/sLogger.h"

namespace {

// The order is part of the format: a text's position in this list is the kind number that create()
// switches on, so entries cannot be moved on their own.
constexpr const char* kKindTexts[iRTTicketMessage::kKindCount] = {
    "Reach",     "Action",    "EnemyDestroy", "EnemyDamage", "EnemyDebuff",  "GetItem",
    "GetKohaku", "BgGimmick", "MinePoint",    "EventFlag",   "PlayerEnchant"};

// The index of a text in a list, or 255.
template <size_t N>
uint8_t indexOf(const std::string& text, const char* const (&names)[N]) {
    for (size_t i = 0; i < N; ++i) {
        // The whole text must match, case included.
        if (text == names[i]) return static_cast<uint8_t>(i);
    }
    return iRTTicket::kNoType;
}

std::vector<std::string> splitWords(const std::string& cell) {
    std::vector<std::string> words;
    size_t begin = 0;
    while (begin <= cell.size()) {
        size_t end = cell.find(' ', begin);
        if (end == std::string::npos) end = cell.size();
        // Runs of spaces give no empty words: "Day  Night" with two spaces still yields two. An
        // empty cell yields none.
        if (end > begin) words.push_back(cell.substr(begin, end - begin));
        begin = end + 1;
    }
    return words;
}

bool startsWith(const std::string& text, std::string_view prefix) {
    // A text shorter than the prefix compares as different, so callers need no length check before
    // this.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// "TimeLimit_" and seconds: the limit in frames.
bool readTimeLimit(const std::string& word, int32_t& limit) {
    static constexpr std::string_view kPrefix = "TimeLimit_";
    if (!startsWith(word, kPrefix)) return false;
    // The seconds are turned into frames at 60 a second, so "TimeLimit_90" gives 5400. A result
    // that is not finite becomes -1, the value for no limit.
    const double frames = gametable::readReal(std::string_view(word).substr(kPrefix.size())) * 60.0;
    // Kept inside the field so a huge or broken number cannot overflow the conversion.
    limit =
        std::isfinite(frames) ? static_cast<int32_t>(std::clamp(frames, -2147483648.0, 2147483647.0)) : -1;
    return true;
}

int32_t readInt(std::string_view text) {
    return static_cast<int32_t>(gametable::readInteger(text));
}

}  // namespace

uint8_t iRTTicket::kindOfText(const std::string& text) {
    return indexOf(text, kKindTexts);
}

const std::string* iRTTicket::getText(uint8_t language) const {
    // An empty entry counts as missing, so callers get null both for a row without texts and for a
    // language whose cell was "-".
    if (!mpTexts || language >= kLanguageCount || (*mpTexts)[language].empty()) return nullptr;
    return &(*mpTexts)[language];
}

// Cells in order: 0 background name, 1 kind, 2 sub-type, 3 target, 4 points, 5 reveal points, 6
// condition words, 7 onward one text per language.
std::unique_ptr<iRTTicket> iRTTicket::create(const std::vector<std::string>& cells) {
    // Cells beyond the end of a short row read as empty. The fallback string is static because the
    // lambda returns a reference.
    const auto cell = [&cells](size_t i) -> const std::string& {
        static const std::string kEmpty;
        return i < cells.size() ? cells[i] : kEmpty;
    };
    std::unique_ptr<iRTTicket> row;
    switch (kindOfText(cell(1))) {
        case iRTTicketMessage::KIND_REACH: {
            auto reach = std::make_unique<cRTTicketReach>();
            static const char* const kTypes[] = {"Point", "Height", "Through", "Mastery"};
            // A sub-type not in the list gives kNoType, and the row is still made. The same holds
            // for the other kinds with a sub-type; only an unknown kind makes the whole row fail.
            reach->mType = indexOf(cell(2), kTypes);
            row = std::move(reach);
            break;
        }
        case iRTTicketMessage::KIND_ACTION: {
            auto action = std::make_unique<cRTTicketAction>();
            static const char* const kTypes[] = {"Parry", "ShotReflect", "FinishCrash", "SupponUpside"};
            action->mType = indexOf(cell(2), kTypes);
            row = std::move(action);
            break;
        }
        case iRTTicketMessage::KIND_ENEMY_DESTROY:
            row = std::make_unique<cRTTicketEnemyDestroy>();
            break;
        case iRTTicketMessage::KIND_ENEMY_DAMAGE:
            row = std::make_unique<cRTTicketEnemyDamage>();
            break;
        case iRTTicketMessage::KIND_ENEMY_DEBUFF:
            row = std::make_unique<cRTTicketEnemyDebuff>();
            break;
        case iRTTicketMessage::KIND_GET_ITEM:
            row = std::make_unique<cRTTicketGetItem>();
            break;
        case iRTTicketMessage::KIND_GET_KOHAKU:
            row = std::make_unique<cRTTicketGetKohaku>();
            break;
        case iRTTicketMessage::KIND_BG_GIMMICK: {
            auto gimmick = std::make_unique<cRTTicketBgGimmick>();
            static const char* const kTypes[] = {"Collecting", "OrnamentCrash", "KekkaiCrash", "KinokoBound"};
            gimmick->mType = indexOf(cell(2), kTypes);
            row = std::move(gimmick);
            break;
        }
        case iRTTicketMessage::KIND_MINE_POINT: {
            auto mine = std::make_unique<cRTTicketMinePoint>();
            static const char* const kTypes[] = {"Mine", "Gather"};
            mine->mType = indexOf(cell(2), kTypes);
            row = std::move(mine);
            break;
        }
        case iRTTicketMessage::KIND_EVENT_FLAG:
            row = std::make_unique<cRTTicketEventFlag>();
            break;
        case iRTTicketMessage::KIND_PLAYER_ENCHANT:
            row = std::make_unique<cRTTicketPlayerEnchant>();
            break;
        default:
            return nullptr;
    }
    row->mPoints = static_cast<uint8_t>(readInt(cell(4)));
    row->mRevealPoints = static_cast<uint8_t>(readInt(cell(5)));
    // A row that ends before the text columns has no texts and logs nothing. One that ends among
    // them logs once and keeps what it has: 10 cells hold languages 0 to 2, and language 3 would
    // need index 10.
    if (cells.size() >= 8) {
        for (uint8_t language = 0; language < kLanguageCount; ++language) {
            const size_t at = 7u + language;
            if (at >= cells.size()) {
                VX_WARNING("iRTTicket: Text Cell Overflow (%s)", cell(0).c_str());
                break;
            }
            if (cells[at] == "-") continue;
            // Allocated at the first real text, so a row with nothing but "-" keeps a null
            // pointer.
            if (!row->mpTexts) row->mpTexts = std::make_unique<std::array<std::string, kLanguageCount>>();
            (*row->mpTexts)[language] = cells[at];
        }
    }
    // Must come after the sub-type is set, since cRTTicketReach::read chooses its format by mType.
    row->read(cell(3), splitWords(cell(6)));
    return row;
}

bool cRTTicketReach::hasPosition() const {
    // Tells a real place from the NaN position that read() stores when the target names none.
    return std::isfinite(mPosition.x) && std::isfinite(mPosition.y) && std::isfinite(mPosition.z);
}

void cRTTicketReach::read(const std::string& target, const std::vector<std::string>& words) {
    if (mType == TYPE_HEIGHT) {
        // The target is a single number that goes into y, so "12.5" becomes (0, 12.5, 0).
        mPosition = Vx::Vec3(0.0f, static_cast<float>(gametable::readReal(target)), 0.0f);
    } else if (!target.empty() && target[0] == '-') {
        // NaN is used because zero is a valid coordinate and could not stand for "no position".
        const float none = std::numeric_limits<float>::quiet_NaN();
        mPosition = Vx::Vec3(none, none, none);
    } else {
        // Coordinates missing from the cell stay 0 and those past the third are ignored: "10 20"
        // becomes (10, 20, 0).
        float xyz[3] = {0.0f, 0.0f, 0.0f};
        const std::vector<std::string> numbers = splitWords(target);
        for (size_t i = 0; i < 3 && i < numbers.size(); ++i)
            xyz[i] = static_cast<float>(gametable::readReal(numbers[i]));
        mPosition = Vx::Vec3(xyz[0], xyz[1], xyz[2]);
    }
    for (const std::string& word : words) {
        if (word == "Day") mFlags |= FLAG_DAY;
        if (word == "Night") mFlags |= FLAG_NIGHT;
        // Leaves the limit as it is unless the word has the prefix, so it can be tried on each
        // word.
        readTimeLimit(word, mTimeLimit);
    }
}

void cRTTicketAction::read(const std::string& target, const std::vector<std::string>&) {
    mCount = readInt(target);
}

void iRTTicketEnemy::read(const std::string& target, const std::vector<std::string>& words) {
    // A target that starts with a digit is a bare count with no character named. The cast is
    // needed because isdigit is undefined for negative char values, which bytes outside ASCII can
    // be.
    if (!target.empty() && std::isdigit(static_cast<unsigned char>(target[0]))) {
        mCount = readInt(target);
    } else {
        // Splitting at the last space lets the name itself hold spaces: "Big Wolf 3" gives the
        // hash of "Big Wolf" and a count of 3. With no space the whole target is the name and the
        // count is 0.
        const size_t space = target.rfind(' ');
        const std::string name = space == std::string::npos ? target : target.substr(0, space);
        mCharacterHash = Vx::hashString(name);
        mCount = space == std::string::npos ? 0 : readInt(std::string_view(target).substr(space + 1));
    }
    static const char* const kGenera[] = {"BeastFoot2", "BeastFoot4", "Fly", "Aquatic", "Undead"};
    static const char* const kAttributes[] = {"Slash", "Strike", "Stab", "Magic", "None"};
    for (const std::string& word : words) {
        if (word == "Boss") mFlags |= FLAG_BOSS;
        if (word == "Day") mFlags |= FLAG_DAY;
        if (word == "Night") mFlags |= FLAG_NIGHT;
        if (word == "BgDamage") mFlags |= FLAG_BG_DAMAGE;
        // The 5 skips "Name_", so "Name_12" gives 12. Parsing stops at the first character that is
        // not a digit.
        if (startsWith(word, "Name_"))
            mNameNumber = static_cast<uint8_t>(std::strtoul(word.c_str() + 5, nullptr, 10));
        // The offsets here and below are the lengths of the prefixes. "Genus_Fly" gives 2, its
        // position in the list, and a word not in the list gives kNoType.
        if (startsWith(word, "Genus_")) mGenus = indexOf(word.substr(6), kGenera);
        if (startsWith(word, "Attribute_")) mAttribute = indexOf(word.substr(10), kAttributes);
        readTimeLimit(word, mTimeLimit);
    }
}

void cRTTicketGetItem::read(const std::string& target, const std::vector<std::string>& words) {
    // The first letter alone gives the category.
    mCategory = target.empty() ? kNoType : gametable::categoryOfLetter(target[0]);
    const size_t space = target.rfind(' ');
    if (target.size() > 2) {
        // The code starts at index 2, past the letter and one separator, and ends at the last
        // space. In "w_abc 3" the space is at 5, so "abc" is hashed and the count is 3.
        const size_t end = space == std::string::npos || space < 2 ? target.size() : space;
        mCode = gametable::hashOf(std::string_view(target).substr(2, end - 2));
    }
    // A target without a space leaves the count at its initial value.
    if (space != std::string::npos) mCount = readInt(std::string_view(target).substr(space + 1));
    // A word's position is its bit number: "Autumn" is at 2 and sets 0x04. Reordering the list
    // changes what the flags mean.
    static const char* const kWords[] = {"Spring", "Summer", "Autumn", "Winter", "Day1", "TextTreasure"};
    for (const std::string& word : words) {
        const uint8_t bit = indexOf(word, kWords);
        // The test must precede the shift, since kNoType is no usable bit number.
        if (bit != kNoType) mFlags |= static_cast<uint8_t>(1u << bit);
    }
}

void cRTTicketGetKohaku::read(const std::string& target, const std::vector<std::string>& words) {
    mAmount = readInt(target);
    for (const std::string& word : words) {
        if (word == "Day1") mFlags |= FLAG_DAY1;
    }
}

void cRTTicketBgGimmick::read(const std::string& target, const std::vector<std::string>&) {
    mCount = readInt(target);
}

void cRTTicketMinePoint::read(const std::string& target, const std::vector<std::string>&) {
    mCount = static_cast<uint8_t>(readInt(target));
}

void cRTTicketEventFlag::read(const std::string& target, const std::vector<std::string>&) {
    // The whole cell is hashed as it stands, so spaces and case matter.
    mFlagHash = Vx::hashString(target);
}

void cRTTicketPlayerEnchant::read(const std::string& target, const std::vector<std::string>&) {
    for (const std::string_view line : gametable::linesOf(target)) {
        // One hash for each line of the cell, in cell order. Blank lines are skipped, but repeated
        // ones are kept.
        if (!line.empty()) mEnchants.push_back(gametable::hashOf(line));
    }
}
