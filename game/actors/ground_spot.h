// Ground spots: small textured quads lying on the ground that the scene keeps in its lists and
// its mesh batcher draws, one batch per texture, with the effect "dirtspot": pools of blood under
// injured persons (EBloodSpot), burned patches where objects burned out (EDirtSpot) and
// footprints and tyre marks (TrackMark). Each spot writes its own six vertices every frame it is
// seen, follows the ground under it and fades out; the scene updates every spot once per frame
// and deletes the ones whose update reports their end.
//
// What a spot reads of the world (the game clock, the editor, the ground heights, the main view,
// the renderer and the objects it lies under) goes through GroundSpotWorld, so that the spots
// work the same in the game, in the editor and in tests.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/scene/mesh_batcher.h"

class BLArchive;
class EGenericObject;

// What a spot needs to know of the object it belongs to.
struct GroundSpotOwner {
  eng::Vec3 position;
  // False once the object's model has been taken out of the world.
  bool inWorld = true;
  // A person that is injured (state 1 or more), bleeding and of injury kind 1, 2 or 3.
  bool bleeding = false;
  // A vehicle that exploded, or another object that burned out.
  bool wrecked = false;
};

// The world as the ground spots see it. The default reads the scene (its grid, its mesh batcher,
// its persons), the game session and the editor; it sees every sphere and has no deferred
// renderer. The application installs one that asks its main render context and renderer; tests
// install their own.
class GroundSpotWorld {
 public:
  virtual ~GroundSpotWorld() = default;
  // A game is running (its clock is the game time).
  virtual bool IsGameRunning() const;
  virtual float GetGameTime() const;
  virtual bool EditorExists() const;
  // One simulation tick in seconds: 1 / zq_tickspersecond (0.1 when the variable is missing).
  virtual float GetTickLength() const;
  virtual float GetTerrainHeight(float x, float y);
  // The terrain or the highest floor at or below the position, whichever is higher.
  virtual float GetGroundHeight(const eng::Vec3& position);
  virtual eng::Vec3 GetTerrainNormal(float x, float y);
  // Whether the sphere lies at least partly inside the main render context's view frustum.
  virtual bool IsSphereVisible(const eng::Vec3& centre, float radius) const;
  // Whether the application runs its deferred renderer node; when it does, `width` and `height`
  // get the screen size in pixels and `renderScale` the scale of its picture.
  virtual bool GetDeferredRenderer(int& width, int& height, float& renderScale) const;
  // The person of the actor identifier; false when there is none.
  virtual bool FindPerson(int32_t id, GroundSpotOwner& owner);
  // The state of a game object.
  virtual void DescribeObject(EGenericObject& object, GroundSpotOwner& owner);
  // The identifier of an object's actor.
  virtual int32_t GetActorId(const EGenericObject& object) const;
  // The renderer the spots register with (the scene's mesh batcher; null without a scene).
  virtual MeshBatcher* GetBatcher();
};
// Null installs the default.
void SetGroundSpotWorld(GroundSpotWorld* world);
GroundSpotWorld& GetGroundSpotWorld();

// The tangent of a surface normal: the longer of n × (0, 0, 1) and n × (0, 1, 0), normalised.
eng::Vec3 GroundSpotTangent(const eng::Vec3& normal);

// The interface the ground-spot renderer draws through. The first ten operations are the spot's
// slots in their order; the mesh batcher's questions are answered from them. Its own virtual
// operations are all inline or pure, so that the scene, which updates and deletes spots through
// this interface, needs no code of the spots' library.
class EGroundSpot : public MeshBatchItem {
 public:
  static constexpr const char* kEffectName = "dirtspot";
  static constexpr int32_t kRenderOrder = 128;
  static constexpr int kVertexCount = 6;
  static constexpr int32_t kDeferredRenderMask = 0x10000000;

  EGroundSpot() = default;
  EGroundSpot(const EGroundSpot&) = delete;
  EGroundSpot& operator=(const EGroundSpot&) = delete;
  // Unregisters from the ground-spot renderer.
  ~EGroundSpot() override { UnregisterFromRenderer(); }

