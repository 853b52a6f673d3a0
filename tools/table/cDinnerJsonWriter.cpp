/*
 * Builds a JSON tree from the stored diners and serialises it, indented, as one string. addDiner
 * fills a map keyed by name, which write() walks in sorted name order without changing it; table()
 * goes through addDiner as well and returns a filled writer. Inner arrays and objects are finished
 * first, then moved into their parents.
 */
#include "cDinnerJsonWriter.h"

#include <utility>

#include <picojson.h>

namespace yoha::tools {

namespace {

picojson::value numbers(const std::array<float, 3>& values) {
    picojson::array array;
    for (float v : values) array.emplace_back(static_cast<double>(v));
    return picojson::value(std::move(array));
}

}  // namespace

cDinnerJsonWriter& cDinnerJsonWriter::addDiner(const std::string& name, DINER_T diner) {
    // Adding a name twice replaces the earlier diner instead of merging the two.
    mDiners[name] = std::move(diner);
    return *this;
}

std::string cDinnerJsonWriter::write() const {
    picojson::object root;
    for (const auto& [name, diner] : mDiners) {
        picojson::object element;
        picojson::object chopsticks;
        chopsticks["mModelPath"] = picojson::value(diner.mChopsticksPath);
        picojson::array attaches;
        for (const ATTACH_T& attach : diner.mAttaches) {
            picojson::object object;
            object["mSrcName"] = picojson::value(attach.mSrcName);
            object["mDstName"] = picojson::value(attach.mDstName);
            object["mTranslate"] = numbers(attach.mTranslate);
            object["mRotate"] = numbers(attach.mRotate);
            attaches.emplace_back(std::move(object));
        }
        // Has to come before chopsticks is moved into its one-element array below. A diner without
        // attaches still gets the key, with an empty array.
        chopsticks["Attaches"] = picojson::value(std::move(attaches));
        element["Chopsticks"] = picojson::value(picojson::array{picojson::value(std::move(chopsticks))});
        picojson::array dishes;
        for (const std::string& dish : diner.mDishes) dishes.emplace_back(dish);
        element["Dishes"] = picojson::value(std::move(dishes));
        picojson::array deploys;
        for (const DEPLOY_T& deploy : diner.mDeploys) {
            picojson::object object;
            object["mTranslate"] = numbers(deploy.mTranslate);
            object["mRotate"] = picojson::value(static_cast<double>(deploy.mRotate));
            deploys.emplace_back(std::move(object));
        }
        element["Deploys"] = picojson::value(std::move(deploys));
        root[name] = picojson::value(picojson::array{picojson::value(std::move(element))});
    }
    return picojson::value(std::move(root)).serialize(true);
}

cDinnerJsonWriter cDinnerJsonWriter::table() {
    static const char* const kDiners[] = {"Yorune", "Yohamon", "Dudavi", "Duvad", "Dud", "Diveriv"};
    static const char* const kKinds[] = {"Chawan", "Donburi", "Owan", "Sara", "Yunomi"};
    cDinnerJsonWriter writer;
    for (const char* name : kDiners) {
        DINER_T diner;
        diner.mChopsticksPath = "Model/Dinner/Hashi.zkmdl";
        diner.mAttaches = {{"Hashi_A", "R_Hand", {1.0f, 0.0f, 0.0f}, {0.0f, 90.0f, 0.0f}},
                           {"Hashi_B", "R_Hand", {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}};
        // The order of kKinds becomes the order of mDishes, and the file lists dishes by position
        // with no kind key: the first is Model/Dinner/Chawan.zkmdl.
        for (const char* kind : kKinds)
            diner.mDishes.push_back(std::string("Model/Dinner/") + kind + ".zkmdl");
        // The first coordinate and the angle both go from 0 to 50; k = 3 gives {30, 0, 30} turned
        // by 30 degrees.
        for (int k = 0; k < 6; ++k)
            diner.mDeploys.push_back(
                {{10.0f * static_cast<float>(k), 0.0f, 30.0f}, 10.0f * static_cast<float>(k)});
        writer.addDiner(name, std::move(diner));
    }
    return writer;
}

}  // namespace yoha::tools
