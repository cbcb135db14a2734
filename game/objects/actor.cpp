/*
 * Implements what the scene's actors have in common: identity and name, the bounding box and the
 * distances derived from it, the sync state, and three ways to store or send an actor. MarkChanged
 * and MarkChangedOnce move an idle actor into the scene's sync queue, and OnDeltaSent takes it out
 * again; InitSyncState has to choose the starting state before that. WriteDelta compares the flags
 * with mNetShadow, the values last sent, and ReadDelta applies the result on the receiving side.
 * The readers collect a record in local variables and store it only once all of it has been read.
 * The scene grid, the box drawer and the serial counter are shared by all actors.
 */
#include "game/objects/actor.h"

#include <cmath>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/mapstream.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"
#include "net/net_string_table.h"

namespace {

struct KindName {
  uint32_t kind;
  const char* name;
};

constexpr KindName kKindNames[] = {
    {AK_UNKNOWN, "Unknown actor type"},    {AK_OBJECT, "Object"},
    {AK_HOUSE, "House"},                   {AK_VEHICLE, "Vehicle"},
    {AK_PERSON, "Person"},                 {AK_LIQUID, "Liquid"},
    {AK_VIRTUAL_OBJECT, "Virtual object"}, {AK_FIRE_OBJECT, "Fire object"},
    {AK_PATH, "Path"},                     {AK_FORCE_FIELD, "Force field"},
    {AK_FORCE_VOLUME, "Force volume"},     {AK_TRIGGER, "Trigger"},
    {AK_STREET, "Street"},                 {AK_OPEN_HOUSE, "Open house"},
    {AK_SPAWN_POINT, "Spawn"},             {AK_DETAIL_POLYGON, "Detailpoly"},
    {AK_WAITING_POINT, "Waitpoint"},       {AK_AMBIENT_POLYGON, "Ambientpoly"},
    {AK_BRIDGE_INSTALL_POINT, "Brigdeinstall"}, {AK_STOPPING_POINT, "Stoppingpoint"},
    {AK_DECAL, "Decal"},                   {AK_START_ENTRY_POINT, "StartEntrypoint"},
};

// The archive version from which the archive form carries mExtraValue and mSyncAge.
constexpr int32_t kArchiveExtraFieldsVersion = 260;

// Not owned here, and null while there is no grid, which the destructor allows for.
SceneGrid* gSceneGrid = nullptr;

ActorBoxDrawer gDefaultBoxDrawer;
// Starts at the default drawer and returns to it when null is set, so GetActorBoxDrawer can hand
// out a reference without a test.
ActorBoxDrawer* gBoxDrawer = &gDefaultBoxDrawer;

// A name that names something: not empty and not "Unnamed" (any case).
bool HasRealName(const BLWString& name) { return !name.IsEmpty() && !(name == u"Unnamed"); }

// Case matters here. A text shorter than the prefix stops at its terminating zero, which differs
// from the prefix character, so nothing beyond it is read.
bool StartsWith(const BLWString& text, const char16_t* prefix) {
  const char16_t* chars = text.GetText();
  for (int k = 0; prefix[k] != 0; ++k) {
    if (chars[k] != prefix[k]) return false;
  }
  return true;
}

EScene* Scene() { return EScene::Get(); }

}  // namespace

const char* GetActorKindName(uint32_t kind) {
  // Searched rather than indexed, because kinds are bit values and not consecutive numbers.
  for (const KindName& entry : kKindNames) {
    if (entry.kind == kind) return entry.name;
  }
  return "Unknown actor type";
}

void SetActorBoxDrawer(ActorBoxDrawer* drawer) { gBoxDrawer = drawer != nullptr ? drawer : &gDefaultBoxDrawer; }
ActorBoxDrawer& GetActorBoxDrawer() { return *gBoxDrawer; }

void Actor::SetSceneGrid(SceneGrid* grid) { gSceneGrid = grid; }
SceneGrid* Actor::GetSceneGrid() { return gSceneGrid; }

namespace {
// The serial of the next actor made; actors are made on the main thread only.
uint64_t gNextActorSerial = 1;
}  // namespace

