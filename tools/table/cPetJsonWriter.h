#pragma once
#include <string>
#include <vector>

namespace yoha::tools {

// Writes the village pets' spot table ("Param/Game/Schedule/Pet.json"): a member "-" with
// one object per pet, in pet order. Texts left empty are left out of the file.
class cPetJsonWriter {
public:
    struct SPOT_T {
        std::string mFlag = "-";
        std::string mSeason;   // "O" per allowed season, e.g. "OXXX"
        std::string mWeather;  // the same per weather
        std::string mBg;
        std::string mTranslate = "0,0,0,0";  // x, y, z, angle
        std::string mAnmNo = "Idle";
    };
    struct PET_T {
        std::string mName;
        int mColorVariation = 0;
        std::vector<SPOT_T> mDay;
        std::vector<SPOT_T> mNight;
    };

    cPetJsonWriter& addPet(PET_T pet);
    std::string write() const;

    // The ten pets of a village: dogs "Inu" and cats "Neko" in colours 0-4, each with two day
    // spots on "Home" (the second only in fine weather) and one night spot on "Home_Ima".
    static cPetJsonWriter village();

private:
    std::vector<PET_T> mPets;
};

}  // namespace yoha::tools
