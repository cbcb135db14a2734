// Path: the handle over a path of the scene (kind 256) through which commands and scripts read
// and change a path's type, speed and delete-at-end flag and ask for its points. It names the path
// by identifier and keeps it; the path is used only while the scene's actor of that identifier is
// still that path. Every operation first asks IsValid; on an invalid handle it changes nothing
// and answers the value after "//" (0 unless given).
#pragma once

#include <cstdint>

#include "game/commands/object_handle.h"

class EPath;

class Path : public GameObject {
 public:
  Path() = default;
  explicit Path(EPath* path);
  Path(const Path& other);
  // The other's identifier and actor; the path only when the other is valid and its actor is a
  // path.
  explicit Path(const GameObject& other);
  Path& operator=(const Path& other);
  ~Path() override = default;
  // The base validity and a path that is the handle's actor.
  bool IsValid() const override;
  // The path while the handle is valid, else null.
  EPath* GetPath() const;
  // Replaces only the path pointer: the actor when it is a path, else null.
  void SetPath(Actor* actor);

  // 0 Forward, 1 Backward, 2 Loop, 3 PingPong.
  int32_t GetType() const;
  // Stores the type and rebuilds the path's lanes.
  void SetType(int32_t type);
  float GetSpeed() const;
  bool GetDeleteAtEnd() const;  // true
  void SetDeleteAtEnd(bool on);
  // Points of the active point list (the lane that runs in the point order).
  int32_t GetPointCount() const;
  // The point of that index; (0, 0, 0) outside 0 to count - 1.
  eng::Vec3 GetPoint(int32_t index) const;
  // The identifier of the point of that index; -1 outside 0 to count - 1. -1
  int32_t GetPointId(int32_t index) const;
  // The first point of the travel lane. (0, 0, 0)
  eng::Vec3 GetStartPoint() const;
  // The distance from the point to the nearest point of the path's own line.
  float GetDistance(float x, float y, float z) const;
  // The nearest point on the path's segments (with the closing one for a Loop). (0, 0, 0)
  eng::Vec3 GetNearestPoint(float x, float y, float z) const;
  // The index of the nearest path point (the lower of equals); -1, with the line
  // "path "<name>" has no points.", without points. -1
  int32_t GetNearestPointIndex(float x, float y, float z) const;

  EPath* mPath = nullptr;
};
