/*
 * Creates pad objects for opened devices and hands them to the pad manager. createPadObject picks
 * the class by type, names the pad and identifies its model; appendPad then passes ownership to
 * the manager's list. The base enumerate() goes through the same two steps for the keyboard alone.
 */
#include "input/iPadInterface.h"

#include <SDL2/SDL.h>

#include <string>

#include "input/cPadObjectDInput.h"
#include "input/cPadObjectKeyboard.h"
#include "input/cPadObjectXInput.h"
#include "input/sPad.h"

namespace Vx {

namespace {

constexpr size_t kNameBytes = 255;

// The device's name, cut to 255 bytes without splitting a UTF-8 character; the product id
// in decimal when the device gives none.
std::string padName(const char* name, uint32_t productId) {
    std::string text = name ? name : "";
    if (text.size() > kNameBytes) {
        // text[cut] is the first byte to be dropped. If it continues a character, the cut moves
        // back to that character's lead byte: a three-byte character starting at 253 is removed
        // whole, leaving 253 bytes.
        size_t cut = kNameBytes;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        text.resize(cut);
    }
    if (text.empty()) text = std::to_string(productId);
    return text;
}

}  // namespace

bool iPadInterface::enumerate() {
    appendPad(createPadObject(0, nullptr, 0));
    return true;
}

int32_t iPadInterface::appendPad(iPadObject* pad) {
    if (pad == nullptr) return -1;
    sPad* manager = sPad::get();
    if (manager == nullptr) {
        delete pad;
        return -1;
    }
    auto& pads = manager->getPads();
    pads.emplace_back(pad);
    return static_cast<int32_t>(pads.size() - 1);
}

iPadObject* createPadObject(uint8_t type, void* device, uint32_t productId, uint32_t* nextUserIndex) {
    // The keyboard returns before the product id and model are set, so both keep their default of
    // 0.
    if (type == 0) return new cPadObjectKeyboard();
    if (device == nullptr) return nullptr;
    iPadObject* pad = nullptr;
    if (type == 2) {
        auto* controller = static_cast<SDL_GameController*>(device);
        // Without a counter each controller gets user index 0.
        const uint32_t userIndex = nextUserIndex ? (*nextUserIndex)++ : 0;
        auto* xinput = new cPadObjectXInput(controller, static_cast<uint8_t>(userIndex));
        xinput->setName(padName(SDL_JoystickName(SDL_GameControllerGetJoystick(controller)), productId));
        pad = xinput;
    } else if (type == 1) {
        auto* joystick = static_cast<SDL_Joystick*>(device);
        pad = new cPadObjectDInput(joystick, padName(SDL_JoystickName(joystick), productId));
    } else {
        return nullptr;
    }
    pad->mProductId = productId;
    pad->mModel = identifyPadModel(productId);
    if (type == 2 && pad->mModel == 4) {
        pad->mSubAxisX = iPadObject::AXIS_RX;
        pad->mSubAxisY = iPadObject::AXIS_RY;
    }
    return pad;
}

}  // namespace Vx
