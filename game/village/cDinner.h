#pragma once

// The dinner-table scene that the food state owns while a meal is shown. It is made by the
// meal scripts; until the scene itself exists the food state only owns and deletes it.
class cDinner {
public:
    cDinner() = default;
    virtual ~cDinner() = default;
    cDinner(const cDinner&) = delete;
    cDinner& operator=(const cDinner&) = delete;
};
