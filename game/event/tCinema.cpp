/*
 * Runs one cut-scene as a task, from its prepared files to the clean-up of what it changed. The
 * load method builds models and the scene row from files already read; start then creates the HUD
 * groups, script and camera data, suspends the stage and switches off filters. Each updateA steps
 * subtitles, script, scene blend and models before advancing the clocks, and draw queues a
 * callback that reads the model records later. What start changes outside the task, kill puts
 * back, so it must run before the task is deleted.
 */
#include "event/tCinema.h"

#include <algorithm>

#include "audio/cAudioChannel.h"
#include "audio/cAudioPool.h"
#include "audio/iAudioDecoder.h"
#include "audio/iAudioVoice.h"
#include "audio/sAudio.h"
#include "camera/tGameCamera.h"
#include "device/debugPrint.h"
#include "event/cCinemaDatabase.h"
#include "event/sCinema.h"
#include "file/cPath.h"
#include "file/sFile.h"
#include "graphics/cCameraAnimation.h"
#include "graphics/iFilter.h"
#include "graphics/sCamera.h"
#include "graphics/sPrint.h"
#include "graphics/sRenderer.h"
#include "hud/sHud.h"
#include "math/Matrix.h"
#include "model/cModel.h"
#include "particle/sEffect.h"
#include "script/tScriptCmd.h"
#include "sound/sAudio.h"
#include "stage/cBgScene.h"
#include "stage/cResourceCsvBgScene.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "widget/cHudGroup.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"
#include "widget/tHudTexture.h"

namespace {

constexpr uint8_t kDrawLists[3] = {2, 3, 9};
constexpr float kSceneBlendParam = 2.0f;
constexpr float kVoiceOverrun = 1.0f;

const cResourceCsvTextEx::ROW_TEXT_EX_T* rowEx(const Vx::cResourceCsvText::ROW_TEXT_T* row) {
    return row ? cResourceCsvTextEx::getRowEx(*row) : nullptr;
}

// Id 0 means no group was created, so it is answered with null without a search.
Vx::cHudGroup* findGroup(int32_t id) {
    Vx::sHud* hud = Vx::sHud::get();
    return hud && id != 0 ? hud->findGroup(id) : nullptr;
}

Vx::tHudFont* findText(Vx::cHudGroup& group) {
    // The cast gives null both when the group has no such element and when the element is of
    // another type; callers test for it.
    return dynamic_cast<Vx::tHudFont*>(group.findHudByName("Text"));
}

// The voice of a row as a path below the data root's event voices; empty when the row names
// none.
std::string voicePath(const cResourceCsvTextEx::ROW_TEXT_EX_T& ex) {
    switch (ex.mVoiceKind) {
        case cResourceCsvTextEx::VOICE_NUMBER:
            return ::sAudio::getCommonVoicePath(ex.mVoiceChapter, ex.mVoiceNumber);
        case cResourceCsvTextEx::VOICE_NAME:
            return ex.mVoiceName.empty() ? std::string() : ::sAudio::getEventVoiceDir() + ex.mVoiceName;
        default:
            return std::string();
    }
}

}  // namespace

// A new record stands at the origin, unrotated and at full scale, until something sets these
// values.
tCinema::CINEMA_MODEL_T::CINEMA_MODEL_T() {
    mPosition.setValue(Vx::Vec3{0.0f, 0.0f, 0.0f});
    mRotation.setValue(Vx::Vec3{0.0f, 0.0f, 0.0f});
    mScale.setValue(Vx::Vec3{1.0f, 1.0f, 1.0f});
}

tCinema::tCinema(cCinemaDatabase* database) : mpDatabase(database) {
    setPausable(true);
    mSceneRowBlend.setValue(0.0f);
    mSceneRowBlend.mParam = kSceneBlendParam;
}

tCinema::~tCinema() {
    // The script was given this task as its owner object, so it goes first, while the task's
    // members still exist.
    deleteScript();
    if (mTextHandle >= 0) {
        if (Vx::sFile* files = Vx::sFile::get()) files->release(mTextHandle);
    }
    // Clears the manager's running or prepared pointer if it still names this task, so neither is
    // left dangling.
    if (sCinema* cinema = sCinema::get()) cinema->forgetTask(this);
}

// ---------------------------------------------------------------------------------
// Loading

