/*
 * Turns a loaded quest script into a running quest and moves it on frame by frame. The script path
 * supplies both lookups: its last folder picks the quest table and its file name picks the row.
 * Once running, the values and the script only leave requests or completion states behind, and
 * update turns these into a stage change or a completion at fixed points of the frame. Stage,
 * sub-stage and values therefore change together, and the pause menu page reads the same three to
 * find its texts.
 */
#include "quest/cQuest.h"

#include <algorithm>

#include "file/sFile.h"
#include "graphics/sTexture.h"
#include "hud/sHud.h"
#include "quest/cQuestInfo.h"
#include "quest/cResourceCsvQuest.h"
#include "quest/cResourceQuestTicket.h"
#include "quest/iQuestValue.h"
#include "script/tScriptCmd.h"
#include "state/cSpecEvent.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "widget/cHudMenuRowData.h"
#include "widget/tHudFont.h"
#include "widget/tHudMenu.h"

namespace {

// "Script/quest/Main/Q.vxs" → "Main": the last folder of the path.
std::string ownerFolder(const std::string& path) {
    // A path without a slash gives an empty string, and "Main/Q.vxs" with its single slash gives
    // "Main".
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    const std::string folder = path.substr(0, slash);
    const size_t before = folder.rfind('/');
    return before == std::string::npos ? folder : folder.substr(before + 1);
}

// "Script/quest/Main/Q.vxs" gives "Q". The folders go first, so a dot in a folder name cannot cut
// the key short, and only the last dot counts: "Q.a.vxs" gives "Q.a".
std::string keyOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

}  // namespace

// Keeps a pointer to the row and a reference to the event state, so both must outlive the quest.
cQuest::cQuest(const cResourceQuest& row, int32_t id, std::string path, cSpecEvent& event)
    : mpRow(&row), mId(id), mEvent(event), mScriptPath(std::move(path)) {}

cQuest::~cQuest() {
    // The task goes before the file reference, because the script's bytes belong to that file.
    if (mpTask) {
        mpTask->kill();
        mpTask.reset();
    }
    // An id of -1 means no file handle is held, so there is nothing to give back.
    if (mId != -1) {
        if (Vx::sFile* file = Vx::sFile::get()) file->release(mId);
    }
    // The values are dropped before the requirement lists; left to member destruction, the lists
    // would go first.
    mValues.clear();
    mRequires.clear();
}

// The lookups that can fail come before the quest takes its file reference, so their early returns
// have nothing to undo.
std::unique_ptr<cQuest> cQuest::create(const std::string& path, cSpecEvent& event) {
    Vx::sFile* file = Vx::sFile::get();
    const Vx::cFileContents* entry = file ? file->find(path, Vx::cFileContents::STATE_COMPLETE) : nullptr;
    if (!entry || !entry->getBuffer()) {
        VX_WARNING("cQuest::create: Script Not Found %s", path.c_str());
        return nullptr;
    }
    // The category count is no valid index, so it stands for "no owner found" until a folder name
    // matches.
    uint8_t owner = cSpecEvent::kQuestCategoryCount;
    const std::string folder = ownerFolder(path);
    for (uint8_t i = 0; i < cSpecEvent::kQuestCategoryCount; ++i) {
        if (folder == cSpecEvent::kQuestCategoryNames[i]) owner = i;
    }
    if (owner == cSpecEvent::kQuestCategoryCount) {
        VX_WARNING("cQuest::create: Owner Unknown %s", path.c_str());
        return nullptr;
    }
    const std::string key = keyOf(path);
    const cResourceCsvQuest* table = event.mQuestTables[owner];
    const cResourceQuest* row = table ? table->findQuest(Vx::hashString(key)) : nullptr;
    if (!row) {
        VX_WARNING("cQuest::create: Resource Not Found %s", key.c_str());
        return nullptr;
    }
    // The quest holds its own reference, so the script's bytes stay while it runs.
    const int32_t handle = file->read(entry->getPath());
    std::unique_ptr<cQuest> quest(new cQuest(*row, handle, path, event));
    // The task gets the address of the quest's own mpScript slot, so the quest must stay where it
    // is on the heap; it cannot be copied.
    quest->mpTask = std::make_unique<tScriptCmd>(path, &quest->mpScript);
    quest->mpScript = quest->mpTask.get();
    // Returning here destroys the quest, whose destructor kills the task and releases the file
    // handle.
    if (!quest->mpTask->isSetUp()) {
        VX_WARNING("cQuest::create: Script create failed. (%s)", path.c_str());
        return nullptr;
    }
    // The owner is set before the first step, since quest commands in that step already need to
    // reach the quest.
    quest->mpTask->setOwnerObject(quest.get());
    // The script's first step (which usually makes the first stage's values) runs inside
    // creation.
    quest->mpTask->updateA();
    // A script that ended within its first step still yields a quest; its first update then finds
    // mpScript null and answers false.
    return quest;
}

