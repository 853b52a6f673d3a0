/*
 * Keeps footstep sound keys in a fixed array indexed by owner, ground, kind and alternative,
 * together with the name lists that give the indices their meaning. The array starts as zeros, is
 * filled once the table's rows are loaded, and is read back through a bounds-checked getter.
 */
#pragma once
#include <cstdint>

#include "file/cResourceCsv.h"
#include "file/cResourceCsvTable.h"

// The footstep sounds ("Param/Game/FootSound.csvfs"): sound keys by the owner's foot
// material, the ground material, the kind of step and one of two alternatives; 0 is no sound.
class cResourceCsvFootSound : public Vx::cResourceCsv {
public:
    static constexpr uint32_t kOwnerCount = 11;
    static constexpr uint32_t kGroundCount = 6;
    static constexpr uint32_t kKindCount = 8;
    static constexpr uint32_t kAlternativeCount = 2;
    // The position in the list is the owner index, so "Geta" is 2. Inserting or moving a name
    // shifts the indices that getSound callers pass.
    static constexpr const char* kOwnerNames[kOwnerCount] = {"Barefoot", "Waraji", "Geta",  "Hoof",
                                                             "Fish",     "Shell",  "Robot", "ExLight",
                                                             "Light",    "Middle", "Heavy"};
    static constexpr const char* kGroundNames[kGroundCount] = {"Dirt",  "Stone", "Wood",
                                                               "Grass", "Mud",   "Water"};
    // This order must also match the table's columns: kind k is read from column 2 + k, so "Jump",
    // kind 2, comes from column 4.
    static constexpr const char* kKindNames[kKindCount] = {"Walk",  "Takeon", "Jump",    "Down",
                                                           "Bound", "BoundS", "Stylish", "Rush"};
    // Sound names are found under this folder.
    static constexpr const char* kSoundFolder = "Audio/Character/Common/";

    using Vx::cResourceCsv::cResourceCsv;

    virtual void initialize();

    // An index out of range gives the same 0 as a missing sound. The parameters are unsigned, so a
    // negative value arrives as a huge one and fails the same upper checks.
    uint32_t getSound(uint32_t owner, uint32_t ground, uint32_t kind, uint32_t alternative) const {
        if (owner >= kOwnerCount || ground >= kGroundCount || kind >= kKindCount ||
            alternative >= kAlternativeCount)
            return 0;
        return mSounds[owner][ground][kind][alternative];
    }

    uint32_t mSounds[kOwnerCount][kGroundCount][kKindCount][kAlternativeCount] = {};
};

using cFileReadCbCsvFootSound = cFileReadCbCsvTable<cResourceCsvFootSound, Vx::hashStringConst("csvfs")>;
