/*
 * Draws and ages three kinds of ground mark (blood, burn and track), each as a single textured
 * quad laid over the terrain or a floor. A mark registers with the scene's mesh batcher under its
 * texture name, Update moves its clock and fade on and answers false once it is finished, and
 * FillVertices builds the quad from the current state. Time, terrain, visibility and owner data
 * come through one replaceable world object, which falls back to fixed answers where there is no
 * scene. Blood spots register when constructed; the other two register in Init or on loading,
 * because their texture can change there. Loading reads into locals and checks them before it
 * touches a member, so a rejected record leaves the mark as it was.
 */
#include "game/actors/ground_spot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "baselib/archive.h"
#include "baselib/cvar.h"
#include "baselib/pathcheck.h"
#include "baselib/rand15.h"
#include "game/objects/generic_object.h"
#include "game/objects/generic_object_markers.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

// ---- the world ----

bool GroundSpotWorld::IsGameRunning() const { return GetSceneGameSession().Exists(); }

float GroundSpotWorld::GetGameTime() const { return GetSceneGameSession().GetGameTime(); }

bool GroundSpotWorld::EditorExists() const { return GetSceneEditor().Exists(); }

// Seconds per tick from the console variable: a rate of 20 gives 0.05. Without the manager or the
// variable, or with a rate that is not positive, it answers 0.1, so nothing divides by zero and
// clocks still advance.
float GroundSpotWorld::GetTickLength() const {
  const BLCVarManager* manager = BLCVarManager::Peek();
  const BLCVar* ticks = manager != nullptr ? manager->Find("zq_tickspersecond") : nullptr;
  const float rate = ticks != nullptr ? ticks->GetFloat() : 0.0f;
  return rate > 0.0f ? 1.0f / rate : 0.1f;
}

// Without a scene the answer is kOutsideHeight, so callers need no check of their own.
float GroundSpotWorld::GetTerrainHeight(float x, float y) {
  EScene* scene = EScene::Get();
  return scene != nullptr ? scene->mGrid.GetTerrainHeight(x, y) : SceneGrid::kOutsideHeight;
}

float GroundSpotWorld::GetGroundHeight(const eng::Vec3& position) {
  EScene* scene = EScene::Get();
  return scene != nullptr ? scene->mGrid.GetGroundHeight(position) : SceneGrid::kOutsideHeight;
}

// Without a scene the ground counts as level, which still gives GroundSpotTangent a usable normal.
eng::Vec3 GroundSpotWorld::GetTerrainNormal(float x, float y) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return {0.0f, 0.0f, 1.0f};
  const float* n = scene->mGrid.GetTerrainNormal(x, y);
  return {n[0], n[1], n[2]};
}

// This default culls nothing; the IsVisible methods pass their bounds here, so a replacement world
// can.
bool GroundSpotWorld::IsSphereVisible(const eng::Vec3& centre, float radius) const {
  (void)centre;
  (void)radius;
  return true;
}

// Answers false and leaves the three outputs untouched, so callers must initialise them first, as
// RunsDeferredRenderer and GetShaderParameters do.
bool GroundSpotWorld::GetDeferredRenderer(int& width, int& height, float& renderScale) const {
  (void)width;
  (void)height;
  (void)renderScale;
  return false;
}

// On failure owner is left unfilled and must not be read. The cast also turns a missing person
// into null, so one test covers both an unknown id and an object of another type.
bool GroundSpotWorld::FindPerson(int32_t id, GroundSpotOwner& owner) {
  EScene* scene = EScene::Get();
  auto* person = scene != nullptr ? dynamic_cast<EGenericObject*>(scene->FindPerson(id)) : nullptr;
  if (person == nullptr) return false;
  DescribeObject(*person, owner);
  return true;
}

void GroundSpotWorld::DescribeObject(EGenericObject& object, GroundSpotOwner& owner) {
  owner.position = object.mPosition;
  owner.inWorld = true;
  // Persons have no injuries until the person model brings them: none bleeds.
  owner.bleeding = false;
  owner.wrecked = object.IsWrecked();
}

int32_t GroundSpotWorld::GetActorId(const EGenericObject& object) const { return object.GetId(); }

// The scene keeps ownership of the batcher, so the pointer is fetched anew for each use and not
// stored.
MeshBatcher* GroundSpotWorld::GetBatcher() {
  EScene* scene = EScene::Get();
  return scene != nullptr ? scene->mMeshBatcher.get() : nullptr;
}

