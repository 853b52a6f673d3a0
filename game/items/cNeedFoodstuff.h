#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "items/iFoodStuff.h"

class iDatabase;

// One element of an ingredient requirement: a single food, a food sub-category or a food
// flag, with the units it needs of one granary stack.
class iNeedFoodstuffElem {
public:
    enum KIND : uint8_t {
        KIND_SINGLE = 0,
        KIND_SUB_CATEGORY = 1,
        KIND_FLAG = 2,
    };
    static constexpr uint8_t kUnknown = 255;

    explicit iNeedFoodstuffElem(uint8_t count) : mCount(count) {}
    virtual ~iNeedFoodstuffElem() = default;
    iNeedFoodstuffElem(const iNeedFoodstuffElem&) = delete;
    iNeedFoodstuffElem& operator=(const iNeedFoodstuffElem&) = delete;

    virtual uint8_t getKind() const = 0;
    // Single foods first (by row, unknown foods last), then sub-categories, then flags (by
    // index; the unknown index 255 sorts last by itself).
    virtual bool isLess(const iNeedFoodstuffElem& other) const = 0;
    // The stack holds at least mCount units of a food the element accepts.
    virtual bool matches(const cFoodStuffHas& stock) const = 0;

    uint8_t mCount = 1;
};

class cNFE_Single : public iNeedFoodstuffElem {
public:
    cNFE_Single(uint8_t count, const iDatabase* food) : iNeedFoodstuffElem(count), mpFood(food) {}
    uint8_t getKind() const override { return KIND_SINGLE; }
    bool isLess(const iNeedFoodstuffElem& other) const override;
    // An unknown food (null) matches nothing.
    bool matches(const cFoodStuffHas& stock) const override;

    const iDatabase* mpFood = nullptr;
};

class cNFE_SubCategory : public iNeedFoodstuffElem {
public:
    cNFE_SubCategory(uint8_t count, uint8_t index) : iNeedFoodstuffElem(count), mIndex(index) {}
    uint8_t getKind() const override { return KIND_SUB_CATEGORY; }
    bool isLess(const iNeedFoodstuffElem& other) const override;
    // The unknown index matches the foods whose own sub-category is unknown.
    bool matches(const cFoodStuffHas& stock) const override;

    uint8_t mIndex = kUnknown;
};

class cNFE_Flag : public iNeedFoodstuffElem {
public:
    cNFE_Flag(uint8_t count, uint8_t index) : iNeedFoodstuffElem(count), mIndex(index) {}
    uint8_t getKind() const override { return KIND_FLAG; }
    bool isLess(const iNeedFoodstuffElem& other) const override;
    // Indices past the eight food flags (the unknown one too) match nothing.
    bool matches(const cFoodStuffHas& stock) const override;

    uint8_t mIndex = kUnknown;
};

// One requirement of a recipe: all of its elements, or one of them; the main requirement
// (from the "SourceMain" text) names the food a dish is mainly made from.
class cNeedFoodstuff {
public:
    enum MODE : uint8_t {
        MODE_ALL = 0,
        MODE_ONE = 1,
    };
    enum FLAG : uint8_t {
        FLAG_MAIN = 1u << 0,
    };

    cNeedFoodstuff(uint8_t mode, uint8_t flags) : mMode(mode), mFlags(flags) {}
    cNeedFoodstuff(const cNeedFoodstuff&) = delete;
    cNeedFoodstuff& operator=(const cNeedFoodstuff&) = delete;

    bool isMain() const { return (mFlags & FLAG_MAIN) != 0; }
    // Puts the elements into their order (stable for equal ones).
    void sortElements();

    // Takes what the requirement needs from the stock copy and appends the uses: every
    // matching stack for an all-of requirement, the pick-th (modulo the count) of the
    // matching stacks for a one-of requirement. A main requirement takes nothing and
    // succeeds. On failure nothing is taken.
    bool match(std::vector<cFoodStuffUse>& uses, std::vector<cFoodStuffHas>& stock, uint16_t pick) const;
    // Every matching stack as a use, in row order of the foods, one per food; the stock is
    // not changed.
    std::vector<cFoodStuffUse> collectCandidates(const std::vector<cFoodStuffHas>& stock) const;

    uint8_t mMode = MODE_ALL;
    uint8_t mFlags = 0;
    std::vector<std::unique_ptr<iNeedFoodstuffElem>> mElements;
};

// Uses in row order of their foods (stable), uses without a food last.
void sortFoodStuffUses(std::vector<cFoodStuffUse>& uses);
