// The person role's base: the flags from the prototype, the speed rules, the waiting-point stop
// and the stored forms of the base part; the behaviour numbers' extra work of the subclasses.
#include "game/persons/person_role.h"

#include <cmath>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/file.h"
#include "baselib/rand15.h"
#include "engine/profiling.h"
#include "game/actions/small_actions.h"
#include "game/actions/boarding_actions.h"
#include "game/actions/action.h"
#include "engine/math.h"
#include "game/actions/move_action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/dog_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actions/animal_actions.h"
#include "game/actions/turn_actions.h"
#include "game/actors/stream_bytes.h"
#include "game/actors/waiting_point.h"
#include "game/persons/person.h"
#include "game/persons/person_internal.h"
#include "game/persons/role_squad.h"
#include "game/persons/role_gangster.h"
#include "game/scene/escene.h"

namespace {

using personimpl::RandomFloat;

// Distances across the ground: waiting points and stop positions are compared in x and y.
float GroundDistance(const eng::Vec3& a, float x, float y) { return std::hypot(a.x - x, a.y - y); }

// Waiting-point types the civil stop (type 0) takes: civil wait, seating, an object's own point.
bool PassesCivilFilter(int32_t pointType) { return pointType == 0 || pointType == 8 || pointType == 9; }

// Types a gangster or an animal never stops at: gazer spots, gazer targets, seats, objects' points.
bool IsGazerOrSeat(int32_t pointType) { return pointType == 1 || pointType == 4 || pointType == 8 || pointType == 9; }

}  // namespace

PersonRoleInfo::PersonRoleInfo(int32_t type, EPerson* owner) : mType(type), mOwner(owner) {
  // The flags are computed once, here, so an animation or command the owner gains later does not
  // change them.
  if (owner == nullptr) return;
  mIsRescueDog = owner->HasAnimation("bark");
  mIsParamedic = owner->HasAnimation("paramedicput");
  // This must come after mIsParamedic is set, because it reads that flag: an owner with both
  // "Heal" and "paramedicput" is a paramedic and not a doctor.
  mIsDoctor = owner->HasCommand("Heal") && !mIsParamedic;
  mIsSharpShooter = owner->HasCommand("AimedShot");
  mIsDiver = owner->HasCommand("Dive");
  mIsDogLeader = owner->HasCommand("CallDog");
  mIsNegotiator = owner->HasCommand("Negotiate");
  mIsShooter = owner->HasCommand("GetFlashgrenade");
}

void PersonRoleInfo::CopyFrom(const PersonRoleInfo& other) {
  if (&other == this) return;
  mType = other.mType;
  mEscaping = other.mEscaping;
  // The copy points at the same owner as its source. A caller that wants the role to act for
  // another person has to set mOwner afterwards.
  mOwner = other.mOwner;
  mLastWaitingPointId = other.mLastWaitingPointId;
  mLastStopPosition = other.mLastStopPosition;
  mIsRescueDog = other.mIsRescueDog;
  mIsDoctor = other.mIsDoctor;
  mIsSharpShooter = other.mIsSharpShooter;
  mIsShooter = other.mIsShooter;
  mIsParamedic = other.mIsParamedic;
  mIsDiver = other.mIsDiver;
  mIsDogLeader = other.mIsDogLeader;
  mIsNegotiator = other.mIsNegotiator;
  // The number is assigned directly and not through StoreBehaviour, so copying sets off none of
  // the extra work the subclasses attach to a change of number.
  mBehaviour = other.mBehaviour;
}

// ------------------------------------------------------------------------------------------
// Stored forms
// ------------------------------------------------------------------------------------------

bool PersonRoleInfo::SerializeTo(BLArchive& archive) {
  // SerializeFrom reads these fields in exactly this order, so change both together. Type, flags
  // and behaviour number are not part of the base form.
  archive.WriteBool(mEscaping != 0);
  archive.WriteInt32(mLastWaitingPointId);
  archive.WriteFloat(mLastStopPosition.x);
  archive.WriteFloat(mLastStopPosition.y);
  archive.WriteFloat(mLastStopPosition.z);
  return !archive.HasFailed();
}

