/*
 * Plays a model entity's animation clips through a small set of slots, each tying one animation
 * entry to the control that runs it. A set-up call binds the entity first: the skeletal one makes
 * two slots feeding a mixer, so that one clip can fade into the next, and the vertex one makes a
 * single slot without a mixer. Play then picks a slot, loads the clip into its control,
 * cross-fades when there is a mixer and records the start time. The queries read the current slot
 * and give fallback values when it has no control. Reset returns the controller to its unbound
 * state.
 */
#include "game/objects/anim_control.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "baselib/cvar.h"
#include "baselib/error.h"
#include "engine/render/anim_config.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/threads.h"
#include "engine/timer.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/scene_data_files.h"

namespace {

// Not owned: the clock must stay alive while it is installed. While this is null, Now reads the
// system clock.
const eng::Clock* gClock = nullptr;

// The renderer's settings belong to the application; they are read by name.
bool RendererSetting(const char* name, bool fallback) {
  // The fallback answers both when no variable manager exists yet and when the manager does not
  // know the name.
  BLCVarManager* vars = BLCVarManager::Peek();
  const BLCVar* var = vars != nullptr ? vars->Find(name) : nullptr;
  return var != nullptr ? var->GetBool() : fallback;
}

// Null when the entry's set is missing or its index lies outside the set's clips. The pointer
// refers into the set's own list, so it is good only as long as that list is unchanged.
const eng::AnimationClip* FindSequence(const eng::ModelEntity& entity, const AnimationInfo& entry) {
  const eng::Model* set = entity.GetSequenceSet(entry.mSetIndex);
  if (set == nullptr || entry.mSequenceIndex < 0 ||
      entry.mSequenceIndex >= static_cast<int32_t>(set->GetAnimations().size()))
    return nullptr;
  return &set->GetAnimations()[static_cast<std::size_t>(entry.mSequenceIndex)];
}

// A control that plays once and has come to its end (its start when it plays backwards): it
// holds its last pose, but it plays no more, so that whoever waits for the clip goes on.
bool HasEnded(const eng::AnimControl& control) {
  if (control.IsLooping() || control.GetSequence() == nullptr) return false;
  const float length = control.GetLength();
  // Written as a negation so that a NaN length counts as ended too, like a zero one.
  if (!(length > 0.0f)) return true;
  const float time = control.GetCurrentSequenceTime();
  return control.GetSpeed() < 0.0f ? time <= 0.0f : time >= length;
}

}  // namespace

void EAnimControl::SetClock(const eng::Clock* clock) { gClock = clock; }

double EAnimControl::Now() const { return (gClock != nullptr ? *gClock : eng::SystemClock()).Now(); }

EAnimControl::EAnimControl() = default;

EAnimControl::~EAnimControl() { Reset(); }

// Slots hold a raw control pointer beside the shared pointer that owns the control, so both go
// together when the list is cleared. The entity itself is not touched here.
void EAnimControl::Reset() {
  mMixer.reset();
  mBound = false;
  mConfig.reset();
  mEntity = nullptr;
  mSlots.clear();
  mDefaultBlendTime = kDefaultBlendTime;
  mCurrentSlot = 0;
}

// With both flags set, or neither, nothing is bound and the controller stays as it was.
void EAnimControl::Setup(eng::ModelEntity* entity, bool hasVertexAnimations, bool hasSkeletalAnimations) {
  if (hasVertexAnimations && !hasSkeletalAnimations) {
    SetupVertex(entity);
  } else if (hasSkeletalAnimations && !hasVertexAnimations) {
    SetupSkeletal(entity);
  }
}