// A read may replace the id later, while the serial is drawn once from the counter. The starting
// name "Unnamed" counts as no name in InitSyncState.
Actor::Actor(uint32_t kind, int32_t id)
    : mName(u"Unnamed"), mKind(kind), mID(id), mSerial(gNextActorSerial++) {}

// A first grid value of -1 marks an actor the grid does not list.
Actor::~Actor() {
  // An actor deleted while the grid still lists it would leave a dangling pointer in its cells.
  if (gSceneGrid != nullptr && mGridRect[0] != -1) gSceneGrid->RemoveObject(this, true);
}

namespace {

// Whether the narrow copy is the name's conversion (each character through the code page, a
// surrogate pair as one '?'), read without making the conversion. The code page keeps ASCII as it
// is, so those characters (nearly every name's) are compared without a call each.
bool NarrowCopyMatches(const BLWString& wide, const BLString& narrow) {
  const char16_t* p = wide.GetText();
  const char* q = narrow.GetText();
  for (; *p != 0; ++p, ++q) {
    if (*p < 0x80) {
      if (*q != static_cast<char>(*p)) return false;
      continue;
    }
    char c = '?';
    // Looking at p[1] stays inside the text, since *p is not the terminator. The extra step here
    // and the loop's own step pass both halves of the pair against one narrow character.
    if (*p >= 0xD800 && *p <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      ++p;
    } else {
      c = BLWideToAnsi(*p);
    }
    // If the narrow copy is shorter, its terminator differs from c and the loop ends before q
    // passes it. A character that converts to 0 counts as a mismatch, so the name is converted
    // again.
    if (c == 0 || *q != c) return false;
  }
  // Characters left over in the narrow copy mean a difference: "Car" does not match "Cart".
  return *q == 0;
}

}  // namespace

// The reference is to the cached copy, which a later call may rewrite after the name has changed;
// a caller that needs the old text must copy it.
const BLString& Actor::GetName() const {
  // The name may be set directly, so the copy is checked against it; it is made again only when
  // the name changed since (a pass over the names of a scene allocates nothing).
  if (!NarrowCopyMatches(mName, mNameNarrow)) mNameNarrow = mName.ToNarrow();
  return mNameNarrow;
}

// ---------------------------------------------------------------------------------------------
// Box and geometry

void Actor::ExtendBox(float x, float y, float z) {
  // The first point sets both corners, so the zeros of an empty box never become part of it.
  if (mBoxEmpty) {
    mBoxMin = mBoxMax = eng::Vec3{x, y, z};
    mBoxEmpty = false;
    return;
  }
  float* lo[3] = {&mBoxMin.x, &mBoxMin.y, &mBoxMin.z};
  float* hi[3] = {&mBoxMax.x, &mBoxMax.y, &mBoxMax.z};
  const float p[3] = {x, y, z};
  for (int k = 0; k < 3; ++k) {
    // One branch per axis is enough, because a value below the minimum cannot also exceed the
    // maximum. A box from 2 to 5 becomes -1 to 5 with -1, and stays as it is with 3.
    if (*lo[k] > p[k]) {
      *lo[k] = p[k];
    } else if (p[k] > *hi[k]) {
      *hi[k] = p[k];
    }
  }
}

// A cleared box has its centre at the origin and radius 0, so only mBoxEmpty tells it from a real
// point there.
void Actor::ClearBox() {
  mBoxMin = mBoxMax = eng::Vec3{};
  mBoxEmpty = true;
}

eng::Vec4 Actor::GetCenter() const {
  return eng::Vec4{(mBoxMin.x + mBoxMax.x) * 0.5f, (mBoxMin.y + mBoxMax.y) * 0.5f, (mBoxMin.z + mBoxMax.z) * 0.5f, 1.0f};
}

// Half the box's diagonal, the radius of the sphere around the centre that encloses the box.
float Actor::GetRadius() const { return (mBoxMax - mBoxMin).Length() * 0.5f; }

// The same in the ground plane: a box 6 by 8 gives sqrt(9 + 16) = 5, whatever its height.
float Actor::GetRadius2D() const {
  const float hx = (mBoxMax.x - mBoxMin.x) * 0.5f;
  const float hy = (mBoxMax.y - mBoxMin.y) * 0.5f;
  return std::sqrt(hx * hx + hy * hy);
}

