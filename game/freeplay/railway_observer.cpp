/*
 * Runs one train line: the cars wait parked behind the start of the path, set off once the cycle
 * has passed, and the crossings shut before them and open again after the run. Construction finds
 * the path first, then the cars, then the crossing objects by name. Update counts ticks, starts
 * the run and keeps trying to shut the gates; OnPathEnd sends the engine on past its last node,
 * and the end of that move, seen in OnActionEnd, ends the run. Scene objects are held as
 * identifiers and looked up at each use, so one that is gone is skipped. The closed and broken
 * flags of each crossing are shared by the run, the breakdown and the repair, and are saved with
 * the game.
 */
#include "game/freeplay/railway_observer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "audio/soundsystem.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "game/actions/move_action.h"
#include "game/actions/small_actions.h"
#include "game/actors/path.h"
#include "game/actors/trigger.h"
#include "game/actors/virtual_object.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/events/freeplay_event_roster.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_play.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/session/session_cvars.h"
#include "game/vehicles/vehicle.h"

namespace {

// A name is the prefix, a side letter, the crossing number and the line's suffix:
// "railgate_a3north" is gate A of crossing 3 on the line "north". Trigger names have no side
// letter, as in "railtrigger_3north".
constexpr const char* kRailwayGatePrefix = "railgate_";
constexpr const char* kRailwayLightPrefix = "railgatelight_";
constexpr const char* kRailwayAreaPrefix = "railgatearea_";
constexpr const char* kRailwayTriggerPrefix = "railtrigger_";
constexpr const char16_t* kRailwayCrossingSound = u"mod:/Audio/FX/misc/railcrossing01.wav";
constexpr const char16_t* kRailwayGateSound = u"mod:/Audio/FX/misc/gate01.wav";
// Seconds a released pedestrian waits before walking on.
constexpr float kRailwayReleaseWait = 0.1f;
// Gates are looked at every this many ticks while the train approaches.
constexpr int32_t kRailwayCloseTicks = 10;

// Object names, suffixes and trigger names are brought to lower case before they are compared, so
// the case used in the map does not matter.
std::string RailwayLower(const BLString& text) {
  std::string lower(text.GetText());
  for (char& c : lower) c = BLAnsiToLower(c);
  return lower;
}

// A text shorter than the prefix gives false: compare then sees the whole text, which differs from
// the prefix.
bool RailwayStartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

EScene* RailwayScene() { return EScene::Get(); }

// Identifier 0 stands for "no object" throughout, so callers can pass an unset crossing slot and
// get null back.
EGenericObject* RailwayObject(int32_t id) {
  EScene* scene = RailwayScene();
  return id != 0 && scene != nullptr ? scene->FindGenericObject(id) : nullptr;
}

// The warning light's state: off, or its lights on for yellow and red (the light object's
// prototype gives the colour).
void RailwaySetLight(int32_t lightId, int32_t state) {
  EGenericObject* light = RailwayObject(lightId);
  if (light == nullptr) return;
  // Yellow and red do the same here; anything but kLightOff switches the lights on.
  light->SwitchAllLights(state != EFPObserverRailway::kLightOff);
}

void RailwayPlayAnimation(EGenericObject* object, const char* name) {
  if (object != nullptr) object->SetAnimation(BLString(name), false, true, false);
}

// Whether the object plays one of the two animations (a gate closing or closed, opening or open).
bool RailwayPlaysEither(const EGenericObject& object, const char* first, const char* second) {
  const auto* playing = static_cast<const AnimationSetting*>(object.mCurrentAnimation);
  const char* name = playing != nullptr ? playing->mName.GetText() : nullptr;
  // An object that plays no animation gives false, which makes SerializeFrom put the gate into its
  // saved state.
  return name != nullptr && (BLAnsiCompareNoCase(name, first) == 0 || BLAnsiCompareNoCase(name, second) == 0);
}

void RailwayPlaySound(const char16_t* sound, const EGenericObject& at) {
  if (ESoundSystem* sounds = ESoundSystem::Get())
    sounds->PlaySample3D(sound, at.mPosition.x, at.mPosition.y, at.mPosition.z, false);
}

// A barrier area's terrain class, told to the route finder.
void RailwaySetAreaClass(int32_t areaId, const char* className) {
  EScene* scene = RailwayScene();
  auto* area = scene != nullptr && areaId != 0 ? dynamic_cast<VirtualObject*>(scene->FindVirtualObject(areaId)) : nullptr;
  if (area == nullptr) return;
  area->AddTerrainClass(BLString(className));
  GetSceneRouteFinder().UpdateTerrainClass(area);
}

// Whether the barrier area holds no vehicle and no person (an absent area counts as clear).
bool RailwayAreaClear(int32_t areaId) {
  EScene* scene = RailwayScene();
  auto* area = scene != nullptr && areaId != 0 ? dynamic_cast<VirtualObject*>(scene->FindVirtualObject(areaId)) : nullptr;
  if (area == nullptr) return true;
  // Plain objects are collected too, but the loop below lets them pass: a vehicle or a person is
  // what keeps a gate from closing.
  area->CheckObjects(AK_OBJECT | AK_VEHICLE | AK_PERSON);
  for (const Actor* found : area->GetFoundObjects())
    if (found != nullptr && (found->GetKind() == AK_VEHICLE || found->GetKind() == AK_PERSON)) return false;
  return true;
}

Trigger* RailwayTrigger(int32_t id) {
  EScene* scene = RailwayScene();
  return scene != nullptr && id != 0 ? dynamic_cast<Trigger*>(scene->FindTrigger(id)) : nullptr;
}

void RailwaySwitchTrigger(int32_t id, bool on) {
  if (Trigger* trigger = RailwayTrigger(id)) trigger->mActive = on;
}

// Writes a line to the console for an owner that has mRecordActions set; the action itself was
// pushed by the caller, and a null action is passed over.
void RailwayRecordAction(EGenericObject& owner, const EAction* action, EActionPushMode mode) {
  if (action == nullptr || !owner.mRecordActions) return;
  BLConsolePrintf("action %s %d %d\n", action->GetName(), static_cast<int>(mode), owner.GetId());
}

// The crossing number behind a side letter or prefix: 0 to 9, -1 for anything else.
int RailwayCrossingNumber(const std::string& digits) {
  // Three digits at most keep the sum below 1000, so it cannot overflow. "07" gives 7; "12" is
  // read as 12 and then refused as beyond the last slot.
  if (digits.empty() || digits.size() > 3) return -1;
  int number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number < EFPObserverRailway::kCrossingSlots ? number : -1;
}

float RailwayTicksPerSecond() {
  const int32_t ticks = zq_tickspersecond.GetInt();
  // A setting of zero or less counts as 20 ticks per second, so the train cycle never shrinks to
  // nothing because of it.
  return static_cast<float>(ticks > 0 ? ticks : 20);
}

}  // namespace

