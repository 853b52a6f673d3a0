#include "widget/tHudRadarChart.h"

#include <algorithm>

#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"
#include "widget/iHudCreator.h"
#include "widget/tHudFont.h"

namespace Vx {

const char* const tHudRadarChart::kColorKeys[COLOR_COUNT] = {"ColorBody", "ColorOutline", "ColorPointIn",
                                                             "ColorPointOut"};
const Color tHudRadarChart::kDefaultColors[COLOR_COUNT] = {Color(0x80FFFFFFu), Color(0xFFFFFFFFu),
                                                           Color(0xFF808000u), Color(0xFFFFFF00u)};

namespace {

// Pieces of a "," separated list; empty pieces are dropped.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> pieces;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = std::min(text.find(',', at), text.size());
        if (end > at) pieces.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return pieces;
}

// A graph colour object: an array holding one object, as the writer makes it. Another shape
// is logged and skipped so a damaged layout keeps its defaults.
const picojson::object* findFillObject(const picojson::object& object, const char* key,
                                       const std::string& name) {
    const picojson::value* member = jsonFind(object, key);
    if (!member) return nullptr;
    if (!member->is<picojson::array>() || member->get<picojson::array>().empty() ||
        !member->get<picojson::array>().front().is<picojson::object>()) {
        VX_WARNING("tHudRadarChart::readJson: %s is not an array holding an object, skipped (%s)", key,
                   name.c_str());
        return nullptr;
    }
    return &member->get<picojson::array>().front().get<picojson::object>();
}

}  // namespace

tHudRadarChart::GRAPH_T::GRAPH_T() {
    for (uint32_t i = 0; i < COLOR_COUNT; ++i) mColor[i].setValue(kDefaultColors[i]);
    mScale.setValue(1.0f);
}

void tHudRadarChart::updateA() {
    tHudTexture::updateA();
    const float delta = getFrameDelta();
    for (GRAPH_T& graph : mGraphs) {
        for (auto& color : graph.mColor) color.update(delta);
        graph.mScale.update(delta);
    }
}

void tHudRadarChart::kill() {
    tHudTexture::kill();
    mSegment = 0;
    killLabels();
    for (GRAPH_T& graph : mGraphs) graph.mValues.clear();
}

void tHudRadarChart::collectChildren(std::vector<tHudBase*>& list) {
    for (const LABEL_T& label : mLabels) {
        if (label.mpName) list.push_back(label.mpName);
        if (label.mpSecond) list.push_back(label.mpSecond);
    }
}

tHudFont* tHudRadarChart::createLabel() {
    cHudCreatorParent creator(hashString("Font"), this);
    tHudBase* made = creator.create();
    auto* font = dynamic_cast<tHudFont*>(made);
    if (made && !font) made->kill();
    if (!font) return nullptr;
    font->mState |= STATE_GENERATED;
    font->mHudF |= mHudF & (HUDF_3D | HUDF_ZTEST | HUDF_NOZWRITE);
    font->mDrawPass = mDrawPass;
    font->mCameraFlag = mCameraFlag;
    return font;
}

void tHudRadarChart::killLabels() {
    for (LABEL_T& label : mLabels) {
        if (label.mpName) label.mpName->kill();
        if (label.mpSecond) label.mpSecond->kill();
    }
    mLabels.clear();
}

void tHudRadarChart::setSegments(uint8_t count, const std::vector<std::string>* paths,
                                 const std::vector<std::string>* codes) {
    killLabels();
    mSegment = count;
    mLabels.resize(count);
    for (size_t k = 0; k < count; ++k) {
        LABEL_T& label = mLabels[k];
        label.mpName = createLabel();
        label.mpSecond = createLabel();
        if (label.mpName && paths && codes && k < paths->size() && k < codes->size())
            label.mpName->setTextFromCsv((*paths)[k], (*codes)[k]);
    }
    for (GRAPH_T& graph : mGraphs) graph.mValues.assign(count, VALUE_T{});
    // The second graph stays hidden until a screen raises its scale.
    mGraphs[1].mScale.setValue(0.0f);
}

void tHudRadarChart::writeJson(std::string& text, uint8_t depth, std::vector<INNER_HUD_T>& inner) {
    jsonWriteU8(text, "mSegment", mSegment, depth, ",");
    if (mGraphBlend != kDefaultGraphBlend) jsonWriteU8(text, "mGraphBlend", mGraphBlend, depth, ",");
    std::string paths;
    std::string codes;
    for (const LABEL_T& label : mLabels) {
        if (!label.mpName || label.mpName->mCsvPath.empty()) continue;
        paths += label.mpName->mCsvPath + ",";
        codes += label.mpName->mCsvCode + ",";
    }
    jsonWriteString(text, "BarNamePath", paths, depth, ",");
    jsonWriteString(text, "BarNameCode", codes, depth, ",");
    if (mNameRadiusOffset != 0.0f) jsonWriteFloat(text, "mNameRadiusOffset", mNameRadiusOffset, depth, ",");
    for (uint32_t g = 0; g < kGraphCount; ++g) {
        const std::string key = "Fill" + std::to_string(g);
        const cJsonWriteScope scope(text, key.c_str(), depth);
        const uint8_t innerDepth = static_cast<uint8_t>(depth + 1);
        for (uint32_t c = 0; c < COLOR_COUNT; ++c) {
            const Color color = mGraphs[g].mColor[c].mCurrent;
            if (!(color == kDefaultColors[c]))
                jsonWriteHex(text, kColorKeys[c], color.value, innerDepth, ",");
        }
        jsonWriteEndMember(text, innerDepth);
    }
    tHudTexture::writeJson(text, depth, inner);
}

void tHudRadarChart::readJson(const picojson::object& object) {
    tHudTexture::readJson(object);
    int8_t byte = 0;
    if (jsonGetS8(byte, object, "mSegment")) mSegment = static_cast<uint8_t>(byte);
    if (jsonGetS8(byte, object, "mGraphBlend")) {
        if (byte < 0 || byte > 13) {
            VX_WARNING("tHudRadarChart::readJson: mGraphBlend %d outside 0-13, kept %d (%s)", byte,
                       mGraphBlend, mName.c_str());
        } else {
            mGraphBlend = static_cast<uint8_t>(byte);
        }
    }
    std::string pathText;
    std::string codeText;
    jsonGetString(pathText, object, "BarNamePath");
    jsonGetString(codeText, object, "BarNameCode");
    jsonGetFloat(mNameRadiusOffset, object, "mNameRadiusOffset");
    for (uint32_t g = 0; g < kGraphCount; ++g) {
        const std::string key = "Fill" + std::to_string(g);
        const picojson::object* fill = findFillObject(object, key.c_str(), mName);
        if (!fill) continue;
        for (uint32_t c = 0; c < COLOR_COUNT; ++c) {
            uint32_t value = 0;
            if (jsonGetU32(value, *fill, kColorKeys[c])) mGraphs[g].mColor[c].setValue(Color(value));
        }
    }
    const std::vector<std::string> paths = splitList(pathText);
    const std::vector<std::string> codes = splitList(codeText);
    setSegments(mSegment, &paths, &codes);
}

}  // namespace Vx
