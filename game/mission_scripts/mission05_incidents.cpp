// EMission05's incidents: the cargo ship's sinking and its crew's jumps, the path ends of the
// drifting and the whirlpool, the colliding ship and its explosion, the collision boat's sinking,
// the casualty booking of a sunk boat, and the high-rise fire's injury and death waves with the
// rope and evacuation bookkeeping. Per-second speeds use the tick length, so that the speeds are
// the same whatever the frame rate.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "audio/soundsystem.h"
#include "baselib/codepage.h"
#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/jump_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/mission_scripts/mission05.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_host.h"
#include "game/missions/mission_names.h"
#include "game/objects/fire_object.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_effect.h"

namespace {

// EActionTag carries these texts through a person's action queue and OnTag receives them. OnTag
// compares them exactly, so both sides must use the same constants.
constexpr const char* kM05TagInjured = "becomeInjured";
constexpr const char* kM05TagDead = "becomeDead";
constexpr const char* kM05TagJump = "jumpIntoWater";
constexpr const char16_t* kM05ExplosionSound = u"mod:Audio/FX/destruction/explosion05.wav";
// The highest object flag bit: the mission's mark on persons it drowns or lets die.
constexpr uint32_t kM05DrownedBit = 0x80000000u;
// Heights of the sinking.
constexpr float kM05ShipEffectsDepth = -1100.0f;
// This lies below kM05ShipEffectsDepth, so the ship's effects are stopped before the sinking ends.
constexpr float kM05ShipSunkDepth = -1250.0f;
constexpr float kM05CaughtBoatDepth = -1150.0f;

bool M05IsClass(const char* className, const char* name) {
  return className != nullptr && std::strcmp(className, name) == 0;
}

EGenericObject* M05Object(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id != -1 ? scene->FindGenericObject(id) : nullptr;
}

// The result is null for -1, without a scene, or when the id finds no person. The id lists can
// outlive the persons in them, so callers must test for null.
EPerson* M05Person(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id != -1 ? ToPerson(scene->FindPerson(id)) : nullptr;
}

EVehicle* M05Vehicle(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id != -1 ? ToVehicle(scene->FindVehicle(id)) : nullptr;
}

float M05TickSeconds() { return GetMissionHost().GetTickLength(); }

// Kills the person with the mission booking the death itself: the person's own dying step, which
// would count the death a second time (and tell the mission of it again), is skipped.
void M05KillBookedByMission(EPerson& person) {
  person.Kill(0, -1);
  // State 3 is the one that OnTag takes for dead, so a later death tag leaves this person alone.
  person.mInjuryState = 3;
}

// The path's name as narrow text.
BLString M05PathName(Actor* path) { return path != nullptr ? path->GetName() : BLString(); }

}  // namespace

// =============================================================================================
// Tick
// =============================================================================================

void EMission05::UpdateIncidents() {
  // A boat passes through these steps over many ticks: UpdateWhirlpoolBoats pulls and captures it,
  // OnPathEnd moves it to the caught list, and UpdateCaughtBoats sinks and removes it.
  State& s = mState;
  if (s.shipSinking) UpdateShipSinking();
  UpdateWhirlpoolBoats();
  UpdateWhirlpoolDivers();
  UpdateCaughtBoats();
  // The boat is recorded at the first contact, but collisionHappened follows only when the
  // collision timer runs out. Until then the boat stays afloat.
  if (s.collisionHappened && s.collisionBoat != -1) UpdateCollisionBoat();
}

// =============================================================================================
// The whirlpool
// =============================================================================================

