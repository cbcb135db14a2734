// Vehicle orders: the record the HUD's order screen fills (EVehicleOrder) and the session's stack
// of orders (EOrderStack) that charges them, counts their arrival time down tick by tick and
// brings each vehicle into the map at a fitting entry point with its crew aboard. Aircraft of
// type 9 first wait for the player to pick a target position. A client sends its orders to the
// host (MPOrderEvent), which runs the stack for everybody.
//
// An order never holds a pointer to a scene object: a vehicle that waits for a free entry point
// is named by its identifier and looked up again on every tick.
//
// The HUD is reached through OrderStackHud, which the in-game HUD installs (a do-nothing default
// stands in without one). Main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/session/session_network.h"

class BLArchive;
class EVehicle;
class EntryExitPoint;
class Prototype;

// Event type numbers of the two order messages.
inline constexpr int32_t MPE_ORDER = 10;
inline constexpr int32_t MPE_ACK_ORDER = 11;

struct EVehicleOrder {
  // A stored order carries at most this many crew names (no vehicle seats more).
  static constexpr uint32_t kMaxStoredCrew = 64;

  int32_t passengers = 0;
  int32_t transports = 0;
  float countdown = 0.0f;
  float speed = 0.0f;
  int32_t price = 0;
  BLWString prototype;
  // The vehicle made for the order while it waits for a free entry point (-1: none).
  int32_t waitingVehicleId = -1;
  std::vector<BLWString> crew;
  bool hasTarget = false;
  eng::Vec4 target{0.0f, 0.0f, 0.0f, 1.0f};
  // The order screen's name of the order; the stack neither reads nor stores it.
  BLWString orderName;
  int32_t player = 0;

  // The stored form (also the order message's body). The waiting vehicle's own record follows a
  // true flag.
  bool SerializeTo(BLArchive& archive) const;
  // Reads the stored form. With `allowVehicle` false (a peer's message) a waiting vehicle is
  // refused before anything of it is read. A stored vehicle is read into a new vehicle: when the
  // scene already holds a vehicle of its identifier (a savegame restores the scene first) the
  // order names that one, otherwise the read vehicle joins the scene hidden. A crew count above
  // kMaxStoredCrew or a short record fails.
  bool SerializeFrom(BLArchive& archive, bool allowVehicle);
  // Every float is finite.
  bool HasFiniteValues() const;
};

// What the stack shows and asks on the HUD. The defaults: no HUD page, no order entries.
class OrderStackHud {
 public:
  virtual ~OrderStackHud() = default;
  // The in-game HUD page exists (the radar computes arrival times).
  virtual bool HasHudPage() const { return false; }
  // The first vehicle list of the order screen exists.
  virtual bool HasVehicleLists() const { return false; }
  // Enables or disables the order button of the unit (by unit name, "LF") in the first list.
  virtual void SetOrderButtonEnabled(const char* unit, bool enabled) {
    (void)unit;
    (void)enabled;
  }
  // The unit's order button shows a countdown of whole seconds.
  virtual void SetOrderButtonCountdown(const char* unit, int32_t seconds) {
    (void)unit;
    (void)seconds;
  }
  // The order entry of the prototype in the four vehicle lists: false without one; `remaining`
  // the units the freeplay base still has.
  virtual bool FindOrderEntry(const BLWString& prototype, int32_t& remaining) const {
    (void)prototype;
    (void)remaining;
    return false;
  }
  // The freeplay base gives one unit of the prototype's entry.
  virtual void TakeOrderEntryUnit(const BLWString& prototype) { (void)prototype; }
  // The radar's arrival factor of a movement class; false when it has none (1 is taken).
  virtual bool GetArrivalFactor(int32_t movementClass, float& factor) const {
    (void)movementClass;
    (void)factor;
    return false;
  }
  // The radar's marker of an incoming unit.
  virtual void ShowIncomingUnit(int32_t movementClass, int32_t vehicleType, int32_t crewCount, float seconds) {
    (void)movementClass;
    (void)vehicleType;
    (void)crewCount;
    (void)seconds;
  }
  // After a savegame was read: an order still on its way (nothing to do by default).
  virtual void RestoreIncomingUnit(const EVehicleOrder& order) { (void)order; }
  // The navigator's order button leaves its placement state.
  virtual void ResetOrderPlacementButton() {}
};
// The installed HUD (null restores the do-nothing default).
void SetOrderStackHud(OrderStackHud* hud);
OrderStackHud& GetOrderStackHud();

// The client's order message to the host: a copy of the order.
class MPOrderEvent final : public MPEvent {
 public:
  explicit MPOrderEvent(const EVehicleOrder& order);
  const EVehicleOrder& GetOrder() const { return mOrder; }
  // The message's body after the type: the order's stored form, which is the network form of
  // the order event (without its vehicle, which never travels).
  void Write(BLArchive& archive) const override { mOrder.SerializeTo(archive); }

 private:
  EVehicleOrder mOrder;
};

