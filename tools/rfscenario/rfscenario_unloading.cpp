// The scenario runner's unloading: the evacuation transport's "area_*" zones and its cargo, a
// boat's landing stage, a diving zone and divers who swim in the layout's water.
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "baselib/codepage.h"
#include "game/actions/lift_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actors/virtual_object.h"
#include "game/actors/waiting_point.h"
#include "game/persons/person.h"
#include "game/scene/polygon.h"
#include "game/scene/terrain_class.h"
#include "game/vehicles/function_transevac.h"
#include "game/vehicles/vehicle.h"
#include "tools/rfscenario/rfscenario_orders.h"

namespace rfscenario {

namespace {

// Runs the scenario lines that deal with unloading, diving and swimming. HandleUnloading tests
// each line's first word: one group of words sets up zones, a landing stage, cargo and swimmers,
// "order" appends an action to a unit, and "expect" checks the outcome and counts failures. Zones
// go into the scene and are found there again by name, while mUnloading keeps the swimmers' names
// and whether the terrain registry was created here. TickUnloading uses those names to refresh
// mInWater from a unit's present position.
constexpr float kUnloadDegrees = 3.14159265f / 180.0f;
// A unit counts as standing in an area within this much beyond the area's edge (the free-place
// search moves a unit off the area's centre when others stand there).
constexpr float kAreaMargin = 200.0f;

}  // namespace

// The zones the lines made (by name) and the units that swim.
struct OrderRunner::UnloadingWorld {
  // Only a registry created by AddUnloadingZone is destroyed here. One that already existed
  // belongs to someone else and stays.
  ~UnloadingWorld() {
    if (ownsTerrainClasses) TerrainClassRegistry::Destroy();
  }
  bool ownsTerrainClasses = false;
  std::set<std::string> swimmers;
};

// The struct is complete only in this file, so its destructor has to be run from here.
void OrderRunner::DeleteUnloadingWorld(UnloadingWorld* world) { delete world; }

// Adds an upright box to the scene: a rectangular outline at height bottom, raised by height.
// Returns null if the scene takes no actor.
VirtualObject* OrderRunner::AddUnloadingZone(const std::string& name, const char* terrain, float x0, float y0,
                                            float x1, float y1, float bottom, float height) {
  if (mUnloading == nullptr) mUnloading.reset(new UnloadingWorld());
  // The zones read their terrain values from the data's terrain classes.
  if (TerrainClassRegistry::Get() == nullptr) {
    TerrainClassRegistry* registry = TerrainClassRegistry::Create();
    // Set even before Load runs, so that the destructor also removes a registry whose loading
    // brought nothing.
    mUnloading->ownsTerrainClasses = true;
    if (registry != nullptr) registry->Load();
  }
  VirtualObject::RegisterClass();
  auto* zone = static_cast<VirtualObject*>(mScene.GetScene().AddActor(new VirtualObject(), false));
  if (zone == nullptr) return nullptr;
  zone->AddTerrainClass(terrain);
  zone->SetName(BLString(name.c_str()).ToWide());
  // Switched off before the first point is added, so that building the outline leaves no undo
  // steps.
  zone->mPolygon->mRecordUndo = false;
  for (const eng::Vec3& p : {eng::Vec3{x0, y0, bottom}, eng::Vec3{x1, y0, bottom}, eng::Vec3{x1, y1, bottom},
                             eng::Vec3{x0, y1, bottom}})
    zone->mPolygon->AddPoint(p, false);
  zone->mHeight = height;
  // Comes last, when outline, height and terrain class are all in place.
  zone->Refresh();
  return zone;
}

// There are three outcomes. A line meant for another handler is rewound and gives false with
// handled left as it was. A line taken here sets handled and gives true, or false with error
// filled in. An expectation that does not hold still gives true, because it is counted in
// mFailures and is no error of the line.
bool OrderRunner::HandleUnloading(const std::string& word, std::istringstream& line, std::string& error,
                                  bool& handled) {
  const std::streampos start = line.tellg();
  const auto putBack = [&] {
    // A failed read leaves the stream in a failed state, in which seekg would do nothing, so the
    // state is cleared first.
    line.clear();
    line.seekg(start);
    return false;
  };
  if (word == "area") {
    handled = true;
    std::string name;
    float x = 0, y = 0, size = 0;
    if (!(line >> name >> x >> y >> size) || !(size > 0.0f)) {
      error = "area NAME X Y SIZE needs a size above 0";
      return false;
    }
    // X and Y are the centre and SIZE is the full edge: "area A 1000 2000 400" spans x 800 to 1200
    // and y 1800 to 2200.
    const float half = size * 0.5f;
    if (AddUnloadingZone(name, "Open ground", x - half, y - half, x + half, y + half, -100.0f, 300.0f) == nullptr) {
      error = "the scene made no zone";
      return false;
    }
    return true;
  }
  if (word == "divingzone") {
    handled = true;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!(line >> x0 >> y0 >> x1 >> y1) || !(x0 < x1) || !(y0 < y1)) {
      error = "divingzone X0 Y0 X1 Y1 needs the lower corner first";
      return false;
    }
    // From below the channel's bed to above a sunken car's roof.
    VirtualObject* zone = AddUnloadingZone("divingzone", "Diver", x0, y0, x1, y1, -300.0f, 600.0f);
    // Checked on the finished zone, since the diver value comes from the terrain class that the
    // zone was given by name.
    if (zone == nullptr || !(zone->GetTerrainClass().GetColumn(TC_DIVER) > 0.0f)) {
      error = "the diving zone needs the terrain class \"Diver\" with a \"diver\" value (\"media\" first)";
      return false;
    }
    return true;
  }
  if (word == "landingstage") {
    handled = true;
    float x = 0, y = 0, radius = 0, heading = 0;
    // HEADING is in degrees, counted from the x axis towards the y axis: 0 gives the direction (1,
    // 0) and 90 gives (0, 1).
    if (!(line >> x >> y >> radius >> heading) || !(radius > 0.0f)) {
      error = "landingstage X Y RADIUS HEADING needs a radius above 0";
      return false;
    }
    WaitingPoint::RegisterClass();
    auto* stage = static_cast<WaitingPoint*>(
        mScene.GetScene().AddActor(new WaitingPoint(eng::Vec4{x, y, 0.0f, 1.0f}, radius), false));
    if (stage == nullptr) {
      error = "the scene made no waiting point";
      return false;
    }
    stage->SetType(WaitingPoint::WT_TFMB_LANDING);
    // The direction points from the bank out to the water: the crew goes ashore against it.
    stage->SetDirection(
        eng::Vec4{std::cos(heading * kUnloadDegrees), std::sin(heading * kUnloadDegrees), 0.0f, 1.0f});
    // Called after type and direction are set, so that the rebuilt point includes both.
    stage->Rebuild();
    return true;
  }
  if (word == "load") {
    handled = true;
    std::string name, where;
    // Each lookup and cast below passes a null on, so a missing word, an unknown name or a wrong
    // kind of unit all end in the single error message.
    Named* named = line >> name >> where ? Find(name) : nullptr;
    // The transport is written with a leading '@': "@rtw" looks up the unit "rtw". A lone '@'
    // finds nothing.
    Named* carrier = where.size() > 1 && where[0] == '@' ? Find(where.substr(1)) : nullptr;
    auto* transport = carrier != nullptr ? dynamic_cast<EVehicle*>(carrier->unit) : nullptr;
    auto* module = transport != nullptr ? dynamic_cast<EVehicleFunctionTransEvac*>(transport->GetFunction()) : nullptr;
    auto* vehicle = named != nullptr ? dynamic_cast<EVehicle*>(named->unit) : nullptr;
    auto* person = named != nullptr ? dynamic_cast<EPerson*>(named->unit) : nullptr;
    // A vehicle and a person go through different calls of the transport's module. A unit that is
    // neither counts as not loaded.
    const bool loaded = module != nullptr && (vehicle != nullptr ? module->AddVehicle(vehicle)
                                                                 : person != nullptr && module->AddPerson(person));
    if (!loaded) {
      error = "load NAME @TRANSPORT needs a unit and a transport of type 400 with a free slot";
      return false;
    }
    return true;
  }
  if (word == "sunken") {
    handled = true;
    std::string name;
    Named* named = line >> name ? Find(name) : nullptr;
    if (named == nullptr || dynamic_cast<EPerson*>(named->unit) == nullptr) {
      error = "sunken NAME needs a person";
      return false;
    }
    // A drowned person lies hidden under the water until a diver finds it.
    named->unit->SetFlag(OF_HIDDEN);
    return true;
  }
  if (word == "swim") {
    handled = true;
    std::string name;
    if (!(line >> name) || Find(name) == nullptr || dynamic_cast<EPerson*>(Find(name)->unit) == nullptr) {
      error = "swim NAME needs a person";
      return false;
    }
    if (mUnloading == nullptr) mUnloading.reset(new UnloadingWorld());
    // A set, so naming the same swimmer twice changes nothing.
    mUnloading->swimmers.insert(name);
    // The runner loads no models: a diver gets the swimming clips of the bundled diver's model,
    // with which he takes a person he found in tow.
    if (Prototype* prototype = Find(name)->unit->GetPrototype(); prototype != nullptr && Find(name)->unit->HasCommand("Dive"))
      for (const char* clip : {"swim", "swimperson", "swimidle", "swimpersonidle"})
        if (prototype->mAnimations.find(BLString(clip)) == prototype->mAnimations.end()) {
          AnimationSetting setting;
          setting.mName = clip;
          prototype->mAnimations[BLString(clip)] = setting;
        }
    // Sets mInWater at once, so that the lines that follow already see the swimmer in the right
    // state.
    TickUnloading(*Find(name));
    return true;
  }
  if (word == "order") {
    std::string name, className;
    if (!(line >> name >> className)) return putBack();
    // Only these four actions are handled here. Any other order is rewound with its unit name and
    // class name unread, so another handler can parse it from the start.
    if (className != EActionUnloadTransEvac::kClassName && className != EActionEmptyBoat::kClassName &&
        className != EActionDive::kClassName && className != EActionUnloadPerson::kClassName)
      return putBack();
    handled = true;
    Named* named = Find(name);
    if (named == nullptr) {
      error = "no unit of that name";
      return false;
    }
    EGenericObject* unit = named->unit;
    bool pushed = false;
    if (className == EActionDive::kClassName) {
      float seconds = 0.0f;
      // Only the dive takes an argument. Zero seconds is allowed, a negative or missing time is
      // not.
      if (!(line >> seconds) || !(seconds >= 0.0f)) {
        error = "EActionDive SECONDS";
        return false;
      }
      // Orders are appended, so several lines for one unit queue up in the order written. A null
      // result means that the action was refused.
      pushed = unit->PushActionDive(APM_APPEND, seconds) != nullptr;
    } else if (className == EActionUnloadTransEvac::kClassName) {
      pushed = unit->PushActionUnloadTransEvac(APM_APPEND) != nullptr;
    } else if (className == EActionEmptyBoat::kClassName) {
      pushed = unit->PushActionEmptyBoat(APM_APPEND) != nullptr;
    } else {
      pushed = unit->PushActionUnloadPerson(APM_APPEND) != nullptr;
    }
    if (!pushed) error = "the action refused its owner";
    return pushed;
  }
  if (word == "expect") {
    std::string name, what;
    // Other kinds of expectation are rewound for another handler, as with orders.
    if (!(line >> name >> what) || (what != "in" && what != "ashore" && what != "marked" && what != "surfaced")) return putBack();
    handled = true;
    Named* named = Find(name);
    if (named == nullptr) {
      error = "no unit of that name";
      return false;
    }
    const EGenericObject& unit = *named->unit;
    bool holds = false;
    if (what == "in") {
      std::string area;
      line >> area;
      const auto* zone = dynamic_cast<const VirtualObject*>(mScene.GetScene().FindVirtualObjectByName(area.c_str()));
      if (zone == nullptr) {
        error = "expect NAME in AREA needs an area of that name";
        return false;
      }
      const eng::Vec3 low = zone->GetBoxMin(), high = zone->GetBoxMax();
      // Only x and y count, not the height. With the margin, an area from x 800 to 1200 accepts a
      // unit from 600 to 1400.
      holds = !unit.IsHidden() && unit.mPosition.x >= low.x - kAreaMargin && unit.mPosition.x <= high.x + kAreaMargin &&
              unit.mPosition.y >= low.y - kAreaMargin && unit.mPosition.y <= high.y + kAreaMargin;
      std::printf("  %s at (%.0f, %.0f), %s from (%.0f, %.0f) to (%.0f, %.0f)\n", name.c_str(),
                  static_cast<double>(unit.mPosition.x), static_cast<double>(unit.mPosition.y), area.c_str(),
                  static_cast<double>(low.x), static_cast<double>(low.y), static_cast<double>(high.x),
                  static_cast<double>(high.y));
    } else if (what == "ashore") {
      // Being over land is not enough: a unit still attached to another one, or hidden, has not
      // been put ashore.
      holds = !unit.IsHidden() && unit.GetAttachedTo() == nullptr &&
              !mScene.IsOverWater(unit.mPosition.x, unit.mPosition.y);
      std::printf("  %s at (%.0f, %.0f)%s\n", name.c_str(), static_cast<double>(unit.mPosition.x),
                  static_cast<double>(unit.mPosition.y), unit.IsHidden() ? " hidden" : "");
    } else if (what == "surfaced") {
      // No longer hidden under the water, and a unit lifts it or carries it.
      bool lifted = false;
      for (const Named& other : mUnits) {
        const auto* lift = dynamic_cast<const EActionLiftPerson*>(other.unit->GetCurrentAction());
        // Either stage counts: a unit whose current action is lifting this person, or one that
        // already carries it. The cast gives null for units that are doing something else.
        if ((lift != nullptr && lift->GetPersonId() == unit.GetId()) || other.unit->GetCarriedPersonID() == unit.GetId())
          lifted = true;
      }
      holds = !unit.HasFlag(OF_HIDDEN) && lifted;
      std::printf("  %s %s, %s\n", name.c_str(), unit.HasFlag(OF_HIDDEN) ? "hidden under water" : "found",
                  lifted ? "lifted" : "not lifted");
    } else {
      // A buoy floats above the unit's middle, and a crane may recover the unit.
      const auto* buoy =
          dynamic_cast<const EGenericObject*>(mScene.GetScene().FindObjectByName(unloading::kBuoyName));
      const eng::Vec3 low = unit.GetBoxMin(), high = unit.GetBoxMax();
      // The buoy must lie within the unit's box in x and y and at or above its top. The unit must
      // also be flagged as recoverable.
      holds = buoy != nullptr && unit.HasFlag(OF_RECOVERABLE) && buoy->mPosition.x >= low.x &&
              buoy->mPosition.x <= high.x && buoy->mPosition.y >= low.y && buoy->mPosition.y <= high.y &&
              buoy->mPosition.z >= high.z;
      if (buoy != nullptr)
        std::printf("  buoy at (%.0f, %.0f, %.0f) over %s\n", static_cast<double>(buoy->mPosition.x),
                    static_cast<double>(buoy->mPosition.y), static_cast<double>(buoy->mPosition.z), name.c_str());
    }
    // Counted whether or not it holds, so mFailures can be set against the number of expectations
    // checked. Lines that ended in an error above are not counted.
    ++mExpectations;
    std::printf("expect %s %s: %s\n", name.c_str(), what.c_str(), holds ? "held" : "NOT HELD");
    if (!holds) ++mFailures;
    return true;
  }
  return putBack();
}

// Updates one unit's water state. Units not named by a "swim" line return early, so their mInWater
// is never touched here.
void OrderRunner::TickUnloading(Named& named) {
  if (mUnloading == nullptr || mUnloading->swimmers.count(named.name) == 0) return;
  // In the water while over the layout's water, as the scene's water zones would tell it.
  named.unit->mInWater = !named.unit->IsHidden() && mScene.IsOverWater(named.unit->mPosition.x, named.unit->mPosition.y);
}

}  // namespace rfscenario
