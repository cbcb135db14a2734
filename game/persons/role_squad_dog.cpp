// The rescue dog of the squad role: its states with the bark and the search sound, the choice of
// a victim (buried ones first) and the search walk.
#include <algorithm>
#include <cmath>
#include <vector>

#include "baselib/rand15.h"
#include "game/actions/small_actions.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/find_path.h"
#include "game/actions/fly_to.h"
#include "game/actions/move_action.h"
#include "game/actions/anim_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/dog_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actions/turn_actions.h"
#include "game/missions/mission.h"
#include "game/persons/person.h"
#include "game/persons/person_internal.h"
#include "game/persons/role_squad.h"
#include "game/scene/escene.h"

using personimpl::RandomFloat;

namespace {

float CentreDistance(const eng::Vec3& a, const eng::Vec3& b) {
  const eng::Vec3 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

using personimpl::MayReplace;

// A person the dog may look for: hurt, carried by nobody (`carried` lists who is carried), in no
// vehicle, not drowning, not a hidden actor, without flag bit 30.
bool IsDogCandidate(const EPerson& person, const std::vector<int32_t>& carried) {
  if (person.mInjuryState <= 0) return false;
  if (std::find(carried.begin(), carried.end(), person.GetId()) != carried.end()) return false;
  if (person.GetVehicleId() >= 0 || person.IsInContainer()) return false;
  if (person.IsDrowning() || person.IsHidden()) return false;
  return (person.GetFlags() & OF_FLAG_30) == 0;
}

bool IsBuried(const EPerson& person) { return (person.GetFlags() & (OF_HIDDEN | OF_BLOCKED)) != 0; }

}  // namespace

void PersonRoleSquad::ReleaseDog(const eng::Mat3& handlerRotation) {
  mDogState = kDogSearching;
  mDogRunOut = 1;
  mReleaseRotation = handlerRotation;
  mDogVictimId = -1;
}

EPerson* PersonRoleSquad::EnclosedPersonOf(EGenericObject& vehicle) const {
  // The vehicle names the person it encloses (its linked object); until the vehicles answer that
  // here, the person seated in it stands in.
  EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    EPerson* person = ToPerson(node->mValue);
    if (person != nullptr && person->GetVehicleId() == vehicle.GetId()) return person;
  }
  return nullptr;
}

void PersonRoleSquad::UpdateDog() {
  EPerson* dog = mOwner;
  dog->SetControllable(false, false);
  dog->mSquadFlag2 = true;
  SquadSounds& sounds = GetSquadSounds();
  if (mDogState != kDogBarking && mBarkSound > 0) {
    if (sounds.IsPlaying(mBarkSound)) sounds.Stop(mBarkSound);
    mBarkSound = -1;
  }
  if (mDogState != kDogSearching && mSnowSound > 0) {
    if (sounds.IsPlaying(mSnowSound)) sounds.Stop(mSnowSound);
    mSnowSound = -1;
  }
  if (dog->IsLinked()) mDogState = kDogOnLeash;
  EScene* scene = EScene::Get();
  switch (mDogState) {
    case kDogSearching:
      if (!dog->HasActions()) {
        mDogState = DogFindVictim();
        if (!dog->HasActions()) DogSearch();
      }
      if (!sounds.IsPlaying(mSnowSound) && !sounds.IsMuted()) {
        const int handle = sounds.Play(kSnowSample, dog->mPosition, true);
        mSnowSound = handle > 0 ? handle : -1;
      }
      break;
    case kDogGoingToFind:
      if (!dog->HasActions()) mDogState = kDogCheckingFind;
      break;
    case kDogCheckingFind: {
      EGenericObject* victim = scene != nullptr ? scene->FindGenericObject(mDogVictimId) : nullptr;
      if (victim == nullptr) {
        mDogState = kDogSearching;
        break;
      }
      if (dog->GetEdgeDistance2D(*victim) >= kFindReach) {
        mDogState = kDogSearching;
        break;
      }
      if (EPerson* person = ToPerson(victim)) {
        person->mSquadFlag = true;
        if ((person->GetFlags() & OF_HIDDEN) != 0) {
          person->ClearFlag(OF_HIDDEN);
          if (EMission* mission = RunningMission()) mission->OnPersonCaught(person);
        }
      } else if (victim->GetKind() == AK_VEHICLE) {
        if (EPerson* enclosed = EnclosedPersonOf(*victim)) enclosed->mSquadFlag = true;
      }
      mBarkTimer = 0.0f;
      mDogState = kDogBarking;
      break;
    }
    case kDogBarking: {
      EGenericObject* victim = scene != nullptr ? scene->FindGenericObject(mDogVictimId) : nullptr;
      if (victim == nullptr || dog->GetEdgeDistance2D(*victim) > kFindReach ||
          (victim->GetKind() == AK_VEHICLE && EnclosedPersonOf(*victim) == nullptr)) {
        dog->PlayIdleAnim();
        mDogState = kDogSearching;
        break;
      }
      mBarkTimer -= TickLength();
      if (mBarkTimer <= 0.0f) {
        if (!sounds.IsMuted()) {
          if (mBarkSound > 0) sounds.Stop(mBarkSound);
          const int handle = sounds.Play(kBarkSample, dog->mPosition, false);
          mBarkSound = handle > 0 ? handle : -1;
        }
        mBarkTimer = kBarkInterval;
      }
      break;
    }
    default: break;
  }
}