// The gap between the two enclosing circles, negative when they overlap: centres 10 apart with
// radii 5 and 3 give 2, centres 6 apart give -2.
float Actor::GetEdgeDistance2D(const Actor& other) const {
  const eng::Vec4 a = GetCenter();
  const eng::Vec4 b = other.GetCenter();
  return std::hypot(b.x - a.x, b.y - a.y) - GetRadius2D() - other.GetRadius2D();
}

float Actor::GetEdgeDistance2DToXY(float x, float y) const {
  const eng::Vec4 c = GetCenter();
  return std::hypot(x - c.x, y - c.y) - GetRadius2D();
}

// Gives the point towards the other actor at which the two enclosing circles would touch. With
// radii 2 and 1 and the other actor level along x, that is 3 from this centre. Without another
// actor it is the centre itself, and direction is left unwritten.
eng::Vec4 Actor::GetApproachPoint(eng::Vec4& out, const Actor* other, int actionType, eng::Vec4* direction) const {
  (void)actionType;
  (void)direction;
  const eng::Vec4 centre = GetCenter();
  out = centre;
  if (other == nullptr) return out;
  const eng::Vec4 target = other->GetCenter();
  eng::Vec3 d = eng::Vec3{target.x - centre.x, target.y - centre.y, target.z - centre.z}.Normalized();
  // Without a direction the offset would vanish; x is chosen so that the point still lies both
  // radii away.
  if (d.Length() < 0.01f) d.x = 1.0f;  // the centres coincide
  const float own = GetRadius2D();
  const float theirs = other->GetRadius2D();
  out.x += own * d.x;
  out.y += own * d.y;
  out.x += theirs * d.x;
  out.y += theirs * d.y;
  out.z = centre.z;
  return out;
}

void Actor::DrawBoundingBox(int c1, int c2, int c3) const {
  if (mBoxEmpty) return;
  // Packs an opaque colour: 255, 128, 0 gives 0xFFFF8000. Only the low eight bits of each part
  // count, so 256 acts as 0.
  const uint32_t argb = 0xFF000000u | (static_cast<uint32_t>(c1 & 0xFF) << 16) |
                        (static_cast<uint32_t>(c2 & 0xFF) << 8) | static_cast<uint32_t>(c3 & 0xFF);
  GetActorBoxDrawer().DrawBox(mBoxMin, mBoxMax, argb, 1.0f);
}

// An actor without a polygon contains no point.
bool Actor::AreaContains(float x, float y) const {
  const Polygon* polygon = GetPolygon();
  return polygon != nullptr && polygon->Contains(x, y);
}

