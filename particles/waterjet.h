// WaterJetRenderer: the stream of water from a hose nozzle or a water cannon. A ballistic arc
// runs from the nozzle towards the aimed point in steps of 50 units, stops at the first
// obstacle, and is drawn as a fan of eight translucent ribbons, with a "splash" effect where
// the water lands and "waterjet01" effects along the stream. The owner (the person or vehicle
// with the nozzle) sets nozzle, target, rotation and elevation each frame its nozzle works,
// switches the jet on and calls Update; it reads back the object the water hit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

class ParticleEffect;

// One vertex of the stream mesh (36 bytes): position, colour (red, green, blue, alpha), texture
// coordinates and a normal that is declared for the technique but not written.
struct WaterJetVertex {
  float x, y, z;
  uint8_t color[4];
  float u, v;
  float nx, ny, nz;
};
static_assert(sizeof(WaterJetVertex) == 36, "the stream vertex is 36 bytes");

// What an obstacle test reports. `object` is the game object hit (null when the shape belongs
// to none); `parentId` is that object's parent identifier; `entityOwner` the game object the
// hit engine entity belongs to (null for none). The jet compares them with its owner only.
struct WaterJetHit {
  eng::Vec3 point;
  void* object = nullptr;
  int parentId = -1;
  void* entityOwner = nullptr;
};

// How the stream mesh is drawn: its texture, its technique with the parameter text
// "GlobalAmbientMultiplier=0;gScreenResolution=<width>,<height>;" (the deferred renderer's
// "DepthSpecBuffer" bound as the first pass's second texture), and its draw order.
inline constexpr const char* kWaterJetTexture = "base:Textures/wstream.tga";
inline constexpr const char* kWaterJetTechnique = "waterstream";
inline constexpr const char* kWaterJetDepthTarget = "DepthSpecBuffer";
inline constexpr int kWaterJetDrawOrder = 65536;
std::string WaterJetTechniqueParams(int screenWidth, int screenHeight);

// The drawn stream: a plain triangle list the jet refills whenever it changes.
class WaterJetMesh {
 public:
  virtual ~WaterJetMesh() = default;
  virtual void Upload(const WaterJetVertex* vertices, int vertexCount, int primitiveCount) = 0;
  // All ones shows the mesh in every render context, 0 hides it.
  virtual void SetVisibleBitmask(uint32_t mask) = 0;
};

// What the jet needs from the game around it.
class WaterJetEnvironment {
 public:
  virtual ~WaterJetEnvironment() = default;
  // The game clock in seconds.
  virtual float GetGameTime() = 0;
  // The nearest hit of the segment against the collision shapes of objects, houses, vehicles,
  // persons and open houses; false when nothing is in the way.
  virtual bool FindNearestIntersection(const eng::Vec3& from, const eng::Vec3& to, WaterJetHit& hit) = 0;
  // A debug line of the arc (drawn while s_debug is on).
  virtual void DrawDebugLine(const eng::Vec3& /*from*/, const eng::Vec3& /*to*/) {}
  // The stream mesh, made on the first draw; null without a renderer.
  virtual WaterJetMesh* CreateMesh() { return nullptr; }
};

class WaterJetRenderer {
 public:
  static constexpr int kMaxPoints = 100;
  static constexpr float kStepLength = 50.0f;
  static constexpr int kVerticesPerPoint = 48;

  // `owner` is the game object carrying the nozzle and `ownerId` its identifier: the obstacle
  // test ignores the owner. Without an environment the clock stands at 0 and nothing is hit.
  WaterJetRenderer(void* owner, int ownerId, WaterJetEnvironment* environment);
  // Gives every effect back to the particle manager and frees the mesh.
  ~WaterJetRenderer();
  WaterJetRenderer(const WaterJetRenderer&) = delete;
  WaterJetRenderer& operator=(const WaterJetRenderer&) = delete;

