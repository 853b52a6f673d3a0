#pragma once
#include "event/iCrashObject.h"

// Any number of pieces spread in random directions around the object's centre; piece i
// takes the record's entry i modulo the entry count.
class cCrashObjectStandard : public iCrashObject {
public:
    explicit cCrashObjectStandard(const CRASH_SOURCE_T& source);
    ~cCrashObjectStandard() override = default;
};
