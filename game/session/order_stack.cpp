// The session's vehicle orders: pushing and checking orders, the pending orders of the target
// placement, the aircraft lock, the per-tick countdown and the delivery of a due vehicle at an
// entry point with its drones, crew, equipment and rescue dog, and the stored form.
#include "game/session/order_stack.h"

#include <algorithm>
#include <cmath>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "game/actions/fly_to.h"
#include "game/actions/move_action.h"
#include "game/actions/return_actions.h"
#include "game/actors/entry_exit_point.h"
#include "game/missions/mission.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/unit_voice.h"
#include "game/objects/vehicle_prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/scene/session_kind.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "game/session/unit_catalogue.h"
#include "game/vehicles/function_lf.h"
#include "game/vehicles/vehicle.h"

namespace {

// Stands in while no front end is installed, so GetOrderStackHud() can return a reference and
// callers need no null test.
OrderStackHud gOrderStackDefaultHud;
OrderStackHud* gOrderStackHud = nullptr;

// A prototype by file name; names that leave their device are never looked for.
Prototype* OrderStackPrototype(const BLWString& fileName) {
  // Names reach this point from peers and stored games too, so the path test comes before the
  // lookup sees the name. An empty name, a refused path, a missing lookup and an unknown file give
  // the same null.
  if (fileName.IsEmpty() || !BLUrlStaysInDevice(fileName.GetText())) return nullptr;
  PrototypeLookup* lookup = GetPrototypeLookup();
  return lookup != nullptr ? lookup->GetPrototype(fileName) : nullptr;
}

// A null prototype or one that is no vehicle gives 0, which MovementClassOf() then treats as a
// road type.
int32_t OrderStackVehicleType(const Prototype* prototype) {
  const auto* vehicle = dynamic_cast<const VehiclePrototype*>(prototype);
  return vehicle != nullptr ? vehicle->mTaskType : 0;
}

// The result points into a buffer kept per thread and lasts until the next call on that thread
// replaces it. Null text becomes an empty string, so it can go to a %s.
const char* OrderStackText(const BLWString& text) {
  static thread_local BLString narrow;
  narrow = text.ToNarrow();
  return narrow.GetText() != nullptr ? narrow.GetText() : "";
}

bool OrderStackFinite(float value) { return std::isfinite(value); }

// Orders hold their waiting vehicle by id and not by pointer, so a vehicle that has left the scene
// is found as null instead of being followed. The id -1 stands for no vehicle and fails the first
// test.
EVehicle* OrderStackVehicle(int32_t id) {
  EScene* scene = EScene::Get();
  return id > 0 && scene != nullptr ? dynamic_cast<EVehicle*>(scene->FindGenericObject(id)) : nullptr;
}

}  // namespace

// The pointer is stored without taking ownership, so the HUD must outlive its installation; null
// brings the default back.
void SetOrderStackHud(OrderStackHud* hud) { gOrderStackHud = hud; }
OrderStackHud& GetOrderStackHud() { return gOrderStackHud != nullptr ? *gOrderStackHud : gOrderStackDefaultHud; }

// ---------------------------------------------------------------------------------------------
// The order record

bool EVehicleOrder::HasFiniteValues() const {
  return OrderStackFinite(countdown) && OrderStackFinite(speed) && OrderStackFinite(target.x) &&
         OrderStackFinite(target.y) && OrderStackFinite(target.z) && OrderStackFinite(target.w);
}

// The field order is the format: SerializeFrom() reads the same sequence. The target goes out
// without its w, which the reader sets to 1.
bool EVehicleOrder::SerializeTo(BLArchive& archive) const {
  archive.WriteInt32(passengers);
  archive.WriteInt32(transports);
  archive.WriteFloat(countdown);
  archive.WriteFloat(speed);
  archive.WriteInt32(price);
  archive.WriteWString(prototype);
  archive.WriteUInt32(static_cast<uint32_t>(crew.size()));
  for (const BLWString& name : crew) archive.WriteWString(name);
  archive.WriteBool(hasTarget);
  archive.WriteVec3(eng::Vec3{target.x, target.y, target.z});
  archive.WriteInt32(player);
  // The flag follows what the id resolves to now, not the id itself: an order whose vehicle has
  // gone is stored without one, and the vehicle is made anew at delivery.
  EVehicle* waiting = OrderStackVehicle(waitingVehicleId);
  archive.WriteBool(waiting != nullptr);
  if (waiting != nullptr && !waiting->SerializeTo(archive)) return false;
  return !archive.HasFailed();
}