// The order matters: AddCar places the cars along the mDirection that SetUpPath works out, and the
// engine goes in before the scan so that it takes slot 0, which StartRun treats as the one that
// tows.
EFPObserverRailway::EFPObserverRailway(int32_t engineId, const BLWString& suffix, float trainCycle)
    : EFreeplayObserver(kTypeRailway, engineId), mTrainCycle(trainCycle) {
  mSuffix = BLWString(BLString(RailwayLower(suffix.ToNarrow()).c_str()).ToWide());
  SetUpPath();
  const EScene* scene = RailwayScene();
  AddCar(engineId, scene != nullptr && scene->mLoadingArchive);
  ScanLineObjects();
}

// Does no search of the scene: an observer made this way gets its path direction, cars and
// crossings from SerializeFrom.
EFPObserverRailway::EFPObserverRailway() : EFreeplayObserver(kTypeRailway) {}

// Works out mDirection, the unit vector from the second node back to the first, so it points
// against the direction of travel. With nodes at x = 0 and x = 10 the difference is -10, the
// length 10 and the direction -1 along x. A missing path or one with fewer than two nodes leaves
// mDirection as it was.
void EFPObserverRailway::SetUpPath() {
  EScene* scene = RailwayScene();
  const BLWString pathName = BLWString(u"train") + mSuffix;
  auto* path = scene != nullptr ? dynamic_cast<EPath*>(scene->FindPathByName(pathName.GetText())) : nullptr;
  if (path == nullptr) {
    BLConsolePrintf("?Freeplay: Train path is missing!\n");
    return;
  }
  if (path->mCollisionMode == EPath::kUseRouteFinder) {
    BLConsolePrintf("?Freeplay: Train path has collision mode USE-RF, that's wrong!\n");
    path->mCollisionMode = EPath::kStop;
  }
  if (path->mPoints.GetPointCount() < 2) {
    BLConsolePrintf("?Freeplay: Train path has got only one node!\n");
    return;
  }
  const eng::Vec3 first = path->mPoints.GetPoint(0)->Position();
  const eng::Vec3 second = path->mPoints.GetPoint(1)->Position();
  const eng::Vec3 delta{first.x - second.x, first.y - second.y, first.z - second.z};
  const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
  // Two nodes at the same place have no direction; the test avoids a division by zero and keeps
  // the former value.
  if (length > 0.0f) mDirection = {delta.x / length, delta.y / length, delta.z / length, 1.0f};
}

// Takes a car into the next free slot and notes its parking place, kParkingDistance behind where
// it stands now. An unknown object or a full list changes nothing, so mCarCount stays the number
// of slots filled.
void EFPObserverRailway::AddCar(int32_t carId, bool restoring) {
  EGenericObject* car = RailwayObject(carId);
  if (car == nullptr || mCarCount >= kMaxCars) return;
  const auto index = static_cast<size_t>(mCarCount);
  mCars[index] = carId;
  car->SetPlacement(EGenericObject::kPlaceCustom);
  mParking[index] = {car->mPosition.x + mDirection.x * kParkingDistance,
                     car->mPosition.y + mDirection.y * kParkingDistance,
                     car->mPosition.z + mDirection.z * kParkingDistance, 1.0f};
  // While an archive is loading, the car stays where it is; otherwise it moves to its parking
  // place at once.
  if (!restoring) car->SetPosition(mParking[index].x, mParking[index].y, mParking[index].z);
  ++mCarCount;
}

