/*
 * Keeps a roadside halt's derived geometry in step with its position and orientation, and moves it
 * to and from map files and archives. SetPosition drops the point to the ground and then lets
 * UpdateTriggerArea rebuild the trigger polygon, while the halt and wait areas are worked out from
 * the same two axes whenever they are drawn. Both readers collect the stopping point's own values
 * in locals and assign them once the whole record has been read. The map record refers to its path
 * by name, the archive refers to path and waiting point by identifier, so the archive needs a
 * second lookup through ResolveReadReferences.
 */
#include "game/actors/stopping_point.h"

#include <cmath>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/file.h"
#include "baselib/mapstream.h"
#include "engine/profiling.h"
#include "engine/render/line_queue.h"
#include "engine/render/messages3d.h"
#include "game/actors/force_common.h"
#include "game/actors/path.h"
#include "game/actors/stream_bytes.h"
#include "game/actors/waiting_point.h"
#include "game/scene/actor_classes.h"
#include "game/scene/escene.h"
#include "game/scene/game_running.h"
#include "game/scene/polygon.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_seams.h"

namespace {

// The first record version that stores the path name as wide text, and the one that adds the
// random-halt flag.
constexpr uint32_t kWidePathVersion = 257;
// Records of version 257 and below end before this byte, and the reader then keeps its default of
// true.
constexpr uint32_t kRandomHaltVersion = 258;
// Written in place of a path name when there is no path. The reader compares without regard to
// case, so "None" also means no path.
constexpr const char16_t* kNoPath = u"none";
constexpr float kStoppingGroundLift = 150.0f;
// Editor colours: the stopping point the tool edits, and the others.
constexpr eng::Color kEditedColor{255, 10, 10, 255};
constexpr eng::Color kOtherColor{255, 130, 130, 255};

Actor* MakeStoppingPoint() { return new StoppingPoint(); }

}  // namespace

StoppingPoint::StoppingPoint() : Actor(AK_STOPPING_POINT), mTriggerArea(std::make_unique<Polygon>()) {
  // The area is derived from position and orientation, so its polygon is not to record undo steps
  // of its own.
  mTriggerArea->mRecordUndo = false;
}

// Defined here because the header only forward-declares Polygon, and unique_ptr needs the complete
// type to delete it.
StoppingPoint::~StoppingPoint() = default;

void StoppingPoint::RegisterClass() { RegisterActorClass(AK_STOPPING_POINT, &MakeStoppingPoint); }

// ---------------------------------------------------------------------------------------------
// Position and areas

void StoppingPoint::SetPosition(const eng::Vec4& position) {
  // The search starts 150 units above the given point, so a position slightly below the terrain
  // can still find the ground over it.
  const eng::Vec3 ground =
      GetSceneRouteFinder().SnapPointToGround({position.x, position.y, position.z + kStoppingGroundLift});
  mPosition = Point(ground);
  // Must follow the new mPosition, from which the trigger centre is computed. Code that changes
  // mOrientation directly has to call this itself.
  UpdateTriggerArea();
}

void StoppingPoint::GetAreaCorners(const eng::Vec3& centre, float length, eng::Vec3 out[4]) const {
  // Half extents along and across the road. With along = X, across = Y, centre (0, 0) and length
  // 1000, the corners are (-500, -125), (-500, 125), (500, 125) and (500, -125). They run round
  // the rectangle, so neighbouring entries share an edge, which both the polygon and Draw depend
  // on.
  const eng::Vec3 along = GetAlong() * (length * 0.5f);
  const eng::Vec3 across = GetAcross() * (kAreaDepth * 0.5f);
  out[0] = centre - along - across;
  out[1] = centre - along + across;
  out[2] = centre + along + across;
  out[3] = centre + along - across;
}

void StoppingPoint::UpdateTriggerArea() {
  // One full depth behind the position makes the areas adjoin without overlapping: measured across
  // the road, the trigger area covers -375 to -125, the halt area -125 to 125 and the wait area
  // 125 to 375.
  const eng::Vec3 centre = Xyz(mPosition) - GetAcross() * kAreaDepth;
  mTriggerCentre = Point(centre);
  eng::Vec3 corners[4];
  GetAreaCorners(centre, kTriggerLength, corners);
  // The same polygon is reused on each update, so the old corners have to go before the four new
  // ones are added.
  mTriggerArea->Clear();
  mTriggerArea->mClosed = true;
  for (const eng::Vec3& corner : corners) mTriggerArea->AddPoint(corner, false);
}

bool StoppingPoint::IsInTriggerArea(const eng::Vec4& point) const { return mTriggerArea->Contains(point.x, point.y); }