  // On shows the mesh and restarts the growth of the stream; off hides it and stops every
  // effect.
  void SetActive(bool on);
  bool IsActive() const { return mActive; }
  void SetStart(const eng::Vec3& nozzle);
  void SetTarget(const eng::Vec3& target);
  // Elevation of the nozzle in degrees.
  void SetElevation(float degrees);
  // The nozzle's rotation: its y axis gives the side direction of the ribbons.
  void SetRotation(const eng::Mat3& rotation) { mRotation = rotation; }
  void SetCollisionTest(bool on) { mCollisionTest = on; }
  // Radius of the ribbons at the nozzle and its growth along the whole stream.
  void SetRadius(float base, float growth) {
    mBaseRadius = base;
    mRadiusGrowth = growth;
  }
  float GetBaseRadius() const { return mBaseRadius; }
  float GetRadiusGrowth() const { return mRadiusGrowth; }

  // --- Vehicle monitors ---
  // The no-target flag the monitors keep on the jet (set while the jet is not counted as hitting
  // its target); a change marks the jet changed.
  void SetNoTarget(bool on) {
    if (on == mNoTarget) return;
    mNoTarget = on;
    mChanged = true;
  }
  bool IsNoTarget() const { return mNoTarget; }

  // The visible flag (on at first): while it is off the jet keeps working but its mesh is
  // hidden. A change marks the jet changed.
  void SetVisible(bool on);
  bool IsVisible() const { return mVisible; }
  // The stream's shader time ("gTime"), advanced once per frame by whoever shows the jet.
  void AdvanceShaderTime(float frameTime) { mShaderTime += frameTime; }
  float GetShaderTime() const { return mShaderTime; }

  // One frame of a working nozzle: recomputes arc, effects and mesh while the stream grows or
  // after a change, then draws.
  void Update();
  void Draw();

  // Results of the last update.
  void* GetHitObject() const { return mHitObject; }
  bool IsTargetOutOfReach() const { return mTargetOutOfReach; }
  int GetPointCount() const { return mPointCount; }
  const eng::Vec4& GetPoint(int index) const { return mPoints[static_cast<size_t>(index)]; }
  bool IsChanged() const { return mChanged; }

  ParticleEffect* GetSplashEffect() const { return mSplash; }
  int GetStreamEffectCount() const { return static_cast<int>(mStreams.size()); }
  ParticleEffect* GetStreamEffect(int index) const { return mStreams[static_cast<size_t>(index)]; }
  // The vertices of the last draw and its primitive count.
  const std::vector<WaterJetVertex>& GetVertices() const { return mVertices; }
  int GetPrimitiveCount() const { return mPrimitiveCount; }
  WaterJetMesh* GetMesh() const { return mMesh.get(); }

 private:
  float Now() const;
  void StopStreams(size_t from);
  // The hit is the owner's own (or no object at all) and does not stop the stream.
  bool IsOwnHit(const WaterJetHit& hit) const;
  void FillVertices();

  std::vector<eng::Vec4> mPoints;
  int mPointCount = 0;
  eng::Vec4 mStart{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mTarget{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mRotation;
  ParticleEffect* mSplash = nullptr;
  std::vector<ParticleEffect*> mStreams;
  void* mOwner;
  int mOwnerId;
  WaterJetEnvironment* mEnvironment;
  float mElevation = 0.1f;
  bool mActive = false;
  float mActivationTime = 0.0f;
  bool mChanged = true;
  bool mCollisionTest = true;
  void* mHitObject = nullptr;
  bool mTargetOutOfReach = false;
  float mBaseRadius = 0.0f;
  float mRadiusGrowth = 200.0f;
  std::vector<WaterJetVertex> mVertices;
  int mPrimitiveCount = 0;
  bool mNoTarget = false;
  std::unique_ptr<WaterJetMesh> mMesh;
  bool mVisible = true;
  float mShaderTime = 0.0f;
};
