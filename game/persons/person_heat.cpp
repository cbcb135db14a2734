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
  mFiled.clear();
  mWide.clear();
  mCellStart.assign(1, 0);
  mCellSources.clear();
  mColumns = mRows = 0;
  const int count = std::min(fires.GetCount(), kMaxFires);
  // The fires, and the box the reach of the ones filed in cells covers.
  float left = 0.0f, right = 0.0f, bottom = 0.0f, top = 0.0f;
  double reachSum = 0.0, reachSquares = 0.0;
  for (int slot = 0; slot < count; ++slot) {
    const EFireObject* fire = HeatingFire(fires, slot);
    if (fire == nullptr) continue;
    const eng::Vec3 centre = Centre(*fire);
    // A fire whose centre is not finite heats no point (its distances are not finite).
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(centre.z)) continue;
    const auto source = static_cast<uint32_t>(mSources.size());
    mSources.push_back({centre, fire->mOuterRadius, fire->mHeat, FireHouse(*fire)});
    // The reach with room for rounding: a distance computed a little short still finds the fire.
    const float reach = std::max(ownRadius + fire->mOuterRadius, 0.0f);
    const float pad = 1.0f + (std::fabs(centre.x) + std::fabs(centre.y) + reach) * 1.0e-6f;
    const float padded = reach + pad;
    if (!(padded <= kMaxFiledReach) || std::fabs(centre.x) + padded >= kGridLimit ||
        std::fabs(centre.y) + padded >= kGridLimit) {
      mWide.push_back(source);
      continue;
    }
    const Filed filed{source, centre.x - padded, centre.x + padded, centre.y - padded, centre.y + padded};
    reachSum += padded;
    reachSquares += static_cast<double>(padded) * padded;
    if (mFiled.empty()) {
      left = filed.x0, right = filed.x1, bottom = filed.y0, top = filed.y1;
    } else {
      left = std::min(left, filed.x0), right = std::max(right, filed.x1);
      bottom = std::min(bottom, filed.y0), top = std::max(top, filed.y1);
    }
    mFiled.push_back(filed);
  }
  if (mFiled.empty()) return;
  // About one cell per fire, never smaller than kMinCellSize, at most four cells and 32 entries
  // per fire (cells grow for fires that reach far).
  const double width = static_cast<double>(right) - left;
  const double height = static_cast<double>(top) - bottom;
  const double filedCount = static_cast<double>(mFiled.size());
  double size = std::max(static_cast<double>(kMinCellSize), std::sqrt(width * height / filedCount));
  auto cells = [&](double cell) { return (std::floor(width / cell) + 1.0) * (std::floor(height / cell) + 1.0); };
  // A bound of the entries of all fires (a fire of padded reach p over cells of size s takes at
  // most (2p / s + 2)² cells): large reaches over small cells would file a fire many times over.
  auto entries = [&](double cell) { return 4.0 * reachSquares / (cell * cell) + 8.0 * reachSum / cell + 4.0 * filedCount; };
  while (cells(size) > 4.0 * filedCount + 4096.0 || entries(size) > 32.0 * filedCount + 65536.0) size *= 2.0;
  mCellSize = size;
  mLeft = left;
  mBottom = bottom;
  mColumns = static_cast<int>(std::floor(width / size)) + 1;
  mRows = static_cast<int>(std::floor(height / size)) + 1;
  // Counting, then filling in the fires' order: each cell's list ascends by source.
  const std::size_t total = static_cast<std::size_t>(mColumns) * static_cast<std::size_t>(mRows);
  mCellStart.assign(total + 1, 0);
  auto forCells = [&](const Filed& filed, auto&& visit) {
    const int x0 = ColumnOf(filed.x0), x1 = ColumnOf(filed.x1);
    const int y0 = RowOf(filed.y0), y1 = RowOf(filed.y1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) visit(static_cast<std::size_t>(y) * static_cast<std::size_t>(mColumns) + static_cast<std::size_t>(x));
  };
  for (const Filed& filed : mFiled) forCells(filed, [&](std::size_t cell) { ++mCellStart[cell + 1]; });
  for (std::size_t cell = 0; cell < total; ++cell) mCellStart[cell + 1] += mCellStart[cell];
  mCellSources.resize(mCellStart[total]);
  std::vector<uint32_t> next(mCellStart.begin(), mCellStart.end() - 1);
  for (const Filed& filed : mFiled)
    forCells(filed, [&](std::size_t cell) { mCellSources[next[cell]++] = filed.source; });
}

int FireHeatIndex::ColumnOf(float x) const {
  const double column = std::floor((static_cast<double>(x) - mLeft) / mCellSize);
  return static_cast<int>(std::clamp(column, 0.0, static_cast<double>(mColumns - 1)));
}

int FireHeatIndex::RowOf(float y) const {
  const double row = std::floor((static_cast<double>(y) - mBottom) / mCellSize);
  return static_cast<int>(std::clamp(row, 0.0, static_cast<double>(mRows - 1)));
}

void FireHeatIndex::AddTerm(uint32_t source, const EGenericObject* house, const eng::Vec3& point, float& sum) const {
  const Source& fire = mSources[source];
  if (fire.house != house) return;
  float term = 0.0f;
  if (FireHeatTerm(fire.centre, fire.range, fire.heat, mOwnRadius, point, term)) sum += term;
}

float FireHeatIndex::HeatAt(const EGenericObject* house, const eng::Vec3& point) const {
  float sum = 0.0f;
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z)) {
    // Not finite: every fire, in order.
    for (uint32_t source = 0; source < mSources.size(); ++source) AddTerm(source, house, point, sum);
    return sum;
  }
  const uint32_t* cell = nullptr;
  const uint32_t* cellEnd = nullptr;
  if (mColumns > 0) {
    const double column = std::floor((static_cast<double>(point.x) - mLeft) / mCellSize);
    const double row = std::floor((static_cast<double>(point.y) - mBottom) / mCellSize);
    // Outside the grid only the wide fires can reach.
    if (column >= 0.0 && column < mColumns && row >= 0.0 && row < mRows) {
      const std::size_t index = static_cast<std::size_t>(row) * static_cast<std::size_t>(mColumns) + static_cast<std::size_t>(column);
      cell = mCellSources.data() + mCellStart[index];
      cellEnd = mCellSources.data() + mCellStart[index + 1];
    }
  }
  auto wide = mWide.begin();
  // Both lists ascend by source: merged, the terms add up in the scan's order.
  while (cell != cellEnd || wide != mWide.end()) {
    if (cell != cellEnd && (wide == mWide.end() || *cell < *wide)) {
      AddTerm(*cell, house, point, sum);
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
  const EFireObject* fire = GetFireObject();
  if (fire == nullptr || scene == nullptr) return 0.0f;
  return FireHeatIndex::Scan(scene->GetActiveFireObjects(), GetOpenHouse(), fire->mOuterRadius, point);
}

float EPerson::GetHeatAt(const eng::Vec3& point) const {
  const EScene* scene = EScene::Get();
  const EFireObject* fire = GetFireObject();
  if (fire == nullptr || scene == nullptr) return 0.0f;
  if (const FireHeatIndex* index = FireHeatScope::Current(*scene, fire->mOuterRadius))
    return index->HeatAt(GetOpenHouse(), point);
  return ScanHeatAt(point);
}
