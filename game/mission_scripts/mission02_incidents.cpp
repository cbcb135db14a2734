// The second campaign mission's rescue incidents: the cat in the tree, the persons on the roofs,
// the two hanging persons, building 04, the evacuation houses and their evacuees, the illness,
// the losses with their reinforcements and the hints with their timers.
#include <algorithm>
#include <cstring>

#include "audio/soundsystem.h"
#include "baselib/codepage.h"
#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/basket_actions.h"
#include "game/actions/become_actions.h"
#include "game/actions/jump_actions.h"
#include "game/actions/link_actions.h"
#include "game/actions/small_actions.h"
#include "game/actors/spawn_point.h"
#include "game/mission_scripts/mission02.h"
#include "game/missions/mission_achievements.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/open_house.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"

namespace {

constexpr int kIncidentIllness = 2;
// The trace of the person-on-house test reaches this far above and below the person.
constexpr float kIncidentOnHouseTrace = 50.0f;
// The object flag a killed roof person loses.
constexpr uint32_t kIncidentRoofDeathClearedFlag = 0x1000000u;

// A null on either side counts as different, so two missing names never match. The comparison
// ignores case, which every class name, tag, path and timer test below relies on.
bool IncidentSame(const char* a, const char* b) {
  return a != nullptr && b != nullptr && BLAnsiCompareNoCase(a, b) == 0;
}

// The first target of an action: an object in slot 1, or the identifier there.
int32_t IncidentTargetId(const EActionInfo* info) {
  // Gives -1 when there is no info or slot 1 is empty. The lookups and slot searches below read -1
  // as no target.
  if (info == nullptr) return -1;
  if (const EGenericObject* object = info->GetObject(1)) return object->GetId();
  return info->IsEmpty(1) ? -1 : info->GetInt(1);
}

// The identifier -1 is answered with null before the scene is asked, and so is a call made while
// no scene exists.
EGenericObject* IncidentFindObject(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id != -1 ? scene->FindGenericObject(id) : nullptr;
}

EPerson* IncidentFindPerson(int32_t id) { return ToPerson(IncidentFindObject(id)); }

// The owner of an action again by its identifier: a unit removed meanwhile is not found.
EPerson* IncidentFoundPerson(const EGenericObject* unit) {
  return unit != nullptr ? IncidentFindPerson(unit->GetId()) : nullptr;
}

// Reads the person's contamination entry for this mission's illness alone, so another kind of
// contamination does not count as ill.
bool IncidentIsBiological(const EPerson& person) { return person.mContaminated[kIncidentIllness]; }

SpawnPoint* IncidentFindSpawnPoint(int32_t id) {
  EScene* scene = EScene::Get();
  // The dynamic_cast yields null both for an unknown identifier and for an actor that is not a
  // SpawnPoint, so callers need only one null check.
  return scene != nullptr && id != -1 ? dynamic_cast<SpawnPoint*>(scene->FindSpawnPoint(id)) : nullptr;
}

// A push of an action the target refuses (physics or an uninterruptible head) is left out.
bool IncidentTakesReplacement(const EPerson& person) { return !person.IsPhysicsActive() && person.IsInterruptible(); }

eng::Vec3 IncidentFreePositionNear(const EGenericObject& object, const eng::Vec3& point, float radius,
                                   float clearance, int32_t flags) {
  // The result starts as the wanted point and the outcome of the search is not checked, so if the
  // search leaves it untouched the caller gets its own point back.
  eng::Vec3 found = point;
  GetSceneRouteFinder().FindFreePosition(&object, found, radius, clearance, flags);
  return found;
}

}  // namespace

// =============================================================================================
// Lookups
// =============================================================================================

EGenericObject* EMission02::FindBound(int member) const {
  // An index outside the bound table and a member still holding -1 both end as null, so callers
  // test only the returned pointer.
  return member >= 0 && member < kBoundCount ? IncidentFindObject(mState.bound[member]) : nullptr;
}

int EMission02::RoofHouseSlot(int32_t id) const {
  // An unbound member holds -1 too. Without this test a missing target would match the first
  // unbound roof house and be taken for slot 0.
  if (id == -1) return -1;
  if (id == mState.bound[kRoofHouse1]) return 0;
  if (id == mState.bound[kRoofHouse2]) return 1;
  return -1;
}

// The slot pairs rescue point, hanging person and saved flag: slot 0 belongs to kHanging1 and
// kHangingSaved1, slot 1 to kHanging2 and the flag after it. The -1 test keeps a missing target
// from matching an unbound point.
int EMission02::RescuePointSlot(int32_t id) const {
  if (id == -1) return -1;
  if (id == mState.bound[kRescuePoint1]) return 0;
  if (id == mState.bound[kRescuePoint2]) return 1;
  return -1;
}

bool EMission02::AnyEvacuationOrdered() const {
  // Reads four flags in a row from kEvacuationOrdered1, so the four ordered flags must stay
  // adjacent in the enumeration. Code that adds a slot to that constant needs the same layout.
  const bool* ordered = mState.incidentFlags + kEvacuationOrdered1;
  return std::any_of(ordered, ordered + 4, [](bool flag) { return flag; });
}

