// WaitingPoint: an invisible spot of the map where persons stop and wait (strollers, gazers,
// taxi and bus passengers, gangsters, seats, landing stages). Map makers place them in the
// editor; the game also makes them at run time: a bus stop or taxi stand places one on its wait
// area, and each object that persons gather around makes one for itself (type 9).
//
// The point does not move anybody. Person roles find active points near an idle person, enter
// themselves in the point's list and walk there; vehicle modules take waiting persons out of the
// list. The point keeps the list consistent when it is switched off or destroyed (civilians of
// gazer points and of bus and taxi stops are sent away), stores itself in the map and in
// savegames, and draws itself in the editor (a translucent sphere of its radius, an arrow, its
// ground circles and, for the landing stages and gazer points, the catchment markers).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.h"
#include "game/objects/actor.h"
#include "game/scene/undo_step.h"

class EGenericObject;
class EScene;
namespace eng {
class MeshBufferObject;
class VertexMeshBuffer;
}  // namespace eng

class WaitingPoint : public Actor {
 public:
  // The stored types (the editor's "Types" list, and 9 for an object's own point).
  enum Type : int32_t {
    WT_CIVIL_WAIT = 0,       // "Civil wait"
    WT_GAZER_LOCATION = 1,   // "Gazer location"
    WT_TAXI_STATION = 2,     // "Taxi station"
    WT_BUS_STOP = 3,         // "Bus stop"
    WT_GAZER_TARGET = 4,     // "Gazer target"
    WT_GANGSTER_STOP = 5,    // "Gangster stop"
    WT_TFMB_LANDING = 6,     // "TFMB Landing stage"
    WT_FMB_LANDING = 7,      // "FMB Landing stage"
    WT_SEATING = 8,          // "Seating"
    WT_OBJECT = 9,           // the waiting point of a game object
  };
  // The type of the point a game object makes for itself.
  static constexpr int32_t kObjectType = WT_OBJECT;
  // The editor's sphere: 10 rings by 10 sectors, two triangles a cell.
  static constexpr int kSphereVertices = 600;
  // The catchment circle's points lie one degree apart; every tenth may carry a marker.
  static constexpr int kMarkerEvery = 10;

  WaitingPoint() : Actor(AK_WAITING_POINT) {}
  // A point at the position with the radius (catchment radius the same), rebuilt at once.
  WaitingPoint(const eng::Vec4& position, float radius);
  // Releases the editor display, sends the civilians of gazer points and of bus and taxi stops
  // away and empties the list.
  ~WaitingPoint() override;

  // Enters the class in the actor class table (kind AK_WAITING_POINT).
  static void RegisterClass();

  // --- The waiting persons ---
  // Appends the person (a person may stand in the list more than once).
  void AddPerson(Actor* person);
  // Removes the first entry holding the person; false when it is not listed.
  bool RemovePerson(Actor* person);
  // Removes and answers the first person; null when nobody waits.
  Actor* PopFirstPerson();
  // Takes every entry of the person out (the scene calls it when a person leaves the scene, so
  // that no list keeps a pointer to a deleted person); answers how many were removed.
  int ForgetPerson(const Actor* person);
  const std::vector<Actor*>& GetPersons() const { return mPersons; }

  // --- Settings. Those that name an edit first record a WaitingPointEditStep of that name while
  // the editor exists (see RecordEdit) ---
  void SetDirection(const eng::Vec4& direction);  // "Direction"; no rebuild
  void SetPosition(const eng::Vec4& position);    // "Position"; rebuild
  void SetRadius(float radius);                   // "Radius"; rebuild
  // "CatchmentRadius": in the editor the catchment markers are hidden first. The box follows
  // the new value (the sphere is not rebuilt).
  void SetCatchmentRadius(float radius);
  void Move(const eng::Vec4& offset);  // "Move"; rebuild
  // "MoveToFloor": the sphere rests on the ground (z = ground + radius); rebuild.
  void MoveToFloor();
  // "MoveCenterToFloor": the centre on the ground; rebuild.
  void MoveCenterToFloor();
  void SetType(int32_t type) { mType = type; }
  // The chance that a passing person accepts the point, accepted from 0 to 1 (others change
  // nothing).
  void SetProbability(float probability) {
    if (probability >= 0.0f && probability <= 1.0f) mProbability = probability;
  }
  void SetDurationVariance(float variance) { mDurationVariance = variance; }
  void SetAssociatedObject(EGenericObject* object) { mAssociatedObject = object; }
  // Persons only choose active points. Switching a point off in a game empties its list; the
  // civilians of gazer points (types 1 and 4) are sent away first. In the editor the list stays.
  void SetActive(bool active);
  // The editor shows the sphere and markers: on rebuilds, off releases the sphere.
  void SetMarkerVisible(bool visible);

