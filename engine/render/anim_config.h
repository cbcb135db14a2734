// The animation system of model entities: sequences (the clips of a model's sequence sets)
// played by controls, a mixer that blends skeletal controls by weights that ease in and out,
// and the animation configuration an entity evaluates each frame.
//
// A sequence set is a glTF model's animations: a skinned model's clips move joints (skeletal
// animation, kind 2), an unskinned model's clips move morph weights (vertex animation, kind 1).
// A skeletal configuration feeds its final result from one input (a control or a mixer); a
// vertex configuration plays morph weights over time; a morphing configuration holds fixed morph
// targets, each a zero-length sequence whose weights are applied with a factor.
//
// Main thread, except `AnimConfig::Evaluate`, which the frame's animation step may run on the
// worker pool for configurations whose controls carry `kAnimPlayThreaded`.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/skeleton.h"

namespace eng {

class Model;

// Play flags of a control.
inline constexpr int kAnimPlayLoop = 1;
inline constexpr int kAnimPlayThreaded = 8;
// The value of an ease parameter when no ease is set.
inline constexpr float kNoEase = -1.0f;

// Plays one sequence: time in the sequence, speed (negative plays backwards), flags, pause.
class AnimControl {
 public:
  virtual ~AnimControl() = default;

  void SetSequence(const AnimationClip* sequence) { mSequence = sequence; }
  const AnimationClip* GetSequence() const { return mSequence; }
  // The sequence's length in seconds (0 without one).
  float GetLength() const { return mSequence != nullptr ? mSequence->duration : 0.0f; }

  void SetFlags(int flags) { mFlags = flags; }
  int GetFlags() const { return mFlags; }
  bool IsLooping() const { return (mFlags & kAnimPlayLoop) != 0; }
  void SetSpeed(float speed) { mSpeed = speed; }
  float GetSpeed() const { return mSpeed; }
  void SetPaused(bool paused) { mPaused = paused; }
  bool IsPaused() const { return mPaused; }

  // Plays on; from the start (the end when the speed is negative) when `fromStart` is set.
  void Play(bool fromStart);
  float GetCurrentSequenceTime() const { return mTime; }
  void SetCurrentSequenceTime(float seconds);
  // Sets the time to `fraction` of the sequence (clamped to 0..1).
  void SetCurrentSequencePosition(float fraction);
  // Moves the time on by `seconds` × speed unless paused: a looping control wraps round, one
  // that plays once stops at the end (and stays there, not paused).
  void Advance(float seconds);

 private:
  const AnimationClip* mSequence = nullptr;
  float mTime = 0.0f;
  float mSpeed = 1.0f;
  int mFlags = 0;
  bool mPaused = false;
};

// A control over a skeleton's joints.
class SkeletalAnimControl : public AnimControl {
 public:
  // Writes the sequence's joints at the current time over `pose`.
  void SamplePose(std::vector<JointPose>& pose) const;
};

// A control over morph weights.
class VertexAnimControl : public AnimControl {
 public:
  // A control for the sequence with the flags and speed, started at once when `start` is set.
  static std::shared_ptr<VertexAnimControl> Create(const AnimationClip* sequence, int flags, float speed, bool start);
  void AddWeights(float scale, std::vector<float>& weights) const;
};

// Blends skeletal controls by weights normalised to sum 1. Each input's weight moves toward a
// target over an ease (start time, duration, from weight, to weight, all kNoEase when none) on
// the mixer's own clock, which `Advance` moves on.
class NormalizeMixer {
 public:
  // Adds an input and answers its index.
  int AddMixerInput(std::shared_ptr<SkeletalAnimControl> control, float weight);
  int GetInputCount() const { return static_cast<int>(mInputs.size()); }
  SkeletalAnimControl* GetInput(int input) const;
  // The input's weight now (0 for an input the mixer does not have).
  float GetCurrentEaseValue(int input) const;
  void SetWeight(int input, float weight);
  // Eases the weight to 1 (to 0) over `seconds`, from the current weight when `fromCurrent` is
  // set, else from 0 (from 1). A duration of 0 sets the weight at once and leaves no ease.
  void EaseIn(int input, float seconds, bool fromCurrent);
  void EaseOut(int input, float seconds, bool fromCurrent);
  // The four ease parameters of an input (start, duration, from, to).
  void GetEaseParameters(int input, float out[4]) const;
  bool IsEasePending(int input) const;
  // Moves the clock on, every input's control by `seconds`, and the weights along their eases.
  void Advance(float seconds);
  // The blended pose: each input's pose weighted by its share of the weight sum; the rest pose
  // when no input has weight.
  void Evaluate(const Skeleton& skeleton, std::vector<JointPose>& pose) const;

