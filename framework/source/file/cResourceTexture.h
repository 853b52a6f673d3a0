#pragma once
#include "file/iResource.h"

namespace Vx {

class cTexture;

// The resource of a texture file: owns its texture and deletes it with itself.
class cResourceTexture : public iResource {
public:
    explicit cResourceTexture(cTexture* texture);
    ~cResourceTexture() override;
    cResourceTexture(const cResourceTexture&) = delete;
    cResourceTexture& operator=(const cResourceTexture&) = delete;

    // Null once the registry deleted the texture at shutdown.
    cTexture* getTexture() const { return mpTexture; }

private:
    friend class cTexture;
    cTexture* mpTexture;
};

}  // namespace Vx