void Actor::AreaContainsRow(float y, const std::vector<float>& xs, std::vector<uint8_t>& inside) const {
  // Matches the output to xs whatever it held before; each element is then overwritten.
  inside.resize(xs.size());
  for (size_t k = 0; k < xs.size(); ++k) inside[k] = AreaContains(xs[k], y) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Replication

void Actor::InitSyncState() {
  // Overwrites the state without touching the sync queue, so it belongs before the actor is
  // queued: once a queued state is lost, OnDeltaSent no longer removes the actor. Actors set to
  // NSS_ALWAYS or NSS_NONE are ignored by MarkChanged and so do not enter the queue through it.
  switch (mKind) {
    case AK_HOUSE:
    case AK_VEHICLE:
    case AK_PERSON:
    case AK_OPEN_HOUSE:
      mSyncState = NSS_ALWAYS;
      return;
    case AK_UNKNOWN:
    case AK_PATH:
    case AK_FORCE_FIELD:
    case AK_FORCE_VOLUME:
    case AK_TRIGGER:
    case AK_STREET:
    case AK_SPAWN_POINT:
    case AK_DETAIL_POLYGON:
    case AK_WAITING_POINT:
    case AK_AMBIENT_POLYGON:
    case AK_BRIDGE_INSTALL_POINT:
    case AK_STOPPING_POINT:
    case AK_DECAL:
      mSyncState = NSS_NONE;
      return;
    case AK_VIRTUAL_OBJECT:
      // The name decides, so it must be set before this runs: an actor still called "Unnamed" gets
      // NSS_NONE. Liquids below follow the same rule.
      mSyncState = StartsWith(mName, u"traffic") || HasRealName(mName) ? NSS_ALWAYS : NSS_NONE;
      return;
    case AK_LIQUID:
      mSyncState = HasRealName(mName) ? NSS_ALWAYS : NSS_NONE;
      return;
    case AK_FIRE_OBJECT:
      mSyncState = NSS_THRESHOLD_IDLE;
      return;
    default:
      break;
  }
  // Reached by AK_OBJECT and by kinds without a case above, such as AK_START_ENTRY_POINT.
  const SceneGameSession& session = GetSceneGameSession();
  const int sessionKind = session.GetSessionKind();
  if (session.Exists() && sessionKind != 1 && sessionKind != 4) {
    mSyncState = NSS_ALWAYS;
  } else if (mKind != AK_OBJECT) {
    mSyncState = NSS_NONE;
  } else {
    mSyncState = GetObjectSyncState();
  }
}

void Actor::MarkChanged() {
  // Kept because only an actor that was idle joins the queue below. One in NSS_THRESHOLD_QUEUED is
  // already listed, and merely becomes active.
  const uint32_t before = mSyncState;
  if (before == NSS_IDLE) {
    mSyncState = NSS_QUEUED;
  } else if (before == NSS_THRESHOLD_IDLE || before == NSS_THRESHOLD_QUEUED) {
    mSyncState = NSS_THRESHOLD_ACTIVE;
  } else {
    return;
  }
  if ((before == NSS_IDLE || before == NSS_THRESHOLD_IDLE) && Scene() != nullptr) Scene()->AddToSyncQueue(this);
}

// Differs from MarkChanged for threshold actors: they become queued rather than active, so the
// next delta sent returns them to idle.
void Actor::MarkChangedOnce() {
  if (mSyncState == NSS_IDLE) {
    mSyncState = NSS_QUEUED;
  } else if (mSyncState == NSS_THRESHOLD_IDLE) {
    mSyncState = NSS_THRESHOLD_QUEUED;
  } else {
    return;
  }
  if (Scene() != nullptr) Scene()->AddToSyncQueue(this);
}

void Actor::EndContinuousSync() {
  // Goes back to queued and not to idle, so the actor stays in the queue for one more delta with
  // its final state.
  if (mSyncState == NSS_THRESHOLD_ACTIVE) mSyncState = NSS_THRESHOLD_QUEUED;
}

// An actor in NSS_THRESHOLD_ACTIVE takes the last branch and stays queued, delta after delta,
// until EndContinuousSync.
void Actor::OnDeltaSent() {
  if (mSyncState == NSS_QUEUED) {
    mSyncState = NSS_IDLE;
  } else if (mSyncState == NSS_THRESHOLD_QUEUED) {
    mSyncState = NSS_THRESHOLD_IDLE;
  } else {
    return;
  }
  if (Scene() != nullptr) Scene()->RemoveFromSyncQueue(this);
}

void Actor::UpdatePlayerBoxBit(int player, const eng::Vec3& areaMin, const eng::Vec3& areaMax) {
  // Each player has one of 32 bits; a shift by a number outside 0 to 31 would be undefined.
  if (player < 0 || player >= 32) return;
  const uint32_t bit = 1u << player;
  // Cleared first, so an actor that has left the area loses its bit.
  mPlayerAreaBits &= ~bit;
  // The whole box must lie inside, edges included, and height is ignored: in an area from 0 to 10
  // a box from 8 to 10 counts, one from 8 to 11 does not.
  if (areaMin.x <= mBoxMin.x && mBoxMax.x <= areaMax.x && areaMin.y <= mBoxMin.y && mBoxMax.y <= areaMax.y)
    mPlayerAreaBits |= bit;
}

// ---------------------------------------------------------------------------------------------
// Map-stream record

bool Actor::WriteToStream(BLFile* file) {
  if (file == nullptr) return false;
  // The order is the one ReadFromStream expects. Writing stops at the first failure, which leaves
  // the fields before it in the file.
  return WriteStreamUInt32(file, RecordVersion::kActor) && WriteStreamUInt32(file, mKind) &&
         WriteStreamInt32(file, mID) && WriteStreamWString(file, mName) && WriteStreamVector(file, mBoxMin) &&
         WriteStreamVector(file, mBoxMax);
}

bool Actor::ReadFromStream(BLFile* file) {
  if (file == nullptr) return false;
  uint32_t version = 0;
  if (!ReadStreamUInt32(file, version)) {
    BLConsolePrintf("?Actor record is cut short");
    return false;
  }
  if (version > RecordVersion::kActor) {
    BLConsolePrintf("?Invalid actor version");
    return false;
  }
  // Everything is read before anything is stored, so a refused record changes nothing.
  uint32_t kind = 0;
  int32_t id = 0;
  BLWString name;
  // Starts from the present box, so a record older than version 257, which has none, leaves it
  // unchanged.
  eng::Vec3 boxMin = mBoxMin;
  eng::Vec3 boxMax = mBoxMax;
  bool ok = ReadStreamUInt32(file, kind) && ReadStreamInt32(file, id);
  // Records from version 259 on hold a wide name; older ones hold a narrow one, widened here.
  if (ok && version >= 259) {
    ok = ReadStreamWString(file, name);
  } else if (ok) {
    BLString narrow;
    ok = ReadStreamString(file, narrow);
    name = narrow.ToWide();
  }
  if (ok && version >= 257) ok = ReadStreamVector(file, boxMin) && ReadStreamVector(file, boxMax);
  if (!ok) {
    BLConsolePrintf("?Actor record is cut short or damaged");
    return false;
  }
  // Older records store the kind as a bit index.
  if (version < 258) kind = 1u << (kind % 32);
  // A stored 3 from a version 257 record has become 1 << 3 = 8 by now; the remainder by 32 keeps
  // the shift in range.
  mKind = kind;
  mID = id;
  mName = name;
  mBoxMin = boxMin;
  mBoxMax = boxMax;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Archive form

bool Actor::SerializeTo(BLArchive& archive) {
  // SerializeFrom reads the fields in this same order, so a change here needs the same change
  // there.
  archive.WriteInt32(static_cast<int32_t>(mKind));
  archive.WriteInt32(mID);
  archive.WriteWString(mName);
  for (int32_t extra : mExtraIDs) archive.WriteInt32(extra);
  archive.WriteVec3(mBoxMin);
  archive.WriteVec3(mBoxMax);
  archive.WriteBool(mBoxEmpty);
  archive.WriteBool(mHidden);
  archive.WriteBool(mBurning);
  archive.WriteInt32(mExtraValue);
  archive.WriteInt32(mSyncAge);
  return !archive.HasFailed();
}

bool Actor::SerializeFrom(BLArchive& archive) {
  int32_t kind = 0;
  int32_t id = 0;
  BLWString name;
  // Must have as many elements as mExtraIDs, which is written whole; another count would shift
  // every field after it.
  int32_t extra[5] = {};
  eng::Vec3 boxMin;
  eng::Vec3 boxMax;
  bool boxEmpty = false;
  bool hidden = false;
  bool burning = false;
  // This and the sync age start from the present values, which an archive older than version 260
  // leaves in place.
  int32_t extraValue = mExtraValue;
  int32_t syncAge = mSyncAge;
  archive.ReadInt32(kind);
  archive.ReadInt32(id);
  archive.ReadWString(name);
  for (int32_t& value : extra) archive.ReadInt32(value);
  archive.ReadVec3(boxMin);
  archive.ReadVec3(boxMax);
  archive.ReadBool(boxEmpty);
  archive.ReadBool(hidden);
  archive.ReadBool(burning);
  if (archive.GetVersion() >= kArchiveExtraFieldsVersion) {
    archive.ReadInt32(extraValue);
    archive.ReadInt32(syncAge);
  }
  if (archive.HasFailed()) return false;
  // The class is fixed by the kind the actor was made for: a record of another kind is refused.
  if (static_cast<uint32_t>(kind) != mKind) {
    BLConsolePrintf("?Actor %d: stored kind %d does not match", id, kind);
    // Marks the archive too, so that whoever goes on reading it can see the refusal.
    archive.SetFailed();
    return false;
  }
  mID = id;
  mName = name;
  std::copy(extra, extra + 5, mExtraIDs);
  mBoxMin = boxMin;
  mBoxMax = boxMax;
  mBoxEmpty = boxEmpty;
  mHidden = hidden;
  mBurning = burning;
  mExtraValue = extraValue;
  mSyncAge = syncAge;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Network delta

namespace {
// Running totals over the delta flags of all actors, until ResetDeltaFieldCounts.
DeltaFieldCounts gDeltaFieldCounts;
}  // namespace

void CountDeltaField(bool changed) {
  if (changed) {
    ++gDeltaFieldCounts.written;
  } else {
    ++gDeltaFieldCounts.unchanged;
  }
}

DeltaFieldCounts GetDeltaFieldCounts() { return gDeltaFieldCounts; }

void ResetDeltaFieldCounts() { gDeltaFieldCounts = {}; }

int Actor::WriteDelta(BLArchive& archive, int mode) {
  // Without a shadow copy there is nothing to compare with: every flag counts as changed.
  const bool hiddenChanged = mNetShadow == nullptr || mNetShadow->mHidden != mHidden;
  const bool burningChanged = mNetShadow == nullptr || mNetShadow->mBurning != mBurning;
  // Asking writes nothing and clears no flag, so the real write still finds the same changes. The
  // answer 2 means there is something to send; a write returns 1 if it sent a value and 0 if not.
  if (mode == DM_ASK) return mNameChanged || hiddenChanged || burningChanged ? 2 : 0;

  bool written = false;
  CountDeltaField(mNameChanged);
  CountDeltaField(hiddenChanged);
  CountDeltaField(burningChanged);
  // The flag goes out even when false, since ReadDelta expects all three: an unchanged actor takes
  // three flags and no values.
  archive.WriteBool(mNameChanged);
  if (mNameChanged) {
    mNameChanged = false;
    GetNetStringTable().WriteString(archive, GetName());
    if (mNetShadow != nullptr) mNetShadow->mName = mName;
    written = true;
  }
  archive.WriteBool(hiddenChanged);
  if (hiddenChanged) {
    archive.WriteBool(mHidden);
    // The shadow takes the value just sent, so the next call finds no change unless the flag
    // changes again. Without a shadow it is sent on every write.
    if (mNetShadow != nullptr) mNetShadow->mHidden = mHidden;
    written = true;
  }
  archive.WriteBool(burningChanged);
  if (burningChanged) {
    archive.WriteBool(mBurning);
    if (mNetShadow != nullptr) mNetShadow->mBurning = mBurning;
    written = true;
  }
  // The age starts again only when a value went out, not when there were just three false flags.
  if (written) mSyncAge = 0;
  return written ? 1 : 0;
}

bool Actor::ReadDelta(BLArchive& archive) {
  bool nameChanged = false;
  // A string index the table does not hold leaves the name as it was.
  BLString name = GetName();
  archive.ReadBool(nameChanged);
  if (nameChanged && !GetNetStringTable().ReadString(archive, name)) return false;
  bool hiddenChanged = false;
  bool hidden = false;
  archive.ReadBool(hiddenChanged);
  if (hiddenChanged) archive.ReadBool(hidden);
  bool burningChanged = false;
  bool burning = false;
  archive.ReadBool(burningChanged);
  if (burningChanged) archive.ReadBool(burning);
  // Nothing has been applied up to here, so a delta cut short leaves the actor as it was.
  if (archive.HasFailed()) return false;

  if (nameChanged) mName = name.ToWide();
  if (hiddenChanged) {
    // The received value goes into the shadow as well, so a later WriteDelta here does not take it
    // for a change of its own.
    if (mNetShadow != nullptr) mNetShadow->mHidden = hidden;
    if (hidden) {
      Hide();
    } else {
      Show();
    }
  }
  if (burningChanged) mBurning = burning;
  return true;
}
