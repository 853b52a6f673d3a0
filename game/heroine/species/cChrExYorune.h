#pragma once
#include <cstdint>

#include "character/iChrEx.h"

// The heroine's species hooks: her own cries for one kind of hit.
class cChrExYorune : public iChrEx {
public:
    static constexpr int32_t kVoiceA = 702;
    static constexpr int32_t kVoiceB = 703;

    explicit cChrExYorune(tCharacter& owner);
    ~cChrExYorune() override;

    // For a hit of kind 1 one of her two cries, drawn evenly; -1 otherwise.
    int32_t getDamageVoice() const override;
};
