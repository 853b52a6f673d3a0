#pragma once
#include <picojson.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "combat/cResourceShot.h"
#include "file/cPath.h"
#include "shot/ShotFileWriter.h"
#include "system/JsonGetters.h"

namespace yoha::test {

using ShotKeys = std::vector<std::pair<std::string, std::string>>;

// A shot resource built from text as the file kind builds it.
inline std::unique_ptr<cResourceShot> buildShots(const std::string& text,
                                                 const std::string& path = "Param/Bg/Shot.shot") {
    return std::make_unique<cResourceShot>(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                           Vx::cPath(path));
}

// The block lines of keys given as text values.
inline tools::ShotFileBlock shotBlock(const std::string& name, const ShotKeys& keys = {}) {
    return {name, tools::writeShotBlockKeys(keys)};
}

// A shot with the three required blocks and the further blocks given.
inline tools::ShotFileEntry makeShot(const std::string& name, const ShotKeys& basic,
                                     const ShotKeys& move = {}, std::vector<tools::ShotFileBlock> more = {}) {
    tools::ShotFileEntry shot{name,
                              {shotBlock("Basic", basic), shotBlock("Move", move), shotBlock("Attack")}};
    for (tools::ShotFileBlock& block : more) shot.mBlocks.push_back(std::move(block));
    return shot;
}

// The block's text read back into copy as a shot file element would read it.
inline bool readBack(const iInternalData& block, iInternalData& copy, uint8_t depth = 1) {
    std::string text = std::string("{\"") + block.getTypeName() + "\":[{\n";
    block.writeJson(text, depth);
    text += "}]}";
    picojson::value root;
    std::string error;
    Vx::jsonParse(root, text.data(), text.data() + text.size(), &error);
    if (!error.empty() || !root.is<picojson::object>()) return false;
    return copy.readChild(root.get<picojson::object>());
}

}  // namespace yoha::test
