#include "game/actors/liquid.h"
#include "game/actors/liquid_outline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "engine/overlay/texture_loader.h"
#include "engine/render/line_queue.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/technique.h"
#include "engine/render/texture.h"
#include "game/scene/actor_classes.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"

namespace {

// Render order of every liquid; the paint order decides among them.
constexpr int kRenderOrder = 128;
constexpr int kSortKeyBase = 6549;

// A value not below the upper bound gives the upper bound, one not above the lower bound the
// lower bound (a NaN gives the lower bound too).
float ClampLiquid(float value, float lower, float upper) {
  if (value >= upper) return upper;
  if (!(value > lower)) return lower;
  return value;
}

}  // namespace

Liquid::Liquid()
    : Actor(AK_LIQUID),
      mOutline(std::make_unique<Polygon>()),
      mEffectName(kDefaultEffect),
      mBaseTexture(kDefaultBaseTexture),
      mNormalMap(kDefaultNormalMap),
      mCubeMap(kDefaultCubeMap),
      mBaseTextureFolder(kBaseTextureFolder),
      mNormalMapFolder(kNormalMapFolder),
      mCubeMapFolder(kCubeMapFolder),
      mMesh(std::make_shared<eng::VertexMeshBuffer>("liquid")),
      mMeshObject(std::make_unique<eng::MeshBufferObject>(mMesh, eng::Vec3{})) {
  mOutline->mClosed = true;
  mMesh->AllocateVertices(VertexLayout(), 0);
  mMeshObject->SetVisibleBitmask(0);
  UpdateRenderState();
  UpdateShader();
}

Liquid::~Liquid() {
  LeaveGrid();
  mMeshObject.reset();
  mMesh.reset();
  mTechnique.reset();
}

void Liquid::RegisterClass() {
  RegisterActorClass(AK_LIQUID, []() -> Actor* { return new Liquid(); });
}

const eng::VertexDescriptor& Liquid::VertexLayout() {
  static const eng::VertexDescriptor layout{static_cast<int>(sizeof(LiquidVertex)),
                                            static_cast<int>(offsetof(LiquidVertex, position)),
                                            static_cast<int>(offsetof(LiquidVertex, color)),
                                            static_cast<int>(offsetof(LiquidVertex, normal)),
                                            static_cast<int>(offsetof(LiquidVertex, texCoord))};
  return layout;
}

void Liquid::LeaveGrid() {
  if (SceneGrid* grid = GetSceneGrid()) grid->RemoveObject(this, true);
}

// ---------------------------------------------------------------------------------------------
// Visibility and activity

void Liquid::Show() {
  if (!mHidden) return;
  mHidden = false;
  UpdateRenderState();
  SceneGrid* grid = GetSceneGrid();
  if (grid == nullptr) return;
  grid->RemoveObject(this, true);
  // Only an active liquid with a surface has a place in the grid.
  if (mActive && !mBoxEmpty) grid->AddObject(this);
}

void Liquid::Hide() {
  if (mHidden) return;
  mHidden = true;
  UpdateRenderState();
  LeaveGrid();
}

void Liquid::SetVisible(bool visible) {
  if (visible) Show();
  else Hide();
}

void Liquid::SetActive(bool active) {
  if (active == mActive) return;
  mActive = active;
  if (active) {
    // The hidden flag goes first, so that the rebuilt surface enters the grid.
    mHidden = false;
    Rebuild();
    UpdateRenderState();
    return;
  }
  mHidden = true;
  UpdateRenderState();
  LeaveGrid();
}

// ---------------------------------------------------------------------------------------------
// Surface settings

void Liquid::Rebuild() {
  if (!mActive) return;
  if (mType == kSea) BuildSeaMesh();
  else if (mType == kRiver) BuildRiverMesh();
  UpdateShader();
}

void Liquid::RebuildIfActive() { Rebuild(); }

void Liquid::SetLevel(float level) {
  mLevel = ClampLiquid(level, 0.0f, 1.0f);
  RebuildIfActive();
}

void Liquid::SetType(int32_t type) {
  if (type == mType) return;
  mType = type;
  if (type == kSea) mOutline->mClosed = true;
  else if (type == kRiver) mOutline->mClosed = false;
  RebuildIfActive();
}

void Liquid::SetOutline(const Polygon& outline, bool rebuild) {
  mOutline->CopyFrom(outline);
  if (rebuild) RebuildIfActive();
}