void EMission05::UpdateWhirlpoolBoats() {
  State& s = mState;
  EScene* scene = EScene::Get();
  Actor* whirlpool = scene != nullptr && s.whirlpool != -1 ? scene->FindActor(s.whirlpool) : nullptr;
  if (s.unloadedBoats.empty() || whirlpool == nullptr) return;
  const eng::Vec4 c4 = whirlpool->GetCenter();
  const eng::Vec3 centre{c4.x, c4.y, c4.z};
  const float seconds = M05TickSeconds();
  // The loop runs over a copy, so it stays valid even if a call inside it changes the member list.
  for (int32_t id : std::vector<int32_t>(s.unloadedBoats)) {
    EVehicle* boat = M05Vehicle(id);
    if (boat == nullptr) continue;
    const eng::Vec3 position = boat->mPosition;
    const float dx = centre.x - position.x;
    const float dy = centre.y - position.y;
    // The distance is measured in x and y only, so a difference in height does not matter.
    const float d = std::sqrt(dx * dx + dy * dy);
    // 1. Captured: the boat goes on the whirlpool's boat path.
    if (d < s.innerRadiusFMB && boat->mPlacement != 0) {
      PlayHintOnce(kBoatCaptureHintDone, "HINT_M05_11");
      boat->ClearActions();
      boat->SetPlacement(0);
      boat->SetControllable(false, false);
      // When the boat reaches the end of this path, OnPathEnd puts it on the caught list.
      boat->SetPathByNameW(mission05::kPathStrudelFMB.wide, true, 0.0f);
      boat->SetPathSpeed(s.capturedBoatPathSpeed, s.capturedBoatPathAcceleration);
      continue;
    }
    // 2. Pulled: the idle boat turns towards the centre and drifts to it.
    if (d >= s.outerRadiusFMB || boat->HasActions() || d <= 0.0f) continue;
    PlayHintOnce(kBoatDriftHintDone, "HINT_M05_10");
    eng::Mat3 rotation = boat->mRotation;
    const float m = std::max(d - s.innerRadiusFMB, 1.0f);
    if (m > 20.0f && seconds > 0.0f && s.driftSpeedFMB > 0.0f) {
      // The turn is spread over the ticks that the drift still needs. With 300 units left, a drift
      // speed of 50 and ticks of 0.02 seconds, that is 6 seconds or 300 ticks, so an angle of 90
      // degrees turns by 0.3 in this tick.
      const float frames = std::max((m / s.driftSpeedFMB) / seconds, 1.0f);
      const eng::Vec4 side = boat->GetSideAxis();
      const float sideLength = std::sqrt(side.x * side.x + side.y * side.y + side.z * side.z);
      if (sideLength > 0.0f) {
        // Rounding can push the quotient slightly past 1, for which acos would return NaN and
        // spoil the rotation.
        const float cosine = std::clamp((dx * side.x + dy * side.y) / (d * sideLength), -1.0f, 1.0f);
        const float angle = std::acos(cosine) * 180.0f / 3.14159265f;
        // Below 2 degrees the boat counts as aligned and keeps its rotation.
        if (angle >= 2.0f) {
          eng::Vec3 euler = eng::MatrixToEuler(rotation);
          euler.x -= angle / frames;
          rotation = eng::EulerToMatrix(euler);
        }
      }
    }
    const float step = s.driftSpeedFMB * seconds;
    // dx / d and dy / d form a direction of length 1, so the boat moves by exactly one step
    // whatever its distance. Its height stays as it is.
    boat->MoveStep({position.x + dx / d * step, position.y + dy / d * step, position.z}, rotation, true);
  }
}

void EMission05::UpdateWhirlpoolDivers() {
  State& s = mState;
  EScene* scene = EScene::Get();
  Actor* whirlpool = scene != nullptr && s.whirlpool != -1 ? scene->FindActor(s.whirlpool) : nullptr;
  if (s.divers.empty() || whirlpool == nullptr) return;
  const eng::Vec4 centre = whirlpool->GetCenter();
  for (int32_t id : std::vector<int32_t>(s.divers)) {
    EPerson* diver = M05Person(id);
    // Unlike the boats, a diver with actions is passed over altogether, so he is neither pulled
    // nor captured while he carries out an order.
    if (diver == nullptr || diver->HasActions()) continue;
    const eng::Vec3 position = diver->mPosition;
    const float dx = centre.x - position.x;
    const float dy = centre.y - position.y;
    const float d = std::sqrt(dx * dx + dy * dy);
    // The divers use the same two radii as the boats.
    if (d < s.innerRadiusFMB && diver->mPlacement != 0) {
      diver->ClearActions();
      diver->SetPlacement(0);
      diver->SetControllable(false, false);
      diver->SetFlag(kM05DrownedBit);
      // At the end of this path OnPathEnd calls DrownInWhirlpool, which books the death.
      diver->SetPathByNameW(mission05::kPathStrudel.wide, true, 0.0f);
      diver->SetPathSpeed(s.whirlPathSpeed, s.whirlPathAcceleration);
    } else if (d < s.outerRadiusFMB && d > 0.0f) {
      // The divers drift by the pull speed each tick.
      const float step = s.driftSpeedFMB;
      diver->MoveStep({position.x + dx / d * step, position.y + dy / d * step, position.z}, diver->mRotation, true);
    }
  }
}