void tCinema::load() {
    if (!mpDatabase) return;
    Vx::sFile* files = Vx::sFile::get();
    if (!files) return;
    if (const Vx::cFileContents* entry =
            files->find(Vx::cPath(mpDatabase->getDirectory() + "Scene.csvbs").getFullPath())) {
        mpSceneTable = entry->getResource<cResourceCsvBgScene>();
        // With no table or no rows, mpSceneRow stays null and updateA leaves the scene's light and
        // fog alone.
        if (mpSceneTable && !mpSceneTable->getRowList().empty()) {
            const iRCBSRow& first = *mpSceneTable->getRowList().front();
            // A working row of the light and fog alone: the cut-scene drives nothing else of
            // the scene.
            mpSceneRow = std::make_unique<iRCBSRow>();
            if (first.mpObjectSet)
                mpSceneRow->mpObjectSet = std::make_unique<cRCBS_ObjectSet>(*first.mpObjectSet);
        }
    }
    for (const cCinemaDatabase::MODEL_T& entry : mpDatabase->mModels) {
        const std::string& path = mpDatabase->mResources[entry.mResource];
        std::shared_ptr<Vx::cModel> model = Vx::cModel::createFromFile(Vx::cPath(path).getFullPath());
        if (!model) {
            VX_WARNING("tCinema::load: Model create failed. (%s)", path.c_str());
            // A model that fails is skipped, so positions in mModels can differ from those in the
            // database list: if the second of three fails, the third lands at index 1.
            continue;
        }
        if (!entry.mAnimations.empty()) {
            model->createAnimation();
            for (size_t number = 0; number < entry.mAnimations.size(); ++number) {
                const std::string& animation = mpDatabase->mResources[entry.mAnimations[number]];
                Vx::cFileContents* file = files->find(Vx::cPath(animation).getFullPath());
                // The animation number is its place in the entry's list. A missing file leaves its
                // number unused instead of moving the later ones down: with file 1 missing, 0 and
                // 2 keep their numbers.
                if (file) model->addAnimationData(static_cast<int32_t>(number), file);
            }
        }
        // The record is added only once the model exists, so findModel, updateModels and
        // drawModels can use mpModel without a null test.
        CINEMA_MODEL_T& record = mModels.emplace_back();
        record.mpModel = std::move(model);
    }
}

// Asking for the cut already set leaves its clock running. Any other request restarts the clock,
// even if clamping ends on the same cut: with four table entries the last cut is 3, so a request
// for 9 during cut 3 stays at 3 but returns to time 0. A request for 0 gives cut 1.
void tCinema::setCut(uint8_t cut) {
    if (cut == mCut) return;
    mCutTime = 0.0f;
    if (cut == 0) {
        mCut = 1;
        return;
    }
    const int32_t last = mpDatabase ? static_cast<int32_t>(mpDatabase->mCuts.size()) - 1 : -1;
    // Without any cut the first is taken: nothing indexes the empty table.
    mCut = last < 1 ? 1 : static_cast<uint8_t>(std::min<int32_t>(cut, last));
}