// Reads into a local order and copies it over at the very end, so a failed read leaves this order
// as it was. allowVehicle separates stored games, which may carry a waiting vehicle, from peer
// messages, which may not.
bool EVehicleOrder::SerializeFrom(BLArchive& archive, bool allowVehicle) {
  EVehicleOrder read;
  uint32_t crewCount = 0;
  archive.ReadInt32(read.passengers);
  archive.ReadInt32(read.transports);
  archive.ReadFloat(read.countdown);
  archive.ReadFloat(read.speed);
  archive.ReadInt32(read.price);
  archive.ReadWString(read.prototype);
  archive.ReadUInt32(crewCount);
  if (archive.HasFailed()) return false;
  // The count comes from the archive, so it is bounded before the loop lets it grow the crew list.
  // Marking the archive as failed makes the enclosing readers stop as well.
  if (crewCount > kMaxStoredCrew) {
    BLConsolePrintf("?EVehicleOrder: %u crew members are more than a vehicle seats", crewCount);
    archive.SetFailed();
    return false;
  }
  for (uint32_t i = 0; i < crewCount && !archive.HasFailed(); ++i) {
    BLWString name;
    archive.ReadWString(name);
    read.crew.push_back(name);
  }
  eng::Vec3 stored{};
  archive.ReadBool(read.hasTarget);
  archive.ReadVec3(stored);
  read.target = {stored.x, stored.y, stored.z, 1.0f};
  archive.ReadInt32(read.player);
  bool hasVehicle = false;
  archive.ReadBool(hasVehicle);
  if (archive.HasFailed()) return false;
  if (hasVehicle) {
    if (!allowVehicle) {
      BLConsolePrintf("?EVehicleOrder: an order from a peer carries a vehicle record");
      archive.SetFailed();
      return false;
    }
    // The vehicle is made of the order's prototype, which the record then keeps.
    EScene* scene = EScene::Get();
    Prototype* kind = OrderStackPrototype(read.prototype);
    // The unique_ptr owns the new vehicle until the scene takes it, so the failure returns below
    // destroy it.
    std::unique_ptr<EGenericObject> made(scene != nullptr && kind != nullptr
                                             ? scene->CreateObjectFromPrototype(kind, -1)
                                             : nullptr);
    auto* vehicle = dynamic_cast<EVehicle*>(made.get());
    if (vehicle == nullptr) {
      BLConsolePrintf("?EVehicleOrder: no vehicle can be made of %s", OrderStackText(read.prototype));
      archive.SetFailed();
      return false;
    }
    if (!vehicle->SerializeFrom(archive) || archive.HasFailed()) return false;
    // The id is known once the vehicle's own record has been read. If the scene already holds a
    // vehicle with that id, the order points to that one and the fresh copy is destroyed with its
    // unique_ptr.
    if (EVehicle* known = OrderStackVehicle(vehicle->GetId())) {
      read.waitingVehicleId = known->GetId();
    } else {
      // release() passes the object to the scene; the raw vehicle pointer still names the same
      // object and stays usable for the next two lines. It is hidden because the order is still
      // waiting for a free entry.
      scene->AddActor(made.release(), false);
      vehicle->Hide();
      read.waitingVehicleId = vehicle->GetId();
    }
  }
  *this = read;
  return true;
}

MPOrderEvent::MPOrderEvent(const EVehicleOrder& order) : MPEvent(MPEventValues{MPE_ORDER}), mOrder(order) {
  // A vehicle never travels with a message.
  mOrder.waitingVehicleId = -1;
}

// ---------------------------------------------------------------------------------------------
// Classes

int32_t EOrderStack::MovementClassOf(int32_t vehicleType) {
  switch (vehicleType) {
    case 9:
    case 16:
    case 22:
    case 102:
    case 301:
      return kAir;
    case 10:
    case 12:
      return kWater;
    default:
      return kRoad;
  }
}

// These are the air types of MovementClassOf() without 9. Type 9 therefore enters at
// kAircraftEntryHeight and is tested for collisions without the helicopter flag.
bool EOrderStack::IsHelicopterType(int32_t vehicleType) {
  return vehicleType == 16 || vehicleType == 22 || vehicleType == 102 || vehicleType == 301;
}

// ---------------------------------------------------------------------------------------------
// Pushing

void EOrderStack::Push(const EVehicleOrder& order) {
  Prototype* prototype = OrderStackPrototype(order.prototype);
  if (prototype == nullptr) {
    BLConsolePrintf("ERROR (EOrderStack::Push()): no prototype for %s", OrderStackText(order.prototype));
    return;
  }
  if (prototype->GetType() == Prototype::PT_VEHICLE && OrderStackVehicleType(prototype) == kAircraftType) {
    PushPending(order);
    return;
  }
  InternalPush(order, 0);
}

void EOrderStack::PushPending(const EVehicleOrder& order) {
  if (Game* game = Game::Get()) game->SetOrderPlacement(true);
  mPending.push_back(order);
}