// Traces downwards through the person's position. A person at height 300 is tested from 350 to
// 250, so someone who has left the roof or stands on another building is not counted as being on
// this house.
bool EMission02::IsPersonOnHouse(int32_t personId, int32_t houseId) const {
  const EPerson* person = IncidentFindPerson(personId);
  EScene* scene = EScene::Get();
  if (person == nullptr || scene == nullptr || houseId == -1) return false;
  const eng::Vec3 at = person->mPosition;
  std::vector<const eng::Entity*> entities;
  GetSceneWorld().TracePhysicsEntities(at + eng::Vec3{0.0f, 0.0f, kIncidentOnHouseTrace},
                                       at - eng::Vec3{0.0f, 0.0f, kIncidentOnHouseTrace}, entities);
  // Only houses and enterable houses count; the nearest of them is the one stood on.
  for (const eng::Entity* entity : entities) {
    const EGenericObject* object = scene->FindObjectByEntity(entity);
    if (object == nullptr || (object->GetKind() & (AK_HOUSE | AK_OPEN_HOUSE)) == 0) continue;
    // The first house found decides, even when it is the wrong one: a further house below it in
    // the trace is not considered.
    return object->GetId() == houseId;
  }
  return false;
}

// =============================================================================================
// Action hooks
// =============================================================================================

int32_t EMission02::OnActionStart(const char* className, EActionInfo* info) {
  // Returns 1 only when a cat or hanging person rescue was really queued. Every other action, and
  // a rescue whose participants are missing, gives 0.
  if (className == nullptr || info == nullptr) return 0;
  State& s = mState;
  EGenericObject* owner = info->owner;
  const int32_t target = IncidentTargetId(info);
  if (IncidentSame(className, EActionEnterBasket::kClassName)) {
    const EPerson* person = ToPerson(owner);
    const EGenericObject* vehicle = IncidentFindObject(target);
    // Remembers the last turntable ladder a firefighter began to board. Both basket rescues need
    // this identifier, since they lower the basket to that vehicle's position and refuse to start
    // without it.
    if (person != nullptr && person->IsFirefighter() && vehicle != nullptr && vehicle->GetKind() == AK_VEHICLE &&
        vehicle->GetVehicleTypeCode() == kTurntableLadderType)
      s.ladderId = target;
    return 0;
  }
  if (IncidentSame(className, "EActionEnterHouse")) {
    if (target != -1 && target == s.bound[kCatHouse]) return RescueCat(owner) ? 1 : 0;
    const int slot = RescuePointSlot(target);
    if (slot != -1) return RescueHangingPerson(owner, slot) ? 1 : 0;
    return 0;
  }
  if (IncidentSame(className, "EActionEvacuate")) {
    const int slot = EvacuationSlot(IncidentFindObject(target));
    // The flag makes a second evacuation order for the same house do nothing.
    if (slot != -1 && !s.incidentFlags[kEvacuationOrdered1 + slot]) {
      // Slots 0 to 3 stand for houses 1, 2, 3 and 5, so slot 3 uses kEvacSpawn5. The same order is
      // repeated wherever a slot is turned into a spawn point or a house, and the tables must
      // change together.
      const int spawns[4] = {kEvacSpawn1, kEvacSpawn2, kEvacSpawn3, kEvacSpawn5};
      ReleaseEvacuees(owner != nullptr ? owner->GetId() : -1, s.bound[spawns[slot]]);
      // Persons spawned from now on read this flag: with it they simply escape, without it they
      // walk off and are hurt. It also silences hints 03 and 04.
      s.incidentFlags[kEvacuationOrdered1 + slot] = true;
    }
  }
  return 0;
}

// Records what has been completed, mostly as flags that timers read later to decide whether a hint
// is still needed. It returns 0 in every case.
int32_t EMission02::OnActionEnd(const char* className, EActionInfo* info) {
  if (className == nullptr || info == nullptr) return 0;
  State& s = mState;
  EGenericObject* owner = info->owner;
  const int32_t target = IncidentTargetId(info);
  if (IncidentSame(className, "EActionUseEquipment")) {
    // The cat is lost only if the chainsaw was used on the bound tree while that tree is cuttable.
    // Other equipment or another tree has no effect on it.
    const EGenericObject* tree = FindBound(kCatTree);
    if (tree != nullptr && target == tree->GetId() && owner != nullptr &&
        (owner->GetEquipment() & EQUIP_CHAINSAW) != 0 && (tree->GetFlags() & OF_CUTABLE) != 0)
      LoseCat();
  } else if (IncidentSame(className, "EActionJumppadBlowup")) {
    const int slot = RescuePointSlot(target);
    // A finished jump pad at the rescue point counts as a rescue, so the fall timer and the hint
    // 21 timer for this slot find nothing left to do.
    if (slot != -1) s.incidentFlags[kHangingSaved1 + slot] = true;
  } else if (IncidentSame(className, EActionJump::kClassName)) {
    // The jumper is looked up again by identifier, because the action's owner may already have
    // left the scene when the jump ends.
    if (EPerson* person = IncidentFoundPerson(owner)) ReleaseJump(*person);
  } else if (IncidentSame(className, "EActionInstall") || IncidentSame(className, "EActionInstallAndSaveWithDLK")) {
    if (!s.incidentFlags[kLadderAtBuilding04] && target != -1 && target == s.bound[kBuilding04] &&
        owner != nullptr && owner->GetKind() == AK_VEHICLE && owner->GetVehicleTypeCode() == kTurntableLadderType)
      s.incidentFlags[kLadderAtBuilding04] = true;
  } else if (IncidentSame(className, "EActionGetEquipment")) {
    if (owner != nullptr && owner->GetKind() == AK_PERSON && owner->GetRoleType() == PRT_SQUAD &&
        owner->GetEquipment() == EQUIP_JAWS)
      s.incidentFlags[kJawsFetched] = true;
  } else if (IncidentSame(className, "EActionEvacuatePerson")) {
    // The target must still be listed among the roof persons. Once TagBecomeDead has dropped
    // someone from that list, flying them out no longer sets the flag.
    if (!s.incidentFlags[kRoofPersonFlownOut] && owner != nullptr && owner->GetKind() == AK_VEHICLE &&
        owner->GetVehicleTypeCode() == 102 && target != -1 &&
        std::any_of(s.roofPersons.begin(), s.roofPersons.end(),
                    [target](const RoofPerson& roof) { return roof.personId == target; }))
      s.incidentFlags[kRoofPersonFlownOut] = true;
  }
  return 0;
}

