/*
 * Runs one emitter of a particle effect, filling a fixed set of slots with either single particles
 * or whole child effects. Init sizes the slots and leaves the layer waiting; the first Update
 * calls ResetParticles and Restart, and later ones turn elapsed time into birth credit, move
 * whatever is in flight, trim the live list and hand it to the render object. A slot is free, in
 * flight or expired, and the emitter type decides whether an expired slot is used again. Credit,
 * the live list, the bounding box and the render mask are shared by these steps, so their order
 * within Update matters.
 */
#include "particles/particle_layer.h"

#include <algorithm>
#include <cmath>

#include "particles/effect_template.h"
#include "particles/particle_effect.h"
#include "particles/particle_host.h"
#include "particles/particle_manager.h"
#include "particles/particle_random.h"

namespace {

// The full turn of the pre-filled particles' start angles.
constexpr float kFullTurn = 6.28318f;

// Without a manager the step is 0, so ages, countdowns and birth credit all stand still.
float TimeStep() {
  const ParticleManager* manager = ParticleManager::Get();
  return manager != nullptr ? manager->GetTimeStep() : 0.0f;
}

// A colour channel from a curve value: the low byte of its integer part, as a truncating
// conversion gives it (values beyond the int range count as 0).
uint8_t ChannelByte(float value) {
  // The negated test also catches NaN, which fails every comparison; converting such a value to
  // int would be undefined.
  if (!(std::fabs(value) < 2147483647.0f)) return 0;
  // Values wrap instead of clamping: 300.7 becomes 300 and then 44, and -1.0 becomes 255.
  return static_cast<uint8_t>(static_cast<int>(value) & 0xFF);
}

// The life fraction; a particle without a positive lifetime is at the end of its life.
float LifeFraction(float age, float lifetime) { return lifetime > 0.0f ? age / lifetime : 1.0f; }

}  // namespace

// A new slot is free (mAlive 0), and its negative mFrameTimer means that no frame change is due.
Particle::Particle()
    : mAlive(0),
      mExpired(0),
      mReserved0{0, 0},
      mPosition{0.0f, 0.0f, 0.0f, 1.0f},
      mDistortCopy(0),
      mReserved1{0, 0, 0},
      mDistortion{0.0f, 0.0f, 0.0f, 1.0f},
      mSpinBirth(0.0f),
      mSpinDeath(0.0f),
      mAngle(0.0f),
      mDistortionComplement{0.0f, 0.0f, 0.0f, 1.0f},
      mSize(0.0f),
      mColor{0, 0, 0, 0},
      mAge(0.0f),
      mSizeOffsetBirth(0.0f),
      mSizeOffsetDeath(0.0f),
      mSpeedVariation(0.0f),
      mLifetime(0.0f),
      mDirection{0.0f, 0.0f, 0.0f, 1.0f},
      mFrame(0),
      mFrames(0),
      mFlipU(0),
      mFlipV(0),
      mReserved2{0, 0},
      mUA(0.0f),
      mUB(0.0f),
      mVA(0.0f),
      mVB(0.0f),
      mFrameTimer(-1.0f) {}

// The marker in x tells SetPosition that the layer has never been placed, so the first placement
// does not shift the box.
ParticleLayer::ParticleLayer() : mPosition(kParticleLayerUnplaced, 0.0f, 0.0f) {}

// The layer owns its child effects, its render object and its light.
ParticleLayer::~ParticleLayer() {
  DestroyChildren();
  delete mRenderObject;
  delete mLight;
}

// The array keeps its length and the slots become null, so Init can refill it without a new
// allocation.
void ParticleLayer::DestroyChildren() {
  for (int i = 0; i < mChildren.GetSize(); ++i) {
    delete mChildren[i];
    mChildren[i] = nullptr;
  }
}

// Limits nesting to one level: a layer without an owner, or in an effect of depth 0, makes
// children of depth 1, and layers owned by those get none. A template that names itself as child
// therefore cannot recurse without end.
bool ParticleLayer::CanMakeChildren() const {
  return mOwner == nullptr || mOwner->GetDepth() == 0;
}

// Gives the child's layers a band of keys around this layer's priority. With an owner scale of 100
// and priority 3 the child gets scale 10 and bias 300, so a layer of priority 2 inside it ends at
// key 320 in UpdateRenderOrder.
void ParticleLayer::SetChildOrder(ParticleEffect& child) const {
  const float ownerScale = mOwner != nullptr ? mOwner->mOrderScale : 100.0f;
  child.mOrderScale = 0.1f * ownerScale;
  child.mOrderBias = static_cast<int>(static_cast<float>(mDesc.mPriority) * ownerScale);
}

// Returns null when nesting is not allowed or no child emitter is named, so callers must test the
// result. They store it in mChildren, which owns it. Depth and order are set before the build
// because a layer's Init already reads its owner's order values.
ParticleEffect* ParticleLayer::MakeChild() {
  if (!CanMakeChildren() || mDesc.mChildEmitter.IsEmpty()) return nullptr;
  ParticleEffect* child = new ParticleEffect();
  child->mDepth = (mOwner != nullptr ? mOwner->GetDepth() : 0) + 1;
  SetChildOrder(*child);
  child->SetPosition(mPosition);
  if (ParticleManager* manager = ParticleManager::Get()) {
    child->BuildFromTemplate(*manager->LoadParticleEffect(mDesc.mChildEmitter));
    child->SetDetailLevel(manager->GetDetailLevel());
  }
  return child;
}

// With no particles to measure, the box is a cube of side 2 around the layer, so visibility tests
// still have a volume to work on.
void ParticleLayer::ResetBox() {
  mBounds.min = mPosition - eng::Vec3(1.0f, 1.0f, 1.0f);
  mBounds.max = mPosition + eng::Vec3(1.0f, 1.0f, 1.0f);
}

