// Trigger: a named zone of the map (a polygon raised into a prism) that missions and freeplay
// events watch to learn which objects have entered it. It can count its successes and stop
// reporting after the first or after a set number, and can place a row of area lights along its
// outline.
#pragma once

#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "game/objects/actor.h"

class Polygon;
class ZonePrism;

class Trigger : public Actor {
 public:
  static constexpr float kDefaultHeight = 512.0f;
  // Whom the mission framework's trigger check reacts to.
  enum Flags : int32_t {
    TF_OBJECTS = 1 << 0,         // "TObjects"
    TF_VEHICLES = 1 << 1,        // "TVehicles"
    TF_PERSONS = 1 << 2,         // "TPersons"
    TF_BY_NAME = 1 << 3,         // "TByName"
    TF_VEHICLE_SQUADS = 1 << 4,  // "TVehicleSquads"
    TF_PERSON_SQUADS = 1 << 5,   // "TPersonSquads"
  };
  // When the trigger reports.
  enum RepeatMode : int32_t {
    RM_ONCE = 0,      // until the first success
    RM_ALWAYS = 1,    // every time
    RM_LIMITED = 2,   // until the success count reaches the limit
  };
  static constexpr const char16_t* kAreaLightPrototype = u"mod:Prototypes/Objects/Dummy/arealight.zqp";

  Trigger();
  ~Trigger() override;

  // Makes the class known to the scene's actor table (kind 0x800).
  static void RegisterClass();

  // The map record: actor record, version, height, flags, name filter (from version 257; narrow
  // in 257, wide after), polygon. A newer version, a damaged polygon or a short record fails.
  bool WriteToStream(BLFile* file) override;
  bool ReadFromStream(BLFile* file) override;
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;

  const Polygon* GetPolygon() const override { return mPolygon.get(); }

  // Fills the found-objects list with the actors of the kinds (hidden ones too) that stand in
  // the prism, the last found at the head; counts a success when any was found. Nothing is
  // found once the repeat mode's reports are used up.
  void CheckObjects(uint32_t kinds);
  const std::vector<Actor*>& GetFoundObjects() const { return mFound; }
  void SetPolygon(const Polygon& polygon);
  void SetHeight(float height);
  float GetHeight() const { return mHeight; }
  // Rebuilds the editor's display when the trigger is shown in the editor.
  void Refresh();
  void SetShown(bool shown);
  bool IsShown() const { return mShown; }
  // Places area-light objects named `name` every `spacing` units along each edge, turned to
  // look along it; answers how many were placed.
  int CreateAreaLights(const BLWString& name, float spacing);
  // The places and turns CreateAreaLights gives its lights.
  struct LightPlacement {
    eng::Vec3 position;
    eng::Mat3 rotation;
  };
  std::vector<LightPlacement> GetAreaLightPlacements(float spacing) const;

  const ZonePrism* GetDisplay() const { return mDisplay.get(); }

  std::unique_ptr<Polygon> mPolygon;  // closed
  float mHeight = kDefaultHeight;
  int32_t mFlags = 0;
  BLWString mNameFilter;
  bool mActive = true;
  bool mThirdFlag = false;
  int32_t mRepeatMode = RM_ALWAYS;
  int32_t mLimit = 0;
  int32_t mSuccessCount = 0;

 private:
  void RebuildDisplay();
  // Enters the trigger into the scene grid's cells of its box (a read box in the game).
  void EnterGrid();

  std::unique_ptr<ZonePrism> mDisplay;
  bool mShown = true;
  std::vector<Actor*> mFound;
};