namespace {

GroundSpotWorld gDefaultSpotWorld;
// Never null: SetGroundSpotWorld puts the default back when it is given null. A replacement is not
// owned and must outlive its use here.
GroundSpotWorld* gSpotWorld = &gDefaultSpotWorld;

using eng::Finite;

// An opacity of 0 to 1 as a byte (truncated); values outside are clamped.
uint8_t AlphaByte(float opacity) { return static_cast<uint8_t>(std::clamp(opacity, 0.0f, 1.0f) * 255.0f); }

// The texture name "<stem>0<n>.dds" with n drawn from 1 to 3.
BLString RandomTexture(const char* stem) {
  char name[64];
  std::snprintf(name, sizeof(name), "%s0%i.dds", stem, BLRand15() % 3 + 1);
  return BLString(name);
}

// A texture name from a savegame: not empty and staying on its device.
bool AcceptableTexture(const BLString& texture) { return !texture.IsEmpty() && BLPathStaysInDevice(texture.GetText()); }

void SetPosition(GroundSpotVertex& v, float x, float y, float z) {
  v.x = x;
  v.y = y;
  v.z = z;
}

// Normal and tangent of the terrain under (x, y).
void SetSurface(GroundSpotWorld& world, float x, float y, float& nx, float& ny, float& nz, float& tx, float& ty,
                float& tz) {
  const eng::Vec3 n = world.GetTerrainNormal(x, y);
  const eng::Vec3 t = GroundSpotTangent(n);
  nx = n.x;
  ny = n.y;
  nz = n.z;
  tx = t.x;
  ty = t.y;
  tz = t.z;
}

// Where a spot's corners lie: when the ground under its centre (the highest floor at or below it,
// or the terrain) is more than `difference` off the terrain, the spot lies flat on that floor,
// probed from 50 above the centre; otherwise each corner lies on the terrain under it.
class SpotFloor {
 public:
  // The choice is made once, at the centre, so the four corners of a quad agree: either all lie on
  // one flat floor or all follow the terrain. Deciding per corner could tear a spot apart at a
  // ledge.
  SpotFloor(GroundSpotWorld& world, const eng::Vec4& centre, float difference) {
    const float ground = world.GetGroundHeight({centre.x, centre.y, centre.z});
    // With a difference of 1, a floor at 14 over terrain at 10 is 4 off, so the spot lies flat; a
    // floor at 10.5 is ignored and the corners follow the terrain.
    mOnFloor = std::fabs(ground - world.GetTerrainHeight(centre.x, centre.y)) > difference;
    if (mOnFloor) mFloor = world.GetGroundHeight({centre.x, centre.y, centre.z + 50.0f});
  }
  float HeightAt(GroundSpotWorld& world, float x, float y) const {
    return mOnFloor ? mFloor : world.GetTerrainHeight(x, y);
  }

 private:
  bool mOnFloor = false;
  float mFloor = 0.0f;
};

// The 48-byte vertex of blood spots and track marks.
void DescribeSpotVertex(eng::VertexDescriptor& descriptor) {
  // Cleared first, so an attribute not set below keeps the descriptor's default and not what the
  // caller had in it.
  descriptor = eng::VertexDescriptor{};
  descriptor.stride = static_cast<int>(sizeof(GroundSpotVertex));
  descriptor.positionOffset = static_cast<int>(offsetof(GroundSpotVertex, x));
  descriptor.colorOffset = static_cast<int>(offsetof(GroundSpotVertex, b));
  descriptor.texCoordOffset = static_cast<int>(offsetof(GroundSpotVertex, u));
  descriptor.normalOffset = static_cast<int>(offsetof(GroundSpotVertex, nx));
}

// The quad's corners as two triangles: 0 1 2 and 3 2 1. Answers the vertex count.
template <class Vertex>
int WriteQuad(const Vertex (&quad)[4], uint8_t* vertices, int& primitiveCount) {
  // The caller's buffer must be aligned for Vertex and have room for six of them, which is 288
  // bytes for the 48-byte vertex.
  auto* out = reinterpret_cast<Vertex*>(vertices);
  // Both triangles share the edge between corners 1 and 2. Starting the second at corner 3 gives
  // it the same winding as the first, so both face the same way.
  static constexpr int kOrder[6] = {0, 1, 2, 3, 2, 1};
  for (int k = 0; k < 6; ++k) out[k] = quad[kOrder[k]];
  primitiveCount = 2;
  return 6;
}

}  // namespace

