/*
 * Turns a running particle effect into a flat byte image and back. Writing goes from the effect to
 * its layers and from a layer to its child effects; a nested call writes straight into the rest of
 * the caller's buffer and returns its byte count, or -1 when it did not fit. Reading follows the
 * same order, checks the counts before using them and builds the result in a temporary effect,
 * whose layers then replace the target's. The archive adapter puts the effect's random numbers
 * behind the image. The image names no fields, so the write and read functions must change
 * together.
 */
#include "particles/particle_snapshot.h"

#include <cstring>
#include <memory>
#include <string>

#include "baselib/console.h"
#include "baselib/endian.h"
#include "particles/effect_desc.h"
#include "particles/particle_effect.h"
#include "particles/particle_layer.h"
#include "particles/particle_manager.h"

namespace {

// Appends little-endian values to a buffer of fixed capacity; once a value would not fit, the
// writer stops writing and remembers it.
class StateWriter {
 public:
  StateWriter(uint8_t* buffer, int capacity) : mBuffer(buffer), mCapacity(capacity < 0 ? 0 : capacity) {}

  bool Failed() const { return mFailed; }
  int Used() const { return mUsed; }
  uint8_t* Cursor() const { return mBuffer + mUsed; }
  int Left() const { return mCapacity - mUsed; }

  // Stores a value whole or not at all: with 3 bytes left, a 4-byte Int writes nothing and sets
  // mFailed, and later values are refused even if they would fit. Callers can so write a long
  // record and test Failed() once at the end.
  void Raw(const void* data, int size) {
    if (mFailed || size > Left()) {
      mFailed = true;
      return;
    }
    // An empty array or text may have no valid pointer, and memcpy asks for one even when it
    // copies zero bytes.
    if (size > 0) std::memcpy(mBuffer + mUsed, data, static_cast<size_t>(size));
    mUsed += size;
  }
  void Byte(uint8_t v) { Raw(&v, 1); }
  void Flag(bool v) { Byte(v ? 1 : 0); }
  void Int(int32_t v) { Raw(&v, 4); }
  void Float(float v) { Raw(&v, 4); }
  void Vec(const eng::Vec3& v) {
    Float(v.x);
    Float(v.y);
    Float(v.z);
  }
  void Matrix(const eng::Mat3& m) {
    for (float f : m.m) Float(f);
  }
  // The length goes first and no closing zero is stored, so a text of 5 characters takes 9 bytes.
  void Text(const BLString& text) {
    Int(text.GetLength());
    Raw(text.GetText(), text.GetLength());
  }
  void Curve(const ParticleCurve& curve) {
    // The clamp keeps the loop inside mValues. Just the keys in use are stored, so 3 keys take 4 +
    // 4 + 12 = 20 bytes and the length of a descriptor varies with its curves.
    const int count = curve.mCount < 0 ? 0 : (curve.mCount > ParticleCurve::kMaxKeys ? ParticleCurve::kMaxKeys : curve.mCount);
    Int(count);
    Float(curve.mScale);
    for (int i = 0; i < count; ++i) Float(curve.mValues[i]);
  }
  // Bytes written by a nested writer on the cursor (negative: it did not fit).
  void Advance(int size) {
    // The nested writer has already put its bytes at Cursor(), so only the position moves here.
    // Its -1 becomes this writer's failure and so travels up to the outermost call.
    if (size < 0) mFailed = true;
    else if (!mFailed) mUsed += size;
  }

 private:
  uint8_t* mBuffer;
  int mCapacity;
  int mUsed = 0;
  bool mFailed = false;
};

// Reads little-endian values from an image; a value beyond the end fails the reader, which then
// gives zeros. The first failure's reason is kept for the message.
class StateReader {
 public:
  StateReader(const uint8_t* buffer, int size) : mBuffer(buffer), mSize(size < 0 ? 0 : size) {}

  bool Failed() const { return mFailed; }
  const char* Reason() const { return mReason; }
  int Used() const { return mUsed; }
  int Left() const { return mSize - mUsed; }
  const uint8_t* Cursor() const { return mBuffer + mUsed; }

