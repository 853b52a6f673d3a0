// The stage database's crash records: the bytes as "Param/Bg/Database.json" read by
// iCrashObject::loadDatabase, every record looked up by the crash types and by a sub code,
// and each breakable kind broken once in a small physics world, stepped a few frames and
// deleted with its pieces.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "collision/sPhysics.h"
#include "event/cEvComCrash.h"
#include "event/cEventObject.h"
#include "event/iCrashObject.h"
#include "file/sFile.h"
#include "stage/cBgObjectBox.h"
#include "support/FuzzSupport.h"
#include "system/Hash.h"

namespace {

const char* const kFiles[] = {iCrashObject::kDatabasePath};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    yoha::fuzz::enterTempFolder();
    yoha::fuzz::writeDataFiles(data, size, kFiles);
    {
        Vx::sFile file(1);
        Vx::sPhysics physics;
        physics.rebuildWorld();
        uint32_t state = 7;
        iCrashObject::setRandomSource([&state] { return state = state * 1664525u + 1013904223u; });
        iCrashObject::loadDatabase();
        for (uint8_t type = 0; type < cEvComCrash::CRASH_TYPE_COUNT; ++type) {
            (void)iCrashObject::findData(type, 0);
            (void)iCrashObject::findData(type, Vx::hashString("Pot"));
            cBgObjectBox object;
            object.updateTransform();
            object.mpEventObject = std::make_unique<cEventObject>(&object, cEventObject::OWNER_BG);
            auto crash = std::make_unique<cEvComCrash>(object.mpEventObject.get());
            crash->mCrashType = type;
            cEvComCrash& breaking = *crash;
            object.mpEventObject->addComponent(std::move(crash));
            breaking.crash();
            for (int frame = 0; frame < 3; ++frame) {
                physics.update();
                physics.addPendingBodies();
                physics.runDebris();
                breaking.update(300.0f);
            }
            object.mpEventObject.reset();
            physics.update();
        }
        iCrashObject::setRandomSource({});
        iCrashObject::clearDatabase();
        file.waitIdle();
    }
    return 0;
}
