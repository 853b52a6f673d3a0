/*
 * Turns the ingredient texts of recipes into requirements and works out the menus a stock allows.
 * Texts wait in a registry shared by all lists until analyzePending parses them against a
 * database. parseText sorts the pieces of a text into all-of and one-of groups, and each filled
 * group becomes one cNeedFoodstuff. collectUsableFoods then lets the requirements take from a copy
 * of the stock in list order and makes one menu for each main food still possible, or a single
 * menu when the recipe names none.
 */
#include "items/cNeedFoodstuffList.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <mutex>
#include <unordered_map>

#include "items/cFoodDatabase.h"
#include "items/cSpecDb.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace {

// The texts of one list that wait for parsing: slot 0 the ordinary ingredients, slot 1 the main
// ones.
struct PENDING_T {
    cNeedFoodstuffList* mpList = nullptr;
    std::string mTexts[2];
};

// The set-up runs on one thread, but a list may be destroyed on another: the registrations
// are guarded. Each list has at most one element, found through the index.
std::mutex gPendingLock;
std::vector<PENDING_T> gPending;
// Holds positions in gPending, so the two must change together under the lock.
std::unordered_map<const cNeedFoodstuffList*, size_t> gPendingIndex;

}  // namespace

cNeedFoodstuffList::~cNeedFoodstuffList() {
    const std::lock_guard<std::mutex> lock(gPendingLock);
    const auto found = gPendingIndex.find(this);
    if (found == gPendingIndex.end()) return;
    // The erase moves later elements down by one, so every stored position is rebuilt. Leaving the
    // entry in would hand analyzePending a pointer to a destroyed list.
    gPending.erase(gPending.begin() + static_cast<std::ptrdiff_t>(found->second));
    gPendingIndex.clear();
    for (size_t i = 0; i < gPending.size(); ++i) gPendingIndex.emplace(gPending[i].mpList, i);
}

void cNeedFoodstuffList::registerText(uint8_t slot, const std::string& text) {
    if (slot > 1) return;
    const std::lock_guard<std::mutex> lock(gPendingLock);
    // For a new list the current size is the position the push_back below fills; for a known list
    // emplace changes nothing and the second slot joins the same element.
    const auto [it, added] = gPendingIndex.emplace(this, gPending.size());
    if (added) gPending.push_back(PENDING_T{this, {}});
    gPending[it->second].mTexts[slot] = text;
}

void cNeedFoodstuffList::analyzePending(const cSpecDb* database) {
    std::vector<PENDING_T> pending;
    {
        // The registrations are moved out under the lock and parsed without it. From then on the
        // destructors find no entry to remove, so the lists must outlive the parsing.
        const std::lock_guard<std::mutex> lock(gPendingLock);
        pending.swap(gPending);
        gPendingIndex.clear();
    }
    for (PENDING_T& p : pending) analyze(*p.mpList, p.mTexts[0], p.mTexts[1], database);
}

std::vector<std::string> cNeedFoodstuffList::getPendingTexts(const cNeedFoodstuffList* list) {
    const std::lock_guard<std::mutex> lock(gPendingLock);
    const auto found = gPendingIndex.find(list);
    if (found == gPendingIndex.end()) return {};
    const PENDING_T& p = gPending[found->second];
    return {p.mTexts[0], p.mTexts[1]};
}

size_t cNeedFoodstuffList::getPendingCount() {
    const std::lock_guard<std::mutex> lock(gPendingLock);
    return gPending.size();
}

namespace {

constexpr uint8_t kOpen = 255;  // a group whose mode is not decided yet

// Tells tokens that can stand for many foods (a flag, or a sub-category name without '_') from the
// code of a single food.
bool isGroupToken(const std::string& token) {
    return token.starts_with("Flag_") || token.find('_') == std::string::npos;
}

uint8_t indexOf(const std::string& name, const char* const* names, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (name == names[i]) return static_cast<uint8_t>(i);
    }
    return iNeedFoodstuffElem::kUnknown;
}

