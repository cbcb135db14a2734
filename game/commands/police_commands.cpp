#include "game/commands/police_commands.h"

#include "game/actions/action.h"
#include "game/actions/equipment_actions.h"
#include "game/actions/police_actions.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/commands/command_decision.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/hose_coupling.h"
#include "game/commands/person_handle.h"
#include "game/commands/rescue_terms.h"
#include "game/commands/vehicle_handle.h"
#include "game/missions/mission.h"
#include "game/objects/actor.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/scene_seams.h"

using namespace rescue_terms;

namespace {

constexpr float kPoliceTurnTolerance = 0.0f;
constexpr float kPoliceHoseUncoupleSeconds = 10.0f;
constexpr float kPolicePutDownMargin = 10.0f;
constexpr int kPolicePutDownFlags = 0x10000;
// The approach kinds of the police walks: to an open house for the megaphone, to a person to
// talk to or arrest, and to a person to lead away or tackle.
constexpr int32_t kPoliceApproachMegaphone = 15;
constexpr int32_t kPoliceApproachTalk = 25;
constexpr int32_t kPoliceApproachLead = 36;
// The unit class of the sharp shooter (a police squad member offering "Aim").
constexpr int kPoliceSharpShooterClass = 8;
// Civilian behaviour 6: panicking.
constexpr int kPolicePanicBehaviour = 6;
constexpr uint32_t kPoliceHandcuffs = static_cast<uint32_t>(EQUIP_HANDCUFFS);
constexpr uint32_t kPoliceGun = static_cast<uint32_t>(EQUIP_GUN);
constexpr uint32_t kPoliceRifle = static_cast<uint32_t>(EQUIP_RIFLE);
constexpr uint32_t kPoliceFlashGrenade = static_cast<uint32_t>(EQUIP_FLASHGRENADE);
constexpr uint32_t kPoliceSignal = static_cast<uint32_t>(EQUIP_REDIRECTSIGN);
constexpr uint32_t kPoliceGloves = static_cast<uint32_t>(EQUIP_GLOVES);

// --- The unit state the tests read ---

// The unit runs the aiming action (the sharp shooter kneels and aims).
bool PoliceIsAiming(const GenericObject& unit) {
  const EGenericObject* object = unit.IsValid() ? unit.GetGenericObject() : nullptr;
  return object != nullptr && object->IsCurrentAction("EActionPrepareAim");
}
bool PoliceHasShootAction(const GenericObject& unit) {
  const EGenericObject* object = unit.IsValid() ? unit.GetGenericObject() : nullptr;
  return object != nullptr && object->HasAction("EActionShoot");
}
bool PoliceHoldsObject(const Person& person) {
  return person.IsValid() && !person.GetPerson()->mAttachedObjects.empty();
}
bool PoliceIsGangster(const Person& person) { return person.GetRoleType() == PRT_GANGSTER; }
bool PoliceIsCivilian(const Person& person) { return person.GetRoleType() == PRT_CIVILIAN; }
bool PoliceIsAnimal(const Person& person) { return person.GetRoleType() == PRT_ANIMAL; }
bool PoliceIsSquad(const Person& person) { return person.GetRoleType() == PRT_SQUAD; }
bool PoliceUninjured(const Person& person) { return person.IsValid() && person.GetInjuryState() == 0; }
bool PoliceHasAnswers(const Person& person) {
  return person.IsValid() && police_work::HasAnswers(*person.GetPerson());
}

// A gangster running away or holding a firearm: a click on him should stop him, not talk to him.
bool PoliceIsOffenderToStop(const Person& suspect) {
  if (!PoliceUninjured(suspect) || !PoliceIsGangster(suspect)) return false;
  const EPerson* person = suspect.GetPerson();
  const PersonRoleInfo* role = person->GetRole();
  const uint32_t held = person->GetEquipment();
  return (role != nullptr && role->IsEscaping()) || held == kPoliceGun || held == kPoliceRifle;
}

// A valid person leading nobody, not aboard a vehicle.
bool PoliceFreeOnFoot(const Person& person) {
  return person.IsValid() && !person.HasCompanion() && !IsAboard(person);
}

// The carried person can be set down where it is: the object below it is its own house (or
// none for both), and it would collide with nothing there.
bool PoliceCanPutDownCarried(const Person& carried) {
  if (!carried.IsValid()) return false;
  const EPerson* person = carried.GetPerson();
  const eng::Vec3 at = person->mPosition;
  const EGenericObject* below = person->FindObjectBelow(at, false);
  const int32_t belowId = below != nullptr ? below->GetId() : -1;
  if (belowId != HouseOf(carried)) return false;
  return !GetSceneRouteFinder().HasCollision(person, at, person->mRotation, kPolicePutDownFlags,
                                             kPolicePutDownMargin);
}

// Shared by the row classes: the name's icon and cursor are the base's; the rest is set here.
struct PoliceRow {
  int32_t kinds;
  uint32_t flags;
  int32_t highlight;
  int32_t group;
  bool leader;
  int32_t click;
};
void PoliceApplyRow(ECommand& command, const PoliceRow& row) {
  command.mTargetKinds = row.kinds;
  command.mTargetFlags = row.flags;
  command.mHighlightIcon = row.highlight;
  command.mGroup = row.group;
  command.mGroupLeader = row.leader;
  command.mClickPriority = row.click;
}

// --- The sharp shooter: Aim, AimedShot, AimEnd ---

class AimCommand : public ECommand {
 public:
  AimCommand() : ECommand("Aim") { PoliceApplyRow(*this, {AK_PERSON, CTF_SELF, 51, 0, false, 600}); }
  bool CheckCaller(const GameObject& caller) override { return Ready(Person(caller)); }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    return ValidAndSame(caller, target) && Ready(Person(caller));
  }
  void PushActions(const GameObject& caller, const GameObject&, int32_t) override {
    GenericObject(caller).PushActionPrepareAim(APM_REPLACE);
  }

