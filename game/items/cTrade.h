#pragma once

// The trade orders of the shops: orders placed with a villager that complete after a
// number of days.
class cTrade {
public:
    virtual ~cTrade() = default;
    // Completes the orders that are due; run at sunrise.
    void completeTrades() {}
};