// Can be called again on a used layer: render object, light and slot arrays are reused where
// possible. Nothing is spawned here; mNotStarted leaves that to the first Update or to Freeze.
void ParticleLayer::Init(const ParticleEffectDesc& desc) {
  mDesc = desc;
  mDesc.MakeSafe();
  const int slots = mDesc.mMaxParticles;

  ParticleManager* manager = ParticleManager::Get();
  ParticleHost* host = manager != nullptr ? manager->GetHost() : nullptr;
  if (mRenderObject == nullptr && host != nullptr) mRenderObject = host->CreateRenderObject(*this);
  if (mRenderObject != nullptr) mRenderObject->Build(*this);

  // Slots keep their storage when the count stays, so reusing a child effect allocates nothing.
  DestroyChildren();
  // Only one of the two slot arrays is in use; the other is emptied, so loops over both elsewhere
  // do work for the active kind alone.
  if (mDesc.mHasChildEmitter) {
    mParticles.RemoveAll();
    if (mChildren.GetSize() != slots) mChildren.SetSize(slots);
    for (int i = 0; i < slots; ++i) mChildren[i] = nullptr;
  } else {
    mChildren.RemoveAll();
    if (mParticles.GetSize() != slots) mParticles.SetSize(slots);
  }
  // The live list has room for every slot, as each particle in flight takes one entry.
  if (mLive.GetSize() != slots) mLive.SetSize(slots);
  // The list points into mParticles, so entries from before a resize must not survive.
  mLiveCount = 0;

  mRenderMask = 0;
  if (mRenderObject != nullptr) mRenderObject->SetRenderState(0, mOrderKey, nullptr);
  if (mRenderObject != nullptr) mRenderObject->Fill(*this, nullptr, 0);
  ResetBox();
  // Passing mDesc itself skips the copy in ApplyParameters, leaving just the push to the render
  // object and the new order key.
  ApplyParameters(mDesc);

  mCredit = 0.0f;
  mOutOfViewTime = 0.0f;
  mRestartCountdown = 0.0f;
  mAge = 0.0f;

  SetupLight();

  mActive = true;
  // Restart replaces this countdown on the first update, except with mFullInit, where it returns
  // before reaching that line.
  if (mDesc.mRestart) mRestartCountdown = mDesc.mRestartDelay + ParticleRandU() * mDesc.mRestartDelayVariation;
  // Slots that kept their storage may still be marked alive from the previous use.
  ClearParticles();
  UpdateRenderOrder();
  mNotStarted = true;
}

// Brings the light in line with the description: removes it for type none, sets up an existing one
// again, or asks the host for a new one. Without a host mLight stays null, which the other methods
// allow for.
void ParticleLayer::SetupLight() {
  if (mDesc.mLightType == kParticleLightNone) {
    delete mLight;
    mLight = nullptr;
    return;
  }
  ParticleLightSetup setup;
  setup.position = mPosition;
  // The light's reach follows the spawn radii: radii of (3, 4, 0) have length 5 and give 500.
  setup.radius = 100.0f * mDesc.mRadius.Length();
  setup.red = mDesc.mLightColor.r;
  setup.green = mDesc.mLightColor.g;
  setup.blue = mDesc.mLightColor.b;
  setup.animation = mDesc.mLightType == kParticleLightFlicker || mDesc.mLightType == kParticleLightPulse
                        ? mDesc.mLightType
                        : 0;
  if (mDesc.mLightType == kParticleLightFlicker) setup.curveTexture = "fire_light_flicker00.dds";
  if (mDesc.mLightType == kParticleLightPulse) setup.curveTexture = "fire_light_pulse00.dds";
  if (mLight != nullptr) {
    mLight->Setup(setup);
  } else {
    ParticleManager* manager = ParticleManager::Get();
    ParticleHost* host = manager != nullptr ? manager->GetHost() : nullptr;
    if (host != nullptr) mLight = host->CreateLight(setup);
  }
  if (mLight != nullptr) UpdateLight();
}

// The address test keeps the layer's own description from being copied onto itself. mParticles and
// mChildren are not resized here; Init alone does that.
void ParticleLayer::ApplyParameters(const ParticleEffectDesc& desc) {
  if (&desc != &mDesc) {
    mDesc = desc;
    mDesc.MakeSafe();
  }
  if (mRenderObject != nullptr) mRenderObject->ApplyParameters(*this);
  UpdateRenderOrder();
}

// ---- placement ----------------------------------------------------------------------------

void ParticleLayer::SetPosition(const eng::Vec3& position) {
  // The box moves along with the layer so that visibility tests hold until the next fill measures
  // it again. On first placement the old position is just the marker, and the difference would
  // throw the box far away.
  if (mPosition.x != kParticleLayerUnplaced) {
    const eng::Vec3 move = position - mPosition;
    mBounds.min += move;
    mBounds.max += move;
  }
  mPosition = position;
  for (int i = 0; i < mChildren.GetSize(); ++i) {
    ParticleEffect* child = mChildren[i];
    // Child effects already in flight travel on their own path; only waiting ones follow the
    // layer.
    if (child != nullptr && !child->mSpawned) child->SetPosition(position);
  }
  if (mLight != nullptr) mLight->SetPosition(mPosition + mDesc.mCenter);
}

// Derives the Euler angles from the matrix so both forms agree, and passes the rotation on to
// every child, including those in flight.
void ParticleLayer::SetRotation(const eng::Mat3& rotation) {
  mRotation = rotation;
  mAngles = eng::MatrixToEuler(rotation);
  for (int i = 0; i < mChildren.GetSize(); ++i)
    if (mChildren[i] != nullptr) mChildren[i]->SetRotationMatrix(rotation);
}

// Takes both forms from the caller without checking that they match, and leaves the children as
// they are.
void ParticleLayer::SetOrientation(const eng::Vec3& angles, const eng::Mat3& rotation) {
  mAngles = angles;
  mRotation = rotation;
}