 private:
  struct Input {
    std::shared_ptr<SkeletalAnimControl> control;
    float weight = 0.0f;
    float ease[4] = {kNoEase, kNoEase, kNoEase, kNoEase};
  };
  void StartEase(int input, float seconds, float from, float to);
  void StepEase(Input& input) const;

  std::vector<Input> mInputs;
  double mClock = 0.0;
  mutable std::vector<JointPose> mScratch;
  mutable std::vector<JointPose> mBlend;
};

// What an entity plays: created for a model, given to the entity (`ModelEntity::SetAnimConfig`).
class AnimConfig {
 public:
  enum class Kind { Skeletal, Vertex, Morphing };

  // Null when the model has no skeleton.
  static std::shared_ptr<AnimConfig> CreateSkeletalConfig(const Model& model);
  static std::shared_ptr<AnimConfig> CreateVertexConfig(const Model& model);
  static std::shared_ptr<AnimConfig> CreateMorphingConfig(const Model& model);

  Kind GetKind() const { return mKind; }

  // ---- skeletal result: one input, a mixer or a single control ----
  void SetSkeletalAnimInput(std::shared_ptr<NormalizeMixer> mixer);
  void SetSkeletalAnimInput(std::shared_ptr<SkeletalAnimControl> control);
  NormalizeMixer* GetMixer() const { return mMixer.get(); }
  // Skinning mode: 0 the default, 1 hardware (we skin on the GPU either way).
  void SetSkinningMode(int mode) { mSkinningMode = mode; }
  int GetSkinningMode() const { return mSkinningMode; }

  // ---- vertex deformer ----
  void AddVertexAnimControl(std::shared_ptr<VertexAnimControl> control, float weight);
  int GetVertexControlCount() const { return static_cast<int>(mVertexControls.size()); }

  // ---- morphing deformer ----
  void AddMorphTarget(const AnimationClip* sequence, float weight);
  int GetMorphTargetCount() const { return static_cast<int>(mMorphTargets.size()); }

  // Some control asks to be evaluated on the worker threads.
  bool WantsThread() const;
  // Moves every control (and the mixer's eases) on by `seconds`.
  void Advance(float seconds);
  // The pose (skeletal) and the morph weights (vertex and morphing) now. `pose` starts as the
  // rest pose; `weights` is cleared first.
  void Evaluate(std::vector<JointPose>& pose, std::vector<float>& weights) const;

 private:
  explicit AnimConfig(Kind kind, const Model& model) : mKind(kind), mModel(&model) {}

  Kind mKind;
  const Model* mModel;
  std::shared_ptr<NormalizeMixer> mMixer;
  std::shared_ptr<SkeletalAnimControl> mSingle;
  int mSkinningMode = 0;
  struct Weighted {
    std::shared_ptr<VertexAnimControl> control;
    float weight = 1.0f;
  };
  std::vector<Weighted> mVertexControls;
  struct Target {
    const AnimationClip* sequence = nullptr;
    float weight = 1.0f;
  };
  std::vector<Target> mMorphTargets;
};

}  // namespace eng