 private:
  // A sharp shooter leading nobody that is not aiming yet and has no shot queued.
  static bool Ready(const Person& person) {
    return person.IsValid() && !person.HasCompanion() && person.GetUnitClass() == kPoliceSharpShooterClass &&
           !PoliceIsAiming(person) && !PoliceHasShootAction(person);
  }
};

class AimedShotCommand : public ECommand {
 public:
  AimedShotCommand() : ECommand("AimedShot") {
    SetIcon(u"shoot");
    SetCursor(u"shoot");
    PoliceApplyRow(*this, {AK_PERSON, CTF_NOT_INJURED | CTF_SHOOTABLE, 48, 0, false, 0});
    mStaysArmed = true;
  }
  bool CheckCaller(const GameObject& caller) override {
    const Person person(caller);
    return person.IsValid() && PoliceIsAiming(person);
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    if (!ValidAndDifferent(caller, target)) return false;
    const Person shooter(caller);
    if (!shooter.IsValid() || !PoliceIsAiming(shooter)) return false;
    float range = 0.0f;
    if (EMission* mission = RunningMission()) range = mission->GetCommandRange(caller.GetId(), target.GetId());
    if (range == 0.0f) range = mAimRange;
    if (caller.GetEdgeDistance2D(&target) > range) return false;
    const Person victim(target);
    return victim.IsValid() && HouseOf(victim) == HouseOf(shooter);
  }
  // The shot goes in front of the running aim, which resumes after it (this project's APM_NEXT).
  void PushActions(const GameObject& caller, const GameObject& target, int32_t) override {
    GenericObject(caller).PushActionShoot(APM_NEXT, &target);
  }

  float mAimRange = kAimedShotDefaultRange;
};

class AimEndCommand : public ECommand {
 public:
  AimEndCommand() : ECommand("AimEnd") {
    SetCursor(u"aimed");
    PoliceApplyRow(*this, {AK_PERSON, CTF_SELF, 52, 0, false, 600});
  }
  bool CheckCaller(const GameObject& caller) override { return PoliceIsAiming(GenericObject(caller)); }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    return ValidAndSame(caller, target) && PoliceIsAiming(GenericObject(caller));
  }
  void PushActions(const GameObject& caller, const GameObject&, int32_t) override {
    GenericObject(caller).PushActionAimEnd(APM_REPLACE);
  }
};

