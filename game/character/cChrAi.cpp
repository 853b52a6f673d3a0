#include "character/cChrAi.h"

#include "character/tCharacter.h"
#include "file/sFile.h"
#include "system/sLogger.h"

void cChrAi::loadScript(const std::string& path, tCharacter& owner) {
    mScript.reset();
    const Vx::sFile* files = Vx::sFile::get();
    if (path.empty() || !files || !files->isRegistered(path)) return;
    mScript = std::make_unique<tScriptCmd>(path, nullptr);
    if (!mScript->isSetUp()) {
        VX_WARNING("cChrAi::loadScript: Failed %s", path.c_str());
        mScript.reset();
        return;
    }
    mScript->setOwnerObject(&owner);
    mScript->setFrameDelta(owner.getFrameDelta());
    mScript->updateA();
}
