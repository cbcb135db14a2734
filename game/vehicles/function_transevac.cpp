// The evacuation transport's module: cargo slots by identifier, the ordered units made inside it,
// the turbine, the arrival sound and the cargo lost with a wreck.
#include "game/vehicles/function_transevac.h"

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "baselib/rand15.h"
#include "game/actions/action_list.h"
#include "game/actions/action_registry.h"
#include "game/actions/small_actions.h"
#include "game/missions/mission.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_rebind.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_sounds.h"
#include "particles/game_entities.h"

namespace {

// A prototype by file name; names from outside the program must stay in their device.
Prototype* FindPrototypeByName(const BLWString& fileName) {
  // An empty name, a path that leaves its device and a missing lookup all give null, so callers
  // need one test and then skip that unit.
  if (fileName.IsEmpty() || !BLUrlStaysInDevice(fileName.GetText())) return nullptr;
  PrototypeLookup* lookup = GetPrototypeLookup();
  return lookup != nullptr ? lookup->GetPrototype(fileName) : nullptr;
}

// The alternative, when there is one, with probability one half (the random draw's lowest bit).
const BLWString& PickPrototype(const BLWString& prototype, const BLWString& alternative) {
  // The emptiness test comes first, so no random number is drawn for an order without an
  // alternative. The result refers to one of the two arguments and must not outlive them.
  if (!alternative.IsEmpty() && (BLRand15() & 1) != 0) return alternative;
  return prototype;
}

// The cargo unit leaves the scene by its own action (recorded like every push).
void DeleteCargoUnit(EGenericObject& unit) {
  // An idle unit or one whose current action can be interrupted gets the delete action in place of
  // its list. During an action that cannot be interrupted nothing is pushed.
  const EAction* head = unit.GetActionList().GetCurrent();
  if (head == nullptr || head->IsInterruptible()) unit.PushAction<EActionDeleteOwner>(APM_REPLACE);
}

}  // namespace

EVehicleFunctionTransEvac::EVehicleFunctionTransEvac(EVehicle* owner, int32_t type) : EVehicleFunction(owner, type) {
  // The arrays have no initialiser of their own, and 0 would pass the slot tests as a real
  // identifier, so each slot has to start at -1.
  mVehicles.fill(-1);
  mPersons.fill(-1);
}

// Release is called by its qualified name because virtual dispatch no longer reaches a derived
// class here. A second call after an earlier Release is harmless: the slots are filled with -1
// again and the null turbine ends it.
EVehicleFunctionTransEvac::~EVehicleFunctionTransEvac() { EVehicleFunctionTransEvac::Release(); }

// ------------------------------------------------------------------------------------------
// Cargo slots
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionTransEvac::AddVehicle(EVehicle* vehicle) {
  // A negative identifier marks an empty slot, so a unit without a valid one could not be told
  // from no cargo.
  if (vehicle == nullptr || vehicle->GetId() < 0) return false;
  // All slots are searched for the unit before one is chosen. With slots {-1, 7}, a single
  // combined loop would put unit 7 into slot 0 and carry it twice.
  for (int32_t id : mVehicles)
    if (id == vehicle->GetId()) return false;
  for (int32_t& slot : mVehicles) {
    // A slot counts as free when its identifier no longer leads to a vehicle, not just when it is
    // -1, so the place of a unit that left the scene is used again. The pointer difference gives
    // the slot's index for GetVehicle.
    if (GetVehicle(static_cast<int>(&slot - mVehicles.data())) != nullptr) continue;
    slot = vehicle->GetId();
    // The vehicle stays an object of the scene and is merely hidden; the slot holds its identifier
    // and owns nothing.
    vehicle->Hide();
    return true;
  }
  return false;
}

bool EVehicleFunctionTransEvac::AddPerson(EPerson* person) {
  if (person == nullptr || person->GetId() < 0) return false;
  for (int32_t id : mPersons)
    if (id == person->GetId()) return false;
  // This works as in AddVehicle, but the slots are resolved through GetPerson, so an identifier
  // that no longer leads to a person leaves room for a new one.
  for (int32_t& slot : mPersons) {
    if (GetPerson(static_cast<int>(&slot - mPersons.data())) != nullptr) continue;
    slot = person->GetId();
    person->Hide();
    return true;
  }
  return false;
}