// --- Group 1: arresting and leading, and letting go ---

// The slot shows Arrest, LeadAway or DriveAwayPerson while the officer leads nobody.
bool PoliceLeadsNobody(const GameObject& caller) {
  const Person person(caller);
  return person.IsValid() && !person.HasCompanion();
}

class ArrestCommand : public ECommand {
 public:
  ArrestCommand() : ECommand("Arrest") {
    PoliceApplyRow(*this, {AK_PERSON, CTF_NOT_LINKED | CTF_NO_COMPANION | CTF_NOT_INJURED, 41, 1, true, 0});
  }
  bool CheckGroupVisibility(const GameObject& caller) override { return PoliceLeadsNobody(caller); }
  bool CheckCaller(const GameObject& caller) override {
    const Person person(caller);
    return PoliceFreeOnFoot(person) && !person.IsPhysicsActive();
  }
  // Over an offender who flees or is armed the arrest outranks the talking commands of equal
  // priority (Negotiate comes first in the panel's order), so that a click arrests him; a
  // gangster who stays put and unarmed is still talked to by the click.
  int GetCursorPriorityOn(EGenericObject* caller, EGenericObject* target) const override {
    (void)caller;
    const int priority = GetCursorPriority();
    return target != nullptr && PoliceIsOffenderToStop(Person(GameObject(target))) ? priority + 1 : priority;
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    if (!ValidAndDifferent(caller, target)) return false;
    const Person officer(caller);
    if (!PoliceFreeOnFoot(officer) || officer.GetEquipment() != kPoliceHandcuffs) return false;
    // A mission may let its officers arrest what it names (a person of another role, an object).
    if (EMission* mission = RunningMission(); mission != nullptr && mission->IsCommandTargetSpecial(target.GetId()))
      return true;
    const Person suspect(target);
    return PoliceUninjured(suspect) && PoliceIsGangster(suspect);
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t) override {
    GenericObject unit(caller);
    unit.MoveToObject(APM_REPLACE, &target, kPoliceApproachTalk);
    unit.PushActionArrestPerson(APM_APPEND, &target, PoliceIsGangster(Person(target)) ? 1 : 0);
  }
};

class DriveAwayPersonCommand : public ECommand {
 public:
  DriveAwayPersonCommand() : ECommand("DriveAwayPerson") {
    SetCursor(u"leadaway");
    PoliceApplyRow(*this, {AK_PERSON, CTF_NOT_LINKED | CTF_NO_COMPANION | CTF_NOT_INJURED, 55, 1, true, 0});
  }
  // The cursor command with the highest priority.
  int GetCursorPriority() const override { return 4; }
  bool CheckGroupVisibility(const GameObject& caller) override { return PoliceLeadsNobody(caller); }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    // A failed test leaves no decision, so that a later push without the test decides anew.
    mFromBasket.Clear();
    const Person officer(caller);
    if (!officer.IsValid() || IsRealEquipment(officer.GetEquipment())) return false;
    if (!ValidAndDifferent(caller, target)) return false;
    const Person person(target);
    if (!person.IsValid()) return false;
    if (officer.HasCompanion() || officer.IsCarryingPerson() || PoliceHoldsObject(officer)) return false;
    if (PoliceIsAnimal(person)) return false;
    const bool fromBasket = IsAboard(officer);
    if (fromBasket) {
      // Only from a raised turntable-ladder basket at the person's house.
      const int32_t house = HouseOf(person);
      if (!officer.IsInBasket() || !officer.IsBasketRaised() || house == -1 || officer.GetBasketTargetId() != house)
        return false;
    } else if (HouseOf(person) != -1 && HouseOf(person) != HouseOf(officer)) {
      // From house to house both must be left or entered at the ground.
      if (InHouseWithoutGroundEntrance(officer) || InHouseWithoutGroundEntrance(person)) return false;
    }
    if (PoliceIsSquad(person) || person.IsDrowning() || person.GetInjuryState() != 0) return false;
    mFromBasket.Store(CommandDecisionKey::Of(caller, target, childId), fromBasket);
    return true;
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    bool fromBasket = false;
    if (!mFromBasket.Take(CommandDecisionKey::Of(caller, target, childId),
                          [&] { return CheckTarget(caller, target, childId); }, fromBasket))
      return;
    GenericObject unit(caller);
    const Person officer(caller);
    const bool gangster = PoliceIsGangster(Person(target));
    if (fromBasket) {
      unit.PushActionEnterHouseById(APM_REPLACE, officer.GetBasketTargetId());
      unit.MoveToObject(APM_APPEND, &target, kPoliceApproachLead);
    } else {
      unit.MoveToObject(APM_REPLACE, &target, kPoliceApproachLead);
    }
    // A gangster is tackled, anyone else taken along.
    if (gangster) unit.PushActionFistFight(APM_APPEND, &target, 0);
    unit.PushActionTurnTo(APM_APPEND, &target, kPoliceTurnTolerance);
    if (!gangster) unit.PushActionArrestPerson(APM_APPEND, &target, 0);
  }

 private:
  // The officer stands in a raised ladder basket at the person's house.
  CommandDecision<bool> mFromBasket;
};