class EOrderStack {
 public:
  static constexpr int32_t kAircraftType = 9;
  // Aircraft orders stay locked this long after one was accepted (seconds of game time).
  static constexpr float kAircraftLockSeconds = 180.0f;
  // The unit whose order button the aircraft lock disables.
  static constexpr const char* kAircraftUnit = "LF";
  // The arrival time is the radar's factor over (speed / kArrivalSpeedScale).
  static constexpr float kArrivalSpeedScale = 3.5f;
  // A placed vehicle goes at the order's speed over this.
  static constexpr float kVehicleSpeedDivisor = 9.0f;
  // Aircraft enter this high above their entry point.
  static constexpr float kHelicopterEntryHeight = 1000.0f;
  static constexpr float kAircraftEntryHeight = 1300.0f;
  // The entry collision test's margin and the helicopters' flag.
  static constexpr float kEntryCollisionMargin = 10.0f;
  static constexpr int kHelicopterCollisionFlag = 32;
  // The aircraft's run-out past its target, and the map square it is clipped to.
  static constexpr float kRunOutLength = 50000.0f;
  static constexpr float kMapEdge = 32768.0f;
  static constexpr float kMapClip = 32000.0f;
  // The ground height below a drive-in point is searched from this high.
  static constexpr float kGroundSearchHeight = 32000.0f;
  // Caps of a stored stack.
  static constexpr uint32_t kMaxStoredOrders = 4096;

  // Movement classes.
  static constexpr int32_t kRoad = 0;
  static constexpr int32_t kWater = 1;
  static constexpr int32_t kAir = 2;
  static int32_t MovementClassOf(int32_t vehicleType);
  static bool IsHelicopterType(int32_t vehicleType);

  EOrderStack() = default;
  EOrderStack(const EOrderStack&) = delete;
  EOrderStack& operator=(const EOrderStack&) = delete;

  // The order screen's entry: an unknown prototype prints its line and is dropped; an aircraft
  // (type 9) waits for a target position; anything else is pushed for player 0.
  void Push(const EVehicleOrder& order);
  // The order waits for a target position (the session's order placement starts).
  void PushPending(const EVehicleOrder& order);
  // The host's side of a client's order: refused (false, a "?" line) unless every name stays in
  // its device and names an available vehicle unit and person prototypes, the crew and seats
  // fit the unit's variant and every float is finite; then pushed for the slot at the price of
  // the unit's variant in the host's catalogue (the price the peer wrote is not used).
  bool PushForPlayer(const EVehicleOrder& order, int32_t player);
  // A client's order message body read and pushed for the sender's slot; a record with a
  // waiting vehicle or a bad value is refused without pushing anything.
  bool ReceiveOrderMessage(BLArchive& archive, int32_t player);
  // Accepts or drops one order (budget, freeplay base, turn counting, the client's message,
  // money, arrival time, aircraft lock).
  void InternalPush(const EVehicleOrder& order, int32_t player);
  void SetTargetForPending(const eng::Vec4& position);
  bool FlushPending();
  void ClearPending();
  // Drops every order and ends the aircraft lock.
  void Clear();
  // One simulation tick of `elapsed` seconds: the aircraft lock, the countdowns and at most one
  // delivery.
  void Update(float elapsed);
  // Active and pending orders of the prototype (ignoring case).
  int32_t CountOrders(const BLWString& prototype) const;
  void LockAircraftOrders(int32_t vehicleType);
  void AnnounceOrders() const;
  bool SerializeTo(BLArchive& archive) const;
  bool SerializeFrom(BLArchive& archive);

  const std::list<EVehicleOrder>& GetActiveOrders() const { return mActive; }
  const std::list<EVehicleOrder>& GetPendingOrders() const { return mPending; }
  float GetAircraftLockStart() const { return mAircraftLockStart; }
  // An active order carries the name given by the order screen.
  bool IsOrderQueued(const BLWString& orderName) const;

 private:
  // The delivery of a due order; true when the order is done with (placed, or dropped for want
  // of an entry point), false when its vehicle waits hidden at a blocked entry point.
  bool Deliver(EVehicleOrder& order);
  // The entry point that fits the vehicle (class, type), or null.
  static EntryExitPoint* FindFittingEntry(int32_t movementClass, int32_t vehicleType);
  // The vehicle waiting for the order, or a new one placed at the entry point; null when none
  // could be made.
  static EVehicle* TakeOrMakeVehicle(EVehicleOrder& order, Prototype& prototype, const EntryExitPoint& entry,
                                     int32_t movementClass, int32_t vehicleType);
  // The turn about z that faces along the entry point's direction.
  static eng::Mat3 EntryFacing(const EntryExitPoint& entry);
  static void SendIntoMap(EVehicle& vehicle, const EVehicleOrder& order, const EntryExitPoint& entry,
                          int32_t movementClass, int32_t vehicleType);
  static void AddCrew(EVehicle& vehicle, const EVehicleOrder& order);
  // The peer checks of PushForPlayer; false with the reason printed.
  static bool IsAcceptablePeerOrder(const EVehicleOrder& order, int32_t player);

  std::list<EVehicleOrder> mActive;
  std::list<EVehicleOrder> mPending;
  float mAircraftLockStart = -1.0f;
  // Counts the times the active list was emptied or replaced (Clear, a read stack).
  uint32_t mGeneration = 0;
};