// Makes one element from a piece such as "Fruit/2", which gives the name "Fruit" and the count 2;
// without a slash the count is 1.
std::unique_ptr<iNeedFoodstuffElem> makeElement(const std::string& piece, const cSpecDb* database) {
    std::string name = piece;
    uint8_t count = 1;
    const size_t slash = piece.rfind('/');
    if (slash != std::string::npos) {
        count = Vx::parseIntBase0<uint8_t>(piece.c_str() + slash + 1);
        name = piece.substr(0, slash);
    }
    // Tested before the search for '_', which would take a flag for a single food.
    if (name.starts_with("Flag_")) {
        return std::make_unique<cNFE_Flag>(
            count, indexOf(name.substr(5), cFoodDatabase::kFlagNames, std::size(cFoodDatabase::kFlagNames)));
    }
    if (name.find('_') == std::string::npos) {
        return std::make_unique<cNFE_SubCategory>(
            count,
            indexOf(name, cFoodDatabase::kSubCategoryNames, std::size(cFoodDatabase::kSubCategoryNames)));
    }
    const iDatabase* food = nullptr;
    if (database) {
        // Looked up in category 1, the foods. An element whose food is null matches nothing, so it
        // can fail its requirement.
        food = database->getDatabase(1, name);
    } else {
        VX_WARNING("cNeedFoodstuffList::analyze: No database for %s", name.c_str());
    }
    return std::make_unique<cNFE_Single>(count, food);
}

// One text into requirements appended to the list (t = 1: the main ones).
void parseText(cNeedFoodstuffList& list, const std::string& source, uint8_t t, const cSpecDb* database) {
    if (source.empty() || source[0] == '-') return;
    // Only the whole text "*Ex" closes the recipe; "*Ex:Saiken" is handled as a token further
    // down.
    if (source == "*Ex") {
        list.mFlags |= cNeedFoodstuffList::FLAG_NEVER;
        return;
    }
    // Blanks have to go first, because a space later separates the pieces inside a group.
    std::string text;
    text.reserve(source.size());
    for (const char c : source) {
        if (!std::isspace(static_cast<unsigned char>(c))) text += c;
    }

    // groups[mode][depth] collects the pieces, with 0 for all-of and 1 for one-of as in MODE. For
    // "(a_1|b_1)&c_1" the parenthesis puts a_1 and b_1 at depth 1 as one-of, and c_1 lands at
    // depth 0 as all-of.
    std::vector<std::string> groups[2];
    std::vector<uint8_t> modes = {kOpen};
    size_t depth = 0;
    bool warnedOpen = false;
    size_t at = 0;
    while (true) {
        // Each round reads one token and the delimiter d behind it; d is '\0' at the end of the
        // text. The token may be empty, as between ')' and '&'.
        const size_t stop = text.find_first_of("&|()", at);
        const char d = stop == std::string::npos ? '\0' : text[stop];
        const std::string token = text.substr(at, stop == std::string::npos ? std::string::npos : stop - at);
        // A token that does not end in a letter or digit is passed over without a message.
        if (!token.empty() && std::isalnum(static_cast<unsigned char>(token.back()))) {
            if (token[0] == '*') {
                if (token == "*Ex:Saiken") {
                    list.mFlags |= cNeedFoodstuffList::FLAG_SAIKEN;
                } else {
                    VX_WARNING("cNeedFoodstuffList::analyze: Unknown ExCode (%s)\n", token.c_str());
                }
            } else {
                // An all-of requirement takes every stack that matches, so a flag or sub-category
                // there would use up all its foods. It gets a one-of group of its own instead:
                // "a_1&Fruit" becomes all-of a_1 and one-of Fruit.
                if (isGroupToken(token) && (modes.back() == 0 || (modes.back() == kOpen && d == '&'))) {
                    modes.push_back(1);
                    depth = modes.size() - 1;
                }
                // The delimiter after the first token settles an open group: '&' makes it all-of,
                // '|' or the end of the text one-of. Main texts become one-of here whatever
                // follows.
                if (modes.back() == kOpen) {
                    if (t == 1 || d == '|' || d == '\0') {
                        modes.back() = 1;
                    } else if (d == '&') {
                        modes.back() = 0;
                    } else {
                        // A parenthesis gives no mode: the group is taken as the end of the
                        // text takes it, one of.
                        if (!warnedOpen) {
                            VX_WARNING("cNeedFoodstuffList::analyze: Open mode before '%c' (%s)", d,
                                       source.c_str());
                            warnedOpen = true;
                        }
                        modes.back() = 1;
                    }
                }
                std::vector<std::string>& group = groups[modes.back()];
                // Growing to the depth can leave empty groups below it; they are skipped when the
                // requirements are made.
                if (group.size() <= depth) group.resize(depth + 1);
                group[depth] += ' ';
                group[depth] += token;
            }
        }
        if (d == '\0') break;
        at = stop + 1;
        switch (d) {
            case '&':
                modes.back() = 0;
                break;
            case '|':
                modes.back() = 1;
                break;
            case '(':
                ++depth;
                // A depth used before is opened again, so its old mode does not carry over to the
                // new parenthesis.
                if (modes.size() <= depth) modes.resize(depth + 1, 0);
                modes[depth] = kOpen;
                break;
            default:  // ')'
                if (depth == 0) {
                    VX_ERROR("cNeedFoodstuffList::analyze: Wrong code ')' (%s)", source.c_str());
                } else {
                    --depth;
                }
                break;
        }
    }

    // All-of groups are added first, so they take their stacks before the one-of groups choose
    // from what is left.
    for (uint8_t mode = 0; mode < 2; ++mode) {
        for (const std::string& group : groups[mode]) {
            if (group.empty()) continue;
            auto need = std::make_unique<cNeedFoodstuff>(mode, t == 1 ? cNeedFoodstuff::FLAG_MAIN : 0);
            for (const std::string& piece : Vx::splitString(group, ' ')) {
                // Each group text starts with a space, so an empty piece can turn up here.
                if (!piece.empty()) need->mElements.push_back(makeElement(piece, database));
            }
            if (need->mElements.empty()) continue;
            need->sortElements();
            list.mRequirements.push_back(std::move(need));
        }
    }
}

}  // namespace

