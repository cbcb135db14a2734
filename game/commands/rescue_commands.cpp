/*
 * Tests and queues the orders of rescue work: calling and sending a dog, checking a marked victim,
 * diving, healing, lifting, setting down and sending people away. CheckGroupVisibility and
 * CheckCaller look at the acting person alone, CheckTarget weighs that person against the target,
 * and PushActions fills the unit's action queue. Each push first replaces or clears the old queue
 * and then appends, so the order of the lines is the order in which the unit acts. The helpers
 * ahead of the classes hold the shared rules on injury, carrying and houses. Dive and SendPeople
 * also keep a keyed decision from their target test.
 */
#include "game/commands/rescue_commands.h"

#include "game/actions/action.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/commands/command_decision.h"
#include "game/commands/game_script.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/hose_coupling.h"
#include "game/commands/move_target.h"
#include "game/commands/person_handle.h"
#include "game/commands/rescue_terms.h"
#include "game/commands/vehicle_handle.h"
#include "game/objects/actor.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/scene_seams.h"

using namespace rescue_terms;

namespace {

constexpr float kTurnTolerance = 0.0f;
constexpr float kVictimCheckSeconds = 5.0f;
constexpr float kDiveSeconds = 5.0f;
constexpr float kSendDogWait = 2.0f;
constexpr float kSendPeopleRadius = 250.0f;
constexpr float kSendPeopleReach = 800.0f;
constexpr float kLiftHoseUncoupleSeconds = 10.0f;
// The least share of maximum life at which a paramedic may lift a living patient: with a maximum
// of 200, a life of 150 passes and 149 does not.
constexpr float kParamedicLifeShare = 0.75f;
constexpr float kPutDownMargin = 30.0f;
constexpr int kPutDownFlags = 0x10000;

// --- The person state the tests read ---
bool IsDeadPerson(const Person& person) { return person.GetInjuryState() == 3; }
bool IsBiologicallyContaminated(const Person& person) { return person.IsContaminatedBy(2); }
// This helper and the ones below that read EPerson fields test IsValid() first, because
// GetPerson() is dereferenced right after it. An invalid person therefore answers false, which
// callers must not take as proof of the opposite state.
bool IsUnderTreatment(const Person& person) { return person.IsValid() && person.GetPerson()->mTreated; }
bool IsDoctorStarted(const Person& person) { return person.IsValid() && person.GetPerson()->mTreatMark; }
bool WasSeenByDoctor(const Person& person) { return person.IsValid() && person.GetPerson()->mClassified; }
bool IsAnimal(const Person& person) { return person.GetRoleType() == PRT_ANIMAL; }
bool IsSquadRole(const Person& person) { return person.GetRoleType() == PRT_SQUAD; }
bool IsInWater(const GenericObject& object) { return object.IsValid() && object.GetGenericObject()->mInWater; }
bool HasCarriedObject(const Person& person) {
  return person.IsValid() && !person.GetPerson()->mAttachedObjects.empty();
}

// A paramedic that carries a person may not treat anyone.
bool IsCarryingParamedic(const Person& person) { return person.IsParamedic() && person.IsCarryingPerson(); }

// The enterable house a person may be reached in from the caller's place: the caller on the
// ground reaches a house of its own or one with a ground entrance; from a ladder basket only the
// house the ladder holds. False when the caller stands neither on the ground nor in a basket.
bool ReachesPersonFrom(const Person& caller, const Person& target, bool groundNeedsEntrance) {
  // A house of -1 means that the target is in no enterable house. From the ground that is
  // reachable, but from a basket it is refused, since a basket serves only the house it holds.
  const int32_t targetHouse = HouseOf(target);
  if (IsAboard(caller)) {
    if (!caller.IsInBasket()) return false;
    return targetHouse != -1 && caller.GetBasketTargetId() == targetHouse;
  }
  // Example with the flag set: a caller outside, with the target in house 12, passes only if house
  // 12 has a ground entrance; a caller already in house 12 passes without one. With the flag
  // clear, a caller on the ground reaches every target.
  if (!groundNeedsEntrance || targetHouse == -1) return true;
  return targetHouse == HouseOf(caller) || target.IsInHouseWithGroundEntrance();
}

// The pushes that bring a caller standing in a ladder basket into the held house of the target,
// or nothing when it stands on the ground.
void PushEnterHeldHouse(GenericObject& unit, const Person& caller, const Person& target, EActionPushMode mode) {
  if (!IsAboard(caller)) return;
  const int32_t house = HouseOf(target);
  // The mode is handed through, so the caller decides whether entering the house starts a new
  // queue or joins one already begun. Nothing is pushed when the basket holds another house, and
  // the caller's later moves must not rely on an entry having been queued.
  if (house != -1 && caller.GetBasketTargetId() == house) unit.PushActionEnterHouseById(mode, house);
}

// --- CallDog and SendDog: one panel slot, by the leash ---

class CallDogCommand : public ECommand {
 public:
  CallDogCommand() : ECommand("CallDog") {
    SetCursor(u"calldog");
    mTargetKinds = AK_PERSON;
    mTargetFlags = CTF_SELF | CTF_NOT_LINKED | CTF_NOT_INJURED;
    mHighlightIcon = 29;
    mGroup = 14;
    mPreferredByClickScheme = true;
  }
  // The companion test is the reverse of the one in SendDogCommand, so for a valid person exactly
  // one of the two commands passes and the shared slot switches with the leash. Change both tests
  // together.
  bool CheckGroupVisibility(const GameObject& caller) override {
    const Person person(caller);
    return person.IsValid() && !person.HasCompanion();
  }
  bool CheckCaller(const GameObject& caller) override {
    // Having no companion is not enough: with the counter of free dogs at 0 the command stays
    // visible for its group but the caller is refused.
    return CheckGroupVisibility(caller) && MissionCounter("Free rescue dogs") > 0;
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    const Person person(caller);
    if (!person.IsValid() || IsRealEquipment(person.GetEquipment())) return false;
    // The person is its own target here; the dog is not chosen by the click but left to the queued
    // action.
    if (!ValidAndSame(caller, target)) return false;
    return !IsAboard(person) && person.IsCommandEnabled("CallDog") && !person.HasCompanion();
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t) override {
    GenericObject(caller).PushActionCallDog(APM_REPLACE, &target);
  }
};

class SendDogCommand : public ECommand {
 public:
  SendDogCommand() : ECommand("SendDog") {
    SetCursor(u"senddog");
    mTargetKinds = AK_PERSON;
    mTargetFlags = CTF_SELF;
    mHighlightIcon = 28;
    mGroup = 14;
    mGroupLeader = true;
    mPreferredByClickScheme = true;
  }
  bool CheckGroupVisibility(const GameObject& caller) override {
    const Person person(caller);
    return person.IsValid() && person.HasCompanion();
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    const Person person(caller);
    if (!person.IsValid() || !ValidAndSame(caller, target)) return false;
    const Person dog = person.GetCompanion();
    if (!dog.IsValid() || IsAboard(person) || !person.IsCommandEnabled("SendDog")) return false;
    // A companion that lacks this animation is refused, so being linked to somebody does not by
    // itself make the order available.
    return dog.HasAnimation("bark");
  }
  void PushActions(const GameObject& caller, const GameObject&, int32_t) override {
    GenericObject unit(caller);
    // The handle's unlink releases the companion from the leash before it queues the unlinking.
    unit.PushActionUnlinkPerson(APM_REPLACE);
    // Appended after the unlinking so that the leash is released first. The wait keeps the gesture
    // and the return to "Idle" apart by 2 seconds; without it the two switches would stand back to
    // back in the queue.
    unit.PushActionSwitchAnim(APM_APPEND, "senddog");
    unit.PushActionWait(APM_APPEND, kSendDogWait);
    unit.PushActionSwitchAnim(APM_APPEND, "Idle");
  }
};

// --- CheckVictim: the marked victim of the freeplay sabotage event ---

class CheckVictimCommand : public ECommand {
 public:
  CheckVictimCommand() : ECommand("CheckVictim") {
    mTargetKinds = AK_PERSON;
    // The highest click priority set in these classes, above Dive and UnloadPerson with 500, Lift
    // with 400 and Heal with 300, all of which can also concern a person under the cursor.
    mClickPriority = 1000;
  }
  bool CheckCaller(const GameObject& caller) override {
    return Person(caller).IsValid() && GameScript::IsFreeplayVictimCheckEnabled();
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    const Person person(caller);
    if (!person.IsValid() || IsRealEquipment(person.GetEquipment())) return false;
    if (!ValidAndDifferent(caller, target)) return false;
    const Person victim(target);
    if (!victim.IsValid() || !IsDeadPerson(victim) || victim.IsInContainer() || IsAnimal(victim) ||
        victim.IsRescueDog() || victim.IsDrowning())
      return false;
    const int32_t house = HouseOf(victim);
    // The same reach rule as ReachesPersonFrom with its entrance flag set, written out here. A
    // change to one has to be made in the other, or lifting and checking will disagree about which
    // victims can be reached.
    if (IsAboard(person)) {
      if (!person.IsInBasket() || house == -1 || person.GetBasketTargetId() != house) return false;
    } else if (house != -1 && house != HouseOf(person) && !victim.IsInHouseWithGroundEntrance()) {
      return false;
    }
    // Tested last: a dead person who is reachable in every respect is still refused unless marked
    // as the named victim.
    return victim.IsNamedVictim();
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t) override {
    GenericObject unit(caller);
    const Person person(caller);
    const Person victim(target);
    // Every branch starts with a replacing push, so the check appended at the end follows exactly
    // one approach. On the ground the unit walks and turns; from a basket it must enter the held
    // house before it can walk to the victim.
    if (!IsAboard(person)) {
      unit.MoveToObject(APM_REPLACE, &target, kApproachPerson);
      unit.PushActionTurnTo(APM_APPEND, &target, kTurnTolerance);
    } else if (HouseOf(victim) != -1 && person.GetBasketTargetId() == HouseOf(victim)) {
      unit.PushActionEnterHouseById(APM_REPLACE, HouseOf(victim));
      unit.MoveToObject(APM_APPEND, &target, kApproachPerson);
      unit.PushActionTurnTo(APM_APPEND, &target, kTurnTolerance);
    } else {
      // Aboard, with no way into the victim's house, the unit only turns where it stands.
      // CheckTarget refuses this case, so it matters for pushes that run without that test.
      unit.PushActionTurnTo(APM_REPLACE, &target, kTurnTolerance);
    }
    unit.PushActionCheckVictim(APM_APPEND, &target, kVictimCheckSeconds);
  }
};

// --- Dive ---

class DiveCommand : public ECommand {
 public:
  DiveCommand() : ECommand("Dive") {
    // All bits set, so no kind of target is left out: what counts is the position under the
    // cursor, not the object there.
    mTargetKinds = -1;
    mClickPriority = 500;
    mShowHighlight = false;
  }
  bool CheckCaller(const GameObject& caller) override {
    const Person person(caller);
    return person.IsValid() && !person.IsCarryingPerson() && !person.HasCompanion() && HasDivingArea();
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    const Person person(caller);
    if (!caller.IsValid() || !person.IsValid() || person.IsCarryingPerson() || person.HasCompanion()) return false;
    const eng::Vec3 point = eng::Xyz(GetCursorPosition());
    // Stored under the key of this caller, target and child, so that the push walks to the very
    // point that was tested instead of reading the cursor on its own.
    mDivePoint.Store(CommandDecisionKey::Of(caller, target, childId), point);
    return IsInDivingArea(point);
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    eng::Vec3 point;
    // The lambda gives Take a way to run the test, which stores a point under the same key. If no
    // point comes back, the return precedes the first push and the unit keeps its present actions.
    if (!mDivePoint.Take(CommandDecisionKey::Of(caller, target, childId),
                         [&] { return CheckTarget(caller, target, childId); }, point))
      return;
    GenericObject unit(caller);
    unit.MoveToPosition(APM_REPLACE, point, false);
    unit.PushActionDive(APM_APPEND, kDiveSeconds);
  }

