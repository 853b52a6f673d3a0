#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "file/cResourceCsv.h"

// A reference to a quantity of a database entry without pointing at it: the entry is found
// through cSpecDb::getDatabase (category, code hash).
struct cItemData {
    uint8_t mCategory = 255;  // 0-8; 255 an unknown letter
    uint32_t mCode = 0;       // hashString of the code
    uint8_t mCount = 0;

    // Reads an item reference: a category letter, ':', the code and optionally '/' and a
    // count (base 0, kept in a byte; 1 without). A letter above 6 (a skill or an unknown
    // letter) is logged as an error and kept.
    void analyze(const std::string& text);
};

class iDatabase;
// The entries of one category by code hash.
using DatabaseMap = std::unordered_map<uint32_t, std::unique_ptr<iDatabase>>;

// One item or skill the game knows, read from one row of its category's table. The
// inventory owns the entries for the whole run; they are read-only after set-up, so readers
// take no lock.
class iDatabase {
public:
    static constexpr uint8_t kLanguageCount = 6;
    static constexpr uint8_t kCategoryCount = 9;
    static constexpr uint8_t kUnknownSubCategory = 255;
    // The letter of category i is kCategoryLetters[i].
    static constexpr char kCategoryLetters[] = "MFCWAEKas";
    // The category names: the icon folders, log lines and "Param/Game/DefaultItem.json".
    static const char* const kCategoryNames[kCategoryCount];
    // The column suffixes of the six languages ("NameJp", "CommentEn", ...).
    static const char* const kLanguageCodes[kLanguageCount];
    static constexpr uint8_t kMaxContainerLines = 255;

    // What the table reader hands over for one row. An entry made without a table (the
    // table or the row null) reads no columns and keeps every default.
    struct CREATE_T {
        uint8_t mCategory = 255;
        std::string mCode;
        const Vx::cResourceCsv* mpTable = nullptr;
        const Vx::cResourceCsv::ROW_T* mpRow = nullptr;
        uint16_t mRow = 0;
        const iDatabase* mpSource = nullptr;  // the entry a template row was expanded from

        bool hasRow() const { return mpTable && mpRow; }
        // The cell of a column by its name hash; empty when the column or cell is missing.
        const std::string& cell(uint32_t nameHash) const;
        const std::string& cell(const std::string& name) const;
        // The cell at a column position; empty past the row's end or for a negative column.
        const std::string& cellAt(int32_t column) const;
        // The position of a column by its name hash, or -1.
        int32_t column(uint32_t nameHash) const;
    };

    iDatabase(const CREATE_T& record);
    // An entry with a code and row number only, no table behind it.
    iDatabase(std::string code, uint16_t row);
    virtual ~iDatabase();
    iDatabase(const iDatabase&) = delete;
    iDatabase& operator=(const iDatabase&) = delete;

    // The category index 0-8.
    virtual uint8_t getCategory() const = 0;
    // One inventory object holds a count (materials, foods, dishes, key items).
    virtual bool isStackable() const { return false; }
    // Obtaining the entry counts as gathering plants / as mining.
    virtual bool isPlantCollection() const { return false; }
    virtual bool isMining() const { return false; }

    // The entry of the record's category, with its icon read; null for a category above 8.
    static std::unique_ptr<iDatabase> create(const CREATE_T& record);
    // The entries a template row ("prefix*Sub|Sub") makes from the entries already in its
    // category's map; empty for the Enchant category and for rows that make nothing.
    static std::vector<std::unique_ptr<iDatabase>> createAutoGenerate(const CREATE_T& record,
                                                                     const DatabaseMap& entries);
    // The sub-category names a category's template rows match (count 0 for the key
    // items' empty list); null for the Enchant category, which has no list.
    static const char* const* getSubCategoryNames(uint8_t category, uint8_t* count);

    // The icon texture id; with another entry, the variant named after that entry's code
    // when such a texture is registered.
    uint32_t getIconTexture(const iDatabase* other = nullptr) const;
    // "%c:%s" of the letter and the code, with ":count" when the count is not -1.
    std::string getItemCode(int32_t count = -1) const;
    // The entry and count of an item code ("M:Wood", "F:Meat:0x10"); {null, 0} when the text
    // has fewer than two pieces, an unknown letter or an unknown code.
    static std::pair<iDatabase*, uint32_t> parseItemCode(const std::string& text);
    // The category of an item letter, or 255.
    static uint8_t categoryOfLetter(char letter);

    // The order of items (ITEM_ORDER_KEY): category × 2^24 + sub-category × 2^16 + row.
    uint32_t getDisplayKey() const {
        return (static_cast<uint32_t>(getCategory()) << 24) + (static_cast<uint32_t>(mSubCategory) << 16) +
               mRow;
    }
    uint32_t getOrderKey() const { return getDisplayKey(); }
    // The contents a container entry hands out; on a key item, the entries it stands for.
    uint8_t getContainerCount() const { return mContainerCount; }
    const cItemData* getContainer() const { return mpContainer.get(); }
    void setContainer(const cItemData* lines, uint8_t count);

    // Name and comment in the configured text language.
    const std::string& getName() const;
    const std::string& getComment() const;
    static uint8_t currentLanguage();
    // "Hud/Icon/<category name>/<icon name>.zktex"; empty without an icon.
    std::string getIconPath() const;

    uint16_t mRow = 0;
    uint32_t mCode = 0;
    std::string mCodeText;
    uint8_t mSubCategory = 0;
    uint16_t mPrice = 0;
    uint8_t mRespawn = 3;
    const iDatabase* mpSource = nullptr;
    std::string mIconName;
    uint32_t mIconTexture = 0;
    std::string mName[kLanguageCount];
    std::string mComment[kLanguageCount];

private:
    void readIcon(const CREATE_T& record);

    uint8_t mContainerCount = 0;
    std::unique_ptr<cItemData[]> mpContainer;
};

// An entry of the category's class with the code and row number and no table behind it;
// null for a category above 8.
std::unique_ptr<iDatabase> makeDatabaseEntry(uint8_t category, const std::string& code, uint16_t row);

