#pragma once

namespace yoha::test {

// A player class made without the character manager: a player form answers isPlayer only
// with a player number, which creation would take from its record.
template <class T>
class BarePlayer : public T {
public:
    BarePlayer() { this->mPlayerNo = 0; }
};

}  // namespace yoha::test