 private:
  CommandDecision<eng::Vec3> mDivePoint;
};

// --- Heal ---

class HealCommand : public ECommand {
 public:
  HealCommand() : ECommand("Heal") {
    mTargetKinds = AK_PERSON;
    mTargetFlags = CTF_NOT_LINKED;
    mHighlightIcon = 24;
    mClickPriority = 300;
  }
  bool CheckCaller(const GameObject& caller) override { return !IsCarryingParamedic(Person(caller)); }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    if (!ValidAndDifferent(caller, target) || IsCarryingParamedic(Person(caller))) return false;
    const Person patient(target);
    if (!patient.IsValid()) return false;
    const bool biological = IsBiologicallyContaminated(patient);
    // Contamination of this kind is a reason to treat even at full health: 100 of 100 is refused
    // for a clean patient and goes on to the next tests for a contaminated one.
    if (patient.GetMaxHealth() <= patient.GetHealth() && !biological) return false;
    // A dead patient can still be a target until both marks are set; after that there is nothing
    // left for the treatment to do.
    if (IsDeadPerson(patient) && WasSeenByDoctor(patient) && IsDoctorStarted(patient)) return false;
    // Lost health alone is enough only for squad members: at 80 of 100 and not injured, one of
    // them can be healed, while another uncontaminated person is refused.
    if (!patient.IsInjured() && !IsSquadRole(patient) && !biological) return false;
    return !patient.IsDrowning() && !IsUnderTreatment(patient) && !IsAnimal(patient) && !patient.IsRescueDog() &&
           !IsAboard(patient) && !patient.IsInContainer();
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t) override {
    GenericObject unit(caller);
    const Person patient(target);
    // The approach distance depends on whether the patient is injured at the time of the push, not
    // when the unit arrives.
    unit.MoveToObject(APM_REPLACE, &target, patient.IsInjured() ? kApproachHealInjured : kApproachHealOther);
    unit.PushActionTurnTo(APM_APPEND, &target, kTurnTolerance);
    unit.PushActionTreatPerson(APM_APPEND, &target, 0);
  }
};

