// The bomb's fuse and the planting of a bomb.
#include "game/actions/bomb_actions.h"

#include <string>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "game/actions/action_reading.h"
#include "game/actions/find_path.h"
#include "game/actions/small_actions.h"
#include "game/actions/throw_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actors/path.h"
#include "game/objects/fire_object.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

namespace bombs {

namespace {
// One hook serves the whole program. It stays null until SetLoseDelayHook is called, so GoOff
// tests it before calling it.
LoseDelayHook gLoseDelayHook = nullptr;
}  // namespace

// A new hook replaces the earlier one rather than joining it, and nullptr switches the
// notification off.
void SetLoseDelayHook(LoseDelayHook hook) { gLoseDelayHook = hook; }

}  // namespace bombs

namespace {

// A negative identifier stands for no bomb, and without a scene nothing can be looked up. Both
// give null, which ends the planting in Update.
EGenericObject* FindBomb(int32_t id) {
  const EScene* scene = EScene::Get();
  return id >= 0 && scene != nullptr ? scene->FindGenericObject(id) : nullptr;
}

// The length test comes first, because the head is cut from the raw text by count and would
// otherwise read past the end of a shorter name. With the prefix "esc", "Escape2" passes and "es"
// is turned down at once. An empty prefix matches every name.
bool StartsWithNoCase(const BLWString& name, const BLWString& prefix) {
  const int length = prefix.GetLength();
  if (name.GetLength() < length) return false;
  const std::u16string head(name.GetText(), static_cast<size_t>(length));
  return BLWideCompareNoCase(head.c_str(), prefix.GetText() != nullptr ? prefix.GetText() : u"") == 0;
}

// Collects into a new vector, so the loops in GoOff do not depend on mFireObjects staying
// unchanged while fires ignite. Actors of other types in the list are left out.
std::vector<EFireObject*> FireObjectsOf(const EGenericObject& object) {
  std::vector<EFireObject*> fires;
  for (Actor* actor : object.mFireObjects)
    if (auto* fire = dynamic_cast<EFireObject*>(actor)) fires.push_back(fire);
  return fires;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionBomb

bool EActionBomb::Init(EGenericObject* owner, float fuse, int32_t causerId) {
  SetOwner(owner);
  mFuse = fuse;
  // The timer counts up from zero towards the fuse, and both use the unit of GetTickLength.
  mTimer = 0.0f;
  mCauserId = causerId;
  return owner != nullptr;
}

void EActionBomb::GoOff(EGenericObject& bomb) {
  // The enterable house the bomb lies on catches fire.
  if (EGenericObject* house = bomb.FindObjectBelow(bomb.mPosition, false)) {
    for (EFireObject* fire : FireObjectsOf(*house)) {
      fire->Ignite();
      // A house fire that already carries an event keeps it; only a fire without one is put down
      // to this bomb's causer. The bomb's own fires below are overwritten regardless.
      if (fire->mEventId < 0) fire->mEventId = mCauserId;
    }
  }
  const std::vector<EFireObject*> own = FireObjectsOf(bomb);
  // The causer is written to every own fire before the first of them ignites, so Ignite already
  // finds it set.
  for (EFireObject* fire : own) fire->mEventId = mCauserId;
  bomb.PlayExplosionSound();
  for (EFireObject* fire : own) fire->Ignite();
  // Five seconds later the bomb is gone.
  if (bomb.IsInterruptible()) {
    // The wait replaces the bomb's actions and the hiding is appended behind it. The order
    // matters: hiding queued before the replacing wait would be thrown out with the rest.
    bomb.PushAction<EActionWait>(APM_REPLACE, bombs::kHideSeconds);
    bomb.PushAction<EActionShowHide>(APM_APPEND, true, false, 0);
  }
  // A running freeplay game that lost control ends only after this delay.
  if (bombs::gLoseDelayHook != nullptr) bombs::gLoseDelayHook(bombs::kFreeplayLoseDelay);
}

EActionResult EActionBomb::Update() {
  if (mOwner == nullptr) return AR_FAILED;
  mTimer += GetSceneGameSession().GetTickLength();
  // A bomb that is hidden ends its fuse without going off, even if the time has just run out.
  if (mOwner->IsHidden()) return AR_FINISHED;
  // The timer must pass the fuse, not just reach it. With a fuse of 3.0 and ticks of 0.5, the
  // sixth update gives 3.0 and keeps running, and the seventh gives 3.5 and sets the bomb off.
  if (!(mTimer > mFuse)) return AR_RUNNING;
  GoOff(*mOwner);
  return AR_FINISHED;
}

EActionInfo& EActionBomb::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  return out;
}

bool EActionBomb::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  // SerializeFrom reads these fields in the same order, so a change here needs the same change
  // there.
  archive.WriteFloat(mFuse);
  archive.WriteFloat(mTimer);
  archive.WriteInt32(mCauserId);
  return !archive.HasFailed();
}

