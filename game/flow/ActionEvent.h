#pragma once

// Whether the in-game process runs an event (a cut-scene or a talk) now. The event runner sets
// it while an event has the stage; readers that change what they show during events ask it
// (the heroine's oil ball rests beside her head then).
bool action_hasCurrentEvent();
// The running event, or null when play goes on.
void action_setCurrentEvent(const void* event);
