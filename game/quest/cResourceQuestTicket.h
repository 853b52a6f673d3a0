#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "math/cRangeValue.h"

class cQuest;

// A requirement text of a quest table: the text shown beside the requirement value of a
// name during one stage and sub-stage, in six languages. A text may hold a procedural part
// that is filled in when the text is built: "~Item~" becomes an item's name, and a
// "~Require<id>~" marker the list of the items of the quest's requirement list at that
// position.
class cResourceQuestTicket {
public:
    static constexpr uint8_t kLanguageCount = 6;

    // The part of a ticket's text that is made when the text is built.
    class iProceduralText {
    public:
        virtual ~iProceduralText() = default;
        // Fills the part into the text built so far; leader picks the pause menu's leader
        // mark over the quest-info display's.
        virtual void build(std::string& text, const cQuest& quest, const cResourceQuestTicket& ticket,
                           bool leader) const = 0;

        // The part the ticket's first-language text asks for, or null; what cannot be made is
        // logged and leaves the text plain.
        static std::unique_ptr<iProceduralText> create(const cResourceQuestTicket& ticket);
    };

    virtual ~cResourceQuestTicket() = default;

    // The text in the current language with its procedural part made for the quest.
    std::string buildText(const cQuest& quest, bool leader) const;

    uint8_t mStage = 0;
    uint8_t mSubStage = 0;
    std::string mName;  // the value name; empty for the stage's own text
    std::string mTexts[kLanguageCount];
    std::unique_ptr<iProceduralText> mpProceduralText;
};

// "~Item~" in the text: the item's name in the current language.
class cProceduralText_ItemName : public cResourceQuestTicket::iProceduralText {
public:
    cProceduralText_ItemName(uint8_t category, uint32_t code) : mCategory(category), mCode(code) {}
    void build(std::string& text, const cQuest& quest, const cResourceQuestTicket& ticket,
               bool leader) const override;

    uint8_t mCategory;
    uint32_t mCode;
};

// A "~Require<id>~" marker: replaced by one line per shown item of the quest's requirement
// list at position id.
class cProceduralText_Require : public cResourceQuestTicket::iProceduralText {
public:
    // A range of a text without a complete marker.
    static constexpr uint16_t kNoPosition = 0xFFFF;

    void build(std::string& text, const cQuest& quest, const cResourceQuestTicket& ticket,
               bool leader) const override;

    uint8_t mRequireId = 0;
    // Per language: from "~Require" to just past its closing '~' in that language's own text.
    Vx::cRangeValue<uint16_t> mRanges[cResourceQuestTicket::kLanguageCount];
};