void EMission05::UpdateCaughtBoats() {
  State& s = mState;
  const float seconds = M05TickSeconds();
  // The copy matters because a finished boat is erased from the member list inside the loop.
  for (int32_t id : std::vector<int32_t>(s.caughtBoats)) {
    EVehicle* boat = M05Vehicle(id);
    if (boat == nullptr) continue;
    if (boat->mHeightOffset > kM05CaughtBoatDepth) {
      // 1. It sinks, tips forward and turns, in its splash.
      boat->SetHeightOffset(boat->mHeightOffset - s.sinkingSpeedFMB * seconds);
      eng::Vec3 euler = eng::MatrixToEuler(boat->mRotation);
      // The pitch stops at -90 degrees, so the boat ends upright on its bow and does not roll
      // over. At a pitch speed of 10 a level boat needs 9 seconds for that.
      euler.y = std::max(euler.y - s.sinkingPitchSpeed * seconds, -90.0f);
      // The turn keeps its fractions: cut to whole degrees each tick, a slow turn would never move.
      euler.x = std::fmod(euler.x + s.sinkingRotationSpeed * seconds, 360.0f);
      euler.z = std::fmod(euler.z + s.sinkingRotationSpeed * seconds, 360.0f);
      boat->SetRotation(eng::EulerToMatrix(euler));
      ParticleEffect* splash = mCapturedSplash.Get();
      // The splash is created on the first sinking tick and kept in a member. Later ticks move it
      // along and restart it when it has run out.
      if (splash == nullptr) splash = mCapturedSplash.Create();
      if (splash != nullptr) {
        if (splash->IsFinished()) splash->Restart();
        splash->SetPosition(boat->mPosition);
      }
      continue;
    }
    // 2. The first boat at the depth ends the pass: at most one boat finishes a tick.
    if (ParticleEffect* splash = mCapturedSplash.Get()) splash->Stop();
    // The casualties must be booked while the boat still exists, because its lists of persons
    // aboard are read from it. The wreck hook also reads the boat's type, so the removal comes
    // last.
    BookCasualties(*boat);
    s.caughtBoats.erase(std::find(s.caughtBoats.begin(), s.caughtBoats.end(), id));
    OnVehicleWrecked(boat);
    AddToCounterByName("Burnt Vehicles", 1);
    if (EScene* scene = EScene::Get()) scene->RemoveActor(boat);
    return;
  }
}

// UpdateIncidents sees the flag on its next pass and calls UpdateShipSinking from then on.
void EMission05::StartShipSinking() { mState.shipSinking = true; }