bool cQuest::update() {
    if (mFinished || !mpScript) return false;
    // Values read their sources first, so the completion test below sees this frame's progress.
    for (const std::unique_ptr<iQuestValue>& value : mValues) value->update();
    uint8_t target = mStage;
    // An explicit stage wins over an advance request, and that wins over completed values. From
    // stage 2, a request for 5 gives 5 even when an advance is also asked for.
    if (mRequestedStage != kNoStage) {
        target = mRequestedStage;
    } else if (mAdvanceRequested) {
        // The test for an empty list matters: all_of is true for no elements, so a stage without
        // values would otherwise advance on each update.
        target = static_cast<uint8_t>(mStage + 1);
    } else if (!mValues.empty() && std::all_of(mValues.begin(), mValues.end(),
                                               [](const auto& value) { return value->isComplete(); })) {
        target = static_cast<uint8_t>(mStage + 1);
    }
    // Asking for the current stage changes nothing here: its values and sub-stage stay.
    if (target != mStage) {
        mStage = target;
        mSubStage = 0;
        mAdvanceRequested = 0;
        mValues.clear();
        // Only the followed quest announces its stage. The event is made after mStage is set, so
        // it carries the new stage.
        if (mEvent.getQuestInfo().mCurrent == mId) mEvent.getQuestInfo().pushEvent(cQuestInfo::KIND_STAGE);
    }
    // Cleared before the script runs, so a stage requested during this step is kept for the next
    // update.
    mRequestedStage = kNoStage;
    if (mpScript) mpScript->updateA();
    // Tested after the script step, so a completion asked for in this step is handled in the same
    // frame, even if the script also ended.
    if (mCompleteRequested) {
        mEvent.sortCompleteQuest(*this);
        return false;
    }
    return true;
}

cQuestRequire* cQuest::findRequire(uint8_t id) const {
    for (const std::unique_ptr<cQuestRequire>& list : mRequires) {
        if (list->mId == id) return list.get();
    }
    return nullptr;
}

// The search before the append keeps ids unique. The lists are held by pointer, so a returned
// reference stays valid when the vector grows.
cQuestRequire& cQuest::getRequire(uint8_t id) {
    if (cQuestRequire* list = findRequire(id)) return *list;
    mRequires.push_back(std::make_unique<cQuestRequire>(id));
    return *mRequires.back();
}

namespace {

// Black text on a white outline, both stopped.
void setPageColours(Vx::tHudFont* font) {
    if (!font) return;
    for (size_t i = 0; i < 3; ++i) font->mColor[i].setValue(Vx::Color(0xFF000000u));
    font->mState &= ~Vx::tHudBase::STATE_FOUR_COLORS;
    font->mOutlineColor.setValue(Vx::Color(0xFFFFFFFFu));
}

// Null for an index past the end and for a column of another type; callers then leave that column
// alone.
template <class T>
T* columnAs(Vx::cHudMenuRowData& row, size_t index) {
    return index < row.mColumns.size() ? dynamic_cast<T*>(row.mColumns[index].get()) : nullptr;
}

}  // namespace