void SetGroundSpotWorld(GroundSpotWorld* world) { gSpotWorld = world != nullptr ? world : &gDefaultSpotWorld; }
GroundSpotWorld& GetGroundSpotWorld() { return *gSpotWorld; }

// Crosses the normal with the Z and Y axes and keeps the longer result, because a cross product
// vanishes when the normal is parallel to the axis. On level ground (0, 0, 1) the first is zero
// and the second gives (-1, 0, 0).
eng::Vec3 GroundSpotTangent(const eng::Vec3& n) {
  const eng::Vec3 t1 = n.Cross({0.0f, 0.0f, 1.0f});
  const eng::Vec3 t2 = n.Cross({0.0f, 1.0f, 0.0f});
  return (t1.LengthSquared() > t2.LengthSquared() ? t1 : t2).Normalized();
}

// ---- the interface ----

bool EGroundSpot::RunsDeferredRenderer() {
  int width = 0, height = 0;
  float scale = 1.0f;
  return GetGroundSpotWorld().GetDeferredRenderer(width, height, scale);
}

// Drops any earlier registration first, so a mark is listed under one texture at most. With no
// batcher or an empty name it stays unregistered, and mRegisteredTexture stays empty to say so.
void EGroundSpot::RegisterWithRenderer(const BLString& texture) {
  UnregisterFromRenderer();
  MeshBatcher* batcher = GetGroundSpotWorld().GetBatcher();
  if (batcher == nullptr || texture.IsEmpty()) return;
  MeshBatchEntry entry;
  entry.item = this;
  entry.textureName = texture;
  entry.effectName = kEffectName;
  batcher->Register(entry);
  mRegisteredTexture = texture;
}

void EGroundSpot::UnregisterFromRenderer() {
  if (mRegisteredTexture.IsEmpty()) return;
  // If the batcher is already gone, only the remembered name is cleared.
  if (MeshBatcher* batcher = GetGroundSpotWorld().GetBatcher()) {
    MeshBatchEntry entry;
    entry.item = this;
    // Uses the name remembered at registration and not the mark's current texture, which loading
    // may already have replaced; the entry then matches the one that was registered.
    entry.textureName = mRegisteredTexture;
    entry.effectName = kEffectName;
    batcher->Unregister(entry);
  }
  mRegisteredTexture = "";
}

// Moves the caller's clock and returns the step. In a running game the clock jumps to the game
// time, so a mark last updated at 12.0 gets a step of 0.5 at 12.5, however many ticks lie between;
// otherwise it advances by one tick length.
float EGroundSpot::StepClock(float& clock) {
  GroundSpotWorld& world = GetGroundSpotWorld();
  if (world.IsGameRunning()) {
    const float now = world.GetGameTime();
    const float dt = now - clock;
    clock = now;
    return dt;
  }
  const float dt = world.GetTickLength();
  clock += dt;
  return dt;
}

// ---- blood spots ----

EBloodSpot::EBloodSpot() : mTexture(RandomTexture("bloodspot")) { RegisterWithRenderer(mTexture); }

void EBloodSpot::Init(EGenericObject* owner, float x, float y, float z, float w, float size, float lifetime,
                      bool startSpread) {
  GroundSpotWorld& world = GetGroundSpotWorld();
  // A random whole-degree turn about the vertical. Both axes get the same turn, so the angle
  // between them is kept while spots with the same texture lie differently.
  const float angle = static_cast<float>(BLRand15() % 360) * (3.14159265358979f / 180.0f);
  const float c = std::cos(angle), s = std::sin(angle);
  auto turn = [c, s](eng::Vec4& axis) {
    // Both components are copied first, because axis.x is overwritten before axis.y is computed
    // from it.
    const float ax = axis.x, ay = axis.y;
    axis.x = c * ax - s * ay;
    axis.y = s * ax + c * ay;
  };
  turn(mAxisA);
  turn(mAxisB);
  // The final size is 2.5 times the one asked for: 2 grows to 5. It scales the axes outward from
  // the centre, so it measures a half side, not a whole one.
  mMaxSize = size * 2.5f;
  if (startSpread) mSize = mMaxSize;
  mLifetime = lifetime;
  mPosition = eng::Vec4{x, y, z, w};
  // The owner is kept by id and looked up at each update, so one that has left the scene is simply
  // not found and no pointer goes stale.
  if (owner != nullptr) mOwnerId = world.GetActorId(*owner);
  // Starts the clock at the present, so the first update does not count the game time that passed
  // before the spot existed.
  if (world.IsGameRunning()) mClock = world.GetGameTime();
}

