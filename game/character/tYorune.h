#pragma once
#include "character/tPlayer.h"

// The heroine, in either of her forms.
class tYorune : public tPlayer {
public:
    explicit tYorune(const cChrDatabase* database = nullptr) : tPlayer(database) {}
    ~tYorune() override = default;
};

// The heroine in her action outfits.
class tYoruneHunt : public tYorune {
public:
    explicit tYoruneHunt(const cChrDatabase* database = nullptr) : tYorune(database) {}
    ~tYoruneHunt() override = default;
};

// The heroine's dark double: a plain character that fights against her.
class tYoruneDark : public tCharacter {
public:
    explicit tYoruneDark(const cChrDatabase* database = nullptr) : tCharacter(database) {}
    ~tYoruneDark() override = default;
};
