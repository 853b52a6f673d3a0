#include "character/cChrDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/Hash.h"

namespace {

// Entries written "Name[c,c]" so a whole list compares in one line.
std::string describe(const std::vector<RELATED_CHARACTER_T>& list) {
    std::string text;
    for (const RELATED_CHARACTER_T& entry : list) {
        EXPECT_EQ(entry.mNameHash, Vx::hashString(entry.mName)) << entry.mName;
        if (!text.empty()) text += " ";
        text += entry.mName + "[";
        for (size_t i = 0; i < entry.mColors.size(); ++i) {
            text += (i ? "," : "") + std::to_string(entry.mColors[i]);
        }
        text += "]";
    }
    return text;
}

TEST(ChrParseCharacterList, ItemsNamesAndColours) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"", ""},
        {"Kappa", "Kappa[0]"},
        {"Kappa/1/2,Oni", "Kappa[1,2] Oni[0]"},
        {"Kappa/", "Kappa[]"},                     // a trailing slash: no colours
        {"Kappa/0x10/010/300", "Kappa[16,8,44]"},  // any base, cut to 8 bits
        {"Kappa//3", "Kappa[3]"},                  // an empty piece is no colour
        {"A,,B,", "A[0] B[0]"},                    // empty items dropped
        {" Kappa, Oni/1", " Kappa[0]  Oni[1]"},    // nothing trimmed
        {"Kappa/x/2", "Kappa[0,2]"},               // a piece that is no number reads 0
        {"/4", "[4]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(chr_parseCharacterList(c.text)), c.expected) << '"' << c.text << '"';
    }
}

}  // namespace
