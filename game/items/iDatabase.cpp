/*
 * Builds database entries from table rows and translates between entries and their text codes.
 * create picks the class by category number, the shared constructor reads names, price and
 * container, and the icon follows once the object is complete. createAutoGenerate multiplies one
 * starred row into an entry per matching source entry, passing each back through create. Category,
 * sub-category and language numbers are positions in the name lists here, so reordering a list
 * changes what stored numbers mean.
 */
#include "items/iDatabase.h"

#include <algorithm>
#include <cstdio>

#include "graphics/sTexture.h"
#include "items/DatabaseCells.h"
#include "items/cCookingDatabase.h"
#include "items/cEnchantDatabase.h"
#include "items/cFoodDatabase.h"
#include "items/cKeyItemDatabase.h"
#include "items/cMaterialDatabase.h"
#include "items/cSpecDb.h"
#include "items/iEquipDatabase.h"
#include "items/iSkillDatabase.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/sConfig.h"
#include "system/sLogger.h"

namespace {

// One lasting empty string, so the cell readers can return a reference even when there is no row.
const std::string& emptyText() {
    static const std::string empty;
    return empty;
}

// The position in a list is the sub-category number that createAutoGenerate compares with
// mSubCategory: "Grain" is 4 among the foods.
constexpr const char* kMaterialSubs[] = {"Soilwork", "ManureBase", "Material"};
constexpr const char* kFoodSubs[] = {"Meat",  "Seafood",   "Egg",     "Insect",   "Grain", "Vegetable",
                                     "Spice", "Seasoning", "Process", "Preserve", "Drink"};
constexpr const char* kCookingSubs[] = {"Staple", "Soup", "MainDish", "Sweets", "Drink"};
constexpr const char* kWeaponSubs[] = {"Weapon1H", "Weapon2H"};
constexpr const char* kArmorSubs[] = {"Body", "Head", "Face"};
constexpr const char* kSkillAttackSubs[] = {"Standard", "Rizavodi"};
constexpr const char* kSkillSoilworkSubs[] = {"None",      "Taokoshi", "Senbetsu", "Ikubyo",
                                              "Yoha",      "Ikusei",   "Syukaku",  "Hasagake",
                                              "Hasahoshi", "Dakkoku",  "Momisuri"};
// Gives category 6 a non-null list with a count of 0, which tells it apart from a category that
// has no list at all.
constexpr const char* kNoNames[] = {""};

// The hashes of "Name<language>" and "Comment<language>", made once.
struct TEXT_COLUMNS_T {
    uint32_t mName[iDatabase::kLanguageCount];
    uint32_t mComment[iDatabase::kLanguageCount];
};
const TEXT_COLUMNS_T& textColumns() {
    static const TEXT_COLUMNS_T columns = [] {
        TEXT_COLUMNS_T c{};
        for (uint8_t i = 0; i < iDatabase::kLanguageCount; ++i) {
            // Index i follows kLanguageCodes, so 0 is "NameJp" and 1 is "NameEn"; currentLanguage
            // picks from mName and mComment by the same index.
            c.mName[i] = Vx::hashString(std::string("Name") + iDatabase::kLanguageCodes[i]);
            c.mComment[i] = Vx::hashString(std::string("Comment") + iDatabase::kLanguageCodes[i]);
        }
        return c;
    }();
    return columns;
}

}  // namespace

// Indexed by category number, in step with kCategoryLetters. getIconPath also uses these names as
// folder names.
const char* const iDatabase::kCategoryNames[kCategoryCount] = {
    "Item", "Food", "Cooking", "Weapon", "Armor", "Enchant", "KeyItem", "SkillAttack", "SkillSoilwork"};
const char* const iDatabase::kLanguageCodes[kLanguageCount] = {"Jp", "En", "Ct", "Cs", "Kr", "Sp"};

// --- cItemData ---------------------------------------------------------------------------

void cItemData::analyze(const std::string& text) {
    // The text is a category letter, one separator character that is skipped unchecked, the code
    // and an optional count after a slash. A rest of "Grain_Hakumai/3" gives the hash of
    // "Grain_Hakumai" and count 3.
    const uint8_t category = text.empty() ? uint8_t{255} : iDatabase::categoryOfLetter(text[0]);
    mCategory = category;
    // Only logs: the code and count are still filled in. Categories 7 and 8 land here too,
    // although their letters are known.
    if (category > 6) VX_ERROR("cItemData::analyze: Category Unknown (%c)", text.empty() ? ' ' : text[0]);
    const std::string rest = text.size() > 2 ? text.substr(2) : std::string();
    // Searching from the end splits at the last slash, so an earlier one stays part of the code.
    const size_t slash = rest.rfind('/');
    if (slash == std::string::npos) {
        mCode = Vx::hashString(rest);
        // Without a slash the line means a single unit.
        mCount = 1;
    } else {
        mCode = Vx::hashString(rest.substr(0, slash));
        mCount = dbcell::number<uint8_t>(rest.substr(slash + 1));
    }
}