  // Keeps the first reason, because failures that follow are mere consequences of it.
  void Fail(const char* reason) {
    if (!mFailed) mReason = reason;
    mFailed = true;
  }
  // On failure `data` is left untouched, which is why the typed readers below start from a zero
  // value. The position stays where it was too.
  bool Raw(void* data, int size) {
    if (mFailed) return false;
    if (size < 0 || size > Left()) {
      Fail("the image ends early");
      return false;
    }
    if (size > 0) std::memcpy(data, mBuffer + mUsed, static_cast<size_t>(size));
    mUsed += size;
    return true;
  }
  uint8_t Byte() {
    uint8_t v = 0;
    if (!Raw(&v, 1)) return 0;
    return v;
  }
  bool Flag() { return Byte() != 0; }
  int32_t Int() {
    int32_t v = 0;
    if (!Raw(&v, 4)) return 0;
    return v;
  }
  float Float() {
    float v = 0.0f;
    if (!Raw(&v, 4)) return 0.0f;
    return v;
  }
  eng::Vec3 Vec() {
    eng::Vec3 v;
    v.x = Float();
    v.y = Float();
    v.z = Float();
    return v;
  }
  eng::Mat3 Matrix() {
    eng::Mat3 m;
    for (float& f : m.m) f = Float();
    return m;
  }
  // A count that must lie in 0..max and whose items of `itemSize` bytes must fit the rest.
  int Count(int max, int itemSize, const char* reason) {
    // The limit by remaining bytes stops a damaged count before anything is allocated or looped
    // over for it. Dividing Left() instead of multiplying the count avoids overflow: with 300
    // bytes left and items of 144 bytes, 2 pass and 3 are refused.
    const int32_t count = Int();
    if (mFailed) return 0;
    if (count < 0 || count > max || (itemSize > 0 && count > Left() / itemSize)) {
      Fail(reason);
      return 0;
    }
    return count;
  }
  void Text(BLString& text) {
    // The argument Left() is taken before the length itself is read, so it is 4 bytes too
    // generous; the item size of 1 makes Count compare again with what is left after the length.
    const int length = Count(Left(), 1, "a text is longer than the image");
    if (mFailed) return;
    // Narrow texts of the descriptor are names; a zero byte would cut them short.
    if (std::memchr(mBuffer + mUsed, 0, static_cast<size_t>(length)) != nullptr) {
      Fail("a text holds a zero byte");
      return;
    }
    // The image holds no closing zero, so the bytes go through a string that supplies one for
    // c_str().
    const std::string copy(reinterpret_cast<const char*>(mBuffer + mUsed), static_cast<size_t>(length));
    text = copy.c_str();
    mUsed += length;
  }
  void Curve(ParticleCurve& curve) {
    const int count = Count(ParticleCurve::kMaxKeys, 4, "a curve has a bad key count");
    curve.mScale = Float();
    // A curve without keys is refused, yet mCount is still set to at least 1 below, so even a
    // curve from a failed read has one key, of value zero.
    if (!mFailed && count < 1) Fail("a curve has a bad key count");
    curve.mCount = count < 1 ? 1 : count;
    // Keys beyond the stored count are cleared, so nothing of the curve's earlier content remains.
    for (float& value : curve.mValues) value = 0.0f;
    for (int i = 0; i < count; ++i) curve.mValues[i] = Float();
  }
  void Skip(int size) {
    if (mFailed) return;
    if (size < 0 || size > Left()) {
      Fail("the image ends early");
      return;
    }
    mUsed += size;
  }
  // Bytes consumed by a nested reader on the cursor (negative: it refused its part).
  void Advance(int size, const char* reason) {
    // Takes over the byte count a nested ReadState returned. A -1 fails this reader as well, so a
    // refusal deep inside a child effect refuses the whole image.
    if (mFailed) return;
    if (size < 0 || size > Left()) Fail(reason);
    else mUsed += size;
  }

