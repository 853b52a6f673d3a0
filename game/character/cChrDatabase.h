#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A character named together with the colour variants to load: an item of a character
// list ("Name", "Name/1/2"), as the related characters of a kind, the characters of a stage
// and the enemies of a tower floor are written.
struct RELATED_CHARACTER_T {
    std::string mName;
    uint32_t mNameHash = 0;  // hashString of mName
    std::vector<uint8_t> mColors;
};

// Reads a character list: comma-separated items (empty items dropped, nothing trimmed),
// each a name alone (colour 0) or a name followed by "/n" colour numbers in any base, each
// cut to 8 bits; "Name/" gives no colours. An empty text gives an empty list.
std::vector<RELATED_CHARACTER_T> chr_parseCharacterList(const std::string& text);