bool PersonRoleInfo::SerializeFrom(BLArchive& archive) {
  bool escaping = false;
  int32_t waitingPoint = -1;
  eng::Vec3 stop;
  archive.ReadBool(escaping);
  archive.ReadInt32(waitingPoint);
  archive.ReadFloat(stop.x);
  archive.ReadFloat(stop.y);
  archive.ReadFloat(stop.z);
  // The fields were read into locals and are taken over only after this check, so a failed read
  // leaves the role as it was. A NaN stop position would make the distance test in
  // GoToWaitingPoint false on every call, and the person would no longer stop anywhere.
  if (archive.HasFailed() || !std::isfinite(stop.x) || !std::isfinite(stop.y) || !std::isfinite(stop.z)) return false;
  mEscaping = escaping ? 1 : 0;
  mLastWaitingPointId = waitingPoint;
  mLastStopPosition = stop;
  return true;
}

bool PersonRoleInfo::WriteToStream(BLFile* file) {
  return WriteStreamBytes(file, &mEscaping, 1);
}

bool PersonRoleInfo::ReadFromStream(BLFile* file, uint32_t version) {
  eng::ProfileScope profile("PersonRoleInfo");
  if (version >= kFirstRefusedVersion) {
    BLConsolePrintf("?Invalid person RoleInfo version.");
    return false;
  }
  uint8_t escaping = 0;
  // Reading into a local keeps the old escape byte when the stream ends early.
  if (!ReadStreamBytes(file, &escaping, 1)) return false;
  mEscaping = escaping;
  return true;
}

int PersonRoleInfo::WriteDelta(BLArchive& archive, int mode) {
  EPerson* shadow = mOwner != nullptr ? ToPerson(mOwner->mNetShadow) : nullptr;
  PersonRoleInfo* sent = shadow != nullptr ? shadow->GetRole() : nullptr;
  // Without a shadow or a shadow role the byte counts as unchanged. A true value here therefore
  // also proves that sent and mOwner are not null, which the writes below rely on.
  const bool changed = sent != nullptr && sent->mEscaping != mEscaping;
  if (mode == DM_ASK) return changed ? 2 : 0;
  // The flag is written even when nothing changed, because ReadDelta reads it unconditionally and
  // would otherwise lose its place in the archive.
  archive.WriteBool(changed);
  if (!changed) return 0;
  archive.WriteBool(mEscaping != 0);
  // Bringing the shadow up to date makes the next DM_ASK answer 0 until the byte changes again.
  sent->mEscaping = mEscaping;
  mOwner->mSyncAge = 0;
  return 1;
}

bool PersonRoleInfo::ReadDelta(BLArchive& archive) {
  bool changed = false;
  archive.ReadBool(changed);
  if (archive.HasFailed()) return false;
  if (!changed) return true;
  bool escaping = false;
  archive.ReadBool(escaping);
  if (archive.HasFailed()) return false;
  mEscaping = escaping ? 1 : 0;
  return true;
}

// ------------------------------------------------------------------------------------------
// Speed
// ------------------------------------------------------------------------------------------

float PersonRoleInfo::GetSpeed() const {
  if (mOwner == nullptr) return 0.0f;
  // The qualified call takes the game object's own speed and bypasses any override in EPerson. The
  // factors below multiply: an owner that cannot run, carries the jaws and holds an object gets
  // 0.5 * 0.75 * 0.5 = 0.1875 of that speed.
  float speed = mOwner->EGenericObject::GetSpeed();
  if (!mOwner->CanRun()) speed *= 0.5f;
  if (mOwner->mEquipment == EQUIP_JAWS || mOwner->mEquipment == EQUIP_CHAINSAW) speed *= 0.75f;
  if (mIsDiver) speed *= 0.475f;
  if (mType == PRT_DROWNING && !mOwner->mInWater) speed *= 0.25f;
  if (mOwner->mHeldObjectID != -1) speed *= 0.5f;
  return speed;
}

// ------------------------------------------------------------------------------------------
// Waiting points
// ------------------------------------------------------------------------------------------

void PersonRoleInfo::Update() { GoToWaitingPoint(0); }

