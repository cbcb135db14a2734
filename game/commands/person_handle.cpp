// The person handle: construction, injury and life, contamination, role and classification,
// treatment and state flags. The rest is in person_handle_world.cpp.
#include "game/commands/person_handle.h"

#include <algorithm>
#include <cmath>

#include "baselib/codepage.h"
#include "game/objects/actor.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"

namespace {

// The person of that identifier in the scene, or null (-1 and a missing scene included).
EPerson* PersonHandleFind(int32_t id) {
  const EScene* scene = EScene::Get();
  // The scene is asked afresh on each call and nothing is kept, so callers hold identifiers of
  // other persons instead of pointers that could outlive them.
  return id == -1 || scene == nullptr ? nullptr : ToPerson(scene->FindPerson(id));
}

// The person of the identifier carries an atomic, chemical or biological contamination.
bool PersonHandleIdContaminated(int32_t id) {
  const EPerson* other = PersonHandleFind(id);
  return other != nullptr && other->IsContaminated();
}

// The count itself is already outside: with a count of 3, indices 0, 1 and 2 pass, while -1 and 3
// fail.
bool PersonHandleIndexIn(int index, int count) { return index >= 0 && index < count; }

// Ratios and drains are never negative: a value not above 0 (NaN too) stores 0.
float PersonHandlePositiveOrZero(float value) { return value > 0.0f ? value : 0.0f; }

// The unit class of a squad member by its department (the squad type) and the commands it
// offers; the first test that holds decides.
int PersonHandleSquadClass(const EPerson& person, int department) {
  auto has = [&person](const char* name) { return person.HasCommand(name); };
  switch (department) {
    case 1:  // fire brigade
      if (has("Dive")) return 6;
      // Having "GetShears" is what separates class 5 from classes 3 and 4, so the next line is
      // reached with "Extinguish" only by units that offer both. There the fire resistance
      // decides: 4000 gives 4, 3999 gives 3.
      if (has("Extinguish") && !has("GetShears")) return 5;
      if (has("Extinguish")) return person.mResistance[IR_FIRE] >= 4000.0f ? 4 : 3;
      return 1;
    case 2:  // police
      // The order ranks the special units above the common command: a member with both "Negotiate"
      // and "Arrest" is class 9, and 11 is left for one without the commands tested earlier.
      // Moving "Arrest" up would swallow the others that offer it.
      if (has("Negotiate")) return 9;
      if (has("Aim")) return 8;
      if (has("GetFlashgrenade") && has("Shoot")) return 7;
      if (has("Arrest")) return 11;
      if (has("ScoutHouse")) return 10;
      return 1;
    case 3:  // medical service
      // The paramedic is recognised by the person's own test and not by a command, and comes
      // first, so a paramedic who also offers "Heal" is 13 and not 12.
      if (person.IsParamedic()) return 13;
      if (has("Heal")) return 12;
      if (has("CallDog") && has("SendDog")) return 14;
      return 1;
    case 4:  // technical relief
      return has("Repair") && has("Use") ? 2 : 1;
    default: return 1;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

Person::Person(EPerson* person) : GenericObject(person), mPerson(person) {}

Person::Person(const Person& other) : GenericObject(other), mPerson(other.mPerson) {}

// The validity test guards the kind test inside ToPerson, which would otherwise read an actor that
// the scene may no longer have.
Person::Person(const GenericObject& other)
    : GenericObject(other),
      mPerson(other.IsValid() && other.mGenericObject != nullptr ? ToPerson(other.mGenericObject) : nullptr) {}

// The generic conversion reads the other's actor only while the scene still has it, so the kind
// test below never reads a removed actor.
Person::Person(const GameObject& other)
    : GenericObject(other), mPerson(mGenericObject != nullptr ? ToPerson(mGenericObject) : nullptr) {}

// The person pointer must follow the base part, since IsValid accepts the handle only when both
// name the same object.
Person& Person::operator=(const Person& other) {
  if (this == &other) return *this;
  GenericObject::operator=(other);
  mPerson = other.mPerson;
  return *this;
}

// Only the person pointer changes. Unless the object is the one the base already holds, the handle
// is invalid from here on.
void Person::SetPersonObject(EGenericObject* object) { mPerson = object != nullptr ? ToPerson(object) : nullptr; }

bool Person::IsValid() const {
  // The kind is read last, once the generic test and the comparison have tied the person pointer
  // to the base's object.
  return mPerson != nullptr && GenericObject::IsValid() && static_cast<EGenericObject*>(mPerson) == mGenericObject &&
         mPerson->GetKind() == AK_PERSON;
}

EPerson* Person::GetPerson() const { return IsValid() ? mPerson : nullptr; }

// ---------------------------------------------------------------------------------------------
// Injury, health and life

void Person::AddInjury(int cause, float amount) {
  if (IsValid()) mPerson->AddInjury(cause, amount, -1, true);
}

// False stands both for an invalid handle and for a false answer from Medicate.
bool Person::HealBy(float amount) { return IsValid() && mPerson->Medicate(amount); }

void Person::Injure(int cause, bool lying) {
  if (IsValid()) mPerson->Injure(cause, lying, -1);
}

void Person::Kill(int cause) {
  if (IsValid()) mPerson->Kill(cause, -1);
}

void Person::ApplyHit(int cause, float amount, const GameObject* source) {
  if (!IsValid()) return;
  // The person receives the source's object, not the handle; a hit without a source passes null.
  mPerson->ApplyDamage(cause, amount, source != nullptr ? source->GetObject() : nullptr);
}

void Person::Revive() {
  if (IsValid()) mPerson->Revive();
}

int Person::GetInjuryState() const { return IsValid() ? mPerson->mInjuryState : 0; }
// Dying and dead persons count as injured too: state 3 answers true here and in IsDead, but false
// in IsDying. An invalid handle has state 0, so it is neither injured nor dead.
bool Person::IsInjured() const { return GetInjuryState() > 0; }
bool Person::IsDying() const { return GetInjuryState() == 2; }
bool Person::IsDead() const { return GetInjuryState() == 3; }

// Rescue dogs have the squad role as well and are left out on purpose of the test. Health must be
// strictly below the maximum: 80 of 100 is hurt, 100 of 100 is not.
bool Person::IsHurtSquadMember() const {
  return IsValid() && mPerson->GetRoleType() == PRT_SQUAD && !mPerson->IsRescueDog() &&
         mPerson->mHealth < mPerson->mMaxHealth;
}

int Person::GetInjuryReason() const { return IsValid() ? mPerson->mInjuryReason : 0; }

float Person::GetHealth() const { return IsValid() ? mPerson->mHealth : 0.0f; }
// The value is stored as given, with no limit at the maximum and no change of the injury state in
// this call. Use AddInjury, Injure or Kill where the person is to be injured or killed.
void Person::SetHealth(float value) {
  if (IsValid()) mPerson->mHealth = value;
}
float Person::GetMaxHealth() const { return IsValid() ? mPerson->mMaxHealth : 0.0f; }
void Person::SetMaxHealth(float value) {
  if (IsValid()) mPerson->mMaxHealth = value;
}
float Person::GetLife() const { return IsValid() ? mPerson->mLife : 0.0f; }
void Person::SetLife(float value) {
  if (IsValid()) mPerson->mLife = value;
}
float Person::GetMaxLife() const { return IsValid() ? mPerson->mMaxLife : 0.0f; }
void Person::SetMaxLife(float value) {
  if (IsValid()) mPerson->mMaxLife = value;
}

float Person::GetResistance(int index) const {
  // The index is checked before the array is touched; a refused index reads as 0, the same as a
  // stored resistance of 0.
  if (!IsValid() || !PersonHandleIndexIn(index, EPerson::kResistanceCount)) return 0.0f;
  return mPerson->mResistance[index];
}

// The result tells whether the value was stored. Unlike the drains below, a negative resistance is
// taken as it is.
bool Person::SetResistance(int index, float value) {
  if (!IsValid() || !PersonHandleIndexIn(index, EPerson::kResistanceCount)) return false;
  mPerson->mResistance[index] = value;
  return true;
}

// -1 marks an invalid handle. It cannot be mistaken for a value set through the handle, because
// the setter turns anything not above 0 into 0: -0.5 is stored as 0.
float Person::GetInjuredLifeDrain() const { return IsValid() ? mPerson->mInjuredLifeDrain : -1.0f; }
void Person::SetInjuredLifeDrain(float value) {
  if (IsValid()) mPerson->mInjuredLifeDrain = PersonHandlePositiveOrZero(value);
}
float Person::GetMedicateLifeGain() const { return IsValid() ? mPerson->mMedicateLifeGain : -1.0f; }
void Person::SetMedicateLifeGain(float value) {
  if (IsValid()) mPerson->mMedicateLifeGain = PersonHandlePositiveOrZero(value);
}

void Person::SetBleeding(bool on) {
  if (IsValid()) mPerson->SetBleeding(on);
}

bool Person::IsDrowning() const { return IsValid() && mPerson->IsDrowning(); }

// ---------------------------------------------------------------------------------------------
// Contamination

void Person::Contaminate(int kind) {
  if (IsValid()) mPerson->Contaminate(kind);
}

void Person::TryContaminate(int kind) {
  if (IsValid()) mPerson->TryContaminate(kind, -1);
}

void Person::Decontaminate(int kind) {
  if (IsValid()) mPerson->Decontaminate(kind);
}

bool Person::IsContaminated() const { return IsValid() && mPerson->IsContaminated(); }

bool Person::IsContaminatedBy(int kind) const {
  // Kinds 0 to 2 exist; the range test must stand before the array access.
  return IsValid() && PersonHandleIndexIn(kind, 3) && mPerson->mContaminated[kind];
}

// The carried person is found by identifier, so one that is no longer in the scene counts as not
// contaminated.
bool Person::IsCarriedPersonContaminated() const {
  return IsValid() && PersonHandleIdContaminated(mPerson->GetCarriedPersonID());
}

bool Person::IsCompanionContaminated() const {
  return IsValid() && PersonHandleIdContaminated(mPerson->mCompanionID);
}

// Units with "AttachFireHose" face the stricter rule: contaminated themselves, carrying nobody and
// without a companion. Others are refused only because of their companion, so a person without one
// may enter even when not contaminated.
bool Person::CanEnterDecontamination() const {
  if (!IsValid()) return false;
  const EPerson& person = *mPerson;
  const bool hoseUnit = person.HasCommand("AttachFireHose");
  // Only kinds 0 and 1 count here, for the companion below as well. A hose unit with kind 2 alone
  // is refused, although IsContaminatedBy(2) answers true for it.
  const bool ownContamination = person.mContaminated[0] || person.mContaminated[1];
  if (hoseUnit && !ownContamination) return false;
  const bool hasCompanion = person.mCompanionID != -1;
  if (hoseUnit && (person.GetCarriedPersonID() != -1 || hasCompanion)) return false;
  // Hose units with a companion have already been refused, so this concerns the others. The
  // companion must be found in the scene and carry kind 0 or 1; a companion identifier that leads
  // to nobody refuses entry.
  if (hasCompanion) {
    const EPerson* companion = PersonHandleFind(person.mCompanionID);
    if (companion == nullptr || !(companion->mContaminated[0] || companion->mContaminated[1])) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Role and classification

void Person::SetRole(int type) {
  if (IsValid()) mPerson->SetRole(type, false);
}

void Person::SetBehaviour(int behaviour) {
  if (IsValid()) mPerson->SetBehaviour(behaviour);
}

int Person::GetRoleType() const { return IsValid() ? mPerson->GetRoleType() : 0; }

int Person::GetBehaviour() const {
  if (!IsValid() || mPerson->GetRole() == nullptr) return 0;
  // The behaviour number is passed on for these four role types only; its meaning depends on the
  // role, so read it together with GetRoleType.
  switch (mPerson->GetRoleType()) {
    case PRT_CIVILIAN:
    case PRT_SQUAD:
    case PRT_GANGSTER:
    case PRT_ANIMAL: return mPerson->GetRole()->GetBehaviour();
    default: return 0;
  }
}

bool Person::IsFleeing() const { return IsValid() && mPerson->GetRole() != nullptr && mPerson->GetRole()->IsEscaping(); }

int Person::GetUnitClass() const {
  // An invalid handle answers 1, the class of a squad member without special commands, while 0
  // means a person outside the squad.
  if (!IsValid()) return 1;
  if (mPerson->GetRoleType() != PRT_SQUAD) return 0;
  // For the squad role the behaviour number is the department. Department 3 with "Heal" and no
  // paramedic gives 12; a department outside 1 to 4 gives 1.
  return PersonHandleSquadClass(*mPerson, mPerson->GetRole()->GetBehaviour());
}

bool Person::IsDoctor() const { return IsValid() && mPerson->IsDoctor(); }
bool Person::IsParamedic() const { return IsValid() && mPerson->IsParamedic(); }
bool Person::IsRescueDog() const { return IsValid() && mPerson->IsRescueDog(); }
bool Person::IsDogLeader() const { return IsValid() && mPerson->IsDogLeader(); }
bool Person::IsNegotiator() const { return IsValid() && mPerson->IsNegotiator(); }
bool Person::IsShooter() const { return IsValid() && mPerson->IsShooter(); }
bool Person::IsPoliceman() const { return IsValid() && mPerson->IsPoliceman(); }
bool Person::IsEngineer() const { return IsValid() && mPerson->IsEngineer(); }
bool Person::IsHazmatFirefighter() const { return IsValid() && mPerson->IsHazmatFirefighter(); }
bool Person::IsFirefighter() const { return IsValid() && mPerson->IsFirefighter(); }
bool Person::CanDive() const { return IsValid() && mPerson->CanDive(); }

bool Person::IsHostage() const {
  // There is no IsValid test of its own: GetRoleType answers 0 on an invalid handle, and the
  // comparison must fail on that before mPerson is read. IsGaping and IsPolarBear are built the
  // same way.
  return GetRoleType() == PRT_CIVILIAN && mPerson->GetRole()->GetBehaviour() == PersonRoleCivilian::kStill;
}

bool Person::IsGaping() const {
  if (GetRoleType() != PRT_CIVILIAN) return false;
  const auto* civilian = dynamic_cast<const PersonRoleCivilian*>(mPerson->GetRole());
  return civilian != nullptr && civilian->IsGazing();
}

bool Person::IsPolarBear() const {
  return GetRoleType() == PRT_ANIMAL && mPerson->GetRole()->GetBehaviour() == PersonRoleAnimal::kPolarBear;
}

// Both handles must be valid and this person must have a role. True says that the role was told it
// was shot at by the other, not how it reacted.
bool Person::ReactTo(const Person* other) {
  if (!IsValid() || other == nullptr || !other->IsValid() || mPerson->GetRole() == nullptr) return false;
  mPerson->GetRole()->OnShotAt(other->mPerson);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Treatment and state flags

bool Person::IsExamined() const { return IsValid() && mPerson->mClassified; }
void Person::SetExamined(bool on) {
  if (IsValid()) mPerson->mClassified = on;
}
// Do not go by the names here: this reads mTreated, whereas IsTreated below reads mTreatMark.
bool Person::IsStabilised() const { return IsValid() && mPerson->mTreated; }
bool Person::IsBeingTreated() const { return IsValid() && mPerson->mBeingTreated; }
bool Person::IsTreated() const { return IsValid() && mPerson->mTreatMark; }
void Person::SetFound(bool on) {
  if (IsValid()) mPerson->mSquadFlag = on;
}
bool Person::IsLinked() const { return IsValid() && mPerson->IsLinked(); }

void Person::SetLinked(bool on, const GameObject* other) {
  if (!IsValid()) return;
  // The other object is optional; without a handle null is passed on, both when linking and when
  // unlinking.
  mPerson->SetLinked(on, other != nullptr ? AsGameObject(other->GetObject()) : nullptr);
}

// Only flee levels 1 and 2 are an alarm; 0 and anything from 3 up are not.
bool Person::IsAlarmed() const { return IsValid() && (mPerson->mFleeLevel == 1 || mPerson->mFleeLevel == 2); }
// Empties the stimuli and leaves the flee level alone, so IsAlarmed can still answer true right
// after this call.
void Person::ClearAlarms() {
  if (IsValid()) mPerson->mStimuli.clear();
}
// Only the lowest bit is looked at, so a mode of 3 is on the player's side too. The setter
// replaces the whole mode with 1 or 2, and any other bits are lost.
bool Person::IsOnPlayerSide() const { return IsValid() && (mPerson->mReactionMode & 1) != 0; }
void Person::SetPlayerSide(bool on) {
  if (IsValid()) mPerson->mReactionMode = on ? 1 : 2;
}
// Protection is counted, not switched: after two calls it takes two of RemoveProtection to bring
// the counter back.
void Person::AddProtection() {
  if (IsValid()) ++mPerson->mAnimalCounter;
}
void Person::RemoveProtection() {
  // The floor at 0 keeps a surplus removal from cancelling a later AddProtection: from 0 the
  // counter stays 0, and the next call makes it 1 instead of 0.
  if (IsValid()) mPerson->mAnimalCounter = std::max(mPerson->mAnimalCounter - 1, 0);
}
// The flag is true while the marker is hidden, contrary to what its name suggests. The setter
// keeps to that: on true stores true and calls ShowEscapeMarker(false).
bool Person::IsEscapeMarkerHidden() const { return IsValid() && mPerson->mWantEscapeMarker; }
void Person::SetEscapeMarkerHidden(bool on) {
  if (!IsValid()) return;
  mPerson->mWantEscapeMarker = on;
  mPerson->ShowEscapeMarker(!on);
}
int Person::GetUpgradeLevel() const { return IsValid() ? mPerson->mUpgradeLevel : -1; }
void Person::SetUpgradeLevel(int level) {
  if (IsValid()) mPerson->SetUpgradeLevel(level);
}
int32_t Person::GetAimTarget() const { return IsValid() ? mPerson->mAimTarget : -1; }
void Person::SetSearchRadius(float radius) {
  if (IsValid()) mPerson->mVictimSearchRange = radius;
}

int Person::GetGender() const {
  if (!IsValid()) return 0;
  const auto* prototype = dynamic_cast<const PersonPrototype*>(mPerson->GetPrototype());
  const int gender = prototype != nullptr ? prototype->mGender : 0;
  // Prototype values outside 1 to 3 become 0, the same answer as for a prototype of another class
  // and for an invalid handle.
  return gender >= 1 && gender <= 3 ? gender : 0;
}

bool Person::IsNamedVictim() const {
  // The whole name is compared without regard to case: "Victim" matches, "victim2" does not.
  return IsValid() && BLAnsiCompareNoCase(mPerson->GetName().GetText(), "victim") == 0;
}
