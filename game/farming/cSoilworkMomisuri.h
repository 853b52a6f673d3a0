#pragma once
#include <cstdint>
#include <string>

#include "farming/iSoilwork.h"

// Hulling and polishing: the heroine polishes the grain at her spot by strokes of the pestle
// and mortar or of the treadle mortar, or the water wheel polishes it with the clock over
// twelve game hours. The polish grade (0 paddy rice, 1 brown, 2-10 partly polished, 11 white)
// decides the year's grain; the evaluation rates the grade, the cold and the time of day,
// spreads the season's gains by its style and ends the rice year.
class cSoilworkMomisuri : public iSoilworkPlayer {
public:
    static constexpr uint8_t kToolKineUsu = 9;
    static constexpr uint8_t kToolKaraUsu = 10;
    static constexpr uint8_t kToolSuisha = 11;
    static constexpr float kMaxPolish = 11.0f;
    // The water wheel polishes fully in this many game hours.
    static constexpr float kWaterWheelHours = 12.0f;
    static constexpr uint8_t kCrackedGrainState = 8;

    using iSoilworkPlayer::iSoilworkPlayer;

    uint8_t getType() const override { return TYPE_MOMISURI; }
    // The deadline, or the polish reached 11 (by the pestle and mortar: "KineusuHakumai").
    bool isFinished() override;
    void evaluate() override;
    // The grade reached and the work's middle into the result.
    void onDeadline() override;
    // The shared lines and the grade.
    void debugPrint() const override;
    // None with the water wheel, else 8.
    float getWorkHours() const override { return mTool == kToolSuisha ? 0.0f : 8.0f; }
    uint8_t getDeadlineIndex() const override { return 2; }

    // With the water wheel, 11 x the share of twelve hours passed since it started (0 until a
    // script starts it); else the strokes' polish.
    float getPolish() const;
    // The water wheel starts now.
    void startWaterWheel();
    // "<Momisuri_SeimaiBuai> : <Momisuri_SeimaiBuai_ + grade name>" in the current language.
    std::string makePolishText() const;
    // The game hour in the middle of the work: with the water wheel between its begin hour and
    // now, else half the work hours after the begin hour.
    float getWorkMidpoint() const;
    // The name of a whole grade 0-11 (past 11: that of 11).
    static const char* getGradeName(float polish);

    // The polish the strokes reached, 0 to 11.
    float mPolish = 0.0f;
};
