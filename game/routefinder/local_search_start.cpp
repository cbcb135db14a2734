// A start nothing leaves: a land vehicle standing across a lane with its front and back corners
// a few units from the shapes on either side finds every first point of its candidates blocked
// (the first lies 20 units on, and no curve it is offered turns tightly enough to clear a corner
// that close). A real driver backs and fills in place until the car lies along the lane. The
// search stands for that by turning the start on the spot, as far as the box turns free there,
// and offers the start's candidates again from each turned pose; the route then begins with the
// turned heading. Only a search that would end failed asks for this (its candidates ran out
// and no move it stored came nearer its target), so no search that gets anywhere changes.
#include <cmath>
#include <cstdint>
#include <vector>

#include "game/routefinder/local_search_rules.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_environment.h"
#include "game/routefinder/router_geometry.h"

namespace {

// The turns offered: every eighth of a half turn, to either side, up to the half turn (taken
// once).
constexpr int kBoxedStartTurnsPerSide = 8;
constexpr float kBoxedStartTurn = eng::kPi / static_cast<float>(kBoxedStartTurnsPerSide);
// The box is placed so that its corners move at most this far between two placements of a turn.
constexpr float kBoxedStartCornerStep = 2.0f;

float BoxedStartHeading(float heading) {
  float h = std::fmod(heading, eng::kTwoPi);
  if (h < 0.0f) h += eng::kTwoPi;
  return h >= eng::kTwoPi ? 0.0f : h;
}

}  // namespace

bool LocalSearchRules::TurnOutOfBoxedInStart(ERouterLocalSearch& search) {
  if (!search.IsVehicle() || search.MayTurnOnSpot() || search.GetStartArea() != -1) return false;
  ERouteFinder* finder = ERouteFinder::Get();
  if (finder == nullptr || search.GetStartNode() == nullptr) return false;
  ERouterEnvironment& environment = finder->GetEnvironment();
  const RoutePose start = search.GetStartPose();
  const eng::Vec3 at = Xyz(start.position);
  const float radius = search.GetRadius2D();
  const float step = radius > kBoxedStartCornerStep ? kBoxedStartCornerStep / radius : kBoxedStartTurn;

  ECollisionBox box = search.GetCollisionBox();
  auto fits = [&](float heading) {
    ETransform placed;
    MakeHeadingTransform(search.GetObjectId(), ERouterPlacement{at, heading}, placed);
    box.SetPose(placed, true);
    return !environment.HasShapeCollision(search.GetObjectId(), box, search.GetFlags(), true,
                                          search.GetTerrainClass());
  };
  // The turns the box sweeps free from the start, each side up to its first blocked placement.
  std::vector<float> turns;
  for (const float side : {1.0f, -1.0f}) {
    for (int k = 1; k <= kBoxedStartTurnsPerSide; ++k) {
      if (side < 0.0f && k == kBoxedStartTurnsPerSide) break;
      const float from = kBoxedStartTurn * static_cast<float>(k - 1);
      const float to = kBoxedStartTurn * static_cast<float>(k);
      bool free = true;
      for (float angle = from + step;; angle += step) {
        const float placedAngle = angle < to ? angle : to;
        if (!fits(start.heading + side * placedAngle)) {
          free = false;
          break;
        }
        if (placedAngle >= to) break;
      }
      if (!free) break;
      turns.push_back(side * to);
    }
  }
  if (turns.empty()) return false;

  // Backing and filling costs a change of direction per quarter turn.
  const float quarterCost = search.GetTuning().changePenalty;
  // The blocked moves took their nodes off the start's list: the goals are made again for the
  // turned poses, and the detours their blocked moves make follow as for any other pose.
  SearchNode* startNode = search.GetStartNode();
  AddGoalNodes(search, *startNode, false);
  const std::vector<int32_t> neighbours(startNode->neighbours.begin(), startNode->neighbours.end());
  for (const float turn : turns) {
    RoutePose turned = start;
    turned.heading = BoxedStartHeading(start.heading + turn);
    const float cost = quarterCost * std::fabs(turn) / (eng::kPi / 2.0f);
    for (const int32_t n : neighbours) {
      SearchNode* next = search.FindNode(n);
      SearchNode* from = search.GetStartNode();
      if (next == nullptr || from == nullptr) continue;
      Expand(search, *from, *next, turned, 0, 1, cost, false);
    }
  }
  return true;
}