 private:
  const uint8_t* mBuffer;
  int mSize;
  int mUsed = 0;
  bool mFailed = false;
  const char* mReason = "";
};

void WriteColor(StateWriter& w, const ParticleColor& c) {
  w.Byte(c.r);
  w.Byte(c.g);
  w.Byte(c.b);
  w.Byte(c.a);
}

ParticleColor ReadColor(StateReader& r) {
  ParticleColor c;
  c.r = r.Byte();
  c.g = r.Byte();
  c.b = r.Byte();
  c.a = r.Byte();
  return c;
}

// The order and width of these fields are the stored format. A field added, moved or widened here
// needs the same change in ReadDescriptor, or everything behind it is read from the wrong place.
void WriteDescriptor(StateWriter& w, const ParticleEffectDesc& d) {
  w.Float(d.mBirthRate);
  w.Vec(d.mRadius);
  w.Flag(d.mEnabled);
  w.Int(d.mPriority);
  w.Float(d.mSpeedStart);
  w.Float(d.mSpeedEnd);
  w.Float(d.mSpeedVariation);
  w.Flag(d.mWorldSpace);
  w.Vec(d.mDirection);
  w.Vec(d.mDirectionSpread);
  w.Vec(d.mGravity);
  w.Flag(d.mRotation);
  w.Float(d.mRotationStartSpeed);
  w.Float(d.mRotationStartVariation);
  w.Float(d.mRotationEndSpeed);
  w.Float(d.mRotationEndVariation);
  w.Flag(d.mDistort);
  w.Vec(d.mDistortionStart);
  w.Vec(d.mDistortionEnd);
  w.Vec(d.mReservedVector);
  w.Float(d.mSizeStart);
  w.Float(d.mSizeStartVariation);
  w.Float(d.mSizeEnd);
  w.Float(d.mSizeEndVariation);
  w.Float(d.mSizeVariation);
  w.Float(d.mLifetime);
  w.Float(d.mLifetimeVariation);
  w.Float(d.mStartDelay);
  w.Int(d.mReservedCount);
  WriteColor(w, d.mStartColor);
  WriteColor(w, d.mEndColor);
  w.Int(d.mType);
  w.Int(d.mBlending);
  w.Text(d.mTexture);
  w.Int(d.mMaxParticles);
  w.Int(d.mShape);
  w.Int(d.mCollision);
  w.Flag(d.mHasShader);
  // Three zero bytes that carry no value; the reader steps over them with Skip(3).
  const uint8_t reserved[3] = {0, 0, 0};
  w.Raw(reserved, 3);
  w.Text(d.mShader);
  w.Flag(d.mRestart);
  w.Float(d.mRestartDelay);
  w.Float(d.mRestartDelayVariation);
  w.Flag(d.mFullInit);
  w.Flag(d.mComputeAlways);
  w.Float(d.mStayAlive);
  w.Vec(d.mCenter);
  w.Flag(d.mHasChildEmitter);
  w.Text(d.mChildEmitter);
  w.Curve(d.mRedCurve);
  w.Curve(d.mGreenCurve);
  w.Curve(d.mBlueCurve);
  w.Curve(d.mAlphaCurve);
  w.Int(d.mAlignment);
  w.Flag(d.mRandomStartAngle);
  w.Curve(d.mSizeCurve);
  w.Curve(d.mSpeedCurve);
  w.Flag(d.mFlipU);
  w.Flag(d.mFlipV);
  w.Flag(d.mRandomFlipU);
  w.Flag(d.mRandomFlipV);
  w.Int(d.mDetail);
  w.Flag(d.mHaze);
  w.Int(d.mSubdivisionU);
  w.Int(d.mSubdivisionV);
  w.Int(d.mFrameCount);
  w.Flag(d.mRandomFirstFrame);
  w.Int(d.mAnimationMode);
  w.Float(d.mAnimationRate);
  w.Float(d.mAnimationRateVariation);
  w.Int(d.mLightType);
  w.Int(d.mLightingType);
  // Written by hand and not through WriteColor, which would add an alpha byte that the reader does
  // not expect here.
  w.Byte(d.mLightColor.r);
  w.Byte(d.mLightColor.g);
  w.Byte(d.mLightColor.b);
}

// Does not stop at a failure: the remaining fields are then zeros and the texts keep what they
// had. The caller has to test Failed() before it uses the descriptor.
void ReadDescriptor(StateReader& r, ParticleEffectDesc& d) {
  d.mBirthRate = r.Float();
  d.mRadius = r.Vec();
  d.mEnabled = r.Flag();
  d.mPriority = r.Int();
  d.mSpeedStart = r.Float();
  d.mSpeedEnd = r.Float();
  d.mSpeedVariation = r.Float();
  d.mWorldSpace = r.Flag();
  d.mDirection = r.Vec();
  d.mDirectionSpread = r.Vec();
  d.mGravity = r.Vec();
  d.mRotation = r.Flag();
  d.mRotationStartSpeed = r.Float();
  d.mRotationStartVariation = r.Float();
  d.mRotationEndSpeed = r.Float();
  d.mRotationEndVariation = r.Float();
  d.mDistort = r.Flag();
  d.mDistortionStart = r.Vec();
  d.mDistortionEnd = r.Vec();
  d.mReservedVector = r.Vec();
  d.mSizeStart = r.Float();
  d.mSizeStartVariation = r.Float();
  d.mSizeEnd = r.Float();
  d.mSizeEndVariation = r.Float();
  d.mSizeVariation = r.Float();
  d.mLifetime = r.Float();
  d.mLifetimeVariation = r.Float();
  d.mStartDelay = r.Float();
  d.mReservedCount = r.Int();
  d.mStartColor = ReadColor(r);
  d.mEndColor = ReadColor(r);
  d.mType = r.Int();
  d.mBlending = r.Int();
  r.Text(d.mTexture);
  d.mMaxParticles = r.Int();
  d.mShape = r.Int();
  d.mCollision = r.Int();
  d.mHasShader = r.Flag();
  r.Skip(3);
  r.Text(d.mShader);
  d.mRestart = r.Flag();
  d.mRestartDelay = r.Float();
  d.mRestartDelayVariation = r.Float();
  d.mFullInit = r.Flag();
  d.mComputeAlways = r.Flag();
  d.mStayAlive = r.Float();
  d.mCenter = r.Vec();
  d.mHasChildEmitter = r.Flag();
  r.Text(d.mChildEmitter);
  r.Curve(d.mRedCurve);
  r.Curve(d.mGreenCurve);
  r.Curve(d.mBlueCurve);
  r.Curve(d.mAlphaCurve);
  d.mAlignment = r.Int();
  d.mRandomStartAngle = r.Flag();
  r.Curve(d.mSizeCurve);
  r.Curve(d.mSpeedCurve);
  d.mFlipU = r.Flag();
  d.mFlipV = r.Flag();
  d.mRandomFlipU = r.Flag();
  d.mRandomFlipV = r.Flag();
  d.mDetail = r.Int();
  d.mHaze = r.Flag();
  d.mSubdivisionU = r.Int();
  d.mSubdivisionV = r.Int();
  d.mFrameCount = r.Int();
  d.mRandomFirstFrame = r.Flag();
  d.mAnimationMode = r.Int();
  d.mAnimationRate = r.Float();
  d.mAnimationRateVariation = r.Float();
  d.mLightType = r.Int();
  d.mLightingType = r.Int();
  d.mLightColor.r = r.Byte();
  d.mLightColor.g = r.Byte();
  d.mLightColor.b = r.Byte();
}

void ReportRefused(const char* reason) { BLConsolePrintf("?ParticleEffect::ReadState: %s", reason); }

// The child effects of a layer inside a child effect are never made (children nest one level
// deep), so an image that holds one did not come from this program.
constexpr int kMaxChildDepth = 1;

}  // namespace

