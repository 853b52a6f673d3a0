/*
 * Picks the species extension of a character by the hash of its name and holds a few helpers for
 * the extensions' own use. One table, from name hash to maker function, serves both the creation
 * of an extension and the question whether a name has one, so the two answers cannot disagree.
 * Guard notices go the other way: an attacker's id is resolved to a character, whose extension is
 * then called. The helpers at the end read a story flag, an angle and a stage flag, and keep no
 * state between calls apart from one cached hash.
 */
#include "character/iChrEx.h"

#include <cmath>
#include <unordered_map>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "heroine/species/cChrExAburamushi.h"
#include "heroine/species/cChrExAyu.h"
#include "heroine/species/cChrExBossmaru.h"
#include "heroine/species/cChrExDiduvizo.h"
#include "heroine/species/cChrExHomusubi.h"
#include "heroine/species/cChrExInu.h"
#include "heroine/species/cChrExKamo.h"
#include "heroine/species/cChrExKiji.h"
#include "heroine/species/cChrExKikoudouji.h"
#include "heroine/species/cChrExMujina.h"
#include "heroine/species/cChrExOmizuchi.h"
#include "heroine/species/cChrExOmizuchiDo.h"
#include "heroine/species/cChrExOmizuchiKa.h"
#include "heroine/species/cChrExOnamazu.h"
#include "heroine/species/cChrExPet.h"
#include "heroine/species/cChrExSuzume.h"
#include "heroine/species/cChrExUsagi.h"
#include "heroine/species/cChrExUshi.h"
#include "heroine/species/cChrExYorune.h"
#include "heroine/species/cChrExZerozedo.h"
#include "heroine/species/cChrExZuro.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"

namespace {

using Creator = std::unique_ptr<iChrEx> (*)(tCharacter&);

// A constructor has no address to store, so each class gets a plain function of one common
// signature for the table.
template <class T>
std::unique_ptr<iChrEx> make(tCharacter& character) {
    return std::make_unique<T>(character);
}

// Built once by the first caller (a function-local static: other threads wait for it), then
// only read.
const std::unordered_map<uint32_t, Creator>& speciesTable() {
    static const std::unordered_map<uint32_t, Creator> table = [] {
        // A new species needs a row here. The name need not match the class: "Neko" is served by
        // cChrExPet.
        const struct {
            const char* mName;
            Creator mCreate;
        } rows[] = {
            {"Aburamushi", &make<cChrExAburamushi>},
            {"Diduvizo", &make<cChrExDiduvizo>},
            {"Ayu", &make<cChrExAyu>},
            {"Bossmaru", &make<cChrExBossmaru>},
            {"Homusubi", &make<cChrExHomusubi>},
            {"Inu", &make<cChrExInu>},
            {"Kamo", &make<cChrExKamo>},
            {"Kiji", &make<cChrExKiji>},
            {"Kikoudouji", &make<cChrExKikoudouji>},
            {"Zerozedo", &make<cChrExZerozedo>},
            {"Mujina", &make<cChrExMujina>},
            {"Neko", &make<cChrExPet>},
            {"Omizuchi", &make<cChrExOmizuchi>},
            {"OmizuchiDo", &make<cChrExOmizuchiDo>},
            {"OmizuchiKa", &make<cChrExOmizuchiKa>},
            {"Onamazu", &make<cChrExOnamazu>},
            {"Yorune", &make<cChrExYorune>},
            {"Suzume", &make<cChrExSuzume>},
            {"Zuro", &make<cChrExZuro>},
            {"Usagi", &make<cChrExUsagi>},
            {"Ushi", &make<cChrExUshi>},
        };
        std::unordered_map<uint32_t, Creator> built;
        // emplace keeps the first entry, so a second row with an equal hash would be dropped
        // without notice.
        for (const auto& row : rows) built.emplace(Vx::hashString(row.mName), row.mCreate);
        return built;
    }();
    return table;
}

constexpr uint32_t kTsubakigamaOilFlag = 0xDA613939u;

}  // namespace

std::unique_ptr<iChrEx> iChrEx::create(tCharacter& character) {
    const auto& table = speciesTable();
    const auto it = table.find(character.mNameHash);
    if (it == table.end()) return nullptr;
    return it->second(character);
}

void iChrEx::notifyGuarded(uint32_t attackerId) {
    const sCharacter* characters = sCharacter::get();
    tCharacter* attacker = characters ? characters->findCharacter(attackerId) : nullptr;
    if (attacker && attacker->mChrEx) attacker->mChrEx->onGuarded();
}

bool iChrEx::hasSpecies(uint32_t nameHash) {
    return speciesTable().count(nameHash) != 0;
}

bool chrEx_checkHoshidamaFlag(bool defaultValue) {
    static const uint32_t kHoshidama = Vx::hashString("707_Hoshidama");
    const sSpec* spec = sSpec::get();
    const cSpecEvent* events = spec ? spec->getEvent() : nullptr;
    if (!events || !events->findEventFlag(kHoshidama)) return defaultValue;
    // A clear flag gives the default, not false: with a default of true the answer is true
    // whatever the flag holds.
    return events->getFlag(kHoshidama) ? true : defaultValue;
}

// Each bound belongs to the band above it: 15 gives 5, 75 gives 1. The bands between combine their
// neighbours' bits, 5 being 4|1 and 9 being 8|1. Angles are not wrapped, so -90 gives 4 and 350
// gives 8.
uint8_t chrEx_angleToDirectionBits(float degrees) {
    // NaN fails every comparison below and would otherwise come out as 8.
    if (std::isnan(degrees)) return 0;
    if (degrees < 15.0f) return 4;
    if (degrees < 75.0f) return 5;
    if (degrees < 105.0f) return 1;
    if (degrees < 165.0f) return 9;
    return 8;
}

bool chrEx_tsubakigamaOilUpdate(cChrAbilityContents& contents) {
    (void)contents;
    const sBg* stages = sBg::get();
    const tBg* stage = stages ? stages->getCurrentTask() : nullptr;
    return !(stage && stage->getBgFlag(kTsubakigamaOilFlag));
}