void cNeedFoodstuffList::analyze(cNeedFoodstuffList& list, const std::string& text0, const std::string& text1,
                                 const cSpecDb* database) {
    // Falls back to the database of the running state. If that is missing too, single foods stay
    // unknown and each one logs a warning.
    if (!database) {
        const sSpec* spec = sSpec::get();
        database = spec ? spec->getDb() : nullptr;
    }
    // Cleared first, so parsing a list again replaces its requirements and flags; parseText only
    // adds to both.
    list.mRequirements.clear();
    list.mFlags = 0;
    parseText(list, text0, 0, database);
    parseText(list, text1, 1, database);
}

std::vector<const cNeedFoodstuff*> cNeedFoodstuffList::getMainRequirements() const {
    std::vector<const cNeedFoodstuff*> mains;
    for (const auto& need : mRequirements) {
        if (need->isMain()) mains.push_back(need.get());
    }
    return mains;
}

void cNeedFoodstuffList::collectUsableFoods(RESULT_T& result, const iDatabase* recipe,
                                            const std::vector<cFoodStuffHas>& stock) const {
    if (mFlags & FLAG_NEVER) return;
    if (mFlags & FLAG_SAIKEN) {
        static const uint32_t kFreePlay = Vx::hashStringConst("FreePlay");
        static const uint32_t kRebuilt = Vx::hashStringConst("699_Sub_Dudavi_IeSaiken_End");
        const sSpec* spec = sSpec::get();
        const cSpecEvent* event = spec ? spec->getEvent() : nullptr;
        // One of the two flags is enough; without event data the recipe stays closed.
        if (!event || (!event->getFlag(kFreePlay) && !event->getFlag(kRebuilt))) return;
    }
    std::vector<cFoodStuffUse> uses;
    // The copy leaves the caller's stock alone and shows each requirement only what the earlier
    // ones left.
    std::vector<cFoodStuffHas> left = stock;
    size_t k = 0;
    for (const auto& need : mRequirements) {
        // Picks are counted by uses, not by requirements: after an all-of requirement that took
        // three stacks, the next one reads mPicks[3]. A missing pick means 0.
        const uint16_t pick = k < result.mPicks.size() ? result.mPicks[k] : 0;
        const size_t before = uses.size();
        // Returning here adds no menu, since menus are made only after every requirement has been
        // met.
        if (!need->match(uses, left, pick)) return;
        k += uses.size() - before;
    }
    const bool keepOrder = result.mOrderMode == 1;
    bool hasMain = false;
    for (const auto& need : mRequirements) {
        if (!need->isMain()) continue;
        // Set even if no candidate follows, so a recipe whose main food is lacking gives no menu
        // instead of one without it.
        hasMain = true;
        for (const cFoodStuffUse& candidate : need->collectCandidates(left)) {
            cFoodMenu& menu = result.mMenus.emplace_back();
            menu.mUses.reserve(uses.size() + 1);
            menu.mUses = uses;
            menu.mUses.push_back(candidate);
            // Sorting mixes the main food in with the other uses, so mpMainFood is what still
            // tells it apart.
            if (!keepOrder) sortFoodStuffUses(menu.mUses);
            menu.mpDatabase = recipe;
            menu.mpMainFood = candidate.mpDatabase;
        }
    }
    if (!hasMain) {
        if (!keepOrder) sortFoodStuffUses(uses);
        cFoodMenu& menu = result.mMenus.emplace_back();
        menu.mUses = std::move(uses);
        menu.mpDatabase = recipe;
    }
}