// Checks an order received from a peer against this machine's own catalogue and prototypes before
// it may enter the queue. The tests run from the cheap ones to the lookups, and the first that
// fails logs its reason and refuses the whole order.
bool EOrderStack::IsAcceptablePeerOrder(const EVehicleOrder& order, int32_t player) {
  const char* prototypeText = OrderStackText(order.prototype);
  if (player < 0 || player >= Game::kPlayerSlots) {
    BLConsolePrintf("?EOrderStack: order of an unknown player %d refused", player);
    return false;
  }
  if (!order.HasFiniteValues()) {
    BLConsolePrintf("?EOrderStack: order for %s with a value that is not a number refused", prototypeText);
    return false;
  }
  // A vehicle id is meaningful in the local scene alone. MPOrderEvent clears it and the message
  // reader refuses a vehicle record, so this covers an order handed over by another route.
  if (order.waitingVehicleId != -1) {
    BLConsolePrintf("?EOrderStack: order for %s with a vehicle refused", prototypeText);
    return false;
  }
  if (order.prototype.IsEmpty() || !BLUrlStaysInDevice(order.prototype.GetText())) {
    BLConsolePrintf("?EOrderStack: order for %s leaves its device, refused", prototypeText);
    return false;
  }
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  const EVehicleUnit* unit = catalogue != nullptr ? catalogue->FindVehicleByPrototype(order.prototype) : nullptr;
  const EVehicleVariant* variant = unit != nullptr ? EUnitCatalogue::GetCurrentVariant(*unit) : nullptr;
  Prototype* prototype = OrderStackPrototype(order.prototype);
  // A null variant also covers a missing catalogue and an unknown unit, so it has to be tested
  // first: the next operand dereferences unit.
  if (variant == nullptr || !EUnitCatalogue::IsUnitAvailable(*unit) || prototype == nullptr ||
      prototype->GetType() != Prototype::PT_VEHICLE) {
    BLConsolePrintf("?EOrderStack: order for %s names no available vehicle unit, refused", prototypeText);
    return false;
  }
  // The limits are inclusive: with mSpace at 4, four passengers and four crew names pass and a
  // fifth of either is refused. The std::max keeps a negative mSpace from turning into a huge
  // size_t, which would let a crew of any size through.
  const bool seatsFit = order.passengers >= 0 && order.passengers <= variant->mSpace && order.transports >= 0 &&
                        order.transports <= variant->mLoadSpace &&
                        order.crew.size() <= static_cast<size_t>(std::max(variant->mSpace, 0));
  if (!seatsFit) {
    BLConsolePrintf("?EOrderStack: order for %s does not fit its unit (crew or seats), refused", prototypeText);
    return false;
  }
  for (const BLWString& name : order.crew) {
    const Prototype* person = OrderStackPrototype(name);
    if (person == nullptr || person->GetType() != Prototype::PT_PERSON) {
      BLConsolePrintf("?EOrderStack: order for %s names crew %s that is no person prototype, refused", prototypeText,
                      OrderStackText(name));
      return false;
    }
  }
  return true;
}

// A true result means the order passed the checks, not that it was queued: InternalPush() can
// still drop it silently, for example when the budget is too small.
bool EOrderStack::PushForPlayer(const EVehicleOrder& order, int32_t player) {
  if (!IsAcceptablePeerOrder(order, player)) return false;
  // The host's catalogue prices the order: the price the peer wrote is not used.
  EVehicleOrder priced = order;
  // Catalogue, unit and variant are used without null tests because IsAcceptablePeerOrder() has
  // just refused the order if one of them were missing. That call must stay first.
  const EVehicleUnit* unit = EUnitCatalogue::Get()->FindVehicleByPrototype(order.prototype);
  priced.price = EUnitCatalogue::GetCurrentVariant(*unit)->mPrice;
  InternalPush(priced, player);
  return true;
}

bool EOrderStack::ReceiveOrderMessage(BLArchive& archive, int32_t player) {
  EVehicleOrder order;
  if (!order.SerializeFrom(archive, false)) {
    BLConsolePrintf("?EOrderStack: unreadable order message of player %d", player);
    return false;
  }
  return PushForPlayer(order, player);
}

