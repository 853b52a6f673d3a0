#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "items/cNeedFoodstuff.h"
#include "village/cFoodMenu.h"

class cSpecDb;
class iDatabase;

// The ingredients a food or dish is made from, as requirements parsed from the texts of its
// "Source" (text 0) and "SourceMain" (text 1) columns. While the tables are read, the
// entries register their texts; the database set-up analyses every registered text once the
// foods it may name exist.
class cNeedFoodstuffList {
public:
    enum FLAG : uint8_t {
        FLAG_NEVER = 1u << 0,   // never offered
        FLAG_SAIKEN = 1u << 1,  // needs the rebuilt house
    };

    cNeedFoodstuffList() = default;
    // Drops the list's pending registrations.
    ~cNeedFoodstuffList();
    cNeedFoodstuffList(const cNeedFoodstuffList&) = delete;
    cNeedFoodstuffList& operator=(const cNeedFoodstuffList&) = delete;

    // Registers text 0 or 1 of the list for analysis; one registration per list.
    void registerText(uint8_t slot, const std::string& text);
    // Analyses every registered list and drops the registrations; single foods are looked
    // up in the database (null: the game state's).
    static void analyzePending(const cSpecDb* database = nullptr);
    // The registered texts of a list (empty when it has none).
    static std::vector<std::string> getPendingTexts(const cNeedFoodstuffList* list);
    static size_t getPendingCount();

    // Parses the two texts into the list's requirements and flags, replacing those it had.
    // Text 1's requirements are main ones. Single foods are looked up in the database (null:
    // the game state's).
    static void analyze(cNeedFoodstuffList& list, const std::string& text0, const std::string& text1,
                        const cSpecDb* database = nullptr);

    // What collectUsableFoods appends to.
    struct RESULT_T {
        // 1 keeps the uses in the order they matched; any other value sorts them by row.
        uint8_t mOrderMode = 0;
        std::vector<cFoodMenu> mMenus;
        // Which candidate each one-of choice takes, by use number (missing ones take 0).
        std::vector<uint16_t> mPicks;
    };
    // Appends the selections of the recipe that the stock can supply, one per usable main
    // food (one without main food when the list has no main requirement); nothing when a
    // requirement cannot be met, for a list never offered, and for one that needs the
    // rebuilt house before it is rebuilt. The stock itself is not changed.
    void collectUsableFoods(RESULT_T& result, const iDatabase* recipe,
                            const std::vector<cFoodStuffHas>& stock) const;
    // The main requirements, in list order.
    std::vector<const cNeedFoodstuff*> getMainRequirements() const;

    uint8_t mFlags = 0;
    std::vector<std::unique_ptr<cNeedFoodstuff>> mRequirements;
};