// --- Lift ---

// The carried person can be set down where it is: the house below it is its own, and it would
// collide with nothing there.
bool CanPutDownCarried(const Person& carried) {
  if (!carried.IsValid()) return false;
  const EPerson* person = carried.GetPerson();
  const eng::Vec3 at = person->mPosition;
  const EGenericObject* below = person->FindObjectBelow(at, false);
  // With nothing below, the id is -1, which equals the house of a person who is in none, so open
  // ground passes. An object 57 below a person outside gives 57 against -1 and is refused.
  const int32_t belowId = below != nullptr ? below->GetId() : -1;
  if (belowId != HouseOf(carried)) return false;
  // Tested at the carried person's own position and rotation, so the answer holds for this moment
  // and has to be asked again once the carrier has moved.
  return !GetSceneRouteFinder().HasCollision(person, at, person->mRotation, kPutDownFlags, kPutDownMargin);
}

class LiftCommand : public ECommand {
 public:
  LiftCommand() : ECommand("Lift") {
    SetIcon(u"liftperson");
    SetCursor(u"liftperson");
    mTargetKinds = AK_PERSON;
    mHighlightIcon = 27;
    mGroup = 3;
    mGroupLeader = true;
    mClickPriority = 400;
  }
  bool CheckCaller(const GameObject& caller) override {
    const Person person(caller);
    if (!person.IsValid()) return false;
    // Divers are counted against the drowning and everyone else against the injured, matching the
    // split that CheckTarget makes for the single patient.
    return MissionCounter(person.HasCommand("Dive") ? "Drowning" : "Injured Persons") > 0;
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    if (!ValidAndDifferent(caller, target)) return false;
    const Person lifter(caller);
    if (!lifter.IsValid() || lifter.HasCompanion() || HasCarriedObject(lifter)) return false;
    const Person patient(target);
    if (!patient.IsValid() || !patient.IsInjured() || patient.IsInContainer() || IsAnimal(patient) ||
        patient.IsRescueDog())
      return false;
    if (!ReachesPersonFrom(lifter, patient, true)) return false;
    // Both sides must agree: a person with "Dive" lifts only the drowning, and one without it only
    // those who are not drowning.
    if (lifter.HasCommand("Dive") != patient.IsDrowning()) return false;
    if (lifter.IsParamedic()) {
      const bool lifeEnough = patient.GetLife() >= kParamedicLifeShare * patient.GetMaxLife();
      // Extra conditions for paramedics alone: the treatment mark must be set, the patient must be
      // dead or have life enough, and no contamination of any sort may remain. Other lifters skip
      // this block.
      if (!IsDoctorStarted(patient) || !(IsDeadPerson(patient) || lifeEnough) || patient.IsContaminated())
        return false;
    }
    if (patient.HasFlag(OF_BLOCKED) || patient.HasFlag(OF_FLAG_30)) return false;
    // A lifter who already carries somebody must be able to set that person down on the spot,
    // because the push unloads before it walks to the new patient.
    if (lifter.IsCarryingPerson() && !CanPutDownCarried(lifter.GetCarriedPerson())) return false;
    return true;
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    GenericObject unit(caller);
    const Person lifter(caller);
    const Person patient(target);
    // The queue is emptied here, so everything after it appends. A replacing push further down
    // would throw away the hose and glove steps queued before it.
    unit.ClearActions();
    // A dragged hose is walked back to its far end and uncoupled first.
    bool hoseWalked = false;
    if (DragsLaidHose(unit)) {
      const GenericObject end = HoseFarEnd(unit);
      eng::Vec3 point{};
      if (end.IsValid()) {
        // A vehicle is approached at its hose connector, any other end at an approach point worked
        // out for this unit. The walk must be queued before the uncoupling, which takes place at
        // that end.
        if (IsVehicleObject(end)) {
          if (!Vehicle(end).GetHoseConnectorPosition(&unit, point)) return;
        } else {
          point = end.GetApproachPoint(&unit, kApproachHoseEnd);
        }
        unit.PushActionMoveWithHose(APM_APPEND, point);
        PushFireUseEquipment(unit, end, childId, kLiftHoseUncoupleSeconds, APM_APPEND);
        hoseWalked = true;
      }
    }
    // Fetched before the approach, and only by units that know the command and do not hold gloves
    // already, which spares them a needless trip.
    if (lifter.HasCommand("GetGloves") && unit.GetEquipment() != static_cast<uint32_t>(EQUIP_GLOVES))
      unit.PushActionGetEquipment(APM_APPEND, nullptr, EQUIP_GLOVES);
    if (lifter.HasCommand("Dive")) {
      unit.MoveToObject(APM_APPEND, &target, kApproachHealOther);
    } else {
      // Unloading comes before entering the house, so the person carried so far is left where
      // CanPutDownCarried tested and not inside the new patient's house.
      if (lifter.IsCarryingPerson()) unit.PushActionUnloadPerson(APM_APPEND);
      PushEnterHeldHouse(unit, lifter, patient, APM_APPEND);
      if (hoseWalked) {
        // The uncoupling is only queued at this point, so the unit still has its hose while the
        // next move is being pushed. The guard covers that one push and ends with the block; it
        // must remain a named local, since a temporary would be gone before the move.
        const HoseDetached detached(unit);
        unit.MoveToObject(APM_APPEND, &target, kApproachPerson);
      } else {
        unit.MoveToObject(APM_APPEND, &target, kApproachPerson);
      }
    }
    unit.PushActionTurnTo(APM_APPEND, &target, kTurnTolerance);
    unit.PushActionLiftPerson(APM_APPEND, &target);
  }
};

