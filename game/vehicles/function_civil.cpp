// The civil traffic modules: taxis, buses and delivery cars halting at the stopping points on
// their street paths, calling the civilians who wait there and letting their passengers off.
#include <cmath>

#include "baselib/archive.h"
#include "baselib/pathcheck.h"
#include "baselib/rand15.h"
#include "game/actions/small_actions.h"
#include "game/actions/boarding_actions.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/find_path.h"
#include "game/actions/move_action.h"
#include "game/actions/redirect_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/dog_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actors/path.h"
#include "game/actors/stopping_point.h"
#include "game/actors/waiting_point.h"
#include "game/objects/prototype_child.h"
#include "game/objects/vehicle_prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"

namespace {

// Runs civil vehicles through halts, with each Update taking a small step and returning. FindStop
// names a halt within reach, DriveIntoStop replaces the vehicle's actions with the drive into it,
// and an empty action queue then counts as arrival. Passengers get off first and waiting civilians
// are called afterwards, before the vehicle returns to its standard path. Halts and persons are
// kept as ids and looked up again at each use, so one that has gone reads as null. mStopId names
// the halt being served, while mLastStopId bars the previous one until the vehicle is out of its
// reach.
StoppingPoint* FindStoppingPoint(int32_t id) {
  EScene* scene = EScene::Get();
  return id < 0 || scene == nullptr ? nullptr
                                    : static_cast<StoppingPoint*>(Actor::AsKind(scene->FindStoppingPoint(id), AK_STOPPING_POINT));
}

// A negative id gives null, so an unset member of -1 can be passed without a check; so can an id
// whose person has gone, as long as the caller tests the result.
EPerson* FindPersonById(int32_t id) {
  EScene* scene = EScene::Get();
  return id < 0 || scene == nullptr ? nullptr : ToPerson(scene->FindPerson(id));
}

// Height is left out: offsets of 3 and 4 give 5 whatever the two z values are.
float Distance2D(const eng::Vec4& a, const eng::Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// A multiplayer client in a running match.
bool IsClientInMatch() {
  const int kind = GetSceneGameSession().GetSessionKind();
  return kind == 6 || kind == 10 || kind == 11;
}

// The injury limit is the same one CallCivilian tests before it gives orders, so a civilian popped
// while injured is dropped at the next check.
bool IsUnable(const EPerson& person) { return person.mInjuryState >= 1 || person.IsLinked(); }

// Still walking to the vehicle: actions queued and the head is no wait.
bool IsBusy(const EPerson& person) { return person.HasActions() && !person.IsWaiting(); }

void ReadStopId(BLArchive& archive, int32_t& id) { archive.ReadInt32(id); }

}  // namespace

// ------------------------------------------------------------------------------------------
// The shared steps
// ------------------------------------------------------------------------------------------

StoppingPoint* EVehicleFunctionCivil::GetStop() const { return FindStoppingPoint(mStopId); }
StoppingPoint* EVehicleFunctionCivil::GetLastStop() const { return FindStoppingPoint(mLastStopId); }

// Takes the first fitting halt in the scene's list order, which need not be the nearest. When
// nothing fits, mStopId keeps its old value, so a caller that may hold a stale id has to clear it
// first.
void EVehicleFunctionCivil::FindStop() {
  EScene* scene = EScene::Get();
  EVehicle* vehicle = mOwner;
  if (scene == nullptr || vehicle == nullptr) return;
  const eng::Vec4 here{vehicle->mPosition.x, vehicle->mPosition.y, vehicle->mPosition.z, 1.0f};
  for (auto* node = scene->mStoppingPoints.First(); node != nullptr; node = scene->mStoppingPoints.Next(node)) {
    auto* stop = static_cast<StoppingPoint*>(Actor::AsKind(node->mValue, AK_STOPPING_POINT));
    if (stop == nullptr) continue;
    const float distance = Distance2D(stop->mTriggerCentre, vehicle->mPosition);
    // This test comes before those for type and trigger area, so the bar on the last halt can be
    // lifted even when the vehicle is far outside its trigger.
    if (stop->GetId() == mLastStopId) {
      // The last stop is skipped until the vehicle has left it behind.
      if (distance > kStopReach) {
        // Lifting the bar does not end the search: the same pass may still pick another halt
        // further down the list.
        mLastStopId = -1;
        // For bus stops mRandomHalt serves as the "free" mark. It was cleared when this bus took
        // the stop and is given back here, once the bus is beyond kStopReach, so that another bus
        // can take it.
        if (mStopType == StoppingPoint::ST_BUS_STOP) stop->mRandomHalt = true;
      }
      continue;
    }
    // Being near is not enough; the vehicle must also stand inside the halt's trigger area. The
    // distance test comes first and spares the area test for far halts.
    if (stop->mType != mStopType || distance >= kStopReach || !stop->IsInTriggerArea(here)) continue;
    if (mStopType == StoppingPoint::ST_BUS_STOP) {
      // A bus takes a stop only while no other bus serves it.
      if (!stop->mRandomHalt) continue;
      stop->mRandomHalt = false;
    }
    mStopId = stop->GetId();
    return;
  }
}

// The vehicle ends up facing against the halt's along vector: an along of (0, 1, 0) gives the
// direction (0, -1, 0) and a heading of minus a quarter turn.
void EVehicleFunctionCivil::DriveIntoStop(StoppingPoint& stop) {
  EVehicle* vehicle = mOwner;
  const eng::Vec3 along = stop.GetAlong();
  const eng::Vec3 direction{-along.x, -along.y, -along.z};
  eng::Vec4 target = stop.mPosition;
  if (mStopType == StoppingPoint::ST_BUS_STOP) {
    // A bus stands forward by 0.3 of its length.
    const float length = vehicle->GetBoxMax().x - vehicle->GetBoxMin().x;
    // The shift follows the final heading, so a bus 1000 units long stops 300 units beyond the
    // halt's position in its driving direction.
    target.x += direction.x * length * 0.3f;
    target.y += direction.y * length * 0.3f;
    target.z += direction.z * length * 0.3f;
  }
  vehicle->PushAction<EActionFindPath>(APM_REPLACE, target, std::atan2(direction.y, direction.x));
  // Takes the vehicle off its street path while it drives in. Whoever ends the halt must name the
  // standard path again, as LeaveStop and the delivery car's last state do.
  vehicle->SetPath(nullptr, vehicle->mPathMode, 0.0f, false);
}

// Ends the halt in an order that matters: the ids change hands, the standard path is set again,
// and then the queue is rebuilt as wait, bus wait and redirect.
void EVehicleFunctionCivil::LeaveStop(float wait) {
  EVehicle* vehicle = mOwner;
  // Must be fetched before mStopId is cleared below, since GetStop looks the halt up through that
  // id.
  StoppingPoint* stop = GetStop();
  // Without this the vehicle, still standing within reach, would find the same halt again on its
  // next search.
  mLastStopId = mStopId;
  mStopId = -1;
  vehicle->SetPathByNameW(vehicle->mStandardPath.GetText(), vehicle->mPathFlag, 0.0f);
  // Replaces whatever was queued, so the two actions after it have to be appended or they would
  // throw the wait away.
  vehicle->PushAction<EActionWait>(APM_REPLACE, wait);
  if (stop != nullptr) vehicle->PushAction<EActionBusWait>(APM_APPEND, static_cast<Actor*>(stop));
  vehicle->PushAction<EActionRedirectCar>(APM_APPEND, 1);
}

// A halt that has gone, or one without a waiting point, counts as having nobody waiting.
bool EVehicleFunctionCivil::HasWaitingCivilians() const {
  const StoppingPoint* stop = GetStop();
  return stop != nullptr && stop->mWaitingPoint != nullptr && !stop->mWaitingPoint->GetPersons().empty();
}

// Takes the first civilian off the waiting point and sends him to the vehicle. Returns his id, or
// -1 when nobody could be taken. An injured civilian gets no orders, yet his id is returned;
// DropCalledIfUnable sorts him out on a later tick.
int32_t EVehicleFunctionCivil::CallCivilian(float wait) {
  StoppingPoint* stop = GetStop();
  if (stop == nullptr || stop->mWaitingPoint == nullptr) return -1;
  EPerson* civilian = ToPerson(stop->mWaitingPoint->PopFirstPerson());
  if (civilian == nullptr) return -1;
  if (civilian->mInjuryState < 1) {
    eng::Vec4 approach;
    mOwner->GetApproachPoint(approach, civilian, 4, nullptr);
    // The walk replaces his former actions, and entering and waiting are queued behind it. The
    // closing wait is the sign that he is through: IsBusy turns false once a wait heads his queue.
    civilian->MoveToOnObject(APM_REPLACE, mOwner, approach, false);
    civilian->PushAction<EActionEnterCar>(APM_APPEND, mOwner);
    civilian->PushAction<EActionWait>(APM_APPEND, wait);
    if (PersonRoleInfo* role = civilian->GetRole()) role->LeaveWaitingPoint();
  }
  return civilian->GetId();
}

// Gives three answers: true when the called person is gone or unable, false with busy set while he
// is still on his way, and false without busy when he has finished. Callers must look at busy
// before treating false as boarded.
bool EVehicleFunctionCivil::DropCalledIfUnable(int32_t id, bool& busy) {
  busy = false;
  EPerson* called = FindPersonById(id);
  if (called == nullptr) return true;
  if (IsUnable(*called)) {
    // Both sides of the waiting link are undone, the person's role here and the waiting point's
    // own record below, so neither goes on naming the other.
    if (PersonRoleInfo* role = called->GetRole()) role->LeaveWaitingPoint();
    StoppingPoint* stop = GetStop();
    if (stop != nullptr && stop->mWaitingPoint != nullptr) stop->mWaitingPoint->ForgetPerson(called);
    return true;
  }
  busy = IsBusy(*called);
  return false;
}

// Cuts short the walk to the vehicle by replacing the person's queue with a brief wait. The id is
// cleared through the reference even when the person is no longer found.
void EVehicleFunctionCivil::StopCalled(int32_t& id) {
  if (EPerson* called = FindPersonById(id)) called->PushAction<EActionWait>(APM_REPLACE, 1.0f);
  id = -1;
}

// ------------------------------------------------------------------------------------------
// Taxi
// ------------------------------------------------------------------------------------------

EVehicleFunctionTaxi::EVehicleFunctionTaxi(EVehicle* owner, int32_t type)
    : EVehicleFunctionCivil(owner, type, StoppingPoint::ST_TAXI_STAND) {}

// A module installed on a vehicle that already carries persons (a savegame being read, a type
// change) keeps the seats as they are: clearing them would lose the seated persons.
bool EVehicleFunctionCivil::SetSeatsUnlessOccupied(int32_t capacity) {
  // The result tells whether the seats were set; the installs below ignore it, because keeping
  // occupied seats is no failure.
  if (mOwner == nullptr || mOwner->GetPassengerCount() > 0) return false;
  mOwner->SetPassengerCapacity(capacity, true);
  return true;
}

bool EVehicleFunctionTaxi::OnInstall() {
  SetSeatsUnlessOccupied(1);
  return true;
}

// The phase follows from mStopId, the action queue and mAwaitingFare instead of a state number.
// One halt runs over several ticks: drive in, empty the seat, call a fare, wait for him, leave.
bool EVehicleFunctionTaxi::Update() {
  EVehicle* taxi = mOwner;
  if (taxi == nullptr || taxi->IsWrecked()) return true;
  StoppingPoint* stop = GetStop();
  if (stop == nullptr) {
    // FindStop does not clear an id it cannot replace, so the id of a vanished halt has to go
    // first.
    mStopId = -1;
    FindStop();
    stop = GetStop();
    if (stop == nullptr) return true;
    // Decided before driving in, so a taxi with no business here keeps its actions and its path.
    if (taxi->GetPassengerCount() == 0 && !HasWaitingCivilians()) {
      // Nobody to drop and nobody to take: drive on.
      mLastStopId = mStopId;
      mStopId = -1;
    } else {
      DriveIntoStop(*stop);
    }
    return true;
  }
  // Actions still queued mean the taxi is driving in; the steps below need it standing.
  if (taxi->HasActions()) return true;
  // Arrived.
  if (!mAwaitingFare && taxi->GetPassengerCount() > 0) {
    for (int32_t id : taxi->GetPassengers()) {
      EPerson* passenger = FindPersonById(id);
      // Passengers already getting off are left alone. This runs each tick until the seat is
      // empty, and a fresh order each time would restart their leaving.
      if (passenger != nullptr && !passenger->IsCurrentAction("EActionLeaveCar"))
        passenger->PushAction<EActionLeaveCar>(APM_REPLACE, taxi, -1, -1);
    }
    // No fare is called while somebody is still aboard, as the taxi is set up with one seat.
    return true;
  }
  if (!mAwaitingFare) {
    mFareId = CallCivilian(1.0f);
    // Set even when nobody could be called, so the next tick moves on to leaving. It also keeps
    // the fare seated: once he is aboard the passenger count is above 0 again, and the unloading
    // branch would otherwise put him out.
    mAwaitingFare = true;
    return true;
  }
  bool busy = false;
  // With no fare called, busy stays false and the taxi goes straight on to leaving.
  if (mFareId >= 0 && DropCalledIfUnable(mFareId, busy)) {
    mFareId = -1;
  } else if (busy) {
    return true;
  }
  // A fare who came through gives a wait of 2; with nobody called, or one dropped, the taxi leaves
  // with a wait of 0.
  const float wait = mFareId >= 0 ? 2.0f : 0.0f;
  // Cleared so that the next halt starts with unloading again.
  mAwaitingFare = false;
  mFareId = -1;
  LeaveStop(wait);
  return true;
}

// The order of the fields is the format: SerializeFrom has to read them in the same sequence.
bool EVehicleFunctionTaxi::SerializeTo(BLArchive& archive) {
  archive.WriteBool(mAwaitingFare);
  archive.WriteInt32(mStopId);
  archive.WriteInt32(mLastStopId);
  archive.WriteInt32(mFareId);
  return !archive.HasFailed();
}

// Reads into locals and copies them over once the archive has proved whole, so a short record
// leaves the module as it was.
bool EVehicleFunctionTaxi::SerializeFrom(BLArchive& archive) {
  bool awaiting = false;
  int32_t stop = -1, last = -1, fare = -1;
  archive.ReadBool(awaiting);
  ReadStopId(archive, stop);
  ReadStopId(archive, last);
  archive.ReadInt32(fare);
  if (archive.HasFailed()) return false;
  mAwaitingFare = awaiting;
  mStopId = stop;
  mLastStopId = last;
  mFareId = fare;
  return true;
}

// ------------------------------------------------------------------------------------------
// Bus
// ------------------------------------------------------------------------------------------

EVehicleFunctionBus::EVehicleFunctionBus(EVehicle* owner, int32_t type)
    : EVehicleFunctionCivil(owner, type, StoppingPoint::ST_BUS_STOP) {}

bool EVehicleFunctionBus::OnInstall() {
  SetSeatsUnlessOccupied(8);
  return true;
}

// State 0 looks for a stop, 1 drives in, 2 lets passengers off one by one and 3 takes civilians
// aboard one by one. mCount changes its meaning on the way: in state 2 it is the number to keep
// aboard, in state 3 the number to fill up to.
bool EVehicleFunctionBus::Update() {
  EVehicle* bus = mOwner;
  if (bus == nullptr || bus->IsWrecked()) return true;
  switch (mState) {
    case 0: {
      FindStop();
      StoppingPoint* stop = GetStop();
      if (stop == nullptr) return true;
      if (bus->GetPassengerCount() == 0 && !HasWaitingCivilians()) {
        // FindStop has already claimed this stop. Naming it as the last one lets a later search
        // free it again once the bus is out of reach.
        mLastStopId = mStopId;
        mStopId = -1;
        return true;
      }
      DriveIntoStop(*stop);
      mState = 1;
      // Draws how many stay aboard, from 0 to the present count. With 4 passengers a draw of 1
      // means that 3 get off. The added 1 also keeps the divisor above zero for an empty bus.
      mCount = static_cast<int32_t>(BLRand15() % (bus->GetPassengerCount() + 1));
      mPersonId = -1;
      return true;
    }
    case 1:
      if (!bus->HasActions()) mState = 2;
      return true;
    case 2: {
      EPerson* leaving = FindPersonById(mPersonId);
      // The next passenger is not picked until the one before has finished leaving.
      if (leaving != nullptr && leaving->IsCurrentAction("EActionLeaveCar")) return true;
      mPersonId = -1;
      const int32_t count = bus->GetPassengerCount();
      if (count > mCount) {
        // A random one of the occupied seats gets off.
        int32_t pick = static_cast<int32_t>(BLRand15() % count);
        for (int32_t id : bus->GetPassengers()) {
          // Ids of 0 or below are passed over without using up the pick, so the draw counts
          // occupied seats alone.
          if (id <= 0) continue;
          // Compares first and counts down afterwards: a pick of 0 takes the first occupied seat,
          // a pick of 2 the third.
          if (pick-- != 0) continue;
          EPerson* passenger = FindPersonById(id);
          // An id without a person ends this attempt; the next tick draws again.
          if (passenger == nullptr) break;
          mPersonId = id;
          passenger->PushAction<EActionLeaveCar>(APM_REPLACE, bus, -1, -1);
          break;
        }
        return true;
      }
      mState = 3;
      // Draws 0 to 8 as the number to fill up to, which matches the eight seats set at install. A
      // draw at or below the present count means nobody is called.
      mCount = static_cast<int32_t>(BLRand15() % 9);
      return true;
    }
    case 3: {
      bool busy = false;
      if (mPersonId >= 0 && DropCalledIfUnable(mPersonId, busy)) {
        mPersonId = -1;
        // A lost civilian lowers the goal as well: with 3 aboard and a goal of 5, one dropout
        // leaves room for one more call, not two.
        --mCount;
      } else if (busy) {
        return true;
      }
      // Calls a single civilian and waits for him on the next ticks, so the passenger count is up
      // to date before the next one is called.
      if (bus->GetPassengerCount() < mCount && HasWaitingCivilians()) {
        mPersonId = CallCivilian(5.0f);
        return true;
      }
      // The last person called may have boarded and still be named here; state 2 of the next stop
      // would otherwise look at him first.
      mPersonId = -1;
      LeaveStop(2.0f);
      mState = 0;
      return true;
    }
    default: mState = 0; return true;
  }
}

bool EVehicleFunctionBus::SerializeTo(BLArchive& archive) {
  archive.WriteBool(mSpare);
  archive.WriteInt32(mCount);
  archive.WriteInt32(mState);
  archive.WriteInt32(mStopId);
  archive.WriteInt32(mLastStopId);
  archive.WriteInt32(mPersonId);
  return !archive.HasFailed();
}

// A state outside 0 to 3 is refused along with a short record, and no member changes in either
// case.
bool EVehicleFunctionBus::SerializeFrom(BLArchive& archive) {
  bool spare = false;
  int32_t count = 0, state = 0, stop = -1, last = -1, person = -1;
  archive.ReadBool(spare);
  archive.ReadInt32(count);
  archive.ReadInt32(state);
  ReadStopId(archive, stop);
  ReadStopId(archive, last);
  archive.ReadInt32(person);
  if (archive.HasFailed() || state < 0 || state > 3) return false;
  mSpare = spare;
  mCount = count;
  mState = state;
  mStopId = stop;
  mLastStopId = last;
  mPersonId = person;
  return true;
}

// ------------------------------------------------------------------------------------------
// Delivery car
// ------------------------------------------------------------------------------------------

EVehicleFunctionDriverCar::EVehicleFunctionDriverCar(EVehicle* owner, int32_t type)
    : EVehicleFunctionCivil(owner, type, StoppingPoint::ST_CAR_HALT) {}

EPerson* EVehicleFunctionDriverCar::GetDriver() const { return FindPersonById(mDriverId); }

// Gives the halt's walk for as long as mStopId names a halt that exists, which includes the time
// after the driver has set out.
EPath* EVehicleFunctionDriverCar::GetStopPath() const {
  const StoppingPoint* stop = GetStop();
  return stop != nullptr ? stop->mPath : nullptr;
}

// Seats a driver made from the vehicle prototype's entry. Each early exit still returns true, so a
// car that gets no driver keeps its module.
bool EVehicleFunctionDriverCar::OnInstall() {
  EVehicle* car = mOwner;
  if (car == nullptr || IsClientInMatch()) return true;
  // A car that already carries somebody (read from a savegame) keeps its seats and driver.
  if (car->GetPassengerCount() > 0) return true;
  car->SetPassengerCapacity(1, false);
  EScene* scene = EScene::Get();
  // No second driver for a car read from a savegame or that already carries one.
  if (scene == nullptr || scene->mMakingShadow || scene->mLoadingArchive) return true;
  // The default driver stands in when the car's prototype is no VehiclePrototype. A
  // VehiclePrototype with an empty entry leaves the car without a driver.
  const auto* prototype = dynamic_cast<const VehiclePrototype*>(car->GetPrototype());
  const BLWString file = prototype != nullptr ? prototype->mDriver : BLWString(kDefaultDriver);
  PrototypeLookup* lookup = GetPrototypeLookup();
  Prototype* driverPrototype =
      lookup != nullptr && !file.IsEmpty() && BLUrlStaysInDevice(file.GetText()) ? lookup->GetPrototype(file) : nullptr;
  if (driverPrototype == nullptr) return true;
  EPerson* driver = ToPerson(scene->AddObjectFromPrototype(driverPrototype, -1));
  if (driver == nullptr) return true;
  // Put at the car's own place before he is seated, as he has just been added to the scene.
  driver->SetTransformNoGrid(car->mPosition, car->mRotation);
  // If the car takes no passenger, the new person must leave the scene again, or he would be left
  // behind as a stray.
  if (!car->AddPassenger(driver)) {
    scene->RemoveActor(driver);
    return true;
  }
  mDriverId = driver->GetId();
  driver->SetControllable(false, false);
  // A driver with another role, or with none, fails the cast and is simply not linked to the car.
  if (auto* civilian = dynamic_cast<PersonRoleCivilian*>(driver->GetRole())) civilian->SetCommuteVehicle(car);
  return true;
}

// Undoes the link made at install, so the driver's role no longer points at a car that is now a
// wreck.
void EVehicleFunctionDriverCar::OnWrecked() {
  EPerson* driver = GetDriver();
  if (driver == nullptr) return;
  if (auto* civilian = dynamic_cast<PersonRoleCivilian*>(driver->GetRole())) civilian->SetCommuteVehicle(nullptr);
}

// State 0 picks a halt, 1 drives in, 2 sends the driver out on arrival, 3 gives him the halt's
// walk and 4 waits until somebody sits in the car again. It leaves the halt by its own steps,
// without LeaveStop.
bool EVehicleFunctionDriverCar::Update() {
  EVehicle* car = mOwner;
  if (car == nullptr || car->IsWrecked()) return true;
  switch (mState) {
    case 0: {
      // The halt served last stays named until a search replaces it.
      mStopId = -1;
      FindStop();
      StoppingPoint* stop = GetStop();
      if (stop == nullptr) return true;
      // A halt without a path is never served; a "RandomHalt" one about every second time.
      if (stop->mPath == nullptr || (stop->mRandomHalt && BLRand15() > 16384)) {
        // Passing a halt also bars it. Without that the draw would be repeated each tick while the
        // car is in reach, and the halt would soon be served after all.
        mLastStopId = mStopId;
        mStopId = -1;
        return true;
      }
      mState = 1;
      return true;
    }
    case 1: {
      StoppingPoint* stop = GetStop();
      // The halt was found on an earlier tick and may have gone since; the search then starts
      // over.
      if (stop == nullptr) {
        mState = 0;
        return true;
      }
      DriveIntoStop(*stop);
      mState = 2;
      return true;
    }
    case 2: {
      EPerson* driver = GetDriver();
      // The car must have stopped before the driver is told to get out.
      if (car->HasActions() || driver == nullptr) return true;
      driver->PushAction<EActionLeaveCar>(APM_REPLACE, car, -1, -1);
      mState = 3;
      return true;
    }
    case 3: {
      // The driver takes the halt's walk once he is out of the car: a seated person has no
      // collision box, and a path given to him then would be made to ignore collisions for
      // every walker that uses it. A driver still seated when his leaving ends rides on.
      EPerson* driver = GetDriver();
      if (driver != nullptr && driver->IsCurrentAction("EActionLeaveCar")) return true;
      StoppingPoint* stop = GetStop();
      // A driver counts as out when he names no vehicle and sits in no container.
      const bool out = driver != nullptr && driver->GetVehicleId() < 0 && !driver->IsInContainer();
      if (out && stop != nullptr && stop->mPath != nullptr) driver->SetPath(stop->mPath, true, 0.0f, false);
      // Taken whether or not a walk was given. A driver who stayed seated keeps the passenger
      // count above 0, so the next tick drives the car on.
      mState = 4;
      return true;
    }
    case 4:
      // An empty car means that the driver is still on his walk.
      if (car->GetPassengerCount() == 0) return true;
      car->PushAction<EActionWait>(APM_REPLACE, 2.0f);
      car->SetPathByNameW(car->mStandardPath.GetText(), true, 0.0f);
      mState = 0;
      // mStopId stays set here too; state 0 clears it on the next tick, after the bar on this halt
      // is in place.
      mLastStopId = mStopId;
      return true;
    default: mState = 0; return true;
  }
}

bool EVehicleFunctionDriverCar::SerializeTo(BLArchive& archive) {
  archive.WriteInt32(mState);
  archive.WriteInt32(mStopId);
  archive.WriteInt32(mLastStopId);
  archive.WriteInt32(mDriverId);
  return !archive.HasFailed();
}

// Accepts states 0 to 4, the ones Update handles. A refused record changes nothing.
bool EVehicleFunctionDriverCar::SerializeFrom(BLArchive& archive) {
  int32_t state = 0, stop = -1, last = -1, driver = -1;
  archive.ReadInt32(state);
  ReadStopId(archive, stop);
  ReadStopId(archive, last);
  archive.ReadInt32(driver);
  if (archive.HasFailed() || state < 0 || state > 4) return false;
  mState = state;
  mStopId = stop;
  mLastStopId = last;
  mDriverId = driver;
  return true;
}

// Asks whatever module the vehicle has; a vehicle without one serves no path.
EPath* EVehicle::GetServedStopPath() const { return mFunction != nullptr ? mFunction->GetStopPath() : nullptr; }