bool EActionBomb::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  float fuse = 0.0f, timer = 0.0f;
  int32_t causer = -1;
  // Values go into locals first, so a bad record leaves the three members as they were. A timer
  // that is not a number would never compare greater than the fuse, and the bomb would never go
  // off.
  if (!action_reading::ReadFinite(archive, fuse) || !action_reading::ReadFinite(archive, timer)) return false;
  archive.ReadInt32(causer);
  if (archive.HasFailed()) return false;
  mFuse = fuse;
  mTimer = timer;
  mCauserId = causer;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionPlantBomb

bool EActionPlantBomb::Init(EGenericObject* owner, EGenericObject* bomb, const BLWString& escapePathPrefix, float fuse,
                            bool armed, int32_t causerId) {
  SetOwner(owner);
  if (ToPerson(owner) == nullptr || bomb == nullptr) return false;
  SetInterruptible(false);
  mBombId = bomb->GetId();
  // The point is copied once. The walk and both distance tests use it, even if the bomb is moved
  // later.
  mBombPoint = bomb->mPosition;
  mStartPoint = owner->mPosition;
  mEscapePathPrefix = escapePathPrefix;
  mFuse = fuse;
  mArmed = armed;
  mCauserId = causerId;
  mPhase = 0;
  return true;
}

EActionResult EActionPlantBomb::Plant(EGenericObject& planter, EGenericObject& bomb) {
  bomb.Show();
  // The fuse starts only on a bomb that physics is not moving and whose actions may be
  // interrupted. Otherwise the bomb is shown, and the planter still changes role and runs.
  if (!throwing::PhysicsRuns(bomb) && bomb.IsInterruptible()) bomb.PushAction<EActionBomb>(APM_REPLACE, mFuse, mCauserId);
  EPerson* person = ToPerson(&planter);
  if (person == nullptr) return AR_FINISHED;
  person->SetRole(PRT_GANGSTER, false);
  if (mArmed) person->SetEquipment(bombs::kGunEquipment);
  person->SetBehaviour(mArmed ? bombs::kArmedBehaviour : bombs::kUnarmedBehaviour);
  // It runs off along the nearest escape path.
  EPath* nearest = nullptr;
  // Starts far above any expected distance, so the first matching path is taken.
  float best = 1.0e30f;
  if (EScene* scene = EScene::Get()) {
    for (auto* node = scene->mPaths.First(); node != nullptr; node = scene->mPaths.Next(node)) {
      auto* path = dynamic_cast<EPath*>(node->mValue);
      if (path == nullptr || !StartsWithNoCase(path->GetWideName(), mEscapePathPrefix)) continue;
      const float distance = path->GetDistance(person->mPosition, 0);
      // The strict comparison keeps the earlier path on a tie: distances of 300, 120 and 120
      // choose the second path.
      if (distance < best) {
        best = distance;
        nearest = path;
      }
    }
  }
  // By now the role, equipment and behaviour have been changed, so a planter without a matching
  // path stays a gangster but is not sent off.
  if (nearest == nullptr) {
    BLConsolePrintf("%s", bombs::kNoEscapePath);
    return AR_FINISHED;
  }
  person->SetEscapePathNameW(nearest->GetWideName());
  person->SetEscaping(true, false, true);
  mPhase = 4;
  return AR_FINISHED;
}