// Finds the line's cars and crossing parts by name among all actors of the scene and files them by
// crossing number and side. Names that do not parse, and objects of the wrong kind for their name,
// are skipped.
void EFPObserverRailway::ScanLineObjects() {
  EScene* scene = RailwayScene();
  if (scene == nullptr) return;
  const std::string suffix = RailwayLower(mSuffix.ToNarrow());
  const std::string lineName = "train" + suffix;
  std::vector<std::pair<int32_t, Actor*>> actors;
  for (auto* node = scene->mActors.First(); node != nullptr; node = scene->mActors.Next(node)) {
    auto* actor = static_cast<Actor*>(node->mValue);
    if (actor != nullptr) actors.emplace_back(actor->GetId(), actor);
  }
  // Sorting by identifier makes the result independent of the order of the scene's list: it
  // settles the order of the cars, which of them fit below kMaxCars, and which trigger becomes
  // trigger1.
  std::sort(actors.begin(), actors.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const bool restoring = scene->mLoadingArchive;
  for (const auto& [id, actor] : actors) {
    const std::string name = RailwayLower(actor->GetName());
    const uint32_t kind = actor->GetKind();
    if (kind == AK_VEHICLE && name == lineName) {
      // The engine may bear the line's name as well; it already holds a slot and must not be added
      // twice.
      if (id != mWatchedId && mCarCount < kMaxCars) AddCar(id, restoring);
      continue;
    }
    const char* prefix = nullptr;
    for (const char* known : {kRailwayLightPrefix, kRailwayAreaPrefix, kRailwayGatePrefix, kRailwayTriggerPrefix}) {
      if (prefix == nullptr && RailwayStartsWith(name, known)) prefix = known;
    }
    if (prefix == nullptr) continue;
    // Another line's object ends with another suffix.
    if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    // What is left between prefix and suffix: "railgate_a3north" with the suffix "north" gives
    // "a3". With an empty suffix every name gets this far, and "a3north" is then dropped because
    // "3north" is not a crossing number.
    std::string rest = name.substr(std::strlen(prefix), name.size() - std::strlen(prefix) - suffix.size());
    // Comparing the pointers is enough, since prefix was copied from these same constants.
    if (prefix == kRailwayTriggerPrefix) {
      const int n = RailwayCrossingNumber(rest);
      if (n < 0 || kind != AK_TRIGGER) continue;
      Crossing& crossing = mCrossings[static_cast<size_t>(n)];
      if (crossing.trigger1 == 0) {
        crossing.trigger1 = id;
      } else {
        crossing.trigger2 = id;
      }
      // A savegame's trigger keeps the state its record holds.
      if (!restoring) RailwaySwitchTrigger(id, false);
      continue;
    }
    if (rest.empty()) continue;
    // Any first letter other than "a" counts as side B.
    const bool sideA = rest[0] == 'a';
    const int n = RailwayCrossingNumber(rest.substr(1));
    if (n < 0) continue;
    Crossing& crossing = mCrossings[static_cast<size_t>(n)];
    if (prefix == kRailwayGatePrefix) {
      if (kind != AK_OBJECT) continue;
      if (sideA) {
        // mCrossingCount goes up with the first A gate of a crossing; a second object of the same
        // name replaces the identifier without being counted again.
        if (crossing.gateA == 0) ++mCrossingCount;
        crossing.gateA = id;
      } else {
        crossing.gateB = id;
      }
      if (!restoring) RailwayPlayAnimation(static_cast<EGenericObject*>(actor), "Opened");
    } else if (prefix == kRailwayLightPrefix) {
      if (kind != AK_OBJECT) continue;
      (sideA ? crossing.lightA : crossing.lightB) = id;
    } else if (kind == AK_VIRTUAL_OBJECT) {
      (sideA ? crossing.areaA : crossing.areaB) = id;
    }
  }
}

// One tick of the line. While the train waits it checks the cycle; from the start of the approach
// until the run ends it also looks at the gates. A stopped observer, or one whose engine is gone,
// returns 1, and a stopped one no longer counts ticks.
int32_t EFPObserverRailway::Update() {
  if (mStopped) return 1;
  ++mTickCounter;
  EGenericObject* engine = GetWatchedObject();
  if (engine == nullptr) return 1;
  if (!mRunning) {
    // An engine given actions while it waits has them cleared; it starts on the tick after.
    const bool busy = engine->HasActions();
    if (busy) {
      for (int i = 0; i < mCarCount; ++i)
        if (EGenericObject* car = RailwayObject(mCars[static_cast<size_t>(i)])) car->ClearActions();
    }
    // Unsigned subtraction gives the right distance even if the counter has wrapped round. With a
    // cycle of 60 seconds at 20 ticks per second the limit is 1200, and since the test is strict
    // the run is due at 1201 ticks.
    const auto waited = static_cast<uint32_t>(mTickCounter) - mLastRunEnd;
    if (static_cast<float>(waited) > mTrainCycle * RailwayTicksPerSecond()) {
      // On a tick where the engine was busy the crossings are already alerted, but the run waits
      // for a later tick that finds the engine without actions.
      if (!busy) StartRun();
      for (Crossing& crossing : mCrossings) {
        if (!crossing.HasBothGates()) continue;
        // Set when at least one crossing has both gates, so a line without such a crossing never
        // spends time on gates. It stays set until OpenCrossings.
        mApproaching = true;
        RailwaySwitchTrigger(crossing.trigger1, true);
        RailwaySwitchTrigger(crossing.trigger2, true);
      }
    }
  }
  // A run that starts at tick 1201 has its gates looked at from tick 1210 on, then at 1220 and so
  // on, which gives an occupied crossing time to clear.
  if (mApproaching && mTickCounter % kRailwayCloseTicks == 0) CloseCrossings();
  return 0;
}

// Puts the cars back to their parking places, couples them and sends the engine along the path.
// Setting mRunning keeps Update from starting another run until OnActionEnd clears it.
void EFPObserverRailway::StartRun() {
  EGenericObject* engine = GetWatchedObject();
  if (engine == nullptr) return;
  // All cars are placed before any is coupled: the coupling keeps the offsets the cars have at
  // that moment, and after a run they no longer stand at their parking places.
  for (int i = 0; i < mCarCount; ++i) {
    EGenericObject* car = RailwayObject(mCars[static_cast<size_t>(i)]);
    if (car == nullptr) continue;
    const eng::Vec4& parking = mParking[static_cast<size_t>(i)];
    car->SetPosition(parking.x, parking.y, parking.z);
  }
  // The cars are coupled to the engine at their offsets from it; a car coupled on an earlier run
  // is coupled afresh, never twice.
  auto* locomotive = dynamic_cast<EVehicle*>(engine);
  for (int i = 0; i < mCarCount; ++i) {
    auto* vehicle = dynamic_cast<EVehicle*>(RailwayObject(mCars[static_cast<size_t>(i)]));
    if (vehicle == nullptr) continue;
    // Slot 0 is the engine, which must not tow itself.
    if (i > 0 && locomotive != nullptr) {
      locomotive->DetachTowedObject(vehicle);
      locomotive->AttachTowedObject(vehicle);
    }
    vehicle->mEnergy = kRunEnergy;
    vehicle->mMaxEnergy = kRunEnergy;
  }
  EScene* scene = RailwayScene();
  const BLWString pathName = BLWString(u"train") + mSuffix;
  auto* path = scene != nullptr ? dynamic_cast<EPath*>(scene->FindPathByName(pathName.GetText())) : nullptr;
  if (path != nullptr) engine->SetPathByNameW(pathName.GetText(), true, path->mSpeed);
  mRunning = true;
}

// Tries to close every side that is still open. It is called again and again during the approach,
// so each side is handled on its own and one that has closed is left alone from then on.
void EFPObserverRailway::CloseCrossings() {
  for (Crossing& crossing : mCrossings) {
    if (!crossing.HasBothGates()) continue;
    for (int side = 0; side < 2; ++side) {
      const bool a = side == 0;
      bool& closed = a ? crossing.closedA : crossing.closedB;
      if (closed) continue;
      const int32_t light = a ? crossing.lightA : crossing.lightB;
      // A broken side never closes; it shows the yellow light and traffic can still cross in front
      // of the train.
      if (a ? crossing.brokenA : crossing.brokenB) {
        RailwaySetLight(light, kLightYellow);
        continue;
      }
      // The red light comes before the check of the area, so it already warns while the gate waits
      // for the crossing to empty.
      RailwaySetLight(light, kLightRed);
      const int32_t area = a ? crossing.areaA : crossing.areaB;
      // An occupied area leaves closed unset, so this side is tried again at the next look, ten
      // ticks later.
      if (!RailwayAreaClear(area)) continue;
      EGenericObject* gate = RailwayObject(a ? crossing.gateA : crossing.gateB);
      RailwayPlayAnimation(gate, "Close");
      // The sounds are played at gate A alone, so that a crossing is heard once and not once for
      // each gate.
      if (a && gate != nullptr) {
        RailwayPlaySound(kRailwayCrossingSound, *gate);
        RailwayPlaySound(kRailwayGateSound, *gate);
      }
      RailwaySetAreaClass(area, "Barricade");
      closed = true;
    }
  }
}

// Undoes CloseCrossings after the run: closed sides open, their lights go out and their areas
// become road again. Then it frees the persons held at the triggers and switches the triggers off
// until the next approach.
void EFPObserverRailway::OpenCrossings() {
  EScene* scene = RailwayScene();
  for (Crossing& crossing : mCrossings) {
    if (!crossing.HasBothGates()) continue;
    if (crossing.closedA) {
      EGenericObject* gate = RailwayObject(crossing.gateA);
      RailwayPlayAnimation(gate, "Open");
      RailwaySetLight(crossing.lightA, kLightOff);
      RailwaySetAreaClass(crossing.areaA, "Road");
      if (gate != nullptr) {
        RailwayPlaySound(kRailwayCrossingSound, *gate);
        RailwayPlaySound(kRailwayGateSound, *gate);
      }
      crossing.closedA = false;
    }
    if (crossing.closedB) {
      RailwayPlayAnimation(RailwayObject(crossing.gateB), "Open");
      RailwaySetLight(crossing.lightB, kLightOff);
      RailwaySetAreaClass(crossing.areaB, "Road");
      crossing.closedB = false;
    }
    mApproaching = false;
    for (int32_t triggerId : {crossing.trigger1, crossing.trigger2}) {
      Trigger* trigger = RailwayTrigger(triggerId);
      if (trigger == nullptr || scene == nullptr) continue;
      trigger->CheckObjects(AK_OBJECT | AK_VEHICLE | AK_PERSON);
      // The found list changes with the actions pushed below: walk a copy of the identifiers.
      std::vector<int32_t> found;
      for (const Actor* actor : trigger->GetFoundObjects())
        if (actor != nullptr && actor->GetKind() == AK_PERSON) found.push_back(actor->GetId());
      for (int32_t id : found) {
        // The person is looked up again by identifier, since the actions pushed for those before
        // it may have changed the scene; one that is gone is skipped.
        auto* person = dynamic_cast<EPerson*>(scene->FindGenericObject(id));
        if (person == nullptr || person->GetInjuryState() >= 1 || !person->HasActions() || !person->IsInterruptible())
          continue;
        // The short wait takes the place of the current action, which ends the EActionNOP that
        // OnTrigger pushed; the person then goes on with the actions queued behind it.
        const EAction* wait = person->PushAction<EActionWait>(APM_ABORT_CURRENT, kRailwayReleaseWait);
        RailwayRecordAction(*person, wait, APM_ABORT_CURRENT);
        person->UpdateMoveAnim(true);
      }
      trigger->mActive = false;
    }
  }
}

// When the engine reaches the end of its path it is sent on in a straight line, kRunOffDistance
// beyond the last node. The end of this extra move is what OnActionEnd takes as the end of the
// run. Other objects on the path get 0.
int32_t EFPObserverRailway::OnPathEnd(Actor* path, EGenericObject* object) {
  if (object == nullptr || object->GetId() != mWatchedId) return 0;
  auto* line = dynamic_cast<EPath*>(path);
  const int count = line != nullptr ? line->mPoints.GetPointCount() : 0;
  if (count < 2) {
    BLConsolePrintf("?Freeplay: Train path has got only one node!\n");
    return 3;
  }
  const eng::Vec3 last = line->mPoints.GetPoint(count - 1)->Position();
  const eng::Vec3 before = line->mPoints.GetPoint(count - 2)->Position();
  eng::Vec3 delta{last.x - before.x, last.y - before.y, last.z - before.z};
  const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
  // The direction goes from the last node but one to the last: nodes at x = 90 and x = 100 give
  // +1, so the target lies at 100 plus kRunOffDistance. If both nodes coincide, delta stays zero
  // and the target is the last node itself.
  if (length > 0.0f) delta = {delta.x / length, delta.y / length, delta.z / length};
  const eng::Vec3 target{last.x + delta.x * kRunOffDistance, last.y + delta.y * kRunOffDistance,
                         last.z + delta.z * kRunOffDistance};
  if (!object->mPhysicsMode && object->IsInterruptible()) {
    const EAction* move = object->PushAction<EActionMove>(APM_REPLACE, target.x, target.y, target.z, -1, 0u);
    RailwayRecordAction(*object, move, APM_REPLACE);
  }
  return 3;
}

// Ends the run when a move action of the engine ends, and opens the crossings. Moves of other
// objects are ignored.
int32_t EFPObserverRailway::OnActionEnd(const char* className, EActionInfo* info) {
  if (className == nullptr || std::strcmp(className, EActionMove::kClassName) != 0) return 0;
  if (info == nullptr || info->owner == nullptr || info->owner->GetId() != mWatchedId) return 0;
  // A move that ends while the engine still follows its path is part of the run, not its end.
  if (!mRunning || info->owner->IsFollowingPath()) return 0;
  mRunning = false;
  // The cycle is counted from the end of a run, not from its start, so a long journey does not
  // shorten the pause before the next one.
  mLastRunEnd = static_cast<uint32_t>(mTickCounter);
  OpenCrossings();
  return 0;
}

// Gives the crossing that the gate belongs to, or -1. A crossing needs gate A and both lights to
// count; gate B may be absent.
int EFPObserverRailway::FindRepairableCrossing(int32_t objectId) const {
  // Without this test, 0 would match a crossing whose gate B is unset.
  if (objectId == 0) return -1;
  for (int n = 0; n < kCrossingSlots; ++n) {
    const Crossing& crossing = mCrossings[static_cast<size_t>(n)];
    if (crossing.gateA == 0 || crossing.lightA == 0 || crossing.lightB == 0) continue;
    if (crossing.gateA == objectId || crossing.gateB == objectId) return n;
  }
  return -1;
}

// Sets the length of a use action to kRepairSeconds when the used object, slot 1 of the action's
// values, is a gate of a repairable crossing. The repair itself follows in OnObjectUsed.
int32_t EFPObserverRailway::OnActionStart(const char* className, EActionInfo* info) {
  if (className == nullptr || std::strcmp(className, "EActionUse") != 0 || info == nullptr) return 0;
  if (FindRepairableCrossing(info->GetInt(1)) < 0) return 0;
  // The use action hands out its duration's address in slot 3.
  if (const void* duration = info->GetPointer(3)) *static_cast<float*>(const_cast<void*>(duration)) = kRepairSeconds;
  return 0;
}

// Using either gate repairs both sides, just as BreakRandomCrossing breaks both. The gates stop
// being usable, the lights go out and the crossing failure event, if one is running, is finished.
void EFPObserverRailway::OnObjectUsed(EGenericObject* user, EGenericObject* object) {
  (void)user;
  const int n = FindRepairableCrossing(object != nullptr ? object->GetId() : 0);
  if (n < 0) return;
  Crossing& crossing = mCrossings[static_cast<size_t>(n)];
  crossing.brokenA = false;
  crossing.brokenB = false;
  for (int32_t gateId : {crossing.gateA, crossing.gateB})
    if (EGenericObject* gate = RailwayObject(gateId)) gate->ClearFlag(OF_USABLE);
  RailwaySetLight(crossing.lightA, kLightOff);
  RailwaySetLight(crossing.lightB, kLightOff);
  EFreeplay* controller = EFreeplay::Running();
  EFreeplayEvent* event = controller != nullptr ? controller->GetEventRef(fpevents::kRefRailwayCrossingFailure) : nullptr;
  if (event != nullptr) event->Finish(true, true);
}

// Handles what the engine runs into. Calls for other movers return 0; for the engine the answer is
// 1 whatever the obstacle, and the effects come at step 0 alone, so that later steps do not repeat
// them.
int32_t EFPObserverRailway::OnMoveCollision(EGenericObject* mover, EGenericObject* obstacle, int32_t step) {
  if (mover == nullptr || mover->GetId() != mWatchedId) return 0;
  if (obstacle == nullptr || step != 0) return 1;
  if (obstacle->GetKind() == AK_VEHICLE) {
    bool ownCar = false;
    // The engine's own cars may touch it and must not blow up.
    for (int i = 0; i < mCarCount; ++i) ownCar = ownCar || mCars[static_cast<size_t>(i)] == obstacle->GetId();
    if (!ownCar) obstacle->Explode();
  } else if (auto* person = dynamic_cast<EPerson*>(obstacle)) {
    // A person already under physics was dealt with before and is not injured again.
    if (!person->mPhysicsMode) {
      person->Injure(3, false, -1);
      // Written after Injure so that these values hold whatever Injure left there: at a drain of
      // 5, a life of 100 lasts for 20 steps of the drain.
      person->mLife = 100.0f;
      person->mInjuredLifeDrain = 5.0f;
      person->EnablePhysics();
    }
  }
  return 1;
}

// Holds a walking person at an active crossing trigger by pushing an idle action. The local
// player's units, the injured and persons without actions are not held. OpenCrossings releases the
// others.
void EFPObserverRailway::OnTrigger(const char* triggerName, EGenericObject* object) {
  if (triggerName == nullptr || object == nullptr) return;
  std::string name(triggerName);
  for (char& c : name) c = BLAnsiToLower(c);
  if (!RailwayStartsWith(name, kRailwayTriggerPrefix)) return;
  auto* person = dynamic_cast<EPerson*>(object);
  if (person == nullptr || person->IsLocalPlayerUnit() || person->GetInjuryState() >= 1 || !person->HasActions())
    return;
  const EAction* current = person->GetCurrentAction();
  // A person already standing in EActionNOP does not get a second one.
  if (current != nullptr && std::strcmp(current->GetName(), EActionNOP::kClassName) == 0) return;
  person->PushAction<EActionNOP>(APM_NEXT);
  person->PlayIdleAnim();
}

// Picks a crossing at random and breaks both its sides, returning gate A. When the crossing drawn
// is closed, or the train is approaching, it returns null and does not draw another.
EGenericObject* EFPObserverRailway::BreakRandomCrossing() {
  if (mCrossingCount <= 0) return nullptr;
  // The draw counts crossings with both gates, not slots: if these are 0, 2 and 5, a random value
  // of 7 gives 7 % 3 = 1, which is crossing 2.
  const int32_t pick = BLRand15() % mCrossingCount;
  int32_t seen = 0;
  for (Crossing& crossing : mCrossings) {
    if (!crossing.HasBothGates()) continue;
    if (seen++ != pick) continue;
    if (mApproaching || crossing.closedA || crossing.closedB) return nullptr;
    EGenericObject* gateA = RailwayObject(crossing.gateA);
    EGenericObject* gateB = RailwayObject(crossing.gateB);
    // Makes the gates usable, so that the repair in OnObjectUsed can take place; that method takes
    // the flag away again.
    if (gateA != nullptr) gateA->SetFlag(OF_USABLE);
    if (gateB != nullptr) gateB->SetFlag(OF_USABLE);
    crossing.brokenA = true;
    crossing.brokenB = true;
    RailwaySetLight(crossing.lightA, kLightYellow);
    RailwaySetLight(crossing.lightB, kLightYellow);
    return gateA;
  }
  return nullptr;
}

// The range check for all the getters below: a number outside the slots gives null, which they
// turn into null or false.
const EFPObserverRailway::Crossing* EFPObserverRailway::GetCrossing(int n) const {
  return n >= 0 && n < kCrossingSlots ? &mCrossings[static_cast<size_t>(n)] : nullptr;
}

EGenericObject* EFPObserverRailway::GetGateA(int n) const {
  const Crossing* crossing = GetCrossing(n);
  return crossing != nullptr ? RailwayObject(crossing->gateA) : nullptr;
}

EGenericObject* EFPObserverRailway::GetGateB(int n) const {
  const Crossing* crossing = GetCrossing(n);
  return crossing != nullptr ? RailwayObject(crossing->gateB) : nullptr;
}

bool EFPObserverRailway::IsBrokenA(int n) const {
  const Crossing* crossing = GetCrossing(n);
  return crossing != nullptr && crossing->brokenA;
}

bool EFPObserverRailway::IsBrokenB(int n) const {
  const Crossing* crossing = GetCrossing(n);
  return crossing != nullptr && crossing->brokenB;
}

// Set 0 is the A gates and set 1 the B gates, the same numbering SetCrossing takes; any other set
// gives null.
EGenericObject* EFPObserverRailway::GetCrossingObject(int set, int index) const {
  if (set == 0) return GetGateA(index);
  if (set == 1) return GetGateB(index);
  return nullptr;
}

// Sets or clears one gate and keeps mCrossingCount equal to the number of A gates. Filling an
// empty A slot adds one, clearing a filled one takes one off, and replacing a gate or touching
// side B leaves the count as it is.
void EFPObserverRailway::SetCrossing(int set, int index, int32_t objectId, bool present) {
  if (set < 0 || set > 1 || index < 0 || index >= kCrossingSlots) return;
  Crossing& crossing = mCrossings[static_cast<size_t>(index)];
  int32_t& gate = set == 0 ? crossing.gateA : crossing.gateB;
  if (set == 0 && gate == 0 && present) ++mCrossingCount;
  if (set == 0 && gate != 0 && !present) --mCrossingCount;
  gate = present ? objectId : 0;
}

// The order and types of the fields are the format: SerializeFrom reads the same sequence, so a
// change here has to be made there too.
bool EFPObserverRailway::SerializeTo(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeTo(archive)) return false;
  archive.WriteBool(mStopped);
  archive.WriteWString(mSuffix);
  archive.WriteFloat(mTrainCycle);
  archive.WriteBool(mRunning);
  archive.WriteInt32(mTickCounter);
  archive.WriteUInt32(mLastRunEnd);
  archive.WriteInt32(mCarCount);
  archive.WriteInt32(mCrossingCount);
  archive.WriteFloat(mDirection.x);
  archive.WriteFloat(mDirection.y);
  archive.WriteFloat(mDirection.z);
  for (int32_t car : mCars) archive.WriteInt32(car);
  for (size_t i = 0; i < static_cast<size_t>(kCrossingSlots); ++i) {
    const Crossing& crossing = mCrossings[i];
    // Parking place i belongs to car i and not to crossing i; the two tables merely share this
    // loop.
    archive.WriteFloat(mParking[i].x);
    archive.WriteFloat(mParking[i].y);
    archive.WriteFloat(mParking[i].z);
    for (int32_t id : {crossing.lightA, crossing.lightB, crossing.gateA, crossing.gateB}) archive.WriteInt32(id);
    for (int32_t gateId : {crossing.gateA, crossing.gateB}) {
      const EGenericObject* gate = RailwayObject(gateId);
      // A gate that is absent still writes a time, so each crossing takes up the same fields in
      // the record.
      archive.WriteFloat(gate != nullptr ? gate->GetAnimationTime() : 0.0f);
    }
    for (int32_t id : {crossing.trigger1, crossing.trigger2, crossing.areaA, crossing.areaB}) archive.WriteInt32(id);
    for (bool flag : {crossing.closedA, crossing.closedB, crossing.brokenA, crossing.brokenB}) archive.WriteBool(flag);
  }
  archive.WriteBool(mApproaching);
  return !archive.HasFailed();
}