class LeadAwayCommand : public ECommand {
 public:
  LeadAwayCommand() : ECommand("LeadAway") {
    SetIcon(u"arrest");
    SetCursor(u"leadaway");
    PoliceApplyRow(*this, {AK_PERSON, CTF_NOT_LINKED | CTF_NO_COMPANION | CTF_NOT_INJURED, 55, 1, true, 0});
  }
  bool CheckGroupVisibility(const GameObject& caller) override { return PoliceLeadsNobody(caller); }
  bool CheckCaller(const GameObject& caller) override { return Ready(Person(caller)); }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    if (!ValidAndDifferent(caller, target)) return false;
    const Person officer(caller);
    if (!Ready(officer)) return false;
    const Person person(target);
    if (!PoliceUninjured(person) || PoliceIsGangster(person) || PoliceIsAnimal(person) || PoliceIsSquad(person))
      return false;
    // A person hanging on a helicopter's rope stays where it is.
    const int32_t air = person.GetPerson()->mAirRescueState;
    if ((air & 1) != 0 && (air & 4) == 0) return false;
    return !officer.IsCarryingPerson() || PoliceCanPutDownCarried(officer.GetCarriedPerson());
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    GenericObject unit(caller);
    const Person officer(caller);
    unit.ClearActions();
    // A dragged hose is walked back to its far end and uncoupled first.
    bool hoseWalked = false;
    if (DragsLaidHose(unit)) {
      const GenericObject end = HoseFarEnd(unit);
      if (end.IsValid()) {
        eng::Vec3 point{};
        if (IsVehicleObject(end)) {
          if (!Vehicle(end).GetHoseConnectorPosition(&unit, point)) return;
        } else {
          point = end.GetApproachPoint(&unit, kApproachHoseEnd);
        }
        unit.PushActionMoveWithHose(APM_APPEND, point);
        PushFireUseEquipment(unit, end, childId, kPoliceHoseUncoupleSeconds, APM_APPEND);
        hoseWalked = true;
      }
    }
    const bool gloves = unit.GetEquipment() == kPoliceGloves;
    if (gloves && officer.IsCarryingPerson()) unit.PushActionUnloadPerson(APM_APPEND);
    if (officer.HasCommand("GetGloves") && !gloves) unit.PushActionGetEquipment(APM_APPEND, nullptr, EQUIP_GLOVES);
    if (hoseWalked) {
      const HoseDetached detached(unit);
      unit.MoveToObject(APM_APPEND, &target, kPoliceApproachTalk);
    } else {
      unit.MoveToObject(APM_APPEND, &target, kPoliceApproachTalk);
    }
    unit.PushActionArrestPerson(APM_APPEND, &target, 0);
  }

 private:
  // A person leading nobody, on foot, not under physics and holding no object.
  static bool Ready(const Person& person) {
    return PoliceFreeOnFoot(person) && !person.IsPhysicsActive() && !PoliceHoldsObject(person);
  }
};

