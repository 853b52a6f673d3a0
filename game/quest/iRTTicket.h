#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/Vector.h"
#include "quest/iRTTicketMessage.h"

class iDatabase;
class tCharacter;

// One row of a travel table: an objective of one kind with its weight in the travel's
// points, the points of its background after which its text is shown, its condition bits
// and, optionally, its own text in the six languages. The row classes below add what their
// kind reads from the target and condition cells; each also names the message its kind
// receives (cMessage).
class iRTTicket {
public:
    static constexpr uint8_t kLanguageCount = 6;
    static constexpr uint8_t kNoType = 255;

    virtual ~iRTTicket() = default;
    virtual uint8_t getKind() const = 0;

    // The row object of a table row, by its kind text (column 1); null for another text.
    // cells[0] is the background name.
    static std::unique_ptr<iRTTicket> create(const std::vector<std::string>& cells);
    // The kind of a kind text, or kNoType.
    static uint8_t kindOfText(const std::string& text);

    // The row's own text in a language, or null.
    const std::string* getText(uint8_t language) const;

    uint8_t mFlags = 0;
    uint8_t mPoints = 0;
    uint8_t mRevealPoints = 0;
    std::unique_ptr<std::array<std::string, kLanguageCount>> mpTexts;

protected:
    // The kind's own target (column 3) and condition words (column 6).
    virtual void read(const std::string& target, const std::vector<std::string>& words) = 0;
};

class cRTTicketReach : public iRTTicket {
public:
    enum TYPE : uint8_t { TYPE_POINT = 0, TYPE_HEIGHT = 1, TYPE_THROUGH = 2, TYPE_MASTERY = 3 };
    enum FLAG : uint8_t { FLAG_DAY = 1 << 0, FLAG_NIGHT = 1 << 1 };
    class cMessage : public iRTTicketMessage {
    public:
        explicit cMessage(const Vx::Vec3& position) : iRTTicketMessage(KIND_REACH), mPosition(position) {}
        Vx::Vec3 mPosition;
    };
    uint8_t getKind() const override { return iRTTicketMessage::KIND_REACH; }
    // Any coordinate not finite: the row has no position.
    bool hasPosition() const;

    uint8_t mType = kNoType;
    Vx::Vec3 mPosition{0.0f, 0.0f, 0.0f};
    int32_t mTimeLimit = -1;  // frames

protected:
    void read(const std::string& target, const std::vector<std::string>& words) override;
};

class cRTTicketAction : public iRTTicket {
public:
    enum TYPE : uint8_t {
        TYPE_PARRY = 0,
        TYPE_SHOT_REFLECT = 1,
        TYPE_FINISH_CRASH = 2,
        TYPE_SUPPON_UPSIDE = 3
    };
    class cMessage : public iRTTicketMessage {
    public:
        cMessage(uint8_t type, int32_t amount)
            : iRTTicketMessage(KIND_ACTION), mType(type), mAmount(amount) {}
        uint8_t mType;
        int32_t mAmount;
    };
    uint8_t getKind() const override { return iRTTicketMessage::KIND_ACTION; }

    uint8_t mType = kNoType;
    int32_t mCount = 0;

protected:
    void read(const std::string& target, const std::vector<std::string>& words) override;
};

// The three enemy rows share their target and conditions.
class iRTTicketEnemy : public iRTTicket {
public:
    enum FLAG : uint8_t {
        FLAG_BOSS = 1 << 0,
        FLAG_DAY = 1 << 1,
        FLAG_NIGHT = 1 << 2,
        FLAG_BG_DAMAGE = 1 << 3
    };

    int32_t mCount = 0;
    uint32_t mCharacterHash = 0;  // 0: any character
    uint8_t mNameNumber = 0;
    uint8_t mGenus = kNoType;
    uint8_t mAttribute = kNoType;
    int32_t mTimeLimit = -1;  // frames

protected:
    void read(const std::string& target, const std::vector<std::string>& words) override;
};

class cRTTicketEnemyDestroy : public iRTTicketEnemy {
public:
    class cMessage : public iRTTicketMessage {
    public:
        explicit cMessage(tCharacter* enemy) : iRTTicketMessage(KIND_ENEMY_DESTROY), mpEnemy(enemy) {}
        tCharacter* mpEnemy;
    };
    uint8_t getKind() const override { return iRTTicketMessage::KIND_ENEMY_DESTROY; }
};

class cRTTicketEnemyDamage : public iRTTicketEnemy {
public:
    class cMessage : public iRTTicketMessage {
    public:
        cMessage(tCharacter* enemy, int32_t damage)
            : iRTTicketMessage(KIND_ENEMY_DAMAGE), mpEnemy(enemy), mDamage(damage) {}
        tCharacter* mpEnemy;
        int32_t mDamage;
    };
    uint8_t getKind() const override { return iRTTicketMessage::KIND_ENEMY_DAMAGE; }
};

