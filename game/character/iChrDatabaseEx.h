#pragma once

// A species' own parameter block of a character kind, read from the first element of the
// character file's "Ex" array by the species' class.
class iChrDatabaseEx {
public:
    virtual ~iChrDatabaseEx() = default;
};