// Common end of the push paths. The order of steps matters: refusals that cost nothing come first,
// then the message to the host and the turn, and money and base units are taken last, on the
// machine that really queues the order.
void EOrderStack::InternalPush(const EVehicleOrder& order, int32_t player) {
  Game* game = Game::Get();
  EMission* mission = game != nullptr ? game->GetMission() : nullptr;
  // 1. The budget.
  if (mission == nullptr || order.price > mission->GetMoney()) return;
  // 2, 3. The freeplay base.
  OrderStackHud& hud = GetOrderStackHud();
  Prototype* prototype = OrderStackPrototype(order.prototype);
  const UnitCatalogueFreeplay* freeplay = GetUnitCatalogueFreeplay();
  const bool baseCounts = game->IsFreeplayStyle() && (freeplay == nullptr || freeplay->GetStartKind() != 2);
  int32_t remaining = 0;
  // An order the HUD has no entry for is not limited by the base. With an entry, remaining 1 lets
  // the order through and 0 drops it.
  if (baseCounts && prototype != nullptr && hud.FindOrderEntry(order.prototype, remaining) && remaining <= 0) return;
  // 4. A playing client sends the order to the host, ahead of its request to pass the turn: the
  // host takes an order only from the player whose turn it is, and executes the requests in the
  // order they were queued.
  const int kind = game->GetSessionKind();
  const bool sends = session_kind::IsPlayingClient(kind);
  if (sends) game->QueueNetEventSecondary(std::make_unique<MPOrderEvent>(order));
  // 5. The turn.
  if (session_kind::IsMultiplayer(kind) && (session_kind::IsClient(kind) || player == game->GetLocalPlayer())) {
    game->CountOrderPush();
    // The active player's order passes the turn at once (a client asks its host for that).
    game->NextActivePlayer();
  }
  // A playing client ends here: it spends no money and queues nothing, since the order is carried
  // out by the host that receives it.
  if (sends) return;
  if (prototype == nullptr) {
    BLConsolePrintf("EOrderStack::InternalPush: no prototype for %s", OrderStackText(order.prototype));
    return;
  }
  // 6.
  if (baseCounts) hud.TakeOrderEntryUnit(order.prototype);
  mission->SpendMoney(order.price);
  EVehicleOrder accepted = order;
  accepted.player = player;
  // An order without a usable speed goes at its unit's speed: nothing divides by zero.
  if (!(accepted.speed > 0.0f) || !OrderStackFinite(accepted.speed)) {
    const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
    accepted.speed = catalogue != nullptr ? catalogue->GetVehicleSpeed(order.prototype)
                                          : EUnitCatalogue::kDefaultVehicleSpeed;
  }
  const int32_t vehicleType = OrderStackVehicleType(prototype);
  if (hud.HasHudPage()) {
    const int32_t movementClass = MovementClassOf(vehicleType);
    float factor = 1.0f;
    // The factor is set again after a failed call, so a value written before the failure is not
    // used.
    if (!hud.GetArrivalFactor(movementClass, factor)) factor = 1.0f;
    // A faster unit arrives sooner: with factor 1, a speed equal to kArrivalSpeedScale gives a
    // countdown of 1, and twice that speed gives 0.5. Without a HUD page this block is skipped and
    // the order keeps the countdown it came with.
    accepted.countdown = factor / (accepted.speed / kArrivalSpeedScale);
    hud.ShowIncomingUnit(movementClass, vehicleType, static_cast<int32_t>(accepted.crew.size()), accepted.countdown);
    LockAircraftOrders(vehicleType);
  }
  mActive.push_back(accepted);
}

// Gives the chosen position to the whole pending list and pushes it as player 0. An order that
// InternalPush() then refuses does not return to the list.
void EOrderStack::SetTargetForPending(const eng::Vec4& position) {
  if (mPending.empty()) return;
  std::list<EVehicleOrder> pending;
  // The list is moved out before the walk, so the member is already empty while InternalPush()
  // calls into the game and the HUD, and a change to it cannot disturb the loop.
  pending.swap(mPending);
  for (EVehicleOrder& order : pending) {
    order.hasTarget = true;
    order.target = position;
    InternalPush(order, 0);
  }
}

// Pushes the pending orders without giving them a target, and tells the caller whether there were
// any.
bool EOrderStack::FlushPending() {
  if (mPending.empty()) return false;
  std::list<EVehicleOrder> pending;
  pending.swap(mPending);
  for (const EVehicleOrder& order : pending) InternalPush(order, 0);
  return true;
}

void EOrderStack::ClearPending() { mPending.clear(); }

void EOrderStack::Clear() {
  // Update() holds an iterator into mActive while it delivers, and a changed generation tells it
  // that the iterator is dead. Any new code that replaces the active list must count up here too.
  ++mGeneration;
  mActive.clear();
  mPending.clear();
  // -1 means that no lock runs; Update() counts down for values above 0.
  mAircraftLockStart = -1.0f;
  OrderStackHud& hud = GetOrderStackHud();
  if (hud.HasVehicleLists()) hud.SetOrderButtonEnabled(kAircraftUnit, true);
}