EVehicle* EVehicleFunctionTransEvac::GetVehicle(int index) const {
  const EScene* scene = EScene::Get();
  // The range test stands before the array access, so callers may pass any index. The unit is
  // looked up anew on each call, which is why no pointer to a deleted vehicle can be kept here.
  if (index < 0 || index >= kVehicleSlots || mVehicles[index] < 0 || scene == nullptr) return nullptr;
  return ToVehicle(scene->FindActor(mVehicles[index]));
}

EPerson* EVehicleFunctionTransEvac::GetPerson(int index) const {
  const EScene* scene = EScene::Get();
  if (index < 0 || index >= kPersonSlots || mPersons[index] < 0 || scene == nullptr) return nullptr;
  return ToPerson(scene->FindPerson(mPersons[index]));
}

int EVehicleFunctionTransEvac::CountVehicles() const {
  int count = 0;
  // Slots are counted by resolving them, so an identifier left behind by a unit that is gone does
  // not count as cargo.
  for (int i = 0; i < kVehicleSlots; ++i)
    if (GetVehicle(i) != nullptr) ++count;
  return count;
}

int EVehicleFunctionTransEvac::CountPersons() const {
  int count = 0;
  for (int i = 0; i < kPersonSlots; ++i)
    if (GetPerson(i) != nullptr) ++count;
  return count;
}

bool EVehicleFunctionTransEvac::RemoveVehicle(EVehicle* vehicle) {
  if (vehicle == nullptr) return false;
  for (int32_t& slot : mVehicles) {
    // The comparison uses the raw identifier. One match is enough, since AddVehicle refuses a unit
    // that is already carried.
    if (slot != vehicle->GetId()) continue;
    // Freeing the slot does not show the vehicle again or move it; that is left to the caller.
    slot = -1;
    return true;
  }
  return false;
}

bool EVehicleFunctionTransEvac::RemovePerson(EPerson* person) {
  if (person == nullptr) return false;
  for (int32_t& slot : mPersons) {
    if (slot != person->GetId()) continue;
    slot = -1;
    return true;
  }
  return false;
}

// ------------------------------------------------------------------------------------------
// Installation and loading
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionTransEvac::OnInstall() {
  // A module without an owner has nothing to install, and this counts as success.
  if (mOwner == nullptr) return true;
  // 1. The turbine and the dummy door from the prototype's children.
  if (const Prototype* own = mOwner->mPrototype) {
    PrototypeLookup* lookup = GetPrototypeLookup();
    for (const PrototypeChild* child : own->mChildren) {
      if (child == nullptr) continue;
      Prototype* prototype = child->mPrototype;
      // A child may still lack its prototype and carry just a file name. It is then looked up by
      // that name, under the same device rule as FindPrototypeByName.
      if (prototype == nullptr && lookup != nullptr && BLUrlStaysInDevice(child->mFileName.GetText()))
        prototype = lookup->GetPrototype(child->mFileName);
      if (NameIs(*child, kDummyDoorChild)) {
        // The door is kept as a prototype pointer, with no object made for it. It can be null when
        // the lookup found nothing, and a later child of the same name replaces an earlier one.
        mDummyDoor = prototype;
        continue;
      }
      // The first turbine child with a usable prototype wins; the mTurbine test also keeps a
      // repeated installation from making a second one.
      if (!NameIs(*child, kTurbineChild) || mTurbine != nullptr || prototype == nullptr) continue;
      mTurbine = std::make_unique<EObject>(prototype);
      mTurbine->Initialize();
      if (auto* entity = dynamic_cast<BaseGameEntity_cl*>(mTurbine->mEntity)) entity->SetOwnerEntity(mOwner->mEntity);
      mTurbinePosition = child->mPosition;
      mTurbineRotation = child->mRotation;
      // The list gets a plain pointer while mTurbine keeps ownership, so Release has to take it
      // out of the list before the object is deleted.
      mAttachedObjects.push_back(mTurbine.get());
    }
  }
  // Placing the turbine now puts it on the vehicle before the first Update.
  PlaceTurbine();
  // 2. The ordered units, when the order window exists.
  if (IsReadingShadowCopy()) return true;
  SceneHud& hud = GetSceneHud();
  if (!hud.HasTransportOrderWindow()) return true;
  bool anyOrder = false;
  SceneHud::TransportVehicleOrder vehicleOrder;
  SceneHud::TransportPersonOrder personOrder;
  // Both loops end at the first filled order. The order variables just receive the answer;
  // LoadOrderedUnits reads the window again for itself.
  for (int slot = 0; slot < SceneHud::kTransportVehicleOrders && !anyOrder; ++slot)
    anyOrder = hud.GetTransportVehicleOrder(slot, vehicleOrder);
  for (int slot = 0; slot < SceneHud::kTransportPersonOrders && !anyOrder; ++slot)
    anyOrder = hud.GetTransportPersonOrder(slot, personOrder);
  if (anyOrder) LoadOrderedUnits();
  mOwner->mAuxByte5 = false;
  // The sound is requested even when nothing was ordered. Update plays it, provided there is a
  // turbine.
  mArrivalSound = kArrivalPending;
  // The orders are cleared after loading, since LoadOrderedUnits reads them from the window. Left
  // in place, they would be delivered again by the next transport installed.
  hud.ClearTransportOrders();
  return true;
}

