// Command group 8: inline strings, text comparison, texts with a formatted number and the
// name hash. Texts are written only into the script's own variable memory; the work buffers
// live on the stack because scripts run on several job threads at once.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "script/ScriptCmdGroups.h"
#include "script/ScriptCmdVariables.h"
#include "script/tScriptCmd.h"
#include "system/Hash.h"
#include "system/sLogger.h"

using Vx::tScript;

namespace {

constexpr size_t kTextBytes = 256;

uint64_t addressOf(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

// The inline string at text and the word behind it; null (fault raised) when the string runs
// past the image.
const uint8_t* inlineString(tScript* script, const uint8_t* text, const uint8_t*& ip) {
    const uint8_t* next = scriptArg_skipString(text, script->getImage() + script->getImageSize());
    if (!next) {
        VX_ERROR("tScript: string runs past the image (%s)", script->getName().c_str());
        script->setFault();
        ip = nullptr;
        return nullptr;
    }
    return next;
}

void writeText(tScript* script, uint64_t dest, const char* text) {
    scriptCmd_writeText(script, dest, text);
}

// The number formats by style: bit 1 leading zeros, else bit 0 right-aligned, else
// left-aligned; widths 2-9 as given, any other as 1.
void formatNumber(char* out, const char* prefix, int64_t n, int64_t width, int64_t style,
                  const char* suffix) {
    const int w = width >= 2 && width <= 9 ? static_cast<int>(width) : 1;
    const auto value = static_cast<int32_t>(static_cast<uint32_t>(n));
    const char* format = (style & 2) ? "%s%0*d" : ((style & 1) ? "%s%*d" : "%s%-*d");
    std::snprintf(out, kTextBytes, format, prefix, w, value);
    const size_t used = std::strlen(out);
    std::snprintf(out + used, kTextBytes - used, "%s", suffix);
}

void setFlag(uint64_t* record, bool different) {
    record[tScript::REG_FLAG] = different ? 1 : 0;
}

}  // namespace

void scriptCmd_text(tScript* script, uint64_t* record, const uint8_t*& ip, uint8_t) {
    const uint32_t command = ip[1];
    switch (command) {
        case 0:
        case 1:
        case 2: {
            uint64_t address = 0;
            const uint64_t a = script->getOperandAt(record, ip, address);
            if (script->hasFault()) return;
            const uint8_t* text = ip;
            const uint8_t* next = inlineString(script, text, ip);
            if (!next) return;
            const auto* s = reinterpret_cast<const char*>(text);
            if (command == 0) {
                writeText(script, a, s);
            } else if (command == 1) {
                script->storeOperand(address, addressOf(text));
            } else {
                script->useText(a, [&](const char* t) { setFlag(record, !t || std::strcmp(t, s) != 0); });
            }
            ip = next;
            return;
        }
        case 3: {
            uint64_t a, b;
            script->getRegisterRefU(record, ip, a, b);
            if (script->hasFault()) return;
            // b == 0 would mean "no second text" to useTexts; no text lives at address 0.
            if (b == 0) {
                script->getText(b);
                setFlag(record, true);
                return;
            }
            script->useTexts(a, b, [&](const char* ta, const char* tb) {
                setFlag(record, !ta || !tb || std::strcmp(ta, tb) != 0);
            });
            return;
        }
        case 4:
        case 5: {
            uint64_t dest = 0;
            int64_t n = 0;
            char prefix[kTextBytes] = {};
            if (command == 4) {
                n = script->getOperandV(record, ip, dest);
            } else {
                const uint64_t p = script->getOperandUV(record, ip, dest);
                n = script->getRegister(record, ip);
                if (!script->hasFault()) {
                    // An unreadable prefix counts as empty; a long one is cut to the buffer.
                    script->useText(p, [&](const char* t) {
                        if (t) std::snprintf(prefix, sizeof(prefix), "%s", t);
                    });
                }
            }
            const int64_t width = script->getRegister(record, ip);
            const int64_t style = script->getRegister(record, ip);
            if (script->hasFault()) return;
            const uint8_t* first = ip;
            const uint8_t* next = inlineString(script, first, ip);
            if (!next) return;
            const char* suffix = reinterpret_cast<const char*>(first);
            if (command == 4) {
                std::snprintf(prefix, sizeof(prefix), "%s", suffix);
                const uint8_t* second = next;
                next = inlineString(script, second, ip);
                if (!next) return;
                suffix = reinterpret_cast<const char*>(second);
            }
            char out[kTextBytes];
            formatNumber(out, prefix, n, width, style, suffix);
            writeText(script, dest, out);
            ip = next;
            return;
        }
        case 6: {
            const uint8_t* text = ip + 4;
            const uint8_t* next = inlineString(script, text, ip);
            if (!next) return;
            record[tScript::REG_RESULT] = Vx::hashString(reinterpret_cast<const char*>(text));
            ip = next;
            return;
        }
        default:
            script->undefinedCommand(ip);
            return;
    }
}

// Copies text (cut at 255 characters and at the end of the variable memory, always
// terminated) to dest, which must lie in the variable memory.
bool scriptCmd_writeText(tScript* script, uint64_t dest, const char* text) {
    uint8_t* at = scriptCmd_variablesAt(script, dest, 1, "text");
    if (!at) return false;
    const size_t room = static_cast<size_t>(addressOf(script->getVariablesEnd()) - dest) - 1;
    const size_t n = std::min({std::strlen(text), kTextBytes - 1, room});
    auto* out = reinterpret_cast<char*>(at);
    std::memmove(out, text, n);
    out[n] = '\0';
    return true;
}