// Runs the spot through spreading, spread, waiting and fading. An owner within kOwnerRadius holds
// it in the spread state; the lifetime starts to count only once the owner is away or gone.
bool EBloodSpot::Update() {
  GroundSpotWorld& world = GetGroundSpotWorld();
  GroundSpotOwner owner;
  const bool hasOwner = mOwnerId != -1 && world.FindPerson(mOwnerId, owner);

  // With an editor the spot follows its owner and ends when the owner is missing, out of the world
  // or no longer bleeding. As the position has just been copied, the distance below is 0, so a
  // spread spot goes on being held.
  if (world.EditorExists()) {
    if (!hasOwner || !owner.inWorld) return false;
    mPosition.x = owner.position.x;
    mPosition.y = owner.position.y;
    mPosition.z = owner.position.z;
    if (!owner.bleeding) return false;
  }

  bool ownerNear = false;
  if (hasOwner) {
    const float dx = owner.position.x - mPosition.x;
    const float dy = owner.position.y - mPosition.y;
    const float dz = owner.position.z - mPosition.z;
    ownerNear = std::sqrt(dx * dx + dy * dy + dz * dz) <= kOwnerRadius;
  }
  // Returns before the clock moves. The long step this leaves for the update after the owner
  // departs does no harm, because the spread state uses only the new clock value as the start of
  // the wait.
  if (mState == kSpread && ownerNear) return true;
  // Growth stops at the size reached when the owner moves off. The switch below then sees the
  // spread state, so the spot starts waiting in this same update; one that has no owner does so on
  // its first.
  if (mState == kSpreading && !ownerNear) mState = kSpread;

  float dt = 0.0f;
  if (world.IsGameRunning()) {
    const float now = world.GetGameTime();
    dt = now - mClock;
    // The game time can lie behind the stored clock: 100 stored against 40 now would give -60 and
    // shrink the spot. One tick is used instead, and the clock is then set to the game time.
    if (dt < 0.0f) dt = world.GetTickLength();
    mClock = now;
  } else {
    dt = world.GetTickLength();
    mClock += dt;
  }

  switch (mState) {
    case kSpreading: {
      bool grew = false;
      if (mSize < mMaxSize) {
        // The size is not clamped and may pass mMaxSize by part of a step, unlike the opacity,
        // which stops at 1.
        mSize += kGrowthPerSecond * dt;
        grew = true;
      }
      if (mAlpha < 1.0f) {
        mAlpha = std::min(mAlpha + kFadePerSecond * dt, 1.0f);
        grew = true;
      }
      // Spreading ends only in an update where both size and opacity had already reached their
      // limits.
      if (!grew) mState = kSpread;
      break;
    }
    case kSpread:
      mState = kWaiting;
      mWaitStart = mClock;
      break;
    case kWaiting:
      // Measured from the start of the wait, so the time spent spreading or held by the owner does
      // not shorten the lifetime.
      if (mClock - mWaitStart > mLifetime) mState = kFading;
      break;
    case kFading:
      // Tested before the subtraction, so a spot that reaches 0 stays for one more update and ends
      // in the next.
      if (mAlpha <= 0.0f) return false;
      mAlpha = std::max(mAlpha - kFadePerSecond * dt, 0.0f);
      break;
    default:
      break;
  }
  return true;
}

int EBloodSpot::FillVertices(uint8_t* vertices, int& primitiveCount) {
  GroundSpotWorld& world = GetGroundSpotWorld();
  // Only the horizontal parts of the axes are used; the corner heights come from the floor or
  // terrain below.
  const float ax = mSize * mAxisA.x, ay = mSize * mAxisA.y;
  const float bx = mSize * mAxisB.x, by = mSize * mAxisB.y;
  const float px = mPosition.x, py = mPosition.y;
  struct Corner {
    float x, y, u, v;
  };
  const Corner corners[4] = {{px - ax - bx, py - ay - by, 0.0f, 0.0f},
                             {px - ax + bx, py - ay + by, 1.0f, 0.0f},
                             {px + ax - bx, py + ay - by, 0.0f, 1.0f},
                             {px + ax + bx, py + ay + by, 1.0f, 1.0f}};

  const SpotFloor base(world, mPosition, kFloorDifference);

  GroundSpotVertex quad[4];
  const uint8_t alpha = AlphaByte(mAlpha);
  for (int k = 0; k < 4; ++k) {
    const Corner& c = corners[k];
    GroundSpotVertex& v = quad[k];
    // kLift keeps the quad off the surface it covers, as coinciding surfaces would flicker against
    // each other.
    SetPosition(v, c.x, c.y, base.HeightAt(world, c.x, c.y) + kLift);
    v.b = v.g = v.r = 255;
    v.a = alpha;
    v.u = c.u;
    v.v = c.v;
    SetSurface(world, c.x, c.y, v.nx, v.ny, v.nz, v.tx, v.ty, v.tz);
  }
  return WriteQuad(quad, vertices, primitiveCount);
}