// ---- control ------------------------------------------------------------------------------

void ParticleLayer::Stop() {
  // From now on Update only hides the layer and returns true, until a restart clears the flag.
  mStopped = true;
  for (int i = 0; i < mChildren.GetSize(); ++i) {
    ParticleEffect* child = mChildren[i];
    if (child == nullptr) continue;
    for (auto* node = child->mLayers.GetHead(); node != nullptr; node = node->GetNext()) node->mValue->Stop();
  }
}

// Ends births but lets particles in flight live out their time; Update stops the layer once none
// are left. A layer that never ran gets its slots set up first, and the cleared mNotStarted keeps
// Update from calling Restart, which would undo the freeze.
void ParticleLayer::Freeze() {
  if (mNotStarted) {
    ResetParticles();
    mNotStarted = false;
  }
  mFrozen = true;
  for (int i = 0; i < mChildren.GetSize(); ++i)
    if (mChildren[i] != nullptr) mChildren[i]->Freeze();
}

// Births resume from the credit that is left, as none was added while frozen.
void ParticleLayer::Unfreeze() {
  mFrozen = false;
  for (int i = 0; i < mChildren.GetSize(); ++i) {
    ParticleEffect* child = mChildren[i];
    if (child == nullptr) continue;
    for (auto* node = child->mLayers.GetHead(); node != nullptr; node = node->GetNext()) node->mValue->Unfreeze();
  }
}

// Frees every slot without touching the live list; entries whose particle is no longer alive are
// dropped by the next trim.
void ParticleLayer::ClearParticles() {
  for (int i = 0; i < mParticles.GetSize(); ++i) mParticles[i].mAlive = 0;
  for (int i = 0; i < mChildren.GetSize(); ++i) {
    ParticleEffect* child = mChildren[i];
    if (child == nullptr) continue;
    child->SetVisible(false);
    child->mSpawned = false;
  }
}

// Rolls fresh start values for every slot but leaves all of them free, since SpawnParticle and
// SpawnChildEffect clear the in-flight flag. The render object is filled with zero quads so
// nothing old stays on screen.
void ParticleLayer::ResetParticles() {
  mDesc.mReservedCount = 0;
  if (!mDesc.mHasChildEmitter) {
    for (int i = 0; i < mParticles.GetSize(); ++i) SpawnParticle(mParticles[i]);
    if (mRenderObject != nullptr) mRenderObject->Fill(*this, nullptr, 0);
    return;
  }
  for (int i = 0; i < mChildren.GetSize(); ++i)
    if (mChildren[i] == nullptr) mChildren[i] = MakeChild();
  for (int i = 0; i < mChildren.GetSize(); ++i) {
    ParticleEffect* child = mChildren[i];
    if (child == nullptr) continue;
    SpawnChildEffect(*child);
    // Recurses into the child's own layers, so a nested effect starts from fresh slots too.
    for (auto* node = child->mLayers.GetHead(); node != nullptr; node = node->GetNext())
      node->mValue->ResetParticles();
    child->mExpired = false;
  }
}

// Expired slots of a one-shot layer stay occupied, which keeps them from being born again in the
// same burst. Freeing them makes room for the next burst, while particles still in flight are left
// alone.
void ParticleLayer::FreeExpiredSlots() {
  for (int i = 0; i < mParticles.GetSize(); ++i)
    if (mParticles[i].mExpired) mParticles[i].mAlive = 0;
  for (int i = 0; i < mChildren.GetSize(); ++i) {
    ParticleEffect* child = mChildren[i];
    if (child != nullptr && child->mExpired) child->mSpawned = false;
  }
}

// Removes by moving the last entry into the gap, so the order is not kept. The index stays put
// after a removal because the moved entry has not been tested: with A expired, [A, B, C] becomes
// [C, B] and C is looked at next. Running this in the update of expiry keeps a slot from being
// listed twice when it is born again.
void ParticleLayer::DropDeadLiveEntries() {
  for (int i = 0; i < mLiveCount;) {
    const Particle* p = mLive[i];
    if (!p->mAlive || p->mExpired) {
      mLive[i] = mLive[--mLiveCount];
    } else {
      ++i;
    }
  }
}

// Starts emitting again and clears the stopped and frozen states. With mFullInit the layer begins
// as if it had run for a while; otherwise it begins with an empty live list and waits out the
// start delay again.
void ParticleLayer::Restart() {
  mStopped = false;
  mFrozen = false;
  mDesc.mReservedCount = 0;
  mCredit = 0.0f;
  Show();

  if (mDesc.mFullInit) {
    // The number in flight at a steady rate is births per second times life: (2 + 1 * 0.5) * 10
    // gives 25. The cap is applied while the value is still a float, so a huge product cannot
    // overflow the int conversion.
    const float perSlot = (mDesc.mLifetime + mDesc.mLifetimeVariation * 0.5f) * mDesc.mBirthRate;
    int count = perSlot > 0.0f ? static_cast<int>(std::min(perSlot, static_cast<float>(mDesc.mMaxParticles))) : 0;
    count = std::min(count, mDesc.mMaxParticles);
    PreFill(count);
    return;
  }

  mLiveCount = 0;
  if (mLive.GetSize() != mDesc.mMaxParticles) mLive.SetSize(mDesc.mMaxParticles);
  for (int i = 0; i < mParticles.GetSize(); ++i)
    if (mParticles[i].mExpired) mParticles[i].mAlive = 0;
  for (int i = 0; i < mChildren.GetSize(); ++i) {
    ParticleEffect* child = mChildren[i];
    if (child != nullptr && child->mExpired) child->mSpawned = false;
  }
  mAge = 0.0f;
  mRestartCountdown = mDesc.mRestartDelay + ParticleRandS() * mDesc.mRestartDelayVariation;
}

