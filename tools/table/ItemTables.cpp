// Sample item and skill tables with every column filled, for benchmarks and fuzz seeds.
#include <string>
#include <vector>

#include "table/cCsvTableWriter.h"

namespace yoha::tools {

namespace {

// Headers and cells both build their column names from this list, so a language added here reaches
// both sides at once.
const char* const kLanguages[] = {"Jp", "En", "Ct", "Cs", "Kr", "Sp"};

// Gives the 16 columns that begin the header of each sample table: the code, six names, six
// comments and three more. The function common() fills exactly these, so a column added here needs
// its cell there.
std::vector<std::string> commonColumns() {
    std::vector<std::string> header = {"Code"};
    for (const char* lang : kLanguages) header.push_back(std::string("Name") + lang);
    for (const char* lang : kLanguages) header.push_back(std::string("Comment") + lang);
    header.insert(header.end(), {"Price", "Container", "Icon"});
    return header;
}

void add(std::vector<std::string>& header, std::initializer_list<std::string> names) {
    header.insert(header.end(), names);
}

// The names are repeated in manure(), which sets the first fourteen in a loop and Mnr_Kind by
// itself. The two lists have to be changed together.
void addManure(std::vector<std::string>& header) {
    add(header, {"Mnr_Ha", "Mnr_P", "Mnr_K", "Mnr_Yield", "Mnr_Taste", "Mnr_Hardness", "Mnr_Viscose",
                 "Mnr_Appearance", "Mnr_Fragrance", "Mnr_Immunity", "Mnr_Pesticide", "Mnr_Herbicide",
                 "Mnr_Toxic", "Mnr_Sustain", "Mnr_Kind"});
}

// The prefix lets one table hold two sets, as the cooking table does with "Buff" and "SeasonBuff".
// The function buff() has to be called with the same prefix to fill them.
void addBuff(std::vector<std::string>& header, const std::string& prefix) {
    for (const char* name : {"HpMax", "Wp", "Strength", "Vital", "Magic", "Luck", "Hungry", "Enchant"}) {
        header.push_back(prefix + name);
    }
}

// Level and unlock columns alternate by index: Enchant_Level0, Enchant_Unlock0, Enchant_Level1 and
// so on. The levels and kind passed here must be the ones later passed to enchant(), or header and
// cells no longer agree.
void addEnchant(std::vector<std::string>& header, int levels, bool kind) {
    if (kind) header.push_back("Enchant_Kind");
    for (const char* lang : kLanguages) header.push_back(std::string("Enchant_Name") + lang);
    for (int i = 0; i < levels; ++i) {
        header.push_back("Enchant_Level" + std::to_string(i));
        header.push_back("Enchant_Unlock" + std::to_string(i));
    }
}

// The common cells of row i of a table.
std::map<std::string, std::string> common(const std::string& code, uint32_t i, bool container) {
    // The map is keyed by column name, so cells can be set in any order and the caller can add its
    // own or overwrite these before handing the row to the table.
    std::map<std::string, std::string> cells;
    cells["Code"] = code;
    for (const char* lang : kLanguages) {
        cells[std::string("Name") + lang] = "~Auto~ " + code + " " + lang;
        cells[std::string("Comment") + lang] = "About ~Auto~ " + std::to_string(i);
    }
    // Prices run from 10 to 909 and then repeat: row 899 costs 909 and row 900 costs 10 again.
    cells["Price"] = std::to_string(10 + i % 900);
    // The filled form holds two entries separated by a newline inside one cell, the second with a
    // count after the slash.
    cells["Container"] = container ? "M:Mat_0\nF:Meat_0/2" : "-";
    cells["Icon"] = "Ico_~Code";
    return cells;
}

void manure(std::map<std::string, std::string>& cells, uint32_t i) {
    const char* names[] = {"Mnr_Ha",        "Mnr_P",        "Mnr_K",         "Mnr_Yield",
                           "Mnr_Taste",     "Mnr_Hardness", "Mnr_Viscose",   "Mnr_Appearance",
                           "Mnr_Fragrance", "Mnr_Immunity", "Mnr_Pesticide", "Mnr_Herbicide",
                           "Mnr_Toxic",     "Mnr_Sustain"};
    // Adding the column index makes neighbouring cells differ while the values stay within 0 to
    // 19. Row 18 gets 18, 19, 0, 1 and so on.
    for (size_t k = 0; k < std::size(names); ++k) cells[names[k]] = std::to_string((i + k) % 20);
    cells["Mnr_Kind"] = "Tonic\nAbura";
}

void buff(std::map<std::string, std::string>& cells, const std::string& prefix, uint32_t i) {
    const char* names[] = {"HpMax", "Wp", "Strength", "Vital", "Magic", "Luck", "Hungry"};
    for (size_t k = 0; k < std::size(names); ++k) {
        // Only the first column, HpMax, gets the star before its number. Row 3 has "*3" for HpMax
        // and "4" for Wp, and the numbers wrap at 50.
        cells[prefix + names[k]] = (k == 0 ? "*" : "") + std::to_string((i + k) % 50);
    }
    cells[prefix + "Enchant"] = "Ench_1 Ench_2/3";
}

// Each of these cells has three lines, so the names, levels and unlocks of an enchantment have the
// same number of entries. A lone "-" or "empty" still takes up its line and keeps the later ones
// in position.
void enchant(std::map<std::string, std::string>& cells, int levels, bool kind) {
    if (kind) cells["Enchant_Kind"] = "Ench_1\nempty\n-";
    for (const char* lang : kLanguages) cells[std::string("Enchant_Name") + lang] = "One\nTwo\nThree";
    for (int l = 0; l < levels; ++l) {
        // The three lines show three spellings of a level: with a decimal value, without a value
        // and with a hexadecimal one.
        cells["Enchant_Level" + std::to_string(l)] = "1:10\n2\n3:0x20";
        cells["Enchant_Unlock" + std::to_string(l)] = "Xp:EDName:Boar/10 Item:M:Mat_0\n-\nXp:EatMenu/5";
    }
}

}  // namespace

// Returns the CSV texts keyed by their paths, nine tables in all. Each block builds its full
// header first, hands it to a writer and then adds rows whose cells depend only on the row index,
// so the same row count gives the same cells on every run.
std::map<std::string, std::string> writeSampleItemTables(uint32_t rows) {
    // Two rows are the least that create both Mat_0 and Mat_1, which cells of other tables name.
    if (rows < 2) rows = 2;
    std::map<std::string, std::string> tables;
    // The row index picks the prefix by its remainder, and the code carries the index as well, so
    // codes stay unique. Rows 0, 1 and 2 become Meat_0, Seafood_1 and Grain_2, the codes that the
    // cooking sources below refer to; renaming or reordering these entries breaks those
    // references.
    const char* foodSubs[] = {"Meat", "Seafood", "Grain", "Vegetable", "Process"};
    const char* cookingSubs[] = {"Staple", "Soup", "MainDish", "Sweets", "Drink"};

    {
        std::vector<std::string> header = commonColumns();
        add(header, {"SubCategory", "Respawn", "Flag", "Hidden"});
        addManure(header);
        cCsvTableWriter table(header);
        for (uint32_t i = 0; i < rows; ++i) {
            auto cells = common("Mat_" + std::to_string(i), i, false);
            // Odd rows are "Material" and even rows "ManureBase", so the minimum of two rows
            // already covers both.
            cells["SubCategory"] = i % 2 ? "Material" : "ManureBase";
            cells["Respawn"] = std::to_string(i % 5);
            cells["Flag"] = "Herb\nMine";
            // Every other row is left out of the menus that skip hidden entries.
            cells["Hidden"] = std::to_string(i % 2);
            manure(cells, i);
            table.addRow(cells);
        }
        // One further row follows the numbered ones, with a star and a category in its code. It
        // takes rows as its index, which continues the number pattern, and the table ends up with
        // rows + 1 entries.
        auto cells = common("Dry_*Material", rows, false);
        manure(cells, rows);
        table.addRow(cells);
        tables["Param/Item/Material.csv"] = table.write();
    }
    {
        std::vector<std::string> header = commonColumns();
        add(header, {"Life", "Respawn", "FoodFlag", "Hidden", "Source", "LostGenerate"});
        addBuff(header, "Buff");
        addManure(header);
        cCsvTableWriter table(header);
        for (uint32_t i = 0; i < rows; ++i) {
            // The category is part of the code itself, as this table has no SubCategory column:
            // row 7 is "Grain_7".
            auto cells = common(std::string(foodSubs[i % 5]) + "_" + std::to_string(i), i, false);
            cells["Life"] = std::to_string(i % 30);
            cells["Respawn"] = "2";
            cells["FoodFlag"] = "Rice\nBird";
            cells["Hidden"] = std::to_string(i % 2);
            cells["Source"] = "Meat_0/2&Grain";
            cells["LostGenerate"] = "M:Mat_0\nM:Mat_1/2";
            buff(cells, "Buff", i);
            manure(cells, i);
            table.addRow(cells);
        }
        // This code joins two categories with a bar, and its source uses the starred form in place
        // of item codes.
        auto cells = common("P_*Meat|Seafood", rows, false);
        cells["Source"] = "*Auto/2";
        cells["LostGenerate"] = "-";
        buff(cells, "Buff", rows);
        manure(cells, rows);
        table.addRow(cells);
        tables["Param/Item/Food.csv"] = table.write();
    }
    {
        std::vector<std::string> header = commonColumns();
        add(header, {"CookingFlag", "SeasonBuff", "Source", "SourceMain", "Model", "MeshGroup", "EatType"});
        // The prefixed columns come in addition to the plain "SeasonBuff" column, which holds the
        // season's name. "SeasonBuffHpMax" and its siblings are separate columns.
        addBuff(header, "Buff");
        addBuff(header, "SeasonBuff");
        // The like column's name has the hash the dishes look it up by; the diners follow it.
        add(header, {"Like_coodefcbal", "Like_0", "Like_1", "Like_2", "Like_3", "Like_4", "Like_5"});
        cCsvTableWriter table(header);
        for (uint32_t i = 0; i < rows; ++i) {
            auto cells = common(std::string(cookingSubs[i % 5]) + "_" + std::to_string(i), i, false);
            cells["CookingFlag"] = "Hot";
            cells["SeasonBuff"] = "Summer";
            cells["Source"] = "(Meat_0|Seafood_1)&Grain_2";
            cells["SourceMain"] = "Grain";
            cells["Model"] = "Owan";
            cells["MeshGroup"] = std::to_string(i % 4);
            cells["EatType"] = "Soup";
            buff(cells, "Buff", i);
            // Shifting the index by one keeps the two sets apart within a row: row 4 has "*4" in
            // BuffHpMax and "*5" in SeasonBuffHpMax.
            buff(cells, "SeasonBuff", i + 1);
            // The six diners get -3 to 2, so dislikes, a zero and likes all occur in every
            // numbered row.
            for (int d = 0; d < 6; ++d) cells["Like_" + std::to_string(d)] = std::to_string(d - 3);
            cells["Like_coodefcbal"] = "5";
            table.addRow(cells);
        }
        auto cells = common("Big_*Staple", rows, false);
        cells["SeasonBuff"] = "-";
        table.addRow(cells);
        tables["Param/Item/Cooking.csv"] = table.write();
    }
    // Weapons and armour share most columns, so one loop makes both tables: pass 0 the weapons,
    // pass 1 the armour. A column for just one of them has to be added in the matching branch of
    // both the header and the rows.
    for (int equip = 0; equip < 2; ++equip) {
        std::vector<std::string> header = commonColumns();
        add(header, {"Strength", "Vital", "Magic", "Eat", "Luck", "Appear", "Material", "Asset"});
        addEnchant(header, 5, true);
        if (equip == 0) {
            add(header, {"Attack", "AttackAttribute", "HitEffect", "Flag"});
        } else {
            add(header, {"SubCategory"});
        }
        cCsvTableWriter table(header);
        const std::string prefix = equip == 0 ? "Sword_" : "Hat_";
        for (uint32_t i = 0; i < rows; ++i) {
            // Parity decides the suffix, for armour too: row 3 is "Sword_3_1H" or "Hat_3_1H", row
            // 4 ends in "_2H".
            auto cells = common(prefix + std::to_string(i) + (i % 2 ? "_1H" : "_2H"), i, false);
            for (const char* name : {"Strength", "Vital", "Magic", "Eat", "Luck"})
                cells[name] = std::to_string(i % 9);
            cells["Appear"] = std::to_string(i % 100);
            // The third material is the code of the following row. That row has the other parity,
            // so the suffix is swapped: Sword_3_1H asks for "W:Sword_4_2H". A change to how codes
            // are formed above has to be made here as well.
            cells["Material"] = "M:Mat_0/2\nM:Mat_1\n" + std::string(equip == 0 ? "W:" : "A:") + prefix +
                                std::to_string(i + 1) + (i % 2 ? "_2H" : "_1H") + "\nEX:Saiken";
            cells["Asset"] = "A~Code";
            enchant(cells, 5, true);
            if (equip == 0) {
                cells["Attack"] = std::to_string(10 + i % 90);
                cells["AttackAttribute"] = "Stab";
                cells["HitEffect"] = "Slash";
                cells["Flag"] = "Oni";
            } else {
                cells["SubCategory"] = i % 3 == 0 ? "Body" : (i % 3 == 1 ? "Head" : "Face");
            }
            table.addRow(cells);
        }
        // Gives "Sword_Gold_*Weapon1H" for weapons and "Hat_Gold_*Body" for armour, each with the
        // category cells of its own table only.
        auto cells = common(prefix + "Gold_*" + (equip == 0 ? "Weapon1H" : "Body"), rows, false);
        if (equip == 0) {
            cells["AttackAttribute"] = "Slash";
            cells["HitEffect"] = "Strike";
        } else {
            cells["SubCategory"] = "Body";
        }
        table.addRow(cells);
        tables[equip == 0 ? "Param/Item/Weapon.csv" : "Param/Item/Armor.csv"] = table.write();
    }
    {
        std::vector<std::string> header = commonColumns();
        for (int v = 1; v <= 8; ++v) header.push_back("Value" + std::to_string(v));
        add(header,
            {"Place", "NeedHp", "NeedStrength", "NeedVital", "NeedEat", "NeedLuck", "NeedMagic", "Flag"});
        // Six levels and no Enchant_Kind here, against five levels with it for equipment. The
        // enchant() call in the row loop repeats both arguments.
        addEnchant(header, 6, false);
        cCsvTableWriter table(header);
        for (uint32_t i = 0; i < rows; ++i) {
            auto cells = common("Ench_" + std::to_string(i), i, false);
            // Value1 to Value5 hold 10 to 50, and the last three hold -1.
            for (int v = 1; v <= 8; ++v)
                cells["Value" + std::to_string(v)] = std::to_string(v <= 5 ? v * 10 : -1);
            cells["Place"] = "Weapon\nHead";
            for (const char* need :
                 {"NeedHp", "NeedStrength", "NeedVital", "NeedEat", "NeedLuck", "NeedMagic"}) {
                cells[need] = std::to_string(100 + i % 400);
            }
            cells["Flag"] = "EachPlace";
            enchant(cells, 6, false);
            table.addRow(cells);
        }
        tables["Param/Item/Enchant.csv"] = table.write();
    }
    {
        std::vector<std::string> header = commonColumns();
        add(header, {"SubCategory", "Group"});
        cCsvTableWriter table(header);
        for (uint32_t i = 0; i < rows; ++i) {
            // The one table that asks for filled containers, on every fourth row beginning with
            // Key_0; the other rows have "-".
            auto cells = common("Key_" + std::to_string(i), i, i % 4 == 0);
            cells["SubCategory"] = i % 2 ? "Heisho" : "Recipe";
            cells["Group"] = "Group_" + std::to_string(i % 7);
            table.addRow(cells);
        }
        tables["Param/Item/KeyItem.csv"] = table.write();
    }
    {
        std::vector<std::string> header = commonColumns();
        add(header, {"SubCategory", "AnmNo", "Wp", "WpRecoverDelay", "Style", "XpShot", "XpHit", "XpKill"});
        for (int l = 1; l <= 14; ++l) header.push_back("Level" + std::to_string(l));
        add(header, {"LearnStrength", "LearnVital", "LearnMagic", "LearnEat", "LearnLuck", "SpatkAttr",
                     "SpatkOnly", "SpatkFlag"});
        cCsvTableWriter table(header);
        for (uint32_t i = 0; i < rows; ++i) {
            auto cells = common("Spatk_" + std::to_string(i), i, false);
            cells["SubCategory"] = i % 2 ? "Rizavodi" : "Standard";
            // Animation names repeat after 40 rows, so rows 1 and 41 share "Spatk1" though their
            // codes differ.
            cells["AnmNo"] = "Spatk" + std::to_string(i % 40);
            cells["Wp"] = "20";
            cells["WpRecoverDelay"] = "30";
            cells["Style"] = "Magic";
            cells["XpShot"] = "1.5";
            cells["XpHit"] = "2";
            cells["XpKill"] = "4.4";
            // The level number scales the power, from "Power:3" at level 1 to "Power:42" at level
            // 14, the same in each row.
            for (int l = 1; l <= 14; ++l)
                cells["Level" + std::to_string(l)] = "Power:" + std::to_string(l * 3);
            for (const char* learn : {"LearnStrength", "LearnVital", "LearnMagic", "LearnEat", "LearnLuck"}) {
                // Every third row has 0 in all five learn columns. The others have at least 1000:
                // row 4 gets 1004.
                cells[learn] = std::to_string(i % 3 == 0 ? 0 : 1000 + i % 5000);
            }
            cells["SpatkAttr"] = "GROUND";
            cells["SpatkOnly"] = "HIT";
            cells["SpatkFlag"] = "CancelSuper\nGuardOk";
            table.addRow(cells);
        }
        tables["Param/Skill/Attack.csv"] = table.write();
    }
    {
        std::vector<std::string> header = commonColumns();
        add(header, {"Group", "Tool", "Flag", "Values", "LearnXp"});
        cCsvTableWriter table(header);
        const char* steps[] = {"Taokoshi", "Senbetsu", "Yoha", "Syukaku", "Dakkoku"};
        for (uint32_t i = 0; i < rows; ++i) {
            auto cells = common(std::string(steps[i % 5]) + "_" + std::to_string(i), i, false);
            // Groups cycle by four while the code prefixes cycle by five, so all pairings of the
            // two occur once in 20 rows.
            cells["Group"] = std::to_string(i % 4);
            cells["Tool"] = "Manga";
            cells["Flag"] = "Passive";
            cells["Values"] = "3,1.5,7,0.25";
            cells["LearnXp"] = std::to_string(i % 500);
            table.addRow(cells);
        }
        tables["Param/Skill/Soilwork.csv"] = table.write();
    }
    return tables;
}

// Both lists go through the same lambda and keep the order and any duplicates of the input. The
// fixed indents in the strings match the nesting of the text around them, so they have to change
// together.
std::string writeDefaultItemJson(const std::vector<std::string>& items,
                                 const std::vector<std::string>& skills) {
    // Written by hand: the texts are codes, only quotes and backslashes need escaping.
    const auto list = [](const std::vector<std::string>& texts) {
        std::string out = "[";
        for (size_t i = 0; i < texts.size(); ++i) {
            // The separator is written before an entry, so the first gets only the line break and
            // no comma is left after the last.
            out += i ? ",\n        \"" : "\n        \"";
            for (char c : texts[i]) {
                // A code a"b is written as a\"b. Other characters are copied as they are, so the
                // codes must not contain control characters such as newlines.
                if (c == '"' || c == '\\') out += '\\';
                out += c;
            }
            out += '"';
        }
        // An empty list closes on the same line as "[]"; otherwise the bracket goes on a line of
        // its own.
        out += texts.empty() ? "]" : "\n      ]";
        return out;
    };
    return "{\n  \"Basic\": [\n    {\n      \"Items\": " + list(items) +
           ",\n      \"Skills\": " + list(skills) + "\n    }\n  ]\n}\n";
}

}  // namespace yoha::tools
