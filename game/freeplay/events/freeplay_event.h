// EFreeplayEvent: the base of the freeplay incident kinds. The controller keeps one object of
// each kind for the whole game (its roster, freeplay_event_roster.h) and reuses it run after run:
// it hands the kind its parameters (LoadParameters), prepares it for the map (Init), draws it and
// asks it to start (Trigger), calls Update every tick and books the end the kind reports through
// Finish. The base holds what every kind shares: the identifying strings, the common parameters,
// the placement area, the running state with the event number, a countdown, the trigger
// statistics, and the record of these fields. Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/scene/serializable.h"

class BLArchive;
class BLXmlElement;
class EGenericObject;
class EPerson;

// What the placement test asks of the route finder's terrain areas: whether a terrain area's
// ground outline holds the point, and whether one holds it in three dimensions. The route finder
// answers by default; tests install their own (SetFreeplayTerrainAreas).
class FreeplayTerrainAreas {
 public:
  virtual ~FreeplayTerrainAreas() = default;
  virtual bool IsInAreaOutline(const eng::Vec3& point) const;
  virtual bool IsInArea(const eng::Vec3& point) const;
};
// Installs the terrain area view (null puts the route finder's back); returns the one before.
FreeplayTerrainAreas* SetFreeplayTerrainAreas(FreeplayTerrainAreas* areas);

class EFreeplayEvent : public ESerializable {
 public:
  // The longest text id, type name or supervisor name a record may hold (characters).
  static constexpr int kMaxRecordString = 256;
  // The placement area lies this many units inside the map boundary's box on x and y.
  static constexpr float kAreaInset = 1000.0f;

  // An event of the kind named by its type name ("EFPSaboteur").
  explicit EFreeplayEvent(const char16_t* typeName);
  explicit EFreeplayEvent(const char* typeName);
  ~EFreeplayEvent() override = default;
  EFreeplayEvent(const EFreeplayEvent&) = delete;
  EFreeplayEvent& operator=(const EFreeplayEvent&) = delete;

