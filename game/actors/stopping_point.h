// StoppingPoint: a place at the roadside where vehicles of the traffic halt: a bus stop, a taxi
// stand or a plain car halt (actor kind 524288, "Stoppingpoint"). From its position and
// orientation it derives three areas 250 units across the road: the trigger area behind it
// (1000 long), where an arriving bus or taxi notices the stop; the halt area at it (600 long),
// where the vehicle stands; and the wait area in front of it (600 long), where passengers wait.
// In a running game a bus stop or taxi stand places a waiting point on its wait area, where
// civilians gather. Bus and taxi functions claim a free stopping point whose trigger area holds
// them (clearing the free flag) and free it again when they leave.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/math.h"
#include "game/objects/actor.h"

class EPath;
class Polygon;
class WaitingPoint;

class StoppingPoint : public Actor {
 public:
  enum Type : int32_t {
    ST_BUS_STOP = 0,    // "Bus stop"
    ST_TAXI_STAND = 1,  // "Taxi stand"
    ST_CAR_HALT = 2,    // "Car halt"
  };
  // The areas' sizes: across the road, and along it for the trigger area and the other two.
  static constexpr float kAreaDepth = 250.0f;
  static constexpr float kTriggerLength = 1000.0f;
  static constexpr float kAreaLength = 600.0f;
  // The radius of the waiting point a bus stop or taxi stand places.
  static constexpr float kWaitingRadius = 125.0f;

  StoppingPoint();
  ~StoppingPoint() override;

  // Enters the class in the actor class table (kind AK_STOPPING_POINT).
  static void RegisterClass();

  // Stores the position dropped to the ground (from 150 above it) and recomputes the trigger
  // area.
  void SetPosition(const eng::Vec4& position);
  // The trigger-area centre (position - 250 Y) and its rectangle from position and orientation
  // (X along the road, Y across it towards the wait area).
  void UpdateTriggerArea();
  // Whether the point lies in the trigger area (2D).
  bool IsInTriggerArea(const eng::Vec4& point) const;
  // The editor's drawing of the three areas with their labels.
  void Draw() const;

  // The corners of an area (four, in the trigger rectangle's order) around a centre with a
  // length along the road.
  void GetAreaCorners(const eng::Vec3& centre, float length, eng::Vec3 out[4]) const;
  const Polygon& GetTriggerArea() const { return *mTriggerArea; }
  eng::Vec3 GetAlong() const { return mOrientation.Column(0); }
  eng::Vec3 GetAcross() const { return mOrientation.Column(1); }

  // Stored forms: the map record (version 258; 259 and above are refused) and the archive.
  bool WriteToStream(BLFile* file) override;
  bool ReadFromStream(BLFile* file) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // Looks up the waiting point and the path the archive named when they were not in the scene
  // yet while this record was read (stored after it).
  void ResolveReadReferences() override;

  // --- Fields, in declaration order ---
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mTriggerCentre{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Mat3 mOrientation;
  WaitingPoint* mWaitingPoint = nullptr;  // the scene's
  std::unique_ptr<Polygon> mTriggerArea;
  bool mFree = true;
  EPath* mPath = nullptr;  // the scene's
  int32_t mType = ST_BUS_STOP;
  bool mRandomHalt = true;

 private:
  // In a running game a bus stop or taxi stand places its waiting point on the wait area.
  void PlaceWaitingPoint();

  // The identifiers the archive named, kept until the scene has read every actor (-1: none).
  int32_t mReadWaitingId = -1;
  int32_t mReadPathId = -1;
};
