/*
 * Draws an icon at a screen position as two triangles handed to a mesh batcher. The object
 * registers itself on construction and unregisters on destruction; IsVisible decides whether there
 * is something to draw and WriteVertices fills the buffer. UpdateFade moves the opacity that both
 * of them read. Screen size and cursor come from a replaceable view shared by all highlights.
 */
#include "game/objects/selection_highlight.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "baselib/archive.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

namespace {

HighlightView gDefaultView;
HighlightView* gView = &gDefaultView;

}  // namespace

// Null brings back the default view, so gView is never null. The view is not owned and must
// outlive its use here.
void SetHighlightView(HighlightView* view) { gView = view != nullptr ? view : &gDefaultView; }

HighlightView& GetHighlightView() { return *gView; }

ESelectionHighlight::ESelectionHighlight()
    : ESelectionHighlight(EScene::Get() != nullptr ? EScene::Get()->mMeshBatcher.get() : nullptr) {}

ESelectionHighlight::ESelectionHighlight(MeshBatcher* batcher) : mBatcher(batcher) {
  if (mBatcher != nullptr) mBatcher->Register({this, mTextureName, kEffectName, nullptr, -1});
}

ESelectionHighlight::~ESelectionHighlight() {
  // Passes the same values as the registration. The batcher pointer is kept from construction, so
  // the batcher must still exist here.
  if (mBatcher != nullptr) mBatcher->Unregister({this, mTextureName, kEffectName, nullptr, -1});
}

void ESelectionHighlight::GetVertexDescriptor(eng::VertexDescriptor& descriptor) const {
  descriptor = eng::VertexDescriptor{};
  descriptor.stride = static_cast<int>(sizeof(HighlightVertex));
  descriptor.positionOffset = static_cast<int>(offsetof(HighlightVertex, x));
  descriptor.colorOffset = static_cast<int>(offsetof(HighlightVertex, r));
  descriptor.texCoordOffset = static_cast<int>(offsetof(HighlightVertex, u));
}

bool ESelectionHighlight::IsVisible() {
  // Written as a negated comparison so that a NaN opacity also counts as invisible.
  if (!mShown || !(mOpacity > 0.0f)) return false;
  int width = 0, height = 0;
  GetHighlightView().GetScreenSize(width, height);
  if (width <= 0 || height <= 0) return false;
  // The position is the icon's centre, so half its size is allowed beyond each edge: a 32 pixel
  // icon still shows at x = -16.
  const float half = mSize * 0.5f;
  return mScreenX >= -half && mScreenX <= static_cast<float>(width) + half && mScreenY >= -half &&
         mScreenY <= static_cast<float>(height) + half;
}

int ESelectionHighlight::WriteVertices(uint8_t* destination, int room, void* reference, int32_t dataValue,
                                       int& primitiveCount) {
  (void)reference;
  (void)dataValue;
  primitiveCount = 0;
  int width = 0, height = 0;
  GetHighlightView().GetScreenSize(width, height);
  if (room < 6 || destination == nullptr || width <= 0 || height <= 0) return 0;

  // The cursor dims the icon to a quarter at its centre, less and less out to 100 pixels.
  float c = mOpacity;
  int cursorX = 0, cursorY = 0;
  GetHighlightView().GetCursorPosition(cursorX, cursorY);
  const float a = static_cast<float>(cursorX) - std::trunc(mScreenX);
  const float b = static_cast<float>(cursorY) - std::trunc(mScreenY);
  const float d2 = a * a + b * b;
  // With a radius of 100, a cursor 50 pixels away gives 50 * 0.75 / 100 + 0.25 = 0.625 of the
  // opacity.
  if (d2 < kDimRadius * kDimRadius) c *= std::sqrt(d2) * 0.75f / kDimRadius + 0.25f;
  const auto alpha = static_cast<uint8_t>(std::clamp(c, 0.0f, 1.0f) * 255.0f);

  static constexpr float kCorners[6][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 0}, {0, 1}, {1, 1}};
  const float column = static_cast<float>(mIcon % kIconColumns);
  const float row = static_cast<float>(mIcon / kIconColumns);
  auto* out = reinterpret_cast<HighlightVertex*>(destination);
  for (int i = 0; i < 6; ++i) {
    const float u = kCorners[i][0], v = kCorners[i][1];
    const float px = mScreenX + (u - 0.5f) * mSize;
    const float py = mScreenY + (v - 0.5f) * mSize;
    HighlightVertex& vertex = out[i];
    // Turns pixels into clip space from -1 to 1. On an 800 pixel wide screen x = 400 gives 0; y is
    // flipped, so the top row gives 1.
    vertex.x = px / static_cast<float>(width) * 2.0f - 1.0f;
    vertex.y = 1.0f - py / static_cast<float>(height) * 2.0f;
    vertex.z = 0.0f;
    vertex.r = vertex.g = vertex.b = 255;
    vertex.a = alpha;
    // Picks the icon's cell in a grid filled row by row: with 4 columns, icon 6 would be column 2,
    // row 1.
    vertex.u = (u + column) * (1.0f / static_cast<float>(kIconColumns));
    vertex.v = (v + row) * (1.0f / static_cast<float>(kIconRows));
  }
  primitiveCount = 2;
  return 6;
}

bool ESelectionHighlight::UpdateFade() {
  // A full fade takes a third of a time unit: ticks of 0.1 give steps of 0.3, and the fourth is
  // clamped at the end value.
  const float step = GetSceneGameSession().GetTickLength() * 3.0f;
  if (mActive) {
    if (mOpacity < 1.0f) mOpacity = std::min(1.0f, mOpacity + step);
  } else if (mOpacity > 0.0f) {
    mOpacity = std::max(0.0f, mOpacity - step);
  }
  return true;
}

bool ESelectionHighlight::SerializeTo(BLArchive& archive) { return archive.WriteBool(mShown) > 0; }

bool ESelectionHighlight::SerializeFrom(BLArchive& archive) {
  // Read into a local first, so a failed read leaves mShown as it was.
  bool shown = false;
  if (archive.ReadBool(shown) <= 0) return false;
  mShown = shown;
  return true;
}
