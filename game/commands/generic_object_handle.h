// GenericObject: the handle over a model-bearing object (plain object, house, open house, vehicle,
// person), with the twenty-slot virtual interface that the person, vehicle and open-house handles
// inherit (they replace only the destructor and IsValid), and the geometry operations.
//
// Every operation first asks the handle's own IsValid; on an invalid handle it does nothing and
// answers the default its comment gives (distances to an invalid partner are 1e30, so that it
// counts as infinitely far). Distances are computed in single precision. Main thread only.
#pragma once

#include <cstdint>

#include "game/commands/object_handle.h"

class EGenericObject;

class GenericObject : public GameObject {
 public:
  // Empty: identifier 0, no object, never valid.
  GenericObject() = default;
  explicit GenericObject(EGenericObject* object);
  GenericObject(const GenericObject& other);
  // Identifier and actor of the other handle; the object is that actor as a model-bearing object
  // (the calling command has tested its kind; an actor of another kind gives no object).
  explicit GenericObject(const GameObject& other);
  GenericObject& operator=(const GenericObject& other);
  // Replaces the object pointer only.
  void SetGenericObject(EGenericObject* object) { mGenericObject = object; }

  // --- Virtual operations, in slot order ---
  ~GenericObject() override = default;
  // The stored position; with placement mode 0 its z is the height offset. (0, 0, 0).
  eng::Vec3 GetPosition() const override;
  // Moves the object; with placement mode 0 z becomes its height offset as well.
  void SetPosition(const eng::Vec3& position) override;
  // The base validity and an object that is the handle's actor.
  bool IsValid() const override;
  // Marks the placement due and applies it.
  virtual void UpdatePlacement();
  // Placement mode 0.
  virtual void ClearPlacement();
  virtual void SetPlacement(int32_t mode);
  // Where this object would stand at (x, y, z) with its rotation: z in and out (unchanged when
  // invalid); x and y are only read.
  virtual void GetStandHeight(float x, float y, float& z) const;
  // Placement mode, position and height offset of the other (nothing for null or invalid).
  virtual void CopyPlacement(const GenericObject* other);
  // The rotation in storage order (row by row; the first column is the forward axis).
  virtual void SetRotation(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8);
  virtual void CopyRotation(const GenericObject* other);
  // Keeps only the heading of the rotation: its forward axis laid flat, z up.
  virtual void SetHeading(float m0, float m1, float m2, float m3, float m4, float m5, float m6, float m7, float m8);
  // The nine entries in storage order, printed as one console line ("Rotation of GameObject: ...");
  // outputs untouched and nothing printed when invalid.
  virtual void GetRotation(float& m0, float& m1, float& m2, float& m3, float& m4, float& m5, float& m6, float& m7,
                           float& m8) const;
  // The forward axis (outputs untouched when invalid).
  virtual void GetDirection(float& x, float& y, float& z) const;
  virtual eng::Vec3 GetDirectionVector() const;  // (0, 0, 0)
  virtual void SetDirectionVector(const eng::Vec3& direction);
  // Turns the object to look along (x, y, z), z up.
  virtual void SetDirection(float x, float y, float z);
  // Where the object's entity is shown now (the stored position without an entity).
  virtual void GetEntityPosition(float& x, float& y, float& z) const;
  virtual float GetHeightOffset() const;  // 0
  // --- end of the virtual operations ---

  // The object while the handle is valid, else null.
  EGenericObject* GetGenericObject() const;

  // --- Geometry ---
  float GetDistance(const GenericObject* other) const;    // 1e30 for a null or invalid handle
  float GetDistanceTo(float x, float y, float z) const;   // 1e30
  float GetDistance2D(const GenericObject* other) const;  // 1e30 for a null or invalid handle
  // The target point of the command being issued lies strictly nearer than `distance`. False.
  bool IsNearCommandTarget(float distance) const;
  // The object stands inside the map's active boundary (or the boundary has no points). False.
  bool IsInMapArea() const;
  // The object, placed at the point with its rotation, would collide. True.
  bool TestCollision(const eng::Vec3& point) const;
  // The route finder's speed factor for the object at the point (above 0: passable). 0.
  float GetSpeedFactorAt(const eng::Vec3& point) const;
  // The point turned and moved by the entity's transform. The point unchanged.
  eng::Vec3 LocalToWorld(const eng::Vec3& point) const;
  // World position of the child part. (0, 0, 0).
  eng::Vec3 GetChildPosition(int32_t childId) const;
  // World position of the prototype's child part of that name, case ignored, the last of several
  // winning. (0, 0, 0), also without a match or a prototype.
  eng::Vec3 GetChildPositionByName(const char* name) const;
  // Corner 0 to 7 of the turned box (outputs untouched when invalid or out of range).
  void GetBoxCorner(int corner, float& x, float& y, float& z) const;
  // The turned box's edges in the colour and the corner numbers, for this frame.
  void DrawBox(int red, int green, int blue) const;
  // Two console lines that set the object's transform again as script text.
  void PrintTransform(const char* name) const;
  // The script type code of the object (GetTypeCodeOfKind); 0.
  int GetObjectType() const;

  EGenericObject* mGenericObject = nullptr;
};

// The script type code of an actor kind: object 1, person 2, house 3, vehicle 4, open house 5,
// any other kind 0.
int GetTypeCodeOfKind(uint32_t kind);