bool EBloodSpot::IsVisible() {
  if (!mShown) return false;
  return GetGroundSpotWorld().IsSphereVisible({mPosition.x, mPosition.y, mPosition.z}, mSize);
}

void EBloodSpot::GetVertexFormat(eng::VertexDescriptor& descriptor) const { DescribeSpotVertex(descriptor); }

// The order of the writes is the record's format and must match SerializeFrom. The texture is not
// stored, so a loaded spot keeps the one its constructor drew and its registration with it; the w
// components are not stored either and come back as 1.
bool EBloodSpot::SerializeTo(BLArchive& archive) {
  archive.WriteFloat(mLifetime);
  archive.WriteFloat(mMaxSize);
  archive.WriteFloat(mSize);
  archive.WriteFloat(mAlpha);
  archive.WriteFloat(mClock);
  archive.WriteFloat(mWaitStart);
  archive.WriteInt32(mState);
  archive.WriteVec3({mPosition.x, mPosition.y, mPosition.z});
  archive.WriteVec3({mAxisA.x, mAxisA.y, mAxisA.z});
  archive.WriteVec3({mAxisB.x, mAxisB.y, mAxisB.z});
  archive.WriteInt32(mOwnerId);
  archive.WriteBool(mShown);
  return !archive.HasFailed();
}

bool EBloodSpot::SerializeFrom(BLArchive& archive) {
  float lifetime = 0, maxSize = 0, size = 0, alpha = 0, clock = 0, waitStart = 0;
  int32_t state = 0, ownerId = -1;
  eng::Vec3 position, axisA, axisB;
  bool shown = true;
  archive.ReadFloat(lifetime);
  archive.ReadFloat(maxSize);
  archive.ReadFloat(size);
  archive.ReadFloat(alpha);
  archive.ReadFloat(clock);
  archive.ReadFloat(waitStart);
  archive.ReadInt32(state);
  archive.ReadVec3(position);
  archive.ReadVec3(axisA);
  archive.ReadVec3(axisB);
  archive.ReadInt32(ownerId);
  archive.ReadBool(shown);
  if (archive.HasFailed()) return false;
  const bool finite = Finite(lifetime) && Finite(maxSize) && Finite(size) && Finite(alpha) && Finite(clock) &&
                      Finite(waitStart) && Finite(position) && Finite(axisA) && Finite(axisB);
  // The state must be one the switch in Update handles. The owner id needs no check, since an
  // unknown one is treated as no owner. SetFailed passes the rejection on to whoever reads the
  // archive next.
  if (!finite || state < kSpreading || state > kFading || size < 0.0f || maxSize < 0.0f) {
    archive.SetFailed();
    return false;
  }
  mLifetime = lifetime;
  mMaxSize = maxSize;
  mSize = size;
  mAlpha = alpha;
  mClock = clock;
  mWaitStart = waitStart;
  mState = state;
  mPosition = eng::Vec4{position.x, position.y, position.z, 1.0f};
  mAxisA = eng::Vec4{axisA.x, axisA.y, axisA.z, 1.0f};
  mAxisB = eng::Vec4{axisB.x, axisB.y, axisB.z, 1.0f};
  mOwnerId = ownerId;
  mShown = shown;
  return true;
}

// ---- dirt spots ----

EDirtSpot::EDirtSpot() : mTexture(RandomTexture("burned_spot")) {}

void EDirtSpot::Init(EGenericObject* owner, float x, float y, float z, float w, float size, float duration,
                     float unused) {
  (void)unused;
  GroundSpotWorld& world = GetGroundSpotWorld();
  // Not owned. Update follows this pointer while an editor exists, so the object must live as long
  // as the spot is updated there.
  mOwner = owner;
  mPosition = eng::Vec4{x, y, z, w};
  mSize = size;
  mDuration = duration;
  RegisterWithRenderer(mTexture);
  if (world.IsGameRunning()) mTime = world.GetGameTime();
  // Taken after the clock is set, so the age starts at 0 with or without a running game.
  mStartTime = mTime;
}