// Reads the sequence SerializeTo wrote. On failure it returns false with the members partly
// overwritten, so the observer is not usable after that.
bool EFPObserverRailway::SerializeFrom(BLArchive& archive) {
  if (!EFreeplayObserver::SerializeFrom(archive)) return false;
  archive.ReadBool(mStopped);
  archive.ReadWString(mSuffix);
  archive.ReadFloat(mTrainCycle);
  archive.ReadBool(mRunning);
  archive.ReadInt32(mTickCounter);
  archive.ReadUInt32(mLastRunEnd);
  archive.ReadInt32(mCarCount);
  archive.ReadInt32(mCrossingCount);
  archive.ReadFloat(mDirection.x);
  archive.ReadFloat(mDirection.y);
  archive.ReadFloat(mDirection.z);
  mDirection.w = 1.0f;
  // The counts are checked before anything uses them: mCarCount is the bound of the loops over
  // mCars and mCrossingCount the divisor in BreakRandomCrossing.
  if (archive.HasFailed() || mCarCount < 0 || mCarCount > kMaxCars || mCrossingCount < 0 ||
      mCrossingCount > kCrossingSlots)
    return false;
  for (int32_t& car : mCars) archive.ReadInt32(car);
  for (size_t i = 0; i < static_cast<size_t>(kCrossingSlots); ++i) {
    Crossing& crossing = mCrossings[i];
    archive.ReadFloat(mParking[i].x);
    archive.ReadFloat(mParking[i].y);
    archive.ReadFloat(mParking[i].z);
    mParking[i].w = 1.0f;
    archive.ReadInt32(crossing.lightA);
    archive.ReadInt32(crossing.lightB);
    archive.ReadInt32(crossing.gateA);
    archive.ReadInt32(crossing.gateB);
    float timeA = 0.0f, timeB = 0.0f;
    archive.ReadFloat(timeA);
    archive.ReadFloat(timeB);
    archive.ReadInt32(crossing.trigger1);
    archive.ReadInt32(crossing.trigger2);
    archive.ReadInt32(crossing.areaA);
    archive.ReadInt32(crossing.areaB);
    archive.ReadBool(crossing.closedA);
    archive.ReadBool(crossing.closedB);
    archive.ReadBool(crossing.brokenA);
    archive.ReadBool(crossing.brokenB);
    // Checked before the gates are touched, so a record that breaks off does not change objects in
    // the scene.
    if (archive.HasFailed()) return false;
    const std::pair<int32_t, std::pair<bool, float>> sides[] = {{crossing.gateA, {crossing.closedA, timeA}},
                                                                 {crossing.gateB, {crossing.closedB, timeB}}};
    for (const auto& [gateId, state] : sides) {
      EGenericObject* gate = RailwayObject(gateId);
      if (gate == nullptr) continue;
      // The gate's own record restored its animation and how far it had run, a gate still
      // closing or opening included; one that plays neither animation of its state is put into it.
      if (state.first ? RailwayPlaysEither(*gate, "Close", "Closed") : RailwayPlaysEither(*gate, "Open", "Opened"))
        continue;
      // The animation is set first, then its time, because the time applies to the animation being
      // played. A saved time that is not finite is dropped and the animation runs from where
      // SetAnimation put it.
      RailwayPlayAnimation(gate, state.first ? "Closed" : "Opened");
      if (std::isfinite(state.second)) gate->SetAnimationTime(state.second, false);
    }
  }
  archive.ReadBool(mApproaching);
  return !archive.HasFailed();
}

