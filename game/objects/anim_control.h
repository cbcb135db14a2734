// EAnimControl: drives the animation of one model entity behind one operation, `Play`, which
// starts an animation entry (AnimationInfo) of the entity's sequence sets.
// - Skeletal models get two slots feeding a normalising mixer: a new animation eases in over a
//   short blend time while the previous one eases out.
// - Vertex-animated models get one slot and no mixer: a new animation replaces the previous one
//   at once; a vertex sequence of length 0 is applied as a morph target instead.
//
// Main thread. Controls flagged for threads are evaluated by the engine's animation step on its
// workers; the controller never touches them from another thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class AnimationInfo;
namespace eng {
class AnimConfig;
class AnimControl;
class Clock;
class ModelEntity;
class NormalizeMixer;
class SkeletalAnimControl;
class VertexAnimControl;
}  // namespace eng

class EAnimControl {
 public:
  static constexpr float kDefaultBlendTime = 0.4f;
  // A mixer weight at or below this counts as silent.
  static constexpr float kSilentWeight = 0.001f;

  struct Slot {
    const AnimationInfo* entry = nullptr;
    eng::AnimControl* control = nullptr;  // one of the two below
    int32_t mixerInput = -1;
    float startTime = 0.0f;
    bool easedOut = false;
    std::shared_ptr<eng::SkeletalAnimControl> skeletal;
    std::shared_ptr<eng::VertexAnimControl> vertex;
  };

  EAnimControl();
  ~EAnimControl();
  EAnimControl(const EAnimControl&) = delete;
  EAnimControl& operator=(const EAnimControl&) = delete;

  // Back to the unbound state: no mixer, configuration, entity or slots; blend time 0.4.
  void Reset();
  // Vertex set-up when only the first flag is set, skeletal when only the second, else nothing.
  void Setup(eng::ModelEntity* entity, bool hasVertexAnimations, bool hasSkeletalAnimations);
  // Two slots on a normalising mixer; stays unbound when the model has no skeleton.
  void SetupSkeletal(eng::ModelEntity* entity);
  // One slot (mixer input 0); the configuration is made when something plays.
  void SetupVertex(eng::ModelEntity* entity);
  bool IsBound() const { return mEntity != nullptr; }

  // Starts the entry (its sequence set and sequence index) in a slot, from `startPosition`
  // (fraction of the sequence), fading over min(blend time, length) when `blend` is set.
  void Play(const AnimationInfo* entry, bool blend, float startPosition);
  bool IsPlaying() const;
  // The first slot playing that entry, or -1.
  int FindSlot(const AnimationInfo* entry) const;
  void PauseAll();
  void ResumeAll();
  void StopLooping();
  // Every sequence stops looping and stands at its end (its start when played backwards): none
  // counts as playing any more.
  void FinishAll();
  void SetDefaultBlendTime(float seconds) { mDefaultBlendTime = seconds; }
  float GetDefaultBlendTime() const { return mDefaultBlendTime; }

  // The current slot (the one last started), or -1 without slots.
  int GetCurrentSlot() const;
  // The current slot's entry while it plays audibly (control not paused, and no mixer, or weight
  // above 0.001, or an ease pending); else null.
  const AnimationInfo* GetCurrentAnimation() const;
  float GetElapsedTime() const;
  float GetSequenceTime() const;
  void SetSequenceTime(float seconds, bool pause);
  float GetSequencePosition() const;
  void SetSequencePosition(float fraction);
  float GetSequenceLength() const;
  float GetSequenceProgress() const;

  // What tests and the object code look at.
  const std::vector<Slot>& GetSlots() const { return mSlots; }
  eng::NormalizeMixer* GetMixer() const { return mMixer.get(); }
  eng::AnimConfig* GetConfig() const { return mConfig.get(); }
  eng::ModelEntity* GetEntity() const { return mEntity; }

  // The clock whose time slots record as their start (the engine timer's; null: the system
  // clock).
  static void SetClock(const eng::Clock* clock);

 private:
  double Now() const;
  const Slot* Current() const;
  bool IsAudible(const Slot& slot) const;
  int ChooseSlot(const AnimationInfo* entry) const;

  std::shared_ptr<eng::AnimConfig> mConfig;
  eng::ModelEntity* mEntity = nullptr;
  bool mBound = false;
  std::shared_ptr<eng::NormalizeMixer> mMixer;
  std::vector<Slot> mSlots;
  float mDefaultBlendTime = kDefaultBlendTime;
  int32_t mCurrentSlot = 0;
};