bool EDirtSpot::Update() {
  GroundSpotWorld& world = GetGroundSpotWorld();
  // With an editor and an owner the clock stands still: the spot follows the owner and lasts as
  // long as the owner is wrecked. Otherwise it waits for mDuration and then fades.
  if (world.EditorExists() && mOwner != nullptr) {
    GroundSpotOwner owner;
    world.DescribeObject(*mOwner, owner);
    if (!owner.inWorld) return false;
    mPosition.x = owner.position.x;
    mPosition.y = owner.position.y;
    mPosition.z = owner.position.z;
    return owner.wrecked;
  }
  const float dt = StepClock(mTime);
  if (mState == kWaitingState) {
    // With a start of 100 and a duration of 30, the update that reaches 130 only switches the
    // state and sets full opacity; fading begins with the next one.
    if (mTime - mStartTime >= mDuration) {
      mState = kFadingState;
      mOpacity = 1.0f;
    }
    return true;
  }
  if (mOpacity <= 0.0f) return false;
  mOpacity = std::max(mOpacity - kFadePerSecond * dt, 0.0f);
  return true;
}

int EDirtSpot::FillVertices(uint8_t* vertices, int& primitiveCount) {
  GroundSpotWorld& world = GetGroundSpotWorld();
  // The orientation turns the two half sides; their vertical parts are dropped when the corners
  // are formed.
  const eng::Vec3 a = mOrientation * eng::Vec3{0.0f, mSize, 0.0f};
  const eng::Vec3 b = mOrientation * eng::Vec3{mSize, 0.0f, 0.0f};
  const float px = mPosition.x, py = mPosition.y;
  const SpotFloor base(world, mPosition, kFloorDifference);
  struct Corner {
    float x, y, u, v;
  };
  const Corner corners[4] = {{px - a.x - b.x, py - a.y - b.y, 0.0f, 0.0f},
                             {px - a.x + b.x, py - a.y + b.y, 1.0f, 0.0f},
                             {px + a.x - b.x, py + a.y - b.y, 0.0f, 1.0f},
                             {px + a.x + b.x, py + a.y + b.y, 1.0f, 1.0f}};
  DirtSpotVertex quad[4];
  const uint8_t alpha = AlphaByte(mOpacity);
  for (int k = 0; k < 4; ++k) {
    const Corner& c = corners[k];
    // DirtSpotVertex is a separate type from the vertex of the other marks, so SetPosition cannot
    // fill it and GetVertexFormat describes it on its own.
    DirtSpotVertex& v = quad[k];
    v.x = c.x;
    v.y = c.y;
    v.z = base.HeightAt(world, c.x, c.y) + kLift;
    v.u = c.u;
    v.v = c.v;
    SetSurface(world, c.x, c.y, v.nx, v.ny, v.nz, v.tx, v.ty, v.tz);
    v.b = v.g = v.r = 255;
    v.a = alpha;
  }
  return WriteQuad(quad, vertices, primitiveCount);
}

bool EDirtSpot::IsVisible() {
  return GetGroundSpotWorld().IsSphereVisible({mPosition.x, mPosition.y, mPosition.z}, mSize);
}

void EDirtSpot::GetVertexFormat(eng::VertexDescriptor& descriptor) const {
  descriptor = eng::VertexDescriptor{};
  descriptor.stride = static_cast<int>(sizeof(DirtSpotVertex));
  descriptor.positionOffset = static_cast<int>(offsetof(DirtSpotVertex, x));
  descriptor.texCoordOffset = static_cast<int>(offsetof(DirtSpotVertex, u));
  descriptor.normalOffset = static_cast<int>(offsetof(DirtSpotVertex, nx));
  descriptor.colorOffset = static_cast<int>(offsetof(DirtSpotVertex, b));
}

// The text lives in the spot's own buffer, so the pointer is good only while the spot exists and
// the next call overwrites it. Without a deferred renderer it is an empty string.
const char* EDirtSpot::GetShaderParameters() const {
  int width = 0, height = 0;
  float scale = 1.0f;
  mParameters[0] = '\0';
  if (!GetGroundSpotWorld().GetDeferredRenderer(width, height, scale)) return mParameters;
  // A scale that is no positive number divides nothing.
  if (!(scale > 0.0f) || !std::isfinite(scale)) scale = 1.0f;
  // Gives the size actually rendered: 1920 by 1080 at a scale of 2 becomes
  // "gScreenResolution=960,540;".
  std::snprintf(mParameters, sizeof(mParameters), "gScreenResolution=%d,%d;",
                static_cast<int>(static_cast<float>(width) / scale), static_cast<int>(static_cast<float>(height) / scale));
  return mParameters;
}

