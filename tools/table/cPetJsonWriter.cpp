/*
 * Turns a list of pets with day and night spots into indented JSON text. addPet appends in call
 * order, write() converts each pet and leaves both spot lists to spots(), and village() fills a
 * writer through addPet. Pets sit in an array and not under their names, so several may share one.
 */
#include "cPetJsonWriter.h"

#include <utility>

#include <picojson.h>

namespace yoha::tools {

namespace {

picojson::value spots(const std::vector<cPetJsonWriter::SPOT_T>& list) {
    picojson::array array;
    for (const cPetJsonWriter::SPOT_T& spot : list) {
        picojson::object object;
        const auto text = [&object](const char* key, const std::string& value) {
            // A skipped key is absent, not an empty string. mFlag and mAnmNo have non-empty
            // defaults, so they are written unless the caller clears them.
            if (!value.empty()) object[key] = picojson::value(value);
        };
        text("Flag", spot.mFlag);
        text("Season", spot.mSeason);
        text("Weather", spot.mWeather);
        text("mBg", spot.mBg);
        text("Translate", spot.mTranslate);
        text("AnmNo", spot.mAnmNo);
        array.emplace_back(std::move(object));
    }
    return picojson::value(std::move(array));
}

}  // namespace

cPetJsonWriter& cPetJsonWriter::addPet(PET_T pet) {
    mPets.push_back(std::move(pet));
    return *this;
}

std::string cPetJsonWriter::write() const {
    picojson::array pets;
    for (const PET_T& pet : mPets) {
        picojson::object object;
        object["mName"] = picojson::value(pet.mName);
        object["mColorVariation"] = picojson::value(static_cast<double>(pet.mColorVariation));
        object["Day"] = spots(pet.mDay);
        object["Night"] = spots(pet.mNight);
        pets.emplace_back(std::move(object));
    }
    picojson::object root;
    root["-"] = picojson::value(std::move(pets));
    return picojson::value(std::move(root)).serialize(true);
}

cPetJsonWriter cPetJsonWriter::village() {
    cPetJsonWriter writer;
    for (int i = 0; i < 10; ++i) {
        PET_T pet;
        pet.mName = i < 5 ? "Inu" : "Neko";
        // Colours restart at the sixth pet: i = 7 is a Neko of colour 2, with spots at x = 700.
        pet.mColorVariation = i % 5;
        const std::string x = std::to_string(100 * i);
        pet.mDay.push_back({"-", "OOOO", "", "Home", x + ",0,50,90", "Sit"});
        pet.mDay.push_back({"-", "", "OO", "Home", x + ",0,-50,180", "Idle"});
        pet.mNight.push_back({"-", "", "", "Home_Ima", x + ",0,0,0", "Sleep"});
        writer.addPet(std::move(pet));
    }
    return writer;
}

}  // namespace yoha::tools
