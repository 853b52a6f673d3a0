/*
 * Checks how the Steam connection starts and which text language it reports, with a fake client in
 * place of the real one. Each test installs its fake before it builds the connection through
 * start(), because the constructor already prints the outcome. Without a working client the
 * language is 255.
 */
#include "system/sDrmSteam.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/FakeStoreClient.h"

namespace yoha::test::drm {
namespace {

// The connection as start-up makes it, with its start line (line breaks dropped).
std::string start(std::unique_ptr<Vx::sDrmSteam>& drm) {
    // The old connection goes before the capture begins, so the two do not overlap and only the
    // new one's output is returned.
    drm.reset();
    testing::internal::CaptureStdout();
    drm = std::make_unique<Vx::sDrmSteam>();
    std::string line = testing::internal::GetCapturedStdout();
    while (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

TEST(sDrmSteam, WithoutAClientTheStartFailsAndNoLanguageIsKnown) {
    std::unique_ptr<Vx::sDrmSteam> drm;
    EXPECT_EQ(start(drm), "SteamAPI_Init: Failure");
    EXPECT_FALSE(drm->isInitialized());
    EXPECT_EQ(drm->getLanguage(), 255);

    FakeStoreClient client;
    client.mbStarts = false;
    // A language is set so that 255 can come only from the refused start.
    client.mLanguage = "japanese";
    ScopedStoreClient installed(client);
    EXPECT_EQ(start(drm), "SteamAPI_Init: Failure") << "a client that refuses";
    EXPECT_EQ(drm->getLanguage(), 255);
}

TEST(sDrmSteam, ClientLanguageNamesGiveTextLanguages) {
    FakeStoreClient client;
    ScopedStoreClient installed(client);
    std::unique_ptr<Vx::sDrmSteam> drm;
    EXPECT_EQ(start(drm), "SteamAPI_Init: Success");
    EXPECT_TRUE(drm->isInitialized());
    const struct {
        const char* mName;
        uint8_t mLanguage;
    } cases[] = {
        {"japanese", 0}, {"english", 1}, {"tchinese", 2}, {"schinese", 3}, {"koreana", 4},
        {"latam", 5},    {"spanish", 1}, {"german", 1},   {"", 1},         {"Japanese", 1},
    };
    for (const auto& c : cases) {
        // The name changes on a live connection, so getLanguage() has to ask the client at each
        // call.
        client.mLanguage = c.mName;
        EXPECT_EQ(drm->getLanguage(), c.mLanguage) << '"' << c.mName << '"';
    }
}

}  // namespace
}  // namespace yoha::test::drm