bool EMission05::StandsOnShip(const EGenericObject& person) const {
  // The ship's footprint under the person: the person stands within its box in x and y.
  const EGenericObject* ship = M05Object(mState.sinkingShip);
  if (ship == nullptr) return false;
  const eng::Vec3& lo = ship->GetBoxMin();
  const eng::Vec3& hi = ship->GetBoxMax();
  const eng::Vec3& p = person.mPosition;
  // Height is left out and the borders count as inside, so a person still stands on the ship while
  // both go down.
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

// The first call lowers the ship and queues the jumps. Later calls lower the ship together with
// the persons still on it, until a call finds it at its final depth and closes the incident.
void EMission05::UpdateShipSinking() {
  State& s = mState;
  EGenericObject* ship = M05Object(s.sinkingShip);
  if (ship == nullptr) return;
  // 2.
  if (ship->mHeightOffset <= kM05ShipSunkDepth) {
    s.shipSinking = false;
    s.shipSunk = true;
    mObjectives.Remove(kObjective05);
    return;
  }
  // 3-4.
  const float step = M05TickSeconds() * s.shipSinkingSpeed;
  ship->SetHeightOffset(ship->mHeightOffset - step);
  // The effects are stopped once, on the first tick below the depth; the flag saves the later
  // ticks from going through the list again.
  if (!s.shipEffectsStopped && ship->mHeightOffset < kM05ShipEffectsDepth) {
    s.shipEffectsStopped = true;
    for (int32_t id : s.shipEffects)
      if (EGenericObject* effect = M05Object(id)) effect->StopEffects();
  }
  // 5. The persons still on board go down with the ship.
  if (s.jumpPhaseStarted) {
    for (const ShipPerson& record : s.shipPersons) {
      EPerson* person = M05Person(record.id);
      // The person last lifted by rope is no longer on the deck, and PRT_DROWNING marks those who
      // have already jumped. Neither may be dragged down with the ship.
      if (person == nullptr || record.id == s.lastRopeLifted || person->GetRoleType() == PRT_DROWNING) continue;
      if (!StandsOnShip(*person)) continue;
      person->SetPlacement(0);
      // The persons sink by the same step as the ship, which keeps them level with the deck.
      person->SetHeightOffset(person->mHeightOffset - step);
    }
    return;
  }
  // 6. The jump phase: each person on board waits its own time, then jumps.
  s.jumpPhaseStarted = true;
  struct Delay {
    const MissionName* name;
    float seconds;
  };
  // The waits are in seconds, so the first person jumps at once, the third after 1 second and the
  // second after 2.5.
  const Delay delays[3] = {{&mission05::kPersonSCHIFFertrunkener1, 0.0f},
                           {&mission05::kPersonSCHIFFertrunkener2, 2.5f},
                           {&mission05::kPersonSCHIFFertrunkener3, 1.0f}};
  for (const ShipPerson& record : s.shipPersons) {
    EPerson* person = M05Person(record.id);
    if (person == nullptr || record.id == s.lastRopeLifted || !StandsOnShip(*person)) continue;
    for (const Delay& delay : delays) {
      if (!mission_names::Equals(*delay.name, record.name.GetText())) continue;
      // A person who cannot be interrupted keeps the running action and gets no wait; the jump tag
      // then simply queues up behind that action.
      if (person->IsInterruptible()) person->PushAction<EActionWait>(APM_REPLACE, delay.seconds);
      // When the queue reaches this tag, OnTag receives it and calls JumpIntoWater.
      person->PushAction<EActionTag>(APM_APPEND, kM05TagJump);
    }
  }
}

// =============================================================================================
// Tags
// =============================================================================================

int32_t EMission05::OnTag(EGenericObject* unit, const char* tag) {
  // Tags arrive here when a queued EActionTag runs, possibly seconds after it was pushed. The
  // person's state may have changed meanwhile, so it is tested again below. The result is 1 in
  // every case.
  EPerson* person = dynamic_cast<EPerson*>(unit);
  if (person == nullptr || tag == nullptr) return 1;
  if (std::strcmp(tag, kM05TagJump) == 0) {
    JumpIntoWater(*person);
  } else if (std::strcmp(tag, kM05TagInjured) == 0) {
    // A state of 0 or less means unhurt, so a person who was hurt while the tag was waiting is not
    // injured a second time.
    if (person->GetInjuryState() <= 0) {
      ++mRemovalCorrection;
      person->Injure(0, true, -1);
    }
  } else if (std::strcmp(tag, kM05TagDead) == 0) {
    // A person who died before the tag arrived is not killed or counted again.
    if (person->GetInjuryState() != 3) {
      M05KillBookedByMission(*person);
      person->SetFlag(kM05DrownedBit);
      // When this action ends, OnIncidentActionEnd takes the two named high-rise persons out of
      // their list.
      if (person->IsInterruptible()) person->PushAction<EActionDisappear>(APM_REPLACE, 5.0f, 0.0f, true);
      AddToCounterByName("Person deaths", 1);
    }
  }
  return 1;
}

void EMission05::JumpIntoWater(EPerson& person) {
  State& s = mState;
  const MissionName* names[3] = {&mission05::kPersonSCHIFFertrunkener1, &mission05::kPersonSCHIFFertrunkener2,
                                 &mission05::kPersonSCHIFFertrunkener3};
  int point = -1;
  for (int i = 0; i < 3; ++i)
    if (mission_names::Equals(*names[i], person.GetName().GetText())) point = i;
  EScene* scene = EScene::Get();
  Actor* jump = point >= 0 && scene != nullptr && s.jump[point] != -1 ? scene->FindActor(s.jump[point]) : nullptr;
  // This return comes before any change, so a person with another name or without a jump point
  // keeps role, placement and path.
  if (jump == nullptr) return;
  PlayHintOnce(kJumpHintDone, "HINT_M05_07");
  const eng::Vec4 target = jump->GetCenter();
  person.SetPlacement(6);
  // With this role UpdateShipSinking stops lowering the person, and the trigger for hints 08a and
  // 08b starts to react.
  person.SetRole(PRT_DROWNING, true);
  // This is one of the drift paths in OnPathEnd, so a person who is not rescued in time is handed
  // on to the whirlpool.
  person.SetPathByNameW(mission05::kPathErtrunkener07.wide, true, s.drowningPathSpeed);
  // The jump finds the free spot near the point itself.
  person.PushAction<EActionJump>(person.IsInterruptible() ? APM_REPLACE : APM_APPEND, target.x, target.y, target.z, true);
  ++s.personsToRescue;
}

// =============================================================================================
// Path ends
// =============================================================================================

int32_t EMission05::OnPathEnd(Actor* path, EGenericObject* object) {
  using namespace mission05;
  // Paths are linked by name: the end of a drift path puts the object on the whirlpool path, and
  // the end of that path comes back here and drowns the person. The result is 1 for a drowned
  // person, 3 for a caught boat and 0 otherwise.
  State& s = mState;
  if (path == nullptr || object == nullptr) return 0;
  const BLString name = M05PathName(path);
  const char* text = name.GetText();
  // The order matters, because the index below separates the first seven paths, which are for
  // persons, from the four that take any object.
  const MissionName* drifts[11] = {&kPathErtrunkener01, &kPathErtrunkener02, &kPathErtrunkener03, &kPathErtrunkener04,
                                   &kPathErtrunkener05, &kPathErtrunkener06, &kPathErtrunkener07, &kPathGut01,
                                   &kPathGut02,         &kPathGut03,         &kPathGut04};
  for (int i = 0; i < 11; ++i) {
    if (!mission_names::Equals(*drifts[i], text)) continue;
    // The persons' drift paths hand only persons on; the flotsam's paths any object.
    if (i < 7 && dynamic_cast<EPerson*>(object) == nullptr) return 0;
    object->SetFlag(kM05DrownedBit);
    object->SetPathByNameW(kPathStrudel.wide, true, 0.0f);
    object->SetPathSpeed(s.whirlPathSpeed, s.whirlPathAcceleration);
    return 0;
  }
  if (mission_names::Equals(kPathStrudel, text)) {
    EPerson* person = dynamic_cast<EPerson*>(object);
    // Flotsam also reaches the end of this path; it is left alone because only persons can drown.
    if (person == nullptr) return 0;
    DrownInWhirlpool(*person);
    return 1;
  }
  if (mission_names::Equals(kPathStrudelFMB, text)) {
    for (auto boat = s.unloadedBoats.begin(); boat != s.unloadedBoats.end(); ++boat) {
      if (*boat != object->GetId()) continue;
      // The boat changes lists here: UpdateWhirlpoolBoats no longer pulls it and UpdateCaughtBoats
      // starts to sink it. Erasing invalidates the iterator, so the method returns straight
      // afterwards.
      s.unloadedBoats.erase(boat);
      s.caughtBoats.push_back(object->GetId());
      return 3;
    }
    return 0;
  }
  if (mission_names::Equals(kPathKollisionsschiff, text)) {
    // An id that is not set gives null, which IgniteOneFireObject ignores, so either object may be
    // absent.
    IgniteOneFireObject(M05Object(s.collidingShip));
    IgniteOneFireObject(M05Object(s.highriseB2));
  }
  return 0;
}

void EMission05::DrownInWhirlpool(EPerson& person) {
  State& s = mState;
  const int32_t id = person.GetId();
  bool diver = false;
  // Taking the diver off the list keeps UpdateWhirlpoolDivers from handling him again, and the
  // flag decides below which loss is counted.
  for (auto listed = s.divers.begin(); listed != s.divers.end(); ++listed) {
    if (*listed != id) continue;
    s.divers.erase(listed);
    diver = true;
    break;
  }
  // An unhurt person's fatal injury may be counted by the person's own injury step already.
  const bool unhurt = person.GetInjuryState() <= 0;
  const int32_t injuriesBefore = GetCounter("Person injuries");
  M05KillBookedByMission(person);
  // Comparing the total before and after shows who counted the injury. If it was 4 and is now 5,
  // it is already booked; if it is still 4, the branches below add it.
  const bool injuryCounted = GetCounter("Person injuries") != injuriesBefore;
  // The kill leaves the mission's own hook out, so it is called by hand. It acts on divers only
  // and moves their reserve countdown on.
  OnPersonDied(&person);
  const int role = person.GetRoleType();
  // Drowning persons are booked as civilians. A role that is neither in this test nor PRT_SQUAD
  // changes no counter here.
  if (role == PRT_CIVILIAN || role == PRT_DROWNING) {
    if (unhurt && !injuryCounted) {
      AddToCounterByName("Civil injuries", 1);
      AddToCounterByName("Person injuries", 1);
    }
    AddToCounterByName("Civil deaths", 1);
    AddToCounterByName("Person deaths", 1);
  } else if (role == PRT_SQUAD) {
    if (unhurt && !injuryCounted) {
      AddToCounterByName("Squad injuries", 1);
      AddToCounterByName("Person injuries", 1);
    }
    AddToCounterByName("Squad deaths", 1);
    AddToCounterByName("Person deaths", 1);
  }
  if (diver) {
    ++s.diversLostInWhirlpool;
  } else {
    ++mRemovalCorrection;
    ++s.personsLost;
  }
  if (GetCounter("Drowning") > 0) PlayHint("HINT_M05_09");
}

// At most one fire object is lit per call: the last in the list that still has energy and is not
// burning. A second call would light the next one.
void EMission05::IgniteOneFireObject(EGenericObject* object) {
  if (object == nullptr) return;
  for (auto fire = object->mFireObjects.rbegin(); fire != object->mFireObjects.rend(); ++fire) {
    // The check of the kind is what makes the static_cast below valid.
    if (*fire == nullptr || (*fire)->GetKind() != AK_FIRE_OBJECT) continue;
    auto* fireObject = static_cast<EFireObject*>(*fire);
    if (fireObject->mEnergy <= 0.0f || fireObject->IsBurning()) continue;
    fireObject->Ignite();
    return;
  }
}

// =============================================================================================
// The colliding ship
// =============================================================================================

int32_t EMission05::OnMoveCollision(EGenericObject* mover, EGenericObject* obstacle, int32_t step) {
  (void)step;
  State& s = mState;
  if (mover == nullptr || mover->GetId() != s.collidingShip || s.collidingShip == -1) return 0;
  // Only the first boat of the two types is recorded. Another kind of vehicle gives 0 and leaves
  // the record open for a later contact.
  if (!s.collisionBoatRecorded && obstacle != nullptr && dynamic_cast<EVehicle*>(obstacle) != nullptr) {
    const EVehicle* boat = M05Vehicle(obstacle->GetId());
    const int32_t type = boat != nullptr ? boat->GetFunctionType() : -1;
    if (type != kTypeFLB && type != kTypeFMB) return 0;
    s.collisionBoat = boat->GetId();
    s.collisionBoatRecorded = true;
    // The timer leads to OnCollisionTimer, after 3 seconds for kTypeFLB and 1 second for kTypeFMB.
    StartTimer("CSCWB", type == kTypeFLB ? 3.0f : 1.0f);
    return 1;
  }
  // Once a boat is recorded, contacts give 1 until the collision timer has done its work, and 4
  // after that.
  return s.collisionHappened ? 4 : 1;
}

void EMission05::OnCollisionTimer() {
  State& s = mState;
  EVehicle* ship = M05Vehicle(s.collidingShip);
  EVehicle* boat = M05Vehicle(s.collisionBoat);
  // If either vehicle has gone by now, nothing is set: no boat sinks and the explosion trigger can
  // still fire.
  if (ship == nullptr || boat == nullptr) return;
  boat->Explode();
  // This also uses up the explosion of OnExplosionTrigger, so the ship does not explode there as
  // well.
  s.explosionDone = true;
  // From here on UpdateIncidents lets the recorded boat sink.
  s.collisionHappened = true;
  boat->SetBurnState(4, true);
  boat->SetFunctionEnabled(false);
  boat->SetControllable(false, false);
  boat->SetPlacement(0);
  IgniteOneFireObject(ship);
  IgniteOneFireObject(boat);
}

// The explosion happens once, and not at all if the ship has hit a boat before. The effects and
// the camera shake do not need the ship; only the sound does, since it plays at its position.
void EMission05::OnExplosionTrigger() {
  State& s = mState;
  if (s.explosionDone) return;
  for (int32_t id : s.explosionObjects)
    if (EGenericObject* effect = M05Object(id)) effect->StartEffects();
  if (GameCamera* camera = GetCameraController()) camera->Shake(5.0f, 9.0f, true);
  if (EGenericObject* ship = M05Object(s.collidingShip))
    if (ESoundSystem* sounds = ESoundSystem::Get())
      sounds->PlaySample3D(kM05ExplosionSound, ship->mPosition.x, ship->mPosition.y, ship->mPosition.z, false);
  s.explosionDone = true;
}

void EMission05::UpdateCollisionBoat() {
  State& s = mState;
  EVehicle* boat = M05Vehicle(s.collisionBoat);
  if (boat == nullptr) return;
  const bool flb = boat->GetFunctionType() == kTypeFLB;
  // From height 0, kTypeFLB needs 90 seconds at 15 per second to reach its depth, and kTypeFMB
  // needs 115 seconds at 10 per second.
  const float depth = flb ? -1350.0f : -1150.0f;
  const float speed = flb ? 15.0f : 10.0f;
  if (boat->mHeightOffset > depth) {
    boat->SetHeightOffset(boat->mHeightOffset - M05TickSeconds() * speed);
    ParticleEffect* splash = mCollisionSplash.Get();
    if (splash == nullptr) splash = mCollisionSplash.Create();
    if (splash != nullptr) {
      if (splash->IsFinished()) splash->Restart();
      splash->SetPosition(boat->mPosition);
    }
    return;
  }
  if (ParticleEffect* splash = mCollisionSplash.Get()) splash->Stop();
  BookCasualties(*boat);
  // Clearing the id ends the calls from UpdateIncidents, so the casualties and the wreck are
  // booked once.
  s.collisionBoat = -1;
  OnVehicleWrecked(boat);
  if (EScene* scene = EScene::Get()) scene->RemoveActor(boat);
}

void EMission05::BookCasualties(EVehicle& boat) {
  // The persons are gathered into a list of their own, because they are removed from the scene one
  // by one while the loop runs.
  std::vector<int32_t> aboard = boat.mPassengers;
  aboard.insert(aboard.end(), boat.GetTransported().begin(), boat.GetTransported().end());
  EScene* scene = EScene::Get();
  for (int32_t id : aboard) {
    EPerson* person = M05Person(id);
    if (person == nullptr) continue;
    // This is read before the hooks run, so that it describes the person's state before the
    // sinking.
    const bool unhurt = person->GetInjuryState() < 1;
    OnPersonDied(person);
    if (unhurt) OnPersonInjured(person);
    struct Book {
      int role;
      const char* injuries;
      const char* deaths;
      bool persons;
    };
    // Animals are left out of the person totals, and drowning persons count as civilians. An
    // unhurt squad member raises four counters, one who was already hurt only the two for deaths.
    static const Book kBooks[] = {
        {PRT_SQUAD, "Squad injuries", "Squad deaths", true},
        {PRT_GANGSTER, "Gangster injuries", "Gangster deaths", true},
        {PRT_ANIMAL, "Animal injuries", "Animal deaths", false},
        {PRT_CIVILIAN, "Civil injuries", "Civil deaths", true},
        {PRT_DROWNING, "Civil injuries", "Civil deaths", true},
    };
    for (const Book& book : kBooks) {
      if (person->GetRoleType() != book.role) continue;
      if (unhurt) {
        AddToCounterByName(book.injuries, 1);
        if (book.persons) AddToCounterByName("Person injuries", 1);
      }
      AddToCounterByName(book.deaths, 1);
      if (book.persons) AddToCounterByName("Person deaths", 1);
    }
    if (scene != nullptr) scene->RemoveActor(person);
    ++mRemovalCorrection;
    ++mState.personsLost;
  }
}

// =============================================================================================
// The high-rise fire
// =============================================================================================

void EMission05::StartHighriseInjuryWave(int32_t house) {
  // The injuries do not happen here. Each person gets a tag, and OnTag injures them when their
  // queue reaches it, which staggers the wave.
  for (const HighrisePerson& pair : mState.highrisePersons) {
    if (pair.house != house) continue;
    EPerson* person = M05Person(pair.person);
    // The person being evacuated is spared.
    if (person == nullptr || pair.person == mState.evacuatedPerson) continue;
    // The wait is the remainder after division by 7, so a draw of 20 gives 6 seconds. Someone who
    // cannot be interrupted gets only the tag, behind the current action.
    if (person->IsInterruptible())
      person->PushAction<EActionWait>(APM_REPLACE, static_cast<float>(BLRand15() % 7));
    person->PushAction<EActionTag>(APM_APPEND, kM05TagInjured);
  }
}

// This works like the injury wave, with waits of up to 2 seconds and the tag for death. It also
// records which house is lost.
void EMission05::StartHighriseDeathWave(int32_t house) {
  State& s = mState;
  for (const HighrisePerson& pair : s.highrisePersons) {
    if (pair.house != house) continue;
    EPerson* person = M05Person(pair.person);
    if (person == nullptr || pair.person == s.evacuatedPerson) continue;
    if (person->IsInterruptible())
      person->PushAction<EActionWait>(APM_REPLACE, static_cast<float>(BLRand15() % 3));
    person->PushAction<EActionTag>(APM_APPEND, kM05TagDead);
    // Inside the loop the hint needs at least one person who is really affected; a house without
    // any gives no hint.
    PlayHintOnce(kHighriseDeathsHintDone, "HINT_M05_15");
  }
  if (house == s.highriseA3 && !s.highriseA3BurnedDown)
    s.highriseA3BurnedDown = true;
  else if (house == s.highriseB3 && !s.highriseB3BurnedDown)
    s.highriseB3BurnedDown = true;
  // One lost house leaves the objective open. It is removed when both are lost, unless it has been
  // solved before.
  if (s.highriseA3BurnedDown && s.highriseB3BurnedDown && !mObjectives.IsSolved(kObjective07))
    mObjectives.Remove(kObjective07);
  SetMusicLevel(0.1f);
}

void EMission05::OnObjectExploded(EGenericObject* object) {
  if (object == nullptr) return;
  const int32_t id = object->GetId();
  // The test against -1 keeps an object without an id from matching a house that is not set.
  if (id != -1 && (id == mState.highriseA3 || id == mState.highriseB3)) StartHighriseDeathWave(id);
}

bool EMission05::IsHighrisePerson(int32_t id) const {
  for (const HighrisePerson& pair : mState.highrisePersons)
    if (pair.person == id) return true;
  return false;
}

bool EMission05::IsShipPerson(int32_t id) const {
  for (const ShipPerson& record : mState.shipPersons)
    if (record.id == id) return true;
  return false;
}

int32_t EMission05::OnIncidentActionStart(const char* className, EActionInfo& info) {
  State& s = mState;
  if (M05IsClass(className, "EActionEvacuatePerson") || M05IsClass(className, "EActionLiftWithRope")) {
    const int32_t target = info.GetInt(1);
    // One person is remembered at a time, so the start of the next evacuation or rope lift
    // replaces the one before. Both injury and death waves spare this person.
    if (target != -1 && IsHighrisePerson(target)) s.evacuatedPerson = target;
  } else if (M05IsClass(className, "EActionPickUp")) {
    const EVehicle* boat = dynamic_cast<const EVehicle*>(info.owner);
    EPerson* person = M05Person(info.GetInt(1));
    if (boat != nullptr && boat->GetFunctionType() == kTypeFMB && person != nullptr)
      person->SetPath(nullptr, true, 0.0f, false);
  }
  return 0;
}

void EMission05::OnIncidentActionEnd(const char* className, EActionInfo& info) {
  State& s = mState;
  if (M05IsClass(className, "EActionEvacuatePerson") || M05IsClass(className, "EActionLiftWithRope")) {
    const int32_t target = info.GetInt(1);
    if (target == -1) return;
    if (IsShipPerson(target)) {
      // The id is kept until the person is let down. Until then the sinking ship does not drag
      // them along, and the let-down below knows whom to strike off.
      s.lastRopeLifted = target;
      s.shipPersonRopeLifted = true;
      // Either kind of rescue silences hint 17, while hint 06 needs a person from the ship.
      s.ropeRescue = true;
    } else if (IsHighrisePerson(target)) {
      s.lastRopeLifted = target;
      s.ropeRescue = true;
    }
  } else if (M05IsClass(className, "EActionLetDownOnRope")) {
    const EVehicle* helicopter = dynamic_cast<const EVehicle*>(info.owner);
    if (helicopter == nullptr || helicopter->GetFunctionType() != kTypeRopeHelicopter) return;
    const int32_t lifted = s.lastRopeLifted;
    bool removed = false;
    for (auto pair = s.highrisePersons.begin(); pair != s.highrisePersons.end(); ++pair)
      if (pair->person == lifted) {
        // A person who has been let down leaves the list, so a later wave in the house no longer
        // reaches them.
        s.highrisePersons.erase(pair);
        removed = true;
        break;
      }
    // The ship's list is searched only if the person was not from a high-rise, since one let-down
    // concerns one person.
    if (!removed)
      for (auto record = s.shipPersons.begin(); record != s.shipPersons.end(); ++record)
        if (record->id == lifted) {
          s.shipPersons.erase(record);
          break;
        }
    s.lastRopeLifted = -1;
  } else if (M05IsClass(className, "EActionDeleteOwner") || M05IsClass(className, "EActionDisappear")) {
    const EPerson* person = dynamic_cast<const EPerson*>(info.owner);
    if (person == nullptr) return;
    // Only the two named persons count as high-rise losses here; anyone else who disappears is
    // ignored.
    if (!mission_names::Equals(mission05::kPersonHighriseAp, person->GetName().GetText()) &&
        !mission_names::Equals(mission05::kPersonHighriseBp, person->GetName().GetText()))
      return;
    for (auto pair = s.highrisePersons.begin(); pair != s.highrisePersons.end(); ++pair)
      if (pair->person == person->GetId()) {
        s.highrisePersons.erase(pair);
        break;
      }
    ++mRemovalCorrection;
    ++s.highrisePersonsLost;
  } else if (M05IsClass(className, "EActionJump") && info.owner != nullptr) {
    // The splash belongs to the end of any jump, so it is placed where the jumper is now, not
    // where the jump began.
    const eng::Vec3 at = info.owner->mPosition;
    if (ESoundSystem* sounds = ESoundSystem::Get())
      sounds->PlaySample3D(u"mod:Audio/FX/misc/splashponton.wav", at.x, at.y, at.z, false);
    auto splash = std::make_unique<OwnedEffect>("watersplashes01");
    if (ParticleEffect* effect = splash->Create()) effect->SetPosition(at);
    // The mission takes over the effect. If the local pointer kept it, it would be destroyed when
    // this block ends.
    AddWaterSplash(std::move(splash));
  }
}
