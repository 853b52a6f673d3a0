/*
 * Stands in for the store in tests and lets them inspect what the program asked of it. A test
 * fills the public fields, installs the object through the scoped helper and runs the code under
 * test. It then reads the maps for the final state and mCalls for the order of requests. Nothing
 * here clears mCalls, so a test that wants a fresh record must do so itself.
 */
#pragma once
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/StoreClient.h"

namespace yoha::test {

// A storefront client that starts, answers a game language and keeps the user's statistics
// and achievements in maps; every user-statistics call is recorded as a line
// ("GetStat Name", "SetStat Name=5", "SetAchievement Name", "StoreStats", ...).
class FakeStoreClient : public platform::StoreClient, public platform::StoreUserStats {
public:
    bool start() override { return mbStarts; }
    std::string getGameLanguage() override { return mLanguage; }
    // The client serves as its own statistics object, so the pointer lasts as long as the client
    // does. It is returned even when mbStarts is false.
    platform::StoreUserStats* getUserStats() override { return this; }

    bool GetStat(const char* name, int32_t& value) override {
        // Recorded before the lookup, so a request for an unknown name leaves a line too. In that
        // case value is left untouched.
        mCalls.push_back(std::string("GetStat ") + name);
        const auto it = mIntStats.find(name);
        if (it == mIntStats.end()) return false;
        value = it->second;
        return true;
    }
    bool GetStat(const char* name, float& value) override {
        mCalls.push_back(std::string("GetStat ") + name);
        // Float and integer statistics live in separate maps: a name set as an integer is not
        // found here.
        const auto it = mFloatStats.find(name);
        if (it == mFloatStats.end()) return false;
        value = it->second;
        return true;
    }
    bool GetAchievement(const char* name, bool& unlocked) override {
        mCalls.push_back(std::string("GetAchievement ") + name);
        // An unknown name is reported as locked, not as a failure.
        unlocked = mAchievements.count(name) != 0;
        return true;
    }
    bool SetStat(const char* name, int32_t value) override {
        mCalls.push_back(std::string("SetStat ") + name + "=" + std::to_string(value));
        mIntStats[name] = value;
        return true;
    }
    bool SetStat(const char* name, float value) override {
        char text[64];
        // %g keeps six significant digits and drops trailing zeros: 2.5 is recorded as "2.5", and
        // 5.0 as "5", just like the integer 5.
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
        mCalls.push_back(std::string("SetStat ") + name + "=" + text);
        mFloatStats[name] = value;
        return true;
    }
    bool SetAchievement(const char* name) override {
        mCalls.push_back(std::string("SetAchievement ") + name);
        // Unlocking twice keeps one entry in the set but adds two lines to mCalls.
        mAchievements.insert(name);
        return true;
    }
    bool StoreStats() override {
        // The setters have already updated the maps, so there is nothing to write out; the line
        // lets tests check that a store was requested.
        mCalls.push_back("StoreStats");
        return true;
    }

    bool mbStarts = true;
    std::string mLanguage = "english";
    std::map<std::string, int32_t> mIntStats;
    std::map<std::string, float> mFloatStats;
    std::set<std::string> mAchievements;
    std::vector<std::string> mCalls;
};

// Installs the client for the scope's life.
class ScopedStoreClient {
public:
    // The client is passed by address, so it must outlive this scope.
    explicit ScopedStoreClient(platform::StoreClient& client) { platform::setStoreClient(&client); }
    // Resets to no client instead of restoring an earlier one, so after a nested scope ends the
    // outer client is no longer installed.
    ~ScopedStoreClient() { platform::setStoreClient(nullptr); }
    // A copy's destructor would uninstall the client while the first scope is still running.
    ScopedStoreClient(const ScopedStoreClient&) = delete;
    ScopedStoreClient& operator=(const ScopedStoreClient&) = delete;
};

}  // namespace yoha::test
