#pragma once
#include <cstdint>
#include <string>

#include <picojson.h>

#include "math/Color.h"

// The colours a model is tinted toward, once or back and forth, and how fast. Shot, character
// and event model data keep one each.
class cModelColorFadeData {
public:
    struct COLOR_SET_T {
        Vx::ColorF mMaterial{1.0f, 1.0f, 1.0f, 1.0f};
        Vx::ColorF mOutline{0.0f, 0.0f, 0.0f, 1.0f};
        Vx::ColorF mRim{0.0f, 0.0f, 0.0f, 1.0f};

        bool isDefault() const;
        bool operator==(const COLOR_SET_T& o) const;
    };

    virtual ~cModelColorFadeData() = default;

    // "mFadeTime", "mLoopTime", then "Begin" and "End"; absent keys keep their values. A
    // "Begin" or "End" that is not an array starting with an object raises the JSON type error
    // (std::runtime_error).
    void read(const picojson::object& object);
    // The set as the member name's block at depth, each colour that differs from its start
    // value on its own line, then "_e" and the closing "}],".
    static void writeColorSet(const COLOR_SET_T& set, std::string& out, const char* name, uint8_t depth);

    // Every colour and time holds its start value (the material mask is not stored).
    bool isDefault() const;
    bool operator==(const cModelColorFadeData& o) const;

    COLOR_SET_T mBegin;
    COLOR_SET_T mEnd;
    float mFadeTime = 0.0f;
    float mLoopTime = 0.0f;
    uint64_t mMaterialMask = 0;  // bit i keeps material i out of the fade
};