// Fills the first `count` slots with particles already in flight, each at a random point of
// its life.
void ParticleLayer::PreFill(int count) {
  mLiveCount = count;
  const ParticleEffectDesc& d = mDesc;
  // The speed at birth carries no variation, because the variation grows with the life fraction.
  const float sa = d.mSpeedCurve.Evaluate(0.0f);
  if (!d.mHasChildEmitter) {
    for (int i = 0; i < count && i < mParticles.GetSize(); ++i) {
      Particle& p = mParticles[i];
      SpawnParticle(p);
      // Must follow SpawnParticle, which marks the slot as free.
      p.mAlive = 1;
      mLive[i] = &p;
      const float r = ParticleRandU();
      const float h = p.mLifetime * r;
      p.mAge = h;
      p.mColor[0] = ChannelByte(d.mRedCurve.Evaluate(r));
      p.mColor[1] = ChannelByte(d.mGreenCurve.Evaluate(r));
      p.mColor[2] = ChannelByte(d.mBlueCurve.Evaluate(r));
      p.mColor[3] = ChannelByte(d.mAlphaCurve.Evaluate(r));
      p.mSize = d.mSizeCurve.Evaluate(r) + p.mSizeOffsetBirth + r * (p.mSizeOffsetDeath - p.mSizeOffsetBirth);
      const float sb = d.mSpeedCurve.Evaluate(1.0f) + p.mSpeedVariation;
      eng::Vec3 direction = Xyz(p.mDirection);
      // Treats the change from start to end speed as constant acceleration, so the position is
      // found in one step instead of by simulating. With life 2, speeds 4 and 0, no gravity and r
      // 0.5, the age h is 1, the acceleration -2 and the distance (-1 + 4) * 1 = 3.
      const eng::Vec3 accel =
          (p.mLifetime > 0.0f ? direction * (sb - sa) / p.mLifetime : eng::Vec3{}) + d.mGravity;
      const eng::Vec3 position = Xyz(p.mPosition) + (accel * (h * 0.5f) + direction * sa) * h;
      p.mPosition = Point(position);
      // Gravity bends the direction by g * h over the mean speed (sa + sb) / 2; a sum of zero
      // would divide by zero, so the bend is left out.
      if (sa + sb != 0.0f) direction += d.mGravity * (2.0f * h / (sa + sb));
      p.mDirection = Point(direction);
      if (d.mRotation) p.mAngle = ParticleRandU() * kFullTurn;
      if (d.mDistort) p.mDistortion = Point(d.mDistortionStart + (d.mDistortionEnd - d.mDistortionStart) * r);
    }
    return;
  }
  // The same motion formula for child effects. MakeChild may return null, and such a slot is
  // passed over.
  for (int i = 0; i < count && i < mChildren.GetSize(); ++i) {
    if (mChildren[i] == nullptr) mChildren[i] = MakeChild();
    ParticleEffect* child = mChildren[i];
    if (child == nullptr) continue;
    SpawnChildEffect(*child);
    child->mSpawned = true;
    const float h = child->mLifetime * ParticleRandU();
    child->mAge = h;
    const float sb = d.mSpeedCurve.Evaluate(1.0f) + child->mSpeedVariation;
    eng::Vec3 direction = child->mDirection;
    const eng::Vec3 accel =
        (child->mLifetime > 0.0f ? direction * (sb - sa) / child->mLifetime : eng::Vec3{}) + d.mGravity;
    // Goes through SetPosition, not the field, so that the effect can react to the move.
    child->SetPosition(child->mPosition + (accel * (h * 0.5f) + direction * sa) * h);
    if (sa + sb != 0.0f) direction += d.mGravity * (2.0f * h / (sa + sb));
    child->mDirection = direction;
    if (d.mRotation) {
      child->mSpinAngles = {ParticleRandU() * kFullTurn, ParticleRandU() * kFullTurn, ParticleRandU() * kFullTurn};
      child->SetOrientation(child->mAngles + child->mSpinAngles);
    } else {
      child->SetOrientation(mAngles);
    }
  }
}

// ---- spawning -----------------------------------------------------------------------------

eng::Vec3 ParticleLayer::SpawnOffset() const {
  const eng::Vec3& r = mDesc.mRadius;
  if (mDesc.mShape == kParticleShapeEllipsoid || mDesc.mShape == kParticleShapeSurface) {
    // Separate locals fix the order of the random draws; as constructor arguments they could be
    // evaluated in any order.
    const float x = ParticleRandS();
    const float y = ParticleRandS();
    const float z = ParticleRandS();
    // The unit vector is stretched by the radii: (0.6, 0.8, 0) with radii (10, 5, 1) lands at (6,
    // 4, 0) on the surface. For the solid ellipsoid a random factor pulls it inwards, so 0.5 gives
    // (3, 2, 0).
    eng::Vec3 d = eng::Vec3(x, y, z).Normalized();
    if (mDesc.mShape == kParticleShapeEllipsoid) d *= ParticleRandU();
    return {d.x * r.x, d.y * r.y, d.z * r.z};
  }
  // The box shape draws y before x; reordering these lines would change which random value lands
  // on which axis.
  const float y = ParticleRandS() * r.y;
  const float x = ParticleRandS() * r.x;
  const float z = ParticleRandS() * r.z;
  return {x, y, z};
}

// Scatters each axis around the set direction, then turns it with the layer unless it is given in
// world space. The result is normalized so that the speed curve alone sets the starting pace.
eng::Vec3 ParticleLayer::SpawnDirection() const {
  const float x = ParticleRandS() * mDesc.mDirectionSpread.x + mDesc.mDirection.x;
  const float y = ParticleRandS() * mDesc.mDirectionSpread.y + mDesc.mDirection.y;
  const float z = ParticleRandS() * mDesc.mDirectionSpread.z + mDesc.mDirection.z;
  eng::Vec3 direction(x, y, z);
  if (!mDesc.mWorldSpace) direction = mRotation * direction;
  return direction.Normalized();
}

