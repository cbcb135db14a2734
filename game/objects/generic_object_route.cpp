// Route planning of a game object: the sequence of steps (points, objects to approach,
// enterable houses to enter and leave, bridges to cross) that takes a unit from where its queued
// movement ends to a target, and the move-to orders that plan and queue such a route. Path
// finding within an area is left to the path actions the steps become.
#include <algorithm>
#include <vector>

#include "baselib/codepage.h"
#include "game/actors/bridge_install_point.h"
#include "game/objects/open_house.h"
#include "game/objects/route_step.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"

namespace {

// Area ids from this one on mean "in no area" (water, blocked, outside the grid).
constexpr uint8_t kNoArea = 253;
// The approach types of a bridge install point for a unit entering from its first area (A)
// and from its second (B).
constexpr int kApproachFromA = BridgeInstallPoint::kApproachBeyondA;  // 35
constexpr int kApproachFromB = BridgeInstallPoint::kApproachBeyondB;  // 32
// The approach type of a MoveToObject that plans across areas itself.
constexpr int kAreaApproach = 25;
// A vertical trace looks this far above and below a point.
constexpr float kTraceAbove = 50.0f;
constexpr float kTraceBelow = 100.0f;
constexpr int kTraceFilter = 0x2000;

ERouteStep MakeStep(int32_t kind, const eng::Vec4& point, Actor* object) {
  ERouteStep step;
  step.kind = kind;
  step.x = point.x;
  step.y = point.y;
  step.z = point.z;
  step.w = point.w;
  step.object = object;
  return step;
}

EOpenHouse* OpenHouseOf(Actor* actor) {
  return actor != nullptr && actor->GetKind() == AK_OPEN_HOUSE ? dynamic_cast<EOpenHouse*>(actor) : nullptr;
}

// The area on the far side of a bridge install point for a unit entering it from `from`.
uint8_t FarSide(const BridgeInstallPoint& point, uint8_t from) {
  return point.mAreaIdA == from ? point.mAreaIdB : point.mAreaIdA;
}

bool LiesAt(const BridgeInstallPoint& point, uint8_t area) { return point.mAreaIdA == area || point.mAreaIdB == area; }

// The bridge install points of the scene in ascending identifier order.
std::vector<BridgeInstallPoint*> BridgePoints() {
  std::vector<BridgeInstallPoint*> points;
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return points;
  const ActorRegistry& registry = scene->mBridgeInstallPoints;
  for (auto* node = registry.First(); node != nullptr; node = registry.Next(node)) {
    if (auto* point = dynamic_cast<BridgeInstallPoint*>(node->mValue)) points.push_back(point);
  }
  return points;
}

// The game object whose entity a vertical trace at the point hits first (for an emitter, the
// object of the entity it hangs on); `direct` tells which of the two it was.
EGenericObject* TraceObjectBelow(const eng::Vec3& point, bool& hitAny, bool& direct) {
  hitAny = false;
  direct = false;
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  SceneWorld::EntityHit hit;
  if (!GetSceneWorld().TraceEntity(point + eng::Vec3{0.0f, 0.0f, kTraceAbove},
                                   point - eng::Vec3{0.0f, 0.0f, kTraceBelow}, kTraceFilter, hit))
    return nullptr;
  hitAny = true;
  if (EGenericObject* object = scene->FindObjectByEntity(hit.entity)) {
    direct = true;
    return object;
  }
  return hit.carrier != nullptr ? scene->FindObjectByEntity(hit.carrier) : nullptr;
}

}  // namespace

// ------------------------------------------------------------------------------------------
// Start point and area ids
// ------------------------------------------------------------------------------------------

eng::Vec4 EGenericObject::GetRouteStartPoint(EActionPushMode mode, bool withMoves) const {
  eng::Vec4 start{mPosition.x, mPosition.y, mPosition.z, 1.0f};
  if (mode != APM_APPEND) return start;
  for (int i = 0; i < mActionList.GetCount(); ++i) {
    const EAction* action = mActionList.GetAt(i);
    if (action == nullptr) continue;
    const bool findPath = BLAnsiCompareNoCase(action->GetName(), "EActionFindPath") == 0;
    const bool move = withMoves && BLAnsiCompareNoCase(action->GetName(), "EActionMove") == 0;
    eng::Vec4 target;
    if ((findPath || move) && action->GetRouteTarget(target)) start = target;
  }
  return start;
}

uint8_t EGenericObject::GetRouteAreaId(const eng::Vec3& point, bool target) {
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return AREA_OUTSIDE;
  if (target && !scene->IsInsideMapBoundary(point.x, point.y)) return scene->mGrid.GetAreaNear(point);
  return scene->mGrid.GetAreaAt(point);
}

// ------------------------------------------------------------------------------------------
// Across areas
// ------------------------------------------------------------------------------------------