class cRTTicketEnemyDebuff : public iRTTicketEnemy {
public:
    class cMessage : public iRTTicketMessage {
    public:
        cMessage(tCharacter* enemy, const void* debuff)
            : iRTTicketMessage(KIND_ENEMY_DEBUFF), mpEnemy(enemy), mpDebuff(debuff) {}
        tCharacter* mpEnemy;
        const void* mpDebuff;
    };
    uint8_t getKind() const override { return iRTTicketMessage::KIND_ENEMY_DEBUFF; }
};

class cRTTicketGetItem : public iRTTicket {
public:
    enum FLAG : uint8_t {
        FLAG_SPRING = 1 << 0,
        FLAG_SUMMER = 1 << 1,
        FLAG_AUTUMN = 1 << 2,
        FLAG_WINTER = 1 << 3,
        FLAG_DAY1 = 1 << 4,
        FLAG_TEXT_TREASURE = 1 << 5,
    };
    class cMessage : public iRTTicketMessage {
    public:
        cMessage(const iDatabase* item, uint16_t count)
            : iRTTicketMessage(KIND_GET_ITEM), mpItem(item), mCount(count) {}
        const iDatabase* mpItem;
        uint16_t mCount;
    };
    uint8_t getKind() const override { return iRTTicketMessage::KIND_GET_ITEM; }

    uint8_t mCategory = kNoType;
    uint32_t mCode = 0;
    int32_t mCount = 0;

protected:
    void read(const std::string& target, const std::vector<std::string>& words) override;
};

class cRTTicketGetKohaku : public iRTTicket {
public:
    enum FLAG : uint8_t { FLAG_DAY1 = 1 << 0 };
    class cMessage : public iRTTicketMessage {
    public:
        explicit cMessage(int32_t amount) : iRTTicketMessage(KIND_GET_KOHAKU), mAmount(amount) {}
        int32_t mAmount;
    };
    uint8_t getKind() const override { return iRTTicketMessage::KIND_GET_KOHAKU; }

    int32_t mAmount = 0;

protected:
    void read(const std::string& target, const std::vector<std::string>& words) override;
};

class cRTTicketBgGimmick : public iRTTicket {
public:
    enum TYPE : uint8_t {
        TYPE_COLLECTING = 0,
        TYPE_ORNAMENT_CRASH = 1,
        TYPE_KEKKAI_CRASH = 2,
        TYPE_KINOKO_BOUND = 3
    };
    class cMessage : public iRTTicketMessage {
    public:
        cMessage(uint8_t type, int32_t amount)
            : iRTTicketMessage(KIND_BG_GIMMICK), mType(type), mAmount(amount) {}
        uint8_t mType;
        int32_t mAmount;
    };
    uint8_t getKind() const override { return iRTTicketMessage::KIND_BG_GIMMICK; }

    uint8_t mType = kNoType;
    int32_t mCount = 0;

protected:
    void read(const std::string& target, const std::vector<std::string>& words) override;
};

class cRTTicketMinePoint : public iRTTicket {
public:
    enum TYPE : uint8_t { TYPE_MINE = 0, TYPE_GATHER = 1 };
    class cMessage : public iRTTicketMessage {
    public:
        cMessage(uint8_t type, uint8_t index)
            : iRTTicketMessage(KIND_MINE_POINT), mType(type), mIndex(index) {}
        uint8_t mType;
        uint8_t mIndex;
    };
    uint8_t getKind() const override { return iRTTicketMessage::KIND_MINE_POINT; }

    uint8_t mType = kNoType;
    uint8_t mCount = 0;  // distinct points

protected:
    void read(const std::string& target, const std::vector<std::string>& words) override;
};

class cRTTicketEventFlag : public iRTTicket {
public:
    class cMessage : public iRTTicketMessage {
    public:
        explicit cMessage(uint32_t flagHash) : iRTTicketMessage(KIND_EVENT_FLAG), mFlagHash(flagHash) {}
        uint32_t mFlagHash;
    };
    uint8_t getKind() const override { return iRTTicketMessage::KIND_EVENT_FLAG; }

    uint32_t mFlagHash = 0;

protected:
    void read(const std::string& target, const std::vector<std::string>& words) override;
};

class cRTTicketPlayerEnchant : public iRTTicket {
public:
    // The heroine's enchants were rebuilt, or a travel began from the world map.
    class cMessage : public iRTTicketMessage {
    public:
        cMessage() : iRTTicketMessage(KIND_PLAYER_ENCHANT) {}
    };
    uint8_t getKind() const override { return iRTTicketMessage::KIND_PLAYER_ENCHANT; }

    std::vector<uint32_t> mEnchants;

protected:
    void read(const std::string& target, const std::vector<std::string>& words) override;
};