void EAnimControl::SetupSkeletal(eng::ModelEntity* entity) {
  mEntity = entity;
  if (entity == nullptr || entity->GetModel() == nullptr) return;
  std::shared_ptr<eng::AnimConfig> config = eng::AnimConfig::CreateSkeletalConfig(*entity->GetModel());
  mConfig = config;
  if (!config) return;
  try {
    mSlots.assign(2, Slot{});
  } catch (const std::bad_alloc&) {
    throw BLError("Out of memory", 0, __FILE__, __LINE__);
  }
  mMixer = std::make_shared<eng::NormalizeMixer>();
  config->SetSkeletalAnimInput(mMixer);
  for (Slot& slot : mSlots) {
    slot.skeletal = std::make_shared<eng::SkeletalAnimControl>();
    slot.control = slot.skeletal.get();
    slot.mixerInput = mMixer->AddMixerInput(slot.skeletal, 0.0f);
  }
  // The entity gets the config once the mixer and both inputs are in place. mBound comes last, so
  // after a Reset an early return above leaves Play with nothing to do.
  entity->SetAnimConfig(config);
  mBound = true;
}

void EAnimControl::SetupVertex(eng::ModelEntity* entity) {
  mEntity = entity;
  try {
    mSlots.assign(1, Slot{});
  } catch (const std::bad_alloc&) {
    throw BLError("Out of memory", 0, __FILE__, __LINE__);
  }
  mSlots[0].mixerInput = 0;
  mBound = true;
}

int EAnimControl::FindSlot(const AnimationInfo* entry) const {
  for (std::size_t i = 0; i < mSlots.size(); ++i)
    if (mSlots[i].entry == entry) return static_cast<int>(i);
  return -1;
}

// Order of preference: the slot already holding the entry, then the first one paused or faded to
// silence with no ease pending, then the one started longest ago. With both slots audible and
// started at 4.0 and 6.5, slot 0 is taken over. Answers -1 only without slots.
int EAnimControl::ChooseSlot(const AnimationInfo* entry) const {
  if (mSlots.empty()) return -1;
  const int held = FindSlot(entry);
  if (held >= 0) return held;
  for (std::size_t i = 0; i < mSlots.size(); ++i) {
    const Slot& slot = mSlots[i];
    if (slot.control != nullptr && slot.control->IsPaused()) return static_cast<int>(i);
    if (mMixer && mMixer->GetCurrentEaseValue(slot.mixerInput) <= kSilentWeight && !mMixer->IsEasePending(slot.mixerInput))
      return static_cast<int>(i);
  }
  std::size_t earliest = 0;
  for (std::size_t i = 1; i < mSlots.size(); ++i)
    if (mSlots[i].startTime < mSlots[earliest].startTime) earliest = i;
  return static_cast<int>(earliest);
}

