#pragma once
#include <cstdint>
#include <memory>

#include "event/iEventComponent.h"

// An event component that hands out items. So far only what the heroine's treasure marker
// reads of it: its flag byte (bit 2: a treasure the marker points at) and how many times it
// has handed its items out.
class cEvComItemGenerator : public iEventComponent {
public:
    static constexpr uint8_t FLAG_TREASURE = 1u << 2;

    explicit cEvComItemGenerator(cEventObject* object) : iEventComponent(object) {}
    std::unique_ptr<iEventComponent> clone() const override {
        return std::make_unique<cEvComItemGenerator>(*this);
    }
    uint8_t getType() const override { return TYPE_ITEM_GENERATOR; }

    uint8_t mFlags = 0;
    uint16_t mCount = 0;
};