// Pending orders count too, so an aircraft still waiting for its target is included.
// IsOrderQueued() differs: it looks at the active list alone.
int32_t EOrderStack::CountOrders(const BLWString& prototype) const {
  int32_t count = 0;
  for (const auto* list : {&mActive, &mPending})
    for (const EVehicleOrder& order : *list)
      if (order.prototype == prototype) ++count;
  return count;
}

bool EOrderStack::IsOrderQueued(const BLWString& orderName) const {
  return std::any_of(mActive.begin(), mActive.end(),
                     [&](const EVehicleOrder& order) { return order.orderName == orderName; });
}

// Runs for the accepted type whatever it is: an aircraft disables its button and starts the lock,
// while the acknowledgement to the peers goes out for other types as well.
void EOrderStack::LockAircraftOrders(int32_t vehicleType) {
  Game* game = Game::Get();
  if (vehicleType == kAircraftType) {
    GetOrderStackHud().SetOrderButtonEnabled(kAircraftUnit, false);
    mAircraftLockStart = game != nullptr ? game->GetGameTime() : 0.0f;
  }
  if (game != nullptr && game->IsHostingPeers()) {
    MPEventValues values;
    values.type = MPE_ACK_ORDER;
    values.integer = vehicleType;
    game->QueueNetEvent(GetSessionNetwork().MakeEvent(values));
  }
}

void EOrderStack::AnnounceOrders() const {
  OrderStackHud& hud = GetOrderStackHud();
  for (const EVehicleOrder& order : mActive)
    if (order.countdown > 0.0f) hud.RestoreIncomingUnit(order);
}

// ---------------------------------------------------------------------------------------------
// The tick

void EOrderStack::Update(float elapsed) {
  // 1. The aircraft lock.
  if (mAircraftLockStart > 0.0f) {
    const Game* game = Game::Get();
    const float since = (game != nullptr ? game->GetGameTime() : 0.0f) - mAircraftLockStart;
    OrderStackHud& hud = GetOrderStackHud();
    // The lock is measured from game time and not summed up per tick, so the stored start value is
    // enough to continue it after loading.
    if (since >= kAircraftLockSeconds) {
      mAircraftLockStart = -1.0f;
      hud.SetOrderButtonEnabled(kAircraftUnit, true);
    } else {
      // Rounding up keeps the display at 1 until the lock really ends: 0.2 seconds left still
      // shows 1, never 0 on a button that is disabled.
      hud.SetOrderButtonCountdown(kAircraftUnit, static_cast<int32_t>(std::ceil(kAircraftLockSeconds - since)));
    }
  }
  // 2-6. The walk: one delivery per tick; a blocked vehicle waits and the walk goes on.
  for (auto it = mActive.begin(); it != mActive.end(); ++it) {
    it->countdown -= elapsed;
    // An order is due at 1, not at 0: a countdown of 1.05 less an elapsed 0.1 is 0.95 and is
    // delivered in this tick. A blocked order keeps falling below that and is tried again on the
    // following ticks.
    if (it->countdown > 1.0f) continue;
    // The mission's arrival hook may empty the stack: the walk then ends without its order.
    const uint32_t generation = mGeneration;
    const bool done = Deliver(*it);
    // This test must come before the iterator is used again. After Clear() or SerializeFrom() its
    // node may be gone, and both erasing and stepping on would touch freed memory.
    if (generation != mGeneration) return;
    if (done) {
      // Erasing invalidates the iterator, so the walk ends here, which also limits a tick to one
      // finished order.
      mActive.erase(it);
      return;
    }
  }
}

// The first pass remembers the last land entry open to all squad vehicles, the second picks the
// first entry that fits. Air and water vehicles are matched by medium alone, road vehicles by
// their type as well. Null means the order cannot arrive.
EntryExitPoint* EOrderStack::FindFittingEntry(int32_t movementClass, int32_t vehicleType) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  EntryExitPoint* fallback = nullptr;
  for (auto* node = scene->mEntryExitPoints.GetHead(); node != nullptr; node = node->GetNext()) {
    EntryExitPoint* point = node->mValue;
    if (point->mExit == EntryExitPoint::kEntry && point->mMedium == EntryExitPoint::kMediumLand &&
        point->mVehicleType == EntryExitPoint::kAllSquadVehicles)
      fallback = point;
  }
  for (auto* node = scene->mEntryExitPoints.GetHead(); node != nullptr; node = node->GetNext()) {
    EntryExitPoint* point = node->mValue;
    uint32_t wanted = static_cast<uint32_t>(vehicleType);
    // A road vehicle that no point of its own type took enters at the fallback entry instead of
    // the last point.
    if (movementClass == kRoad && node->GetNext() == nullptr && fallback != nullptr &&
        (point->mVehicleType != wanted || point->mExit != EntryExitPoint::kEntry)) {
      point = fallback;
      wanted = EntryExitPoint::kAllSquadVehicles;
    }
    const bool fits = point->mExit == EntryExitPoint::kEntry &&
                      point->mMedium == static_cast<uint32_t>(movementClass) &&
                      (movementClass != kRoad || point->mVehicleType == wanted);
    if (fits) return point;
  }
  return nullptr;
}

