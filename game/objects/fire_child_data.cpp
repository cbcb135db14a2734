/*
 * Builds, copies, edits and destroys fire child records and numbers them from one counter local to
 * this file. Records made from values take a number, default-made ones stay at -1, and copies keep
 * their source's number. Each record owns its grid, gizmo and effect entries, so a copy duplicates
 * them. The lists hold the entries as plain pointers, which is why removal and destruction delete
 * them explicitly. The setters for radius and position also pass their result to the gizmo when
 * there is one.
 */
#include "game/objects/fire_child_data.h"

#include <algorithm>
#include <limits>

#include "game/actors/circle_billboard.h"
#include "game/objects/child_id_counter.h"

namespace {

ChildIdCounter gFireChildIds;

}  // namespace

// The counter rule of every prototype record kind.
int32_t ChildIdCounter::Take() {
  const int32_t taken = mNext;
  if (mNext < std::numeric_limits<int32_t>::max()) ++mNext;
  return taken;
}

void ChildIdCounter::RaisePast(int32_t id) {
  // An identifier below the next value changes nothing: with 5 next, 3 leaves 5 and 7 makes it 8.
  // The upper test keeps id + 1 from overflowing.
  if (id >= mNext && id < std::numeric_limits<int32_t>::max()) mNext = id + 1;
}

FireChildData::FireChildData() = default;

FireChildData::FireChildData(const BLWString& name, const eng::Vec4& position, float innerRadius,
                             float outerRadius, const BLString& materialName)
    : mName(name),
      mPosition(position),
      mInnerRadius(innerRadius),
      mOuterRadius(outerRadius),
      mMaterialName(materialName),
      mId(gFireChildIds.Take()),
      mSmutCenter(position),
      mRayRadius(outerRadius) {}

FireChildData::FireChildData(const FireChildData& other)
    : mName(other.mName),
      mPosition(other.mPosition),
      mInnerRadius(other.mInnerRadius),
      mOuterRadius(other.mOuterRadius),
      mMaterialName(other.mMaterialName),
      mInHouse(other.mInHouse),
      mId(other.mId),
      mSmutTextureName(other.mSmutTextureName),
      mSmutCenter(other.mSmutCenter),
      mSmutTarget(other.mSmutTarget),
      mRayRadius(other.mRayRadius),
      mUnlink(other.mUnlink) {
  // The new record starts without a grid and with sizes 0, so skipping a grid with an unusable
  // size leaves pointer and sizes in agreement.
  if (other.mSmutGrid != nullptr && other.mSmutGridWidth > 0 && other.mSmutGridHeight > 0) {
    // Both sizes are widened before multiplying, so the product is not formed in 32-bit signed
    // arithmetic.
    const size_t count = static_cast<size_t>(other.mSmutGridWidth) * static_cast<size_t>(other.mSmutGridHeight);
    mSmutGrid = std::make_unique<SmutGridPoint[]>(count);
    std::copy(other.mSmutGrid.get(), other.mSmutGrid.get() + count, mSmutGrid.get());
    mSmutGridWidth = other.mSmutGridWidth;
    mSmutGridHeight = other.mSmutGridHeight;
  }
  CopyEffects(other.mSmallFires, mSmallFires);
  CopyEffects(other.mLargeFires, mLargeFires);
  if (other.mGizmo != nullptr)
    mGizmo = std::make_unique<CircleBillboardMesh>(mPosition, mInnerRadius, mOuterRadius, kGizmoSegments);
}

FireChildData::~FireChildData() {
  DestroyEffects(mSmallFires);
  DestroyEffects(mLargeFires);
}

int32_t FireChildData::PeekNextId() { return gFireChildIds.Peek(); }

void FireChildData::RaiseNextIdPast(int32_t id) { gFireChildIds.RaisePast(id); }

void FireChildData::ResetNextId(int32_t next) { gFireChildIds.Reset(next); }

void FireChildData::SetInnerRadius(float radius) {
  // With an outer radius of 100, 150 becomes 100 and -5 becomes 0.
  radius = std::min(std::max(radius, 0.0f), mOuterRadius);
  mInnerRadius = radius;
  if (mGizmo != nullptr) mGizmo->SetInnerRadius(radius);
}

void FireChildData::SetOuterRadius(float radius) {
  // Order matters when both radii grow: going from 10 and 100 to 150 and 300, the outer one must
  // be set first, or the inner one stops at 100.
  radius = std::max(radius, mInnerRadius);
  mOuterRadius = radius;
  if (mGizmo != nullptr) mGizmo->SetOuterRadius(radius);
}

void FireChildData::SetDefaultSize() { mOuterRadius = mInnerRadius * 2.0f; }

void FireChildData::SetPosition(const eng::Vec4& position) {
  // The smut centre stays put, since it records where the existing grid was cast from.
  mPosition = position;
  if (mGizmo != nullptr) mGizmo->SetCenter(position);
}

void FireChildData::SetSmutGrid(SmutGridPoint* points, int32_t width, int32_t height) {
  // The previous array is freed here. The new one must come from new[] and must not be the array
  // already held.
  mSmutGrid.reset(points);
  mSmutGridWidth = points != nullptr ? width : 0;
  mSmutGridHeight = points != nullptr ? height : 0;
}

FireChildEffect* FireChildData::AddSmallFireEffect(const BLString& name, const eng::Vec4& position,
                                                   const eng::Vec4& rotation) {
  auto* effect = new FireChildEffect{name, position, rotation};
  mSmallFires.AddTail(effect);
  return effect;
}

FireChildEffect* FireChildData::AddLargeFireEffect(const BLString& name, const eng::Vec4& position,
                                                   const eng::Vec4& rotation) {
  auto* effect = new FireChildEffect{name, position, rotation};
  mLargeFires.AddTail(effect);
  return effect;
}

bool FireChildData::RemoveSmallFireEffect(FireChildEffect* effect) { return RemoveEffect(mSmallFires, effect); }

bool FireChildData::RemoveLargeFireEffect(FireChildEffect* effect) { return RemoveEffect(mLargeFires, effect); }

bool FireChildData::RemoveEffect(BLList<FireChildEffect*>& list, FireChildEffect* effect) {
  auto* node = effect != nullptr ? list.Find(effect) : nullptr;
  if (node == nullptr) return false;
  // The node goes first, so the list does not hold a pointer to a deleted entry.
  list.RemoveNode(node);
  delete effect;
  return true;
}

void FireChildData::CopyEffects(const BLList<FireChildEffect*>& from, BLList<FireChildEffect*>& to) {
  // Entries are appended from head to tail, which keeps their order in the copy.
  for (auto* node = from.GetHead(); node != nullptr; node = node->GetNext()) to.AddTail(new FireChildEffect(*node->mValue));
}

void FireChildData::DestroyEffects(BLList<FireChildEffect*>& list) {
  for (auto* node = list.GetHead(); node != nullptr; node = node->GetNext()) delete node->mValue;
  list.RemoveAll();
}