int ParticleDescriptorBlockSize(const ParticleEffectDesc& desc) {
  // Measured by writing it, so the size can never drift from the layout. The fixed fields and
  // six curves of at most ten keys stay well below 1024 bytes.
  const int texts = desc.mTexture.GetLength() + desc.mShader.GetLength() + desc.mChildEmitter.GetLength();
  BLArray<uint8_t> buffer;
  // A curve of ten keys takes 8 + 40 = 48 bytes, so six take 288. The texts have no such bound and
  // are added by their real lengths.
  buffer.SetSize(1024 + texts);
  StateWriter w(buffer.GetData(), buffer.GetSize());
  WriteDescriptor(w, desc);
  return w.Failed() ? -1 : w.Used();
}

// Writes the corners of the bounds, the descriptor, the credit, the particle slots, the child
// slots and the trailer. The slot counts are stored although the descriptor implies them, which
// lets ReadState check one against the other.
int ParticleLayer::WriteState(uint8_t* buffer, int capacity) const {
  StateWriter w(buffer, capacity);
  w.Vec(mBounds.max);
  w.Vec(mBounds.min);
  WriteDescriptor(w, mDesc);
  w.Float(mCredit);
  w.Int(mParticles.GetSize());
  if (mParticles.GetSize() > 0) {
    static_assert(sizeof(Particle) == kParticleRecordSize, "a slot is stored as it is held");
    // The slots are copied as raw memory, so a change to the fields of Particle changes the image
    // even when its size stays at 144 bytes.
    w.Raw(mParticles.GetData(), mParticles.GetSize() * kParticleRecordSize);
  }
  w.Int(mChildren.GetSize());
  for (int i = 0; i < mChildren.GetSize(); ++i) {
    const ParticleEffect* child = mChildren[i];
    // An empty child slot takes just this one byte. The slot still has to be written, because
    // children are restored by slot index.
    w.Flag(child != nullptr);
    if (child != nullptr && !w.Failed()) w.Advance(child->WriteState(w.Cursor(), w.Left()));
  }
  // The trailer: 4 flags, 3 floats, 1 int, 2 vectors and a matrix make 4 + 12 + 4 + 24 + 36 = 80
  // bytes, which is kParticleLayerTrailerSize. ParticleEffect::ReadState uses that constant to
  // bound the layer count.
  w.Flag(mStopped);
  w.Flag(mFrozen);
  w.Flag(mActive);
  w.Flag(mNotStarted);
  w.Float(mOutOfViewTime);
  w.Float(mAge);
  w.Float(mRestartCountdown);
  w.Int(mRenderedCount);
  w.Vec(mPosition);
  w.Vec(mAngles);
  w.Matrix(mRotation);
  return w.Failed() ? -1 : w.Used();
}

