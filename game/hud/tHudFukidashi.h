#pragma once
#include "widget/tHudBase.h"

// The speech balloon widget. So far it carries only what the other screens read of it: its
// place and its screen box, which the quest-info display keeps clear of.
class tHudFukidashi : public Vx::tHudBase {
public:
    tHudFukidashi() = default;
    ~tHudFukidashi() override = default;
    const char* typeName() const override { return "Fukidashi"; }
};