class ReleaseArrestedCommand : public ECommand {
 public:
  ReleaseArrestedCommand() : ECommand("ReleaseArrested") {
    PoliceApplyRow(*this, {AK_PERSON, 0, 46, 1, false, 600});
  }
  bool CheckGroupVisibility(const GameObject& caller) override {
    const Person person(caller);
    return person.IsValid() && person.HasCompanion();
  }
  // The officer himself never gets the target marker, only the person he leads.
  bool CheckTargetForMarker(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    if (caller != nullptr && target != nullptr && caller->GetId() == target->GetId()) return false;
    return CheckTargetFiltered(caller, target, childId);
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    if (!caller.IsValid() || !target.IsValid()) return false;
    const Person officer(caller);
    if (!officer.IsValid()) return false;
    const Person led = officer.GetCompanion();
    if (!led.IsValid() || IsAboard(officer)) return false;
    return target.GetId() == caller.GetId() || target.GetId() == led.GetId();
  }
  // The handle's unlink lets the led person go before it queues the unlinking.
  void PushActions(const GameObject& caller, const GameObject&, int32_t) override {
    GenericObject(caller).PushActionUnlinkPerson(APM_REPLACE);
  }
};

// --- Talking: AskPerson, Negotiate ---

class AskPersonCommand : public ECommand {
 public:
  AskPersonCommand() : ECommand("AskPerson") {
    SetCursor(u"askperson");
    PoliceApplyRow(*this, {AK_PERSON, CTF_NOT_LINKED | CTF_NOT_INJURED, 37, 0, false, 600});
  }
  bool CheckCaller(const GameObject& caller) override {
    const Person person(caller);
    return person.IsValid() && !person.HasCompanion() && !person.IsCarryingPerson();
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    if (!ValidAndDifferent(caller, target)) return false;
    const Person officer(caller);
    if (!PoliceFreeOnFoot(officer) || officer.IsCarryingPerson() || officer.GetEquipment() == kPoliceGun) return false;
    const Person person(target);
    return person.IsValid() && !PoliceIsGangster(person) && PoliceHasAnswers(person);
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t) override {
    GenericObject unit(caller);
    unit.MoveToObject(APM_REPLACE, &target, kPoliceApproachTalk);
    unit.PushActionTurnTo(APM_APPEND, &target, kPoliceTurnTolerance);
    unit.PushActionAskPerson(APM_APPEND, &target);
  }
};

class NegotiateCommand : public ECommand {
 public:
  NegotiateCommand() : ECommand("Negotiate") {
    PoliceApplyRow(*this, {AK_PERSON | AK_OPEN_HOUSE, 0, -1, 0, false, 700});
    mNeedsPickedTarget = true;
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    if (!ValidAndDifferent(caller, target) || !Person(caller).IsValid()) return false;
    // An open house the megaphone reaches.
    if (IsOpenHouseObject(target)) return GenericObject(target).HasFlag(OF_MEGAPHONE);
    const Person person(target);
    if (!PoliceUninjured(person)) return false;
    return PoliceIsGangster(person) || (PoliceIsCivilian(person) && person.GetBehaviour() == kPolicePanicBehaviour);
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t) override {
    GenericObject unit(caller);
    const bool house = IsOpenHouseObject(target);
    unit.MoveToObject(APM_REPLACE, &target, house ? kPoliceApproachMegaphone : kPoliceApproachTalk);
    unit.PushActionTurnTo(APM_APPEND, &target, kPoliceTurnTolerance);
    unit.PushActionNegotiate(APM_APPEND, &target);
  }
};

// --- Group 8: the gun ---

