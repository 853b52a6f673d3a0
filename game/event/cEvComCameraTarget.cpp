/*
 * Drives the game camera from an event volume while the player touches it. Each update asks
 * isInEffect for the touch and battle conditions, then takes one of two routes chosen by
 * FLAG_RELATIVE. The relative route keeps a temporary adjustment in the camera that eases in and
 * out, and the absolute route fills the camera's "Event" component and claims a shared request.
 * Both routes mark what they own with the event object's mUid and change camera data under the
 * camera's mutex.
 */
#include "event/cEvComCameraTarget.h"

#include "camera/cCameraComponentFix.h"
#include "camera/iCameraTempAdjust.h"
#include "camera/tGameCamera.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "event/cEventObject.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/StringUtil.h"

std::unique_ptr<iEventComponent> cEvComCameraTarget::make(cEventObject& object) {
    auto component = std::make_unique<cEvComCameraTarget>(&object);
    const Vx::sCamera* cameras = Vx::sCamera::get();
    if (const Vx::tCamera* camera = cameras ? cameras->findCamera(0) : nullptr) {
        component->mCameraPosition = camera->mPosition;
        component->mCameraLookat = camera->mTarget;
        component->mCameraFov = camera->mFov;
        component->mCameraTwist = camera->mTwist;
    }
    return component;
}

// Without a battle flag the touch alone decides, and so it does when there is no player to ask.
// With both flags set one of the two tests fails in either situation, so the result is false.
bool cEvComCameraTarget::isInEffect() const {
    if (!mEventObject || !(mEventObject->mStatus & cEventObject::STATUS_TOUCH)) return false;
    if (!(mFlags & (FLAG_BATTLE | FLAG_NON_BATTLE))) return true;
    const sCharacter* characters = sCharacter::get();
    const tCharacter* player = characters ? characters->getPlayer() : nullptr;
    if (!player) return true;
    const bool battle = player->isInBattle();
    if ((mFlags & FLAG_BATTLE) && !battle) return false;
    if ((mFlags & FLAG_NON_BATTLE) && battle) return false;
    return true;
}

void cEvComCameraTarget::update(float dt) {
    (void)dt;
    tGameCamera* camera = tGameCamera::getCurrent();
    if (!camera) return;
    const bool inEffect = isInEffect();
    if (mFlags & FLAG_RELATIVE) {
        updateRelative(*camera, inEffect);
    } else {
        updateAbsolute(*camera, inEffect);
    }
}

void cEvComCameraTarget::updateRelative(tGameCamera& camera, bool inEffect) const {
    const int32_t id = static_cast<int32_t>(mEventObject->mUid);
    platform::ScopedLock lock(camera.getMutex());
    iCameraTempAdjust* adjust = camera.findTempAdjust(iCameraTempAdjust::KIND_EVENT, id);
    // Out of effect, an existing adjustment is released rather than removed, so the bend eases out
    // over kEaseFrames.
    if (!inEffect) {
        if (adjust) adjust->release(kEaseFrames);
        return;
    }
    if (!adjust) {
        std::unique_ptr<iCameraTempAdjust> made =
            iCameraTempAdjust::create(iCameraTempAdjust::KIND_EVENT, id);
        if (!made) return;
        // Here mCameraPosition is no point in the world: its x, y and z serve as the front, up and
        // far offsets.
        made->mFront = mCameraPosition.x;
        made->mUp = mCameraPosition.y;
        made->mFar = mCameraPosition.z;
        made->mFov = mCameraFov;
        made->mWeight.play(Vx::iEasing::Normal, kEaseFrames, Vx::iEasing::Parabolic, -1.0f, 0.0f, 1.0f,
                           false);
        // Ownership moves to the camera and made is empty afterwards, hence the second lookup.
        camera.setTempAdjust(std::move(made));
        adjust = camera.findTempAdjust(iCameraTempAdjust::KIND_EVENT, id);
        if (!adjust) return;
    }
    if (adjust->isReleased()) {
        // Back in the volume while it eases out: it eases back in from where it stands.
        adjust->mFlags &= static_cast<uint8_t>(~iCameraTempAdjust::FLAG_RELEASED);
        adjust->fadeIn(kEaseFrames);
    }
}

// The request is shared by the events, and the last one to write it in a frame wins.
void cEvComCameraTarget::updateAbsolute(tGameCamera& camera, bool inEffect) const {
    static const uint32_t kEvent = Vx::hashString("Event");
    const int32_t id = static_cast<int32_t>(mEventObject->mUid);
    platform::ScopedLock lock(camera.getMutex());
    auto* view = dynamic_cast<cCameraComponentFix*>(camera.findComponent(kEvent));
    tGameCamera::EVENT_REQUEST_T* request = camera.getEventRequest();
    if (!view || !request) return;
    if (inEffect) {
        view->mData.mPosition = mCameraPosition;
        view->mData.mLookat = mCameraLookat;
        view->mData.mFov = mCameraFov;
        view->mData.mTwist = mCameraTwist;
        view->mData.mPanRate = mCameraPan;
        request->mName = kEvent;
        // The id lets the branch below clear only this event's own request, so leaving one volume
        // does not cancel a view that another has claimed since.
        request->mId = id;
    } else if (request->mId == id) {
        *request = tGameCamera::EVENT_REQUEST_T{};
    }
}

void cEvComCameraTarget::writeInternal(std::string& out, uint8_t indent) const {
    Vx::jsonWriteVec3(out, "mCameraPosition", mCameraPosition, indent, ",");
    Vx::jsonWriteVec3(out, "mCameraLookat", mCameraLookat, indent, ",");
    Vx::jsonWriteFloat(out, "mCameraFov", mCameraFov, indent, ",");
    Vx::jsonWriteFloat(out, "mCameraTwist", mCameraTwist, indent, ",");
    // Pan and flags are left out at zero, the value a new component already has.
    if (mCameraPan != 0.0f) Vx::jsonWriteFloat(out, "mCameraPan", mCameraPan, indent, ",");
    if (mFlags != 0) Vx::jsonWriteString(out, "Flag", Vx::flagsToString(mFlags, kFlagNames, 3), indent, ",");
}

void cEvComCameraTarget::readInternalChild(const picojson::object& object) {
    Vx::jsonGetVec3(mCameraPosition, object, "mCameraPosition");
    Vx::jsonGetVec3(mCameraLookat, object, "mCameraLookat");
    Vx::jsonGetFloat(mCameraFov, object, "mCameraFov");
    Vx::jsonGetFloat(mCameraTwist, object, "mCameraTwist");
    Vx::jsonGetFloat(mCameraPan, object, "mCameraPan");
    std::string text;
    // Without the key mFlags stays as it is; with it the whole set is replaced.
    if (Vx::jsonGetString(text, object, "Flag"))
        mFlags = static_cast<uint8_t>(Vx::flagsFromString(text, kFlagNames, 3));
}