// Fills a slot with start values and leaves it free: a caller that wants the particle in flight
// must set mAlive afterwards, and for a continuous layer this is how an expired slot is released.
void ParticleLayer::SpawnParticle(Particle& p) {
  const ParticleEffectDesc& d = mDesc;
  const eng::Vec3 offset = SpawnOffset();
  p.mPosition = Point(mPosition + mRotation * (d.mCenter + offset));

  // The shared part shifts both ends alike, so a particle born large tends to stay large. A common
  // 2 with start 0.5 and end -1 gives offsets 2.5 at birth and 1 at death.
  const float common = ParticleRandS() * d.mSizeVariation;
  p.mSizeOffsetBirth = ParticleRandS() * d.mSizeStartVariation + common;
  p.mSizeOffsetDeath = common + ParticleRandS() * d.mSizeEndVariation;

  p.mAge = 0.0f;
  p.mSize = d.mSizeCurve.Evaluate(0.0f) + p.mSizeOffsetBirth;
  p.mAlive = 0;
  p.mExpired = 0;
  p.mLifetime = ParticleRandS() * d.mLifetimeVariation + d.mLifetime;
  p.mSpeedVariation = ParticleRandU() * d.mSpeedVariation;

  p.mDirection = Point(SpawnDirection());

  if (d.mRotation) {
    p.mAngle = d.mRandomStartAngle ? ParticleRandU() * (2.0f * eng::kPi) : 0.0f;
    p.mSpinBirth = ParticleRandS() * d.mRotationStartVariation + d.mRotationStartSpeed;
    p.mSpinDeath = ParticleRandS() * d.mRotationEndVariation + d.mRotationEndSpeed;
  } else {
    p.mAngle = 0.0f;
    p.mSpinBirth = 0.0f;
    p.mSpinDeath = 0.0f;
  }

  p.mColor[0] = ChannelByte(d.mRedCurve.Evaluate(0.0f));
  p.mColor[1] = ChannelByte(d.mGreenCurve.Evaluate(0.0f));
  p.mColor[2] = ChannelByte(d.mBlueCurve.Evaluate(0.0f));
  p.mColor[3] = ChannelByte(d.mAlphaCurve.Evaluate(0.0f));

  p.mDistortCopy = d.mDistort ? 1 : 0;
  p.mDistortion = Point(d.mDistortionStart);
  p.mDistortionComplement = Point(eng::Vec3(1.0f, 1.0f, 1.0f) - d.mDistortionStart);

  p.mFlipU = d.mRandomFlipU ? (ParticleRandS() > 0.0f ? 1 : 0) : (d.mFlipU ? 1 : 0);
  p.mFlipV = d.mRandomFlipV ? (ParticleRandS() > 0.0f ? 1 : 0) : (d.mFlipV ? 1 : 0);

  p.mFrame = d.mRandomFirstFrame ? ParticleRand() % d.mFrameCount : 0;
  // In life mode only the frames from the first one onwards are spread over the life: 8 frames
  // starting at 3 leave 5.
  p.mFrames = d.mAnimationMode == kParticleAnimLife ? d.mFrameCount - p.mFrame : d.mFrameCount;
  // These two come last because they read the frame, the flips and the lifetime set above.
  UpdateFrameUV(p);
  ResetFrameTimer(p);
}

// Frames are numbered row by row. With 4 columns and 2 rows, frame 5 is column 1, row 1, so U runs
// from 0.25 to 0.5 and V from 0.5 to 1. A flip just swaps the two edges.
void ParticleLayer::UpdateFrameUV(Particle& p) const {
  const int su = mDesc.mSubdivisionU;
  const int sv = mDesc.mSubdivisionV;
  p.mUA = static_cast<float>(p.mFrame % su) / static_cast<float>(su);
  p.mUB = p.mUA + 1.0f / static_cast<float>(su);
  p.mVA = static_cast<float>(p.mFrame / su) / static_cast<float>(sv);
  p.mVB = p.mVA + 1.0f / static_cast<float>(sv);
  if (p.mFlipU) std::swap(p.mUA, p.mUB);
  if (p.mFlipV) std::swap(p.mVA, p.mVB);
}

// Sets the time until the next frame change; a negative timer switches changes off. Loop mode
// draws a new rate each time, so the frames of one particle can differ in length.
void ParticleLayer::ResetFrameTimer(Particle& p) const {
  if (mDesc.mAnimationMode == kParticleAnimLoop) {
    // A rate of zero or less does not animate.
    const float rate = ParticleRandS() * mDesc.mAnimationRateVariation + mDesc.mAnimationRate;
    p.mFrameTimer = rate > 0.0f ? 1.0f / rate : -1.0f;
  } else if (mDesc.mAnimationMode == kParticleAnimLife && p.mFrame < mDesc.mFrameCount - 1 && p.mFrames > 0 &&
             p.mLifetime > 0.0f) {
    // A life of 2 seconds with 5 frames to show gives 0.4 seconds each; on the last frame the
    // branch below holds the picture.
    p.mFrameTimer = p.mLifetime / static_cast<float>(p.mFrames);
  } else {
    p.mFrameTimer = -1.0f;
  }
}

