/*
 * Builds indented JSON by appending to the caller's string. Scope objects write their opening
 * bracket when constructed and the closing one when destroyed, so nested C++ blocks give nested
 * JSON. Between them the value functions add members, nearly all through memberLine, which puts
 * the value in quotes. Nothing here works out whether a comma is due: the caller decides through
 * last or separator, or ends an object with jsonWriteEndMember. Depth is passed by hand and
 * affects only the tabs.
 */
#include "system/JsonWriter.h"

#include <cinttypes>
#include <cstdio>

#include "system/StringUtil.h"

namespace Vx {

namespace {

void tabs(std::string& out, uint8_t depth) {
    out.append(depth, '\t');
}

// Lines are built by appending, not through a fixed format buffer: a long value (a deep path, a long
// device name) must never be cut, which would drop the closing quote and break the file.
void memberLine(std::string& out, const char* name, std::string_view valueText, uint8_t depth,
                const char* separator) {
    tabs(out, depth);
    out += '"';
    // The name is escaped here but valueText is not: jsonWriteString escapes its text before the
    // call, and numbers hold nothing to escape.
    out += jsonEscape(name ? name : "");
    out += "\"\t: \"";
    out += valueText;
    out += '"';
    // A null separator leaves the comma out, as the last member of an object needs.
    if (separator) out += separator;
    out += '\n';
}

std::string hexText(uint32_t value) {
    // The longest text is "0xffffffff", ten characters and the terminator. The prefix is what
    // makes the base 0 getters read it back as hexadecimal.
    char text[16];
    std::snprintf(text, sizeof(text), "0x%x", value);
    return text;
}

}  // namespace

std::string jsonEscape(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '"':
                escaped += "\\\"";
                break;
            case '\\':
                escaped += "\\\\";
                break;
            case '\b':
                escaped += "\\b";
                break;
            case '\f':
                escaped += "\\f";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case '\t':
                escaped += "\\t";
                break;
            default:
                // Where char is signed, UTF-8 bytes from 0x80 up are negative; without the cast
                // they would pass as below 0x20 and be escaped one by one.
                if (static_cast<unsigned char>(c) < 0x20) {
                    // Holds the six characters of the escape, a backslash, u and four digits, and
                    // the terminator.
                    char code[8];
                    std::snprintf(code, sizeof(code), "\\u%04x",
                                  static_cast<unsigned>(static_cast<unsigned char>(c)));
                    escaped += code;
                } else {
                    escaped += c;
                }
                break;
        }
    }
    return escaped;
}

void iJsonWriteScope::close(const char* bracket) {
    tabs(mOut, mDepth);
    mOut += bracket;
    // JSON allows no comma after the last element, so the scope has to be told when it is opened
    // that nothing follows it.
    if (!mbLast) mOut += ',';
    mOut += '\n';
}

cJsonWriteScopeSqBrace::cJsonWriteScopeSqBrace(std::string& out, const char* name, uint8_t depth, bool last)
    : iJsonWriteScope(out, depth, last) {
    tabs(mOut, mDepth);
    mOut += '"' + jsonEscape(name ? name : "") + "\":[\n";
}

cJsonWriteScopeSqBrace::~cJsonWriteScopeSqBrace() {
    // Called from the derived destructor because only this class knows its bracket. Scopes must
    // end innermost first, which block scoping ensures.
    close("]");
}

cJsonWriteScopeBrace::cJsonWriteScopeBrace(std::string& out, uint8_t depth, bool last)
    : iJsonWriteScope(out, depth, last) {
    tabs(mOut, mDepth);
    mOut += "{\n";
}

cJsonWriteScopeBrace::~cJsonWriteScopeBrace() {
    close("}");
}

// Opens an array that holds one object, the shape jsonFirstObject reads, and closes both on a
// single line.
cJsonWriteScope::cJsonWriteScope(std::string& out, const char* name, uint8_t depth, bool last)
    : iJsonWriteScope(out, depth, last) {
    tabs(mOut, mDepth);
    mOut += '"' + jsonEscape(name ? name : "") + "\":[{\n";
}

cJsonWriteScope::~cJsonWriteScope() {
    close("}]");
}

// Written last in an object: it has no comma itself, so every member before it can end with one,
// whichever of them are written.
void jsonWriteEndMember(std::string& out, uint8_t depth) {
    tabs(out, depth);
    out += "\"_e\":0\n";
}

void jsonWriteString(std::string& out, const char* name, const std::string& value, uint8_t depth,
                     const char* separator) {
    memberLine(out, name, jsonEscape(value), depth, separator);
}

void jsonWriteString(std::string& out, const char* name, const char* value, uint8_t depth,
                     const char* separator) {
    // A null value is written as an empty text, so the member is still present.
    memberLine(out, name, jsonEscape(value ? value : ""), depth, separator);
}

