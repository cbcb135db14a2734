// The scenario runner's bridge laying: a gap across the ground, a bridge install point over it,
// the bridge layer laying its bridge there and a unit crossing it.
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "game/actions/cross_bridge.h"
#include "game/actions/install_actions.h"
#include "game/actors/bridge_install_point.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/vehicles/function_blf.h"
#include "tools/rfscenario/rfscenario_orders.h"

namespace rfscenario {

namespace {

// Runs the lines that open a gap, place a bridge install point, order units to lay or cross the
// bridge, and check the outcome. Points are stored by name as scene ids, and FindBridgePoint
// resolves the id afresh whenever an order or expectation names one, so the point has to be
// declared first. Lines that do not fit are rewound and refused with handled untouched; after
// handled is set, false comes with a reason in error.
constexpr float kBridgeDegrees = 3.14159265f / 180.0f;
// A crosser counts as across within this of the bridge's far end.
constexpr float kAcrossRange = 150.0f;

}  // namespace

// Null stands for an unknown name as well as for an id that no longer leads to a bridge install
// point. The kind is compared before the cast, because static_cast itself checks nothing.
BridgeInstallPoint* OrderRunner::FindBridgePoint(const std::string& name) {
  const auto found = mBridgePoints.find(name);
  if (found == mBridgePoints.end()) return nullptr;
  Actor* actor = mScene.GetScene().FindBridgeInstallPoint(found->second);
  return actor != nullptr && actor->GetKind() == AK_BRIDGE_INSTALL_POINT ? static_cast<BridgeInstallPoint*>(actor)
                                                                         : nullptr;
}

bool OrderRunner::HandleBridge(const std::string& word, std::istringstream& line, std::string& error, bool& handled) {
  // Remembered before any argument is read, so putBack can return to just behind the first word.
  const std::streampos start = line.tellg();
  const auto putBack = [&] {
    line.clear();
    line.seekg(start);
    return false;
  };
  if (word == "gap") {
    handled = true;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Equal corners are refused too: 0 0 0 100 would be a gap without width.
    if (!(line >> x0 >> y0 >> x1 >> y1) || !(x0 < x1) || !(y0 < y1)) {
      error = "gap X0 Y0 X1 Y1 needs the lower corner first";
      return false;
    }
    mScene.AddGap(x0, y0, x1, y1);
    return true;
  }
  if (word == "bridgepoint") {
    handled = true;
    std::string name;
    float x = 0, y = 0, heading = 0, length = 0;
    // The name must be free among the units as well as the points, since expect lines start with
    // either.
    if (!(line >> name >> x >> y >> heading >> length) || !(length > 0.0f) || Find(name) != nullptr ||
        mBridgePoints.count(name) != 0) {
      error = "bridgepoint NAME X Y HEADING LENGTH needs a free name and a length above 0";
      return false;
    }
    BridgeInstallPoint::RegisterClass();
    auto* point = static_cast<BridgeInstallPoint*>(mScene.GetScene().CreateBridgeInstallPoint());
    if (point == nullptr) {
      error = "the scene made no bridge install point";
      return false;
    }
    // The box takes half sizes along its own axes, with the bridge running along local x: a LENGTH
    // of 808 is stored as 404. The expectation below doubles it again.
    point->SetArea(OrientedBox({0.5f * length, 200.0f, 50.0f}, {x, y, 0.0f}, eng::RotationZ(heading * kBridgeDegrees)));
    mBridgePoints[name] = point->GetId();
    return true;
  }
  if (word == "order") {
    std::string name, className, target;
    if (!(line >> name >> className >> target) || target.size() < 2 || target[0] != '@') return putBack();
    BridgeInstallPoint* point = FindBridgePoint(target.substr(1));
    // Point and class must both fit before the line is claimed. A target that is no bridge point
    // is therefore passed on rather than reported here.
    if (point == nullptr ||
        (className != EActionInstall::kClassName && className != EActionCrossBridge::kClassName))
      return putBack();
    handled = true;
    Named* named = Find(name);
    if (named == nullptr) {
      error = "no unit " + name;
      return false;
    }
    EGenericObject* unit = named->unit;
    // The install action is handed the point as a plain Actor, the crossing as a
    // BridgeInstallPoint, so the cast belongs to the first branch only.
    const bool pushed = className == EActionInstall::kClassName
                            ? unit->PushAction<EActionInstall>(APM_APPEND, static_cast<Actor*>(point)) != nullptr
                            : unit->PushAction<EActionCrossBridge>(APM_APPEND, point) != nullptr;
    if (!pushed) error = className + " @POINT: the action refused its arguments";
    return pushed;
  }
  if (word == "expect") {
    std::string name, what;
    if (!(line >> name >> what)) return putBack();
    if (what == "built") {
      BridgeInstallPoint* point = FindBridgePoint(name);
      // No error for an unknown point: the line goes back unclaimed.
      if (point == nullptr) return putBack();
      handled = true;
      // The bridge lies, made of the elements of the point's length (one per 202 units).
      int elements = 0;
      EScene& scene = mScene.GetScene();
      // Walks the whole scene and recognises bridge elements by their prototype's file name alone;
      // objects without a prototype are passed over.
      for (auto* node = scene.mObjects.First(); node != nullptr; node = scene.mObjects.Next(node)) {
        const auto* object = dynamic_cast<const EGenericObject*>(node->mValue);
        const Prototype* prototype = object != nullptr ? object->GetPrototype() : nullptr;
        if (prototype != nullptr && prototype->GetFileName() == BLString(BLWString(EVehicleFunctionBLF::kSegmentPrototype)))
          ++elements;
      }
      // Extents are half sizes, so the full length is twice x.
      const int wanted = install_actions::BridgeElementCount(2.0f * point->mArea.GetExtents().x);
      ++mExpectations;
      // Both are needed: the point's own flag and the full number of elements, so a partly laid
      // bridge does not hold.
      const bool held = point->mInstalled && elements == wanted;
      std::printf("expect %s built: %s (%d of %d elements)\n", name.c_str(), held ? "held" : "NOT HELD", elements,
                  wanted);
      if (!held) ++mFailures;
      return true;
    }
    if (what == "across") {
      std::string pointName;
      if (!(line >> pointName)) return putBack();
      BridgeInstallPoint* point = FindBridgePoint(pointName);
      Named* named = Find(name);
      if (point == nullptr || named == nullptr) return putBack();
      handled = true;
      ++mExpectations;
      // The crosser started beyond end A on the bridge's axis: it stands beyond end B now, with
      // nothing left to do.
      eng::Vec4 beyondB;
      // Fills beyondB with the spot past the far end for this particular unit.
      point->GetApproachPoint(beyondB, named->unit, BridgeInstallPoint::kApproachBeyondB, nullptr);
      const eng::Vec3 at = named->unit->mPosition;
      // Measured on the ground plane, height left out: 90 off in x and 120 in y make 150, which is
      // still within range.
      const float distance = std::hypot(at.x - beyondB.x, at.y - beyondB.y);
      // A unit that is close enough but still has actions does not count as across.
      const bool held = distance <= kAcrossRange && !named->unit->HasActions();
      std::printf("expect %s across %s: %s (%.0f from beyond end B)\n", name.c_str(), pointName.c_str(),
                  held ? "held" : "NOT HELD", static_cast<double>(distance));
      if (!held) ++mFailures;
      return true;
    }
    // Any other expectation is rewound, since two words have been read by now.
    return putBack();
  }
  return false;
}

}  // namespace rfscenario
