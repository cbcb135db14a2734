// EDestructionMarker: the base of the freeplay clean-up markers. A marker remembers one object an
// incident damaged, removed or displaced (its identifier, where it was) and undoes the damage
// once the marker has waited long enough, nobody looks at the place and the place is clear. The
// freeplay controller keeps every marker in its queue (EDestructionMarkerQueue), checks the
// oldest ones each tick and deletes a marker once its Apply has run.
//
// Times are the game session's clock (game time, saved with the game): markers do not age while
// the game is paused, follow the game speed and keep their ages through a savegame.
//
// The check answers: 0 act now, 1 keep waiting, 2 wait the whole time again from the beginning.
//
// Loading makes markers by type number through the load-creator table below; each marker type
// registers its creator there. Main thread only.
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/scene/serializable.h"

class BLArchive;
class BLXmlElement;
class EGenericObject;

// The clean-up settings the markers read: the element "cleanup" of the freeplay parameter file.
// Times in seconds, radii in metres.
struct CleanupParameters {
  float waitMin = 300.0f;                 // "wait" "min": wait after creation or restart
  float waitMax = 480.0f;                 // "wait" "max": unbroken view after which the hold ends
  float choppedTreeNoPeople = 8.0f;       // "choppedtree" "safetyradius_nopeople"
  float choppedTreeNoFire = 20.0f;        // "choppedtree" "safetyradius_nofire"
  float killedPerson = 10.0f;             // "killedperson" "safetyradius"
  float deleteObject = 10.0f;             // "deleteobject" "safetyradius"
  float deleteWreck = 10.0f;              // "deletewreck" "safetyradius"
  float unburnObject = 10.0f;             // "unburnobject" "safetyradius"
  float restoreSource = 10.0f;            // "restoreposition" "safetyradius_source"
  float restoreDestination = 10.0f;       // "restoreposition" "safetyradius_destination"
  int32_t sliceableCarWaitMultiplier = 5; // "sliceablecar" "waitmultiplier"

  // Changes the values the "cleanup" element holds and keeps the others. Values that are not
  // finite numbers, negative times and radii and negative multipliers are ignored.
  void Read(const BLXmlElement& cleanup);
};

// The freeplay parameter file the controller reads its clean-up settings from.
inline constexpr const char16_t* kFreeplayParameterFile = u"mod:Specs/freeplayparameters.xml";

class EDestructionMarker : public ESerializable {
 public:
  // Type numbers run from 0 to kTypeCount - 1.
  static constexpr int32_t kTypeCount = 13;
  // The surroundings are tested at most this often (seconds) per marker.
  static constexpr float kSurroundingsInterval = 10.0f;
  // The share of the screen beyond each edge that still counts as in view.
  static constexpr float kViewMargin = 0.2f;
  // In a multiplayer session: the square around any player's camera that counts as in view.
  static constexpr float kNearCameraRange = 4000.0f;
  // The check answers.
  static constexpr int32_t kGoOn = 0;
  static constexpr int32_t kKeepWaiting = 1;
  static constexpr int32_t kRestart = 2;
  // The fewest bytes a stored marker takes (its type number and the base record).
  static constexpr int64_t kMinStoredBytes = 40;

  static constexpr float MetersToUnits(float meters) { return fpevents::MetersToUnits(meters); }

  ~EDestructionMarker() override = default;
  EDestructionMarker(const EDestructionMarker&) = delete;
  EDestructionMarker& operator=(const EDestructionMarker&) = delete;

  // The base record: created time, position, view radius, object id, view start time, last
  // check time, type. Types append their own fields.
  bool SerializeTo(BLArchive& archive) override;
  // Reads it back; false for a cut record, a stored type other than the marker's own, or times
  // that are not finite. Times ahead of the clock are taken as now.
  bool SerializeFrom(BLArchive& archive) override;

  // The object's part of the check; the base is the view hold.
  virtual int32_t CheckObject();
  // The place's part, asked at most every kSurroundingsInterval seconds; the base finds it clear.
  virtual int32_t CheckSurroundings();
  // Undoes the damage (nothing when the object is gone).
  virtual void Apply() = 0;
  // Whether Apply deletes the object (no second marker is made for it then).
  virtual bool RemovesObject() const { return false; }

  // The marker has waited the "wait" "min" time since its creation or restart.
  bool IsDue() const;
  // CheckObject every call; the surroundings at most every kSurroundingsInterval seconds.
  int32_t Check();
  // Waits the whole time again from now.
  void Restart();
  // 0 when the place is out of view (the unbroken view starts again) or has been in view for the
  // "wait" "max" time without a break; 1 while it is in view for less.
  int32_t HoldWhileViewed();
  // Whether the marker's position is in view: in a multiplayer session near any player's
  // camera; otherwise on the main view widened by a fifth of the screen on every side.
  bool IsInView() const;
  static bool IsPositionInView(const eng::Vec4& position);

  // The area tests: what lies in the axis-aligned square of the half size (metres) around the
  // point, by the route finder's collision shapes.
  static bool AnyPlayerUnit(const eng::Vec4& centre, float radiusMeters);
  static bool AnyPersonOrVehicle(const eng::Vec4& centre, float radiusMeters);
  static bool AnyFreeInjuredPerson(const eng::Vec4& centre, float radiusMeters);
  static bool AnyEnclosedPersonCar(const eng::Vec4& centre, float radiusMeters);
  static bool AnyBurning(const eng::Vec4& centre, float radiusMeters);
  static bool AnyBurningOrBurnt(const eng::Vec4& centre, float radiusMeters);

  // The clock the markers run on: the game session's game time in seconds.
  static float Clock();
  // The clean-up settings in force: the running freeplay controller's, else the defaults.
  static const CleanupParameters& Parameters();

  int32_t GetType() const { return mType; }
  int32_t GetObjectId() const { return mObjectId; }
  const eng::Vec4& GetPosition() const { return mPosition; }
  float GetCreatedTime() const { return mCreatedTime; }
  float GetViewStartTime() const { return mViewStartTime; }
  float GetLastCheckTime() const { return mLastCheckTime; }
  // The marked object, null when it is gone.
  EGenericObject* GetObject() const;

 protected:
  // A marker of the type for the object: its identifier and position now.
  EDestructionMarker(int32_t type, const EGenericObject& object);
  // A marker of the type for the identifier at the position.
  EDestructionMarker(int32_t type, int32_t objectId, const eng::Vec4& position);
  // The load constructor of a type: sets only the type; the record gives the rest.
  explicit EDestructionMarker(int32_t type);

  float mCreatedTime = 0.0f;
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t mObjectId = -1;
  float mViewRadius = 0.0f;
  float mViewStartTime = 0.0f;
  float mLastCheckTime = 0.0f;
  int32_t mType = -1;
};

// The load-creator table: the default construction of each marker type by type number.
using DestructionMarkerCreator = EDestructionMarker* (*)();

// Registers (null removes) the creator of the type; false for a number outside 0 to 12.
bool RegisterDestructionMarkerCreator(int32_t type, DestructionMarkerCreator creator);
// A new marker of the type made for loading, null when the type has no creator.
EDestructionMarker* CreateDestructionMarkerForLoad(int32_t type);
