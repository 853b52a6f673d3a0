#pragma once
#include "character/tCharacter.h"

// A character that stands in for one that has no kind of its own.
class tDummy : public tCharacter {
public:
    explicit tDummy(const cChrDatabase* database = nullptr) : tCharacter(database) {}
    ~tDummy() override = default;
};
