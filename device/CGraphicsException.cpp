#include "device/CGraphicsException.h"

#include <cstring>

#include "device/debugPrint.h"

namespace Zarnik {

CGraphicsException::CGraphicsException(const std::string& text, int32_t code)
    : mMessage(text + "\n" + systemText(code)), mCode(code) {
    debugPrint("%s", mMessage.c_str());
}

std::string CGraphicsException::systemText(int32_t code) {
    // strerrordesc_np is thread-safe and answers null for a value that names no error,
    // where strerror would make up "Unknown error N".
    if (code <= 0) return std::string();
    const char* description = strerrordesc_np(code);
    if (!description) return std::string();
    return std::string(description) + "\n";
}

}  // namespace Zarnik