bool EGenericObject::PlanAreaRoute(const eng::Vec4& start, const eng::Vec4& target, ERouteStepList* steps) {
  const uint8_t a = GetRouteAreaId(Xyz(start), false);
  const uint8_t d = GetRouteAreaId(Xyz(target), true);
  if (a >= kNoArea || d >= kNoArea || a == d) {
    if (steps != nullptr) steps->push_back(MakeStep(ERouteStep::kPoint, target, nullptr));
    return true;
  }
  const std::vector<BridgeInstallPoint*> points = BridgePoints();
  BridgeInstallPoint* direct = nullptr;
  std::vector<BridgeInstallPoint*> chain;
  bool found = false;
  for (BridgeInstallPoint* first : points) {
    if (!LiesAt(*first, a)) continue;
    if (FarSide(*first, a) == d) direct = first;
    chain.assign(1, first);
    uint8_t entered = a;
    // Each point joins the chain at most once, so the chain ends.
    while (chain.back()->mInstalled) {
      const uint8_t far = FarSide(*chain.back(), entered);
      if (far == d) {
        found = true;
        break;
      }
      BridgeInstallPoint* next = nullptr;
      for (BridgeInstallPoint* candidate : points) {
        if (candidate->mInstalled && LiesAt(*candidate, far) &&
            std::find(chain.begin(), chain.end(), candidate) == chain.end()) {
          next = candidate;
          break;
        }
      }
      if (next == nullptr) break;
      chain.push_back(next);
      entered = far;
    }
    if (found) break;
  }
  if (!found && direct != nullptr) chain.assign(1, direct);
  if (steps == nullptr) return false;
  uint8_t area = a;
  for (BridgeInstallPoint* point : chain) {
    const int approach = point->mAreaIdA == area ? kApproachFromA : kApproachFromB;
    eng::Vec4 at;
    point->GetApproachPoint(at, this, approach, nullptr);
    steps->push_back(MakeStep(ERouteStep::kPoint, at, nullptr));
    steps->push_back(MakeStep(ERouteStep::kCrossBridge, Point(Xyz(point->GetCenter())), point));
    area = FarSide(*point, area);
  }
  if (found || chain.empty()) {
    steps->push_back(MakeStep(ERouteStep::kPoint, target, nullptr));
    return true;
  }
  return false;
}

// ------------------------------------------------------------------------------------------
// With enterable houses
// ------------------------------------------------------------------------------------------

bool EGenericObject::PlanRoute(EGenericObject* target, const eng::Vec4& point, EActionPushMode mode,
                               ERouteStepList* steps) {
  if (steps != nullptr) steps->clear();
  const eng::Vec4 start = GetRouteStartPoint(mode, true);
  if (mKind != AK_PERSON) return PlanAreaRoute(start, point, steps);

  // The house the target lies in.
  EOpenHouse* h = nullptr;
  if (EOpenHouse* house = OpenHouseOf(target)) {
    bool hitAny = false;
    bool direct = false;
    EGenericObject* below = TraceObjectBelow(Xyz(point), hitAny, direct);
    if (below != nullptr && below->GetKind() == AK_VEHICLE) {
      // A vehicle standing on the point (a car parked between the unit and the house) stands
      // outside every house: the point is walked to outside.
    } else if (below != nullptr && below->GetKind() == AK_PERSON) {
      // A person standing on the point (the walker itself, already there, or someone else)
      // says nothing of the house asked for: the point lies in the house that person is in, in
      // none outside.
      h = OpenHouseOf(below->GetOpenHouse());
    } else if (direct) {
      h = house;
    } else if (below != nullptr) {
      if (below == house || below->mOwnerHouseID == house->GetId()) {
        h = house;
      } else {
        h = OpenHouseOf(below);
      }
    }
  } else if (target != nullptr && target->GetKind() == AK_PERSON) {
    h = OpenHouseOf(target->GetOpenHouse());
  } else if (target != nullptr && target->GetKind() == AK_OBJECT) {
    const EScene* scene = EScene::Get();
    if (scene != nullptr && target->mOwnerHouseID >= 0) h = OpenHouseOf(scene->FindGenericObject(target->mOwnerHouseID));
  }

  // The house the person will be in when the new steps start.
  EOpenHouse* c = OpenHouseOf(GetOpenHouse());
  const int queued = mActionList.GetCount();
  int n = queued;
  if (mode == APM_NEXT || mode == APM_REPLACE) {
    n = 0;
  } else if (mode == APM_NOW) {
    n = std::min(1, queued);
  } else if (mode == APM_APPEND_IF_BUSY) {
    n = std::max(0, queued - 1);
  }
  for (int i = 0; i < n; ++i) {
    const EAction* action = mActionList.GetAt(i);
    if (action == nullptr) continue;
    if (c == nullptr && BLAnsiCompareNoCase(action->GetName(), "EActionEnterHouse") == 0) {
      c = OpenHouseOf(action->GetRouteHouse());
    } else if (c != nullptr && BLAnsiCompareNoCase(action->GetName(), "EActionLeaveHouse") == 0) {
      c = nullptr;
    }
  }

  if (c != nullptr) {
    if (h == c) {
      if (steps != nullptr) steps->push_back(MakeStep(ERouteStep::kPoint, point, nullptr));
      return true;
    }
    if (!c->HasGroundEntrance()) return false;
    // Out through c's entrance: to its inside, leave, then on from its outside.
    auto leave = [&]() {
      if (steps == nullptr) return;
      steps->push_back(MakeStep(ERouteStep::kPoint, c->GetEntrancePosition(false), nullptr));
      steps->push_back(MakeStep(ERouteStep::kLeaveHouse, c->GetEntrancePosition(false), c));
    };
    if (h == nullptr) {
      leave();
      return PlanAreaRoute(c->GetEntrancePosition(true), point, steps);
    }
    if (!h->HasGroundEntrance()) return false;
    if (h->IsEntranceLocked()) {
      if (steps == nullptr) return false;
      leave();
      if (PlanAreaRoute(c->GetEntrancePosition(true), h->GetEntrancePosition(true), steps))
        steps->push_back(MakeStep(ERouteStep::kEnterHouse, h->GetEntrancePosition(true), h));
      return false;
    }
    leave();
    const bool reached = PlanAreaRoute(c->GetEntrancePosition(true), h->GetEntrancePosition(true), steps);
    if (reached && steps != nullptr) {
      steps->push_back(MakeStep(ERouteStep::kEnterHouse, h->GetEntrancePosition(true), h));
      steps->push_back(MakeStep(ERouteStep::kPoint, point, nullptr));
    }
    return reached;
  }

  if (h == nullptr) return PlanAreaRoute(start, point, steps);
  if (!h->HasGroundEntrance()) return false;
  if (h->IsEntranceLocked()) {
    if (steps == nullptr) return false;
    if (PlanAreaRoute(start, h->GetEntrancePosition(true), steps))
      steps->push_back(MakeStep(ERouteStep::kEnterHouse, h->GetEntrancePosition(true), h));
    return false;
  }
  if (steps == nullptr) return true;
  if (!PlanAreaRoute(start, h->GetEntrancePosition(true), steps)) return false;
  steps->push_back(MakeStep(ERouteStep::kEnterHouse, h->GetEntrancePosition(true), h));
  steps->push_back(MakeStep(ERouteStep::kPoint, point, nullptr));
  return true;
}

