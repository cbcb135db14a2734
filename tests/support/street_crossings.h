// The street graph's crossing sweep against a test of every pair of pieces, for the graph's
// tests and its benchmark: both sides' crossings keyed by piece pair (smaller index first), and
// which crossings can be compared at all.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "game/routefinder/router_geometry.h"
#include "game/routefinder/street_graph.h"

namespace routertest {

using PiecePair = std::pair<int32_t, int32_t>;
using CrossingTable = std::map<PiecePair, eng::Vec3>;

// The crossings the sweep cuts; `out` gets the cut pieces, `cutTwice` counts pairs cut twice.
inline CrossingTable SweptCrossings(const std::vector<ERouterStreetSegment>& pieces,
                                    std::vector<ERouterStreetSegment>* out = nullptr, int* cutTwice = nullptr) {
  std::vector<ERouterStreetSegment> cut;
  std::vector<ERouterStreetGraph::Crossing> found;
  ERouterStreetGraph::SweepPieces(pieces, cut, &found);
  CrossingTable table;
  for (const auto& c : found) {
    const bool fresh = table.emplace(PiecePair{std::min(c.lower, c.upper), std::max(c.lower, c.upper)}, c.point).second;
    if (!fresh && cutTwice != nullptr) ++*cutTwice;
  }
  if (out != nullptr) *out = std::move(cut);
  return table;
}

// Every pair of pieces under the junction rules; `overpasses` counts the pairs that cross in the
// plane without making a junction.
inline CrossingTable EveryPairCrossings(const std::vector<ERouterStreetSegment>& pieces, int* overpasses = nullptr) {
  CrossingTable table;
  for (size_t i = 0; i < pieces.size(); ++i)
    for (size_t j = i + 1; j < pieces.size(); ++j) {
      eng::Vec3 p;
      if (ERouterStreetGraph::TestCrossing(pieces[i], pieces[j], p)) {
        table[{static_cast<int32_t>(i), static_cast<int32_t>(j)}] = p;
      } else if (overpasses != nullptr) {
        eng::Vec3 a, b;
        *overpasses += IntersectSegments2D(pieces[i].start, pieces[i].end, pieces[j].start, pieces[j].end, a, b) == 1;
      }
    }
  return table;
}

// A crossing within 2 of a piece's end, or of another crossing on one of its pieces, depends on
// where the sweep cut first (the junction test's parameter range is measured on what is left of
// a piece): it is not compared.
class CrossingComparison {
 public:
  CrossingComparison(const std::vector<ERouterStreetSegment>& pieces, const CrossingTable& a, const CrossingTable& b)
      : pieces_(pieces) {
    for (const CrossingTable* table : {&a, &b})
      for (const auto& [pair, point] : *table) {
        onPiece_[pair.first].push_back({pair, point});
        onPiece_[pair.second].push_back({pair, point});
      }
  }

  bool IsClear(const PiecePair& pair, const eng::Vec3& point) const {
    for (const int32_t piece : {pair.first, pair.second}) {
      const ERouterStreetSegment& s = pieces_[static_cast<size_t>(piece)];
      if (Near(point, s.start) || Near(point, s.end)) return false;
      const auto at = onPiece_.find(piece);
      if (at == onPiece_.end()) continue;
      for (const auto& [other, p] : at->second)
        if (other != pair && Near(p, point)) return false;
    }
    return true;
  }

 private:
  static bool Near(const eng::Vec3& a, const eng::Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y) < 2.0f; }

  const std::vector<ERouterStreetSegment>& pieces_;
  std::map<int32_t, std::vector<std::pair<PiecePair, eng::Vec3>>> onPiece_;
};

}  // namespace routertest