void EVehicleFunctionTransEvac::LoadOrderedUnits() {
  EScene* scene = EScene::Get();
  // The method is public, so it repeats the tests OnInstall has made. MakeOrderedPerson and
  // MakeRescueDog use the scene and the owner without testing them and rely on this line.
  if (mOwner == nullptr || scene == nullptr || IsReadingShadowCopy()) return;
  const SceneHud& hud = GetSceneHud();
  // 1. Vehicles: only the window's eight slots are read.
  for (int slot = 0; slot < SceneHud::kTransportVehicleOrders; ++slot) {
    SceneHud::TransportVehicleOrder order;
    if (!hud.GetTransportVehicleOrder(slot, order)) continue;
    Prototype* prototype = FindPrototypeByName(PickPrototype(order.prototype, order.alternative));
    EVehicle* vehicle = prototype != nullptr ? ToVehicle(scene->AddObjectFromPrototype(prototype, -1)) : nullptr;
    // A missing prototype or an object that is no vehicle costs this one order; the following
    // slots are still handled.
    if (vehicle == nullptr) continue;
    // The vehicle takes the transport's own position and rotation, so it is already there when it
    // is let out.
    vehicle->SetTransformNoGrid(mOwner->mPosition, mOwner->mRotation);
    vehicle->SetPlayer(mOwner->GetPlayer());
    vehicle->SetPassengerCapacity(order.passengers, true);
    vehicle->SetTransportCapacity(order.transports, true);
    // The order gives the speed in catalogue units, and the division turns it into the unit the
    // vehicle moves with.
    vehicle->SetSpeed(order.speed / EVehicle::kCatalogueSpeedDivisor);
    vehicle->RemoveCommand("GoHome");
    AddVehicle(vehicle);
    // The mission hears of the vehicle last, when player, capacities, speed and slot are set, so
    // its handler sees a finished unit.
    if (EMission* mission = RunningMission()) mission->OnVehicleArrived(vehicle);
  }
  // 2-5. Persons: only the window's twelve slots are read.
  for (int slot = 0; slot < SceneHud::kTransportPersonOrders; ++slot) {
    SceneHud::TransportPersonOrder order;
    if (!hud.GetTransportPersonOrder(slot, order)) continue;
    EPerson* person = MakeOrderedPerson(order.prototype, order.alternative, order.known);
    if (person == nullptr) continue;
    // 3.
    person->SetEquipment(EVehicle::CrewEquipmentOf(*person));
    // 4.
    if (person->HasCommand("SendDog")) MakeRescueDog(*person);
    // 5.
    if (EMission* mission = RunningMission()) mission->OnPersonArrived(person);
  }
  // 6.
  PushUnloadAction();
  // 7.
  mOwner->mAuxByte5 = false;
  mArrivalSound = kArrivalPending;
}

