#pragma once

class tBg;

// An ambient sound source of a stage. The kinds come with their Parts; the stage drops an
// emitter that says it is out of season and updates the others.
class iBgSoundEmitter {
public:
    virtual ~iBgSoundEmitter() = default;
    virtual bool isOutOfSeason() const { return false; }
    virtual void update(tBg& stage) { (void)stage; }
};
