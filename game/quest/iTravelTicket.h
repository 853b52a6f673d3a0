#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quest/iRTTicket.h"

class tCharacter;

// A live ticket of a travel: the progress on one row of its table. It takes the ticket
// messages of its kind while incomplete, is completed once (a message-log report follows),
// and saves its progress as a short text: "1" or "0", then ":"-separated counts for the
// kinds that count.
class iTravelTicket {
public:
    // A ticket of no row carries no points and no text of its own.
    iTravelTicket() = default;
    explicit iTravelTicket(const iRTTicket& row) : mpRow(&row) {}
    virtual ~iTravelTicket() = default;
    iTravelTicket(const iTravelTicket&) = delete;
    iTravelTicket& operator=(const iTravelTicket&) = delete;

    // The live ticket of a row's kind.
    static std::unique_ptr<iTravelTicket> create(const iRTTicket& row);

    virtual uint8_t getKind() const = 0;
    // Incomplete, with every count cleared.
    virtual void reset() { mComplete = 0; }
    // Called only while incomplete.
    virtual void receive(const iRTTicketMessage& message) { (void)message; }
    virtual std::string makeTextBody() const;
    virtual std::string makeProgressText() const { return {}; }
    virtual std::string makeSaveText() const { return mComplete ? "1" : "0"; }
    // The parts of a save text split at ':'; the completion flag is the caller's.
    virtual void loadSaveText(const std::vector<std::string>& parts) { (void)parts; }

    // The message-log report of a completed ticket.
    void onComplete() const;
    // The body with its first "~Ex~" replaced by " (" + the conditions joined by ", " + ")",
    // or by nothing when there are none.
    static std::string replaceEx(std::string body, const std::vector<std::string>& conditions);
    uint8_t getPoints() const { return mpRow ? mpRow->mPoints : 0; }
    // Only for tickets built on a row: every ticket class of a kind is.
    const iRTTicket& getRow() const { return *mpRow; }
    bool hasRow() const { return mpRow != nullptr; }

    uint8_t mComplete = 0;

    // Marks the ticket done and posts its report (callers test mComplete first).
    void complete() {
        mComplete = 1;
        onComplete();
    }

protected:
    // The row's own text in the current language, or null: it stands for the whole body.
    const std::string* ownText() const;

private:
    const iRTTicket* mpRow = nullptr;  // the table's, not owned
};

class cTravelTicketReach : public iTravelTicket {
public:
    using iTravelTicket::iTravelTicket;
    uint8_t getKind() const override { return iRTTicketMessage::KIND_REACH; }
    void receive(const iRTTicketMessage& message) override;
    std::string makeTextBody() const override;
    // Completed without a message (the player passed through, or a script said so).
    void completeNow() { complete(); }
};

class cTravelTicketAction : public iTravelTicket {
public:
    using iTravelTicket::iTravelTicket;
    uint8_t getKind() const override { return iRTTicketMessage::KIND_ACTION; }
    void reset() override;
    void receive(const iRTTicketMessage& message) override;
    std::string makeTextBody() const override;
    std::string makeProgressText() const override;
    std::string makeSaveText() const override;
    void loadSaveText(const std::vector<std::string>& parts) override;

    int32_t mCount = 0;
};

// The three enemy tickets share which enemies they take and how their text names them.
class iTravelTicketEnemy : public iTravelTicket {
public:
    using iTravelTicket::iTravelTicket;

    // Whether a character meets every condition of the row; none for no character.
    bool matches(const tCharacter* enemy) const;
    // The body of a kind's text with "~Character~" and the conditions filled in; the row's own
    // text, when it has one, instead.
    std::string makeTextBody_EnemyBase(std::string body) const;

protected:
    const iRTTicketEnemy& enemyRow() const { return static_cast<const iRTTicketEnemy&>(getRow()); }
};