// --- CREATE_T ------------------------------------------------------------------------------

int32_t iDatabase::CREATE_T::column(uint32_t nameHash) const {
    return mpTable ? mpTable->findColumn(nameHash) : -1;
}

const std::string& iDatabase::CREATE_T::cell(uint32_t nameHash) const {
    if (!hasRow()) return emptyText();
    return mpRow->getCell(mpTable->findColumn(nameHash));
}

const std::string& iDatabase::CREATE_T::cell(const std::string& name) const {
    // For names put together at run time; the hash leads to the same lookup as the overload above.
    return cell(Vx::detail::hashBytes(name.data(), name.size()));
}

const std::string& iDatabase::CREATE_T::cellAt(int32_t column) const {
    // Needs just the row, not the table, because the column number is already known.
    if (!mpRow) return emptyText();
    return mpRow->getCell(column);
}

// --- iDatabase -------------------------------------------------------------------------------

iDatabase::iDatabase(std::string code, uint16_t row)
    : mRow(row), mCode(Vx::hashString(code)), mCodeText(std::move(code)) {}

iDatabase::iDatabase(const CREATE_T& record)
    : mRow(record.mRow),
      mCode(Vx::hashString(record.mCode)),
      mCodeText(record.mCode),
      mpSource(record.mpSource) {
    // Without a row the entry keeps its code, hash, row number and source, and the rest stays at
    // its defaults.
    if (!record.hasRow()) return;
    const TEXT_COLUMNS_T& columns = textColumns();
    for (uint8_t i = 0; i < kLanguageCount; ++i) {
        mName[i] = record.cell(columns.mName[i]);
        mComment[i] = record.cell(columns.mComment[i]);
        if (mpSource) {
            // A generated entry takes over its source's name in the same language: "Dried ~Auto~"
            // with a source named "Rice" becomes "Dried Rice". Only the first mark is replaced,
            // and the comment receives the source's name as well, not its comment.
            Vx::replaceFirst(mName[i], "~Auto~", mpSource->mName[i]);
            Vx::replaceFirst(mComment[i], "~Auto~", mpSource->mName[i]);
        }
    }
    const std::string& price = record.cell(Vx::hashStringConst("Price"));
    // A blank cell leaves the default price instead of being read as a number.
    if (!dbcell::isBlank(price)) mPrice = dbcell::number<uint16_t>(price);

    const std::string& container = record.cell(Vx::hashStringConst("Container"));
    if (!dbcell::isBlank(container) && !dbcell::isNone(container)) {
        std::vector<std::string> lines = dbcell::listOf(container);
        if (lines.size() > kMaxContainerLines) {
            VX_WARNING("iDatabase: Container count over. (%s, %zu/%d)", mCodeText.c_str(), lines.size(),
                       kMaxContainerLines);
            // Cut before the count is narrowed to uint8_t and the array allocated, so the count
            // and the array length agree.
            lines.resize(kMaxContainerLines);
        }
        mContainerCount = static_cast<uint8_t>(lines.size());
        if (mContainerCount > 0) {
            mpContainer = std::make_unique<cItemData[]>(mContainerCount);
            for (uint8_t i = 0; i < mContainerCount; ++i) mpContainer[i].analyze(lines[i]);
        }
    }
}

iDatabase::~iDatabase() = default;

// Replaces the container with a copy of the given lines. The old array is freed before the copy,
// so lines must not point into this entry's own container. A count of 0 just empties it, and lines
// is then not read. The limit kMaxContainerLines is not applied here.
void iDatabase::setContainer(const cItemData* lines, uint8_t count) {
    mContainerCount = count;
    mpContainer.reset();
    if (count == 0) return;
    mpContainer = std::make_unique<cItemData[]>(count);
    std::copy(lines, lines + count, mpContainer.get());
}

uint8_t iDatabase::categoryOfLetter(char letter) {
    for (uint8_t i = 0; i < kCategoryCount; ++i) {
        if (kCategoryLetters[i] == letter) return i;
    }
    // 255 stands for no category; callers compare against the valid range instead of testing for a
    // null.
    return 255;
}

