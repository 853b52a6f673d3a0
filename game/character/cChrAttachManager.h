#pragma once

// Binds characters that ride or hold one another and moves them to the task lists their
// binding needs. Its update comes with the attach code; until then it does nothing.
class cChrAttachManager {
public:
    virtual ~cChrAttachManager() = default;
    virtual void update() {}
};