// Unlike a blood spot, this record carries the texture name. The owner is not stored.
bool EDirtSpot::SerializeTo(BLArchive& archive) {
  archive.WriteFloat(mDuration);
  archive.WriteFloat(mSize);
  archive.WriteFloat(mOpacity);
  archive.WriteFloat(mTime);
  archive.WriteFloat(mStartTime);
  archive.WriteInt32(mState);
  archive.WriteVec4(mPosition);
  archive.WriteMat3(mOrientation);
  archive.WriteString(mTexture);
  return !archive.HasFailed();
}

bool EDirtSpot::SerializeFrom(BLArchive& archive) {
  float duration = 0, size = 0, opacity = 0, time = 0, startTime = 0;
  int32_t state = 0;
  eng::Vec4 position;
  eng::Mat3 orientation;
  BLString texture;
  archive.ReadFloat(duration);
  archive.ReadFloat(size);
  archive.ReadFloat(opacity);
  archive.ReadFloat(time);
  archive.ReadFloat(startTime);
  archive.ReadInt32(state);
  archive.ReadVec4(position);
  archive.ReadMat3(orientation);
  archive.ReadString(texture);
  if (archive.HasFailed()) return false;
  const bool finite = Finite(duration) && Finite(size) && Finite(opacity) && Finite(time) && Finite(startTime) &&
                      Finite(position) && Finite(orientation);
  // The opacity needs no range check, because AlphaByte clamps it when the quad is built.
  if (!finite || state < kWaitingState || state > kFadingState || size < 0.0f || !AcceptableTexture(texture)) {
    archive.SetFailed();
    return false;
  }
  mDuration = duration;
  mSize = size;
  mOpacity = opacity;
  mTime = time;
  mStartTime = startTime;
  mState = state;
  mPosition = position;
  mOrientation = orientation;
  mTexture = texture;
  // A loaded spot has no owner, so Update runs it by its clock even with an editor.
  mOwner = nullptr;
  // Must follow the assignment of mTexture; it also removes the registration under the former
  // name.
  RegisterWithRenderer(mTexture);
  return true;
}

// ---- track marks ----

void TrackMark::Init(const eng::Vec4& start, const eng::Vec4& end, float halfWidth, const BLString& texture,
                     bool secondHalf, float duration) {
  GroundSpotWorld& world = GetGroundSpotWorld();
  mStart = start;
  mEnd = end;
  mHalfWidth = halfWidth;
  mTexture = texture;
  mSecondHalf = secondHalf;
  mDuration = duration;
  mStartTime = world.IsGameRunning() ? world.GetGameTime() : 0.0f;
  // The clock starts at the start time, so the age is 0 and the mark begins at full strength if
  // its duration is positive.
  mTime = mStartTime;
  RegisterWithRenderer(mTexture);
}

uint8_t TrackMark::ComputeAlpha() const {
  // A mark without a duration has faded at once.
  if (!(mDuration > 0.0f)) return 0;
  // Fades in a straight line with age: 5 seconds into a duration of 20 leaves 0.75 of 255, which
  // is 191.25 and truncates to 191.
  const float left = (1.0f - (mTime - mStartTime) / mDuration) * 255.0f;
  // Clamped before the cast, since converting a float outside the byte's range is undefined; a
  // mark past its duration would otherwise give a negative number.
  return static_cast<uint8_t>(std::clamp(std::trunc(left), 0.0f, 255.0f));
}

bool TrackMark::Update() {
  // Looks at the alpha of the previous computation, so a mark that drops to 0 is kept for one more
  // update.
  if (mAlpha == 0) return false;
  // The step itself is not needed, because the alpha follows from the whole age and not from a
  // running subtraction.
  StepClock(mTime);
  // The mark fades whether it is drawn or not, so that one out of view ends too.
  mAlpha = ComputeAlpha();
  return true;
}