// The counterpart of SpawnParticle for a whole effect, with spin on three axes. It clears
// mSpawned, so the caller sets that flag afterwards if the child is to fly at once.
void ParticleLayer::SpawnChildEffect(ParticleEffect& child) {
  const ParticleEffectDesc& d = mDesc;
  const eng::Vec3 offset = SpawnOffset();
  child.SetPosition(mPosition + mRotation * (d.mCenter + offset));
  child.mAge = 0.0f;
  child.mLifetime = ParticleRandS() * d.mLifetimeVariation + d.mLifetime;
  child.mSpeedVariation = ParticleRandU() * d.mSpeedVariation;
  child.mDirection = SpawnDirection();
  if (d.mRotation) {
    if (d.mRandomStartAngle) {
      const float x = ParticleRandU() * eng::kTwoPi;
      const float y = ParticleRandU() * eng::kTwoPi;
      const float z = ParticleRandU() * eng::kTwoPi;
      child.mSpinAngles = {x, y, z};
    } else {
      child.mSpinAngles = {};
    }
    child.SetOrientation(child.mAngles + child.mSpinAngles);
    const float bx = ParticleRandS() * d.mRotationStartVariation + d.mRotationStartSpeed;
    const float by = ParticleRandS() * d.mRotationStartVariation + d.mRotationStartSpeed;
    const float bz = ParticleRandS() * d.mRotationStartVariation + d.mRotationStartSpeed;
    child.mSpinBirth = {bx, by, bz};
    const float ex = ParticleRandS() * d.mRotationEndVariation + d.mRotationEndSpeed;
    const float ey = ParticleRandS() * d.mRotationEndVariation + d.mRotationEndSpeed;
    const float ez = ParticleRandS() * d.mRotationEndVariation + d.mRotationEndSpeed;
    child.mSpinDeath = {ex, ey, ez};
  } else {
    child.mSpinAngles = {};
    child.mSpinBirth = {};
    child.mSpinDeath = {};
    child.SetOrientation(mAngles);
  }
  child.mExpired = false;
  child.mSpawned = false;
}

// ---- the frame ----------------------------------------------------------------------------

bool ParticleLayer::Update() {
  // Returns true when the layer is stopped, disabled or frozen with nothing in flight, and false
  // while it still waits or runs.
  const float dt = TimeStep();
  mShownThisFrame = false;
  mDormantOutOfView = false;
  UpdateRenderOrder();

  if (mStopped) {
    // UpdateRenderOrder above has just restored the render mask, so a stopped layer must be hidden
    // again on every update.
    Hide();
    return true;
  }
  if (mNotStarted) {
    // Must come before Restart: with mFullInit that call puts particles in flight, and a reset
    // after it would free them again.
    ResetParticles();
    Restart();
    mNotStarted = false;
  }

  mAge += dt;
  if (mAge < mDesc.mStartDelay) return false;

  if (mDesc.mType == kParticleOneShot && mDesc.mRestart && !mFrozen) {
    mRestartCountdown -= dt;
    if (mRestartCountdown < 0.0f) {
      FreeExpiredSlots();
      mRestartCountdown = mDesc.mRestartDelay + ParticleRandS() * mDesc.mRestartDelayVariation;
      if (mDesc.mFullInit) {
        Restart();
      } else {
        // Unlike Restart, this keeps mAge, so the start delay is not waited for again, and keeps
        // the live list, since particles of the last burst may still be flying.
        mStopped = false;
        mFrozen = false;
        mDesc.mReservedCount = 0;
        mCredit = 0.0f;
        Show();
      }
    }
  }

  if (!mDesc.mEnabled) {
    Hide();
    return true;
  }

  // Culling: an active layer outside the view is simulated for its stay-alive time, then
  // waits; a one-shot layer that stays away longer than its particles live ends.
  bool culled = false;
  if (mActive && !mFrozen && !mDesc.mComputeAlways && !IsVisible()) {
    culled = true;
    mOutOfViewTime += dt;
    if (mOutOfViewTime >= mDesc.mStayAlive) {
      if (mDesc.mType == kParticleOneShot && !mDesc.mRestart &&
          mOutOfViewTime > mDesc.mLifetime + mDesc.mLifetimeVariation) {
        Stop();
        Hide();
      }
      mDormantOutOfView = !mStopped && mDesc.mType != kParticleOneShot;
      return false;
    }
  }

  // Births are paid for in whole units and the remainder carries over: at 30 per second and a step
  // of 0.02 the credit reads 0.6, then 1.2, which buys one particle and keeps 0.2.
  if (!mFrozen) mCredit += mDesc.mBirthRate * dt;

  int inFlight = 0;
  int expired = 0;
  if (!mDesc.mHasChildEmitter) {
    for (int i = 0; i < mParticles.GetSize(); ++i) {
      Particle& p = mParticles[i];
      if (!p.mAlive) {
        if (mCredit >= 1.0f) {
          SpawnParticle(p);
          if (mLiveCount < mLive.GetSize()) mLive[mLiveCount++] = &p;
          p.mAlive = 1;
          mCredit -= 1.0f;
        }
      } else if (p.mExpired) {
        // Respawning only frees the slot, so the new birth still has to wait for credit in a later
        // update. Other types leave the slot expired.
        if (mDesc.mType == kParticleContinuous) SpawnParticle(p);
      } else {
        UpdateParticle(p, dt);
      }
      if (p.mAlive) {
        ++inFlight;
        if (p.mExpired) ++expired;
      }
    }
  } else {
    mRenderedCount = 0;
    for (int i = 0; i < mChildren.GetSize(); ++i) {
      UpdateChildSlot(i, dt);
      const ParticleEffect* child = mChildren[i];
      if (child != nullptr && child->mSpawned) {
        ++inFlight;
        if (child->mExpired) ++expired;
      }
    }
  }

  // The live list follows the slots every update, drawn or not: a layer out of view (and every
  // layer of a game without a view) keeps no expired particle in it, so its live count reaches 0
  // once its last particle expired.
  if (!mDesc.mHasChildEmitter) DropDeadLiveEntries();
  // Runs after the trim above so that the light sees the current live count.
  if (mLight != nullptr) UpdateLight();
  // The time outside the view counts from the last frame the layer was seen.
  if (!culled) mOutOfViewTime = 0.0f;
  // A layer whose slots are all taken cannot save up credit and release a sudden burst later.
  if (mCredit > 1.0f) mCredit = 1.0f;

  if (mFrozen && inFlight == 0) {
    mRenderedCount = 0;
    Stop();
    Hide();
    return true;
  }
  // A one-shot ends when everything born has expired; requiring inFlight above 0 keeps it from
  // ending before the first birth. Hide clears the mask, so the fill below submits no quads, and
  // the next Update returns true.
  if (!mDesc.mRestart && inFlight > 0 && expired == inFlight && mDesc.mType == kParticleOneShot) {
    Stop();
    Hide();
  }

  if (!mDesc.mHasChildEmitter) {
    mRenderedCount = inFlight - expired;
    FillVertices();
  }
  mShownThisFrame = true;
  return false;
}