  // --- Display ---
  // The editor's sphere (while the marker is visible and the editor exists), the box and the
  // scene-grid entry.
  void Rebuild();
  // Shows or hides the catchment markers: squares every ten degrees on the catchment circle
  // where the circle lies inside marked virtual-object areas (sense true) or outside them (sense
  // false), and a chord of squares between the last entry into and exit out of them. The same
  // pair twice does nothing.
  void ShowCatchmentMarkers(bool show, bool sense);
  // The editor dialog's drawing of its point: the debug figure, a white cross and the markers
  // (sense false while a Ctrl key is held down).
  void DrawEditor();
  // The debug figure: cross on the ground, arrow of the direction, circle of the radius and,
  // for types 1, 4, 6 and 7, the green circle of the catchment radius.
  void DrawDebugFigure() const;

  // --- Other ---
  // The seat of a seating point: the first plain object near the point whose prototype file
  // name ends in "_seat" before a four-character extension. None found keeps the old one.
  void FindSeat();
  // Copies position, radii, direction, probability, duration, active flag, type and the list
  // (not the duration variance, the marker flag, the associated object or the display).
  void CopyFrom(const WaitingPoint& other, bool rebuild);

  // --- Stored forms: the map record (version 260) and the archive ---
  bool WriteToStream(BLFile* file) override;
  bool ReadFromStream(BLFile* file) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  // The catchment markers' places (centres on the ground plane, z 0) for a centre, a radius and
  // a sense, given the area test of a point: every tenth circle point that is "on", then the
  // chord from the last entry to the last exit. Exposed for the tests.
  using AreaTest = bool (*)(void* context, float x, float y);
  static std::vector<eng::Vec3> ComputeMarkerPlaces(float x, float y, float radius, bool sense, AreaTest test,
                                                     void* context);
  int GetMarkerCount() const { return mMarkerCount; }
  const eng::VertexMeshBuffer* GetSphereMesh() const { return mSphereMesh.get(); }
  const eng::VertexMeshBuffer* GetMarkerMesh() const { return mMarkerMesh.get(); }
  // How often the marker mesh was built (a repeated pair builds nothing).
  int GetMarkerBuilds() const { return mMarkerBuilds; }

  // --- Fields, in their stored order ---
  eng::Vec4 mDirection{1.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
  float mRadius = 100.0f;
  float mCatchmentRadius = 100.0f;
  bool mMarkerVisible = true;
  bool mActive = true;
  int32_t mType = WT_CIVIL_WAIT;
  float mProbability = 1.0f;
  float mDuration = 5.0f;
  float mDurationVariance = 3.0f;
  EGenericObject* mAssociatedObject = nullptr;  // type 8: the seat; type 9: the object
  bool mMarkersShown = false;
  bool mMarkersSense = false;

 private:
  friend class WaitingPointEditStep;
  // Records the edit step of that name while the editor exists and records undo.
  void RecordEdit(const char* name);
  // The list's civilians (role type 1 persons) leave the point.
  void SendCiviliansAway();
  void ReleaseSphere();
  void ReleaseMarkers();
  // The box (the cube of the larger radius around the position) and the grid entry.
  void UpdateBox();
  // Builds the marker mesh for the places.
  void BuildMarkerMesh(const std::vector<eng::Vec3>& places);

  std::vector<Actor*> mPersons;  // in order of arrival
  std::shared_ptr<eng::VertexMeshBuffer> mSphereMesh;
  std::shared_ptr<eng::MeshBufferObject> mSphereObject;
  std::shared_ptr<eng::VertexMeshBuffer> mMarkerMesh;
  std::shared_ptr<eng::MeshBufferObject> mMarkerObject;
  int mMarkerCount = 0;
  int mMarkerBuilds = 0;
};

// The undo step of a waiting point's setters: a complete snapshot of the point before the
// change (never shown in the editor); undo and redo swap the live point with the snapshot.
class WaitingPointEditStep : public UndoStep {
 public:
  // Titled "Edit WaitingPoint: <name>", or "Edit WaitingPoint" without a name.
  WaitingPointEditStep(WaitingPoint& point, const char* name);
  // Takes the snapshot out of the scene grid before destroying it.
  ~WaitingPointEditStep() override;
  bool Undo() override;
  bool Redo() override { return Undo(); }
  int GetSize() const override { return static_cast<int>(sizeof(*this) + sizeof(WaitingPoint)); }
  static BLString MakeLabel(const char* name);
  const WaitingPoint& GetSnapshot() const { return *mSnapshot; }

 private:
  WaitingPoint* mPoint;  // not owned
  std::unique_ptr<WaitingPoint> mSnapshot;
};

// The scene's frame for its waiting points: while the editor runs (and no game) every point
// shows its sphere unless the editor's option that hides waiting points is set.
void UpdateWaitingPointDisplays(EScene& scene);
