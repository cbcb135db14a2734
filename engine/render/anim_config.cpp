/*
 * Moves clip playback on in time and turns the result into joint poses or summed morph weights. A
 * frame takes two steps in order: AnimConfig::Advance moves the controls' times and the mixer's
 * eases, then AnimConfig::Evaluate reads where they stand without moving them. A skeletal
 * configuration goes through its mixer or its single control, while the other kinds add weights
 * into one vector. Clips and the model are held by plain pointer, so they must outlive the
 * configuration. The mixer blends in its own scratch buffers, so one mixer must not be evaluated
 * by two threads at once.
 */
#include "engine/render/anim_config.h"

#include <algorithm>
#include <cmath>

#include "engine/render/model.h"

namespace eng {

// ---- morph weights of a clip ----

void AnimationClip::AddWeights(float time, float scale, std::vector<float>& weights) const {
  if (!HasWeights()) return;
  const auto width = static_cast<std::size_t>(weightCount);
  // A clip with too few values is skipped before any is read: 3 keys of 2 weights need 6 values.
  if (weightValues.size() < weightTimes.size() * width) return;
  // The vector grows but does not shrink, so clips of different widths can add into the same sum.
  if (weights.size() < width) weights.resize(width, 0.0f);
  // Finds the first key later than `time`; the key before it starts the span. With keys at 0, 1
  // and 2, time 1.25 gives next 2, key 1 and t 0.25, so weights 0.2 and 0.6 blend to 0.3. Before
  // the first key both indices are 0, which holds the first value.
  const auto upper = std::upper_bound(weightTimes.begin(), weightTimes.end(), time);
  std::size_t next = static_cast<std::size_t>(upper - weightTimes.begin());
  std::size_t key = next == 0 ? 0 : next - 1;
  // Past the last key both indices name it, so its value is held.
  if (next >= weightTimes.size()) next = key = weightTimes.size() - 1;
  float t = 0.0f;
  if (next != key) {
    const float span = weightTimes[next] - weightTimes[key];
    t = span > 0.0f ? std::clamp((time - weightTimes[key]) / span, 0.0f, 1.0f) : 0.0f;
  }
  for (std::size_t i = 0; i < width; ++i) {
    const float a = weightValues[key * width + i];
    const float b = weightValues[next * width + i];
    weights[i] += (a + (b - a) * t) * scale;
  }
}

// ---- controls ----

void AnimControl::Play(bool fromStart) {
  mPaused = false;
  // Backwards play has to begin at the end: from 0, a control that does not loop would be clamped
  // there at once. Without `fromStart` the time stays where it was.
  if (fromStart) mTime = mSpeed < 0.0f ? GetLength() : 0.0f;
}

void AnimControl::SetCurrentSequenceTime(float seconds) {
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires; without a sequence the time becomes 0.
  mTime = std::clamp(seconds, 0.0f, std::max(GetLength(), 0.0f));
}

void AnimControl::SetCurrentSequencePosition(float fraction) {
  mTime = std::clamp(fraction, 0.0f, 1.0f) * std::max(GetLength(), 0.0f);
}

void AnimControl::Advance(float seconds) {
  if (mPaused || mSequence == nullptr) return;
  const float length = GetLength();
  // Written as a negated test so that a NaN length ends here too, before it can reach fmod.
  if (!(length > 0.0f)) {
    mTime = 0.0f;
    return;
  }
  mTime += seconds * mSpeed;
  if (IsLooping()) {
    // fmod keeps the sign of the time, so backwards play needs the length added: with length 2,
    // time 0.5 and a step of -1, it gives -0.5 and then 1.5.
    mTime = std::fmod(mTime, length);
    if (mTime < 0.0f) mTime += length;
  } else {
    mTime = std::clamp(mTime, 0.0f, length);
  }
}

void SkeletalAnimControl::SamplePose(std::vector<JointPose>& pose) const {
  // Without a sequence the pose stays as the caller filled it; the callers here put the rest pose
  // in first.
  if (GetSequence() != nullptr) GetSequence()->Sample(GetCurrentSequenceTime(), pose);
}

std::shared_ptr<VertexAnimControl> VertexAnimControl::Create(const AnimationClip* sequence, int flags, float speed,
                                                             bool start) {
  auto control = std::make_shared<VertexAnimControl>();
  control->SetSequence(sequence);
  control->SetFlags(flags);
  control->SetSpeed(speed);
  control->SetPaused(!start);
  // Play comes after the sequence and speed are set, because it reads both to choose the starting
  // time.
  if (start) control->Play(true);
  return control;
}

void VertexAnimControl::AddWeights(float scale, std::vector<float>& weights) const {
  if (GetSequence() != nullptr) GetSequence()->AddWeights(GetCurrentSequenceTime(), scale, weights);
}

// ---- mixer ----

int NormalizeMixer::AddMixerInput(std::shared_ptr<SkeletalAnimControl> control, float weight) {
  Input input;
  input.control = std::move(control);
  input.weight = weight;
  mInputs.push_back(std::move(input));
  // Inputs are appended, so an index handed out earlier still names the same input. A null control
  // is accepted and takes an index, but adds nothing to the pose.
  return static_cast<int>(mInputs.size()) - 1;
}

SkeletalAnimControl* NormalizeMixer::GetInput(int input) const {
  return input >= 0 && input < GetInputCount() ? mInputs[static_cast<std::size_t>(input)].control.get() : nullptr;
}

float NormalizeMixer::GetCurrentEaseValue(int input) const {
  return input >= 0 && input < GetInputCount() ? mInputs[static_cast<std::size_t>(input)].weight : 0.0f;
}

void NormalizeMixer::SetWeight(int input, float weight) {
  if (input < 0 || input >= GetInputCount()) return;
  Input& in = mInputs[static_cast<std::size_t>(input)];
  in.weight = weight;
  // Drops a running ease, which would otherwise overwrite this weight at the next Advance.
  std::fill(std::begin(in.ease), std::end(in.ease), kNoEase);
}

void NormalizeMixer::StartEase(int input, float seconds, float from, float to) {
  if (input < 0 || input >= GetInputCount()) return;
  Input& in = mInputs[static_cast<std::size_t>(input)];
  // Zero, negative and NaN durations end here, so StepEase can divide by the stored duration.
  if (!(seconds > 0.0f)) {
    SetWeight(input, to);
    return;
  }
  // The weight jumps to the start of the ease now, so an Evaluate before the next Advance already
  // sees it.
  in.weight = from;
  in.ease[0] = static_cast<float>(mClock);
  in.ease[1] = seconds;
  in.ease[2] = from;
  in.ease[3] = to;
}

void NormalizeMixer::EaseIn(int input, float seconds, bool fromCurrent) {
  StartEase(input, seconds, fromCurrent ? GetCurrentEaseValue(input) : 0.0f, 1.0f);
}

void NormalizeMixer::EaseOut(int input, float seconds, bool fromCurrent) {
  StartEase(input, seconds, fromCurrent ? GetCurrentEaseValue(input) : 1.0f, 0.0f);
}

void NormalizeMixer::GetEaseParameters(int input, float out[4]) const {
  for (int i = 0; i < 4; ++i)
    out[i] = input >= 0 && input < GetInputCount() ? mInputs[static_cast<std::size_t>(input)].ease[i] : kNoEase;
}

bool NormalizeMixer::IsEasePending(int input) const {
  float ease[4];
  GetEaseParameters(input, ease);
  return std::none_of(std::begin(ease), std::end(ease), [](float v) { return v == kNoEase; });
}

void NormalizeMixer::StepEase(Input& in) const {
  if (in.ease[1] == kNoEase) return;
  // An ease from 0.4 to 1 over 2 seconds stands at t 0.25 after half a second, which gives 0.55.
  // At t 1 the weight has arrived and the ease is cleared.
  const float t = std::clamp((static_cast<float>(mClock) - in.ease[0]) / in.ease[1], 0.0f, 1.0f);
  in.weight = in.ease[2] + (in.ease[3] - in.ease[2]) * t;
  if (t >= 1.0f) std::fill(std::begin(in.ease), std::end(in.ease), kNoEase);
}

void NormalizeMixer::Advance(float seconds) {
  // The clock moves before the eases are stepped, so they are read at the new time. Inputs with no
  // weight advance too, and so keep their place in the clip while faded out.
  mClock += seconds;
  for (Input& in : mInputs) {
    if (in.control) in.control->Advance(seconds);
    StepEase(in);
  }
}

void NormalizeMixer::Evaluate(const Skeleton& skeleton, std::vector<JointPose>& pose) const {
  skeleton.GetRestPose(pose);
  // Sums the positive weights first, so that the second pass can give each input its share:
  // weights 3 and 1 become 0.75 and 0.25. With no positive weight the rest pose already in `pose`
  // stands.
  float total = 0.0f;
  for (const Input& in : mInputs)
    if (in.control && in.weight > 0.0f) total += in.weight;
  if (!(total > 0.0f)) return;
  std::vector<JointPose>& blended = mBlend;
  blended.resize(pose.size());
  for (JointPose& joint : blended) {
    joint.translation = {};
    // The sum starts from zero; the default identity rotation would count as an extra input.
    joint.rotation = Quaternion{0.0f, 0.0f, 0.0f, 0.0f};
    joint.scale = {};
  }
  for (const Input& in : mInputs) {
    if (!in.control || !(in.weight > 0.0f)) continue;
    const float share = in.weight / total;
    // The scratch pose goes back to rest for each input, so joints its clip does not write do not
    // keep the values of the input before.
    skeleton.GetRestPose(mScratch);
    in.control->SamplePose(mScratch);
    for (std::size_t j = 0; j < blended.size() && j < mScratch.size(); ++j) {
      JointPose& out = blended[j];
      const JointPose& p = mScratch[j];
      out.translation += p.translation * share;
      out.scale += p.scale * share;
      // Quaternions on the same side as the first, so that the weighted sum takes the short way.
      Quaternion q = p.rotation;
      // Compares with the sum so far. For the first input that sum is zero, so its sign is kept; q
      // and -q are the same rotation.
      const float dot = out.rotation.x * q.x + out.rotation.y * q.y + out.rotation.z * q.z + out.rotation.w * q.w;
      if (dot < 0.0f) q = Quaternion{-q.x, -q.y, -q.z, -q.w};
      out.rotation = Quaternion{out.rotation.x + q.x * share, out.rotation.y + q.y * share,
                                out.rotation.z + q.z * share, out.rotation.w + q.w * share};
    }
  }
  for (std::size_t j = 0; j < blended.size(); ++j) {
    blended[j].rotation = blended[j].rotation.Normalized();
    pose[j] = blended[j];
  }
}

// ---- configuration ----

std::shared_ptr<AnimConfig> AnimConfig::CreateSkeletalConfig(const Model& model) {
  if (!model.IsSkinned()) return nullptr;
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<AnimConfig>(new AnimConfig(Kind::Skeletal, model));
}

std::shared_ptr<AnimConfig> AnimConfig::CreateVertexConfig(const Model& model) {
  return std::shared_ptr<AnimConfig>(new AnimConfig(Kind::Vertex, model));
}

std::shared_ptr<AnimConfig> AnimConfig::CreateMorphingConfig(const Model& model) {
  return std::shared_ptr<AnimConfig>(new AnimConfig(Kind::Morphing, model));
}

void AnimConfig::SetSkeletalAnimInput(std::shared_ptr<NormalizeMixer> mixer) {
  mMixer = std::move(mixer);
  // Setting one kind of input drops the other, so Evaluate has at most one source; a null input
  // leaves the rest pose.
  mSingle.reset();
}

void AnimConfig::SetSkeletalAnimInput(std::shared_ptr<SkeletalAnimControl> control) {
  mSingle = std::move(control);
  mMixer.reset();
}

void AnimConfig::AddVertexAnimControl(std::shared_ptr<VertexAnimControl> control, float weight) {
  // Null controls are dropped here, which lets Advance and Evaluate use the entries without a
  // check.
  if (control) mVertexControls.push_back({std::move(control), weight});
}

void AnimConfig::AddMorphTarget(const AnimationClip* sequence, float weight) {
  if (sequence != nullptr) mMorphTargets.push_back({sequence, weight});
}

bool AnimConfig::WantsThread() const {
  auto threaded = [](const AnimControl* control) {
    return control != nullptr && (control->GetFlags() & kAnimPlayThreaded) != 0;
  };
  if (threaded(mSingle.get())) return true;
  if (mMixer)
    for (int i = 0; i < mMixer->GetInputCount(); ++i)
      if (threaded(mMixer->GetInput(i))) return true;
  return std::any_of(mVertexControls.begin(), mVertexControls.end(),
                     [&](const Weighted& w) { return threaded(w.control.get()); });
}

void AnimConfig::Advance(float seconds) {
  if (mMixer) mMixer->Advance(seconds);
  if (mSingle) mSingle->Advance(seconds);
  for (Weighted& w : mVertexControls) w.control->Advance(seconds);
}

void AnimConfig::Evaluate(std::vector<JointPose>& pose, std::vector<float>& weights) const {
  // Cleared for skeletal configurations too, so weights from an earlier call do not linger. For
  // the other kinds `pose` is left untouched.
  weights.clear();
  if (mKind == Kind::Skeletal) {
    const Skeleton& skeleton = mModel->GetSkeleton();
    if (mMixer) {
      mMixer->Evaluate(skeleton, pose);
    } else {
      skeleton.GetRestPose(pose);
      if (mSingle) mSingle->SamplePose(pose);
    }
    return;
  }
  for (const Weighted& w : mVertexControls) w.control->AddWeights(w.weight, weights);
  // Morph targets have no playing time of their own, so their clips are read at time 0.
  for (const Target& t : mMorphTargets) t.sequence->AddWeights(0.0f, t.weight, weights);
}

}  // namespace eng