int32_t EMission02::OnActionAbort(const char* className, EActionInfo* info) {
  (void)className;
  (void)info;
  // An aborted action changes no state: a ladder identifier or flag set when the action started
  // stays as it is.
  return 0;
}

// =============================================================================================
// The cat
// =============================================================================================

bool EMission02::RescueCat(EGenericObject* owner) {
  EPerson* rescuer = IncidentFoundPerson(owner);
  EPerson* cat = ToPerson(FindBound(kCat));
  const EGenericObject* ladder = IncidentFindObject(mState.ladderId);
  // All three participants are checked before anything changes, so a refused rescue leaves the cat
  // in its house and the rescuer's action list untouched.
  if (rescuer == nullptr || cat == nullptr || ladder == nullptr) return false;
  cat->SetOpenHouse(nullptr);
  // The action now starting must survive, because this runs from its start hook. Whatever was
  // queued behind it is dropped so that the basket sequence follows directly.
  rescuer->RemoveAllButCurrentAction();
  rescuer->SetCompanion(cat->GetId());
  // The ladder's position is taken now, not when the basket comes down, so a later move of the
  // vehicle does not shift the target.
  const eng::Vec3 at = ladder->mPosition;
  rescuer->PushAction<EActionWait>(APM_APPEND, 2.0f);
  rescuer->PushAction<EActionBasketDown>(APM_APPEND, at.x, at.y, at.z);
  rescuer->PushAction<EActionUnlinkPerson>(APM_APPEND);
  // The tag sits last in the queue, so TagCatRescued runs only after the basket is down and the
  // person is unlinked.
  rescuer->PushAction<EActionTag>(APM_APPEND, kTagCatRescued);
  // Set at once, not at the tag. While the basket is still moving, a burning or felled tree can no
  // longer lose the cat and the meowing stops.
  mState.incidentFlags[kCatRescued] = true;
  return true;
}

void EMission02::TagCatRescued() {
  EPerson* cat = ToPerson(FindBound(kCat));
  // Only an unhurt cat is shown and sent along its escape path.
  if (cat != nullptr && cat->GetInjuryState() < 1) {
    if (cat->IsHidden()) cat->Show();
    cat->ClearFlag(OF_HIDDEN);
    // Looks for a free spot within 100 units of a point 50 units to the side, so the cat does not
    // start its escape where it was set down.
    const eng::Vec3 aside =
        IncidentFreePositionNear(*cat, cat->mPosition - eng::Vec3{50.0f, 0.0f, 0.0f}, 100.0f, 0.5f, 0);
    cat->SetPositionVector(aside);
    cat->SetEscapePathNameW(BLString(kCatEscapePath).ToWide());
    cat->SetEscaping(true, true, true);
  }
  MissionAchievements& achievements = GetMissionAchievements();
  // The check keeps an achievement already held from being unlocked a second time.
  if (!achievements.IsAchieved(kCatAchievement)) UnlockMissionAchievement(kCatAchievement);
}

void EMission02::LoseCat() {
  State& s = mState;
  // Loss and rescue exclude each other, and whichever comes first wins. Fire and chainsaw may
  // therefore both report the tree without a second effect.
  if (s.eventFlags[kCatLost] || s.incidentFlags[kCatRescued]) return;
  EPerson* cat = ToPerson(FindBound(kCat));
  EGenericObject* house = FindBound(kCatHouse);
  if (cat != nullptr && house != nullptr) {
    cat->Hide();
    cat->SetFlag(OF_BLOCKED);
    house->mLinkFlag = false;
    cat->SetOpenHouse(nullptr);
    // The removal waits for the end of the tick, so code still working with the cat during this
    // tick does not lose it underfoot.
    if (EScene* scene = EScene::Get()) scene->RemoveActorAfterTick(cat->GetId());
  }
  // Set even when the cat or its house is not found, so the loss is handled once and MeowCat stops
  // as well.
  s.eventFlags[kCatLost] = true;
}

void EMission02::MeowCat() {
  const State& s = mState;
  if (s.incidentFlags[kCatRescued] || s.eventFlags[kCatLost]) return;
  const EGenericObject* cat = FindBound(kCat);
  if (cat == nullptr) return;
  PlayMeow(cat->mPosition);
  // Each meow gives the timer its next interval. The early returns above skip this, so a rescued,
  // lost or missing cat ends the chain.
  mTimers.AddTime(kTimerCatMeows, s.catMeowInterval);
}

void EMission02::PlayMeow(const eng::Vec3& position) {
  if (ESoundSystem* sound = ESoundSystem::Get()) sound->PlaySample3DAtVector(kMeowSound, position);
}

// =============================================================================================
// Persons on roofs and hanging persons
// =============================================================================================

void EMission02::ReleaseJump(EPerson& person) {
  // Bit 0 marks a jump that still holds a lock. States 1 and 3 both become 2, whose bit 0 is
  // clear, so a second call returns here and the lock is released only once. That matters because
  // a falling person passes through here both before the jump and when it ends.
  if ((person.mJumpState & 1) == 0) return;
  person.mJumpState = 2;
  person.ReleaseLock();
}

