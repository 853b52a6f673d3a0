#pragma once
#include <picojson.h>

#include <cstddef>
#include <cstdint>

#include "character/iChrDatabaseEx.h"
#include "character/iChrEx.h"

// The oil beetle: on one stage its hits knock it back by its record's table instead of the
// attack's own launch.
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

    // On the knock-back stage a hit whose air damage state is 2-6 (and that does not Crash)
    // launches the beetle by its record's entry for the state.
    void onDamage(iChrLife* life, DAMAGE_T& damage, const Vx::Vec3& contact,
                  const Vx::Vec3& direction) override;

    // The current stage is "Miyako_Hanasaka", where the beetle's own knock-back applies.
    static bool isDamageDirStage();
};
