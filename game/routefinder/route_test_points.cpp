/*
 * Writes and reads the editor's test routes as a counted binary record, the reader taking the
 * fields in the same order as the writer puts them. Counts are checked against fixed bounds and
 * the bytes left before anything is made from them, and floats must be finite. A list is gathered
 * in a local vector and handed over whole, so one bad field ends the whole read.
 */
#include "game/routefinder/route_test_points.h"

#include <cmath>
#include <cstring>

#include "baselib/endian.h"
#include "baselib/file.h"
#include "baselib/mapstream.h"

namespace {

constexpr int kPositionBytes = 16;
constexpr int kRotationBytes = 36;
// Four floats of four bytes: one stored target, by which Read divides the bytes left to bound the
// target count.
constexpr int kTargetBytes = 16;
// The smallest point: an empty name (4 + 1), has start, a target count of 0, the selection.
constexpr int64_t kSmallestPoint = 5 + 1 + 4 + 4;

int64_t BytesLeft(BLFile* file) { return static_cast<int64_t>(file->GetSize()) - file->GetPosition(); }

// `count` floats as little-endian fields.
bool WriteFloats(BLFile* file, const float* values, int count) {
  // Room for 16 floats, so `count` must not exceed 16; the calls here pass 4 or 9.
  uint8_t bytes[16 * 4];
  for (int i = 0; i < count; ++i) {
    uint32_t bits = 0;
    std::memcpy(&bits, &values[i], 4);
    BLPutLE32(bytes + 4 * i, bits);
  }
  return file->Write(bytes, 4 * count) == 4 * count;
}

// Refuses a short read or a value that is not finite.
bool ReadFloats(BLFile* file, float* values, int count) {
  uint8_t bytes[16 * 4];
  if (file->Read(bytes, 4 * count) != 4 * count) return false;
  for (int i = 0; i < count; ++i) {
    const uint32_t bits = BLGetLE32(bytes + 4 * i);
    std::memcpy(&values[i], &bits, 4);
    if (!std::isfinite(values[i])) return false;
  }
  return true;
}

}  // namespace

bool ERouteTestPoint::Write(BLFile* file) const {
  if (!WriteStreamString(file, name)) return false;
  const uint8_t start8 = hasStart ? 1 : 0;
  if (file->Write(&start8, 1) != 1) return false;
  if (hasStart) {
    // The fourth float is stored as 1; Read takes it in and drops it.
    const float position[4] = {start.position.x, start.position.y, start.position.z, 1.0f};
    if (!WriteFloats(file, position, 4) || !WriteFloats(file, start.rotation.m, 9)) return false;
  }
  if (!WriteStreamUInt32(file, static_cast<uint32_t>(targets.size()))) return false;
  for (const auto& target : targets) {
    // Only point targets have a stored form here.
    if (target == nullptr || target->GetKind() != ERouterTarget::kPoint) return false;
    const eng::Vec4& p = target->GetPoint(0);
    const float point[4] = {p.x, p.y, p.z, p.w};
    if (!WriteFloats(file, point, 4)) return false;
  }
  return WriteStreamInt32(file, selection);
}

bool ERouteTestPoint::Read(BLFile* file) {
  highlighted = false;
  selection = kNoSelection;
  uint32_t length = 0;
  // The name's length is checked before the string is read.
  const int position = file->GetPosition();
  // This only peeks at the length. The position is put back afterwards because ReadStreamString
  // reads the length field itself.
  if (!ReadStreamUInt32(file, length) || length > kMaxNameLength) return false;
  file->Seek(position, 0);
  if (!ReadStreamString(file, name)) return false;
  uint8_t start8 = 0;
  if (file->Read(&start8, 1) != 1) return false;
  hasStart = start8 != 0;
  if (hasStart) {
    float values[4];
    if (!ReadFloats(file, values, 4)) return false;
    start.position = {values[0], values[1], values[2]};
    if (!ReadFloats(file, start.rotation.m, 9)) return false;
  }
  uint32_t count = 0;
  // With 40 bytes left at most 2 targets of 16 bytes can follow, so a count of 3 is refused before
  // the loop.
  if (!ReadStreamUInt32(file, count) || count > kMaxTargets || count > BytesLeft(file) / kTargetBytes) return false;
  targets.clear();
  paths.clear();
  for (uint32_t i = 0; i < count; ++i) {
    float values[4];
    if (!ReadFloats(file, values, 4)) return false;
    targets.push_back(std::make_unique<EPointTarget>(eng::Vec4{values[0], values[1], values[2], values[3]}));
    // Keeps `paths` as long as `targets`, with an empty path at the same index.
    paths.emplace_back();
  }
  return ReadStreamInt32(file, selection);
}

bool WriteRouteTestPoints(BLFile* file, const std::vector<std::unique_ptr<ERouteTestPoint>>& points) {
  if (file == nullptr || !WriteStreamUInt32(file, static_cast<uint32_t>(points.size()))) return false;
  for (const auto& point : points)
    if (!point->Write(file)) return false;
  return true;
}

bool ReadRouteTestPoints(BLFile* file, std::vector<std::unique_ptr<ERouteTestPoint>>& points) {
  // Emptied before any check, so after a failed read the caller holds an empty list, not its
  // former points.
  points.clear();
  uint32_t count = 0;
  if (file == nullptr || !ReadStreamUInt32(file, count)) return false;
  // A point takes at least 14 bytes: 30 bytes left allow a count of 2 and refuse 3.
  if (count > ERouteTestPoint::kMaxPoints || count > BytesLeft(file) / kSmallestPoint) return false;
  std::vector<std::unique_ptr<ERouteTestPoint>> read;
  for (uint32_t i = 0; i < count; ++i) {
    auto point = std::make_unique<ERouteTestPoint>();
    if (!point->Read(file)) return false;
    read.push_back(std::move(point));
  }
  points = std::move(read);
  return true;
}
