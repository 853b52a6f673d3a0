#pragma once

// The event query of a character kind that events can hold: whether one holds it now. A
// character without this interface is never held. The quest display asks the player.
class iChrEventQuery {
public:
    virtual ~iChrEventQuery() = default;
    virtual bool isInEvent() const = 0;
};