  // Writes the spot's vertices (room for GetVertexCount of them) and answers how many it wrote;
  // `primitiveCount` gets the triangles.
  virtual int FillVertices(uint8_t* vertices, int& primitiveCount) = 0;
  bool IsVisible() override = 0;
  virtual void GetVertexFormat(eng::VertexDescriptor& descriptor) const = 0;
  int32_t GetRenderOrder() const override { return kRenderOrder; }
  int32_t GetSortKey() const override = 0;
  // 0x10000000 while the application runs its deferred renderer node, else 1.
  virtual int32_t GetRenderMask() const { return RunsDeferredRenderer() ? kDeferredRenderMask : 1; }
  // Extra effect parameters, or null.
  virtual const char* GetShaderParameters() const = 0;
  virtual int GetVertexCount() const { return kVertexCount; }
  virtual bool SerializeTo(BLArchive& archive) = 0;
  virtual bool SerializeFrom(BLArchive& archive) = 0;

  // Once per frame from the scene: false when the spot has ended (the scene deletes it).
  virtual bool Update() = 0;

  // The texture the spot is registered under with the renderer (empty: not registered).
  const BLString& GetRegisteredTexture() const { return mRegisteredTexture; }

  // MeshBatchItem, answered from the slots.
  int WriteVertices(uint8_t* destination, int room, void* reference, int32_t dataValue, int& primitiveCount) final {
    (void)reference;
    (void)dataValue;
    primitiveCount = 0;
    return room < GetVertexCount() ? 0 : FillVertices(destination, primitiveCount);
  }
  void GetVertexDescriptor(eng::VertexDescriptor& descriptor) const final { GetVertexFormat(descriptor); }
  bool OnBatchUpdated() final { return true; }
  const char* GetTechniqueParameters() const final { return GetShaderParameters(); }
  int GetVertexCount(void* reference) const final {
    (void)reference;
    return GetVertexCount();
  }

 protected:
  // Registers with the scene's ground-spot renderer under the effect "dirtspot" and the texture
  // (loaded from "base:Textures/" and the name); a spot registered already moves to the texture.
  void RegisterWithRenderer(const BLString& texture);
  void UnregisterFromRenderer();
  static bool RunsDeferredRenderer();
  // The time step of an update: the running game's clock against `clock` (which moves to it),
  // or one tick without a running game (added to `clock`).
  static float StepClock(float& clock);

 private:
  BLString mRegisteredTexture;
};

// The 48-byte vertex of blood spots and track marks: position, colour (blue, green, red, alpha),
// texture coordinates, normal, tangent.
struct GroundSpotVertex {
  float x, y, z;
  uint8_t b, g, r, a;
  float u, v;
  float nx, ny, nz;
  float tx, ty, tz;
};
static_assert(sizeof(GroundSpotVertex) == 48, "ground spot vertices are 48 bytes");

// The 48-byte vertex of dirt spots: position, texture coordinates, normal, tangent, colour.
struct DirtSpotVertex {
  float x, y, z;
  float u, v;
  float nx, ny, nz;
  float tx, ty, tz;
  uint8_t b, g, r, a;
};
static_assert(sizeof(DirtSpotVertex) == 48, "dirt spot vertices are 48 bytes");

// A pool of blood under an injured person: spreads while the person stays on it, stays for its
// lifetime after the person has gone and then fades away.
class EBloodSpot final : public EGroundSpot {
 public:
  enum State : int32_t { kSpreading = 0, kSpread = 1, kWaiting = 2, kFading = 3 };
  // The owner holds the spot while it stands within this distance.
  static constexpr float kOwnerRadius = 5.0f;
  static constexpr float kGrowthPerSecond = 5.0f;
  static constexpr float kFadePerSecond = 0.1f;
  // A spot lies on a floor when the ground there is this much off the terrain.
  static constexpr float kFloorDifference = 5.0f;
  static constexpr float kLift = 0.4f;

  // The defaults; one of three textures drawn at random; registers with the renderer.
  EBloodSpot();

  // Turns both axes by a random whole angle, spreads to 2.5 × size (at once with
  // `startSpread`), remembers the owner (may be null) and starts the clock at the game time.
  void Init(EGenericObject* owner, float x, float y, float z, float w, float size, float lifetime, bool startSpread);

