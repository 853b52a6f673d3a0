#include "flow/sRootProcess.h"

#include "file/sResource.h"
#include "script/tScriptCmd.h"
#include "widget/cHudGroup.h"
#include "widget/sHud.h"

cNowLoading::~cNowLoading() {
    Vx::sHud* hud = Vx::sHud::get();
    if (Vx::cHudGroup* group = hud && mGroupId != 0 ? hud->findGroup(mGroupId) : nullptr) group->killAll();
}

sRootProcess::sRootProcess() : Vx::iProcess("sRootProcess") {}

sRootProcess::~sRootProcess() {
    delete mpResource;
}

void sRootProcess::create() {
    tScriptCmd::registerCommands();
    if (!mpResource) mpResource = new sResource();
}
