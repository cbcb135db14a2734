#include "game/actors/entry_exit_point.h"

#include <cmath>
#include <string>

#include "baselib/archive.h"
#include "baselib/file.h"
#include "baselib/mapstream.h"
#include "engine/profiling.h"
#include "game/actors/editor_lines.h"
#include "game/actors/stream_bytes.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_seams.h"

namespace {

constexpr uint32_t kExitSelected = 0xFFFF8080u;
constexpr uint32_t kExitColor = 0x80FF4040u;
constexpr uint32_t kEntrySelected = 0xFF80FF80u;
constexpr uint32_t kEntryColor = 0x8040FF40u;
constexpr float kArrowBack = 140.0f;  // the arrow starts this far behind the point
constexpr float kHead = 20.0f;
constexpr float kArrowWidth = 2.0f;
constexpr float kLabelOffsetY = 160.0f;

eng::Vec3 Xyz(const eng::Vec4& v) { return {v.x, v.y, v.z}; }
eng::Vec4 Point(const eng::Vec3& v) { return {v.x, v.y, v.z, 1.0f}; }

bool Finite(const eng::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Stored forms

bool EntryExitPoint::WriteToStream(BLFile* file) const {
  return WriteStreamUInt32(file, RecordVersion::kEntryExitPoint) && WriteStreamUInt32(file, mExit) &&
         WriteStreamUInt32(file, mMedium) && WriteStreamVector(file, Xyz(mPosition)) &&
         WriteStreamVector(file, Xyz(mDirection)) && std::isfinite(mLength) &&
         WriteStreamBytes(file, &mLength, 4) && WriteStreamUInt32(file, mVehicleType);
}

bool EntryExitPoint::ReadFromStream(BLFile* file) {
  eng::ProfileScope scope("EntryExitPoint");
  uint32_t version = 0;
  if (!ReadStreamUInt32(file, version) || version > RecordVersion::kEntryExitPoint) return false;
  uint32_t exit = mExit, medium = mMedium, vehicleType = kAllSquadVehicles;
  eng::Vec3 position = Xyz(mPosition), direction = Xyz(mDirection);
  float length = mLength;
  bool ok = true;
  if (version >= kFieldsVersion)
    ok = ReadStreamUInt32(file, exit) && ReadStreamUInt32(file, medium) && ReadStreamVector(file, position) &&
         ReadStreamVector(file, direction);
  if (ok && version >= kLengthVersion) ok = ReadStreamBytes(file, &length, 4) && std::isfinite(length);
  if (ok && version >= kVehicleTypeVersion) ok = ReadStreamUInt32(file, vehicleType);
  if (!ok) return false;
  mExit = exit;
  mMedium = medium;
  mPosition = Point(position);
  mDirection = Point(direction);
  mLength = length;
  mVehicleType = vehicleType;
  return true;
}

bool EntryExitPoint::SerializeTo(BLArchive& archive) const {
  archive.WriteUInt32(mExit);
  archive.WriteUInt32(mMedium);
  archive.WriteVec3(Xyz(mPosition));
  archive.WriteVec3(Xyz(mDirection));
  archive.WriteFloat(mLength);
  archive.WriteUInt32(mVehicleType);
  return !archive.HasFailed();
}

bool EntryExitPoint::SerializeFrom(BLArchive& archive) {
  uint32_t exit = 0, medium = 0, vehicleType = 0;
  eng::Vec3 position, direction;
  float length = 0.0f;
  archive.ReadUInt32(exit);
  archive.ReadUInt32(medium);
  archive.ReadVec3(position);
  archive.ReadVec3(direction);
  archive.ReadFloat(length);
  archive.ReadUInt32(vehicleType);
  if (archive.HasFailed()) return false;
  if (!Finite(position) || !Finite(direction) || !std::isfinite(length)) {
    archive.SetFailed();
    return false;
  }
  mExit = exit;
  mMedium = medium;
  mPosition = Point(position);
  mDirection = Point(direction);
  mLength = length;
  mVehicleType = vehicleType;
  return true;
}

// ---------------------------------------------------------------------------------------------
// The editor's drawing

void EntryExitPoint::Draw(bool selected) const { Draw(selected, GetEngineLineSink()); }

void EntryExitPoint::Draw(bool selected, EditorLineSink& sink) const {
  const bool exit = mExit == kExit;
  const eng::Color color = ColorFromArgb(exit ? (selected ? kExitSelected : kExitColor)
                                              : (selected ? kEntrySelected : kEntryColor));
  const eng::Vec3 p = Xyz(mPosition);
  for (int level = 0; level < 4; ++level)
    DrawCircle3D(sink, p + eng::Vec3{0.0f, 0.0f, 100.0f * static_cast<float>(level)}, {kCircleRadius, 0.0f, 0.0f},
                 {0.0f, kCircleRadius, 0.0f}, color);
  const eng::Vec3 d = Xyz(mDirection);
  const float length = exit ? kExitArrowLength : mLength;
  const eng::Vec3 tip = p + d * length;
  sink.Line(p - d * kArrowBack, tip, color, kArrowWidth);
  const eng::Vec3 back = tip - d * kHead;
  const eng::Vec3 side = d.Cross({0.0f, 0.0f, 1.0f}) * kHead;
  sink.Line(back + side, tip, color, kArrowWidth);
  sink.Line(back - side, tip, color, kArrowWidth);
  std::string label;
  if (mMedium == kMediumLand) {
    label = "Land, ";
    label += GetSceneEditor().GetVehicleTypeName(mVehicleType).GetText();
  } else if (mMedium == kMediumSea) {
    label = "Sea";
  } else if (mMedium == kMediumAir) {
    label = "Air";
  }
  sink.Text({p.x, p.y - kLabelOffsetY, p.z}, label, color);
}