void Liquid::SetWidth(float width) {
  mWidth = width;
  RebuildIfActive();
}

void Liquid::SetBorderWidth(float width) {
  mBorderWidth = width;
  RebuildIfActive();
}

void Liquid::SetUpdateHeight(bool on) {
  mUpdateHeight = on;
  RebuildIfActive();
}

// ---------------------------------------------------------------------------------------------
// Shader settings

void Liquid::SetFlowSpeed(float speed) {
  mFlowSpeed = ClampLiquid(speed, 0.0f, 1.0f);
  UpdateShader();
}

void Liquid::SetFlowDirectionX(float x) {
  mFlowDirectionX = ClampLiquid(x, -1.0f, 1.0f);
  UpdateShader();
}

void Liquid::SetFlowDirectionY(float y) {
  mFlowDirectionY = ClampLiquid(y, -1.0f, 1.0f);
  UpdateShader();
}

void Liquid::SetTextureScale(float scale) {
  mTextureScale = ClampLiquid(scale, 0.0f, 20.0f);
  UpdateShader();
}

void Liquid::SetReflectionIntensity(float value) {
  mSkyboxReflection = ClampLiquid(value, 0.0f, 1.0f);
  UpdateShader();
}

void Liquid::SetFullbright(bool on) {
  mFullbright = on;
  UpdateShader();
}

namespace {

// A texture file name must stay inside its fixed folder.
bool TakeTextureName(BLString& field, const BLString& name, int32_t id) {
  if (!BLPathStaysInDevice(name.GetText())) {
    BLConsolePrintf("?Liquid %d: the texture name %s leaves its folder", id, name.GetText());
    return false;
  }
  field = name;
  return true;
}

}  // namespace

bool Liquid::SetBaseTexture(const BLString& name) {
  if (!TakeTextureName(mBaseTexture, name, mID)) return false;
  UpdateShader();
  return true;
}

bool Liquid::SetNormalMap(const BLString& name) {
  if (!TakeTextureName(mNormalMap, name, mID)) return false;
  UpdateShader();
  return true;
}

bool Liquid::SetCubeMap(const BLString& name) {
  if (!TakeTextureName(mCubeMap, name, mID)) return false;
  UpdateShader();
  return true;
}

void Liquid::SetEffectName(const BLString& name) {
  if (!name.IsEmpty()) mEffectName = name;
}

BLString Liquid::GetShaderParameters() const {
  return BLString::FromFormat("gAttribs=%.8f,%.4f,%.4f; gAttribs2=%.8f,%.4f,%.4f;", static_cast<double>(mFlowSpeed),
                              static_cast<double>(mTextureScale), static_cast<double>(mSkyboxReflection),
                              static_cast<double>(mFlowDirectionX), static_cast<double>(mFlowDirectionY),
                              mFullbright ? 0.0 : 1.0);
}

namespace {

// The water pictures repeat over the surface (world units / 2048) and the sky panorama around
// the viewer.
std::shared_ptr<eng::Texture> LoadRepeating(const BLString& folder, const BLString& name) {
  if (name.IsEmpty()) return nullptr;
  std::shared_ptr<eng::Texture> texture = eng::LoadTexture2D((folder + name).GetText());
  if (texture != nullptr) texture->SetWrap(eng::TextureWrap::Repeat);
  return texture;
}

}  // namespace

void Liquid::UpdateShader() {
  const BLString parameters = GetShaderParameters();
  // Made again only when something it is made from changed (a program without the liquid
  // technique, a headless server, is told so once, not at every rise of the water).
  const BLString inputs = parameters + mBaseTextureFolder + "|" + mBaseTexture + "|" + mNormalMapFolder + "|" + mNormalMap +
                          "|" + mCubeMapFolder + "|" + mCubeMap;
  if (inputs == mShaderInputs) return;
  mShaderInputs = inputs;
  mTechnique = eng::Techniques().CreateTechnique(kTechnique, parameters.GetText());
  mMesh->SetDefaultTechnique(mTechnique);
  mMesh->SetChannelTexture(0, LoadRepeating(mBaseTextureFolder, mBaseTexture));
  mMesh->SetChannelTexture(1, LoadRepeating(mNormalMapFolder, mNormalMap));
  // The sky the surface reflects is the technique's third picture (unit 2): a panorama of the
  // sky around the viewer, looked up by the reflected direction.
  if (mTechnique != nullptr) mTechnique->SetTexture(2, LoadRepeating(mCubeMapFolder, mCubeMap));
}

