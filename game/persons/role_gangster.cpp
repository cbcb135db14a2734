// The gangster role: construction, the common pieces, the shooting behaviours, the reactions and
// the stored forms.
#include "game/persons/role_gangster.h"

#include "baselib/archive.h"
#include "game/persons/person.h"

namespace {
uint64_t gLineTraces = 0;
}  // namespace

uint64_t GetGangsterLineTraceCount() { return gLineTraces; }

PersonRoleGangster::PersonRoleGangster(EPerson* owner) : PersonRoleInfo(PRT_GANGSTER, owner) {
  mCivilsFleeRange = 1.5f * mReactionRange;
  SetBehaviour(GB_ATTACK_ACTION_FORCE);
}

bool PersonRoleGangster::SerializeTo(BLArchive& archive) { return PersonRoleInfo::SerializeTo(archive); }
bool PersonRoleGangster::SerializeFrom(BLArchive& archive) { return PersonRoleInfo::SerializeFrom(archive); }
bool PersonRoleGangster::WriteToStream(BLFile* file) { return PersonRoleInfo::WriteToStream(file); }
bool PersonRoleGangster::ReadFromStream(BLFile* file, uint32_t version) {
  return PersonRoleInfo::ReadFromStream(file, version);
}
void PersonRoleGangster::CopyFrom(const PersonRoleInfo& other) { PersonRoleInfo::CopyFrom(other); }
void PersonRoleGangster::Update() { Step(); }
bool PersonRoleGangster::Step() { return GoToWaitingPoint(5); }
bool PersonRoleGangster::OnAsked(EPerson* asker) {
  (void)asker;
  mAlerted = 1;
  return true;
}
bool PersonRoleGangster::OnShotAt(EPerson* shooter) {
  (void)shooter;
  mAlerted = 1;
  return true;
}
void PersonRoleGangster::SetBehaviour(int32_t behaviour) { mBehaviour = behaviour; }
bool PersonRoleGangster::CanSee(EGenericObject* object) const { return object != nullptr; }
bool PersonRoleGangster::MayAttack(EPerson* person) const { return person != nullptr; }
EGenericObject* PersonRoleGangster::FirstHitOnLine(EGenericObject* from, EGenericObject* to) {
  (void)from;
  ++gLineTraces;
  return to;
}
EGenericObject* PersonRoleGangster::FindShootTarget(int32_t behaviour) {
  (void)behaviour;
  return nullptr;
}
bool PersonRoleGangster::ExecuteHostages(float power) {
  (void)power;
  return true;
}
bool PersonRoleGangster::ShootStep(int32_t behaviour) {
  (void)behaviour;
  return false;
}
bool PersonRoleGangster::CivilArmed() { return false; }
bool PersonRoleGangster::CivilUnarmed() { return false; }