// Runs for every ignition of a roof house, so a person may get the tag more than once.
// TagBecomeInjured ignores anyone already hurt, which makes the repeats harmless.
void EMission02::RoofHouseCaughtFire(int32_t houseId) {
  for (const RoofPerson& roof : mState.roofPersons) {
    if (roof.houseId != houseId || !IsPersonOnHouse(roof.personId, houseId)) continue;
    EPerson* person = IncidentFindPerson(roof.personId);
    if (person == nullptr || person->GetInjuryState() >= 1) continue;
    // The random wait of 0 to 5 spreads the injuries, so that persons on one roof do not all drop
    // together. Someone who cannot be interrupted gets no wait, and the tag follows the actions
    // already queued.
    if (person->IsInterruptible())
      person->PushAction<EActionWait>(APM_REPLACE, static_cast<float>(BLRand15() % 6));
    person->PushAction<EActionTag>(APM_APPEND, kTagBecomeInjured);
  }
}

// The deaths are queued as tags instead of being carried out here, because TagBecomeDead erases
// from roofPersons, the list this loop is walking.
void EMission02::RoofHouseExploded(int32_t houseId) {
  for (const RoofPerson& roof : mState.roofPersons) {
    if (roof.houseId != houseId || !IsPersonOnHouse(roof.personId, houseId)) continue;
    EPerson* person = IncidentFindPerson(roof.personId);
    if (person == nullptr || person->GetInjuryState() >= 1) continue;
    // A wait of 0 to 2, shorter than the 0 to 5 after a fire.
    if (person->IsInterruptible())
      person->PushAction<EActionWait>(APM_REPLACE, static_cast<float>(BLRand15() % 3));
    person->PushAction<EActionTag>(APM_APPEND, kTagBecomeDead);
  }
}

void EMission02::TagBecomeInjured(EGenericObject* unit) {
  // The injury state is read when the tag runs, not when it was queued, so a person hurt or killed
  // during the wait is left alone.
  if (unit == nullptr || unit->GetKind() != AK_PERSON) return;
  EPerson* person = IncidentFoundPerson(unit);
  if (person == nullptr || person->GetInjuryState() >= 1) return;
  person->Injure(0, true, -1);
  PlayHintOnce(kHint15Played, "HINT_M02_15", 0.4f);
}

void EMission02::TagBecomeDead(EGenericObject* unit) {
  EPerson* person = IncidentFoundPerson(unit);
  // Only state 3 stops this, so a person merely injured by the earlier fire still dies in the
  // explosion.
  if (person == nullptr || person->GetInjuryState() == 3) return;
  const int32_t id = person->GetId();
  // Dropping the entry first means later fires and explosions no longer consider this person. It
  // invalidates references into the list, so this must not be called from within a loop over it.
  std::erase_if(mState.roofPersons, [id](const RoofPerson& roof) { return roof.personId == id; });
  person->Kill(0, -1);
  person->ClearFlag(kIncidentRoofDeathClearedFlag);
  AddToCounter("Civil deaths", 1);
  AddToCounter("Person deaths", 1);
  // The person's own action list runs this tag: it leaves the scene once the tick is over.
  if (EScene* scene = EScene::Get()) scene->RemoveActorAfterTick(id);
}

bool EMission02::RescueHangingPerson(EGenericObject* owner, int slot) {
  EPerson* rescuer = IncidentFoundPerson(owner);
  EPerson* hanging = ToPerson(FindBound(slot == 0 ? kHanging1 : kHanging2));
  const EGenericObject* ladder = IncidentFindObject(mState.ladderId);
  // Without a ladder remembered from an earlier basket entry the rescue is refused, and the
  // hanging person stays in place with the fall timer still able to act.
  if (rescuer == nullptr || hanging == nullptr || ladder == nullptr) return false;
  hanging->SetOpenHouse(nullptr);
  // Gives back the lock of a pending jump, since this person will be carried down and no jump will
  // end to do it.
  ReleaseJump(*hanging);
  rescuer->RemoveAllButCurrentAction();
  const eng::Vec3 at = ladder->mPosition;
  // The link comes first, so the hanging person is attached to the rescuer before the basket
  // moves, and the unlink comes last, once it is down.
  rescuer->PushAction<EActionLinkPerson>(APM_APPEND, static_cast<EGenericObject*>(hanging), true);
  rescuer->PushAction<EActionWait>(APM_APPEND, 1.0f);
  rescuer->PushAction<EActionBasketDown>(APM_APPEND, at.x, at.y, at.z);
  rescuer->PushAction<EActionUnlinkPerson>(APM_APPEND);
  // Marked as saved while the basket is still up, so that a fall timer running out during the
  // descent does not make the person jump.
  mState.incidentFlags[kHangingSaved1 + slot] = true;
  return true;
}

void EMission02::HangingPersonFalls(int slot) {
  // The timer is not stopped by a rescue. This test is what makes its late arrival harmless.
  if (mState.incidentFlags[kHangingSaved1 + slot]) return;
  EPerson* person = ToPerson(FindBound(slot == 0 ? kHanging1 : kHanging2));
  if (person == nullptr) return;
  person->SetOpenHouse(nullptr);
  person->SetPlacement(EGenericObject::kPlaceCustom);
  ReleaseJump(*person);
  const eng::Vec4 side = person->GetSideAxis();
  // Picks a landing place 100 units to the side of the wall. With a side axis of (1, 0, 0) and a
  // person at (500, 200, 300), this gives (400, 200, 300). The ground is sought from height 450,
  // and with ground at 0 the jump aims at (400, 200, 50), unless the search for a free spot moves
  // it.
  const eng::Vec3 beside = person->mPosition - eng::Vec3{side.x, side.y, side.z} * 100.0f;
  const eng::Vec3 ground = GetSceneRouteFinder().SnapPointToGround(beside + eng::Vec3{0.0f, 0.0f, 150.0f});
  const eng::Vec3 landing =
      IncidentFreePositionNear(*person, ground, 100.0f, 1.0f, 0x2000) + eng::Vec3{0.0f, 0.0f, 50.0f};
  if (IncidentTakesReplacement(*person))
    person->PushAction<EActionJump>(APM_REPLACE, landing.x, landing.y, landing.z, true);
  // Appended whether or not the jump was accepted, so the person ends up injured in either case.
  person->PushAction<EActionBecomeInjured>(APM_APPEND, 0u, 0.2f);
  PlayHint("HINT_M02_22");
}