EVehicle* EOrderStack::TakeOrMakeVehicle(EVehicleOrder& order, Prototype& prototype, const EntryExitPoint& entry,
                                         int32_t movementClass, int32_t vehicleType) {
  // A vehicle held back by a blocked entry was set up on an earlier tick and is reused as it is.
  // If its id no longer resolves, the id is dropped and a new vehicle is built.
  if (EVehicle* waiting = OrderStackVehicle(order.waitingVehicleId)) return waiting;
  order.waitingVehicleId = -1;
  EScene* scene = EScene::Get();
  auto* vehicle = dynamic_cast<EVehicle*>(scene->AddObjectFromPrototype(&prototype, -1));
  if (vehicle == nullptr) return nullptr;
  vehicle->SetPlayer(order.player);
  // Capacities come from the order and are set before AddCrew() seats anyone; negative counts
  // become 0.
  vehicle->SetPassengerCapacity(std::max(order.passengers, 0), true);
  vehicle->SetTransportCapacity(std::max(order.transports, 0), true);
  vehicle->SetSpeed(order.speed / kVehicleSpeedDivisor);
  const eng::Mat3 facing = EntryFacing(entry);
  eng::Vec3 at{entry.mPosition.x, entry.mPosition.y, entry.mPosition.z};
  vehicle->SetHeightOffset(at.z);
  vehicle->SetTransform(at, facing);
  vehicle->ApplyPlacement();
  if (movementClass == kAir) {
    // The height is added to the entry point's own z: an entry at z 10 puts a helicopter at 10
    // plus kHelicopterEntryHeight.
    at.z += IsHelicopterType(vehicleType) ? kHelicopterEntryHeight : kAircraftEntryHeight;
    vehicle->SetHeightOffset(at.z);
    vehicle->SetTransform(at, facing);
  }
  return vehicle;
}

eng::Mat3 EOrderStack::EntryFacing(const EntryExitPoint& entry) {
  // The angle is taken from the x axis: direction (1, 0) gives 0 and (0, 1) a quarter turn. The
  // length of the direction has no influence.
  return eng::RotationZ(std::atan2(entry.mDirection.y, entry.mDirection.x));
}

void EOrderStack::SendIntoMap(EVehicle& vehicle, const EVehicleOrder& order, const EntryExitPoint& entry,
                              int32_t movementClass, int32_t vehicleType) {
  // 5. The drive-in point.
  eng::Vec3 driveIn{vehicle.mPosition.x + entry.mDirection.x * entry.mLength,
                    vehicle.mPosition.y + entry.mDirection.y * entry.mLength, 0.0f};
  if (SceneGrid* grid = Actor::GetSceneGrid())
    driveIn.z = grid->GetGroundHeight(eng::Vec3{driveIn.x, driveIn.y, kGroundSearchHeight});
  // 6. Into the map (the push refuses a current action that may not be interrupted).
  if (movementClass == kAir) {
    vehicle.PushAction<EActionFlyTo>(APM_REPLACE, driveIn.x, driveIn.y, 0.0f, false, -1.0f);
  } else {
    vehicle.PushAction<EActionMove>(APM_REPLACE, driveIn.x, driveIn.y, driveIn.z, -1,
                                    order.hasTarget ? 1u : 0u);
  }
  if (vehicleType == kAircraftType) {
    // 7. The aircraft flies over its target and on out of the map.
    if (auto* module = dynamic_cast<EVehicleFunctionLF*>(vehicle.GetFunction())) module->SetDropTarget(order.target);
    // A target outside the map square is brought into it first, so the run-out always has a
    // direction to clip along.
    const float tx = std::clamp(order.target.x, -kMapClip, kMapClip);
    const float ty = std::clamp(order.target.y, -kMapClip, kMapClip);
    // The vector from the vehicle to the target is scaled to kRunOutLength and added beyond the
    // target, so the aircraft keeps its course after passing it. The length test avoids a division
    // by zero when the vehicle is right above the target.
    float u = tx - vehicle.mPosition.x;
    float v = ty - vehicle.mPosition.y;
    const float length = std::sqrt(u * u + v * v);
    u = length > 0.0f ? u / length * kRunOutLength : 0.0f;
    v = length > 0.0f ? v / length * kRunOutLength : 0.0f;
    float ex = tx + u;
    float ey = ty + v;
    // Shortens the run-out along its own line so that the course does not bend. If kMapClip were
    // 100, a target at (60, 0) with u 80 and v 60 would give ex 140; ex becomes 100 and ey 60 * 40
    // / 80 = 30.
    if (std::fabs(ex) >= kMapEdge) {
      const float edge = ex > 0.0f ? kMapClip : -kMapClip;
      ey = ty + v * (edge - tx) / u;
      ex = edge;
    } else if (std::fabs(ey) >= kMapEdge) {
      const float edge = ey > 0.0f ? kMapClip : -kMapClip;
      ex = tx + u * (edge - ty) / v;
      ey = edge;
    }
    vehicle.PushAction<EActionFlyTo>(APM_REPLACE, ex, ey, 0.0f, false, -1.0f);
    vehicle.PushAction<EActionReturnToBase>(APM_APPEND);
    // Aircraft leave here, so they neither get the move to a chosen position below nor play the
    // arrival response.
    return;
  }
  // 8. On to the chosen position, and the vehicle reports its arrival.
  if (order.hasTarget) {
    // Appended, so the drive-in from the entry is finished before the vehicle turns to the chosen
    // position.
    if (movementClass == kAir) {
      vehicle.PushAction<EActionFlyTo>(APM_APPEND, order.target.x, order.target.y, 0.0f, false, -1.0f);
    } else {
      vehicle.MoveTo(APM_APPEND, order.target);
    }
  }
  const Game* game = Game::Get();
  if (game == nullptr || !game->IsFreeplayStyle()) PlayUnitCommandResponse(vehicle, u"VehicleArrived");
}