int32_t PersonRoleSquad::DogFindVictim() {
  EPerson* dog = mOwner;
  EScene* scene = EScene::Get();
  if (dog == nullptr || scene == nullptr) return kDogSearching;
  EPerson* buried = nullptr;
  EPerson* any = nullptr;
  float buriedDistance = 0.0f;
  float anyDistance = 0.0f;
  std::vector<int32_t> carried;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    const EPerson* carrier = ToPerson(node->mValue);
    if (carrier != nullptr && carrier->GetCarriedPersonID() != -1) carried.push_back(carrier->GetCarriedPersonID());
  }
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    EPerson* person = ToPerson(node->mValue);
    if (person == nullptr || person == dog || !IsDogCandidate(*person, carried)) continue;
    const float d = CentreDistance(person->mPosition, dog->mPosition);
    if (IsBuried(*person) && (buried == nullptr || d < buriedDistance)) {
      buried = person;
      buriedDistance = d;
    }
    if (any == nullptr || d < anyDistance) {
      any = person;
      anyDistance = d;
    }
  }
  EPerson* victim = buried != nullptr ? buried : any;
  if (victim == nullptr) return kDogSearching;
  mDogVictimId = victim->GetId();
  if ((buried != nullptr ? buriedDistance : anyDistance) >= kBarkReach) return kDogSearching;
  // Remembered as the dog's current animation, as the person's own animation choosers do.
  dog->mAnimationName = BLString("bark");
  dog->PlayAnimation("bark");
  if (EMission* mission = RunningMission()) mission->OnRescueDogFoundVictim(dog, victim);
  return kDogGoingToFind;
}

void PersonRoleSquad::WaitAndWalk(const eng::Vec3& target) {
  EPerson* dog = mOwner;
  if (MayReplace(*dog)) dog->PushAction<EActionWait>(APM_REPLACE, 1.0f);
  dog->MoveToPoint(APM_APPEND, eng::Vec4{target.x, target.y, target.z, 1.0f}, false);
}

void PersonRoleSquad::DogSearch() {
  EPerson* dog = mOwner;
  EScene* scene = EScene::Get();
  if (dog == nullptr || scene == nullptr) return;
  const eng::Vec3& at = dog->mPosition;
  // 1. A dog outside the map's boundary stays where it is.
  const Polygon& boundary = scene->mMapOuterBoundaries;
  if (boundary.GetPointCount() > 0 && !boundary.Contains(at.x, at.y)) return;
  // 2. The walk to the chosen victim, so that the list runs: bark, wait 1 s, walk, turn to the
  // victim, dig. APM_NEXT puts each push in front of the ones before it, so they go in from the
  // last to the first (a walk of several steps keeps its own order).
  EGenericObject* victim = scene->FindGenericObject(mDogVictimId);
  if (victim != nullptr) {
    dog->ClearActions();
    dog->PushAction<EActionDogDig>(APM_NEXT, 3.0f);
    dog->PushAction<EActionTurnTo>(APM_NEXT, victim, 0.0f);
    if (victim->IsHidden()) {
      const eng::Vec3& p = victim->mPosition;
      dog->MoveToPoint(APM_NEXT, eng::Vec4{p.x, p.y, p.z, 1.0f}, false);
    } else {
      dog->MoveToObject(APM_NEXT, victim, 0, 150, 50, 200);
    }
    dog->PushAction<EActionWait>(APM_NEXT, 1.0f);
    dog->PushAction<EActionSwitchAnim>(APM_NEXT, "bark");
    return;
  }
  // 3. Right after a release the dog runs out along its handler's facing.
  if (mDogRunOut != 0) {
    const eng::Vec3 facing = mReleaseRotation.Column(0);
    WaitAndWalk(at + facing * kRunOutDistance);
    mDogRunOut = 0;
    return;
  }
  // 4. A roam of 200 to 600 in a random direction, inside the boundary. A boundary too small
  // for any draw to land inside would keep the dog drawing forever: after kMaxRoamDraws misses
  // it skips the roam for this tick.
  for (int draw = 0; draw < kMaxRoamDraws; ++draw) {
    const float angle = RandomFloat() * 360.0f * eng::kDegToRad;
    const float distance = kRoamMin + RandomFloat() * kRoamSpan;
    const eng::Vec3 target{at.x + std::cos(angle) * distance, at.y + std::sin(angle) * distance, at.z};
    if (boundary.GetPointCount() > 0 && !boundary.Contains(target.x, target.y)) continue;
    WaitAndWalk(target);
    return;
  }
}