class cTravelTicketEnemyDestroy : public iTravelTicketEnemy {
public:
    using iTravelTicketEnemy::iTravelTicketEnemy;
    uint8_t getKind() const override { return iRTTicketMessage::KIND_ENEMY_DESTROY; }
    void reset() override;
    void receive(const iRTTicketMessage& message) override;
    std::string makeTextBody() const override;
    std::string makeProgressText() const override;
    std::string makeSaveText() const override;
    void loadSaveText(const std::vector<std::string>& parts) override;

    uint16_t mCount = 0;
};

class cTravelTicketEnemyDamage : public iTravelTicketEnemy {
public:
    using iTravelTicketEnemy::iTravelTicketEnemy;
    uint8_t getKind() const override { return iRTTicketMessage::KIND_ENEMY_DAMAGE; }
    void receive(const iRTTicketMessage& message) override;
    std::string makeTextBody() const override;
    std::string makeProgressText() const override;
};

class cTravelTicketEnemyDebuff : public iTravelTicketEnemy {
public:
    using iTravelTicketEnemy::iTravelTicketEnemy;
    uint8_t getKind() const override { return iRTTicketMessage::KIND_ENEMY_DEBUFF; }
    void reset() override;
    void receive(const iRTTicketMessage& message) override;
    std::string makeTextBody() const override;
    std::string makeProgressText() const override;
    std::string makeSaveText() const override;
    void loadSaveText(const std::vector<std::string>& parts) override;

    uint8_t mCount = 0;
};

class cTravelTicketGetItem : public iTravelTicket {
public:
    using iTravelTicket::iTravelTicket;
    uint8_t getKind() const override { return iRTTicketMessage::KIND_GET_ITEM; }
    void reset() override;
    void receive(const iRTTicketMessage& message) override;
    std::string makeTextBody() const override;
    std::string makeProgressText() const override;
    std::string makeSaveText() const override;
    void loadSaveText(const std::vector<std::string>& parts) override;

    uint16_t mCount = 0;
    float mDayStamp = 0.0f;  // game hours
};

class cTravelTicketGetKohaku : public iTravelTicket {
public:
    using iTravelTicket::iTravelTicket;
    uint8_t getKind() const override { return iRTTicketMessage::KIND_GET_KOHAKU; }
    void reset() override;
    void receive(const iRTTicketMessage& message) override;
    std::string makeTextBody() const override;
    std::string makeProgressText() const override;
    std::string makeSaveText() const override;
    void loadSaveText(const std::vector<std::string>& parts) override;

    int32_t mCount = 0;
    float mDayStamp = 0.0f;  // game hours
};

class cTravelTicketBgGimmick : public iTravelTicket {
public:
    using iTravelTicket::iTravelTicket;
    uint8_t getKind() const override { return iRTTicketMessage::KIND_BG_GIMMICK; }
    void reset() override;
    void receive(const iRTTicketMessage& message) override;
    std::string makeTextBody() const override;
    std::string makeProgressText() const override;
    std::string makeSaveText() const override;
    void loadSaveText(const std::vector<std::string>& parts) override;

    int32_t mCount = 0;
};

class cTravelTicketMinePoint : public iTravelTicket {
public:
    using iTravelTicket::iTravelTicket;
    uint8_t getKind() const override { return iRTTicketMessage::KIND_MINE_POINT; }
    void reset() override;
    void receive(const iRTTicketMessage& message) override;
    std::string makeTextBody() const override;
    std::string makeProgressText() const override;
    std::string makeSaveText() const override;
    void loadSaveText(const std::vector<std::string>& parts) override;

    uint32_t mPoints = 0;  // bit n: point index n was hit
};

class cTravelTicketEventFlag : public iTravelTicket {
public:
    using iTravelTicket::iTravelTicket;
    uint8_t getKind() const override { return iRTTicketMessage::KIND_EVENT_FLAG; }
    void receive(const iRTTicketMessage& message) override;
};

// Completed by the heroine's active enchants; the message only says when to look.
class cTravelTicketPlayerEnchant : public iTravelTicket {
public:
    using iTravelTicket::iTravelTicket;
    uint8_t getKind() const override { return iRTTicketMessage::KIND_PLAYER_ENCHANT; }
    void receive(const iRTTicketMessage& message) override;
    std::string makeTextBody() const override;
};