bool PersonRoleInfo::GoToWaitingPoint(int32_t type) {
  EPerson* owner = mOwner;
  if (owner == nullptr) return false;
  // Escaping blocks only type 0; a call with another type still lets an escaping person stop.
  if (owner->mInjuryState >= 1 || owner->IsLinked() || owner->IsInContainer() || owner->GetVehicleId() >= 0 ||
      owner->mFleeLevel != 0 || owner->IsRagdoll() || owner->mKeepPlace || (type == 0 && mEscaping != 0))
    return false;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return true;
  SceneGrid& grid = scene->mGrid;
  if (!grid.FindObjectsNearObject(owner, 0.0f, AK_WAITING_POINT)) return true;
  // The pushes below may ask the grid again: walk a copy of what it found.
  grid.mResultsInUse = true;
  const std::vector<Actor*> found = grid.GetResults();
  grid.mResultsInUse = false;

  // This keeps the id held before the walk, since mLastWaitingPointId can change inside the loop.
  // The clean-up at the loop's end compares the two.
  const int32_t remembered = mLastWaitingPointId;
  const eng::Vec3& here = owner->mPosition;
  // The distance is measured from the last stop, not from the point, and the limit itself is not
  // enough: 50 is still near, 51 is far.
  const bool farFromStop = GroundDistance(mLastStopPosition, here.x, here.y) > kStopHysteresis;
  for (Actor* actor : found) {
    auto* point = static_cast<WaitingPoint*>(Actor::AsKind(actor, AK_WAITING_POINT));
    if (point == nullptr || !point->mActive) continue;
    if (type == 0 && !PassesCivilFilter(point->mType)) continue;
    const bool inside = GroundDistance(here, point->mPosition.x, point->mPosition.y) <= point->mRadius;
    const bool refused = (mType == PRT_GANGSTER || mType == PRT_ANIMAL) && IsGazerOrSeat(point->mType);
    if (inside && farFromStop && point->GetId() != remembered && !refused) {
      // The id is stored before the chance is drawn, so it also changes for a point that loses the
      // draw; the stop position changes only on a win.
      mLastWaitingPointId = point->GetId();
      const float chance = RandomFloat();
      // A point with probability 0.3 stops the person on a draw of 0.25 but not on 0.4, and the
      // walk then goes on to the next point. The test against zero keeps a point of probability 0
      // from winning on a draw of exactly 0.
      if (!(point->mProbability > 0.0f && point->mProbability >= chance)) continue;
      mLastStopPosition = here;
      const eng::Vec4& centre = point->mPosition;
      const eng::Vec4& direction = point->mDirection;
      eng::Vec3 look{centre.x + direction.x * kLookDistance, centre.y + direction.y * kLookDistance,
                     centre.z + direction.z * kLookDistance};
      // These two types are looked at themselves; the others give a far target along their
      // direction, so a centre x of 200 with direction x 1 gives 1200.
      if (point->mType == 4 || point->mType == 9) look = {centre.x, centre.y, centre.z};
      // The stop position is already set, so a person turned away from a taken seat must first get
      // more than 50 away before it can stop anywhere.
      if (point->mType == 8) {
        // One person a seat: the point's own list holds who sits there.
        if (point->mAssociatedObject == nullptr || !point->GetPersons().empty()) return true;
        // Entering the list before the walk starts reserves the seat, so the next person to come
        // finds it taken.
        point->AddPerson(owner);
        const float half = owner->GetRadius() * 0.5f;
        // Only this push replaces the current actions; the rest are appended and run after it in
        // the order written. The goal lies half the owner's radius in front of the centre, 10 for
        // a radius of 20.
        owner->PushAction<EActionMove>(APM_REPLACE, eng::Vec3{centre.x + direction.x * half,
                                                              centre.y + direction.y * half,
                                                              centre.z + direction.z * half});
        owner->PushAction<EActionCheckSeat>(APM_APPEND, static_cast<const Actor*>(point));
        owner->PushAction<EActionTurnTo>(APM_APPEND, centre.x + direction.x * kSeatFacingDistance,
                                         centre.y + direction.y * kSeatFacingDistance,
                                         centre.z + direction.z * kSeatFacingDistance, 0.0f);
        owner->PushAction<EActionSwitchAnim>(APM_APPEND, "sit");
        // A duration of 10 with a variance of 4 and a draw of 0.5 waits 12.
        owner->PushAction<EActionWait>(APM_APPEND, point->mDuration + RandomFloat() * point->mDurationVariance);
        owner->PushAction<EActionSwitchAnim>(APM_APPEND, "standup2");
        owner->PushAction<EActionWait>(APM_APPEND, 0.2f + RandomFloat());
        return true;
      }
      if (!owner->IsRagdoll()) {
        const EActionList& list = owner->GetActionList();
        const EAction* head = list.GetCurrent();
        // If the running action cannot be interrupted, the turn is left out and the wait below
        // simply queues behind that action.
        if (head == nullptr || head->IsInterruptible())
          owner->PushAction<EActionTurnTo>(APM_REPLACE, look.x, look.y, look.z, 0.0f);
      }
      owner->PushAction<EActionWait>(APM_APPEND, point->mDuration + RandomFloat() * point->mDurationVariance);
      return true;
    }
    // The second comparison protects an id newly stored earlier in this walk from being wiped. A
    // point that is inactive or filtered out above does not get this far, so it is not forgotten
    // here.
    if (point->GetId() == remembered && mLastWaitingPointId == remembered && farFromStop) {
      point->ForgetPerson(owner);
      mLastWaitingPointId = -1;
    }
  }
  return true;
}

