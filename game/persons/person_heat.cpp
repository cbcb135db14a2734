// The heat of the scene's fires at a point as a person feels it: the full scan over the active
// fire objects and the grid index that searches use (fire_heat_index.h).
#include <algorithm>
#include <cmath>
#include <memory>

#include "game/objects/fire_object.h"
#include "game/persons/fire_heat_index.h"
#include "game/persons/person.h"
#include "game/scene/actor_list.h"
#include "game/scene/escene.h"

namespace {

// The house context of a fire object: its owner when it burns inside, else outside (null).
const EGenericObject* FireHouse(const EFireObject& fire) { return fire.mInHouse ? fire.mOwner : nullptr; }

// The fire objects a question looks at: active ones with a positive range.
const EFireObject* HeatingFire(const ActorList& fires, int slot) {
  const EFireObject* fire = ToFireObject(fires.Get(slot));
  if (fire == nullptr || !fire->mActive || !(fire->mOuterRadius > 0.0f)) return nullptr;
  return fire;
}

eng::Vec3 Centre(const EFireObject& fire) { return {fire.mPosition.x, fire.mPosition.y, fire.mPosition.z}; }

int64_t CellOf(float coordinate) {
  return static_cast<int64_t>(std::floor(coordinate / FireHeatIndex::kCellSize));
}

uint64_t CellKey(int64_t x, int64_t y) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

bool Inside(const eng::Vec3& point, float reach) {
  const float limit = FireHeatIndex::kGridLimit;
  return std::fabs(point.x) + reach < limit && std::fabs(point.y) + reach < limit;
}

// The open scopes and their index.
struct ScopeState {
  int depth = 0;
  bool built = false;
  const EScene* scene = nullptr;
  FireHeatIndex index;
};
ScopeState& Scopes() {
  static ScopeState state;
  return state;
}

}  // namespace

// Out of line so that the scan and the index compute each term with the same instructions.
bool FireHeatTerm(const eng::Vec3& centre, float range, float heat, float ownRadius, const eng::Vec3& point,
                  float& term) {
  const float share = 1.0f - ((centre - point).Length() - ownRadius) / range;
  if (share >= 1.0f) {
    term = heat;
    return true;
  }
  if (share > 0.0f) {
    term = heat * share * share;
    return true;
  }
  return false;
}

// ------------------------------------------------------------------------------------------
// The scan and the index
// ------------------------------------------------------------------------------------------

float FireHeatIndex::Scan(const ActorList& fires, const EGenericObject* house, float ownRadius, const eng::Vec3& point) {
  const int count = std::min(fires.GetCount(), kMaxFires);
  float sum = 0.0f;
  for (int slot = 0; slot < count; ++slot) {
    const EFireObject* fire = HeatingFire(fires, slot);
    if (fire == nullptr || FireHouse(*fire) != house) continue;
    float term = 0.0f;
    if (FireHeatTerm(Centre(*fire), fire->mOuterRadius, fire->mHeat, ownRadius, point, term)) sum += term;
  }
  return sum;
}

void FireHeatIndex::Build(const ActorList& fires, float ownRadius) {
  mOwnRadius = ownRadius;
  mSources.clear();
  mCells.clear();
  mWide.clear();
  const int count = std::min(fires.GetCount(), kMaxFires);
  for (int slot = 0; slot < count; ++slot) {
    const EFireObject* fire = HeatingFire(fires, slot);
    if (fire == nullptr) continue;
    const eng::Vec3 centre = Centre(*fire);
    // A fire whose centre is not finite heats no point (its distances are not finite).
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(centre.z)) continue;
    const auto source = static_cast<uint32_t>(mSources.size());
    mSources.push_back({centre, fire->mOuterRadius, fire->mHeat, FireHouse(*fire)});
    const float reach = std::max(ownRadius + fire->mOuterRadius, 0.0f);
    if (!std::isfinite(reach) || !Inside(centre, reach)) {
      mWide.push_back(source);
      continue;
    }
    // One cell more on each side keeps points that rounding puts just beyond the reach.
    const int64_t x0 = CellOf(centre.x - reach) - 1;
    const int64_t x1 = CellOf(centre.x + reach) + 1;
    const int64_t y0 = CellOf(centre.y - reach) - 1;
    const int64_t y1 = CellOf(centre.y + reach) + 1;
    if (x1 - x0 >= kMaxCellSpan || y1 - y0 >= kMaxCellSpan) {
      mWide.push_back(source);
      continue;
    }
    for (int64_t x = x0; x <= x1; ++x)
      for (int64_t y = y0; y <= y1; ++y) mCells.emplace_back(CellKey(x, y), source);
  }
  std::sort(mCells.begin(), mCells.end());
}

