// ParticleLayer: one emitter of a running effect. It keeps a copy of its descriptor, a fixed
// number of particle slots (or, for a child-emitter layer, of child effects that fly like
// particles), and the render object and light the application made for it. Its effect calls
// Update once per frame: the layer emits at its birth rate, ages and moves its particles, lets
// them bounce off the scene, drives its light and hands the live particles to its renderer.
//
// All slots are allocated by Init and reused; an update allocates nothing except child effects
// the first time a slot is used.
#pragma once

#include <cstdint>

#include "baselib/array.h"
#include "engine/math.h"
#include "particles/effect_desc.h"

class ParticleEffect;
class ParticleLight;
class ParticleRenderObject;

// One particle slot (144 bytes, the layout of its stored form).
struct Particle {
  uint8_t mAlive;            // the slot holds an emitted particle
  uint8_t mExpired;          // its life is over; it is no longer drawn
  uint8_t mReserved0[2];
  eng::Vec4 mPosition;       // world position
  uint8_t mDistortCopy;      // the descriptor's distort flag at birth
  uint8_t mReserved1[3];
  eng::Vec4 mDistortion;     // current stretch vector
  float mSpinBirth;          // radians per second
  float mSpinDeath;
  float mAngle;              // sprite angle
  eng::Vec4 mDistortionComplement;
  float mSize;
  uint8_t mColor[4];         // r, g, b, a
  float mAge;
  float mSizeOffsetBirth;
  float mSizeOffsetDeath;
  float mSpeedVariation;     // extra speed, scaled by the life fraction
  float mLifetime;
  eng::Vec4 mDirection;      // direction x speed is the velocity
  int32_t mFrame;            // animation frame
  int32_t mFrames;           // frame span of the once-over-life animation
  uint8_t mFlipU;
  uint8_t mFlipV;
  uint8_t mReserved2[2];
  float mUA, mUB, mVA, mVB;  // texture rectangle of the frame
  float mFrameTimer;         // seconds until the next frame; negative when not animated

  Particle();
};
static_assert(sizeof(Particle) == 144, "a particle slot is stored as 144 bytes");

class ParticleLayer {
 public:
  ParticleLayer();
  ~ParticleLayer();
  ParticleLayer(const ParticleLayer&) = delete;
  ParticleLayer& operator=(const ParticleLayer&) = delete;

  // (Re)builds the layer from a descriptor: slots, render object, light; the layer starts on
  // its next update.
  void Init(const ParticleEffectDesc& desc);
  // One frame; true when the layer is stopped.
  bool Update();

  // Moves the layer: its box shifts with it, live particles stay where they are, idle child
  // effects and the light follow.
  void SetPosition(const eng::Vec3& position);
  // Turns the layer; child-emitter layers turn every child effect with it.
  void SetRotation(const eng::Mat3& rotation);
  // Turns the layer alone (child effects keep their orientation).
  void SetOrientation(const eng::Vec3& angles, const eng::Mat3& rotation);

  // Ends the layer (and the layers of its child effects): it vanishes at its next update.
  void Stop();
  // Stops emission; live particles go on until they expire, then the layer stops.
  void Freeze();
  // Clears the frozen flag of the layer and of its child effects' layers.
  void Unfreeze();
  // Starts the layer afresh (pre-filled with full init).
  void Restart();
  // Puts every slot back to unused (child-emitter layers make their child effects here).
  void ResetParticles();
  // Marks every slot unused; child effects are hidden and wait.
  void ClearParticles();
  // Gives one slot a new particle (left not alive).
  void SpawnParticle(Particle& particle);
  // Sets a child effect up as a new particle at the emitter (left waiting).
  void SpawnChildEffect(ParticleEffect& child);
  // Switches the light by the share of live particles and moves it to the layer.
  void UpdateLight();

  // The descriptor, copied out for callers that change a running layer.
  void CopyDescriptor(ParticleEffectDesc& target) const { target = mDesc; }
  // Takes a changed descriptor (texture, technique, render order follow).
  void ApplyParameters(const ParticleEffectDesc& desc);
  const ParticleEffectDesc& GetDescriptor() const { return mDesc; }

  // Visibility: Show sets the render mask of the layer's category and shows the child
  // effects; Hide clears the mask and the rendered count and hides the child effects.
  void Show();
  void Hide();
  // Sets the render mask by category and the render order from the priority.
  void UpdateRenderOrder();
  // True when the layer's box may be seen in the main view.
  bool IsVisible() const;
  // Drops dead entries from the live list, bounds the live particles and hands them to the
  // render object.
  void FillVertices();

  // True for a layer drawn by the deferred renderer (lighting type 2 with the renderer
  // present), false for haze and plain layers.
  bool IsLit() const;
  // The render mask the layer's category has while shown.
  uint32_t GetCategoryMask() const;

