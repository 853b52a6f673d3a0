/*
 * Keeps a HUD group's widget list and turns it into layout text and back. A change of the list is
 * made under the widget mutex together with its cHudIdIndex entry and a raised generation, so the
 * three must stay in step. Loading creates the widgets first and links parents by layout hash
 * afterwards; saving hands out missing hashes before it writes. Longer work runs on a copy of the
 * list, which does not keep the widgets alive.
 */
#include "widget/cHudGroup.h"

#include <algorithm>
#include <stdexcept>

#include "file/cJsonUtil.h"
#include "file/sFile.h"
#include "graphics/sPrint.h"
#include "platform/LocalTime.h"
#include "system/APP_SETUP_T.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sLogger.h"
#include "widget/HudGroupLife.h"
#include "widget/cHudIdIndex.h"
#include "widget/iHudCreator.h"
#include "widget/sHud.h"
#include "widget/tHudBase.h"

namespace Vx {

cHudGroup::cHudGroup(int32_t id) : mId(id) {
    hudGroupLife::touch();
    // White and 1 are the neutral factors, so a new group leaves its widgets' colour and alpha as
    // they are.
    mColor.setValue(Color(0xFFFFFFFFu));
    mAlpha.setValue(1.0f);
}

cHudGroup::~cHudGroup() {
    // Called while the list is still full, so the hook can still look at the widgets.
    if (mCloseHook) mCloseHook(this);
    std::vector<tHudBase*> widgets;
    {
        std::lock_guard lock(mWidgetMutex);
        // Emptied under the mutex, then killed outside it: anything that asks the group for
        // widgets during the kills finds an empty list.
        widgets.swap(mWidgets);
        for (const tHudBase* widget : widgets) cHudIdIndex::remove(widget, this);
        touchWidgets();
    }
    for (tHudBase* widget : widgets) {
        // The widget outlives the group as a task; it must not reach back into it.
        widget->mpGroup = nullptr;
        widget->kill();
    }
    // Cleared here rather than by the member destructors, so the owned objects go while mParams,
    // mHookCache and the mutex still exist.
    mOwnedObjects.clear();
    hudGroupLife::touch();
}

tHudBase* cHudGroup::getHud(size_t index) const {
    std::lock_guard lock(mWidgetMutex);
    return index < mWidgets.size() ? mWidgets[index] : nullptr;
}

tHudBase* cHudGroup::findHudByName(const std::string& name) const {
    std::lock_guard lock(mWidgetMutex);
    for (tHudBase* widget : mWidgets) {
        // With duplicate names the first in list order wins.
        if (widget->mName == name) return widget;
    }
    return nullptr;
}

tHudBase* cHudGroup::findHudById(uint32_t id) const {
    if (id == 0) return nullptr;
    std::lock_guard lock(mWidgetMutex);
    for (tHudBase* widget : mWidgets) {
        if (widget->getId() == id) return widget;
    }
    return nullptr;
}

int32_t cHudGroup::indexOfHud(uint32_t id) const {
    const sHud* hud = sHud::get();
    // The manager is asked before this group's mutex is taken. It may return a widget of another
    // group, for which the search below gives -1.
    const tHudBase* widget = hud ? hud->findHudByHash(id) : findHudById(id);
    if (!widget) return -1;
    std::lock_guard lock(mWidgetMutex);
    const auto at = std::find(mWidgets.begin(), mWidgets.end(), widget);
    return at == mWidgets.end() ? -1 : static_cast<int32_t>(at - mWidgets.begin());
}

void cHudGroup::killAll() {
    std::lock_guard lock(mWidgetMutex);
    for (tHudBase* widget : mWidgets) {
        widget->kill();
        // Off the list, the widget no longer reaches the group, which may go first.
        widget->mpGroup = nullptr;
        cHudIdIndex::remove(widget, this);
    }
    // Emptied only after the loop, which still walks the list.
    mWidgets.clear();
    touchWidgets();
}

void cHudGroup::addWidget(tHudBase* widget) {
    std::lock_guard lock(mWidgetMutex);
    mWidgets.push_back(widget);
    cHudIdIndex::add(widget, this);
    touchWidgets();
}

void cHudGroup::insertWidgetAfter(tHudBase* after, tHudBase* widget) {
    std::lock_guard lock(mWidgetMutex);
    auto at = std::find(mWidgets.begin(), mWidgets.end(), after);
    // From A, B, C, inserting W after A gives A, W, B, C. The end iterator must not be advanced,
    // so an unlisted or null `after` appends.
    mWidgets.insert(at == mWidgets.end() ? at : at + 1, widget);
    cHudIdIndex::add(widget, this);
    touchWidgets();
}

void cHudGroup::removeWidget(tHudBase* widget) {
    std::lock_guard lock(mWidgetMutex);
    // The order of the others is kept. The widget is neither killed nor cut from its mpGroup here.
    mWidgets.erase(std::remove(mWidgets.begin(), mWidgets.end(), widget), mWidgets.end());
    cHudIdIndex::remove(widget, this);
    touchWidgets();
}

void cHudGroup::removeDeadWidgets() {
    std::lock_guard lock(mWidgetMutex);
    std::vector<tHudBase*> dying;
    for (tHudBase* widget : mWidgets) {
        if (widget->getState() >= Task::STATE_DYING) dying.push_back(widget);
    }
    // Leaving early keeps the generation unchanged, so widgets cached from the list stay valid on
    // frames without a death.
    if (dying.empty()) return;
    // Children of a dying widget die with it, unlinked; their own children follow on the
    // next pass, wherever they are listed.
    bool again = true;
    // For the list C, B, A with A dying, B its child and C the child of B, the first pass kills B
    // and the second C. Each kill also unlinks the widget, so the loop ends.
    while (again) {
        again = false;
        for (tHudBase* widget : mWidgets) {
            tHudBase* parent = widget->getParent();
            if (parent && parent->getState() >= Task::STATE_DYING) {
                widget->setParent(nullptr);
                widget->kill();
                again = true;
            }
        }
    }
    // Stable, because list positions are used as indices and give the order in which widgets are
    // saved.
    const auto dead = std::stable_partition(mWidgets.begin(), mWidgets.end(), [](const tHudBase* w) {
        return w->getState() < Task::STATE_DYING;
    });
    for (auto it = dead; it != mWidgets.end(); ++it) {
        (*it)->mpGroup = nullptr;
        cHudIdIndex::remove(*it, this);
    }
    mWidgets.erase(dead, mWidgets.end());
    touchWidgets();
}

std::vector<tHudBase*> cHudGroup::copyWidgets() const {
    std::lock_guard lock(mWidgetMutex);
    return mWidgets;
}

size_t cHudGroup::getWidgetCount() const {
    std::lock_guard lock(mWidgetMutex);
    return mWidgets.size();
}

bool cHudGroup::loadJson(const char* path) {
    // Lives until the end of the function, as the root passed on below belongs to its document.
    const cJsonUtil held(path);
    cResourceJson* json = held.getJson();
    bool loaded = false;
    if (!json) {
        VX_WARNING("cHudGroup::loadJson: File not found %s", path ? path : "");
    } else {
        loaded = loadJsonRoot(json->getRoot(), path);
    }
    return loaded;
}

void cHudGroup::readWidgetArray(const picojson::value& array, const char* path) {
    const sHud* hud = sHud::get();
    const int32_t base = hud ? hud->getBaseTaskList() : 0;
    for (const picojson::value& element : jsonGetArray(array)) {
        // An element that is no object throws; loadJsonRoot catches it, and the elements after it
        // are not read.
        const picojson::object& object = element.get<picojson::object>();
        std::string className;
        jsonGetString(className, object, "Class");
        int32_t offset = 0;
        jsonGetS32(offset, object, "TotOffset");
        // The file's offset is relative to the manager's base list: offset 3 on base 10 asks for
        // list 13 before clamping. The sum is made in 64 bits, so a huge offset cannot overflow.
        const uint8_t list = clampHudTaskList(static_cast<int64_t>(offset) + base, path);
        cHudCreatorGroup creator(hashString(className), this, list, 1);
        tHudBase* widget = createHud(creator);
        // An element for which no widget is made is skipped and the rest are still read.
        if (!widget) continue;
        creator.attach(widget);
        widget->onCreated();
        // Read last, so the file's values win over those set in onCreated.
        widget->readJsonCommon(object, false);
    }
}

bool cHudGroup::loadJsonRoot(const picojson::value& root, const char* path) {
    // The group may already hold widgets; this copy tells them from the ones the file adds.
    const std::vector<tHudBase*> before = copyWidgets();
    bool whole = true;
    try {
        for (const auto& [name, member] : root.get<picojson::object>()) {
            // The closing member that buildLayoutText writes; it carries no widgets.
            if (name == "_e") continue;
            if (name == "Texture") {
                for (const picojson::value& texture : jsonGetArray(member)) {
                    // Read even when the path is not kept, so an entry that is no string fails the
                    // load in either mode.
                    const std::string& text = texture.get<std::string>();
                    if (gAppSetup.mbDevelop) mTexturePaths.push_back(text);
                }
                continue;
            }
            // Any other member name is taken as a widget array, not just "Huds".
            readWidgetArray(member, path);
        }
    } catch (const std::exception& error) {
        VX_WARNING("cHudGroup::loadJson: %s (%s)", error.what(), path ? path : "");
        // Only the result changes: the widgets made so far still get their parents and the path is
        // still set.
        whole = false;
    }

    // Parents are found once every widget of the file exists, so a child may come first.
    std::vector<tHudBase*> made = copyWidgets();
    made.erase(std::remove_if(made.begin(), made.end(),
                              [&before](tHudBase* w) {
                                  return std::find(before.begin(), before.end(), w) != before.end();
                              }),
               made.end());
    const std::vector<tHudBase*> all = copyWidgets();
    for (tHudBase* widget : made) {
        if (widget->mParentHash == 0) continue;
        for (tHudBase* candidate : all) {
            // The search covers the whole group, so a new widget can hang on one that was there
            // before. The first match in list order decides, even when it is refused as a loop.
            if (candidate == widget || candidate->mHash != widget->mParentHash) continue;
            // A parent chain that led back to the widget would never end.
            bool loops = false;
            // If A already hangs on B and B now names A, the walk goes from A to B, meets the
            // widget itself, and B stays without a parent.
            for (const tHudBase* p = candidate; p && !loops; p = p->getParent()) loops = p == widget;
            if (loops) {
                VX_WARNING(
                    "cHudGroup::loadJson: ParentHash 0x%x of %s closes a loop, left without a parent (%s)",
                    widget->mParentHash, widget->mName.c_str(), path ? path : "");
            } else {
                widget->setParent(candidate);
            }
            break;
        }
    }
    mLayoutPath = path ? path : "";
    mPathHash = hashString(mLayoutPath);
    return whole;
}

uint32_t cHudGroup::layoutHashStamp(const platform::LocalTime& time) {
    // Fields that add up to 2383 give 23830000, which leaves room for ids below 10000 before the
    // next sum's stamp.
    return (static_cast<uint32_t>(time.year) + time.month + time.day + time.hour + time.minute + time.second +
            time.milliseconds) *
           10000u;
}

void cHudGroup::assignLayoutHashes(uint32_t stamp) {
    const std::vector<tHudBase*> widgets = copyWidgets();
    for (tHudBase* widget : widgets) {
        // An existing hash is never replaced, as children may refer to it.
        if (widget->mHash != 0) continue;
        // A parent link is written as a layout hash, so no two widgets may share one.
        auto taken = [&](uint32_t h) {
            // Zero stands for no hash, so it counts as taken; a value that wraps round to 0 moves
            // on to 1.
            if (h == 0) return true;
            for (const tHudBase* other : widgets) {
                if (other != widget && other->mHash == h) return true;
            }
            return false;
        };
        // Stamp 23830000 and id 12 give 23830012, or 23830013 when another widget holds that.
        // Hashes given earlier in this loop are seen too.
        uint32_t hash = stamp + widget->getId();
        while (taken(hash)) ++hash;
        widget->mHash = hash;
    }
}

std::string cHudGroup::buildLayoutText() {
    const std::vector<tHudBase*> widgets = copyWidgets();
    if (widgets.empty()) return {};
    // Done before any widget is written, so a child can name its parent's hash even when the
    // parent comes later.
    assignLayoutHashes(layoutHashStamp(platform::getLocalTime()));

    std::string text = "{\n\t\"Huds\":[\n";
    std::vector<std::string> textures;
    for (tHudBase* widget : widgets) {
        tHudBase::JSON_WRITE_STATE_T state;
        state.mpText = &text;
        state.mDepth = 2;
        state.mpTexturePaths = &textures;
        widget->writeJsonCommon(state);
    }
    // Drops the comma after the last widget, which sits just before the final newline: "},\n"
    // becomes "}\n".
    if (text.size() >= 2 && text[text.size() - 2] == ',') text.erase(text.size() - 2, 1);
    text += "\t],\n";
    // std::unique removes only neighbouring duplicates, so the paths are sorted first.
    std::sort(textures.begin(), textures.end());
    textures.erase(std::unique(textures.begin(), textures.end()), textures.end());
    if (!textures.empty()) {
        text += "\t\"Texture\":[\n";
        for (size_t i = 0; i < textures.size(); ++i) {
            text += "\t\t\"" + jsonEscape(textures[i]) + "\"";
            text += i + 1 < textures.size() ? ",\n" : "\n";
        }
        text += "\t],\n";
    }
    // A fixed last member without a comma, so the arrays above can always end in one.
    text += "\"_e\":0\n}\n";
    return text;
}

bool cHudGroup::save(const char* path) {
    // Checked before the write, so an empty group cannot overwrite a file.
    if (getWidgetCount() == 0) {
        VX_WARNING("cHudGroup::save: Array empty");
        return false;
    }
    const std::string target = path ? path : "";
    // Hashes handed out here stay on the widgets even when the write fails.
    const std::string text = buildLayoutText();
    if (!sFile::write(target, text.data(), static_cast<uint32_t>(text.size()))) return false;
    VX_LOG("cHudGroup::save: %s %dbyte", target.c_str(), static_cast<int>(text.size()));
    if (sPrint* print = sPrint::get()) {
        print->printColor(0xFF00FF00u, "cHudGroup::save: %s %dbyte", target.c_str(),
                          static_cast<int>(text.size()));
    }
    // The group takes the new path only after a successful write.
    mLayoutPath = target;
    mPathHash = hashString(mLayoutPath);
    return true;
}

}  // namespace Vx
