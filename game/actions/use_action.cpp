// A unit using an object: the reach, the tool bag put down and taken up, the use animation, the
// progress bar over the target and the mission's say.
#include "game/actions/use_action.h"

#include <algorithm>

#include "baselib/archive.h"
#include "game/actions/action_reading.h"
#include "game/actions/equipment_table.h"
#include "game/actions/unit_action_support.h"
#include "game/actors/screen_mask.h"
#include "game/missions/mission.h"
#include "game/objects/object.h"
#include "game/objects/prototype_manager.h"
#include "game/objects/selection_highlight.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"

namespace {

// Where the bag stands, in the person's frame.
constexpr eng::Vec3 kUseBagOffset{8.0f, -30.0f, 35.0f};

}  // namespace

EActionUse::EActionUse() = default;

// OnEnd leaves the bag object standing, so an action dropped between putting the bag down and
// taking it up relies on this call to delete it.
EActionUse::~EActionUse() { RemoveBagObject(); }

// Returns false for a missing target, but the owner has been set by then. The target is kept by id
// and looked up again on every update, so it may vanish during the use.
bool EActionUse::Init(EGenericObject* owner, EGenericObject* target, float duration) {
  SetOwner(owner);
  if (target == nullptr) return false;
  mTargetId = target->GetId();
  mDuration = duration;
  mElapsed = 0.0f;
  mPhase = 0;
  mFirstStart = true;
  mBag = false;
  return true;
}

bool EActionUse::InitWithArgs(EGenericObject* owner, const EActionInfo& args) {
  return Init(owner, args.GetObject(1), args.GetFloat(2));
}

float EActionUse::GetProgress() const {
  // A use of no time is complete rather than a division by zero that peers would be sent.
  if (!(mDuration > 0.0f)) return 1.0f;
  // Elapsed time may overshoot the duration by part of a tick, hence the cap. For example, 2.5 of
  // 10 seconds gives 0.25.
  return std::min(mElapsed / mDuration, 1.0f);
}

// Returns -1 when the user's current action is not a use, which stays distinct from a use at
// progress 0.
float EActionUse::ProgressOf(const EGenericObject& user) {
  const auto* use = dynamic_cast<const EActionUse*>(user.GetCurrentAction());
  return use != nullptr ? use->GetProgress() : -1.0f;
}

// Compares the target's top with the middle of the owner, both measured up from their positions.
// With both at height 0, a target 40 high and an owner 180 high give 40 < 90, so the low animation
// is chosen. Targets of other kinds get the middle one.
const char* EActionUse::UseAnimation(const EGenericObject& target) const {
  if (target.GetKind() == AK_OBJECT && mOwner != nullptr) {
    const float top = target.mPosition.z + (target.GetBoxMax().z - target.GetBoxMin().z);
    const float middle = mOwner->mPosition.z + 0.5f * (mOwner->GetBoxMax().z - mOwner->GetBoxMin().z);
    if (top < middle) return "disarm_mine";
  }
  return "useobjmidloop";
}

// Also runs after loading, from Update. The equipment is cleared and mBagDown set before the
// prototype lookup, so without a prototype the use carries on with no visible bag.
void EActionUse::CreateBagObject() {
  RemoveBagObject();
  EPerson* person = ToPerson(mOwner);
  if (person == nullptr) return;
  person->ClearEquipment();
  mBagDown = true;
  PrototypeManager* prototypes = PrototypeManager::Get();
  Prototype* prototype = prototypes != nullptr ? prototypes->GetPrototype(BLString(kBagPrototype).ToWide()) : nullptr;
  if (prototype == nullptr) return;
  // Not in the scene's registries: nothing but this action knows the bag.
  mBagObject = new EObject(prototype);
  mBagObject->Initialize();
  mBagObject->SetFlag(0x80000000u);
  // The offset turns with the person. Unrotated at (100, 200, 0), the bag stands at (108, 170,
  // 35).
  mBagObject->SetTransform(person->mPosition + person->mRotation * kUseBagOffset, person->mRotation);
}

