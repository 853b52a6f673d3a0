#include "device/CGraphicsException.h"

#include "device/debugPrint.h"

namespace Zarnik {

CGraphicsException::CGraphicsException(const std::string& text, int32_t code)
    : mMessage(text + "\n" + systemText(code)), mCode(code) {
    debugPrint("%s", mMessage.c_str());
}

std::string CGraphicsException::systemText(int32_t code) {
    // Result codes here are the GPU interface's error values (or the layer's own 13 for an
    // unknown texture format, which has no text). Only the GPU errors have a text.
    switch (code) {
        case 0x0500: return "An unacceptable value is specified for an enumerated argument.\n";
        case 0x0501: return "A numeric argument is out of range.\n";
        case 0x0502: return "The specified operation is not allowed in the current state.\n";
        case 0x0503: return "An operation would cause an internal stack to overflow.\n";
        case 0x0504: return "An operation would cause an internal stack to underflow.\n";
        case 0x0505: return "There is not enough memory left to execute the command.\n";
        case 0x0506: return "The framebuffer object is not complete.\n";
        default: return std::string();
    }
}

}  // namespace Zarnik