  // --- Virtual operations, in their fixed order ---
  // The base record (21 fields); a kind writes the base first and appends its own fields. A read
  // refuses strings longer than kMaxRecordString and numbers that are not finite, and then fails
  // the archive (the load fails).
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  // The placement area: the map boundary's box (the inner boundary with 3 points or more, else
  // the outer one) moved kAreaInset inwards on x and y. Kinds with per-map state call the base
  // first and then reset their state.
  virtual void Init();
  // The drawing weight; a kind with a time-zone factor multiplies mAverageFrequency by it.
  virtual float GetAverageFrequency() const = 0;
  virtual BLWString GetTextId() const { return mTextId; }
  virtual BLWString GetSupervisorStart() const { return mSupervisorStart; }
  virtual BLWString GetSupervisorFinish() const { return mSupervisorFinish; }
  // Whether the kind stays a candidate although its worth exceeds the budget.
  virtual bool IgnoresWorthLimit() const { return false; }
  // Tries to start the event now (the place and object it starts at are written): 0 not
  // possible (nothing changed), 1 started without a place to announce (announced by itself or
  // hidden until an observer activates it), any other value (2) started at the place. Over
  // budget the controller discards the result, so a kind must not start then.
  virtual int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) = 0;
  // Reads the common keys (then a kind reads its own): with `reset` every member first takes its
  // default. True only when the mandatory keys "Enabled", "AverageFrequency" and "Worth" (and a
  // kind's own mandatory keys) were read; a missing key leaves its member as it was.
  virtual bool LoadParameters(const BLXmlElement& element, bool reset);
  // The points a solved event earns outside the campaign; 0 in the base.
  virtual int32_t GetPoints() const { return 0; }
  // Every simulation tick, active or not, after the controller lowered the countdown: a kind
  // returns at once while inactive, else checks whether its incident is solved or lost.
  virtual void Update() = 0;
  // A hidden start that waited too long for its announcement is given up (EndHiddenStart): a
  // kind that holds a person or object for it calls off what it set going, drops its observer
  // and forgets the identifier, so that the kind can be drawn again. Nothing in the base.
  virtual void ReleaseHiddenStart() {}

  // --- The base's own operations ---
  // Ends the run: clears mHiddenWorth (always); an active event becomes inactive, is booked by
  // the running controller (which still sees its number and countdown), then its number is -1
  // and its countdown -1.0. On an inactive event nothing else happens.
  void Finish(bool success, bool announce);
  // Ends a hidden start unannounced: the kind releases what it held (ReleaseHiddenStart), its
  // worth no longer counts and the number it took is given up. Nothing on an active event.
  void EndHiddenStart();
  // Marks the event active; an event without a number takes the controller's next one.
  void MarkActive();
  // A hidden start: the next CountTrigger counts it as such.
  void MarkHiddenStart() { mHiddenStartPending = true; }
  // Books one trigger outcome: a pending hidden start, else a placed start or another attempt.
  void CountTrigger(bool placed);
  // Whether the position lies inside the placement area (bounds included), not beneath or above
  // a terrain area whose outline holds it, and with `checkEventArea` in the controller's event
  // area.
  bool IsValidPosition(const eng::Vec4& position, bool checkEventArea) const;
  // The first person of the route finder's shapes in the square centre ± radius (their order)
  // that is not `excluded`, has the role type, sits in no vehicle, is not carried or linked,
  // and lies within the radius in 3D; null when none.
  static EPerson* FindPersonNear(const EGenericObject* excluded, const eng::Vec4& centre, float radius,
                                 int32_t roleType);
  // The prototype tests against the event lists (prototype name, case ignored).
  static bool IsCivilianPrototype(const EGenericObject* object);
  static bool IsGangsterPrototype(const EGenericObject* object);
  static bool IsDogPrototype(const EGenericObject* object);
  // The child element named by the key and its attribute "value" read as an integer, a float
  // or a bool (integer above 0); `value` is written only when both exist (and a float is
  // finite). Whether it was written.
  static bool ReadIntParameter(const BLXmlElement& element, const char* key, int32_t& value);
  static bool ReadFloatParameter(const BLXmlElement& element, const char* key, float& value);
  static bool ReadBoolParameter(const BLXmlElement& element, const char* key, bool& value);

  // --- State ---
  const BLWString& GetTypeName() const { return mTypeName; }
  // Whether the type name is the narrow text (exactly).
  bool HasTypeName(const char* typeName) const;
  bool IsEnabled() const { return mEnabled; }
  bool MayAppearAsFirstEvent() const { return mMayAppearAsFirstEvent; }
  float GetWorth() const { return mWorth; }
  int32_t GetResolveValue() const { return mResolveValue; }
  float GetMinDurationBetweenEventsOffset() const { return mMinDurationBetweenEventsOffset; }
  bool IsActive() const { return mActive; }
  int32_t GetEventId() const { return mEventId; }
  void SetEventId(int32_t id) { mEventId = id; }
  float GetCountdown() const { return mCountdown; }
  void SetCountdown(float seconds) { mCountdown = seconds; }
  bool IsTextIdInRecentKey() const { return mTextIdInRecentKey; }
  bool HasHiddenWorth() const { return mHiddenWorth; }
  void SetHiddenWorth(bool hidden) { mHiddenWorth = hidden; }
  bool IsHiddenStartPending() const { return mHiddenStartPending; }
  int32_t GetPlacedStarts() const { return mPlacedStarts; }
  int32_t GetOtherTriggers() const { return mOtherTriggers; }
  int32_t GetHiddenStarts() const { return mHiddenStarts; }
  const eng::Vec3& GetAreaMin() const { return mAreaMin; }
  const eng::Vec3& GetAreaMax() const { return mAreaMax; }

 protected:
  // The convention of the kinds that track a culprit or a single object (their
  // FinishAndRelease): Finish announced, then the tracked identifier is -1.
  void FinishAndRelease(bool success, int32_t& trackedId) {
    Finish(success, true);
    trackedId = -1;
  }

  // Members in their fixed order (the record's order is SerializeTo's).
  BLWString mTextId;
  BLWString mTypeName;
  BLWString mSupervisorStart;
  BLWString mSupervisorFinish;
  eng::Vec3 mAreaMin;
  eng::Vec3 mAreaMax;
  bool mEnabled = false;
  bool mMayAppearAsFirstEvent = false;
  float mAverageFrequency = 10.0f;
  float mWorth = 10.0f;
  int32_t mResolveValue = 10000;
  bool mActive = false;
  // The event number every object of the run carries as its event tag; -1 none.
  int32_t mEventId = -1;
  float mMinDurationBetweenEventsOffset = 0.0f;
  // Seconds of a running deadline; -1.0 none. While it runs a success earns half.
  float mCountdown = -1.0f;
  bool mTextIdInRecentKey = false;
  int32_t mPlacedStarts = 0;
  int32_t mOtherTriggers = 0;
  int32_t mHiddenStarts = 0;
  bool mHiddenStartPending = false;
  // Triggered but not announced yet: the worth counts as hidden worth in the budget.
  bool mHiddenWorth = false;
};