void StoppingPoint::Draw() const {
  const bool edited = GetSceneEditor().GetEditedStoppingPoint() == this;
  const eng::Color& color = edited ? kEditedColor : kOtherColor;
  eng::LineQueue& lines = eng::GetLineQueue();
  eng::MessageQueue3D& labels = eng::GetMessageQueue3D();
  const eng::Vec3 position = Xyz(mPosition);
  struct Area {
    eng::Vec3 centre;
    float length;
    const char* label;
  };
  // The trigger area is drawn around the stored centre, the other two around centres derived from
  // the position. All three take their axes from the current orientation.
  const Area areas[3] = {{Xyz(mTriggerCentre), kTriggerLength, "Trigger area"},
                         {position, kAreaLength, "Halt area"},
                         {position + GetAcross() * kAreaDepth, kAreaLength, "Wait area"}};
  for (const Area& area : areas) {
    eng::Vec3 corners[4];
    GetAreaCorners(area.centre, area.length, corners);
    // The modulo joins corner 3 back to corner 0 and closes the outline.
    for (int k = 0; k < 4; ++k) lines.Add(corners[k], corners[(k + 1) % 4], color, 2.0f);
    labels.Add(area.centre, area.label);
  }
}

void StoppingPoint::PlaceWaitingPoint() {
  EScene* scene = EScene::Get();
  // Without a scene, or when no WaitingPoint comes back, mWaitingPoint stays as it was.
  if (scene == nullptr) return;
  auto* point = dynamic_cast<WaitingPoint*>(scene->CreateWaitingPoint());
  if (point == nullptr) return;
  const eng::Vec3 across = GetAcross();
  // The waiting point faces against the across axis, from the wait area back towards the halt
  // area.
  point->SetDirection({-across.x, -across.y, -across.z, 1.0f});
  point->SetPosition(Point(Xyz(mPosition) + across * kAreaDepth));
  point->SetActive(true);
  point->SetRadius(kWaitingRadius);
  // The caller has already ruled out ST_CAR_HALT, so whatever is not a bus stop here counts as a
  // taxi stand.
  point->SetType(mType == ST_BUS_STOP ? WaitingPoint::WT_BUS_STOP : WaitingPoint::WT_TAXI_STATION);
  mWaitingPoint = point;
}

// ---------------------------------------------------------------------------------------------
// Stored forms

bool StoppingPoint::WriteToStream(BLFile* file) {
  if (!Actor::WriteToStream(file)) return false;
  const auto* path = static_cast<const Actor*>(mPath);
  const BLWString pathName = path != nullptr ? path->GetWideName() : BLWString(kNoPath);
  const uint8_t randomHalt = mRandomHalt ? 1 : 0;
  // The order must match ReadFromStream field for field, as the record carries no field tags. The
  // chain stops at the first write that fails.
  return WriteStreamUInt32(file, RecordVersion::kStoppingPoint) && WriteStreamVector(file, Xyz(mPosition)) &&
         WriteStreamVector(file, Xyz(mTriggerCentre)) && WriteStreamMatrix(file, mOrientation) &&
         mTriggerArea->WriteToStream(file) && WriteStreamWString(file, pathName) &&
         WriteStreamUInt32(file, static_cast<uint32_t>(mType)) && WriteStreamBytes(file, &randomHalt, 1);
}

bool StoppingPoint::ReadFromStream(BLFile* file) {
  eng::ProfileScope scope("StoppingPoint");
  if (!Actor::ReadFromStream(file)) return false;
  uint32_t version = 0;
  if (!ReadStreamUInt32(file, version)) {
    BLConsolePrintf("?Stopping point %d: the record is cut short", mID);
    return false;
  }
  // Older versions are accepted and their missing fields filled with defaults; a newer layout is
  // unknown, so reading on would misplace the fields.
  if (version > RecordVersion::kStoppingPoint) {
    BLConsolePrintf("?Invalid stopping point version");
    return false;
  }
  eng::Vec3 position, centre;
  eng::Mat3 orientation;
  if (!ReadStreamVector(file, position) || !ReadStreamVector(file, centre) ||
      !ReadStreamMatrix(file, orientation)) {
    BLConsolePrintf("?Stopping point %d: the record is cut short or damaged", mID);
    return false;
  }
  // A scratch polygon takes the stored area, so a damaged record leaves the live trigger area
  // untouched.
  Polygon area;
  area.mRecordUndo = false;
  if (!area.ReadFromStream(file)) return false;
  BLWString pathName;
  bool ok = true;
  // Version 256 and below hold the name as narrow text, which is widened so that the lookup below
  // needs just one form.
  if (version >= kWidePathVersion) {
    ok = ReadStreamWString(file, pathName);
  } else {
    BLString narrow;
    ok = ReadStreamString(file, narrow);
    pathName = narrow.ToWide();
  }
  uint32_t type = ST_BUS_STOP;
  uint8_t randomHalt = 1;
  ok = ok && ReadStreamUInt32(file, type);
  if (ok && version >= kRandomHaltVersion) ok = ReadStreamBytes(file, &randomHalt, 1);
  if (!ok) {
    BLConsolePrintf("?Stopping point %d: the record is cut short or damaged", mID);
    return false;
  }
  mPosition = Point(position);
  mTriggerCentre = Point(centre);
  mOrientation = orientation;
  // The area is taken from the record as stored, not recomputed from position and orientation.
  mTriggerArea->CopyFrom(area);
  mTriggerArea->mClosed = area.IsClosed();
  // Cleared first, so that "none" or a name the scene does not know ends as no path instead of
  // keeping an earlier one.
  mPath = nullptr;
  const EScene* scene = EScene::Get();
  if (scene != nullptr && BLWideCompareNoCase(pathName.GetText(), kNoPath) != 0)
    mPath = dynamic_cast<EPath*>(scene->FindPathByName(pathName.GetText()));
  mType = static_cast<int32_t>(type);
  mRandomHalt = randomHalt != 0;
  SceneEditor& editor = GetSceneEditor();
  if (editor.Exists()) editor.OnStoppingPointRead(this);
  // Comes last because the waiting point is built from the position, orientation and type assigned
  // above.
  if (IsGameRunning() && mType != ST_CAR_HALT) PlaceWaitingPoint();
  return true;
}