int TrackMark::FillVertices(uint8_t* vertices, int& primitiveCount) {
  GroundSpotWorld& world = GetGroundSpotWorld();
  // Coinciding end points have no direction: the sideways offset stays zero and the quad
  // degenerates to a line, with finite values.
  const eng::Vec3 d = eng::Vec3{mEnd.x - mStart.x, mEnd.y - mStart.y, 0.0f}.Normalized();
  // The horizontal perpendicular to the track: a mark running along X with a half width of 0.5
  // gets (0, -0.5, 0), and its sides lie that far to either side of the line.
  const eng::Vec3 q = d.Cross({0.0f, 0.0f, 1.0f}) * mHalfWidth;
  // Each mark covers one full texture length: v runs from 0 to 1 for a second half and from 0.5 to
  // 1.5 otherwise, so it can pass 1.
  const float s0 = mSecondHalf ? 0.0f : 0.5f;
  // Brings the alpha up to date with the clock, which Init or loading may have set since the last
  // update; the clock itself does not move here.
  mAlpha = ComputeAlpha();
  struct Corner {
    float x, y, z, u, v;
  };
  const Corner corners[4] = {{mStart.x - q.x, mStart.y - q.y, mStart.z, 0.0f, s0},
                             {mStart.x + q.x, mStart.y + q.y, mStart.z, 1.0f, s0},
                             {mEnd.x - q.x, mEnd.y - q.y, mEnd.z, 0.0f, s0 + 1.0f},
                             {mEnd.x + q.x, mEnd.y + q.y, mEnd.z, 1.0f, s0 + 1.0f}};
  GroundSpotVertex quad[4];
  for (int k = 0; k < 4; ++k) {
    const Corner& c = corners[k];
    GroundSpotVertex& v = quad[k];
    // Each corner looks for the ground from its own end's height, without SpotFloor, so the mark
    // can tilt and twist with a slope or lie on a floor above the terrain.
    SetPosition(v, c.x, c.y, world.GetGroundHeight({c.x, c.y, c.z}) + kLift);
    // Colour dims together with alpha, unlike the spots, whose colour stays white while only alpha
    // changes.
    v.b = v.g = v.r = v.a = mAlpha;
    v.u = c.u;
    v.v = c.v;
    SetSurface(world, c.x, c.y, v.nx, v.ny, v.nz, v.tx, v.ty, v.tz);
  }
  return WriteQuad(quad, vertices, primitiveCount);
}

bool TrackMark::IsVisible() {
  // The bounds are a fixed radius about the midpoint, whatever the length of the mark.
  const eng::Vec3 middle{(mStart.x + mEnd.x) * 0.5f, (mStart.y + mEnd.y) * 0.5f, (mStart.z + mEnd.z) * 0.5f};
  return GetGroundSpotWorld().IsSphereVisible(middle, kVisibleRadius);
}

void TrackMark::GetVertexFormat(eng::VertexDescriptor& descriptor) const { DescribeSpotVertex(descriptor); }

// The alpha is left out because loading derives it again from the three times written first.
bool TrackMark::SerializeTo(BLArchive& archive) {
  archive.WriteFloat(mDuration);
  archive.WriteFloat(mTime);
  archive.WriteFloat(mStartTime);
  archive.WriteString(mTexture);
  archive.WriteVec4(mStart);
  archive.WriteVec4(mEnd);
  archive.WriteFloat(mHalfWidth);
  archive.WriteBool(mSecondHalf);
  return !archive.HasFailed();
}

bool TrackMark::SerializeFrom(BLArchive& archive) {
  float duration = 0, time = 0, startTime = 0, halfWidth = 0;
  BLString texture;
  eng::Vec4 start, end;
  bool secondHalf = false;
  archive.ReadFloat(duration);
  archive.ReadFloat(time);
  archive.ReadFloat(startTime);
  archive.ReadString(texture);
  archive.ReadVec4(start);
  archive.ReadVec4(end);
  archive.ReadFloat(halfWidth);
  archive.ReadBool(secondHalf);
  if (archive.HasFailed()) return false;
  const bool finite = Finite(duration) && Finite(time) && Finite(startTime) && Finite(start) && Finite(end) &&
                      Finite(halfWidth);
  // A duration of zero or less is accepted: ComputeAlpha turns it into 0 and the next Update ends
  // the mark.
  if (!finite || !AcceptableTexture(texture)) {
    archive.SetFailed();
    return false;
  }
  mDuration = duration;
  mTime = time;
  mStartTime = startTime;
  mTexture = texture;
  mStart = start;
  mEnd = end;
  mHalfWidth = halfWidth;
  mSecondHalf = secondHalf;
  // Needs the three times set above. Without it Update would judge the mark by the alpha it had
  // before loading.
  mAlpha = ComputeAlpha();
  RegisterWithRenderer(mTexture);
  return true;
}