EPerson* EVehicleFunctionTransEvac::MakeOrderedPerson(const BLWString& prototypeName, const BLWString& alternative,
                                                      bool known) {
  EScene* scene = EScene::Get();
  // The choice is made once and kept in a reference, so that the prototype looked up and the name
  // printed below are the same.
  const BLWString& name = PickPrototype(prototypeName, alternative);
  Prototype* prototype = FindPrototypeByName(name);
  EPerson* person = prototype != nullptr ? ToPerson(scene->AddObjectFromPrototype(prototype, -1)) : nullptr;
  if (person == nullptr) return nullptr;
  int32_t level = 0;
  if (known) {
    // The upgrade level is stored under the prototype's own name, not under the file name of the
    // order.
    level = GetSceneGameSession().GetUnitUpgradeLevel(prototype->mName.ToNarrow());
  } else {
    BLConsolePrintf("?Unknown Prototype %s, using Upgradelevel 0", name.ToNarrow().GetText());
  }
  // An order not marked as known still gives a person, at level 0 and with a console message.
  person->SetUpgradeLevel(level);
  person->SetTransformNoGrid(mOwner->mPosition, mOwner->mRotation);
  person->SetPlayer(mOwner->GetPlayer());
  person->RemoveCommand("GoHome");
  // With every slot taken the person stays in the scene, visible.
  AddPerson(person);
  return person;
}

void EVehicleFunctionTransEvac::MakeRescueDog(EPerson& handler) {
  EScene* scene = EScene::Get();
  Prototype* prototype = FindPrototypeByName(BLWString(EVehicle::kRescueDogPrototype));
  EPerson* dog = prototype != nullptr ? ToPerson(scene->AddObjectFromPrototype(prototype, -1)) : nullptr;
  // Without the dog's prototype the handler is delivered alone.
  if (dog == nullptr) return;
  dog->SetTransformNoGrid(mOwner->mPosition, mOwner->mRotation);
  dog->SetPlayer(mOwner->GetPlayer());
  // The pair is tied from both sides: the dog gets a pointer to its handler, the handler the dog's
  // identifier.
  dog->SetLinked(true, &handler);
  handler.SetCompanion(dog->GetId());
  // AddPerson hides the units that take a slot. The dog takes none, so it is hidden here, and
  // CountPersons does not include it.
  dog->Hide();
}

void EVehicleFunctionTransEvac::PushUnloadAction() {
  // The unloading action is made by its class name; without that class the cargo waits in the
  // transport. A transport simulated as a rigid body is not unloaded.
  std::unique_ptr<EAction> action(CreateActionByName("EActionUnloadTransEvac"));
  if (action == nullptr) return;
  EVehicle* owner = mOwner;
  EActionList::Initializer init;
  // The callback captures nothing, so the owner travels through the untyped context. It must go in
  // as an EVehicle pointer, because the callback casts it back to exactly that type.
  init.context = owner;
  init.call = [](void* context, EAction& queued) { return queued.SetOwner(static_cast<EVehicle*>(context)); };
  // The push replaces what the transport was doing, and ownership of the action moves into the
  // list.
  EActionList::Push(*mOwner, APM_REPLACE, true, std::move(action), init);
}

// ------------------------------------------------------------------------------------------
// Update, wreck and release
// ------------------------------------------------------------------------------------------

void EVehicleFunctionTransEvac::PlaceTurbine() {
  if (mTurbine == nullptr || mOwner == nullptr) return;
  const eng::Vec3 offset{mTurbinePosition.x, mTurbinePosition.y, mTurbinePosition.z};
  // The child's position is given in the vehicle's frame, so it is turned before it is added. For
  // a vehicle at (100, 50, 0) turned 90 degrees to the left, an offset of (2, 0, 0) becomes (0, 2,
  // 0) and the turbine stands at (100, 52, 0).
  const eng::Vec3 position = mOwner->mPosition + mOwner->mRotation * offset;
  // The turbine's own rotation applies first and the vehicle's second; the reverse order would
  // tilt it about the wrong axes.
  const eng::Mat3 rotation = mOwner->mRotation * mTurbineRotation;
  mTurbine->SetTransformNoGrid(position, rotation);
  // The visible entity has a pose of its own and is moved along with the object.
  if (mTurbine->mEntity != nullptr) {
    mTurbine->mEntity->SetPosition(position);
    mTurbine->mEntity->SetRotationMatrix(rotation);
  }
}