// --- SendPeople ---

class SendPeopleCommand : public ECommand {
 public:
  SendPeopleCommand() : ECommand("SendPeople") {
    mTargetKinds = 1 | AK_OBJECT;  // the ground and objects
    mShowHighlight = false;
  }
  bool CheckCaller(const GameObject& caller) override { return Free(Person(caller)); }
  // The test as the command has always had it: the target must be the caller itself, whose kind
  // the target kinds leave out, so no click passes; scripts and the command action run the
  // pushes without it.
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    if (!ValidAndSame(caller, target)) return false;
    const GenericObject unit(caller);
    const MoveTarget plan = GameScript::EvaluateMoveTarget(unit, &target, childId);
    mMovePlan.Store(CommandDecisionKey::Of(caller, target, childId), plan);
    if (plan.mMode == MT_NONE) return false;
    return Free(Person(caller)) && unit.IsNearCommandTarget(kSendPeopleReach);
  }
  void PushActions(const GameObject& caller, const GameObject&, int32_t) override {
    // Uses the cursor position at the time of the push and ignores the target, so a caller that
    // skips the test still depends on where the cursor is.
    GenericObject(caller).PushActionSendPeople(APM_REPLACE, kSendPeopleRadius, eng::Xyz(GetCursorPosition()));
  }

 private:
  // A person with no real equipment but the megaphone, leading nobody and not aboard.
  static bool Free(const Person& person) {
    if (!person.IsValid()) return false;
    const uint32_t equipment = person.GetEquipment();
    // The megaphone counts as real equipment and would fail the general test, hence the exception.
    if (IsRealEquipment(equipment) && equipment != static_cast<uint32_t>(EQUIP_MEGAPHONE)) return false;
    return !person.HasCompanion() && !IsAboard(person);
  }
  CommandDecision<MoveTarget> mMovePlan;
};

