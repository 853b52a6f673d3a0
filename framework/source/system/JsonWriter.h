#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "math/Color.h"
#include "math/Vector.h"
#include "math/cRangeValue.h"

namespace Vx {

// The program writes its JSON by appending lines to a string: one member per line, indented by one
// tab per depth, every value a quoted string:
//     <depth tabs>"name"<tab>: "value"<separator><newline>
// The separator is "," for every member but the last of an object and "" for the last. Save files
// and the configuration are stored in exactly this form, so it must not change.
//
// Names and string values are escaped ('"', '\' and control characters), so whatever a value holds
// the text stays valid JSON. Numbers never need it.

// The JSON string form of text, without the surrounding quotes.
std::string jsonEscape(std::string_view text);

// Scopes write their opening line when made and their closing line, followed by "," unless
// flagged last, when destroyed.
class iJsonWriteScope {
public:
    virtual ~iJsonWriteScope() = default;
    iJsonWriteScope(const iJsonWriteScope&) = delete;
    iJsonWriteScope& operator=(const iJsonWriteScope&) = delete;

protected:
    iJsonWriteScope(std::string& out, uint8_t depth, bool last) : mOut(out), mDepth(depth), mbLast(last) {}
    void close(const char* bracket);

    std::string& mOut;
    uint8_t mDepth;
    bool mbLast;
};

// A named array: "name":[ ... ]
class cJsonWriteScopeSqBrace : public iJsonWriteScope {
public:
    cJsonWriteScopeSqBrace(std::string& out, const char* name, uint8_t depth, bool last = false);
    ~cJsonWriteScopeSqBrace() override;
};

// An object element of an array: { ... }
class cJsonWriteScopeBrace : public iJsonWriteScope {
public:
    cJsonWriteScopeBrace(std::string& out, uint8_t depth, bool last = false);
    ~cJsonWriteScopeBrace() override;
};

// A named object, stored as an array holding that one object: "name":[{ ... }]
// Its members all end with ","; jsonWriteEndMember closes the list validly.
class cJsonWriteScope : public iJsonWriteScope {
public:
    cJsonWriteScope(std::string& out, const char* name, uint8_t depth, bool last = false);
    ~cJsonWriteScope() override;
};

// The end-of-object member "_e":0 that follows the members of a named object; readers ignore it.
void jsonWriteEndMember(std::string& out, uint8_t depth);

// Member lines. Writers whose separator parameter is marked "always ," write "," whatever is
// passed: they are used only where another member follows.
void jsonWriteString(std::string& out, const char* name, const std::string& value, uint8_t depth,
                     const char* separator);
void jsonWriteString(std::string& out, const char* name, const char* value, uint8_t depth,
                     const char* separator);
void jsonWriteU8(std::string& out, const char* name, uint8_t value, uint8_t depth, const char* separator);
void jsonWriteS8(std::string& out, const char* name, int8_t value, uint8_t depth,
                 const char* alwaysComma = ",");
void jsonWriteS16(std::string& out, const char* name, int16_t value, uint8_t depth,
                  const char* alwaysComma = ",");
void jsonWriteU16(std::string& out, const char* name, uint16_t value, uint8_t depth, const char* separator);
void jsonWriteS32(std::string& out, const char* name, int32_t value, uint8_t depth,
                  const char* alwaysComma = ",");
void jsonWriteU32(std::string& out, const char* name, uint32_t value, uint8_t depth, const char* separator);
// An array of bare (unquoted) decimal numbers, one a line at depth + 1:
//     <depth tabs>"name":[ / the numbers / <depth tabs>]<separator>
void jsonWriteU32Array(std::string& out, const char* name, std::span<const uint32_t> values, uint8_t depth,
                       const char* separator);
// The fewest decimals, 0 to 4, that show the value: 2 -> "2", 0.1 -> "0.1".
void jsonWriteFloat(std::string& out, const char* name, float value, uint8_t depth, const char* separator);
void jsonWriteVec2(std::string& out, const char* name, const Vec2& value, uint8_t depth,
                   const char* separator);
void jsonWriteVec3(std::string& out, const char* name, const Vec3& value, uint8_t depth,
                   const char* separator);
// A pair of floats as "a,b" (what jsonGetFloat2 reads); always followed by ",".
void jsonWriteFloat2(std::string& out, const char* name, const float (&value)[2], uint8_t depth);
void jsonWriteColor(std::string& out, const char* name, const ColorF& value, uint8_t depth,
                    const char* separator);
void jsonWriteColor(std::string& out, const char* name, const Vec4& value, uint8_t depth,
                    const char* separator);
// "0x" and lower-case hexadecimal without leading zeros.
void jsonWriteHash(std::string& out, const char* name, uint32_t value, uint8_t depth,
                   const char* alwaysComma = ",");
void jsonWriteHex(std::string& out, const char* name, uint32_t value, uint8_t depth, const char* separator);
// A range as its one text value: the minimum's numbers, then the maximum's (cRangeValue::toText).
template <class T>
void jsonWriteRange(std::string& out, const char* name, const cRangeValue<T>& value, uint8_t depth,
                    const char* separator) {
    jsonWriteString(out, name, value.toText(), depth, separator);
}
// An effect reference record (a word, a byte, a word) as "first,third,byte".
void jsonWriteDateTime(std::string& out, const char* name, uint32_t first, uint8_t byte, uint32_t third,
                       uint8_t depth, const char* alwaysComma = ",");

}  // namespace Vx
