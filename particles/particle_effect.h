// ParticleEffect: one running instance of an effect template, an ordered list of layers (one
// per descriptor) sharing a position, an orientation, a detail level and control flags. The
// manager creates and owns the effects that game code uses (ParticleManager::CreateEffect);
// a child-emitter layer owns the child effects that fly as its particles.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "baselib/list.h"
#include "baselib/random.h"
#include "engine/math.h"
#include "particles/particle_effect_id.h"

class ParticleEffectTemplate;
class ParticleLayer;

class ParticleEffect {
 public:
  ParticleEffect();
  // Drops the network identifier's registration and destroys every layer.
  ~ParticleEffect();
  ParticleEffect(const ParticleEffect&) = delete;
  ParticleEffect& operator=(const ParticleEffect&) = delete;

  // Builds one layer per descriptor of the template (the old layers go).
  void BuildFromTemplate(const ParticleEffectTemplate& effectTemplate);
  // Re-initialises the existing layers from the template, adding or dropping layers (from the
  // front) to match its descriptor count.
  void RebuildFromTemplate(const ParticleEffectTemplate& effectTemplate);
  // Appends a layer at the effect's position, owned by the effect.
  ParticleLayer* AddLayer();
  void RemoveLayer(ParticleLayer* layer);
  // The layer at the index, or null.
  ParticleLayer* GetLayer(int index) const;
  int GetLayerCount() const { return mLayerCount; }
  const BLList<ParticleLayer*>& GetLayers() const { return mLayers; }

  // Moves every layer (already emitted particles stay where they are).
  void SetPosition(const eng::Vec3& position);
  const eng::Vec3& GetPosition() const { return mPosition; }
  // Euler angles in degrees; turns every layer but not the child effects.
  void SetOrientation(const eng::Vec3& angles);
  const eng::Vec3& GetOrientation() const { return mAngles; }
  // Turns every layer and, through child-emitter layers, every child effect.
  void SetRotationMatrix(const eng::Mat3& rotation);
  const eng::Mat3& GetRotationMatrix() const { return mRotation; }

  // An active effect's layers take part in view culling.
  void SetActive(bool active);
  bool IsActive() const { return mActive; }
  // Shows the layers within the detail level, or hides every layer (lights stay as they are).
  void SetVisible(bool visible);
  void Stop();
  void Freeze();
  void Unfreeze();
  void Restart();
  void Reset();
  // One frame: updates the layers within the detail level and the effect's box. An effect of
  // the manager (depth 0) draws its random numbers from its own generator meanwhile; a child
  // effect draws from the one of the effect it flies in.
  void Update();
  // The effect's own random numbers: seeded by the manager when it makes the effect, kept in
  // the effect's saved state (ParticleEffectState).
  BLRandom& GetRandom() { return mRandom; }
  const BLRandom& GetRandom() const { return mRandom; }
  // True once no layer can emit any more (see the finished test in the .cpp).
  bool IsFinished() const;
  bool HasFinishedFlag() const { return mFinished; }
  bool IsFrozen() const { return mFrozen; }

  void SetDetailLevel(int level);
  int GetDetailLevel() const { return mDetailLevel; }
  // The particles the layers drew in their last update (child effects included).
  int GetRenderedCount() const;
  // The particles of the layers still alive (emitted and not yet expired).
  int CountLiveParticles() const;
  // Switches the layers' dynamic lights on or off (the next update sets them by the particles).
  void SetLightsVisible(bool visible);

  // Multiplayer identifier: registered with the manager so that peers' events find the effect.
  void SetNetworkId(int id);
  bool HasNetworkId() const { return mNetworkId > 0; }
  int GetNetworkId() const { return mNetworkId; }
  // The identifier the manager gave the effect when it made it (none for a child effect or one
  // made outside the manager); what holds an effect beyond a frame keeps this, not the address.
  ParticleEffectId GetId() const { return mId; }

  const eng::BoundingBox& GetBounds() const { return mBounds; }
  // Saved state, the effect's byte image (particles/particle_snapshot.cpp). WriteState answers
  // the bytes written, or -1 when they would not fit `capacity`; ReadState rebuilds the layers
  // from an image and answers the bytes read, or -1 (the effect unchanged) when it refuses it.
  int WriteState(uint8_t* buffer, int capacity) const;
  int ReadState(const uint8_t* buffer, int size);

  const BLString& GetName() const { return mName; }
  bool IsSoft() const { return mSoft; }
  int GetDepth() const { return mDepth; }

  bool IsSuspended() const { return mSuspended; }
  void SetSuspended(bool suspended) { mSuspended = suspended; }
  bool GetAutoRelease() const { return mAutoRelease; }
  void SetAutoRelease(bool autoRelease) { mAutoRelease = autoRelease; }
  float GetOrderScale() const { return mOrderScale; }
  int GetOrderBias() const { return mOrderBias; }
  // Camera-facing sprites use this rotation instead of the main camera's (null: the camera).
  void SetViewRotationOverride(const eng::Mat3* rotation) { mViewRotationOverride = rotation; }
  const eng::Mat3* GetViewRotationOverride() const { return mViewRotationOverride; }

  // While the effect flies as a child particle.
  float GetChildAge() const { return mAge; }
  float GetChildLifetime() const { return mLifetime; }
  bool IsChildExpired() const { return mExpired; }
  bool IsChildSpawned() const { return mSpawned; }
  const eng::Vec3& GetChildDirection() const { return mDirection; }

 private:
  friend class ParticleLayer;
  friend class ParticleManager;

  // What the manager's frame reads of every effect, an effect that waits out of view included,
  // first and together: with thousands of fires out of view that read is most of the frame's
  // walk, and here it is one cache line per effect.
  bool mSuspended = false;
  bool mFinished = false;
  bool mAutoRelease = false;
  // Every layer within the detail level waited out of view at the last update (their state no
  // longer changes while they stay out of view): the effect is not walked again until its box
  // comes into view, it moves (mDormantAt, where it stood), something is changed through the
  // effect, or kDormantWalk frames passed (mDormantFrames).
  static constexpr int kDormantWalk = 8;
  bool mDormant = false;
  int mDormantFrames = 0;
  eng::Vec3 mPosition;
  eng::Vec3 mDormantAt;
  eng::BoundingBox mBounds;
  BLList<ParticleLayer*> mLayers;
  int mLayerCount = 0;
  eng::Vec3 mAngles;
  eng::Mat3 mRotation;
  bool mActive = true;
  bool mFrozen = false;
  // The child-particle state, used while a child-emitter layer owns the effect.
  float mAge = 0.0f;
  float mLifetime = 0.0f;
  float mSpeedVariation = 0.0f;
  eng::Vec3 mDirection;
  eng::Vec3 mSpinAngles;
  eng::Vec3 mSpinBirth;
  eng::Vec3 mSpinDeath;
  bool mExpired = false;
  bool mSpawned = true;
  float mOrderScale = 100.0f;
  int mOrderBias = 0;
  int mDetailLevel = 1;
  BLString mName;
  int mNetworkId = -1;
  ParticleEffectId mId;
  const eng::Mat3* mViewRotationOverride = nullptr;
  bool mSoft = false;
  // 0 for an effect of the manager, 1 for a child effect of one of its layers.
  int mDepth = 0;
  BLRandom mRandom;
};