void RegisterFreeplayRailwayObserver() {
  RegisterFreeplayObserverCreator(EFreeplayObserver::kTypeRailway,
                                  [] { return static_cast<EFreeplayObserver*>(new EFPObserverRailway()); });
  // Play scripts: "observer EFPObserverRailway ENGINE SUFFIX CYCLE" runs another line ("-" for
  // the empty suffix); the start-up makes the map's lines by itself.
  RegisterFreeplayPlayObserver(
      "EFPObserverRailway", EFreeplayObserver::kTypeRailway,
      [](const std::vector<std::string>& args, std::string& error) -> EFreeplayObserver* {
        char* end = nullptr;
        // With a wrong number of arguments strtof is not called and end stays null. The test below
        // also refuses text after the number, such as "60s", and negative, infinite or NaN cycles;
        // a cycle of 0 is allowed.
        const float cycle = args.size() == 3 ? std::strtof(args[2].c_str(), &end) : -1.0f;
        if (args.size() != 3 || end == nullptr || *end != '\0' || !std::isfinite(cycle) || cycle < 0.0f) {
          error = "EFPObserverRailway takes the engine, the line's suffix (- for none) and the cycle in seconds";
          return nullptr;
        }
        const int32_t engine = FreeplayPlayObjectId(args[0], error);
        if (engine <= 0) return nullptr;
        const std::string suffix = args[1] == "-" ? std::string() : args[1];
        return new EFPObserverRailway(engine, BLString(suffix.c_str()).ToWide(), cycle);
      });
}