void EOrderStack::AddCrew(EVehicle& vehicle, const EVehicleOrder& order) {
  EScene* scene = EScene::Get();
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  const ECampaignProgress* progress = ECampaignProgress::Get();
  // Seated persons are hidden and know their vehicle; one without a seat leaves again.
  auto seat = [&](Prototype* prototype, bool transportSeat) -> EPerson* {
    EPerson* person = ToPerson(scene->AddObjectFromPrototype(prototype, -1));
    if (person == nullptr) return nullptr;
    person->SetTransformNoGrid(vehicle.mPosition, vehicle.mRotation);
    person->SetPlayer(order.player);
    person->SetAttachedTo(&vehicle);
    if (!(transportSeat ? vehicle.AddTransported(person) : vehicle.AddPassenger(person))) {
      BLConsolePrintf("?EOrderStack: no free seat for %s", OrderStackText(prototype->mFileName));
      scene->RemoveActor(person);
      return nullptr;
    }
    return person;
  };
  for (const BLWString& name : order.crew) {
    Prototype* prototype = OrderStackPrototype(name);
    if (prototype == nullptr) {
      BLConsolePrintf("?Could not create crew member %s due to missing prototype", OrderStackText(name));
      // One missing prototype costs that crew member alone; the rest of the crew still boards.
      continue;
    }
    // Level 0 applies when the catalogue does not know the person and also when there is no
    // campaign progress to ask.
    int32_t level = 0;
    if (const EPersonnelUnit* unit = catalogue != nullptr ? catalogue->FindPersonnelByPrototype(name) : nullptr) {
      level = progress != nullptr ? progress->GetUnitUpgradeLevel(unit->mId) : 0;
    } else {
      BLConsolePrintf("?Unknown Prototype %s, using Upgradelevel 0", OrderStackText(name));
    }
    EPerson* person = seat(prototype, false);
    if (person == nullptr) continue;
    person->SetUpgradeLevel(level);
    person->SetEquipment(EVehicle::CrewEquipmentOf(*person));
    if (person->HasCommand("SendDog")) {
      // The dog takes a transport seat and not a passenger seat. Its result is ignored: without
      // room the dog stays out and its handler keeps the seat.
      if (Prototype* dog = OrderStackPrototype(BLWString(EVehicle::kRescueDogPrototype))) seat(dog, true);
    }
  }
}

