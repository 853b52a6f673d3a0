#include "graphics/iFilter.h"

#include "graphics/sRenderer.h"

namespace Vx {

iFilter::iFilter() {
    sRenderer* renderer = sRenderer::get();
    mId = renderer ? renderer->takeFilterId() : 0;
}

iFilter::~iFilter() {
    if (sRenderer* renderer = sRenderer::get()) renderer->removeFilter(this);
}

void iFilter::regist() {
    if (sRenderer* renderer = sRenderer::get()) renderer->addFilter(this);
}

}  // namespace Vx