void ParticleLayer::UpdateParticle(Particle& p, float dt) {
  const ParticleEffectDesc& d = mDesc;
  p.mAge += dt;
  if (p.mAge > p.mLifetime) {
    // Clamping the age makes the last step evaluate the curves exactly at their end, t = 1.
    p.mAge = p.mLifetime;
    p.mExpired = 1;
  } else if (p.mFrameTimer >= 0.0f) {
    p.mFrameTimer -= dt;
    if (p.mFrameTimer <= 0.0f) {
      ++p.mFrame;
      if (p.mFrame >= d.mFrameCount) p.mFrame = d.mAnimationMode == kParticleAnimLoop ? 0 : d.mFrameCount - 1;
      UpdateFrameUV(p);
      ResetFrameTimer(p);
    }
  }

  const float t = LifeFraction(p.mAge, p.mLifetime);
  // The variation fades in with age: a curve value of 5 with variation 2 gives 6 at half life.
  const float speed = d.mSpeedCurve.Evaluate(t) + p.mSpeedVariation * t;
  p.mColor[0] = ChannelByte(d.mRedCurve.Evaluate(t));
  p.mColor[1] = ChannelByte(d.mGreenCurve.Evaluate(t));
  p.mColor[2] = ChannelByte(d.mBlueCurve.Evaluate(t));
  p.mColor[3] = ChannelByte(d.mAlphaCurve.Evaluate(t));
  p.mSize = d.mSizeCurve.Evaluate(t) + p.mSizeOffsetBirth + t * (p.mSizeOffsetDeath - p.mSizeOffsetBirth);
  if (d.mRotation) p.mAngle += (p.mSpinBirth + t * (p.mSpinDeath - p.mSpinBirth)) * dt;
  if (d.mDistort) p.mDistortion = Point(d.mDistortionStart + (d.mDistortionEnd - d.mDistortionStart) * t);

  const eng::Vec3 from = Xyz(p.mPosition);
  eng::Vec3 direction = Xyz(p.mDirection);
  const eng::Vec3 to = from + (direction * speed + d.mGravity * dt) * dt;
  p.mPosition = Point(to);
  // Dividing by the speed makes direction * speed gain gravity * dt per step. The floor of 1
  // prevents division by zero and wild turns at low speed.
  direction += d.mGravity * (dt / std::max(speed, 1.0f));
  if (d.mCollision != 0) Bounce(from, to, direction);
  p.mDirection = Point(direction);
}

// Handles one child slot per update: a free slot is born if credit allows, an expired one is
// released in a continuous layer, and one in flight is moved and then updated itself.
void ParticleLayer::UpdateChildSlot(int index, float dt) {
  const ParticleEffectDesc& d = mDesc;
  ParticleEffect* child = mChildren[index];
  if (child == nullptr || !child->mSpawned) {
    if (mCredit < 1.0f) return;
    if (child == nullptr) {
      child = mChildren[index] = MakeChild();
      if (child == nullptr) return;
    }
    ParticleManager* manager = ParticleManager::Get();
    // Order values are set again before the rebuild, as the owner's scale or this layer's priority
    // may have changed since the child was made.
    SetChildOrder(*child);
    if (manager != nullptr) child->RebuildFromTemplate(*manager->LoadParticleEffect(d.mChildEmitter));
    SpawnChildEffect(*child);
    child->Restart();
    // Set after SpawnChildEffect, which clears it; otherwise the slot would count as free and be
    // born again.
    child->mSpawned = true;
    if (manager != nullptr) child->SetDetailLevel(manager->GetDetailLevel());
    mCredit -= 1.0f;
    return;
  }
  if (child->mExpired) {
    if (d.mType == kParticleContinuous) SpawnChildEffect(*child);
    return;
  }

  child->mAge += dt;
  if (child->mAge > child->mLifetime) {
    child->mAge = child->mLifetime;
    child->Stop();
    child->SetVisible(false);
    child->mExpired = true;
  }
  const float t = LifeFraction(child->mAge, child->mLifetime);
  const float speed = d.mSpeedCurve.Evaluate(t) + child->mSpeedVariation * t;
  if (d.mRotation) {
    child->mSpinAngles += (child->mSpinBirth + (child->mSpinDeath - child->mSpinBirth) * t) * dt;
    child->SetOrientation(mAngles + child->mSpinAngles);
  }
  const eng::Vec3 from = child->mPosition;
  const eng::Vec3 to = from + (child->mDirection * speed + d.mGravity * dt) * dt;
  child->SetPosition(to);
  child->mDirection += d.mGravity * (dt / std::max(speed, 1.0f));
  if (d.mCollision != 0) Bounce(from, to, child->mDirection);
  child->Update();
  // Adds to the total that Update zeroes before it walks the slots.
  mRenderedCount += child->GetRenderedCount();
}