// Existing rows are refilled and only lacking ones are added, so repeated calls do not pile up
// rows.
void cQuest::buildRequirementMenu(Vx::tHudMenu& menu) const {
    constexpr float kIconSize = 32.0f;
    constexpr float kTwoLineScale = 0.92f;
    const size_t rows = std::max<size_t>(1, mValues.size());
    const ::sHud* hud = ::sHud::get();
    for (size_t i = 0; i < rows; ++i) {
        const iQuestValue* value = i < mValues.size() ? mValues[i].get() : nullptr;
        Vx::cHudMenuRowData* row = i < menu.getRows().size() ? menu.getRows()[i].get() : nullptr;
        if (!row) {
            // The order of these columns is fixed: the code below fetches box, text and progress
            // by the indices 0, 1 and 2.
            row = menu.addRow();
            row->addColumn<Vx::cHudMenuColumnTexture>();
            row->addColumn<Vx::cHudMenuColumnStr>();
            auto* progress = row->addColumn<Vx::cHudMenuColumnStr>();
            if (Vx::tHudFont* font = progress->getFont()) font->mAlign = Vx::tHudBase::LC;
        }
        const bool complete = value && value->isComplete();
        if (auto* icon = columnAs<Vx::cHudMenuColumnTexture>(*row, 0)) {
            if (icon->mImages.empty()) icon->mImages.emplace_back();
            Vx::cHudMenuColumnTexture::IMAGE_T& image = icon->mImages.front();
            image.mWidth = kIconSize;
            image.mHeight = kIconSize;
            image.mTU = 0.0f;
            image.mTV = 0.0f;
            image.mTW = 1.0f;
            image.mTH = 1.0f;
            image.mTextureId = static_cast<uint32_t>(hud ? hud->getCheckBoxTexture(complete) : 0);
            icon->refresh();
        }
        if (auto* text = columnAs<Vx::cHudMenuColumnStr>(*row, 1)) {
            const cResourceQuestTicket* ticket =
                mpRow ? mpRow->findTicket(mStage, mSubStage, value ? value->getName() : std::string())
                      : nullptr;
            const std::string line = ticket ? ticket->buildText(*this, true) : std::string();
            const bool twoLines = line.find('\n') != std::string::npos;
            // The scale is written for single lines too, since a reused row may still have the
            // 0.92 of an earlier two-line text.
            if (Vx::tHudFont* font = text->getFont()) {
                const float scale = twoLines ? kTwoLineScale : 1.0f;
                font->mScale[0].setValue(scale);
                font->mScale[1].setValue(scale);
            }
            text->mbMultiLine = twoLines ? 1 : 0;
            text->setText(line);
            setPageColours(text->getFont());
        }
        if (auto* progress = columnAs<Vx::cHudMenuColumnStr>(*row, 2)) {
            progress->setText(value ? value->makeProgressText() : std::string());
            setPageColours(progress->getFont());
        }
    }
    // With five rows from before and three values now, rows 3 and 4 go.
    menu.removeRowsFrom(rows);
    std::vector<Vx::tHudMenu::SLOT_T>& slots = menu.getSlots();
    if (!slots.empty()) slots[0].mSettings[3] = 252;
    if (slots.size() > 1) {
        std::array<uint8_t, 12>& entry = slots[1].mSettings;
        // Sets bit 1 and clears bit 0, leaving the other bits: 0x05 becomes 0x06.
        entry[0] = static_cast<uint8_t>((entry[0] | 0x02u) & ~0x01u);
        entry[1] = 0;
        const uint32_t start = 0x01F401F4u;
        // Stored low byte first, so entries 4 to 7 become F4 01 F4 01.
        for (int b = 0; b < 4; ++b) entry[4 + b] = static_cast<uint8_t>(start >> (8 * b));
        const uint16_t extent = 220;
        // Also low byte first: 220 gives 0xDC in entry 8 and 0 in entry 9.
        entry[8] = static_cast<uint8_t>(extent);
        entry[9] = static_cast<uint8_t>(extent >> 8);
    }
    if (slots.size() > 2) slots[2].mSettings[3] = 4;
    menu.resetSlotValues();
    menu.resetColumns();
}