// mLayerCount is written ahead of the list and the reader loops by it, so it must equal the number
// of nodes in mLayers.
int ParticleEffect::WriteState(uint8_t* buffer, int capacity) const {
  StateWriter w(buffer, capacity);
  w.Int(mLayerCount);
  for (auto* node = mLayers.GetHead(); node != nullptr && !w.Failed(); node = node->GetNext())
    w.Advance(node->mValue->WriteState(w.Cursor(), w.Left()));
  // From here on 163 bytes follow, kParticleEffectTrailerSize: seven vectors (84), a matrix (36),
  // eight flags, four floats and two ints (24) and the last vector (12), less the one flag counted
  // with them.
  w.Vec(mPosition);
  w.Vec(mAngles);
  w.Matrix(mRotation);
  w.Vec(mBounds.max);
  w.Vec(mBounds.min);
  w.Flag(mActive);
  w.Flag(mFrozen);
  w.Flag(mFinished);
  w.Float(mAge);
  w.Float(mLifetime);
  w.Float(mSpeedVariation);
  w.Vec(mDirection);
  w.Vec(mSpinAngles);
  w.Vec(mSpinBirth);
  w.Vec(mSpinDeath);
  w.Flag(mExpired);
  w.Flag(mSpawned);
  w.Float(mOrderScale);
  w.Int(mOrderBias);
  w.Flag(mSuspended);
  w.Int(mDetailLevel);
  w.Flag(mAutoRelease);
  return w.Failed() ? -1 : w.Used();
}

