#pragma once
#include <cstdint>
#include <string>

namespace platform {

// The player's statistics and achievements as the storefront client keeps them for the
// signed-in user. Each call answers whether the client took it.
class StoreUserStats {
public:
    virtual ~StoreUserStats() = default;

    // Fills value with the user's stored value of the statistic when the client has one;
    // value is left as passed otherwise.
    virtual bool GetStat(const char* name, int32_t& value) = 0;
    virtual bool GetStat(const char* name, float& value) = 0;
    // Fills unlocked with whether the client has the achievement unlocked.
    virtual bool GetAchievement(const char* name, bool& unlocked) = 0;
    virtual bool SetStat(const char* name, int32_t value) = 0;
    virtual bool SetStat(const char* name, float value) = 0;
    virtual bool SetAchievement(const char* name) = 0;
    // Sends the changed statistics and achievements to the client's servers.
    virtual bool StoreStats() = 0;
};

// The storefront client the game may have been started from. No such client exists on
// this system: none is installed, so starting fails and the game runs without it. Tests
// install their own.
class StoreClient {
public:
    virtual ~StoreClient() = default;

    // Connects to the running client; false when it is not running or refuses.
    virtual bool start() = 0;
    // The game language the user chose in the client ("english", "japanese", ...).
    virtual std::string getGameLanguage() = 0;
    // The user's statistics; only asked for after a successful start.
    virtual StoreUserStats* getUserStats() = 0;
};

// The installed client, or null.
StoreClient* getStoreClient();
// Installs a client (not owned; null removes it). Done before the platform connection is
// made, which starts it once.
void setStoreClient(StoreClient* client);
// Starts the installed client: false when none is installed or its start fails.
bool startStoreClient();

}  // namespace platform
