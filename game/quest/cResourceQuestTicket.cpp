/*
 * Builds the texts shown for quest requirements, filling a marked place in them with data of the
 * quest. The work has two stages: iProceduralText::create reads the ticket's texts and settles
 * what kind of part is needed and where it lies, then buildText copies the current language's text
 * and lets that part edit the copy. The two kinds share no state but the ticket, and each looks up
 * its names only at build time. When a lookup fails, the copy keeps its marker.
 */
#include "quest/cResourceQuestTicket.h"

#include <algorithm>

#include "items/cSpecDb.h"
#include "quest/cQuest.h"
#include "quest/cQuestRequire.h"
#include "quest/cResourceCsvQuest.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace {

constexpr std::string_view kItemMark = "~Item~";
constexpr std::string_view kRequireMark = "~Require";
constexpr const char* kLeader = "~Leader~";
constexpr const char* kLeaderW = "~LeaderW~";

const std::string& questKey(const cQuest& quest) {
    // A static empty string, so that the returned reference stays valid for a quest without a row.
    static const std::string kNone;
    return quest.mpRow ? quest.mpRow->mKey : kNone;
}

}  // namespace

std::string cResourceQuestTicket::buildText(const cQuest& quest, bool leader) const {
    std::string text = mTexts[iDatabase::currentLanguage()];
    if (mpProceduralText) mpProceduralText->build(text, quest, *this, leader);
    return text;
}

std::unique_ptr<cResourceQuestTicket::iProceduralText> cResourceQuestTicket::iProceduralText::create(
    const cResourceQuestTicket& ticket) {
    const std::string& name = ticket.mName;
    const std::string& first = ticket.mTexts[0];
    // The item mark is tried first and needs a value name of the form "category item". When that
    // name cannot be used, control falls through to the search for a requirement marker instead of
    // giving up.
    if (!name.empty() && first.find(kItemMark) != std::string::npos) {
        const size_t space = name.find(' ');
        if (space == std::string::npos) {
            VX_WARNING("cResourceQuestTicket::iProceduralText::create: [Item] Name format error (%s)",
                       name.c_str());
        } else {
            const std::string word = name.substr(0, space);
            const int32_t category =
                Vx::findStringIndex(word.c_str(), iDatabase::kCategoryNames, iDatabase::kCategoryCount);
            if (category < 0) {
                VX_WARNING("cResourceQuestTicket::iProceduralText::create: [Item] Item category error (%s)",
                           name.c_str());
            } else {
                // Everything after the first space is hashed, later spaces included, so "Weapon
                // Long Sword" would give the word "Weapon" and the hash of "Long Sword".
                return std::make_unique<cProceduralText_ItemName>(static_cast<uint8_t>(category),
                                                                  Vx::hashString(name.substr(space + 1)));
            }
        }
    }
    const size_t marker = first.find(kRequireMark);
    if (marker == std::string::npos) return nullptr;
    // The search starts one past the marker so that it does not find the marker's own opening '~'.
    // In "~Require2~" the marker is at 0, the digits start at 8 and the closing '~' is at 9, which
    // leaves "2" to parse.
    const size_t close = first.find('~', marker + 1);
    if (close == std::string::npos) {
        VX_WARNING("cResourceQuestTicket::iProceduralText::create: [Require] Text format error (%s)",
                   name.c_str());
        return nullptr;
    }
    // No digits read as id 0, as "~Require~" means the first list.
    const size_t digits = marker + kRequireMark.size();
    const int64_t id = Vx::parseIntBase0<int64_t>(first.substr(digits, close - digits));
    if (id < 0 || id > 255) {
        VX_WARNING("cResourceQuestTicket::iProceduralText::create: [Require] Require Id error (%s, %d)",
                   name.c_str(), static_cast<int32_t>(std::clamp<int64_t>(id, INT32_MIN, INT32_MAX)));
        return nullptr;
    }
    auto part = std::make_unique<cProceduralText_Require>();
    part->mRequireId = static_cast<uint8_t>(id);
    // The id comes from the first language alone, but each language needs its own range because
    // the words before the marker differ in length. A language without a complete marker gets
    // kNoPosition twice, and build() then leaves its text alone.
    for (uint8_t language = 0; language < kLanguageCount; ++language) {
        const std::string& text = ticket.mTexts[language];
        const size_t at = text.find(kRequireMark);
        const size_t end = at == std::string::npos ? std::string::npos : text.find('~', at + 1);
        // Positions are 16-bit: a marker beyond them counts as none.
        if (end == std::string::npos || end + 1 >= cProceduralText_Require::kNoPosition) {
            part->mRanges[language] = {cProceduralText_Require::kNoPosition,
                                       cProceduralText_Require::kNoPosition};
        } else {
            part->mRanges[language] = {static_cast<uint16_t>(at), static_cast<uint16_t>(end + 1)};
        }
    }
    return part;
}

void cProceduralText_ItemName::build(std::string& text, const cQuest& quest, const cResourceQuestTicket&,
                                     bool) const {
    const sSpec* spec = sSpec::get();
    const cSpecDb* db = spec ? spec->getDb() : nullptr;
    const iDatabase* entry = db ? db->getDatabase(mCategory, mCode) : nullptr;
    if (!entry) {
        VX_WARNING("cProceduralText_ItemName::build: Item not found (%s)", questKey(quest).c_str());
        return;
    }
    Vx::replaceFirst(text, std::string(kItemMark), entry->getName());
}

void cProceduralText_Require::build(std::string& text, const cQuest& quest, const cResourceQuestTicket&,
                                    bool leader) const {
    // The id was read from the ticket's text without knowledge of a quest, so it must be checked
    // against this quest's lists before it is used as an index.
    if (mRequireId >= quest.mRequires.size()) {
        VX_WARNING("cProceduralText_Require::build: Require Id overflow (%s, %d, %d)",
                   questKey(quest).c_str(), mRequireId,
                   static_cast<int32_t>(std::min<size_t>(quest.mRequires.size(), INT32_MAX)));
        return;
    }
    // This must be the language whose text buildText copied, since the offsets fit no other.
    const Vx::cRangeValue<uint16_t>& range = mRanges[iDatabase::currentLanguage()];
    if (range.mMin == kNoPosition || range.mMax == kNoPosition) return;
    // The range was taken from the ticket's own text; a text that no longer holds it is left.
    if (range.mMin > range.mMax || range.mMax > text.size()) return;
    // A marker with text before it gets a line break first, so that the list starts on its own
    // line.
    std::string block = range.mMin != 0 ? "\n" : "";
    for (const std::unique_ptr<iQuestRequireData>& data : quest.mRequires[mRequireId]->mDatas) {
        if (data->isTextHidden()) continue;
        const auto* item = dynamic_cast<const cQuestRequireDataItem*>(data.get());
        // Requirements of other kinds, and those with no first item, add no line.
        if (!item || !item->mpItems[0]) continue;
        block += std::string(leader ? kLeader : kLeaderW) + item->mpItems[0]->getName() + " (" +
                 std::to_string(item->mCount) + ")\n";
    }
    // The range covers both '~' characters, so the whole marker goes. For "Bring ~Require0~" it is
    // 6 to 16, and ten characters are replaced. With no item to show, the block is just the line
    // break, or nothing.
    text.replace(range.mMin, range.mMax - range.mMin, block);
}