// ------------------------------------------------------------------------------------------
// Behaviour numbers
// ------------------------------------------------------------------------------------------

void PersonRoleInfo::LeaveWaitingPoint() {
  if (mLastWaitingPointId < 0 || mOwner == nullptr) return;
  EScene* scene = EScene::Get();
  auto* point = scene != nullptr ? static_cast<WaitingPoint*>(scene->FindWaitingPoint(mLastWaitingPointId)) : nullptr;
  if (point != nullptr) point->ForgetPerson(mOwner);
  // The id is cleared even when the point is no longer in the scene. The last stop position stays,
  // so the distance rule still holds for the next stop.
  mLastWaitingPointId = -1;
}

// ------------------------------------------------------------------------------------------
// Role classes by type
// ------------------------------------------------------------------------------------------

namespace {

// Each instance is a plain function of the PersonRoleFactory signature, so Role needs a
// constructor that takes just the owner.
template <class Role>
std::unique_ptr<PersonRoleInfo> MakeRole(EPerson* owner) {
  return std::make_unique<Role>(owner);
}

// The base class also wants the type in its constructor, so MakeRole does not fit it.
std::unique_ptr<PersonRoleInfo> MakeDrowningRole(EPerson* owner) {
  return std::make_unique<PersonRoleInfo>(PRT_DROWNING, owner);
}

PersonRoleFactory* RoleFactories() {
  // The role type is the index, so the entries must follow the order of EPersonRoleType; slot 0 is
  // null because PRT_NONE has no class. As a local static, the table is built on first use and is
  // ready for a registration made during start-up.
  static PersonRoleFactory factories[PRT_ANIMAL + 1] = {nullptr,
                                                         &MakeRole<PersonRoleCivilian>,
                                                         &MakeRole<PersonRoleSquad>,
                                                         &MakeRole<PersonRoleGangster>,
                                                         &MakeDrowningRole,
                                                         &MakeRole<PersonRoleAnimal>};
  return factories;
}

}  // namespace

void RegisterPersonRole(int32_t type, PersonRoleFactory factory) {
  // Refusing null keeps slots 1 to 5 callable, which MakePersonRole relies on. A new factory
  // affects only roles made after it is registered.
  if (type < PRT_CIVILIAN || type > PRT_ANIMAL || factory == nullptr) return;
  RoleFactories()[type] = factory;
}

std::unique_ptr<PersonRoleInfo> MakePersonRole(int32_t type, EPerson* owner) {
  // The lower bound keeps the null slot 0 from being called; types 0 and 6 both give a null role,
  // which the caller has to handle.
  if (type < PRT_CIVILIAN || type > PRT_ANIMAL) return nullptr;
  return RoleFactories()[type](owner);
}
