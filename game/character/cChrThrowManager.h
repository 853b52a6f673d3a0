#pragma once

// Pairs a thrower with the character it throws and hands both their throw actions. Its update
// comes with the throw code; until then it does nothing.
class cChrThrowManager {
public:
    virtual ~cChrThrowManager() = default;
    virtual void update() {}
};
