#pragma once
#include <array>
#include <map>
#include <string>
#include <vector>

namespace yoha::tools {

// Writes the dinner table's placement file ("Param/Game/Dinner.json"): an object keyed by
// diner name, each value an array whose first element holds "Chopsticks", "Dishes" and
// "Deploys". Angles are written in degrees, as the file keeps them.
class cDinnerJsonWriter {
public:
    struct ATTACH_T {
        std::string mSrcName;
        std::string mDstName;
        std::array<float, 3> mTranslate{0.0f, 0.0f, 0.0f};
        std::array<float, 3> mRotate{0.0f, 0.0f, 0.0f};  // degrees
    };
    struct DEPLOY_T {
        std::array<float, 3> mTranslate{0.0f, 0.0f, 0.0f};
        float mRotate = 0.0f;  // degrees
    };
    struct DINER_T {
        std::string mChopsticksPath;
        std::vector<ATTACH_T> mAttaches;
        std::vector<std::string> mDishes;  // by tableware kind
        std::vector<DEPLOY_T> mDeploys;
    };

    cDinnerJsonWriter& addDiner(const std::string& name, DINER_T diner);
    std::string write() const;

    // The six diners, each with chopsticks "Model/Dinner/Hashi.zkmdl" held by "R_Hand", the
    // five tableware models "Model/Dinner/<Kind>.zkmdl" and six deploys in a row in front of
    // the diner, turned by 10 degrees each.
    static cDinnerJsonWriter table();

private:
    std::map<std::string, DINER_T> mDiners;
};

}  // namespace yoha::tools