  int FillVertices(uint8_t* vertices, int& primitiveCount) override;
  bool IsVisible() override;
  void GetVertexFormat(eng::VertexDescriptor& descriptor) const override;
  int32_t GetSortKey() const override { return -2; }
  const char* GetShaderParameters() const override { return nullptr; }
  // Lifetime, sizes, opacity, clocks, state, position, axes, owner and shown flag (not the
  // texture). Reading refuses values that are not finite or out of range and fails the archive.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  bool Update() override;

  float mLifetime = 60.0f;
  float mMaxSize = 48.0f;
  float mSize = 2.0f;
  float mAlpha = 0.0f;
  float mClock = 0.0f;
  float mWaitStart = 0.0f;
  int32_t mState = kSpreading;
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mAxisA{0.0f, 1.0f, 0.0f, 1.0f};
  eng::Vec4 mAxisB{1.0f, 0.0f, 0.0f, 1.0f};
  int32_t mOwnerId = -1;
  bool mShown = true;
  BLString mTexture;
};

// The burned patch where an object burned out: opaque for its duration, then fading at 0.1 per
// second. In the editor it follows its owner while the owner stays wrecked.
class EDirtSpot final : public EGroundSpot {
 public:
  enum State : int32_t { kWaitingState = 0, kFadingState = 1 };
  static constexpr float kFadePerSecond = 0.1f;
  static constexpr float kFloorDifference = 5.0f;
  static constexpr float kLift = 2.0f;

  // The defaults; one of three textures drawn at random.
  EDirtSpot();

  // Places the spot (owner may be null), registers it with the renderer and starts its clock at
  // the game time. The eighth value is not used.
  void Init(EGenericObject* owner, float x, float y, float z, float w, float size, float duration, float unused = 0.0f);

  int FillVertices(uint8_t* vertices, int& primitiveCount) override;
  bool IsVisible() override;
  void GetVertexFormat(eng::VertexDescriptor& descriptor) const override;
  int32_t GetSortKey() const override { return -1; }
  // "gScreenResolution=W,H;" with the screen divided by the render scale; empty without the
  // deferred renderer.
  const char* GetShaderParameters() const override;
  // Duration, size, opacity, clocks, state, position, orientation, texture. Reading refuses
  // values that are not finite, an unknown state and a texture name that leaves its device.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  bool Update() override;

  float mDuration = 60.0f;
  float mStartTime = 0.0f;
  float mTime = 0.0f;
  float mOpacity = 1.0f;
  float mSize = 0.0f;
  int32_t mState = kWaitingState;
  EGenericObject* mOwner = nullptr;
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mOrientation;
  BLString mTexture;

 private:
  mutable char mParameters[64] = {};
};

// A footprint or tyre mark between two points, following the ground and fading out over its
// duration.
class TrackMark final : public EGroundSpot {
 public:
  static constexpr float kLift = 4.0f;
  static constexpr float kVisibleRadius = 250.0f;

  TrackMark() = default;

  // Lays the mark: stores the values, starts at the game time and registers with the renderer.
  void Init(const eng::Vec4& start, const eng::Vec4& end, float halfWidth, const BLString& texture, bool secondHalf,
            float duration);

  int FillVertices(uint8_t* vertices, int& primitiveCount) override;
  bool IsVisible() override;
  void GetVertexFormat(eng::VertexDescriptor& descriptor) const override;
  int32_t GetSortKey() const override { return -3; }
  const char* GetShaderParameters() const override { return nullptr; }
  // Duration, time, start time and texture, then the end points, the half-width and the half
  // flag. Reading refuses values that are not finite and a texture name that leaves its device,
  // and registers the mark with the renderer.
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  bool Update() override;

  // The opacity at the mark's current time: 255 when laid, 0 after its duration.
  uint8_t ComputeAlpha() const;

  float mDuration = 1.0f;
  float mTime = 0.0f;
  float mStartTime = 0.0f;
  float mHalfWidth = 0.0f;
  eng::Vec4 mStart{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mEnd{0.0f, 0.0f, 0.0f, 1.0f};
  BLString mTexture;
  bool mSecondHalf = false;
  uint8_t mAlpha = 255;
};