// True means the order is finished, either delivered or refunded, and Update() removes it; false
// means the entry is blocked and the order stays for another try.
bool EOrderStack::Deliver(EVehicleOrder& order) {
  EScene* scene = EScene::Get();
  Prototype* prototype = OrderStackPrototype(order.prototype);
  Game* game = Game::Get();
  EMission* mission = game != nullptr ? game->GetMission() : nullptr;
  // An order that cannot arrive gives its price back.
  auto refund = [&](const char* reason) {
    BLConsolePrintf("?EOrderStack: %s%s", reason, OrderStackText(order.prototype));
    // Spending a negative amount pays back: a price of 500 becomes SpendMoney(-500). The lambda
    // returns true so that a failed order is also removed from the queue.
    if (mission != nullptr) mission->SpendMoney(-order.price);
    return true;
  };
  if (scene == nullptr || prototype == nullptr) return refund("no prototype at its arrival for ");
  // A prototype that is no vehicle keeps these defaults and looks for an entry as a road unit of
  // type 0.
  int32_t vehicleType = 0;
  int32_t movementClass = kRoad;
  if (prototype->GetType() == Prototype::PT_VEHICLE) {
    vehicleType = OrderStackVehicleType(prototype);
    movementClass = MovementClassOf(vehicleType);
  }
  const EntryExitPoint* entry = FindFittingEntry(movementClass, vehicleType);
  if (entry == nullptr) return refund("no entry point for ");
  EVehicle* vehicle = TakeOrMakeVehicle(order, *prototype, *entry, movementClass, vehicleType);
  if (vehicle == nullptr) return refund("no vehicle could be made of ");
  // 2. A blocked entry keeps the vehicle hidden until it is free. A waiting vehicle is parked
  // outside the map while hidden: the test is made where it will come out.
  const int flags = IsHelicopterType(vehicleType) ? kHelicopterCollisionFlag : 0;
  const eng::Vec3 testAt = vehicle->IsHidden() ? eng::Vec3{vehicle->mHiddenPosition.x, vehicle->mHiddenPosition.y,
                                                           vehicle->mHiddenPosition.z}
                                               : vehicle->mPosition;
  if (GetSceneRouteFinder().HasCollision(vehicle, testAt, vehicle->mRotation, flags, kEntryCollisionMargin)) {
    // Keeping the id makes the next try reuse this vehicle instead of building a second one. Drone
    // and crew are added after this return, so repeated tries do not multiply them.
    order.waitingVehicleId = vehicle->GetId();
    vehicle->Hide();
    return false;
  }
  // 3. The drone rides along.
  const char16_t* droneFile = vehicle->HasCommand("SendDrone")     ? EVehicle::kPoliceDronePrototype
                              : vehicle->HasCommand("SendDroneFW") ? EVehicle::kFireDronePrototype
                                                                   : nullptr;
  if (droneFile != nullptr) {
    if (Prototype* droneType = OrderStackPrototype(BLWString(droneFile))) {
      if (auto* drone = dynamic_cast<EGenericObject*>(scene->AddObjectFromPrototype(droneType, -1))) {
        drone->SetTransformNoGrid(vehicle->mPosition, vehicle->mRotation);
        vehicle->AttachObject(drone);
      }
    }
  }
  // 4.
  vehicle->Show();
  order.waitingVehicleId = -1;
  SendIntoMap(*vehicle, order, *entry, movementClass, vehicleType);
  AddCrew(*vehicle, order);
  // Kept last because the hook may clear the stack and with it the order this reference names;
  // nothing below reads the order again.
  if (mission != nullptr) mission->OnVehicleArrived(vehicle);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Stored form

bool EOrderStack::SerializeTo(BLArchive& archive) const {
  for (const auto* list : {&mActive, &mPending}) {
    archive.WriteUInt32(static_cast<uint32_t>(list->size()));
    for (const EVehicleOrder& order : *list)
      if (!order.SerializeTo(archive)) return false;
  }
  archive.WriteFloat(mAircraftLockStart);
  return !archive.HasFailed();
}

bool EOrderStack::SerializeFrom(BLArchive& archive) {
  // Both lists are read into locals and swapped in at the end, so a broken archive leaves the
  // current orders in place.
  std::list<EVehicleOrder> lists[2];
  for (auto& list : lists) {
    uint32_t count = 0;
    archive.ReadUInt32(count);
    if (archive.HasFailed()) return false;
    if (count > kMaxStoredOrders) {
      BLConsolePrintf("?EOrderStack: %u stored orders are more than %u", count, kMaxStoredOrders);
      archive.SetFailed();
      return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
      EVehicleOrder order;
      // Stored games may carry a waiting vehicle, hence true here and false in
      // ReceiveOrderMessage().
      if (!order.SerializeFrom(archive, true)) return false;
      list.push_back(order);
    }
  }
  float lockStart = -1.0f;
  archive.ReadFloat(lockStart);
  if (archive.HasFailed()) return false;
  // The swap replaces the nodes Update() may be walking, so the generation changes here just as in
  // Clear().
  ++mGeneration;
  mActive.swap(lists[0]);
  mPending.swap(lists[1]);
  // A lock start that is not finite becomes -1, since a comparison with NaN in Update() would not
  // end a lock properly.
  mAircraftLockStart = OrderStackFinite(lockStart) ? lockStart : -1.0f;
  return true;
}