class DrawWeaponCommand : public ECommand {
 public:
  DrawWeaponCommand() : ECommand("DrawWeapon") {
    PoliceApplyRow(*this, {AK_PERSON, CTF_SELF, 47, 8, true, 700});
    mPreferredByClickScheme = true;
  }
  bool CheckGroupVisibility(const GameObject& caller) override {
    const Person person(caller);
    return person.IsValid() && !IsRealEquipment(person.GetEquipment());
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    if (!ValidAndSame(caller, target)) return false;
    const Person person(caller);
    return person.IsValid() && !person.HasCompanion() && person.GetEquipment() != kPoliceGun;
  }
  // What the officer held is remembered, so that holstering gives it back.
  void PushActions(const GameObject& caller, const GameObject&, int32_t) override {
    const Person person(caller);
    if (person.IsValid()) person.GetPerson()->mHolsteredEquipment = static_cast<int32_t>(person.GetEquipment());
    GenericObject(caller).PushActionEquipWeapon(APM_REPLACE, 1);
  }
};

class HolsterWeaponCommand : public ECommand {
 public:
  HolsterWeaponCommand() : ECommand("HolsterWeapon") {
    PoliceApplyRow(*this, {AK_PERSON, CTF_SELF, 49, 8, false, 700});
    mPreferredByClickScheme = true;
  }
  bool CheckGroupVisibility(const GameObject& caller) override {
    const Person person(caller);
    return person.IsValid() && person.GetEquipment() == kPoliceGun;
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    return ValidAndSame(caller, target) && GenericObject(caller).GetEquipment() == kPoliceGun;
  }
  // The gun goes away; what the officer held before drawing is taken back from himself.
  void PushActions(const GameObject& caller, const GameObject&, int32_t) override {
    GenericObject unit(caller);
    unit.PushActionEquipWeapon(APM_REPLACE, 0);
    const Person person(caller);
    if (!person.IsValid()) return;
    EPerson* officer = person.GetPerson();
    const int32_t held = officer->mHolsteredEquipment;
    if (held == 0) return;
    officer->PushAction<EActionGetEquipment>(APM_APPEND, static_cast<EGenericObject*>(officer),
                                             static_cast<uint32_t>(held), true);
    officer->mHolsteredEquipment = 0;
  }
};

class ShootCommand : public ECommand {
 public:
  ShootCommand() : ECommand("Shoot") {
    SetCursor(u"shoot");
    PoliceApplyRow(*this, {AK_PERSON, CTF_NOT_INJURED | CTF_SHOOTABLE | CTF_VEHICLE_INTACT, 48, 0, false, 700});
  }
  bool CheckCaller(const GameObject& caller) override { return Armed(Person(caller)); }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    return ValidAndDifferent(caller, target) && Armed(Person(caller));
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t) override {
    GenericObject unit(caller);
    unit.PushActionTurnTo(APM_REPLACE, &target, kPoliceTurnTolerance);
    unit.PushActionShoot(APM_APPEND, &target);
  }

 private:
  // On foot, leading nobody, with the gun or the rifle in hand.
  static bool Armed(const Person& person) {
    const uint32_t equipment = person.GetEquipment();
    return PoliceFreeOnFoot(person) && (equipment == kPoliceGun || equipment == kPoliceRifle);
  }
};

// --- The flash grenade: Throw, TutThrow ---

// A person with the flash grenade in hand.
bool PoliceHoldsGrenade(const GameObject& caller) {
  const Person person(caller);
  return person.IsValid() && person.GetEquipment() == kPoliceFlashGrenade;
}

// The thrower on foot with the grenade, the target another object.
bool PoliceMayThrowAt(const GameObject& caller, const GameObject& target) {
  if (!caller.IsValid() || !PoliceHoldsGrenade(caller)) return false;
  if (target.IsValid() && target.mId == caller.GetId()) return false;
  return !IsAboard(Person(caller));
}

// Beyond the throwing reach the thrower first walks to a point short of the clicked one; then he
// turns to it and throws.
void PoliceThrowAtCursor(const GameObject& caller) {
  GenericObject unit(caller);
  const eng::Vec3 point = eng::Xyz(GetCursorPosition());
  const Person person(caller);
  if (!person.IsValid()) return;
  eng::Vec3 walkTo = point;
  EActionPushMode turnMode = APM_REPLACE;
  if (person.LimitThrowTarget(walkTo)) {
    unit.MoveToPosition(APM_REPLACE, walkTo, false);
    turnMode = APM_APPEND;
  }
  unit.PushActionTurnToPosition(turnMode, point, kPoliceTurnTolerance);
  unit.PushActionThrow(APM_APPEND, point);
}