tCinema::CINEMA_MODEL_T* tCinema::findModel(const std::string& name) {
    for (CINEMA_MODEL_T& record : mModels) {
        const std::string file = Vx::cPath(record.mpModel->getPathText()).getFileName();
        const size_t dot = file.rfind('.');
        // Only the part after the last dot is cut off, so a file "a.b.c" is found as "a.b". The
        // comparison is exact, and the first match in load order wins.
        if ((dot == std::string::npos ? file : file.substr(0, dot)) == name) return &record;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------
// Subtitles

bool tCinema::setupText(const std::string& path, const std::string& group) {
    Vx::sFile* files = Vx::sFile::get();
    if (!files) return false;
    const Vx::cPath normal(path);
    const int32_t handle = files->getHandle(normal);
    Vx::cFileContents* entry = handle >= 0 ? files->findByHandle(handle) : nullptr;
    const auto* table = entry ? entry->getResource<cResourceCsvTextEx>() : nullptr;
    // This failure and the missing group below return before any member changes, so the earlier
    // subtitles and their file handle stay in use.
    if (!table) {
        VX_WARNING("tCinema::setupText: Text not loaded. (%s)", path.c_str());
        return false;
    }
    const Vx::cResourceCsvText::GROUP_T* rows = table->getGroup(group);
    if (!rows) {
        VX_WARNING("tCinema::setupText: Group not found. (%s, %s)", path.c_str(), group.c_str());
        return false;
    }
    // The table stays while the subtitles point into it.
    const int32_t held = files->read(normal);
    // The new hold is taken before the old one is given back, so setting the same file again does
    // not leave it unheld in between.
    if (mTextHandle >= 0) files->release(mTextHandle);
    mTextHandle = held;
    setupText(table, rows);
    return true;
}

void tCinema::setupText(const cResourceCsvTextEx* table, const cResourceCsvTextEx::GROUP_T* group) {
    mpTextTable = table;
    mpTextGroup = group;
    // With no current row getTextIndex gives -1, so the search for the next subtitle begins at row
    // 0.
    mpText = nullptr;
}

int32_t tCinema::getTextIndex() const {
    if (!mpText || !mpTextGroup) return -1;
    const auto& rows = mpTextGroup->mRows;
    const auto found = std::find(rows.begin(), rows.end(), mpText);
    // A row that is not in the group counts as no row, which makes findNextText start over from
    // the top.
    return found == rows.end() ? -1 : static_cast<int32_t>(found - rows.begin());
}

// Looks in two passes for the row that follows the current one. The first goes by cut and frame
// and stops at the first timed row that is not yet due. If it finds nothing, the second tests only
// the very next row, and only if that one is timed from the end of a voice.
const Vx::cResourceCsvText::ROW_TEXT_T* tCinema::findNextText() const {
    if (!mpTextGroup) return nullptr;
    const auto& rows = mpTextGroup->mRows;
    const int32_t current = getTextIndex();
    for (size_t i = static_cast<size_t>(current + 1); i < rows.size(); ++i) {
        const auto* ex = rowEx(rows[i]);
        // Voice-timed rows are stepped over, not waited for: when a later timed row is due, it is
        // shown and the ones before it are dropped.
        if (!ex || (ex->mFlags & cResourceCsvTextEx::kFlagCinemaFrameV)) continue;
        // A row for cut 2, frame 30 is due at cut 2 from time 30, and at cut 3 from time 0, but
        // not at cut 1 however long that runs. Rows of a cut that was left early therefore still
        // come up.
        if (mCut > ex->mCut || (mCut == ex->mCut && mCutTime >= static_cast<float>(ex->mFrame)))
            return rows[i];
        break;
    }
    const size_t next = static_cast<size_t>(current + 1);
    if (next < rows.size()) {
        const auto* ex = rowEx(rows[next]);
        // The voice clock stands at -1 while a voice plays and grows once it is gone. With a frame
        // delta of 1 and a row at frame 0, the first update without a voice brings it to 0, and
        // the next stepText shows the row.
        if (ex && (ex->mFlags & cResourceCsvTextEx::kFlagCinemaFrameV) &&
            mVoiceEndTime >= static_cast<float>(ex->mFrame)) {
            return rows[next];
        }
    }
    return nullptr;
}

void tCinema::stepText() {
    if (!mpTextTable || !mpTextGroup || mpTextGroup->mRows.empty()) return;
    const Vx::cResourceCsvText::ROW_TEXT_T* row = findNextText();
    if (!row) return;
    // Set before the row is shown, so a missing HUD or voice does not make the same row come up
    // again. One row is taken per call, so several overdue rows follow each other on successive
    // updates.
    mpText = row;
    showText(*row);
    playVoice(*row);
}

void tCinema::showText(const Vx::cResourceCsvText::ROW_TEXT_T& row) {
    Vx::sHud* hud = Vx::sHud::get();
    if (!hud) return;
    // Held from the group's lookup to the last change of its text.
    Vx::cScopedLock lock(hud);
    Vx::cHudGroup* group = findGroup(mTelopGroupId);
    if (!group) return;
    group->mHidden = 0;
    Vx::tHudFont* text = findText(*group);
    if (!text) return;
    const uint8_t language = Vx::hudTextLanguage();
    // A language outside the table falls back to text column 1.
    text->setText(row.mTexts[language < Vx::cResourceCsvText::kLanguageCount ? language : 1]);
    const size_t lines = text->getLines().size();
    // The offset counts the lines after the first: three lines move the text by two steps, while
    // one line or none leaves it at kTelopY.
    const float y = kTelopY + (lines == 0 ? 0.0f : kTelopLineStep * static_cast<float>(lines - 1));
    text->mPos[1].setValue(y);
}

void tCinema::playVoice(const Vx::cResourceCsvText::ROW_TEXT_T& row) {
    const auto* ex = rowEx(&row);
    // A row with no voice of its own falls back to a path made from the event voice directory, the
    // database's mBgDir and the row's name.
    std::string key = ex ? voicePath(*ex) : std::string();
    if (key.empty())
        key = ::sAudio::getEventVoiceDir() + (mpDatabase ? mpDatabase->mBgDir : std::string()) + row.mName;
    ::sAudio* audio = ::sAudio::get();
    Vx::sAudio* engine = Vx::sAudio::get();
    if (!audio || !engine) return;
    const uint8_t pool = static_cast<uint8_t>(kVoicePoolBase + ::sAudio::getVoiceLanguage());
    int32_t index = -1;
    // A path that is not in the pool of the current voice language ends the call here, and the
    // earlier voice plays on, because it is stopped only after a new one has started.
    if (!audio->getPool(pool).findFromHash(Vx::hashNameFnv(key.c_str()), &index) || index < 0) return;
    Vx::cAudioChannel* channel = audio->play(pool, static_cast<uint16_t>(index), kVoicePlayFlags);
    if (!channel) return;
    channel->mFlags.fetch_or(kVoiceChannelFlag);
    const int32_t serial = channel->getSerial();
    // The comparison of serials keeps the new voice from being stopped if play returned the
    // channel already recorded. The slot must hold the new serial afterwards, since watchVoice and
    // isTextPassed look the voice up by it.
    if (mChannels[kVoiceChannel] != 0 && mChannels[kVoiceChannel] != serial) {
        engine->stop(mChannels[kVoiceChannel], 0);
    }
    mChannels[kVoiceChannel] = serial;
}

bool tCinema::isTextPassed(const std::string& tag, bool waitVoice) const {
    // Before the first subtitle is shown no tag counts as passed, not even an unknown one.
    if (!mpTextTable || !mpTextGroup || mpTextGroup->mRows.empty() || !mpText) return false;
    const auto* tags = dynamic_cast<const cResourceCsvTextEx::GROUP_EX_T*>(mpTextGroup->mpExtra.get());
    const cResourceCsvTextEx::GROUP_EX_T::TAG_T* found = nullptr;
    if (tags) {
        for (const auto& entry : tags->mTags) {
            if (entry.mTag == tag) {
                found = &entry;
                break;
            }
        }
    }
    // Once a subtitle has been shown, an unknown tag counts as passed, so a caller waiting for it
    // is not held up for good.
    if (!found) return true;
    // Reaching the tagged row is enough: a tag at position 2 passes as soon as row 2 is the
    // current one, unless the voice is to be waited for.
    if (getTextIndex() < found->mPosition) return false;
    if (!waitVoice) return true;
    Vx::sAudio* engine = Vx::sAudio::get();
    return !engine || engine->findChannel(mChannels[kVoiceChannel]) == nullptr;
}

// ---------------------------------------------------------------------------------
// Task slots

void tCinema::start() {
    if (Vx::sHud* hud = Vx::sHud::get()) {
        Vx::cScopedLock lock(hud);
        if (Vx::cHudGroup* telop = hud->createGroup(kHudList, kTelopPath).get()) {
            // Stays hidden until showText has a first row to display.
            telop->mHidden = 1;
            mTelopGroupId = telop->getId();
            if (Vx::tHudFont* text = findText(*telop)) text->mCrRuby = 2;
        }
        if (Vx::cHudGroup* gauge = hud->createGroup(kHudList, kSkipGaugePath).get()) {
            ::sHud::setupScreen(*gauge);
            mSkipGaugeGroupId = gauge->getId();
        }
    }

    if (mpDatabase) {
        const std::string path = Vx::cPath(mpDatabase->getScriptPath()).getFullPath();
        // The script gets the address of mpScript so that it can empty that slot; mpScriptOwned
        // keeps the pointer needed to delete it.
        mpScript = new tScriptCmd(path, &mpScript);
        mpScriptOwned = mpScript;
        if (mpScript->isSetUp()) {
            mpScript->setOwnerObject(this);
            mpScript->setFrameDelta(getFrameDelta());
            // The script's first step runs inside start, after the HUD groups exist but before the
            // camera data is added, the stage suspended and the filters switched off.
            mpScript->updateA();
        } else {
            VX_ERROR("tCinema::load: Script load failed.");
            deleteScript();
        }
    }

    if (Vx::cCameraAnimation* animation = tGameCamera::findAnimation(); animation && mpDatabase) {
        if (Vx::cCamAnmDataGroup* group = animation->createDataGroup()) {
            mCameraGroupId = group->getId();
            for (size_t cut = 0; cut < mpDatabase->mCuts.size(); ++cut) {
                const int16_t resource = mpDatabase->mCuts[cut];
                // A cut without a valid resource is left out, but the others keep their cut number
                // as the data number, so it still matches mCut.
                if (resource < 0 || static_cast<size_t>(resource) >= mpDatabase->mResources.size()) continue;
                group->addData(
                    static_cast<uint32_t>(cut),
                    Vx::cPath(mpDatabase->mResources[static_cast<size_t>(resource)]).getFullPath());
            }
        }
    }

    if (const sBg* bg = sBg::get()) {
        // The stage stays suspended until kill resumes it.
        if (tBg* stage = bg->getCurrentTask()) stage->setSuspended(true);
    }

    if (const ::sEffect* effects = ::sEffect::get()) {
        for (const uint32_t slot : kFilterSlots) {
            Vx::iFilter* filter = effects->findSlotFilter(slot);
            // Only filters that were on are switched off and noted, so kill does not turn on one
            // that was already off.
            if (filter && filter->isEnabled()) {
                filter->setEnabled(false);
                mDisabledFilters.push_back(static_cast<uint8_t>(slot));
            }
        }
    }
}

void tCinema::updateA() {
    const float dt = getFrameDelta();
    // Subtitles come first and watchVoice last, so rows are compared with the clocks as the
    // previous update left them.
    stepText();

    // Null when no script could be set up or when the script has ended; the rest of the update
    // goes on without it.
    if (mpScript) {
        mpScript->setFrameDelta(dt);
        mpScript->updateA();
    }

    if (mpSceneRow && mpSceneTable) {
        // The rows are mixed with the blend value from before this frame's advance; the advanced
        // value is used in the next update.
        cResourceCsvBgScene::pickExRows(mpSceneTable->getRowList(), *mpSceneRow, mSceneRowFrom, mSceneRowTo,
                                        mSceneRowBlend.mCurrent);
        mSceneRowBlend.update(dt);
        mpSceneRow->apply(Vx::Vec3{0.0f, 0.0f, 0.0f}, nullptr);
    }

    updateModels(dt);
    watchVoice(dt);
}

void tCinema::updateModels(float dt) {
    for (CINEMA_MODEL_T& record : mModels) {
        // A hidden model stands still: its movement and animation are not advanced and go on from
        // the same point when it is shown again.
        if (!record.mbVisible) continue;
        // The matrix is built from the values before this frame's advance.
        Vx::Matrix world = Vx::Matrix::fromEulerDegrees(record.mRotation.mCurrent);
        world.r3 = Vx::Vec4(record.mPosition.mCurrent.x, record.mPosition.mCurrent.y,
                            record.mPosition.mCurrent.z, 1.0f);
        record.mPosition.update(dt);
        record.mRotation.update(dt);
        record.mScale.update(dt);
        // Scale is not part of the matrix above; the model gets it separately, already advanced
        // for this frame.
        record.mpModel->mScale = record.mScale.mCurrent;
        record.mpModel->update(world, dt);
    }
}

void tCinema::watchVoice(float dt) {
    Vx::sAudio* engine = Vx::sAudio::get();
    const int32_t key = mChannels[kVoiceChannel];
    bool playing = false;
    if (engine && key != 0) {
        // Held while the channel found by its serial is read through its voice and decoder.
        Vx::cScopedLock lock(engine);
        if (Vx::cAudioChannel* channel = engine->findChannel(key)) {
            playing = true;
            mVoiceEndTime = -1.0f;
            const Vx::iAudioVoice* voice = channel->getVoice();
            const Vx::iAudioDecoder* decoder = channel->getDecoder();
            const float position = voice ? voice->getPosition() : -1.0f;
            const float length = decoder ? decoder->mDuration : -1.0f;
            // A position or length of -1 means unknown, and the voice is then left alone.
            // Otherwise it is stopped once it overruns by kVoiceOverrun: with a length of 4, a
            // position of 4.9 plays on and 5.0 is stopped.
            if (position >= 0.0f && length >= 0.0f && position >= length + kVoiceOverrun) {
                engine->stop(key, 0);
                Zarnik::debugPrint("tCinema::updateA_As: Voice Stop (%f/%f)\n", position, length);
            }
        }
    }
    // On the update that stops an overrun voice, playing is still true, so the clock stays at -1
    // and starts to grow on a later update.
    if (!playing) mVoiceEndTime += dt;
    mCutTime += dt;
}

void tCinema::draw() {
    if (mbDebugDisp) {
        if (Vx::sPrint* print = Vx::sPrint::get()) {
            print->print("[Cinema : \"%s\"]\n", mpDatabase ? mpDatabase->mName.c_str() : "");
            print->print("Cut %d - %0.0f\n", static_cast<int>(mCut), static_cast<double>(mCutTime));
        }
    }
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (!renderer) return;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    // Without a camera manager the mask is 1, so only the lowest bit is set.
    const uint32_t mask = cameras ? cameras->getCameraMask() : 1u;
    for (const uint8_t list : kDrawLists)
        renderer->addDraw(list, kDrawPriority, mask, &tCinema::drawModels, this);
}

// A static function, since the renderer takes a plain callback with an object pointer. The task
// must outlive the queued draws, and visibility is tested when the callback runs, not when draw
// queued it.
void tCinema::drawModels(void* object) {
    auto* task = static_cast<tCinema*>(object);
    for (CINEMA_MODEL_T& record : task->mModels) {
        if (record.mbVisible) Vx::cModel::cDrawObject::drawCallback(&record.mpModel->mDrawObject);
    }
}

void tCinema::kill() {
    // The state test keeps the base kill from running again on a task that is already dying. The
    // ids, channel keys and filter list are emptied below, so a repeated call does not release
    // them twice.
    if (getState() < STATE_DYING) Task::kill();
    deleteScript();
    // With the row gone, updateA no longer applies the cut-scene's light and fog over those of the
    // stage.
    mpSceneRow.reset();

    if (Vx::cCameraAnimation* animation = tGameCamera::findAnimation())
        animation->deleteDataGroup(mCameraGroupId);
    mCameraGroupId = 0;

    if (Vx::sHud* hud = Vx::sHud::get()) {
        Vx::cScopedLock lock(hud);
        for (const int32_t id : {mTelopGroupId, mSkipGaugeGroupId}) {
            if (Vx::cHudGroup* group = findGroup(id)) group->killAll();
        }
    }
    mTelopGroupId = 0;
    mSkipGaugeGroupId = 0;

    if (Vx::sAudio* engine = Vx::sAudio::get()) {
        for (int32_t& key : mChannels) {
            // A channel that has already ended is no longer found by its key and is only
            // forgotten.
            if (key != 0 && engine->findChannel(key)) engine->stop(key, 0);
            key = 0;
        }
    } else {
        mChannels.fill(0);
    }

    if (const ::sEffect* effects = ::sEffect::get()) {
        for (const uint8_t slot : mDisabledFilters) {
            if (Vx::iFilter* filter = effects->findSlotFilter(slot)) filter->setEnabled(true);
        }
    }
    mDisabledFilters.clear();

    if (const sBg* bg = sBg::get()) {
        if (tBg* stage = bg->getCurrentTask()) {
            stage->setSuspended(false);
            if (cBgScene* scene = stage->getScene()) {
                // The cut-scene may have applied its own light and fog, so the resumed stage is
                // asked to refresh its scene and read its filter settings again.
                scene->setRefreshMode(cBgScene::REFRESH_NEXT);
                scene->readFilter();
            }
        }
    }
}

void tCinema::deleteScript() {
    // The slot empties itself when the script ends on its own; the script is still ours.
    tScriptCmd* script = mpScriptOwned;
    // Both pointers are cleared before the delete, so nothing reached from the script's destructor
    // finds a half-destroyed script here. Deleting null does nothing, which lets kill and the
    // destructor both call this.
    mpScriptOwned = nullptr;
    mpScript = nullptr;
    delete script;
}