void jsonWriteU8(std::string& out, const char* name, uint8_t value, uint8_t depth, const char* separator) {
    // The byte is promoted to int for to_string, so 65 is written as "65" and not as the letter A.
    memberLine(out, name, std::to_string(value), depth, separator);
}

void jsonWriteS8(std::string& out, const char* name, int8_t value, uint8_t depth, const char*) {
    // The separator argument is ignored and a comma is always written, so another member has to
    // follow, jsonWriteEndMember at the latest. The other writers with an unnamed last parameter
    // work the same way.
    memberLine(out, name, std::to_string(value), depth, ",");
}

void jsonWriteS16(std::string& out, const char* name, int16_t value, uint8_t depth, const char*) {
    memberLine(out, name, std::to_string(value), depth, ",");
}

void jsonWriteU16(std::string& out, const char* name, uint16_t value, uint8_t depth, const char* separator) {
    memberLine(out, name, std::to_string(value), depth, separator);
}

void jsonWriteS32(std::string& out, const char* name, int32_t value, uint8_t depth, const char*) {
    memberLine(out, name, std::to_string(value), depth, ",");
}

void jsonWriteU32(std::string& out, const char* name, uint32_t value, uint8_t depth, const char* separator) {
    memberLine(out, name, std::to_string(value), depth, separator);
}

void jsonWriteU32Array(std::string& out, const char* name, std::span<const uint32_t> values, uint8_t depth,
                       const char* separator) {
    tabs(out, depth);
    out += '"' + jsonEscape(name ? name : "") + "\":[\n";
    for (size_t i = 0; i < values.size(); ++i) {
        // depth + 1 is computed as int, so it is cast back to the width tabs takes.
        tabs(out, static_cast<uint8_t>(depth + 1));
        // Elements are bare numbers, not quoted texts as in memberLine. {1, 2} puts a comma after
        // 1 and none after 2; an empty span writes just the two brackets.
        out += std::to_string(values[i]);
        if (i + 1 < values.size()) out += ',';
        out += '\n';
    }
    tabs(out, depth);
    out += ']';
    out += separator ? separator : "";
    out += '\n';
}

void jsonWriteFloat(std::string& out, const char* name, float value, uint8_t depth, const char* separator) {
    memberLine(out, name, floatToString(value), depth, separator);
}

void jsonWriteVec2(std::string& out, const char* name, const Vec2& value, uint8_t depth,
                   const char* separator) {
    // One text with a comma between the numbers, the list form that jsonGetVec2 reads.
    memberLine(out, name, floatToString(value.x) + "," + floatToString(value.y), depth, separator);
}

void jsonWriteFloat2(std::string& out, const char* name, const float (&value)[2], uint8_t depth) {
    // Takes no separator and always writes the comma, so it can't be the last member.
    memberLine(out, name, floatToString(value[0]) + "," + floatToString(value[1]), depth, ",");
}

void jsonWriteVec3(std::string& out, const char* name, const Vec3& value, uint8_t depth,
                   const char* separator) {
    memberLine(out, name, vec3ToString(value.x, value.y, value.z), depth, separator);
}

void jsonWriteColor(std::string& out, const char* name, const ColorF& value, uint8_t depth,
                    const char* separator) {
    memberLine(out, name, colorToString(value.r, value.g, value.b, value.a), depth, separator);
}

void jsonWriteColor(std::string& out, const char* name, const Vec4& value, uint8_t depth,
                    const char* separator) {
    // x, y, z and w are written in the places of r, g, b and a, so both overloads give the same
    // text for the same numbers.
    memberLine(out, name, colorToString(value.x, value.y, value.z, value.w), depth, separator);
}

void jsonWriteHash(std::string& out, const char* name, uint32_t value, uint8_t depth, const char*) {
    // Same text as jsonWriteHex, but the comma is fixed here while jsonWriteHex leaves it to the
    // caller.
    memberLine(out, name, hexText(value), depth, ",");
}

void jsonWriteHex(std::string& out, const char* name, uint32_t value, uint8_t depth, const char* separator) {
    memberLine(out, name, hexText(value), depth, separator);
}

void jsonWriteDateTime(std::string& out, const char* name, uint32_t first, uint8_t byte, uint32_t third,
                       uint8_t depth, const char*) {
    char text[40];
    // The text order differs from the parameter order: the byte comes last, so the arguments 1, 2,
    // 3 give "1,3,2". The longest text has 25 characters and fits the buffer.
    std::snprintf(text, sizeof(text), "%u,%u,%d", first, third, static_cast<int>(byte));
    memberLine(out, name, text, depth, ",");
}

}  // namespace Vx
