/*
 * Runs scripted steps in a unit's action queue: animations, a tag put to the mission, a particle
 * effect and a named command. Init stores what is wanted, and the work itself starts in Update, so
 * a step acts on the state of the game when its turn comes. The timed steps add up the session's
 * tick length and the animation steps keep a pending flag; these are saved, so a loaded step goes
 * on instead of starting over. Effects and targets are not saved as pointers but found or made
 * again from a name or an identifier.
 */
#include "game/actions/anim_actions.h"

#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/actions/action_reading.h"
#include "game/actions/unit_action_support.h"
#include "game/commands/command.h"
#include "game/missions/mission.h"
#include "game/objects/actor.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "particles/particle_effect.h"

namespace {

// The animation the owner plays now: the prototype entry that plays, else the name it was last
// given ("" for none).
BLString CurrentAnimationName(const EGenericObject& owner) {
  // The playing prototype entry takes precedence over the name last given. The name "none", in any
  // case, becomes an empty string, which EActionInterruptAnim takes as nothing to play again.
  if (owner.mCurrentAnimation != nullptr) return static_cast<const AnimationSetting*>(owner.mCurrentAnimation)->mName;
  const char* name = unit_actions::CurrentAnimation(owner);
  return BLAnsiCompareNoCase(name, "none") == 0 ? BLString() : BLString(name);
}

bool ReadAnimText(BLArchive& archive, BLString& text) {
  archive.ReadString(text);
  return !archive.HasFailed();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionSwitchAnim

bool EActionSwitchAnim::Init(EGenericObject* owner, const char* animation, bool waitForEnd) {
  if (!SetOwner(owner) || animation == nullptr) return false;
  mAnimation = animation;
  mWaitForEnd = waitForEnd;
  mPending = true;
  return true;
}

EActionResult EActionSwitchAnim::Update() {
  if (mOwner == nullptr) return AR_FINISHED;
  if (mPending) {
    // Played once only: without the pending flag, a waiting action would restart the animation
    // each step and might never see its end.
    unit_actions::PlayAnimation(*mOwner, mAnimation.GetText());
    mPending = false;
  }
  // Without waiting this finishes in the step that started the animation; with waiting, the same
  // step already asks whether it is done.
  return !mWaitForEnd || mOwner->IsAnimationDone() ? AR_FINISHED : AR_RUNNING;
}

EActionInfo& EActionSwitchAnim::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetPointer(1, mAnimation.GetText());
  return out;
}

bool EActionSwitchAnim::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteString(mAnimation);
  archive.WriteBool(mWaitForEnd);
  archive.WriteBool(mPending);
  return !archive.HasFailed();
}

bool EActionSwitchAnim::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  BLString animation;
  bool wait = false;
  bool pending = true;
  // The reads must keep the order of SerializeTo: text, wait flag, pending flag. The members are
  // set only after all of them have succeeded.
  if (!ReadAnimText(archive, animation)) return false;
  archive.ReadBool(wait);
  archive.ReadBool(pending);
  if (archive.HasFailed()) return false;
  mAnimation = animation;
  mWaitForEnd = wait;
  mPending = pending;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionInterruptAnim

bool EActionInterruptAnim::Init(EGenericObject* owner, const char* animation, bool resumeIdle) {
  if (!SetOwner(owner) || animation == nullptr || animation[0] == '\0') return false;
  mAnimation = animation;
  mPending = true;
  mElapsed = 0.0f;
  mPrevious = BLString();
  // The interrupted animation has to be noted here, before Update plays the new one over it. At
  // most one of mPrevious and mResumeIdle is set, so OnEnd has a single way back.
  if (!resumeIdle && owner != nullptr) mPrevious = CurrentAnimationName(*owner);
  mResumeIdle = resumeIdle && owner != nullptr && owner->GetKind() == AK_PERSON;
  return true;
}

// Init leaves mDuration alone, and at its default of 0 only the animation's end stops the action.
// A duration of 0 or less given here means the same.
bool EActionInterruptAnim::InitTimed(EGenericObject* owner, const char* animation, float duration, bool resumeIdle) {
  if (!Init(owner, animation, resumeIdle)) return false;
  mDuration = duration;
  return true;
}

EActionResult EActionInterruptAnim::Update() {
  // Time counts from the first update, the one that starts the animation. With a duration of 1.0
  // and ticks of 0.25, the animation starts at 0.25 and the fourth update finishes the action,
  // unless the animation is done sooner.
  mElapsed += GetSceneGameSession().GetTickLength();
  if (mOwner == nullptr) return AR_FINISHED;
  if (mPending) {
    // An animation the owner does not have ends the action at once instead of holding up the
    // queue.
    if (!mOwner->HasAnimation(mAnimation.GetText())) return AR_FINISHED;
    unit_actions::PlayAnimation(*mOwner, mAnimation.GetText());
    mPending = false;
    // Returns before the end is tested, so a newly started animation gets at least one step.
    return AR_RUNNING;
  }
  if (mDuration > 0.0f && mElapsed >= mDuration) return AR_FINISHED;
  return mOwner->IsAnimationDone() ? AR_FINISHED : AR_RUNNING;
}