class ThrowCommand : public ECommand {
 public:
  ThrowCommand() : ECommand("Throw") {
    SetCursor(u"grenade");
    PoliceApplyRow(*this, {AK_PERSON, 0, 50, 0, false, 600});
    mNeedsPickedTarget = true;
  }
  bool CheckCaller(const GameObject& caller) override { return PoliceHoldsGrenade(caller); }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    if (!PoliceMayThrowAt(caller, target)) return false;
    const Person person(target);
    return PoliceUninjured(person) && (PoliceIsCivilian(person) || PoliceIsGangster(person));
  }
  void PushActions(const GameObject& caller, const GameObject&, int32_t) override { PoliceThrowAtCursor(caller); }
};

class TutThrowCommand : public ECommand {
 public:
  TutThrowCommand() : ECommand("TutThrow") {
    SetIcon(u"throw");
    SetCursor(u"throw");
    PoliceApplyRow(*this, {AK_OBJECT, CTF_FLOTSAM, -1, 0, false, 0});
    mShowHighlight = false;
  }
  bool CheckCaller(const GameObject& caller) override { return PoliceHoldsGrenade(caller); }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    return PoliceMayThrowAt(caller, target) && target.IsValid() && target.HasName("field_grenade");
  }
  void PushActions(const GameObject& caller, const GameObject&, int32_t) override { PoliceThrowAtCursor(caller); }
};

// --- Group 17: traffic control ---

class RedirectCommand : public ECommand {
 public:
  RedirectCommand() : ECommand("Redirect") {
    SetIcon(u"redirect");
    PoliceApplyRow(*this, {-1, CTF_SELF, -1, 17, false, 0});
  }
  // A button only: never the cursor command and never ready for the object under the cursor.
  int GetCursorPriority() const override { return -1; }
  bool IsPanelOnly() const override { return true; }
  bool CheckCaller(const GameObject& caller) override { return Ready(Person(caller)); }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t) override {
    if (!caller.IsValid()) return false;
    if (target.IsValid() && target.mId != caller.GetId()) return false;
    return Ready(Person(caller));
  }
  void PushActions(const GameObject& caller, const GameObject&, int32_t) override {
    GenericObject(caller).PushActionRedirect(APM_REPLACE);
  }

 private:
  // On foot with the hand-held signal, leading nobody.
  static bool Ready(const Person& person) {
    return PoliceFreeOnFoot(person) && person.GetEquipment() == kPoliceSignal;
  }
};

}  // namespace

ECommand* MakeAimCommand() { return new AimCommand(); }
ECommand* MakeAimedShotCommand() { return new AimedShotCommand(); }
ECommand* MakeAimEndCommand() { return new AimEndCommand(); }
ECommand* MakeArrestCommand() { return new ArrestCommand(); }
ECommand* MakeAskPersonCommand() { return new AskPersonCommand(); }
ECommand* MakeDrawWeaponCommand() { return new DrawWeaponCommand(); }
ECommand* MakeDriveAwayPersonCommand() { return new DriveAwayPersonCommand(); }
ECommand* MakeHolsterWeaponCommand() { return new HolsterWeaponCommand(); }
ECommand* MakeLeadAwayCommand() { return new LeadAwayCommand(); }
ECommand* MakeNegotiateCommand() { return new NegotiateCommand(); }
ECommand* MakeRedirectCommand() { return new RedirectCommand(); }
ECommand* MakeReleaseArrestedCommand() { return new ReleaseArrestedCommand(); }
ECommand* MakeShootCommand() { return new ShootCommand(); }
ECommand* MakeThrowCommand() { return new ThrowCommand(); }
ECommand* MakeTutThrowCommand() { return new TutThrowCommand(); }
