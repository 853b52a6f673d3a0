#pragma once
#include <typeinfo>

namespace Vx {

// A test hook: every manager reports its construction and destruction here, so that a
// test can check the order in which the application makes and deletes them. Nothing is
// recorded unless a recorder is installed, and release builds compile the reports out.
//
// The recorder receives the class name ("Vx::sTimer", "sAudio") and whether the object
// was created (true) or destroyed (false). It runs on the thread that made or deleted
// the object; install it only while no other thread makes managers.
using LifeRecorder = void (*)(const char* name, bool created);

void setLifeRecorder(LifeRecorder recorder);
void recordLife(const char* name, bool created);
void recordLife(const std::type_info& type, bool created);

}  // namespace Vx

#ifdef NDEBUG
#define VX_RECORD_LIFE(what, created) ((void)0)
#else
#define VX_RECORD_LIFE(what, created) ::Vx::recordLife(what, created)
#endif