// ---------------------------------------------------------------------------------------------
// Drawing order and render state

void Liquid::IncreasePaintOrder() {
  if (mPaintOrder < kHighestPaintOrder) ++mPaintOrder;
  UpdateRenderState();
}

void Liquid::DecreasePaintOrder() {
  if (mPaintOrder > kLowestPaintOrder) --mPaintOrder;
  UpdateRenderState();
}

void Liquid::UpdateRenderState() {
  mMeshObject->SetOrder(kRenderOrder, kSortKeyBase - mPaintOrder);
  if (mHidden) mMeshObject->SetVisibleBitmask(0);
  else mMeshObject->SetVisibleBitmask(eng::HasDeferredMeshCollection() ? eng::kDeferredCollectionBit : 1u);
}

void Liquid::SetRenderMask(bool on) {
  mMeshObject->SetVisibleBitmask(on ? 0xFFFFFFFFu : 0u);
  UpdateRenderState();
}

bool Liquid::Render() {
  bool collected = false;
  if (!mHidden && eng::HasDeferredMeshCollection()) {
    const eng::Vec3 centre = (mBoxMin + mBoxMax) * 0.5f;
    const float radius = (mBoxMax - mBoxMin).Length() * 0.5f;
    collected = !mBoxEmpty && GetSceneApplication().IsSphereInMainView(centre, radius);
    // The world pass draws what carries the collection bit: a liquid out of view is left out
    // of this frame (the camera update of the next frame gives the bit back).
    mMeshObject->SetVisibleBitmask(collected ? eng::kDeferredCollectionBit : 0u);
  }
  mTime += GetSceneApplication().GetFrameTime() * GetSceneGameSession().GetGameSpeedFactor();
  if (!mHidden && mTechnique != nullptr && mTechnique->GetPassCount() > 0) {
    char text[64];
    std::snprintf(text, sizeof(text), "gTime=%.6f;", static_cast<double>(mTime));
    mTechnique->GetPass(0).GetParams().Parse(text);
  }
  return collected;
}

