// Object handles: the small value objects through which commands, missions and script functions
// reach the actors of the scene. A handle names one actor by its identifier and keeps the actor it
// stood for when it was made; it owns nothing and keeps nothing alive.
//
// Validity: a handle is valid only while the scene's actor for its identifier is the very actor
// it holds (one hash lookup, on every call). An actor that left the scene makes every handle to
// it invalid, even when a savegame, a recording or a peer later brings in another actor under
// the same identifier. Every operation on an invalid handle does nothing and answers a neutral
// value (kind 1, hidden, distance 0 ...); no operation reports an error.
//
// GameObject is the base over any actor; FireObjectHandle adds the fire object. The handle over a
// model-bearing object (GenericObject) is in game/commands/generic_object_handle.h. This header
// is read by every command: it declares, the logic is in object_handle.cpp. Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "engine/math.h"

class Actor;
class EFireObject;

class GameObject {
 public:
  // An empty handle: identifier 0, no actor, never valid.
  GameObject() = default;
  // The actor and its identifier (0 for null).
  explicit GameObject(Actor* actor);
  GameObject(const GameObject& other);
  GameObject& operator=(const GameObject& other);

  virtual ~GameObject() = default;
  // The centre of the actor's box; the zero vector when invalid.
  virtual eng::Vec3 GetPosition() const;
  // Moves nothing in the base; the typed handles move their object.
  virtual void SetPosition(const eng::Vec3& position);
  // Draws the actor's box in that colour for debugging.
  virtual void DrawBoundingBox(int red, int green, int blue) const;
  // The handle holds an actor and the scene's actor for its identifier is that actor.
  virtual bool IsValid() const;

  // Makes the handle stand for another actor (0 and no actor for null), keeping its class.
  void Assign(Actor* actor);
  // A handle to the scene's actor of that identifier, or an empty handle.
  static GameObject FromId(int32_t id);
  // The actor while the handle is valid, else null.
  Actor* GetObject() const;

  // --- Queries (the neutral value when invalid) ---
  int32_t GetId() const;                  // 0
  uint32_t GetType() const;               // the actor's kind bit; 1
  BLWString GetName() const;              // empty text
  bool IsHidden() const;                  // true
  float GetRadius() const;                // half the 3D box diagonal; 0
  float GetRadius2D() const;              // half the ground-plane box diagonal; 0
  float GetHeight() const;                // box height; 0
  int32_t GetUserValue() const;           // 0
  // Ground-plane distance of the centres minus both 2D radii; 0 also for a null or invalid other.
  float GetEdgeDistance2D(const GameObject* other) const;
  // The point from which the other handle's actor (none for null or invalid) approaches this
  // actor for the action type; the zero vector.
  eng::Vec3 GetApproachPoint(const GameObject* other, int actionType) const;
  // The name equals the text, case ignored; false also for null.
  bool HasName(const char* name) const;
  // The name begins with the text, case ignored (an empty text always matches); false for null.
  bool NameStartsWith(const char* prefix) const;

  // --- Actions (nothing happens when invalid) ---
  void Show();
  void Hide();
  void SetUserValue(int32_t value);
  // A plain object, house, vehicle, person or open house takes the route class and its shapes in
  // the route finder follow; false for other kinds.
  bool SetRouteClass(int32_t routeClass);
  // The same five kinds leave the route finder (shapes and search); false for other kinds.
  bool RemoveFromRouteFinder();
  // A virtual object takes the terrain class of that name and the route finder its areas anew;
  // false for other kinds.
  bool AddTerrainClass(const char* name);
  // Whether (x, y) lies inside a virtual object's polygon; false for other kinds.
  bool ContainsPoint(float x, float y) const;

  int32_t mId = 0;
  Actor* mObject = nullptr;
  // The actor's serial when the handle was made: an actor made later at the same address under
  // the same identifier is another one.
  uint64_t mSerial = 0;

 protected:
  // The other handle's actor when its kind is `kind` (how typed handles are made from a
  // GameObject), else null.
  static Actor* ActorOfKind(const GameObject& other, uint32_t kind);
};

// The handle over a fire object.
class FireObjectHandle : public GameObject {
 public:
  FireObjectHandle() = default;
  explicit FireObjectHandle(EFireObject* fireObject);
  // The other's identifier and actor; the fire object only when the actor is one (kind 128).
  explicit FireObjectHandle(const GameObject& other);
  FireObjectHandle(const FireObjectHandle& other);
  FireObjectHandle& operator=(const FireObjectHandle& other);

  ~FireObjectHandle() override = default;
  // The fire object's own position.
  eng::Vec3 GetPosition() const override;
  // Moves the fire object to the point, keeping its axes.
  void SetPosition(const eng::Vec3& position) override;
  // The base validity and a fire object that is the handle's actor.
  bool IsValid() const override;

  void Ignite();
  void SetMaterial(const char* name);
  // Create (or remove) the instances of the small-fire or large-fire effect list.
  void StartSmallFireEffects();
  void StartLargeFireEffects();
  void RemoveSmallFireEffects();
  void RemoveLargeFireEffects();
  // Removes both effect sets and takes away heat (-1000000 with factor 1000).
  void CoolDown();
  // Cold, full energy, neither burning nor active, no effects.
  void Reset();
  // On: the fire object activates itself; off: its active flag is cleared.
  void Activate(bool on);
  void SetTemperature(float temperature);
  float GetMaxTemperature() const;  // 0
  bool IsBurning() const;           // false
  float GetEnergy() const;          // 1.0
  void SetEnergy(float energy);
  bool IsBurnedOut() const;  // false
  // Sets only the fire object: the actor when it is a fire object, else null.
  void SetFireObject(Actor* actor);

  // The fire object while the handle is valid, else null.
  EFireObject* GetFireObject() const;

  EFireObject* mFireObject = nullptr;
};