bool StoppingPoint::SerializeTo(BLArchive& archive) {
  if (!Actor::SerializeTo(archive)) return false;
  archive.WriteVec4(mPosition);
  archive.WriteVec4(mTriggerCentre);
  archive.WriteMat3(mOrientation);
  // References go out as identifiers, with -1 for none, because pointers mean nothing in a later
  // session.
  archive.WriteInt32(mWaitingPoint != nullptr ? mWaitingPoint->GetId() : -1);
  if (!mTriggerArea->SerializeTo(archive)) return false;
  archive.WriteBool(mFree);
  archive.WriteInt32(mPath != nullptr ? static_cast<const Actor*>(mPath)->GetId() : -1);
  archive.WriteInt32(mType);
  archive.WriteBool(mRandomHalt);
  // The single writes are not checked one by one; this reports a failure of any of them.
  return !archive.HasFailed();
}

bool StoppingPoint::SerializeFrom(BLArchive& archive) {
  if (!Actor::SerializeFrom(archive)) return false;
  eng::Vec4 position, centre;
  eng::Mat3 orientation;
  int32_t waitingId = -1, pathId = -1, type = ST_BUS_STOP;
  bool free = true, randomHalt = true;
  archive.ReadVec4(position);
  archive.ReadVec4(centre);
  archive.ReadMat3(orientation);
  archive.ReadInt32(waitingId);
  Polygon area;
  area.mRecordUndo = false;
  // Checked before the polygon is read, so that it does not start on an archive that has already
  // failed.
  if (archive.HasFailed() || !area.SerializeFrom(archive)) return false;
  archive.ReadBool(free);
  archive.ReadInt32(pathId);
  archive.ReadInt32(type);
  archive.ReadBool(randomHalt);
  if (archive.HasFailed()) return false;
  // Infinite or NaN coordinates would spread into every area derived from them. Marking the
  // archive as failed lets its reader see the refusal too.
  if (!Finite(Xyz(position)) || !Finite(Xyz(centre))) {
    archive.SetFailed();
    return false;
  }
  mPosition = Point(Xyz(position));
  mTriggerCentre = Point(Xyz(centre));
  mOrientation = orientation;
  mTriggerArea->CopyFrom(area);
  mTriggerArea->mClosed = area.IsClosed();
  mFree = free;
  mType = type;
  mRandomHalt = randomHalt;
  // The waiting point and the path may be stored after this record: what is not in the scene yet
  // is looked up again once every actor has been read.
  mReadWaitingId = waitingId;
  mReadPathId = pathId;
  // Both pointers must be null before the lookup, which skips any that are set; otherwise
  // references from before the read would survive.
  mWaitingPoint = nullptr;
  mPath = nullptr;
  ResolveReadReferences();
  return true;
}

void StoppingPoint::ResolveReadReferences() {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // Fills only what is still null, so repeated calls do no harm. An identifier that is not found,
  // or that belongs to another kind of actor, leaves the pointer null for a later call.
  if (mWaitingPoint == nullptr && mReadWaitingId != -1)
    mWaitingPoint = dynamic_cast<WaitingPoint*>(scene->FindWaitingPoint(mReadWaitingId));
  if (mPath == nullptr && mReadPathId != -1) mPath = dynamic_cast<EPath*>(scene->FindPath(mReadPathId));
}