// ------------------------------------------------------------------------------------------
// Move-to orders
// ------------------------------------------------------------------------------------------

bool EGenericObject::MoveToPoint(EActionPushMode mode, const eng::Vec4& point, bool direct) {
  ERouteStepList steps;
  PlanAreaRoute(GetRouteStartPoint(mode, false), point, &steps);
  if (steps.empty()) return false;
  QueueRouteSteps(steps, mode, false, point, 0.0f, direct);
  return true;
}

bool EGenericObject::MoveToPointWithHeading(EActionPushMode mode, const eng::Vec4& point, float heading,
                                            bool direct) {
  bool hitAny = false;
  bool directHit = false;
  EGenericObject* below = TraceObjectBelow(Xyz(point), hitAny, directHit);
  ERouteStepList steps;
  PlanRoute(below, point, mode, &steps);
  if (steps.empty()) return false;
  QueueRouteSteps(steps, mode, true, point, heading, direct);
  return true;
}

bool EGenericObject::MoveTo(EActionPushMode mode, const eng::Vec4& point) {
  bool hitAny = false;
  bool directHit = false;
  return MoveToOnObject(mode, TraceObjectBelow(Xyz(point), hitAny, directHit), point, false);
}

bool EGenericObject::MoveToOnObject(EActionPushMode mode, EGenericObject* object, const eng::Vec4& point,
                                    bool direct) {
  ERouteStepList steps;
  PlanRoute(object, point, mode, &steps);
  if (steps.empty()) return false;
  QueueRouteSteps(steps, mode, false, point, 0.0f, direct);
  return true;
}

bool EGenericObject::MoveToObject(EActionPushMode mode, Actor* target, int32_t approachType, int32_t value1,
                                  int32_t value2, int32_t value3) {
  if (target == nullptr) return false;
  eng::Vec4 approach;
  target->GetApproachPoint(approach, this, approachType, nullptr);
  ERouteStepList steps;
  auto fill = [&](ERouteStep& step) {
    step.kind = ERouteStep::kObject;
    step.object = target;
    step.approachType = approachType;
    step.values[0] = value1;
    step.values[1] = value2;
    step.values[2] = value3;
  };
  if (approachType == kAreaApproach) {
    const eng::Vec4 start = GetRouteStartPoint(mode, false);
    const uint8_t from = GetRouteAreaId(Xyz(start), false);
    const uint8_t to = GetRouteAreaId(Xyz(approach), true);
    if (from < kNoArea && to < kNoArea && from != to) PlanAreaRoute(start, approach, &steps);
    ERouteStep step = MakeStep(ERouteStep::kObject, approach, target);
    fill(step);
    steps.push_back(step);
  } else {
    const bool reached = PlanRoute(dynamic_cast<EGenericObject*>(target), approach, mode, &steps);
    if (steps.empty()) return false;
    if (reached && steps.back().kind == ERouteStep::kPoint) fill(steps.back());
  }
  QueueRouteSteps(steps, mode, false, approach, 0.0f, false);
  return true;
}
