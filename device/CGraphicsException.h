#pragma once
#include <cstdint>
#include <exception>
#include <string>

namespace Zarnik {

// The graphics layer's failure. The message is the text, a line break and the system's
// text for the result code (with its own line break) when the system has one. The message
// also goes to debugPrint when the exception is made.
class CGraphicsException : public std::exception {
public:
    CGraphicsException(const std::string& text, int32_t code);

    const char* what() const noexcept override { return mMessage.c_str(); }
    int32_t getCode() const { return mCode; }

    // The text for a result code followed by "\n", or empty when there is none.
    static std::string systemText(int32_t code);

private:
    std::string mMessage;
    int32_t mCode;
};

}  // namespace Zarnik