// =============================================================================================
// Building 04
// =============================================================================================

void EMission02::Building04CaughtFire() {
  State& s = mState;
  // Every ignition of the building arrives here, but the victim must be revealed, hurt and
  // infected only once.
  if (s.eventFlags[kBuilding04Handled]) return;
  if (EPerson* person = ToPerson(FindBound(kInjured04))) {
    person->Show();
    person->Injure(0, true, -1);
    person->Contaminate(kIncidentIllness);
    PlayHint("HINT_M02_12");
    // Starts a single reminder. When it runs out, hint 13 plays only if no turntable ladder has
    // been installed at the building by then.
    mTimers.Add(kTimerHint13, 1, s.hintTimes[4]);
    mTimers.Restart(kTimerHint13);
  }
  s.eventFlags[kBuilding04Handled] = true;
}

void EMission02::Building04Exploded() {
  State& s = mState;
  EGenericObject* building = FindBound(kBuilding04);
  EPerson* person = ToPerson(FindBound(kInjured04));
  // The explosion kills the victim only while the trace still finds them at this building. Someone
  // already brought out is not affected.
  if (building == nullptr || person == nullptr || !IsPersonOnHouse(person->GetId(), building->GetId())) return;
  building->mLinkFlag = false;
  person->SetOpenHouse(nullptr);
  person->Kill(0, -1);
  AddToCounter("Civil deaths", 1);
  AddToCounter("Person deaths", 1);
  // The victim was infected when the fire broke out, so the number of known ill persons falls with
  // this death, and the change flag records that it did.
  --s.contaminatedKnown;
  s.contaminationChanged = true;
  if (EScene* scene = EScene::Get()) scene->RemoveActorAfterTick(person->GetId());
}

// =============================================================================================
// Evacuation houses
// =============================================================================================

void EMission02::ReleaseEvacuees(int32_t unitId, int32_t spawnPointId) {
  EGenericObject* unit = IncidentFindObject(unitId);
  // Only a vehicle can release evacuees. With any other unit the spawn point stays closed.
  if (unit == nullptr || unit->GetKind() != AK_VEHICLE) return;
  // Drops what the vehicle had queued behind the evacuation but lets the evacuation action itself
  // finish.
  unit->RemoveAllButCurrentAction();
  if (SpawnPoint* spawn = IncidentFindSpawnPoint(spawnPointId)) spawn->SetActive(true, true);
}

// The path for a house that burns before anyone ordered it cleared. The hint plays for each such
// house, while the music change and the hint 04 timer are shared by all four and happen once.
void EMission02::OpenEvacuationSpawn(int32_t spawnPointId) {
  State& s = mState;
  if (SpawnPoint* spawn = IncidentFindSpawnPoint(spawnPointId)) spawn->SetActive(true, true);
  PlayHint("HINT_M02_02");
  if (!s.flags[kEvacuationMusicRaised]) {
    s.flags[kEvacuationMusicRaised] = true;
    SetMusicLevel(0.3f);
  }
  if (!s.hint04TimerStarted) {
    s.hint04TimerStarted = true;
    mTimers.Add(kTimerHint04, 1, s.hintTimes[1]);
    mTimers.Restart(kTimerHint04);
  }
}

void EMission02::EvacuationHouseCaughtFire(int slot) {
  State& s = mState;
  if (s.eventFlags[kEvacHouseBurning1 + slot]) return;
  const int spawns[4] = {kEvacSpawn1, kEvacSpawn2, kEvacSpawn3, kEvacSpawn5};
  // If the evacuation was ordered earlier, the spawn point has already been opened, and neither
  // the hint nor the music change is wanted.
  if (!s.incidentFlags[kEvacuationOrdered1 + slot]) OpenEvacuationSpawn(s.bound[spawns[slot]]);
  s.eventFlags[kEvacHouseBurning1 + slot] = true;
}

// The escape path is the only link between a spawned person and a house. Persons on other paths
// match no slot and are ignored.
void EMission02::OnPersonSpawned(EGenericObject* person, const char16_t* pathName) {
  if (pathName == nullptr) return;
  const BLString path = BLWString(pathName).ToNarrow();
  State& s = mState;
  const int spawns[4] = {kEvacSpawn1, kEvacSpawn2, kEvacSpawn3, kEvacSpawn5};
  for (int slot = 0; slot < 4; ++slot) {
    if (!IncidentSame(path.GetText(), kEvacEscapePaths[slot])) continue;
    // The spawn point closes exactly when the quota is reached: with personsPerEvacHouse at 6, the
    // sixth person closes it. That person is still handled below like the others.
    if (++s.evacuees[slot] == s.personsPerEvacHouse)
      if (SpawnPoint* spawn = IncidentFindSpawnPoint(s.bound[spawns[slot]])) spawn->SetActive(false, true);
    // Passes the order flag as it stands now, so persons from the same house may behave
    // differently if the order comes while they are still appearing.
    OnEvacueeSpawned(ToPerson(person), slot, s.incidentFlags[kEvacuationOrdered1 + slot]);
    return;
  }
}