bool EVehicleFunctionTransEvac::Update() {
  // The arrival sound is played at the turbine, so without one it stays pending and silent.
  if (mTurbine == nullptr) return true;
  PlaceTurbine();
  // One field serves as request and handle: 0 asks for the sound, and any other result of
  // PlayShared is stored and keeps it from starting again.
  if (mArrivalSound == kArrivalPending) {
    mArrivalSound = GetVehicleSounds().PlayShared(kArrivalSound, mTurbine->mPosition);
    // A sound that could not start is not retried every tick.
    if (mArrivalSound == kArrivalPending) mArrivalSound = kNoArrivalSound;
  }
  return true;
}

void EVehicleFunctionTransEvac::OnWrecked() {
  // The mission may be null, which skips the counting but not the deletion. The counters are found
  // by their exact names.
  EMission* mission = RunningMission();
  for (int i = 0; i < kVehicleSlots; ++i) {
    EVehicle* vehicle = GetVehicle(i);
    if (vehicle == nullptr) continue;
    DeleteCargoUnit(*vehicle);
    if (mission != nullptr) mission->AddToCounterByName("Burnt Vehicles", 1);
  }
  for (int i = 0; i < kPersonSlots; ++i) {
    EPerson* person = GetPerson(i);
    if (person == nullptr) continue;
    DeleteCargoUnit(*person);
    if (mission != nullptr) {
      // A lost person counts twice, once among the squad and once among all persons.
      mission->AddToCounterByName("Squad deaths", 1);
      mission->AddToCounterByName("Person deaths", 1);
    }
  }
  mVehicles.fill(-1);
  mPersons.fill(-1);
  Release();
  mAttachedObjects.clear();
}

void EVehicleFunctionTransEvac::Release() {
  mVehicles.fill(-1);
  mPersons.fill(-1);
  // The slots are emptied before this test, so a transport without a turbine loses its cargo list
  // too.
  if (mTurbine == nullptr) return;
  // The list and the grid both know the turbine by plain pointer. It leaves both before reset
  // deletes it; the other way round they would point at freed memory.
  mAttachedObjects.remove(mTurbine.get());
  if (SceneGrid* grid = Actor::GetSceneGrid()) grid->RemoveObject(mTurbine.get(), true);
  mTurbine.reset();
}

// ------------------------------------------------------------------------------------------
// Stored form
// ------------------------------------------------------------------------------------------

bool EVehicleFunctionTransEvac::SerializeTo(BLArchive& archive) {
  // The stored form is 20 integers, vehicles first. A stale identifier is written as -1, so it
  // cannot match another unit on loading. SerializeFrom depends on this order and on both slot
  // counts.
  for (int i = 0; i < kVehicleSlots; ++i) archive.WriteInt32(GetVehicle(i) != nullptr ? mVehicles[i] : -1);
  for (int i = 0; i < kPersonSlots; ++i) archive.WriteInt32(GetPerson(i) != nullptr ? mPersons[i] : -1);
  return !archive.HasFailed();
}

bool EVehicleFunctionTransEvac::SerializeFrom(BLArchive& archive) {
  // Reading goes into local arrays, so a record that breaks off leaves the current cargo as it
  // was.
  std::array<int32_t, kVehicleSlots> vehicles{};
  std::array<int32_t, kPersonSlots> persons{};
  for (int32_t& id : vehicles) archive.ReadInt32(id);
  for (int32_t& id : persons) archive.ReadInt32(id);
  if (archive.HasFailed()) return false;
  // The identifiers are stored before they are tested because GetVehicle and GetPerson read the
  // members. The units must already be in the scene at this point, or their slots are emptied.
  mVehicles = vehicles;
  mPersons = persons;
  // An identifier that names no unit of the scene leaves its slot empty.
  for (int i = 0; i < kVehicleSlots; ++i)
    if (GetVehicle(i) == nullptr) mVehicles[i] = -1;
  for (int i = 0; i < kPersonSlots; ++i)
    if (GetPerson(i) == nullptr) mPersons[i] = -1;
  return true;
}

void EVehicleFunctionTransEvac::RebindPrototypes(PrototypeLookup& lookup) {
  // The module does not own this prototype, so the pointer has to be exchanged when the prototypes
  // are looked up anew.
  mDummyDoor = LookUpPrototypeAgain(lookup, mDummyDoor);
  RebindPartPrototype(mTurbine, lookup);
}