void FireHeatIndex::AddTerm(uint32_t source, const EGenericObject* house, const eng::Vec3& point, float& sum) const {
  const Source& fire = mSources[source];
  if (fire.house != house) return;
  float term = 0.0f;
  if (FireHeatTerm(fire.centre, fire.range, fire.heat, mOwnRadius, point, term)) sum += term;
}

float FireHeatIndex::HeatAt(const EGenericObject* house, const eng::Vec3& point) const {
  float sum = 0.0f;
  if (!Inside(point, 0.0f) || !std::isfinite(point.z)) {
    // Far away or not finite: every fire, in order (the cells hold none of these points).
    for (uint32_t source = 0; source < mSources.size(); ++source) AddTerm(source, house, point, sum);
    return sum;
  }
  const uint64_t key = CellKey(CellOf(point.x), CellOf(point.y));
  auto cell = std::lower_bound(mCells.begin(), mCells.end(), std::make_pair(key, uint32_t{0}));
  auto wide = mWide.begin();
  // Both lists ascend by source: merged, the terms add up in the scan's order.
  while (true) {
    const bool fromCell = cell != mCells.end() && cell->first == key;
    const bool fromWide = wide != mWide.end();
    if (!fromCell && !fromWide) break;
    if (fromCell && (!fromWide || cell->second < *wide)) {
      AddTerm(cell->second, house, point, sum);
      ++cell;
    } else {
      AddTerm(*wide, house, point, sum);
      ++wide;
    }
  }
  return sum;
}

// ------------------------------------------------------------------------------------------
// Scopes
// ------------------------------------------------------------------------------------------

FireHeatScope::FireHeatScope() { ++Scopes().depth; }

FireHeatScope::~FireHeatScope() {
  ScopeState& state = Scopes();
  if (--state.depth == 0) {
    state.built = false;
    state.scene = nullptr;
  }
}

const FireHeatIndex* FireHeatScope::Current(const EScene& scene, float ownRadius) {
  ScopeState& state = Scopes();
  if (state.depth <= 0) return nullptr;
  if (!state.built || state.scene != &scene || !(state.index.GetOwnRadius() == ownRadius)) {
    state.index.Build(scene.GetActiveFireObjects(), ownRadius);
    state.scene = &scene;
    state.built = true;
  }
  return &state.index;
}

// ------------------------------------------------------------------------------------------
// The person's questions
// ------------------------------------------------------------------------------------------

float EPerson::ScanHeatAt(const eng::Vec3& point) const {
  const EScene* scene = EScene::Get();
  if (mFireObject == nullptr || scene == nullptr) return 0.0f;
  return FireHeatIndex::Scan(scene->GetActiveFireObjects(), GetOpenHouse(), mFireObject->mOuterRadius, point);
}

float EPerson::GetHeatAt(const eng::Vec3& point) const {
  const EScene* scene = EScene::Get();
  if (mFireObject == nullptr || scene == nullptr) return 0.0f;
  if (const FireHeatIndex* index = FireHeatScope::Current(*scene, mFireObject->mOuterRadius))
    return index->HeatAt(GetOpenHouse(), point);
  return ScanHeatAt(point);
}