// Works in two stages. The descriptor and both slot counts are checked first, with the layer still
// unchanged; after Init the layer is filled in place, so a later failure leaves it half restored.
// ParticleEffect::ReadState therefore calls this on layers of a temporary effect.
int ParticleLayer::ReadState(const uint8_t* buffer, int size) {
  StateReader r(buffer, size);
  eng::BoundingBox bounds;
  bounds.max = r.Vec();
  bounds.min = r.Vec();
  ParticleEffectDesc desc;
  ReadDescriptor(r, desc);
  if (r.Failed()) {
    ReportRefused(r.Reason());
    return -1;
  }

  // The counts must be those the descriptor gives the layer: the program wrote them so.
  ParticleEffectDesc safe = desc;
  // The expected counts come from a corrected copy, while Init below gets the descriptor as
  // stored. A layer has either particles or children: 50 slots with a child emitter mean 0
  // particles and 50 child slots.
  safe.MakeSafe();
  const int wantParticles = safe.mHasChildEmitter ? 0 : safe.mMaxParticles;
  const int wantChildren = safe.mHasChildEmitter ? safe.mMaxParticles : 0;
  const float credit = r.Float();
  const int particles = r.Count(kParticleMaxSlots, kParticleRecordSize, "a layer holds more particle slots than the image");
  if (!r.Failed() && particles != wantParticles) r.Fail("a layer's particle slot count does not match its descriptor");
  // The slots cannot be copied before Init has prepared the layer, so their place is remembered
  // and the reader moves on to the child count.
  const int particleOffset = r.Used();
  r.Skip(particles * kParticleRecordSize);
  const int children = r.Count(kParticleMaxSlots, 1, "a layer holds more child slots than the image");
  if (!r.Failed() && children != wantChildren) r.Fail("a layer's child slot count does not match its descriptor");
  if (r.Failed()) {
    ReportRefused(r.Reason());
    return -1;
  }

  // Must come before the bounds, credit and slots are set. The copy below relies on mParticles
  // having the checked number of slots afterwards.
  Init(desc);
  mBounds = bounds;
  mCredit = credit;
  if (particles > 0)
    std::memcpy(mParticles.GetData(), buffer + particleOffset, static_cast<size_t>(particles) * kParticleRecordSize);

  // A layer of an effect at depth 0 makes children of depth 1, which is allowed. A layer inside
  // such a child arrives at 2 and is refused as soon as a slot is marked as filled; empty slots
  // pass.
  const int depth = mOwner != nullptr ? mOwner->GetDepth() + 1 : 1;
  ParticleManager* manager = ParticleManager::Get();
  for (int i = 0; i < children && !r.Failed(); ++i) {
    if (!r.Flag()) continue;  // Init left every child slot empty
    if (depth > kMaxChildDepth) {
      r.Fail("a child effect is nested deeper than effects nest");
      break;
    }
    ParticleEffect* child = new ParticleEffect();
    // Set before the child reads its image, because its ReadState hands this depth on to the
    // temporary effect it loads into.
    child->mDepth = depth;
    mChildren[i] = child;
    r.Advance(child->ReadState(r.Cursor(), r.Left()), "a child effect's image is refused");
    // The detail level stored with the child gives way to the manager's present one.
    if (manager != nullptr) child->SetDetailLevel(manager->GetDetailLevel());
  }

  mStopped = r.Flag();
  mFrozen = r.Flag();
  mActive = r.Flag();
  mNotStarted = r.Flag();
  mOutOfViewTime = r.Float();
  mAge = r.Float();
  mRestartCountdown = r.Float();
  mRenderedCount = r.Int();
  mPosition = r.Vec();
  mAngles = r.Vec();
  mRotation = r.Matrix();
  if (r.Failed()) {
    ReportRefused(r.Reason());
    return -1;
  }

  // The live list is not stored: it is every slot holding a particle in flight, so that the
  // restored particles are drawn again from the first frame after loading.
  mLiveCount = 0;
  // mLive holds pointers into mParticles, which would mean nothing in an image. The bound on
  // mLive.GetSize() keeps the list from being overrun.
  for (int i = 0; i < mParticles.GetSize() && mLiveCount < mLive.GetSize(); ++i) {
    Particle& p = mParticles[i];
    if (p.mAlive && !p.mExpired) mLive[mLiveCount++] = &p;
  }
  return r.Used();
}