// --- UnloadPerson ---

class UnloadPersonCommand : public ECommand {
 public:
  UnloadPersonCommand() : ECommand("UnloadPerson") {
    mTargetKinds = AK_PERSON;
    mTargetFlags = CTF_SELF;
    mClickPriority = 500;
    mShowHighlight = false;
  }
  bool CheckGroupVisibility(const GameObject& caller) override {
    const Person person(caller);
    return person.IsValid() && person.IsCarryingPerson();
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    if (!caller.IsValid() || !target.IsValid()) return false;
    const Person carrier(caller);
    if (!carrier.IsValid()) return false;
    const Person carried = carrier.GetCarriedPerson();
    // Somebody aboard or in the water cannot set a person down, even though the command stays
    // visible while they carry one.
    if (!carried.IsValid() || IsAboard(carrier) || IsInWater(carrier)) return false;
    // A click on the carrier or on the person carried means the same order, which is why the push
    // does not look at the target.
    return target.GetId() == caller.GetId() || target.GetId() == carried.GetId();
  }
  void PushActions(const GameObject& caller, const GameObject&, int32_t) override {
    GenericObject(caller).PushActionUnloadPerson(APM_REPLACE);
  }
};

}  // namespace

// The classes are local to this file, so these makers are the way for other code to create them.
// Each call allocates a new object that nothing here deletes; it passes to the receiver.
ECommand* MakeCallDogCommand() { return new CallDogCommand(); }
ECommand* MakeCheckVictimCommand() { return new CheckVictimCommand(); }
ECommand* MakeDiveCommand() { return new DiveCommand(); }
ECommand* MakeHealCommand() { return new HealCommand(); }
ECommand* MakeLiftCommand() { return new LiftCommand(); }
ECommand* MakeSendDogCommand() { return new SendDogCommand(); }
ECommand* MakeSendPeopleCommand() { return new SendPeopleCommand(); }
ECommand* MakeUnloadPersonCommand() { return new UnloadPersonCommand(); }