void EAnimControl::Play(const AnimationInfo* entry, bool blend, float startPosition) {
  // The entity's present config replaces the remembered one, since it may have been exchanged
  // since the last call.
  if (mEntity != nullptr && mEntity->GetAnimConfigRef()) mConfig = mEntity->GetAnimConfigRef();
  if (!mBound || mEntity == nullptr || mEntity->GetModel() == nullptr || entry == nullptr) return;
  if (mConfig && RendererSetting("r_hwskinning", false) && entry->mSequenceType == 2) mConfig->SetSkinningMode(1);

  // Modes 1 and 2 loop; every other mode plays once and then counts as ended.
  int flags = entry->mMode == 1 || entry->mMode == 2 ? eng::kAnimPlayLoop : 0;
  if (RendererSetting("r_anim_usethread", true) && eng::WorkerThreads().GetThreadCount() > 0)
    flags += eng::kAnimPlayThreaded;

  const int index = ChooseSlot(entry);
  if (index < 0) return;
  Slot& slot = mSlots[static_cast<std::size_t>(index)];
  const eng::AnimationClip* sequence = FindSequence(*mEntity, *entry);
  // Leaving here, before any slot is altered, keeps the running clips going when the entry has no
  // clip.
  if (sequence == nullptr) return;
  const eng::Model& model = *mEntity->GetModel();
  const float speed = entry->mSpeed * zq_animspeed.GetFloat();

  // A vertex clip of zero duration is a single pose, so it is applied as a morph target at full
  // weight. Without a control the slot then counts as not playing, and its elapsed time reads 0.
  if (entry->mSequenceType == 1 && sequence->duration == 0.0f) {
    // A morph target: the slot's control stops and leaves the slot.
    if (slot.control != nullptr) slot.control->SetPaused(true);
    slot.control = nullptr;
    slot.vertex.reset();
    mConfig = eng::AnimConfig::CreateMorphingConfig(model);
    mEntity->SetAnimConfig(mConfig);
    mConfig->AddMorphTarget(sequence, 1.0f);
    mEntity->EvaluateAnimConfig();
  } else if (entry->mSequenceType == 1) {
    mConfig = eng::AnimConfig::CreateVertexConfig(model);
    slot.vertex = eng::VertexAnimControl::Create(sequence, flags, speed, true);
    slot.control = slot.vertex.get();
    mConfig->AddVertexAnimControl(slot.vertex, 1.0f);
    mEntity->SetAnimConfig(mConfig);
  } else {
    // A skeletal entry needs the skeletal controls of a skeletal set-up; on a controller bound
    // for vertex animation it has nothing to play on and changes nothing.
    if (slot.skeletal == nullptr) return;
    slot.skeletal->SetSequence(sequence);
    slot.skeletal->SetFlags(flags);
    slot.skeletal->SetSpeed(speed);
    slot.skeletal->Play(true);
    slot.control = slot.skeletal.get();
  }

  // Must follow the branches above, which may have put a new control into the slot.
  if (slot.control != nullptr) slot.control->SetCurrentSequencePosition(startPosition);
  slot.entry = entry;
  slot.startTime = static_cast<float>(Now());
  slot.easedOut = false;
  mEntity->SetAlwaysAnimate(entry->mAnimateAlways);
  // Without a mixer there is nothing to fade, and mCurrentSlot stays at 0, the only slot.
  if (!mMixer) {
    if (mEntity->GetAnimConfig() != nullptr) mEntity->EvaluateAnimConfig();
    return;
  }

  // The fade never outlasts the new clip: a blend time of 0.3 with a clip of 0.2 seconds fades
  // over 0.2.
  const float fade = blend ? std::min(mDefaultBlendTime, sequence->duration) : 0.0f;
  mMixer->EaseIn(slot.mixerInput, fade, false);
  mCurrentSlot = index;
  for (std::size_t i = 0; i < mSlots.size(); ++i) {
    if (static_cast<int>(i) == index) continue;
    Slot& other = mSlots[i];
    // The mark lets each slot be eased out once; later calls do not restart a fade under way.
    // Playing the slot again clears it.
    if (!other.easedOut) mMixer->EaseOut(other.mixerInput, fade, true);
    other.easedOut = true;
  }
  mEntity->EvaluateAnimConfig();
}

// Without a mixer, a control that is neither paused nor ended is enough. With one, the slot must
// also carry weight or have an ease pending, so a clip just starting its fade-in counts.
bool EAnimControl::IsAudible(const Slot& slot) const {
  if (slot.control == nullptr || slot.control->IsPaused() || HasEnded(*slot.control)) return false;
  return !mMixer || mMixer->GetCurrentEaseValue(slot.mixerInput) > kSilentWeight || mMixer->IsEasePending(slot.mixerInput);
}

bool EAnimControl::IsPlaying() const {
  return std::any_of(mSlots.begin(), mSlots.end(), [&](const Slot& slot) { return IsAudible(slot); });
}

// Paused slots count as not playing, and ChooseSlot may hand them to a different entry.
void EAnimControl::PauseAll() {
  for (Slot& slot : mSlots)
    if (slot.control != nullptr) slot.control->SetPaused(true);
}

void EAnimControl::ResumeAll() {
  for (Slot& slot : mSlots)
    if (slot.control != nullptr) slot.control->Play(false);
}

// The current pass runs on to its end, after which HasEnded applies to the control.
void EAnimControl::StopLooping() {
  for (Slot& slot : mSlots)
    if (slot.control != nullptr) slot.control->SetFlags(slot.control->GetFlags() & ~eng::kAnimPlayLoop);
}

