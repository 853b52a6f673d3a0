#pragma once
#include <cstdint>
#include <memory>

#include "system/Object.h"
#include "system/cRandomTable.h"

class cChrPlatoon;
class tCharacter;

// The serpent boss's fight: its battle phase and the deck its scripts draw the next attack
// from, each phase's attacks dealt once each in a shuffled order. Kept by the named platoon
// "Omizuchi", so it outlives the deaths of the members.
class cOmizuchiExPlatoon : public Vx::Object {
public:
    static constexpr const char* kPlatoonName = "Omizuchi";
    static constexpr uint8_t kPhaseCount = 3;
    static constexpr uint16_t kEntries[kPhaseCount] = {4, 5, 5};
    static constexpr uint8_t kNoDraw = 255;

    // The platoon's update callback, which owns the object: the platoon keeps it as long as it
    // lives (its crowd slot is typed to crowds). It always keeps the platoon.
    struct CALLBACK_T {
        std::shared_ptr<cOmizuchiExPlatoon> mObject;
        bool operator()(cChrPlatoon& platoon) const {
            (void)platoon;
            return true;
        }
    };

    cOmizuchiExPlatoon();

    // Adds the character to the named platoon, making the platoon's object on first use.
    static void join(tCharacter& character);
    // The object the platoon's callback owns, or null.
    static cOmizuchiExPlatoon* find(cChrPlatoon& platoon);
    // The object of the named platoon "Omizuchi", or null.
    static cOmizuchiExPlatoon* findNamed();

    // A new phase deals a new deck of its size; a phase past the last is logged and keeps the
    // deck. The same phase again changes nothing.
    void setBattlePhase(uint8_t phase);
    // Deals the next index, reshuffling once the deck is dealt through; 255 when the mask
    // excludes the index dealt.
    uint8_t draw(uint8_t exclusionMask);

    // The script's operations: nothing, or 255, without the platoon. No exclusion mask reaches
    // the draw yet, so every index is answered.
    static void commandSetBattlePhase(uint8_t phase);
    static uint8_t commandDraw();

    uint8_t mPhase = 0;
    Vx::cRandomTable<uint8_t> mRandomTable;
};