void EActionUse::RemoveBagObject() {
  mBagDown = false;
  if (mBagObject == nullptr) return;
  // The grid must let go of the object before it is deleted, or it would keep a dangling pointer.
  // This action is the sole owner.
  if (SceneGrid* grid = Actor::GetSceneGrid()) grid->RemoveObject(mBagObject, true);
  delete mBagObject;
  mBagObject = nullptr;
}

// Creates both masks on first use, then moves them to the target's projected centre each update. A
// centre that cannot be projected hides the bar while the use goes on.
void EActionUse::ShowBar(const EGenericObject& target) {
  if (mFrame == nullptr) {
    mFrame = std::make_unique<EScreenMask>(true);
    mFrame->SetLayer(1);
    mFrame->SetMaskFlags(0x200000);
  }
  if (mBar == nullptr) {
    mBar = std::make_unique<EScreenMask>(false);
    mBar->SetLayer(0);
    mBar->SetMaskFlags(0x200000);
  }
  float sx = 0.0f;
  float sy = 0.0f;
  const eng::Vec3 centre{target.mBoundsCentre.x, target.mBoundsCentre.y, target.mBoundsCentre.z};
  if (!GetHighlightView().ProjectToScreen(centre, sx, sy)) {
    HideBar();
    return;
  }
  const int x = static_cast<int>(sx);
  const int y = static_cast<int>(sy);
  mFrame->SetRect(x - 21, y - 5, x + 21, y + 5, 130, 130, 235, 255);
  // The fill grows from a fixed left edge, one pixel inside the frame. With x = 100 and progress
  // 0.25 it spans 80 to 90 within a frame of 79 to 121.
  mBar->SetRect(x - 20, y - 4, x - 20 + static_cast<int>(40.0f * GetProgress()), y + 4, 0, 0, 220, 255);
  mFrame->Show();
  mBar->Show();
}

void EActionUse::HideBar() {
  if (mFrame != nullptr) mFrame->Hide();
  if (mBar != nullptr) mBar->Hide();
}

// Without a bag the action finishes here. With one it keeps running through phases 4 and 5, in
// which the bag is taken up again.
EActionResult EActionUse::EndUse() {
  if (!mBag) return AR_FINISHED;
  unit_actions::PlayAnimation(*mOwner, "putobj");
  mPhase = 4;
  return AR_RUNNING;
}

EActionResult EActionUse::UpdateUse(EGenericObject& target, EPerson* person) {
  // Written as a negation so that a duration that is no number also lands here. The first call
  // only clears mFirstStart and the next one ends the use, without bar or mission call.
  if (!(mDuration > 0.0f)) {
    if (mFirstStart) {
      mFirstStart = false;
      return AR_RUNNING;
    }
    if (person != nullptr) person->PlayIdleAnim();
    return EndUse();
  }
  mElapsed += TickLength();
  ShowBar(target);
  EMission* mission = RunningMission();
  // Restarts the work animation each time it runs out, for as long as the special use lasts.
  if (mission != nullptr && mission->IsUseSpecial() && mOwner->IsAnimationDone()) {
    unit_actions::PlayAnimation(*mOwner, "idle");
    unit_actions::PlayAnimation(*mOwner, "disarm_mine");
  }
  if (target.GetKind() == AK_OBJECT) target.mUseTargetID = mOwner->GetId();
  // The comparison is strict: with ticks of 0.5 and a duration of 1.0, the use ends on the third
  // call, at 1.5.
  if (mElapsed > mDuration) {
    // Hidden here because the action may live on through the bag phases, where ShowBar is not
    // called.
    HideBar();
    if (mission != nullptr) mission->OnObjectUsed(mOwner, &target);
    if (person != nullptr) person->PlayIdleAnim();
    return EndUse();
  }
  return AR_RUNNING;
}

