/*
 * Stores, loads and draws a single entry or exit point. The map-file form carries a version and
 * accepts older, shorter records; the archive form has no version of its own and expects the full
 * set of fields. Both readers fill a temporary point and assign it at the end, so a failed read
 * leaves the object as it was. Drawing turns the fields into lines and one label for a sink.
 */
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

// The top byte is the alpha: 0x80FF4040 unpacks to alpha 128, red 255, green 64, blue 64.
constexpr uint32_t kExitSelected = 0xFFFF8080u;
constexpr uint32_t kExitColor = 0x80FF4040u;
constexpr uint32_t kEntrySelected = 0xFF80FF80u;
constexpr uint32_t kEntryColor = 0x8040FF40u;
constexpr float kArrowBack = 140.0f;  // the arrow starts this far behind the point
constexpr float kExitHead = 20.0f;
constexpr float kArrowWidth = 2.0f;
constexpr float kLabelOffsetY = 160.0f;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Stored forms

bool EntryExitPoint::WriteToStream(BLFile* file) const {
  // The chain stops at the first failure, so a false result can leave the leading fields already
  // written. The order must match the one in ReadFromStream.
  return WriteStreamUInt32(file, RecordVersion::kEntryExitPoint) && WriteStreamUInt32(file, mExit) &&
         WriteStreamUInt32(file, mMedium) && WriteStreamVector(file, Xyz(mPosition)) &&
         WriteStreamVector(file, Xyz(mDirection)) && std::isfinite(mLength) &&
         WriteStreamBytes(file, &mLength, 4) && WriteStreamUInt32(file, mVehicleType);
}

bool EntryExitPoint::ReadFromStream(BLFile* file) {
  eng::ProfileScope scope("EntryExitPoint");
  uint32_t version = 0;
  if (!ReadStreamUInt32(file, version) || version > RecordVersion::kEntryExitPoint) return false;
  // Read into a copy, kept only when whole; older records lack the later fields.
  EntryExitPoint read = *this;
  // The copy starts from the present values, so a field the record lacks keeps what the object
  // had. The vehicle type is the exception and falls back to 500: a version 257 record reads up to
  // the length and ends with type 500.
  read.mVehicleType = kAllSquadVehicles;
  eng::Vec3 position = Xyz(mPosition), direction = Xyz(mDirection);
  bool ok = true;
  if (version >= kFieldsVersion)
    ok = ReadStreamUInt32(file, read.mExit) && ReadStreamUInt32(file, read.mMedium) &&
         ReadStreamVector(file, position) && ReadStreamVector(file, direction);
  if (ok && version >= kLengthVersion) ok = ReadStreamBytes(file, &read.mLength, 4) && std::isfinite(read.mLength);
  if (ok && version >= kVehicleTypeVersion) ok = ReadStreamUInt32(file, read.mVehicleType);
  if (!ok) return false;
  read.mPosition = Point(position);
  read.mDirection = Point(direction);
  *this = read;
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
  // Starts from a default point, since all six fields come from the archive and nothing of the old
  // state is needed.
  EntryExitPoint read;
  eng::Vec3 position, direction;
  archive.ReadUInt32(read.mExit);
  archive.ReadUInt32(read.mMedium);
  archive.ReadVec3(position);
  archive.ReadVec3(direction);
  archive.ReadFloat(read.mLength);
  archive.ReadUInt32(read.mVehicleType);
  if (archive.HasFailed()) return false;
  if (!Finite(position) || !Finite(direction) || !std::isfinite(read.mLength)) {
    // Marking the archive failed lets a caller that checks just the archive see a non-finite value
    // the same way as a short read.
    archive.SetFailed();
    return false;
  }
  read.mPosition = Point(position);
  read.mDirection = Point(direction);
  *this = read;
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
  // An entry with length 0 has its tip on the point itself, leaving the 140 units of shaft behind
  // it. An exit's shaft is 280 long, 140 on either side.
  const float length = exit ? kExitArrowLength : mLength;
  const eng::Vec3 tip = p + d * length;
  sink.Line(p - d * kArrowBack, tip, color, kArrowWidth);
  const eng::Vec3 back = tip - d * kExitHead;
  // The cross product with the up axis gives a level sideways vector. For heading (1, 0, 0) it is
  // 20 long along y, so both head lines leave the tip backwards at 45 degrees. A vertical heading
  // gives no side, and the two lines coincide.
  const eng::Vec3 side = d.Cross({0.0f, 0.0f, 1.0f}) * kExitHead;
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
  // 160 towards -y puts the label 10 units outside the circles of radius 150.
  sink.Text({p.x, p.y - kLabelOffsetY, p.z}, label, color);
}