// Mirrors the direction at the hit surface and scales it by the bounce factor; the position is not
// changed. Direction (1, -1, 0) on normal (0, 1, 0) has dot product -1 and becomes (1, 1, 0), then
// (0.5, 0.5, 0) with factor 0.5. The formula relies on a normal of unit length.
bool ParticleLayer::Bounce(const eng::Vec3& from, const eng::Vec3& to, eng::Vec3& direction) const {
  const ParticleManager* manager = ParticleManager::Get();
  ParticleHost* host = manager != nullptr ? manager->GetHost() : nullptr;
  if (host == nullptr) return false;
  const int kind = mDesc.mCollision;
  // Kind 2 traces with the first mask, kind 1 with the second, and kind 3 with both.
  const uint32_t firstMask = kind == 2 || kind == 3 ? 0xFFFFFFFFu : 0u;
  const uint32_t secondMask = kind == 1 || kind == 3 ? 0xFFFFFFFFu : 0u;
  eng::Vec3 normal;
  if (!host->TraceLine(from, to, firstMask, secondMask, normal)) return false;
  direction += normal * (-2.0f * direction.Dot(normal));
  direction *= manager->GetBounceFactor();
  return true;
}

void ParticleLayer::UpdateLight() {
  if (mLight == nullptr) return;
  const float share = static_cast<float>(mLiveCount) / static_cast<float>(std::max(mDesc.mMaxParticles, 1));
  // The light goes out when one percent or less of the slots is live: of 200, two are too few and
  // three are enough.
  mLight->SetEnabled(share > 0.01f);
  mLight->SetPosition(mPosition + mDesc.mCenter);
}

// ---- visibility ---------------------------------------------------------------------------

bool ParticleLayer::IsLit() const {
  if (mDesc.mHaze || mDesc.mLightingType != kParticleLightingDeferred) return false;
  const ParticleManager* manager = ParticleManager::Get();
  ParticleHost* host = manager != nullptr ? manager->GetHost() : nullptr;
  return host != nullptr && host->HasDeferredRenderer();
}

uint32_t ParticleLayer::GetCategoryMask() const {
  if (mDesc.mHaze) return kParticleMaskHaze;
  return IsLit() ? kParticleMaskLit : kParticleMaskPlain;
}

// Recomputes key and mask from current settings, which also makes a hidden layer drawable again.
// The render object gets the key negated, and the box only for the plain category.
void ParticleLayer::UpdateRenderOrder() {
  int key = mDesc.mPriority;
  if (mOwner != nullptr)
    key = static_cast<int>(mOwner->mOrderScale * static_cast<float>(mDesc.mPriority)) + mOwner->mOrderBias;
  mOrderKey = key;
  mRenderMask = GetCategoryMask();
  if (mRenderObject != nullptr)
    mRenderObject->SetRenderState(mRenderMask, -key, mRenderMask == kParticleMaskPlain ? &mBounds : nullptr);
}

void ParticleLayer::Show() {
  UpdateRenderOrder();
  for (int i = 0; i < mChildren.GetSize(); ++i)
    if (mChildren[i] != nullptr) mChildren[i]->SetVisible(true);
}

// A mask of 0 is the hidden state that FillVertices tests for. Particles are not freed, and the
// next UpdateRenderOrder lifts the hiding.
void ParticleLayer::Hide() {
  mRenderMask = 0;
  if (mRenderObject != nullptr) mRenderObject->SetRenderState(0, -mOrderKey, nullptr);
  mRenderedCount = 0;
  for (int i = 0; i < mChildren.GetSize(); ++i)
    if (mChildren[i] != nullptr) mChildren[i]->SetVisible(false);
}

// With no host to ask, the layer counts as visible, so it is simulated in full.
bool ParticleLayer::IsVisible() const {
  const ParticleManager* manager = ParticleManager::Get();
  ParticleHost* host = manager != nullptr ? manager->GetHost() : nullptr;
  return host == nullptr || host->IsBoxVisible(mBounds);
}

// Measures the box around the live particles and passes them to the render object. Out of view it
// submits nothing new, and the box changes only if the layer is always computed.
void ParticleLayer::FillVertices() {
  if (mActive && mRenderMask == 0) {
    if (mRenderObject != nullptr) mRenderObject->Fill(*this, nullptr, 0);
    return;
  }
  if (mActive && !IsVisible()) {
    // Out of view: the box still follows the particles when the layer is always computed.
    if (mDesc.mComputeAlways) {
      eng::BoundingBox box{mPosition, mPosition};
      bool any = false;
      for (int i = 0; i < mParticles.GetSize(); ++i) {
        const Particle& p = mParticles[i];
        if (!p.mAlive || p.mExpired) continue;
        const eng::Vec3 c = Xyz(p.mPosition);
        const float h = p.mSize * 0.5f;
        // The first particle replaces the start box, so the layer's own position does not stretch
        // it when the particles are far away.
        if (!any) box = {c, c};
        any = true;
        GrowBox(box, c - eng::Vec3(h, h, h));
        GrowBox(box, c + eng::Vec3(h, h, h));
      }
      if (any) mBounds = box;
      else ResetBox();
    }
    return;
  }

  eng::BoundingBox box{mPosition, mPosition};
  int quads = 0;
  int i = 0;
  while (i < mLiveCount) {
    Particle* p = mLive[i];
    if (!p->mAlive || p->mExpired) {
      // The same swap removal as in DropDeadLiveEntries, so no entry handed over below is dead or
      // expired.
      mLive[i] = mLive[--mLiveCount];
      continue;
    }
    const eng::Vec3 c = Xyz(p->mPosition);
    const float h = p->mSize * 0.5f;
    if (quads == 0) box = {c, c};
    GrowBox(box, c - eng::Vec3(h, h, h));
    GrowBox(box, c + eng::Vec3(h, h, h));
    ++quads;
    ++i;
  }
  if (quads > 0) mBounds = box;
  else ResetBox();
  if (mRenderObject != nullptr) mRenderObject->Fill(*this, mLive.GetData(), mLiveCount);
}
