#pragma once
#include <picojson.h>

#include <cstdint>

#include "character/iChrDatabaseEx.h"
#include "character/iChrEx.h"

// The species behaviour of the oil beetle. Its hooks keep the defaults until its behaviour
// lands.
class cChrExAburamushi : public iChrEx {
public:
    // The record's knock-back by damage direction: entry 0 serves reaction kind 5, entry 1
    // kinds 4 and 6, entry 2 kinds 2 and 3.
    class cDatabaseEx : public iChrDatabaseEx {
    public:
        static constexpr size_t kDirectionCount = 3;
        struct DAMAGE_DIR_T {
            int16_t mTime = 0;  // frames
            float mDistance = 0.0f;
            float mSpeed = 0.0f;
        };

        // Fills the entries from "DamageDir" of the "Ex" object. A "DamageDir" that is not an
        // array of objects raises the JSON type error (std::runtime_error); elements past the
        // third are left out with a warning.
        void read(const picojson::object& ex);

        DAMAGE_DIR_T mDamageDir[kDirectionCount];
    };

    explicit cChrExAburamushi(tCharacter& owner);
    ~cChrExAburamushi() override;
};