void EMission02::OnEvacueeSpawned(EPerson* person, int slot, bool ordered) {
  const int houses[4] = {kEvacHouse1, kEvacHouse2, kEvacHouse3, kEvacHouse5};
  const EGenericObject* house = slot >= 0 && slot < 4 ? FindBound(houses[slot]) : nullptr;
  if (person == nullptr || house == nullptr) return;
  if (ordered) {
    person->SetEscaping(true, true, true);
    if ((person->mJumpState & 1) != 0) person->mJumpState = 2;
    return;
  }
  // Out of a burning house nobody ordered out: away from the house, then hurt.
  const eng::Vec3 at = person->mPosition;
  // Extends the line from house to person by 40 percent, then shifts it at random by 50 to 99.
  // With the house at (0, 0) and the person at (200, 100) this gives (280, 140). The two named
  // spawns then get x from 330 to 379, the others x from 181 to 230, and y is 190 to 239 for both.
  eng::Vec3 target = at + (at - house->mPosition) * 0.4f;
  const char* name = person->GetName().GetText();
  if (IncidentSame(name, "evak01_spawn") || IncidentSame(name, "evak02_spawn")) {
    target.x += static_cast<float>(50 + BLRand15() % 50);
    target.y += static_cast<float>(50 + BLRand15() % 50);
  } else {
    target.x -= static_cast<float>(50 + BLRand15() % 50);
    target.y += static_cast<float>(50 + BLRand15() % 50);
  }
  target = IncidentFreePositionNear(*person, target, 1000.0f, 1.0f, 0x2000);
  person->MoveTo(APM_REPLACE, eng::Vec4{target.x, target.y, target.z, 1.0f});
  // Holds a lock during the walk. TagEvacueeInjured gives it back after injuring the person, so
  // the two must stay paired.
  ++person->mLockCount;
  person->PushAction<EActionTag>(APM_APPEND, kTagEvacueeInjured);
}

void EMission02::TagEvacueeInjured(EGenericObject* unit) {
  EPerson* person = IncidentFoundPerson(unit);
  if (person == nullptr || person->GetInjuryState() >= 1) return;
  person->Injure(0, true, -1);
  person->ReleaseLock();
}

// =============================================================================================
// Tags, timers and ignitions
// =============================================================================================

int32_t EMission02::OnTag(EGenericObject* unit, const char* tag) {
  // Each tag name must match the constant given to EActionTag when it was queued, otherwise the
  // delayed step silently never happens. The result is 1 even for an unknown tag.
  if (IncidentSame(tag, kTagBecomeInjured))
    TagBecomeInjured(unit);
  else if (IncidentSame(tag, kTagBecomeDead))
    TagBecomeDead(unit);
  else if (IncidentSame(tag, kTagCatRescued))
    TagCatRescued();
  else if (IncidentSame(tag, kTagEvacueeInjured))
    TagEvacueeInjured(unit);
  return 1;
}

void EMission02::OnTimer(const char* name, float seconds) {
  (void)seconds;
  // The scene timers get the first look, and a name they handle goes no further.
  if (name == nullptr || OnSceneTimer(name)) return;
  State& s = mState;
  if (IncidentSame(name, kTimerHint03)) {
    // Hint timers are not cancelled when the player acts. Each tests on arrival whether its advice
    // is still needed.
    if (!AnyEvacuationOrdered()) PlayHint("HINT_M02_03");
  } else if (IncidentSame(name, kTimerHint04)) {
    if (!AnyEvacuationOrdered()) PlayHint("HINT_M02_04");
  } else if (IncidentSame(name, kTimerHint09)) {
    if (!s.incidentFlags[kJawsFetched]) {
      PlayHint("HINT_M02_09");
      // Hint 10 is armed only after hint 09 has really played, so fetching the jaws in time
      // prevents both, and fetching them between the two prevents the second.
      mTimers.Add(kTimerHint10, 1, s.hintTimes[3]);
      mTimers.Restart(kTimerHint10);
    }
  } else if (IncidentSame(name, kTimerHint10)) {
    if (!s.incidentFlags[kJawsFetched]) PlayHint("HINT_M02_10");
  } else if (IncidentSame(name, kTimerHint13)) {
    if (!s.incidentFlags[kLadderAtBuilding04]) PlayHint("HINT_M02_13");
  } else if (IncidentSame(name, kTimerHint14)) {
    if (!s.incidentFlags[kRoofPersonFlownOut]) PlayHint("HINT_M02_14");
  } else if (IncidentSame(name, kTimerHint24)) {
    // One flag serves both purposes: it suppresses the hint once healing has been seen, and it is
    // set here so that the hint is not repeated.
    if (!s.flags[kHealContaminatedSeen]) {
      PlayHint("HINT_M02_24");
      s.flags[kHealContaminatedSeen] = true;
    }
  } else if (IncidentSame(name, kTimerHangingRescue[0]) || IncidentSame(name, kTimerHangingRescue[1])) {
    const int slot = IncidentSame(name, kTimerHangingRescue[0]) ? 0 : 1;
    if (!s.incidentFlags[kHangingSaved1 + slot]) PlayHint("HINT_M02_21");
  } else if (IncidentSame(name, kTimerHangingFallDown[0]) || IncidentSame(name, kTimerHangingFallDown[1])) {
    HangingPersonFalls(IncidentSame(name, kTimerHangingFallDown[0]) ? 0 : 1);
  } else if (IncidentSame(name, kTimerCatMeows)) {
    MeowCat();
  } else if (IncidentSame(name, kTimerBecomeIll)) {
    InfectNextIllPerson();
  }
}