// Phases: 0 checks reach, 1 and 2 put the bag down, 3 is the use, 4 and 5 take the bag up. The
// target must exist in all of them, or the action fails.
EActionResult EActionUse::Update() {
  const EScene* scene = EScene::Get();
  auto* target = scene != nullptr ? dynamic_cast<EGenericObject*>(scene->FindActor(mTargetId)) : nullptr;
  if (target == nullptr || mOwner == nullptr) return AR_FAILED;
  EPerson* person = ToPerson(mOwner);
  // Loading only notes that a bag was down; the object is rebuilt here, once the owner is known to
  // exist.
  if (mBagPending) {
    mBagPending = false;
    CreateBagObject();
  }
  switch (mPhase) {
    case 0:
      // Reach is tested only at the start; later phases do not measure the distance again.
      if (mOwner->GetEdgeDistance2D(*target) > kReach) return AR_FAILED;
      if (person != nullptr && person->mEquipment == static_cast<int32_t>(equipment_kinds::kToolBag)) mBag = true;
      if (mBag) {
        unit_actions::PlayAnimation(*mOwner, "putobj");
        mPhase = 1;
        return AR_RUNNING;
      }
      // Without the bag the use itself starts in this update, so that a use of no time ends
      // in the second.
      unit_actions::PlayAnimation(*mOwner, UseAnimation(*target));
      mPhase = 3;
      return UpdateUse(*target, person);
    case 1:
      if (mOwner->IsAnimationDone()) {
        unit_actions::PlayAnimation(*mOwner, "putobj_b");
        CreateBagObject();
        mPhase = 2;
      }
      return AR_RUNNING;
    case 2:
      if (mOwner->IsAnimationDone()) {
        unit_actions::PlayAnimation(*mOwner, UseAnimation(*target));
        mPhase = 3;
      }
      return AR_RUNNING;
    case 3: return UpdateUse(*target, person);
    case 4:
      if (mOwner->IsAnimationDone()) {
        unit_actions::PlayAnimation(*mOwner, "putobj_b");
        RemoveBagObject();
        if (person != nullptr) person->SetEquipment(static_cast<int32_t>(equipment_kinds::kToolBag));
        mPhase = 5;
      }
      return AR_RUNNING;
    case 5: return mOwner->IsAnimationDone() ? AR_FINISHED : AR_RUNNING;
    default: return AR_FAILED;
  }
}

void EActionUse::OnEnd(bool aborted) {
  HideBar();
  // A use that ran to its end has already restored the idle animation and the tool bag in its own
  // phases. An aborted one has to do both here.
  if (!aborted) return;
  if (EPerson* person = ToPerson(mOwner)) {
    person->PlayIdleAnim();
    if (mBag) person->SetEquipment(static_cast<int32_t>(equipment_kinds::kToolBag));
  }
}

EActionInfo& EActionUse::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mTargetId);
  // Slots 2 and 3 are given the members' addresses. The layout differs from what InitWithArgs
  // reads, where slot 2 is the duration.
  out.SetPointer(2, &mElapsed);
  out.SetPointer(3, &mDuration);
  return out;
}

bool EActionUse::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteInt32(mTargetId);
  archive.WriteBool(mFirstStart);
  archive.WriteFloat(mElapsed);
  archive.WriteFloat(mDuration);
  archive.WriteBool(mBag);
  archive.WriteInt32(mPhase);
  // A bag still pending counts as down, so saving again before the first update after a load does
  // not lose it.
  archive.WriteBool(mBagDown || mBagPending);
  return !archive.HasFailed();
}

// Reads in the order SerializeTo writes, into locals, so a failed read leaves this class's members
// untouched.
bool EActionUse::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  int32_t targetId = -1, phase = 0;
  bool first = true, bag = false, bagDown = false;
  float elapsed = 0.0f, duration = 0.0f;
  archive.ReadInt32(targetId);
  archive.ReadBool(first);
  if (!action_reading::ReadFinite(archive, elapsed) || !action_reading::ReadFinite(archive, duration)) return false;
  archive.ReadBool(bag);
  archive.ReadInt32(phase);
  archive.ReadBool(bagDown);
  if (archive.HasFailed()) return false;
  // Update handles exactly the phases 0 to 5.
  if (phase < 0 || phase > 5) {
    archive.SetFailed();
    return false;
  }
  // Drops any bag of the previous state first, since the loaded flag makes the next update build a
  // new one.
  RemoveBagObject();
  mTargetId = targetId;
  mFirstStart = first;
  mElapsed = elapsed;
  mDuration = duration;
  mBag = bag;
  mPhase = phase;
  mBagPending = bagDown;
  return true;
}