// Returns the static name list of a category and, if count is given, its length. Null, with a
// count of 0, means that the category has no list, as with 5 or a number out of range.
const char* const* iDatabase::getSubCategoryNames(uint8_t category, uint8_t* count) {
    auto give = [count](const auto& names, uint8_t n) -> const char* const* {
        if (count) *count = n;
        return names;
    };
    switch (category) {
        case 0:
            return give(kMaterialSubs, std::size(kMaterialSubs));
        case 1:
            return give(kFoodSubs, std::size(kFoodSubs));
        case 2:
            return give(kCookingSubs, std::size(kCookingSubs));
        case 3:
            return give(kWeaponSubs, std::size(kWeaponSubs));
        case 4:
            return give(kArmorSubs, std::size(kArmorSubs));
        case 6:
            return give(kNoNames, 0);
        case 7:
            return give(kSkillAttackSubs, std::size(kSkillAttackSubs));
        case 8:
            return give(kSkillSoilworkSubs, std::size(kSkillSoilworkSubs));
        default:
            if (count) *count = 0;
            return nullptr;
    }
}

// Makes the entry class that belongs to the category, or returns null for an unknown number. The
// caller owns the result.
std::unique_ptr<iDatabase> iDatabase::create(const CREATE_T& record) {
    std::unique_ptr<iDatabase> entry;
    switch (record.mCategory) {
        case 0:
            entry = std::make_unique<cMaterialDatabase>(record);
            break;
        case 1:
            entry = std::make_unique<cFoodDatabase>(record);
            break;
        case 2:
            entry = std::make_unique<cCookingDatabase>(record);
            break;
        case 3:
            entry = std::make_unique<cWeaponDatabase>(record);
            break;
        case 4:
            entry = std::make_unique<cArmorDatabase>(record);
            break;
        case 5:
            entry = std::make_unique<cEnchantDatabase>(record);
            break;
        case 6:
            entry = std::make_unique<cKeyItemDatabase>(record);
            break;
        case 7:
            entry = std::make_unique<cSkillAttackDatabase>(record);
            break;
        case 8:
            entry = std::make_unique<cSkillSoilworkDatabase>(record);
            break;
        default:
            return nullptr;
    }
    // The icon path depends on getCategory, and the shared constructor stores no category, so the
    // icon is read only after the concrete entry is finished.
    entry->readIcon(record);
    return entry;
}

void iDatabase::readIcon(const CREATE_T& record) {
    if (!record.hasRow()) return;
    mIconName = record.cell(Vx::hashStringConst("Icon"));
    if (dbcell::isBlank(mIconName)) {
        // Makes a blank cell a truly empty name, which getIconPath and getIconTexture test for.
        mIconName.clear();
        return;
    }
    // Lets a row name its icon after its own code: "~Code" in the entry "Grain_Egg" becomes
    // "Grain_Egg". For a generated entry this is the generated code.
    Vx::replaceFirst(mIconName, "~Code", mCodeText);
    mIconTexture = Vx::sTexture::nameToId(getIconPath());
}

std::string iDatabase::getIconPath() const {
    // An empty path stands for no icon. Otherwise a category 1 icon named "Rice" gives
    // "Hud/Icon/Food/Rice.zktex".
    if (mIconName.empty()) return {};
    const uint8_t category = getCategory();
    return std::string("Hud/Icon/") + (category < kCategoryCount ? kCategoryNames[category] : "") + "/" +
           mIconName + ".zktex";
}

// Expands a code such as "Dry_*Meat|Egg": for each entry of the sub-categories Meat and Egg it
// makes one whose code is "Dry_" plus the source's code. The names are looked up in the record's
// own category and the sources are compared by number only, so entries must hold that same
// category.
std::vector<std::unique_ptr<iDatabase>> iDatabase::createAutoGenerate(const CREATE_T& record,
                                                                      const DatabaseMap& entries) {
    std::vector<std::unique_ptr<iDatabase>> made;
    uint8_t subCount = 0;
    const char* const* subNames = getSubCategoryNames(record.mCategory, &subCount);
    if (!subNames) return made;
    const size_t star = record.mCode.find('*');
    if (star == std::string::npos) {
        VX_WARNING("iDatabase::createAutoGenerate: * none (%s)", record.mCode.c_str());
        return made;
    }
    const std::string prefix = record.mCode.substr(0, star);
    const std::vector<std::string> names = Vx::splitString(record.mCode.substr(star + 1), '|');
    if (names.empty()) {
        VX_WARNING("iDatabase::createAutoGenerate: Sub category none (%s)", record.mCode.c_str());
        return made;
    }
    for (const std::string& name : names) {
        const uint8_t index = dbcell::nameIndex(name, subNames, subCount);
        if (index == 255) {
            VX_WARNING("iDatabase::createAutoGenerate: Sub category error (%s, %s)", record.mCode.c_str(),
                       name.c_str());
            // An unknown name is skipped by itself; the other names in the code still produce
            // entries.
            continue;
        }
        for (const auto& [hash, source] : entries) {
            if (!source || source->mSubCategory != index) continue;
            // Each copy still refers to the same table row, so the generated entries share its
            // cells and differ by code and source.
            CREATE_T generated = record;
            generated.mCode = prefix + source->mCodeText;
            // The new entry keeps this plain pointer in mpSource, so the source must outlive any
            // use of it.
            generated.mpSource = source.get();
            // Results are gathered apart from entries, so nothing made here serves as a source
            // within the same call.
            if (std::unique_ptr<iDatabase> entry = create(generated)) made.push_back(std::move(entry));
        }
    }
    return made;
}