// Answers true for every object. Its real work is to react to the ignition, so calling it just to
// ask would trigger the mission's events.
bool EMission02::IsIgnitionAllowed(EGenericObject* object, Actor* fireObject) {
  if (object == nullptr) return true;
  State& s = mState;
  const int32_t id = object->GetId();
  // An unbound member holds -1 and must not match, hence the first half of the test.
  const auto is = [&s, id](int member) { return s.bound[member] != -1 && s.bound[member] == id; };
  if (is(kLibrary) || is(kLibrary2)) s.incidentFlags[kLibraryOnFire] = true;
  // Sparks, the station scenes and the exploding house, whatever else the object is.
  CheckSceneIgnition(*object, fireObject);
  // Only the first matching role is handled, so an object bound to two of these roles would react
  // as the earlier one.
  if (RoofHouseSlot(id) != -1) {
    RoofHouseCaughtFire(id);
  } else if (is(kCatTree)) {
    LoseCat();
  } else if (is(kBuilding04)) {
    Building04CaughtFire();
  } else if (const int slot = EvacuationSlot(object); slot != -1) {
    EvacuationHouseCaughtFire(slot);
  } else if (is(kIllnessStopHouse)) {
    // Neither flag cures anyone. They make InfectNextIllPerson return before it sets the timer
    // again, which ends the spread.
    s.eventFlags[kIllnessStoppedByHouse] = true;
  } else if (is(kBank)) {
    s.eventFlags[kIllnessStoppedByBank] = true;
  }
  return true;
}

void EMission02::OnObjectExploded(EGenericObject* object) {
  if (object == nullptr) return;
  const int32_t id = object->GetId();
  if (RoofHouseSlot(id) != -1)
    RoofHouseExploded(id);
  else if (id == mState.bound[kBuilding04])
    Building04Exploded();
}

// =============================================================================================
// Illness
// =============================================================================================

void EMission02::InfectNextIllPerson() {
  State& s = mState;
  // When as many persons are known to be ill as the list holds, the spread ends. The return comes
  // before the timer is set again, so the chain stops here, as it does at once for an empty list
  // with nobody ill.
  if (static_cast<int32_t>(s.illPersons.size()) == s.contaminatedKnown || s.eventFlags[kIllnessStoppedByHouse] ||
      s.eventFlags[kIllnessStoppedByBank])
    return;
  const bool fromBack = (BLRand15() & 1) != 0;
  // A maximum below one second draws nothing (a remainder by 0): the minimum time is the gap.
  float extra = s.minContaminationTime;
  if (s.maxContaminationTime >= 1.0f) {
    const int32_t r = BLRand15() % static_cast<int32_t>(s.maxContaminationTime);
    // The gap is the larger of the minimum and the draw. With a minimum of 20 and a maximum of 60
    // the draw is 0 to 59: a 12 becomes 20, a 45 stays 45, and 60 itself is not reached.
    extra = s.minContaminationTime > static_cast<float>(r) ? s.minContaminationTime : static_cast<float>(r);
  }
  mTimers.AddTime(kTimerBecomeIll, extra);
  mTimers.Restart(kTimerBecomeIll);
  IllPerson* next = nullptr;
  // The illness spreads inwards from either end of the list. With A, B and C listed and only A
  // infected, the front search picks B and the back search picks C.
  if (fromBack) {
    for (auto it = s.illPersons.rbegin(); it != s.illPersons.rend() && next == nullptr; ++it)
      if (!it->infected) next = &*it;
  } else {
    for (IllPerson& ill : s.illPersons)
      if (!ill.infected && next == nullptr) next = &ill;
  }
  if (next == nullptr) return;
  // The entry is marked even if the person is no longer found, so the next round moves on instead
  // of choosing the same one again.
  next->infected = true;
  if (EPerson* person = IncidentFindPerson(next->personId)) person->Contaminate(kIncidentIllness);
}

void EMission02::OnPersonContaminated(EPerson* person, int32_t kind) {
  // Counts a person only if they are not yet marked as ill. The call must therefore come before
  // that mark is set, and infecting someone twice does not raise the number.
  if (person == nullptr || kind != kIncidentIllness || IncidentIsBiological(*person)) return;
  ++mState.contaminatedKnown;
  mState.contaminationChanged = true;
}

// =============================================================================================
// Losses, reinforcements and their hints
// =============================================================================================

void EMission02::PlayHintOnce(int flag, const char* hint, float musicLevel) {
  // The flag also blocks the music change, so a later event cannot pull the level back. A negative
  // level plays the hint and leaves the music alone.
  if (mState.flags[flag]) return;
  mState.flags[flag] = true;
  PlayHint(hint);
  if (musicLevel >= 0.0f) SetMusicLevel(musicLevel);
}

void EMission02::OnPersonInjured(EPerson* person) {
  if (person == nullptr) return;
  State& s = mState;
  // 1. One able unit of the role less.
  if (person->IsFirefighter())
    --s.ableCounts[kAbleFirefighters];
  else if (person->IsDoctor())
    --s.ableCounts[kAbleDoctors];
  else if (person->IsParamedic())
    --s.ableCounts[kAbleParamedics];
  else if (person->IsPoliceman())
    --s.ableCounts[kAblePolicemen];
  // 2. Hints.
  if (person->GetRoleType() == PRT_SQUAD) PlayHintOnce(kHint00Played, "HINT_M02_00", 0.2f);
  if (IncidentIsBiological(*person)) PlayHintOnce(kHint06Played, "HINT_M02_06", 0.3f);
  // Tests for equality, so the hint belongs to the injury that brings the counter exactly to the
  // threshold.
  if (GetCounter("Civil injuries") == s.civilianInjuryHintThreshold)
    PlayHintOnce(kHint07Played, "HINT_M02_07", 0.1f);
  SupplyPerson(*person);
}

