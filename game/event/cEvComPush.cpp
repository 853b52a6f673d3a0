/*
 * Makes the push component for an event object and carries its push speed and gravity to and from
 * JSON; the enabled flag and the run-time push state are not saved.
 */
#include "event/cEvComPush.h"

#include "system/JsonGetters.h"
#include "system/JsonWriter.h"

std::unique_ptr<iEventComponent> cEvComPush::make(cEventObject& object) {
    return std::make_unique<cEvComPush>(&object);
}

void cEvComPush::writeInternal(std::string& out, uint8_t indent) const {
    Vx::jsonWriteFloat(out, "mPushSpeed", mPushSpeed, indent, ",");
    Vx::jsonWriteFloat(out, "mGravity", mGravity, indent, ",");
}

void cEvComPush::readInternalChild(const picojson::object& object) {
    Vx::jsonGetFloat(mPushSpeed, object, "mPushSpeed");
    Vx::jsonGetFloat(mGravity, object, "mGravity");
}
