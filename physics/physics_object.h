// The physics description of an object prototype: rigid bodies with their collision shapes
// (geoms), joints and bone points, object-wide flags, the reference body and offsets, and the
// marks that tell the route finder which shapes are obstacles. Pure data in game units (angles
// in radians); the physics entity builds bodies from it.
//
// Read from a prototype's XML or typed XML form, or from the XML file its "FileRef" names, and
// written in the typed XML form. Readers are bounded: counts above the caps below, numbers that
// are not finite, joints naming bodies that do not exist and file names that leave their device
// are refused with a "?PhysicsObject..." line on the console, and leave the object without
// bodies.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "physics/physics_debug.h"

class BLXmlElement;
class BLBinaryXmlElement;

// Geom classes.
inline constexpr int kPhysicsGeomNone = 0;
inline constexpr int kPhysicsGeomBox = 1;
inline constexpr int kPhysicsGeomSphere = 2;
inline constexpr int kPhysicsGeomCylinder = 3;
inline constexpr int kPhysicsGeomCapsule = 4;
inline constexpr int kPhysicsGeomMesh = 5;

// Joint classes that make a joint.
inline constexpr int kPhysicsJointHinge = 2;
inline constexpr int kPhysicsJointTwoAxis = 4;

// Caps of a definition: bodies, geoms of one body (obstacle marks are keyed by
// body × 1024 + geom), and geoms, joints and bone points of all bodies together.
inline constexpr int kPhysicsMaxBodies = 1024;
inline constexpr int kPhysicsMaxGeoms = 1024;
inline constexpr int kPhysicsMaxParts = 65536;

struct PhysicsGeom {
  int geomClass = kPhysicsGeomBox;
  float mass = 10.0f;
  float density = 1.0f;
  float friction = 1.0f;
  float bounce = 0.0f;          // restitution
  float bounceVelocity = 0.1f;  // stored only
  eng::Mat3 rotation;           // relative to the body
  eng::Vec4 position{0, 0, 0, 1};
  eng::Vec4 size{0, 0, 0, 1};   // full extents of a box along x, y, z
  float radius = 0.0f;          // sphere, cylinder, capsule
  float length = 0.0f;          // cylinder and capsule, along z
};

struct PhysicsJoint {
  int jointClass = 0;
  int otherBody = -1;  // index of the body at the other end, -1 for none
  eng::Vec4 anchor{0, 0, 0, 1};
  eng::Vec4 anchor0{0, 0, 0, 1};
  eng::Vec4 anchor1{0, 0, 0, 1};
  eng::Mat3 frame0;
  eng::Mat3 frame1;
  float lowStop = 0.0f;
  float highStop = 0.0f;
  eng::Vec4 axis{0, 0, 0, 1};
  eng::Vec4 axis2{0, 0, 0, 1};
  float lowStop2 = 0.0f;
  float highStop2 = 0.0f;
};

struct PhysicsBody {
  BLString name;  // the skeleton bone this body drives
  float mass = 0.0f;  // sum of the geoms' masses
  int collisionMode = 0;
  eng::Vec4 position{0, 0, 0, 1};  // object space
  eng::Mat3 rotation;
  float rollFriction = 0.1f;
  std::vector<std::unique_ptr<PhysicsGeom>> geoms;
  std::vector<eng::Vec4> bonePoints;  // w = 1
  std::vector<std::unique_ptr<PhysicsJoint>> joints;
};

class PhysicsObject {
 public:
  PhysicsObject() = default;
  PhysicsObject(const PhysicsObject&) = delete;
  PhysicsObject& operator=(const PhysicsObject&) = delete;
  PhysicsObject(PhysicsObject&&) = default;
  PhysicsObject& operator=(PhysicsObject&&) = default;

  // ---- reading and writing (the prototype clears the object first) ----
  // The XML form: the "PhysicsObject" child of the prototype element `parent` (inline or
  // through "FileRef") and the sibling "RouterCollisions". False when the definition was
  // refused.
  bool Load(const BLXmlElement& parent);
  // The typed XML form; a "FileRef" file is read once and kept for the next prototype that
  // names it.
  bool LoadBinary(const BLBinaryXmlElement& parent);
  // Appends the typed XML form to `parent`.
  void WriteBinary(BLBinaryXmlElement& parent) const;
  // Reads name, flags, offsets and bodies from a "PhysicsObject" element of the XML form.
  bool ReadDefinition(const BLXmlElement& element);

  // ---- data ----
  // Every field back to its default (loaded stays), no bodies, no marks.
  void Clear();
  // Clears, then copies everything; a copied body's mass is the sum of its geoms' masses.
  void CopyFrom(const PhysicsObject& other);

  // Whether a geom is an obstacle for the route finder: false for a negative body, true without
  // a mark.
  bool GetObstacleMark(int body, int geom) const;
  // Ignored unless the body and geom exist.
  void SetObstacleMark(int body, int geom, bool obstacle);

  // ---- editor ----
  PhysicsBody* AddBody();
  // Replaces the file reference and drops the bodies; an empty name leaves one placeholder body
  // with a 100 × 100 × 100 box. Nothing happens when the name is the current one.
  void SetFileRef(const char* name);
  // One body with one geom of `geomClass` built from a model's collision box (null: the model
  // is missing, and the object stays empty). Sphere: radius of the largest extent; cylinder and
  // capsule: radius of the larger horizontal extent and length of the vertical one; mesh: no
  // dimensions; anything else a box of the box's extents.
  void BuildFromModelBox(const eng::BoundingBox* modelBox, int geomClass);
  // The reference body's position plus the offset; zero without a reference body.
  eng::Vec3 GetReferencePosition() const;
  // Moves every body so that the reference position becomes `position`.
  void SetReferencePosition(const eng::Vec3& position);
  // The reference body's rotation (identity without one).
  eng::Mat3 GetReferenceRotation() const;
  // Turns the reference body to `rotation` and every other body rigidly with it about the
  // reference body's position.
  void SetReferenceRotation(const eng::Mat3& rotation);
  // A geom's position in object space; zero for indices out of range.
  eng::Vec3 GetGeomPosition(int body, int geom) const;
  // Draws the selected bodies (-1: all) and geoms (-1: all) as lines, each body placed at
  // `offset` plus its position minus the reference position.
  void DebugDraw(const PhysicsLineFunc& draw, const eng::Vec3& offset, int body, int geom, uint32_t color,
                 float width) const;

  // ---- fields ----
  bool loaded = false;
  bool enabled = false;
  bool usePhysicsGeometry = true;  // never substitute the model's mesh for the geoms
  bool frozen = false;             // frozen at start-up
  bool isStatic = true;
  BLString fileRef;
  BLString name;
  int collisionMode = 0;
  bool noMulti = true;
  int referenceBody = 0;  // a read index out of range becomes 0
  eng::Vec4 offset{0, 0, 0, 0};
  eng::Vec4 modelTranslation{0, 0, 0, 0};
  std::map<int, bool> obstacleMarks;  // body × 1024 + geom
  std::vector<std::unique_ptr<PhysicsBody>> bodies;

 private:
  enum class FileResult { kNone, kRead, kRefused };

  bool ReadBinaryDefinition(const BLBinaryXmlElement& element);
  // Reads the definition of the file named by the file reference.
  FileResult ReadReferencedFile();
  // Checks a definition just read: joints name existing bodies and every number is finite.
  bool CheckDefinition();
  // Drops the bodies and names of a refused definition (the flags read from the prototype and
  // the file reference stay) and prints why; answers false.
  bool Refuse(const char* reason);
  void ClampReferenceBody();
};
