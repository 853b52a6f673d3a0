#pragma once
#include <cstdint>
#include <vector>

#include "heroine/cloth/cRizavodiPoint.h"
#include "math/Color.h"
#include "system/Object.h"

class tCharacter;
class tRizavodi;
class cRizavodiTopEx;

// The cloth weapon as its character holds it: the ribbon it throws, made from the anchors the
// character gives, and the tip's switches that the character's scripts set. The character
// owns it, forwards its kill to it and outlives it.
class cChrRizavodi : public Vx::Object {
public:
    // Drawing switches of the ribbon: its own pass, the glow and the shadow.
    static constexpr uint8_t kRibbonFlags = 13;
    // The ribbon's shader set, loaded once by the game effect manager's set-up. The ribbon
    // draws nothing yet, so there is nothing to load.
    static void loadShaders() {}

    explicit cChrRizavodi(tCharacter& owner);
    ~cChrRizavodi() override;
    cChrRizavodi(const cChrRizavodi&) = delete;
    cChrRizavodi& operator=(const cChrRizavodi&) = delete;

    // Makes the ribbon with one point per anchor in order and hands it to the task manager;
    // null (logged) when there is no task manager or the ribbon exists already.
    tRizavodi* createRibbon(const std::vector<RIZAVODI_ANCHOR_T>& anchors);
    // The owner's kill: the ribbon goes with it.
    void kill();

    // The owner as the ribbon shows it: hidden by its system bit 1, NoActive, Visible or Disp;
    // white with the model's opacity.
    bool isVisible() const;
    Vx::Color getColor() const;

    // What the scripts set on the tip; nothing without a ribbon.
    void setStretch(float value);
    void setHitTest(bool on);
    void setBow(float amount);
    cRizavodiTopEx* getTip() const;

    tCharacter* mOwner;
    tRizavodi* mRibbon = nullptr;
};