void EActionInterruptAnim::OnEnd(bool aborted) {
  (void)aborted;
  if (mOwner == nullptr) return;
  // With neither a previous animation nor idling to resume, the owner keeps what it is playing.
  if (!mPrevious.IsEmpty()) {
    unit_actions::PlayAnimation(*mOwner, mPrevious.GetText());
  } else if (mResumeIdle) {
    mOwner->PlayIdleAnim();
  }
}

EActionInfo& EActionInterruptAnim::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetPointer(1, mAnimation.GetText());
  out.SetPointer(2, mPrevious.GetText());
  out.SetInt(3, mResumeIdle ? 1 : 0);
  return out;
}

bool EActionInterruptAnim::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteString(mAnimation);
  archive.WriteString(mPrevious);
  archive.WriteBool(mPending);
  archive.WriteBool(mResumeIdle);
  archive.WriteFloat(mDuration);
  archive.WriteFloat(mElapsed);
  return !archive.HasFailed();
}

bool EActionInterruptAnim::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  BLString animation;
  BLString previous;
  bool pending = true;
  bool idle = false;
  float duration = 0.0f;
  float elapsed = 0.0f;
  // Both texts come first, then the two flags, then the two times, as SerializeTo writes them. A
  // time that is not finite refuses the load, since comparisons with it could keep the action from
  // ever timing out.
  if (!ReadAnimText(archive, animation) || !ReadAnimText(archive, previous)) return false;
  archive.ReadBool(pending);
  archive.ReadBool(idle);
  if (archive.HasFailed() || !action_reading::ReadFinite(archive, duration) ||
      !action_reading::ReadFinite(archive, elapsed))
    return false;
  mAnimation = animation;
  mPrevious = previous;
  mPending = pending;
  mResumeIdle = idle;
  mDuration = duration;
  mElapsed = elapsed;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionTag

bool EActionTag::Init(EGenericObject* owner, const char* tag) {
  if (!SetOwner(owner)) return false;
  // A null tag becomes an empty label, which is still handed to the mission.
  SetLabel(BLString(tag != nullptr ? tag : ""));
  return true;
}

EActionResult EActionTag::Update() {
  // This comes before the mission is asked, so it takes effect even when there is no mission. It
  // is repeated on each update while the tag keeps the unit waiting.
  if (mOwner != nullptr && mOwner->GetKind() == AK_PERSON && mLabel == BLString(kMagneto)) {
    if (auto* person = dynamic_cast<EPerson*>(mOwner)) person->SetFollowLeader(person->GetId());
  }
  EMission* mission = GetSceneGameSession().GetMission();
  // With no mission nobody could release the unit, so the tag lets it pass.
  if (mission == nullptr) return AR_FINISHED;
  const int32_t answer = mission->OnTag(mOwner, mLabel.GetText());
  // The answer is a plain integer from the mission, so only known results are cast. Any other
  // value counts as still waiting, and the mission is asked again at the next update.
  switch (answer) {
    case AR_RUNNING:
    case AR_FINISHED:
    case AR_FAILED:
    case AR_DONE: return static_cast<EActionResult>(answer);
    default: return AR_RUNNING;
  }
}

EActionInfo& EActionTag::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetPointer(1, mLabel.GetText());
  return out;
}

// ---------------------------------------------------------------------------------------------
// EActionEmitParticles

EActionEmitParticles::EActionEmitParticles() = default;

EActionEmitParticles::~EActionEmitParticles() { ReleaseEffect(); }

void EActionEmitParticles::ReleaseEffect() { mEffect.Release(); }

// The effect is not made here but in the first Update. A null name is stored as empty: no effect
// is made, and the action just waits out its duration.
bool EActionEmitParticles::Init(EGenericObject* owner, const char* effectName, float duration) {
  if (!SetOwner(owner)) return false;
  mEffectName = BLString(effectName != nullptr ? effectName : "");
  mDuration = duration;
  mElapsed = 0.0f;
  return true;
}

EActionResult EActionEmitParticles::Update() {
  mElapsed += GetSceneGameSession().GetTickLength();
  // An effect the manager has let go of (all effects released) is made anew.
  ParticleEffect* effect = mEffect.Get();
  bool created = false;
  if (effect == nullptr && !mEffectName.IsEmpty()) {
    effect = mEffect.Use(mEffectName.GetText());
    created = effect != nullptr;
  }
  // Done every step so that the effect follows a moving owner, and before the broadcast so that a
  // new effect is already in place when it is announced.
  if (effect != nullptr && mOwner != nullptr) effect->SetPosition(mOwner->mPosition);
  // Peers are told once per effect made, not every step.
  if (created) BroadcastParticleEffect(*effect);
  // The comparison is strict: with a duration of 1.0 and ticks of 0.5, the second update reaches
  // 1.0 and goes on, and the third finishes. A duration of 0 ends after one update of positive
  // length.
  return mElapsed > mDuration ? AR_FINISHED : AR_RUNNING;
}

