#include "system/sMainWindows.h"

#include <unistd.h>

#include "device/debugPrint.h"
#include "platform/InstanceLock.h"
#include "platform/Locale.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

namespace Vx {

namespace {

struct LOCALE_LANGUAGE_T {
    uint32_t mLocaleId;
    uint8_t mLanguage;
};

// Tried in order; the last row takes any other locale.
constexpr LOCALE_LANGUAGE_T kLocaleLanguages[] = {
    {platform::kLocaleJapanese, 0},        {platform::kLocaleEnglishUS, 1},
    {platform::kLocaleEnglishCanada, 1},   {platform::kLocaleChinesePRC, 3},
    {platform::kLocaleChineseHongKong, 2}, {platform::kLocaleChineseTaiwan, 2},
    {platform::kLocaleKorean, 4},          {0, 1},
};

constexpr const char* kMultipleInstanceMessages[] = {
    "複数起動はできません。",
    "Cannot have multiple instances open at once.",
    "無法同時啟動多個遊戲",
    "无法同时启动多个游戏",
    "게임을 여러 개 기동할 수는 없습니다.",
    "No se pueden tener varias instancias abiertas a la vez.",
};

}  // namespace

sMainWindows::sMainWindows() {
    mExecutablePath = platform::getExecutablePath();
    mExecutableFolder = platform::getExecutableFolder();
    if (!mExecutableFolder.empty() && chdir(mExecutableFolder.c_str()) != 0) {
        Zarnik::debugPrint("sMainWindows: cannot enter the program's folder %s", mExecutableFolder.c_str());
    }
}

sMainWindows::~sMainWindows() = default;

bool sMainWindows::init(const char* appName) {
    sMain::init(appName);
    mInstanceLock = std::make_unique<platform::InstanceLock>(mAppName);
    switch (mInstanceLock->acquire()) {
        case platform::InstanceLock::Status::Acquired:
            break;
        case platform::InstanceLock::Status::HeldByOther: {
            const uint8_t language = getLanguageOfLocale(platform::getUserLocaleId());
            platform::showMessageBox(mAppName, getMultipleInstanceMessage(language));
            mInstanceLock.reset();
            mbRunning = false;
            return false;
        }
        case platform::InstanceLock::Status::Failed:
            // Without a lock file the check cannot be made; running beats refusing to start.
            Zarnik::debugPrint("sMainWindows::init: no instance lock at %s; starting unchecked",
                               mInstanceLock->getPath().c_str());
            break;
    }
    return true;
}

uint8_t sMainWindows::getLanguageOfLocale(uint32_t localeId) {
    for (const LOCALE_LANGUAGE_T& row : kLocaleLanguages) {
        if (row.mLocaleId == localeId || row.mLocaleId == 0) return row.mLanguage;
    }
    return 1;
}

const char* sMainWindows::getMultipleInstanceMessage(uint8_t language) {
    constexpr uint8_t count = sizeof(kMultipleInstanceMessages) / sizeof(kMultipleInstanceMessages[0]);
    return kMultipleInstanceMessages[language < count ? language : 1];
}

}  // namespace Vx