  bool IsStopped() const { return mStopped; }
  bool IsFrozen() const { return mFrozen; }
  bool IsActive() const { return mActive; }
  void SetActive(bool active) { mActive = active; }
  bool IsStarted() const { return !mNotStarted; }
  bool WasShownThisFrame() const { return mShownThisFrame; }
  bool IsChildEmitter() const { return mDesc.mHasChildEmitter; }
  int GetRenderedCount() const { return mRenderedCount; }
  uint32_t GetRenderMask() const { return mRenderMask; }
  int GetOrderKey() const { return mOrderKey; }
  float GetCredit() const { return mCredit; }
  float GetAge() const { return mAge; }
  float GetRestartCountdown() const { return mRestartCountdown; }
  float GetOutOfViewTime() const { return mOutOfViewTime; }
  // Whether the last update found the layer out of view past its stay-alive time and left it
  // waiting, simulating nothing, in a way that later updates out of view cannot change: a
  // continuous layer (a one-shot layer out of view still counts down to its end or restart).
  bool IsDormantOutOfView() const { return mDormantOutOfView; }

  // Particle slots (empty for child-emitter layers) and the live list handed to the renderer.
  int GetSlotCount() const { return mParticles.GetSize(); }
  Particle& GetParticle(int index) { return mParticles[index]; }
  const Particle& GetParticle(int index) const { return mParticles[index]; }
  int GetLiveCount() const { return mLiveCount; }
  Particle* const* GetLiveList() const { return mLive.GetData(); }
  // Child slots (empty for particle layers); an entry is null until used.
  int GetChildSlotCount() const { return mChildren.GetSize(); }
  ParticleEffect* GetChild(int index) const { return mChildren[index]; }

  const eng::BoundingBox& GetBounds() const { return mBounds; }
  const eng::Vec3& GetPosition() const { return mPosition; }
  const eng::Vec3& GetAngles() const { return mAngles; }
  const eng::Mat3& GetRotation() const { return mRotation; }
  ParticleEffect* GetOwner() const { return mOwner; }
  void SetOwner(ParticleEffect* owner) { mOwner = owner; }
  ParticleLight* GetLight() const { return mLight; }
  ParticleRenderObject* GetRenderObject() const { return mRenderObject; }

  // Saved state, the layer's byte image (particles/particle_snapshot.cpp). WriteState answers
  // the bytes written, or -1 when they would not fit `capacity`; ReadState answers the bytes
  // read, or -1 when it refuses the image.
  int WriteState(uint8_t* buffer, int capacity) const;
  int ReadState(const uint8_t* buffer, int size);

 private:
  // A layer inside a child effect never makes child effects of its own: children nest one
  // level deep, which also keeps a file that names itself as its child from recursing.
  bool CanMakeChildren() const;
  // A new child effect for a slot, placed at the layer and ordered after it; null when the
  // layer cannot make one.
  ParticleEffect* MakeChild();
  void SetChildOrder(ParticleEffect& child) const;
  void DestroyChildren();
  // The spawn offset of the descriptor's shape.
  eng::Vec3 SpawnOffset() const;
  // A new emission direction (unit length).
  eng::Vec3 SpawnDirection() const;
  void UpdateFrameUV(Particle& particle) const;
  void ResetFrameTimer(Particle& particle) const;
  void UpdateParticle(Particle& particle, float dt);
  void UpdateChildSlot(int index, float dt);
  // Reflects a direction at a hit between the two points; true when something was hit.
  bool Bounce(const eng::Vec3& from, const eng::Vec3& to, eng::Vec3& direction) const;
  void PreFill(int count);
  void FreeExpiredSlots();
  // Removes the entries whose particle expired or was freed from the live list (swap-removal).
  void DropDeadLiveEntries();
  void ResetBox();
  void SetupLight();

  eng::BoundingBox mBounds;
  ParticleEffectDesc mDesc;
  float mCredit = 0.0f;
  BLArray<Particle> mParticles;
  BLArray<ParticleEffect*> mChildren;
  BLArray<Particle*> mLive;
  int mLiveCount = 0;
  bool mStopped = false;
  bool mFrozen = false;
  bool mActive = true;
  bool mNotStarted = true;
  bool mShownThisFrame = false;
  bool mDormantOutOfView = false;
  float mOutOfViewTime = 0.0f;
  float mAge = 0.0f;
  float mRestartCountdown = 0.0f;
  int mRenderedCount = 0;
  uint32_t mRenderMask = 0;
  int mOrderKey = 0;
  ParticleRenderObject* mRenderObject = nullptr;
  ParticleLight* mLight = nullptr;
  eng::Vec3 mPosition;
  eng::Vec3 mAngles;
  eng::Mat3 mRotation;
  ParticleEffect* mOwner = nullptr;
};

// The never-placed mark of a layer's position.
inline constexpr float kParticleLayerUnplaced = 1e30f;
