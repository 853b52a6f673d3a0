#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
    // Analyses every registered list and drops the registrations.
    static void analyzePending();
    // The registered texts of a list (empty when it has none).
    static std::vector<std::string> getPendingTexts(const cNeedFoodstuffList* list);
    static size_t getPendingCount();

    // Parses the two texts into requirements. The expression parser comes with the meal
    // planning; until then a text gives no requirement.
    static void analyze(cNeedFoodstuffList& list, const std::string& text0, const std::string& text1);

    uint8_t mFlags = 0;
};
