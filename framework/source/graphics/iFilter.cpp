/*
 * Gives the filters their common ground: an id and a place in the renderer's list, settings stored
 * as JSON blocks, and a full-screen pass over the scene. The constructor only takes an id; a
 * filter joins the list through regist and is removed by its destructor. One field table serves
 * both JSON directions, and renderPass draws a copy of the scene back into the scene with the
 * shader and inputs its caller filled in.
 */
#include "graphics/iFilter.h"

#include <algorithm>
#include <cstring>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/Shader.h"
#include "file/cPath.h"
#include "graphics/sRenderer.h"
#include "system/JsonGetters.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

namespace Vx {

iFilter::iFilter() {
    sRenderer* renderer = sRenderer::get();
    // Filters made while there is no renderer all get id 0.
    mId = renderer ? renderer->takeFilterId() : 0;
}

iFilter::~iFilter() {
    if (sRenderer* renderer = sRenderer::get()) renderer->removeFilter(this);
}

void iFilter::regist() {
    if (sRenderer* renderer = sRenderer::get()) renderer->addFilter(this);
}

void iFilter::writeJsonBlock(std::string& out, const char* typeName, uint8_t depth,
                             std::span<const JSON_FIELD_T> fields) {
    // The block is an array holding one object, the shape readJsonBlock expects, with each value
    // written as a quoted string: a pair of 0.75 and 1 is one string with a comma inside.
    out.append(depth, '\t');
    out += "\"";
    out += typeName;
    out += "\":[{\n";
    for (size_t i = 0; i < fields.size(); ++i) {
        const JSON_FIELD_T& field = fields[i];
        std::string value;
        for (uint8_t k = 0; k < field.mCount; ++k) {
            if (k != 0) value += ",";
            value += floatToString(field.mpValues[k]);
        }
        out.append(depth + 1, '\t');
        out += "\"";
        out += field.mKey;
        out += "\"\t: \"";
        out += value;
        // The last field takes no comma, but the block itself ends in one, so the caller has to
        // deal with it after the last block.
        out += i + 1 < fields.size() ? "\",\n" : "\"\n";
    }
    out.append(depth, '\t');
    out += "}],\n";
}

bool iFilter::readJsonBlock(const picojson::object& members, const char* typeName,
                            std::span<const JSON_FIELD_T> fields) {
    const auto found = members.find(typeName);
    if (found == members.end()) return false;
    const picojson::value& block = found->second;
    // Each test guards the next: get needs the right type, and element 0 needs an array that is
    // not empty.
    if (!block.is<picojson::array>() || block.get<picojson::array>().empty() ||
        !block.get<picojson::array>()[0].is<picojson::object>()) {
        // The library's type error, logged instead of thrown: data of the wrong shape must not
        // end the program.
        VX_ERROR("%s: \"type mismatch! call is<type>() before get<type>()\" && %s", typeName,
                 block.is<picojson::array>() ? "is<object>()" : "is<array>()");
        return false;
    }
    const picojson::object& object = block.get<picojson::array>()[0].get<picojson::object>();
    for (const JSON_FIELD_T& field : fields) {
        // Two values are read as a vector, any other count as a single float. The pair is stored
        // only when the read succeeds, so a failed one leaves the setting alone.
        if (field.mCount == 2) {
            Vec2 pair(field.mpValues[0], field.mpValues[1]);
            if (jsonGetVec2(pair, object, field.mKey)) {
                field.mpValues[0] = pair.x;
                field.mpValues[1] = pair.y;
            }
        } else {
            jsonGetFloat(field.mpValues[0], object, field.mKey);
        }
    }
    return true;
}

bool iFilter::renderPass(const PASS_T& pass) {
    sRenderer* renderer = sRenderer::get();
    // All refusals come before anything is drawn or bound, so false means the scene is unchanged.
    if (!renderer || !pass.mpShader || !Zarnik::hasGpuContext() || !Zarnik::isMainThread()) return false;
    Zarnik::CRenderTarget* scene = renderer->getSceneTarget().get();
    Zarnik::CRenderTarget* work = renderer->getWorkTarget(pass.mWorkTarget).get();
    if (!scene || !work) return false;
    renderer->fitTarget(work, 0, false);
    const auto& data = *work->getRenderTargetData();
    // The scene is about to become the target, so the shader gets its picture from this copy.
    Zarnik::blit(work, static_cast<uint32_t>(data.getWidth()), static_cast<uint32_t>(data.getHeight()),
                 *scene, 4);
    Zarnik::setRenderTarget(scene, scene->getDepthTarget().get());
    pass.mpShader->apply(pass.mBlendMode, pass.mWriteMask);
    if (pass.mpBuffer && pass.mpParams && pass.mParamBytes != 0) {
        void* mapped = pass.mpBuffer->mapVsPs(0);
        // The smaller of the two sizes is copied, so an oversized parameter block cannot run past
        // the buffer. The unmap has to come before the draw that reads it.
        std::memcpy(mapped, pass.mpParams, std::min(pass.mParamBytes, pass.mpBuffer->getByteSize()));
        pass.mpBuffer->unmap();
    }
    work->bindPs(0);
    for (uint32_t i = 0; i < 2; ++i) {
        // Extra inputs go to slots 1 and 2, behind the scene copy in slot 0; a null one leaves its
        // slot as it was.
        if (pass.mpExtra[i]) pass.mpExtra[i]->bindPs(i + 1);
    }
    Zarnik::setDepthStencilState(0);
    Zarnik::setRasterizerState(0);
    Zarnik::drawFullScreen();
    return true;
}

void iFilter::exportLine(const std::string& line) {
    copyToClipboard(line);
}

}  // namespace Vx