int ParticleEffect::ReadState(const uint8_t* buffer, int size) {
  mDormant = false;
  // The image is read into an effect of its own first, so a refused image leaves this one as
  // it was; the layers move over once the whole image has been read.
  ParticleEffect loaded;
  // The layers count their depth from their owner, so the temporary effect needs the real depth
  // before any layer is read, or the nesting limit would start again at every level.
  loaded.mDepth = mDepth;
  StateReader r(buffer, size);
  // Each layer takes at least its two boxes, its counts and its trailer.
  const int layers = r.Count(1 << 20, 24 + 8 + kParticleLayerTrailerSize, "the layer count exceeds the image");
  for (int i = 0; i < layers && !r.Failed(); ++i) {
    ParticleLayer* layer = loaded.AddLayer();
    r.Advance(layer->ReadState(r.Cursor(), r.Left()), "a layer's image is refused");
  }
  loaded.mPosition = r.Vec();
  loaded.mAngles = r.Vec();
  loaded.mRotation = r.Matrix();
  loaded.mBounds.max = r.Vec();
  loaded.mBounds.min = r.Vec();
  loaded.mActive = r.Flag();
  loaded.mFrozen = r.Flag();
  loaded.mFinished = r.Flag();
  loaded.mAge = r.Float();
  loaded.mLifetime = r.Float();
  loaded.mSpeedVariation = r.Float();
  loaded.mDirection = r.Vec();
  loaded.mSpinAngles = r.Vec();
  loaded.mSpinBirth = r.Vec();
  loaded.mSpinDeath = r.Vec();
  loaded.mExpired = r.Flag();
  loaded.mSpawned = r.Flag();
  loaded.mOrderScale = r.Float();
  loaded.mOrderBias = r.Int();
  loaded.mSuspended = r.Flag();
  loaded.mDetailLevel = r.Int();
  loaded.mAutoRelease = r.Flag();
  // The last point at which the image can be refused; the existing layers are deleted only after
  // it.
  if (r.Failed()) {
    ReportRefused(r.Reason());
    return -1;
  }

  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) delete node->mValue;
  mLayers.RemoveAll();
  for (auto* node = loaded.mLayers.GetHead(); node != nullptr; node = node->GetNext()) {
    // The layers are moved by pointer, so their live lists still point at the right slots. The
    // owner has to change, since `loaded` ends with this call.
    node->mValue->SetOwner(this);
    mLayers.AddTail(node->mValue);
  }
  // Empties the temporary's list before its destructor runs, so that the moved layers belong to
  // this effect alone.
  loaded.mLayers.RemoveAll();
  mLayerCount = loaded.mLayerCount;
  loaded.mLayerCount = 0;

  mPosition = loaded.mPosition;
  mAngles = loaded.mAngles;
  mRotation = loaded.mRotation;
  mBounds = loaded.mBounds;
  mActive = loaded.mActive;
  mFrozen = loaded.mFrozen;
  mFinished = loaded.mFinished;
  mAge = loaded.mAge;
  mLifetime = loaded.mLifetime;
  mSpeedVariation = loaded.mSpeedVariation;
  mDirection = loaded.mDirection;
  mSpinAngles = loaded.mSpinAngles;
  mSpinBirth = loaded.mSpinBirth;
  mSpinDeath = loaded.mSpinDeath;
  mExpired = loaded.mExpired;
  mSpawned = loaded.mSpawned;
  mOrderScale = loaded.mOrderScale;
  mOrderBias = loaded.mOrderBias;
  mSuspended = loaded.mSuspended;
  mDetailLevel = loaded.mDetailLevel;
  mAutoRelease = loaded.mAutoRelease;

  // Runs after the members are copied because it compares with the restored mDetailLevel: at level
  // 1, layers of detail 0 and 1 are shown, and a layer of detail 2 just gets its render order
  // updated.
  for (auto* node = mLayers.GetHead(); node != nullptr; node = node->GetNext()) {
    ParticleLayer* layer = node->mValue;
    if (layer->GetDescriptor().mDetail <= mDetailLevel) layer->Show();
    else layer->UpdateRenderOrder();
  }
  return r.Used();
}

// The random state must fit behind the image: an image of 5000 bytes needs a capacity of at least
// 5016, otherwise the result is -1.
int ParticleEffectState::SaveState(uint8_t* buffer, int capacity) {
  const int used = mEffect.WriteState(buffer, capacity);
  if (used < 0 || capacity - used < kParticleRandomStateSize) return -1;
  uint32_t state[4];
  mEffect.GetRandom().GetState(state);
  for (int k = 0; k < 4; ++k) BLPutLE32(buffer + used + 4 * k, state[k]);
  return used + kParticleRandomStateSize;
}

// Tells the two block forms apart by what remains after the image: 0 or 16 bytes. Any other
// remainder returns false, but by then the effect has already taken the image over.
bool ParticleEffectState::LoadState(const uint8_t* buffer, int size) {
  const int used = mEffect.ReadState(buffer, size);
  if (used < 0) return false;
  // An image of an older game ends with the effect: its numbers go on from where they are.
  if (used == size) return true;
  if (size - used != kParticleRandomStateSize) {
    ReportRefused("the block holds bytes after the image");
    return false;
  }
  uint32_t state[4];
  for (int k = 0; k < 4; ++k) state[k] = BLGetLE32(buffer + used + 4 * k);
  mEffect.GetRandom().SetState(state);
  return true;
}

// True does not promise an effect: without a manager or template the result is true with `effect`
// null, so callers have to test both.
bool ReadParticleEffectInto(BLArchive& archive, const char* name, ParticleEffect*& effect) {
  ParticleManager* manager = ParticleManager::Get();
  effect = manager != nullptr ? manager->CreateEffect(name) : nullptr;
  std::unique_ptr<ParticleEffect> scratch;
  if (effect == nullptr) scratch = std::make_unique<ParticleEffect>();
  ParticleEffectState state(effect != nullptr ? *effect : *scratch);
  archive.ReadParticleEffect(state);
  if (archive.HasFailed()) {
    // A non-null effect came from the manager, so `manager` cannot be null here. The pointer is
    // cleared so that the caller does not keep a released effect.
    if (effect != nullptr) manager->ReleaseEffect(effect);
    effect = nullptr;
    return false;
  }
  return true;
}