void EAnimControl::FinishAll() {
  for (Slot& slot : mSlots) {
    if (slot.control == nullptr) continue;
    slot.control->SetFlags(slot.control->GetFlags() & ~eng::kAnimPlayLoop);
    // A clip played backwards ends at its start, so its final position is 0 instead of 1.
    slot.control->SetCurrentSequencePosition(slot.control->GetSpeed() < 0.0f ? 0.0f : 1.0f);
  }
}

int EAnimControl::GetCurrentSlot() const { return mSlots.empty() ? -1 : mCurrentSlot; }

const EAnimControl::Slot* EAnimControl::Current() const {
  if (mSlots.empty() || mCurrentSlot < 0 || mCurrentSlot >= static_cast<int32_t>(mSlots.size())) return nullptr;
  return &mSlots[static_cast<std::size_t>(mCurrentSlot)];
}

// Null once the current clip has ended, is paused or has faded out, even though the slot still
// holds its entry.
const AnimationInfo* EAnimControl::GetCurrentAnimation() const {
  const Slot* slot = Current();
  return slot != nullptr && IsAudible(*slot) ? slot->entry : nullptr;
}

float EAnimControl::GetElapsedTime() const {
  const Slot* slot = Current();
  return slot != nullptr && slot->control != nullptr ? static_cast<float>(Now() - slot->startTime) : 0.0f;
}

float EAnimControl::GetSequenceTime() const {
  const Slot* slot = Current();
  return slot != nullptr && slot->control != nullptr ? slot->control->GetCurrentSequenceTime() : 0.0f;
}

// Does nothing without a sequence. The start time is left alone, so GetElapsedTime and
// GetSequenceProgress do not follow the jump.
void EAnimControl::SetSequenceTime(float seconds, bool pause) {
  const Slot* slot = Current();
  if (slot == nullptr || slot->control == nullptr || slot->control->GetSequence() == nullptr) return;
  slot->control->SetCurrentSequenceTime(seconds);
  if (pause) {
    slot->control->SetPaused(true);
  } else {
    slot->control->Play(false);
  }
}

float EAnimControl::GetSequencePosition() const {
  const Slot* slot = Current();
  if (slot == nullptr || slot->control == nullptr) return 0.0f;
  const float length = slot->control->GetLength();
  const float position = length > 0.0f ? slot->control->GetCurrentSequenceTime() / length : 0.0f;
  // Measured in playing direction: at 1 second of a 4-second clip the answer is 0.25 forwards and
  // 0.75 backwards.
  return slot->control->GetSpeed() < 0.0f ? 1.0f - position : position;
}

void EAnimControl::SetSequencePosition(float fraction) {
  const Slot* slot = Current();
  if (slot != nullptr && slot->control != nullptr) slot->control->SetCurrentSequencePosition(fraction);
}

// Without a sequence the answer is 1, not 0.
float EAnimControl::GetSequenceLength() const {
  const Slot* slot = Current();
  return slot != nullptr && slot->control != nullptr && slot->control->GetSequence() != nullptr
             ? slot->control->GetLength()
             : 1.0f;
}

float EAnimControl::GetSequenceProgress() const {
  const Slot* slot = Current();
  if (slot == nullptr || slot->control == nullptr || slot->control->GetSequence() == nullptr) return 1.0f;
  const float elapsed = static_cast<float>(Now() - slot->startTime);
  // Taken from the clock since the start, not from the control's time, so pauses count as well and
  // a looping clip stays at 1 after its first pass. With 1.5 seconds elapsed, speed -2 and length
  // 4 it gives 0.75. The floor of 0.01 keeps a zero length from dividing by zero.
  const float progress = elapsed * std::fabs(slot->control->GetSpeed()) / std::max(slot->control->GetLength(), 0.01f);
  return std::clamp(progress, 0.0f, 1.0f);
}
