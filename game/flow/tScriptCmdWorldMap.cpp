#include "flow/tScriptCmdWorldMap.h"

#include <utility>

namespace {

constexpr uint8_t kHudGroup = 1;

}  // namespace

tScriptCmdWorldMap::tScriptCmdWorldMap(const std::string& path, void* ownerSlot)
    : tScriptCmdHud(path, kHudGroup, ownerSlot) {}

tScriptCmdWorldMap::tScriptCmdWorldMap(std::vector<uint8_t> image, const std::string& name, void* ownerSlot)
    : tScriptCmdHud(std::move(image), name, kHudGroup, ownerSlot) {}