EActionResult EActionPlantBomb::Update() {
  EGenericObject* bomb = FindBomb(mBombId);
  if (bomb == nullptr || mOwner == nullptr) return AR_FINISHED;
  // Measured anew on each update from where the planter stands now, so phases 1 and 2 judge the
  // result of the walk just made.
  const float distance = (mOwner->mPosition - mBombPoint).Length();
  switch (mPhase) {
    case 0: {
      mOwner->SetPathSpeed(bombs::kPlanterSpeed, 0.0f);
      // In front of this action (APM_NEXT): the walk runs at once and the planting resumes after it.
      mOwner->MoveTo(APM_NEXT, eng::Vec4{mBombPoint.x, mBombPoint.y, mBombPoint.z, 1.0f});
      EPerson* person = ToPerson(mOwner);
      if (person != nullptr) {
        if (PersonRoleInfo* role = person->GetRole()) role->SetEscaping(true);
        person->UpdateMoveAnim(false, false);
      }
      // The phase moves on before returning, so the walk is ordered once and the next update
      // starts with the distance check.
      mPhase = 1;
      return AR_RUNNING;
    }
    case 1:
      // Phases 1 and 2 alternate until the planter is close enough. At 150 a path is searched
      // (below 200); if the next update finds 60 the bomb is planted, but at 100 the phase falls
      // back to 1 and another search follows.
      if (distance < bombs::kSearchDistance) {
        EActionFindPath::PushActionFindPathToPoint(*mOwner, APM_NEXT, mBombPoint.x, mBombPoint.y, mBombPoint.z);
        mPhase = 2;
      }
      return AR_RUNNING;
    case 2:
      if (distance < bombs::kPlantDistance) return Plant(*mOwner, *bomb);
      mPhase = 1;
      return AR_RUNNING;
    case 4: return AR_FINISHED;
    default: return AR_RUNNING;
  }
}

EActionInfo& EActionPlantBomb::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mBombId);
  return out;
}

bool EActionPlantBomb::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mPhase);
  archive.WriteInt32(mBombId);
  archive.WriteVec3(mStartPoint);
  archive.WriteWString(mEscapePathPrefix);
  archive.WriteBool(mArmed);
  archive.WriteVec3(mBombPoint);
  archive.WriteFloat(mFuse);
  archive.WriteInt32(mCauserId);
  return !archive.HasFailed();
}

bool EActionPlantBomb::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t phase = 0, bomb = -1, causer = -1;
  eng::Vec3 start{}, point{};
  BLWString prefix;
  bool armed = false;
  float fuse = 0.0f;
  archive.ReadInt32(phase);
  archive.ReadInt32(bomb);
  if (archive.HasFailed() || !action_reading::ReadFinite(archive, start)) return false;
  archive.ReadWString(prefix);
  archive.ReadBool(armed);
  // A prefix of 256 characters is still accepted and one of 257 is refused. Marking the archive as
  // failed lets the caller see a refusal that was not a read error.
  if (archive.HasFailed() || prefix.GetLength() > bombs::kMaxPrefix || !action_reading::ReadFinite(archive, point) ||
      !action_reading::ReadFinite(archive, fuse)) {
    archive.SetFailed();
    return false;
  }
  archive.ReadInt32(causer);
  // Phase 4 is allowed because Plant sets it once the escape has begun; Update then simply
  // finishes.
  if (archive.HasFailed() || phase < 0 || phase > 4) {
    archive.SetFailed();
    return false;
  }
  mPhase = phase;
  mBombId = bomb;
  mStartPoint = start;
  mEscapePathPrefix = prefix;
  mArmed = armed;
  mBombPoint = point;
  mFuse = fuse;
  mCauserId = causer;
  return true;
}