bool Liquid::UpdateCamera() {
  UpdateRenderState();
  SceneMainView view;
  if (mTechnique != nullptr && !mHidden && mTechnique->GetPassCount() > 0 && GetSceneApplication().GetMainView(view)) {
    char text[128];
    std::snprintf(text, sizeof(text), "gCamWorldPos=%.3f,%.3f,%.3f,0;", static_cast<double>(view.position.x),
                  static_cast<double>(view.position.y), static_cast<double>(view.position.z));
    mTechnique->GetPass(0).GetParams().Parse(text);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// Queries and debug drawing

namespace {

float DistanceToSegment2D(float x, float y, const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  const float lengthSquared = dx * dx + dy * dy;
  float t = lengthSquared > 0.0f ? ((x - a.x) * dx + (y - a.y) * dy) / lengthSquared : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  const float px = a.x + t * dx - x, py = a.y + t * dy - y;
  return std::sqrt(px * px + py * py);
}

}  // namespace

std::vector<eng::Vec3> LiquidOutlinePositions(const Polygon& outline) {
  std::vector<eng::Vec3> positions;
  positions.reserve(static_cast<size_t>(outline.GetPointCount()));
  for (const auto* node = outline.mPoints.GetHead(); node != nullptr; node = node->GetNext())
    positions.push_back(node->mValue->Position());
  return positions;
}

bool Liquid::ContainsPoint2D(float x, float y) const {
  if (mOutline->IsClosed()) return mOutline->Contains(x, y);
  // Walks the outline's points where they are: the scene grid asks this for every cell a river's
  // box covers, and a copy of the outline at each call made a load of a long river quadratic.
  const auto* head = mOutline->mPoints.GetHead();
  if (head == nullptr) return false;
  int count = 0;
  float meanZ = 0.0f;
  for (const auto* node = head; node != nullptr; node = node->GetNext()) {
    meanZ += node->mValue->z;
    ++count;
  }
  meanZ /= static_cast<float>(count);
  decltype(head) nearest = head;
  decltype(head) nearestBefore = nullptr;
  decltype(head) previous = nullptr;
  float best = 0.0f;
  for (const auto* node = head; node != nullptr; previous = node, node = node->GetNext()) {
    const PolygonPoint& p = *node->mValue;
    const float dx = p.x - x, dy = p.y - y, dz = p.z - meanZ;
    const float d = dx * dx + dy * dy + dz * dz;
    if (node == head || d < best) {
      best = d;
      nearest = node;
      nearestBefore = previous;
    }
  }
  const float reach = mWidth + kRiverReach;
  const eng::Vec3 p = nearest->mValue->Position();
  if (std::hypot(p.x - x, p.y - y) <= reach) return true;
  if (nearest->GetNext() != nullptr && DistanceToSegment2D(x, y, p, nearest->GetNext()->mValue->Position()) <= reach)
    return true;
  if (nearestBefore != nullptr && DistanceToSegment2D(x, y, nearestBefore->mValue->Position(), p) <= reach) return true;
  return false;
}

void Liquid::AreaContainsRow(float y, const std::vector<float>& xs, std::vector<uint8_t>& inside) const {
  if (mOutline->IsClosed()) {
    mOutline->ContainsRow(y, xs, inside);
    return;
  }
  inside.assign(xs.size(), 0);
  const std::vector<eng::Vec3> points = LiquidOutlinePositions(*mOutline);
  if (points.empty()) return;
  float meanZ = 0.0f;
  for (const eng::Vec3& p : points) meanZ += p.z;
  meanZ /= static_cast<float>(points.size());
  // ContainsPoint2D's nearest point (the first of the nearest in outline order), found for a
  // whole row: a point's square distance is at least its distance without the x term (rounding
  // keeps that order), so the points are tried in the order of that bound and the search ends at
  // the first bound beyond the best distance. Where a bound or an x is not a number the point's
  // own test answers.
  struct Bound {
    float least;
    uint32_t index;
  };
  std::vector<Bound> order(points.size());
  bool numbers = true;
  for (size_t i = 0; i < points.size(); ++i) {
    const float dy = points[i].y - y, dz = points[i].z - meanZ;
    order[i] = {dy * dy + dz * dz, static_cast<uint32_t>(i)};
    numbers = numbers && !std::isnan(order[i].least);
  }
  if (numbers) {
    std::sort(order.begin(), order.end(),
              [](const Bound& a, const Bound& b) { return a.least != b.least ? a.least < b.least : a.index < b.index; });
  }
  const float reach = mWidth + kRiverReach;
  for (size_t k = 0; k < xs.size(); ++k) {
    const float x = xs[k];
    if (!numbers || std::isnan(x)) {
      inside[k] = ContainsPoint2D(x, y) ? 1 : 0;
      continue;
    }
    bool found = false;
    float best = 0.0f;
    uint32_t nearest = 0;
    for (const Bound& bound : order) {
      if (found && bound.least > best) break;
      const eng::Vec3& p = points[bound.index];
      const float dx = p.x - x, dy = p.y - y, dz = p.z - meanZ;
      const float d = dx * dx + dy * dy + dz * dz;
      if (!found || d < best || (d == best && bound.index < nearest)) {
        found = true;
        best = d;
        nearest = bound.index;
      }
    }
    const eng::Vec3& p = points[nearest];
    bool reaches = std::hypot(p.x - x, p.y - y) <= reach;
    if (!reaches && nearest + 1 < points.size()) reaches = DistanceToSegment2D(x, y, p, points[nearest + 1]) <= reach;
    if (!reaches && nearest > 0) reaches = DistanceToSegment2D(x, y, points[nearest - 1], p) <= reach;
    inside[k] = reaches ? 1 : 0;
  }
}

void Liquid::DebugDraw() const {
  eng::LineQueue& lines = eng::GetLineQueue();
  const eng::Color outline{0, 0, 128, 255};
  const std::vector<eng::Vec3> points = LiquidOutlinePositions(*mOutline);
  const int count = static_cast<int>(points.size());
  const int edges = mOutline->IsClosed() && count > 2 ? count : count - 1;
  for (int i = 0; i < edges; ++i)
    lines.Add(points[static_cast<size_t>(i)], points[static_cast<size_t>((i + 1) % count)], outline, 1.0f);
  const eng::Color white{255, 255, 255, 255};
  for (const auto& triangle : mTriangles) {
    for (int k = 0; k < 3; ++k) {
      const LiquidVertex& a = triangle[static_cast<size_t>(k)];
      const LiquidVertex& b = triangle[static_cast<size_t>((k + 1) % 3)];
      lines.Add({a.position[0], a.position[1], a.position[2]}, {b.position[0], b.position[1], b.position[2]}, white, 1.0f);
    }
  }
}