bool EActionEmitParticles::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteString(mEffectName);
  archive.WriteFloat(mDuration);
  archive.WriteFloat(mElapsed);
  return !archive.HasFailed();
}

bool EActionEmitParticles::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  BLString name;
  float duration = 0.0f;
  float elapsed = 0.0f;
  if (!ReadAnimText(archive, name) || !action_reading::ReadFinite(archive, duration) ||
      !action_reading::ReadFinite(archive, elapsed))
    return false;
  // The effect held so far was made from the old name, so it is let go before the new name is set.
  // The elapsed time is kept: loaded at 3 of 5 seconds, the new effect runs for the remaining 2.
  ReleaseEffect();
  mEffectName = name;
  mDuration = duration;
  mElapsed = elapsed;
  return true;
}

// ---------------------------------------------------------------------------------------------
// EActionExecuteCommand

bool EActionExecuteCommand::Init(EGenericObject* owner, const char* command, EGenericObject* target,
                                 int32_t parameter, bool checkTarget) {
  if (!SetOwner(owner)) return false;
  mCommand = BLString(command != nullptr ? command : "");
  mTargetId = target != nullptr ? target->GetId() : -1;
  mParameter = parameter;
  mCheckTarget = checkTarget;
  mAtPosition = false;
  return true;
}

// The target, parameter and check flag are left as they are, because Update does not use them for
// a command given at a position.
bool EActionExecuteCommand::InitAtPosition(EGenericObject* owner, const char* command, const eng::Vec4& position) {
  if (!SetOwner(owner)) return false;
  mCommand = BLString(command != nullptr ? command : "");
  mPosition = position;
  mAtPosition = true;
  return true;
}

EActionResult EActionExecuteCommand::Update() {
  // Looked up by name when the step runs, so the action holds and saves no command pointer.
  ECommand* command = ECommandRegistry::Find(mCommand);
  if (command == nullptr) {
    // The name is data, never a format.
    BLConsolePrintf("?Unknown command '%s'", mCommand.GetText());
    return AR_FAILED;
  }
  if (mAtPosition) {
    // Returns before the target check, which applies only to the form with a target object.
    command->PushActionsAtDispatch(mOwner, mPosition);
    return AR_FINISHED;
  }
  // The target is looked up now: one that has left the scene since is no target.
  EGenericObject* target = FindTarget();
  // The target may be null here, both for a command given without one and for one that has gone;
  // with the check on, the command itself decides whether that is acceptable.
  if (mCheckTarget && !command->CheckTargetFiltered(mOwner, target, mParameter)) return AR_FAILED;
  command->PushActionsDispatch(mOwner, target, mParameter);
  return AR_FINISHED;
}

EGenericObject* EActionExecuteCommand::FindTarget() const {
  const EScene* scene = EScene::Get();
  if (mTargetId == -1 || scene == nullptr) return nullptr;
  // An actor that is no EGenericObject also gives null.
  return dynamic_cast<EGenericObject*>(scene->FindActor(mTargetId));
}

EActionInfo& EActionExecuteCommand::GetInfo(EActionInfo& out) {
  EAction::GetInfo(out);
  out.SetInt(1, mCheckTarget ? 1 : 0);
  out.SetInt(2, mParameter);
  out.SetInt(3, mTargetId);
  return out;
}

bool EActionExecuteCommand::SerializeTo(BLArchive& archive) {
  if (!EAction::SerializeTo(archive)) return false;
  archive.WriteString(mCommand);
  archive.WriteBool(mCheckTarget);
  archive.WriteInt32(mParameter);
  archive.WriteInt32(mTargetId);
  // Only x, y and z are stored; the fourth component is not.
  archive.WriteVec3(eng::Vec3{mPosition.x, mPosition.y, mPosition.z});
  archive.WriteBool(mAtPosition);
  return !archive.HasFailed();
}

bool EActionExecuteCommand::SerializeFrom(BLArchive& archive) {
  if (!EAction::SerializeFrom(archive)) return false;
  BLString command;
  bool check = true;
  int32_t parameter = 0;
  int32_t targetId = -1;
  eng::Vec4 position;
  bool atPosition = false;
  if (!ReadAnimText(archive, command)) return false;
  archive.ReadBool(check);
  archive.ReadInt32(parameter);
  archive.ReadInt32(targetId);
  if (archive.HasFailed() || !action_reading::ReadFinitePoint(archive, position)) return false;
  archive.ReadBool(atPosition);
  if (archive.HasFailed()) return false;
  // An identifier the scene does not know loads as no target.
  const EScene* scene = EScene::Get();
  // The scene must already hold the target when this runs, as an identifier it cannot find is
  // replaced by -1 for good.
  const bool known = targetId != -1 && scene != nullptr && scene->FindActor(targetId) != nullptr;
  mCommand = command;
  mCheckTarget = check;
  mParameter = parameter;
  mTargetId = known ? targetId : -1;
  mPosition = position;
  mAtPosition = atPosition;
  return true;
}
