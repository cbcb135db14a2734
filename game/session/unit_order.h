// The order of a catalogue vehicle unit as the order screen puts it together: the description of
// the unit's current variant (VehicleOrderInfo), the crew a fresh order starts with (each crew
// slot's default count, while seats are left), the crew prices (in freeplay every person of the
// prototype on the map or already chosen raises the next one's price by the controller's
// increase) and the order record for the session's order stack. The HUD's vehicle window and the
// scripted player's order step both place their orders through these. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"

class EVehicleUnit;
struct EVehicleOrder;

// One crew type a vehicle can carry, copied from a personnel unit's current variant.
struct CrewSlotInfo {
  BLWString unitId;
  BLWString purposeId;
  BLWString icon;
  BLWString picture;
  BLWString tooltipId;
  // The upgrade level 0 prototypes; the alternative may be empty.
  BLWString prototype;
  BLWString alternativePrototype;
  int32_t seats = 0;
  int32_t reserved = 0;
  // The slot's place in the crew list (0..5); -1 for an empty slot.
  int32_t index = -1;
  int32_t price = 0;
  int32_t freeplayPrice = 0;
  int32_t defaultCount = 0;
};

// One equipment item a vehicle carries.
struct EquipmentSlotInfo {
  BLWString unitId;
  // The picture's name without ".dds"; the button adds "_active" and "_down" for its states.
  BLWString imageBase;
  BLWString tooltipId;
  BLWString purposeId;
  BLWString picture;
  BLWString prototype;
  int32_t index = -1;
};

// The description of a unit to order, built from its current variant.
struct VehicleOrderInfo {
  static constexpr int kCrewSlots = 6;
  // The most persons one order's crew holds.
  static constexpr int kCrewPlaces = 6;
  static constexpr int kEquipmentSlots = 6;

  CrewSlotInfo crew[kCrewSlots];
  int32_t seats = 0;
  int32_t loadSpace = 0;
  int32_t price = 0;
  int32_t equipmentCount = 0;
  int32_t speed = 0;
  bool flag0 = false;
  // Bit 1 of the variant's send mode: the order may be confirmed.
  bool orderable = false;
  BLWString unitId;
  BLWString purposeId;
  BLWString icon;
  BLWString picture;
  BLWString prototype;
  EquipmentSlotInfo equipment[kEquipmentSlots];

  // The description of the unit's current variant; false (and the empty description) without
  // one. Personnel the catalogue does not offer in this game are left out; empty slots stay as
  // the default records.
  static bool FromUnit(const EVehicleUnit& unit, VehicleOrderInfo& out);
};

// Whether one more person of crew slot `type` fits an order with `chosen` persons using
// `seatsUsed` seats: the slot is offered, a crew place and a seat are free and its seats fit.
bool CanAddUnitCrew(const VehicleOrderInfo& info, int chosen, int32_t seatsUsed, int type);

// The crew slots a fresh order chooses, person by person: slot by slot its default count, each
// slot stopping at the first person that no longer fits.
std::vector<int> DefaultUnitCrew(const VehicleOrderInfo& info);

// The price of a person of `crew` with the crew slots `chosen`: its plain price outside
// freeplay; in freeplay its freeplay price (the plain one when that is 0) raised by the
// controller's increase in percent once per person of its prototype (or alternative) on the map
// and per chosen person of its prototype, rounded, and capped at 2,000,000,000.
int32_t UnitCrewPrice(const VehicleOrderInfo& info, const CrewSlotInfo& crew, const std::vector<int>& chosen,
                      bool freeplay);

// The vehicle's price with every chosen person's.
int32_t UnitOrderPrice(const VehicleOrderInfo& info, const std::vector<int>& chosen, bool freeplay);

// One order of the unit with the chosen crew slots at `price`: seats, load space, speed,
// prototype and name from the description, each person of a slot with an alternative prototype
// taking either at random; a freeplay order comes at once, another one after the delay distance
// over the vehicle's speed.
EVehicleOrder MakeUnitOrder(const VehicleOrderInfo& info, const std::vector<int>& chosen, int32_t price, bool freeplay);

// Outside freeplay an order arrives after this over the vehicle's speed, in seconds.
inline constexpr float kUnitOrderDelayDistance = 1200.0f;
