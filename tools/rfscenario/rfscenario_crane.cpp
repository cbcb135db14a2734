// The scenario runner's crane, wheel loader and fire boat work: a diving zone with debris under a
// signal buoy that the crane lifts and sets down on the quay, rubble the wheel loader shovels up
// and lays down, flotsam and a drowning person the fire boat fishes up and lands at a stage.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "baselib/codepage.h"
#include "game/actions/crane_actions.h"
#include "game/actions/pick_up_actions.h"
#include "game/actors/virtual_object.h"
#include "game/actors/waiting_point.h"
#include "game/scene/polygon.h"
#include "game/vehicles/function_crane.h"
#include "game/vehicles/vehicle.h"
#include "tools/rfscenario/rfscenario_orders.h"

namespace rfscenario {

namespace {

// Prepares and checks lifting work: it builds diving zones and landing stages, marks units that
// exist already, appends lift, drop and pick-up orders, and compares the resulting state with
// expect lines. Apart from zones and landings, which carry no name, the lines here work on units
// found by name, so those must have been added earlier. A line that does not fit is rewound and
// refused with handled untouched, while a false result after handled is set comes with a text in
// error. Failed expectations are counted in mFailures and do not stop the line from succeeding.
constexpr float kCraneDegrees = 3.14159265f / 180.0f;
// A diving zone reaches this far down from its top.
constexpr float kDiverZoneDepth = 300.0f;

// Gives null for a null unit, for one that is no vehicle, and for a vehicle with another function
// or none, so callers need just one test.
EVehicleFunctionBKF* CraneModuleOf(EGenericObject* unit) {
  auto* vehicle = dynamic_cast<EVehicle*>(unit);
  return vehicle != nullptr ? dynamic_cast<EVehicleFunctionBKF*>(vehicle->GetFunction()) : nullptr;
}

}  // namespace

// Claims diverzone and landing lines by their first word; mark needs a known unit, and order and
// expect need one of the classes or expectations listed in their branches.
bool OrderRunner::HandleCrane(const std::string& word, std::istringstream& line, std::string& error, bool& handled) {
  const std::streampos start = line.tellg();
  const auto putBack = [&] {
    line.clear();
    line.seekg(start);
    return false;
  };
  EScene& scene = mScene.GetScene();
  if (word == "diverzone") {
    handled = true;
    float x0 = 0, y0 = 0, size = 0, top = 0;
    if (!(line >> x0 >> y0 >> size >> top) || !(size > 0.0f)) {
      error = "diverzone X0 Y0 SIZE TOP needs a size above 0";
      return false;
    }
    VirtualObject::RegisterClass();
    auto* zone = static_cast<VirtualObject*>(scene.AddActor(new VirtualObject(), false));
    zone->AddTerrainClass("Diver");
    zone->mPolygon->mRecordUndo = false;
    // The outline lies at the bottom and the height reaches up from it: a TOP of 0 puts the
    // corners at -300 and the zone spans -300 to 0.
    const float z = top - kDiverZoneDepth;
    for (const eng::Vec3& p : {eng::Vec3{x0, y0, z}, eng::Vec3{x0 + size, y0, z}, eng::Vec3{x0 + size, y0 + size, z},
                               eng::Vec3{x0, y0 + size, z}})
      zone->mPolygon->AddPoint(p, false);
    zone->mHeight = kDiverZoneDepth;
    // Comes last, once the outline and the height are both in place.
    zone->Refresh();
    return true;
  }
  if (word == "mark") {
    std::string name, what;
    if (!(line >> name >> what)) return putBack();
    Named* named = Find(name);
    // An unknown name is no error at this point; the line goes back unclaimed.
    if (named == nullptr) return putBack();
    handled = true;
    // Known words that are refused on purpose, so the script gets a reason instead of the general
    // usage text.
    if (what == "recoverable" || what == "flotsam") {
      // What an object is good for is its prototype's (the bundled debris and flotsam).
      error = "mark NAME " + what + ": flags come from the prototype";
      return false;
    } else if (what == "signal") {
      // Changes the object's name in the scene, not the one in mUnits, so later lines still use
      // the script's name for it.
      named->unit->SetName(BLString(EActionLiftWithCrane::kSignalName).ToWide());
    } else if (what == "sunk") {
      // Lies on the bottom of the water, below the zone's top.
      float depth = 0.0f;
      if (!(line >> depth)) {
        error = "mark NAME sunk DEPTH";
        return false;
      }
      named->unit->SetPlacement(EGenericObject::kPlaceNone);
      named->unit->SetHeightOffset(-depth);
      // DEPTH counts downwards from 0: sunk 120 puts the unit at z -120, with x, y and rotation
      // kept.
      named->unit->SetTransform({named->unit->mPosition.x, named->unit->mPosition.y, -depth}, named->unit->mRotation);
    } else if (what == "arm") {
      // The runner loads no models: a crane's boom sections get the lengths of the line.
      EVehicleFunctionBKF* crane = CraneModuleOf(named->unit);
      float lengths[4] = {};
      // All four lengths go into a local array first, so a line that is too short leaves the crane
      // as it was.
      if (crane == nullptr || !(line >> lengths[0] >> lengths[1] >> lengths[2] >> lengths[3])) {
        error = "mark CRANE arm L0 L1 L2 L3";
        return false;
      }
      for (int k = 0; k < 4; ++k) crane->mSectionLength[k] = lengths[k];
    } else {
      error = "mark NAME recoverable|flotsam|signal|sunk DEPTH|arm L0 L1 L2 L3";
      return false;
    }
    return true;
  }
  if (word == "landing") {
    handled = true;
    float x = 0, y = 0, radius = 0, heading = 0;
    if (!(line >> x >> y >> radius >> heading) || !(radius > 0.0f)) {
      error = "landing X Y RADIUS HEADING needs a radius above 0";
      return false;
    }
    WaitingPoint::RegisterClass();
    auto* point = static_cast<WaitingPoint*>(scene.CreateWaitingPoint());
    if (point == nullptr) {
      error = "the scene made no waiting point";
      return false;
    }
    point->SetType(WaitingPoint::WT_FMB_LANDING);
    // The one RADIUS of the line serves as both the point's radius and its catchment radius.
    point->SetRadius(radius);
    point->SetCatchmentRadius(radius);
    // The point wants a direction vector, not an angle: a heading of 0 gives (1, 0), 90 gives (0,
    // 1).
    point->SetDirection({std::cos(heading * kCraneDegrees), std::sin(heading * kCraneDegrees), 0.0f, 1.0f});
    point->SetPosition({x, y, 0.0f, 1.0f});
    return true;
  }
  if (word == "order") {
    std::string name, className;
    if (!(line >> name >> className)) return putBack();
    // All four classes are tested before the line is claimed, so orders for other actions go back
    // whole.
    if (className != EActionLiftWithCrane::kClassName && className != EActionDropWithCrane::kClassName &&
        className != EActionPickUp::kClassName && className != EActionDrop::kClassName)
      return putBack();
    handled = true;
    Named* named = Find(name);
    if (named == nullptr) {
      error = "no unit " + name;
      return false;
    }
    EGenericObject* unit = named->unit;
    bool pushed = false;
    // The arguments differ by class: the crane's drop takes a position, EActionDrop takes nothing,
    // and the two that take up a load need a target.
    if (className == EActionDropWithCrane::kClassName) {
      float x = 0, y = 0, z = 0;
      if (!(line >> x >> y >> z)) {
        error = "EActionDropWithCrane X Y Z";
        return false;
      }
      pushed = unit->PushAction<EActionDropWithCrane>(APM_APPEND, x, y, z) != nullptr;
    } else if (className == EActionDrop::kClassName) {
      pushed = unit->PushAction<EActionDrop>(APM_APPEND) != nullptr;
    } else {
      std::string target;
      // The target must be written as "@NAME" and exist; a missing word, a missing sign and an
      // unknown name all end in the same usage error.
      Named* other = (line >> target) && target.size() > 1 && target[0] == '@' ? Find(target.substr(1)) : nullptr;
      if (other == nullptr) {
        error = className + " @TARGET";
        return false;
      }
      pushed = className == EActionPickUp::kClassName
                   ? unit->PushAction<EActionPickUp>(APM_APPEND, other->unit) != nullptr
                   : unit->PushAction<EActionLiftWithCrane>(APM_APPEND, other->unit) != nullptr;
    }
    // Reached only with valid arguments, so a null from PushAction means the action itself turned
    // them down.
    if (!pushed) error = className + ": the action refused its arguments";
    return pushed;
  }
  if (word == "expect") {
    std::string name, what;
    if (!(line >> name >> what)) return putBack();
    // Checked before the line is claimed; a new expectation has to be added here as well as in the
    // branches below, where the last else takes whatever is left as transports.
    if (what != "hooked" && what != "carries" && what != "near" && what != "removed" && what != "folded" &&
        what != "transports")
      return putBack();
    handled = true;
    ++mExpectations;
    bool held = false;
    char detail[160] = "";
    if (what == "removed") {
      // Hidden and taken out of the scene once the tick is over (the runner runs no scene tick,
      // so the unit itself stays).
      Named* named = Find(name);
      if (named == nullptr) {
        error = "no unit " + name;
        return false;
      }
      const std::vector<int32_t>& pending = scene.mRemoveAfterTick;
      // Both signs are required: a unit that is merely hidden, or queued for removal but still
      // visible, does not hold.
      held = named->unit->IsHidden() &&
             std::find(pending.begin(), pending.end(), named->unit->GetId()) != pending.end();
    } else {
      Named* named = Find(name);
      if (named == nullptr || named->unit == nullptr) {
        error = "no unit " + name;
        return false;
      }
      EGenericObject* unit = named->unit;
      // The two read in opposite directions: "expect LOAD hooked CRANE" names the load first,
      // "expect CARRIER carries LOAD" the carrier.
      if (what == "hooked" || what == "carries") {
        std::string otherName;
        Named* other = (line >> otherName) ? Find(otherName) : nullptr;
        if (other == nullptr || other->unit == nullptr) {
          error = "expect NAME " + what + " OTHER";
          return false;
        }
        if (what == "hooked") {
          // The crane holds the unit on its hook.
          EVehicleFunctionBKF* crane = CraneModuleOf(other->unit);
          // Compares the very object on the hook, so a crane holding some other load does not
          // hold.
          held = crane != nullptr && crane->GetLoad() == unit;
          std::snprintf(detail, sizeof(detail), " (at height %.0f)", static_cast<double>(unit->mPosition.z));
        } else {
          // One matching id is enough; with nothing attached, held stays false.
          for (int32_t id : unit->mAttachedObjects) held = held || id == other->unit->GetId();
        }
      } else if (what == "near") {
        float x = 0, y = 0, range = 0;
        if (!(line >> x >> y >> range)) {
          error = "expect NAME near X Y RANGE";
          return false;
        }
        const float distance = std::hypot(unit->mPosition.x - x, unit->mPosition.y - y);
        // Height plays no part, but a hidden unit fails even on the exact spot, and the detail
        // text then says so.
        held = distance <= range && !unit->IsHidden();
        std::snprintf(detail, sizeof(detail), " (%.0f away%s)", static_cast<double>(distance),
                      unit->IsHidden() ? ", hidden" : "");
      } else if (what == "folded") {
        EVehicleFunctionBKF* crane = CraneModuleOf(unit);
        // A folded crane that still has a load does not pass.
        held = crane != nullptr && crane->IsFolded() && crane->GetLoad() == nullptr;
      } else {
        int count = -1;
        auto* vehicle = dynamic_cast<EVehicle*>(unit);
        if (!(line >> count) || vehicle == nullptr) {
          error = "expect VEHICLE transports COUNT";
          return false;
        }
        // The number must match exactly, so COUNT 0 checks that nobody is left aboard.
        held = vehicle->GetTransportedCount() == count;
        std::snprintf(detail, sizeof(detail), " (%d aboard)", static_cast<int>(vehicle->GetTransportedCount()));
      }
    }
    // The detail stays empty for expectations that measure nothing, such as folded or removed.
    std::printf("expect %s %s: %s%s\n", name.c_str(), what.c_str(), held ? "held" : "NOT HELD", detail);
    if (!held) ++mFailures;
    return true;
  }
  return false;
}

}  // namespace rfscenario