void EMission02::SupplyPerson(EPerson& person) {
  // Each count is the number of losses until help is sent. The test above zero comes before the
  // decrement, so a count that starts at 0 sends nothing and a spent one does not fire again. With
  // 3 policemen, the third injury sends the vehicle.
  int32_t* supply = mState.supplyCounts;
  // 3. Police.
  if (supply[kSupplyPolice] > 0 && person.IsPoliceman() && --supply[kSupplyPolice] == 0) {
    PlayHint("HINT_M02_SUPPLY_01");
    DispatchVehicleOfType(17);
    return;
  }
  // 4. Doctors and paramedics: the first of the two counts to run out sends both vehicles.
  if (supply[kSupplyDoctor] > 0 || supply[kSupplyParamedic] > 0) {
    if (person.IsDoctor())
      --supply[kSupplyDoctor];
    else if (person.IsParamedic())
      --supply[kSupplyParamedic];
    if (supply[kSupplyDoctor] <= 0 || supply[kSupplyParamedic] <= 0) {
      // Both counts are cleared together, so the other role cannot send a second pair. With 2
      // doctors and 3 paramedics, the second injured doctor ends both counts while 3 paramedics
      // were still to go.
      supply[kSupplyDoctor] = 0;
      supply[kSupplyParamedic] = 0;
      PlayHint("HINT_M02_SUPPLY_02");
      DispatchVehicleOfType(21);
      // The flag is shared with SupplyVehicle, so a vehicle of type 24 comes once, either for lost
      // staff or for a wrecked one.
      if (!mState.ambulanceSent) {
        DispatchVehicleOfType(24);
        mState.ambulanceSent = true;
        return;
      }
    }
  }
  // 5. Firefighters.
  if (supply[kSupplyFirefighter] > 0 && person.IsFirefighter() && --supply[kSupplyFirefighter] == 0) {
    PlayHint("HINT_M02_SUPPLY_03");
    DispatchVehicleOfType(7);
  }
}

void EMission02::OnPersonDied(EPerson* person) {
  if (person == nullptr) return;
  if (GetCounter("Civil deaths") == mState.civilianDeathHintThreshold)
    PlayHintOnce(kHint08Played, "HINT_M02_08", 0.1f);
  // An ill person who dies no longer counts as known ill, which the stop test in
  // InfectNextIllPerson depends on.
  if (IncidentIsBiological(*person)) {
    --mState.contaminatedKnown;
    mState.contaminationChanged = true;
  }
}

void EMission02::OnPersonHealthBelow10(EPerson* person) {
  (void)person;
  PlayHintOnce(kHint05Played, "HINT_M02_05", -1.0f);
}

void EMission02::OnVehicleWrecked(EGenericObject* object) {
  if (object == nullptr) return;
  State& s = mState;
  const int32_t type = object->GetVehicleTypeCode();
  // The table of types and the counts run in parallel with 8 entries each, so a new type needs an
  // entry at the same index in both.
  for (int i = 0; i < 8; ++i)
    if (type == kVehicleTypes[i]) --s.vehicleCounts[i];
  if (!object->IsCivil()) PlayHintOnce(kHint01Played, "HINT_M02_01", 0.2f);
  const EVehicle* vehicle = ToVehicle(object);
  // A civil vehicle matters only when someone is still enclosed in it. The hint then plays for
  // each such wreck, but the music is raised once.
  if (vehicle != nullptr && object->IsCivil() && (object->GetFlags() & OF_FLAG_0) != 0 &&
      !vehicle->mEnclosedPerson.IsEmpty()) {
    PlayHint("HINT_M02_11");
    if (!s.flags[kEnclosedMusicRaised]) {
      s.flags[kEnclosedMusicRaised] = true;
      SetMusicLevel(0.3f);
    }
  }
  SupplyVehicle(type);
}

void EMission02::SupplyVehicle(int32_t type) {
  State& s = mState;
  // Type 24 is kept out of the table because SupplyPerson may already have sent one. After that
  // this branch is skipped, no row below matches, and a wreck of that type brings nothing.
  if (!s.ambulanceSent && type == 24) {
    if (s.supplyCounts[kSupplyRTW] > 0 && --s.supplyCounts[kSupplyRTW] == 0) {
      PlayHint("HINT_M02_SUPPLY_04");
      DispatchVehicleOfType(24);
      s.ambulanceSent = true;
    }
    return;
  }
  struct Row {
    int32_t type;
    int supply;
    const char* hint;
  };
  // Each row replaces a wrecked vehicle with one of the same type, once its count of losses has
  // run down to 0. A type without a row is not replaced.
  for (const Row& row : {Row{6, kSupplyDLK, "HINT_M02_SUPPLY_05"}, Row{7, kSupplyRW, "HINT_M02_SUPPLY_06"},
                         Row{16, kSupplyPHC, "HINT_M02_SUPPLY_07"}, Row{4, kSupplyASF, "HINT_M02_SUPPLY_08"},
                         Row{102, kSupplyBH, "HINT_M02_SUPPLY_09"}}) {
    if (type != row.type) continue;
    if (s.supplyCounts[row.supply] > 0 && --s.supplyCounts[row.supply] == 0) {
      PlayHint(row.hint);
      DispatchVehicleOfType(row.type);
    }
    return;
  }
}