// Looks for a variant of this entry's icon made for another entry, and falls back to the plain
// icon when other is null, this entry has no icon or the variant texture is not found.
uint32_t iDatabase::getIconTexture(const iDatabase* other) const {
    if (!other || mIconName.empty()) return mIconTexture;
    const size_t underscore = other->mCodeText.find('_');
    // Only the part after the first underscore is used: "Grain_Hakumai" gives "_Hakumai", while a
    // code without an underscore is used whole.
    const std::string suffix =
        "_" + (underscore == std::string::npos ? other->mCodeText : other->mCodeText.substr(underscore + 1));
    std::string path = getIconPath();
    // Inserts the suffix just before the extension: "Rice.zktex" becomes "Rice_Hakumai.zktex". The
    // path cannot be empty here, since a missing icon name returned earlier.
    path.insert(path.size() - std::string(".zktex").size(), suffix);
    const uint32_t id = Vx::sTexture::nameToId(path);
    const Vx::sTexture* textures = Vx::sTexture::get();
    if (textures && textures->findTexture(id)) return id;
    return mIconTexture;
}

std::string iDatabase::getItemCode(int32_t count) const {
    const uint8_t category = getCategory();
    std::string text;
    text.push_back(category < kCategoryCount ? kCategoryLetters[category] : '?');
    text += ':';
    text += mCodeText;
    // A count of -1 leaves the count out; any other value, 0 included, is written. It follows a
    // colon, the form parseItemCode reads, whereas cItemData::analyze expects a slash.
    if (count != -1) {
        text += ':';
        text += std::to_string(count);
    }
    return text;
}

// Reads the text made by getItemCode back into an entry and a count. Too few pieces, an unknown
// letter, no game state or an unknown code all give a null entry with 0. The entry still belongs
// to the database.
std::pair<iDatabase*, uint32_t> iDatabase::parseItemCode(const std::string& text) {
    const std::vector<std::string> pieces = Vx::splitString(text, ':');
    if (pieces.size() < 2) return {nullptr, 0};
    const uint8_t category = categoryOfLetter(pieces[0][0]);
    if (category >= kCategoryCount) return {nullptr, 0};
    sSpec* spec = sSpec::get();
    cSpecDb* db = spec ? spec->getDb() : nullptr;
    iDatabase* entry = db ? db->getDatabase(category, pieces[1]) : nullptr;
    if (!entry) return {nullptr, 0};
    // A missing count gives 0, not 1, so the caller can tell that none was written.
    const uint32_t count = pieces.size() > 2 ? Vx::parseIntBase0<uint32_t>(pieces[2]) : 0;
    return {entry, count};
}

uint8_t iDatabase::currentLanguage() {
    const Vx::sConfig* config = Vx::sConfig::get();
    const uint8_t language = config ? static_cast<uint8_t>(config->mLanguage) : 0;
    // A missing configuration or a number outside the list falls back to language 0, which keeps
    // the index valid for mName and mComment.
    return language < kLanguageCount ? language : 0;
}

const std::string& iDatabase::getName() const {
    // The language is looked up on each call, so a change takes effect at once. An empty text is
    // returned as it is, without trying another language.
    return mName[currentLanguage()];
}
const std::string& iDatabase::getComment() const {
    return mComment[currentLanguage()];
}

// Makes an entry from its code alone. No table row is attached, so names, price, container and
// icon are not read, and an unknown category gives null.
std::unique_ptr<iDatabase> makeDatabaseEntry(uint8_t category, const std::string& code, uint16_t row) {
    iDatabase::CREATE_T record;
    record.mCategory = category;
    record.mCode = code;
    record.mRow = row;
    return iDatabase::create(record);
}
