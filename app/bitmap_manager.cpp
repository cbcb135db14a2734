/*
 * Keeps screen bitmaps and paints the visible ones through an overlay, highest layer first. A
 * bitmap is made from a named texture or an existing one, joins the list of drawn bitmaps and gets
 * a growing sequence number. A second list holds just the visible ones, sorted by that number, and
 * a change of visibility must go through the manager to keep it right. For each frame the visible
 * bitmaps pass through a heap keyed on layer, and each then draws itself as free-form triangles,
 * queued quads or one textured rectangle. The manager owns the bitmaps, so pointers handed out die
 * with it or on release.
 */
#include "app/bitmap_manager.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "baselib/cvar.h"
#include "baselib/error.h"
#include "engine/overlay/overlay.h"
#include "engine/overlay/texture_loader.h"
#include "engine/render/texture.h"

namespace {

// Source name and lines of the allocation failures.
constexpr const char* kSource = "BitmapManager";
constexpr int kCreateFromTextureLine = 543;
constexpr int kCreateBitmapLine = 633;
constexpr int kPrecacheLine = 735;

// The screen size that free-form vertices are spread over: r_xres × r_yres, or the overlay's
// size while those variables do not exist.
float ScreenSize(const char* name, int fallback) {
  if (BLCVarManager* vars = BLCVarManager::Peek()) {
    if (const BLCVar* var = vars->Find(name)) return var->GetFloat();
  }
  return static_cast<float>(fallback);
}

eng::Color ToEngine(const BLColor& c) { return eng::Color{c.r, c.g, c.b, c.a}; }

// The nothrow form gives null instead of std::bad_alloc, so a failure is reported with the source
// name and the caller's own number.
ScreenBitmap* NewBitmap(int line) {
  ScreenBitmap* bitmap = new (std::nothrow) ScreenBitmap();
  if (bitmap == nullptr) BLThrowOutOfMemory(kSource, line);
  return bitmap;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ScreenBitmap

ScreenBitmap::~ScreenBitmap() = default;

// The flag is stored before the manager is told, because OnVisibilityChanged reads it to choose
// between inserting and erasing.
void ScreenBitmap::SetVisible(bool visible) {
  if (visible == mVisible) return;
  mVisible = visible;
  if (mManager != nullptr) mManager->OnVisibilityChanged(this);
}

// Opacity is expected in 0 to 1 and the alpha is truncated, not rounded: 0.5 gives 127.5 and is
// stored as 127.
void ScreenBitmap::SetTransparency(int type, float opacity) {
  mTransparency = type;
  mOpacity = opacity;
  mColor.a = static_cast<std::uint8_t>(static_cast<int>(opacity * 255.0f));
}

// Alpha is left alone, since it is derived from the opacity.
void ScreenBitmap::SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  mColor.r = r;
  mColor.g = g;
  mColor.b = b;
}

void ScreenBitmap::GetColor(std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const {
  r = mColor.r;
  g = mColor.g;
  b = mColor.b;
}

// The rectangle is in texels of the texture; Draw divides by the texture size and counts the right
// and bottom texel as included.
void ScreenBitmap::SetSourceRect(float x1, float y1, float x2, float y2) {
  mSourceX1 = x1;
  mSourceY1 = y1;
  mSourceX2 = x2;
  mSourceY2 = y2;
}

void ScreenBitmap::GetSourceRect(float& x1, float& y1, float& x2, float& y2) const {
  x1 = mSourceX1;
  y1 = mSourceY1;
  x2 = mSourceX2;
  y2 = mSourceY2;
}

void ScreenBitmap::GetPosition(float& x, float& y, float* z) const {
  x = mX;
  y = mY;
  if (z != nullptr) *z = mZ;
}

// The vertices are copied, so the caller's array may go away afterwards. They persist from draw to
// draw and take precedence over quads; passing null or a count of zero returns the bitmap to the
// other ways of drawing.
void ScreenBitmap::SetVertices(const ScreenBitmapVertex* vertices, int count) {
  if (vertices == nullptr || count <= 0) {
    mVertices.clear();
    return;
  }
  mVertices.assign(vertices, vertices + count);
}

void ScreenBitmap::GetTextureSize(float& w, float& h) const {
  w = mTexture ? static_cast<float>(mTexture->GetWidth()) : 0.0f;
  h = mTexture ? static_cast<float>(mTexture->GetHeight()) : 0.0f;
}

// Each axis is overridden on its own, and an override of zero or less means the texture's size.
// Without texture or override the result is 0.
void ScreenBitmap::GetSize(float& w, float& h) const {
  GetTextureSize(w, h);
  if (mOverrideWidth > 0.0f) w = mOverrideWidth;
  if (mOverrideHeight > 0.0f) h = mOverrideHeight;
}

float ScreenBitmap::GetWidth() const {
  float w = 0.0f, h = 0.0f;
  GetSize(w, h);
  return w;
}

float ScreenBitmap::GetHeight() const {
  float w = 0.0f, h = 0.0f;
  GetSize(w, h);
  return h;
}

// Quads add up over several calls until a Draw consumes them. Texture coordinates and colour are
// fixed here, so a later SetColor does not affect quads already queued. The half texel aims at
// texel centres: sx 8 in a texture 256 wide gives 8.5 / 256.
void ScreenBitmap::QueueQuads(const GlyphQuad* quads, int count) {
  if (quads == nullptr || count <= 0) return;
  float w = 0.0f, h = 0.0f;
  GetTextureSize(w, h);
  // Without a texture there is nothing to take texels from.
  if (w <= 0.0f || h <= 0.0f) return;
  mQueuedQuads.reserve(mQueuedQuads.size() + static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const GlyphQuad& q = quads[i];
    QuadRecord record;
    record.left = q.x;
    record.top = q.y;
    record.right = q.x + q.width;
    record.bottom = q.y + q.height;
    record.s0 = (q.sx + 0.5f) / w;
    record.t0 = (q.sy + 0.5f) / h;
    record.s1 = (q.sx + q.sw + 0.5f) / w;
    record.t1 = (q.sy + q.sh + 0.5f) / h;
    record.color = q.flags[2] != 0 ? q.color : mColor;
    mQueuedQuads.push_back(record);
  }
  mHasQueuedQuads = true;
}

// Name, mode and opacity must be set beforehand. Modes other than 0 and 1 fail without touching
// the texture.
bool ScreenBitmap::Load() {
  if (mLoadMode != 0 && mLoadMode != 1) return false;
  // A dot anywhere in the name counts as an extension: "panel" becomes "panel.dds", while
  // "panel.tga" stays as it is.
  if (mTextureName.Find(u'.') < 0) mTextureName += u".dds";
  mColor.a = static_cast<std::uint8_t>(static_cast<int>(mOpacity * 255.0f));
  mTexture = eng::LoadTexture2D(mTextureName.ToNarrow().GetText());
  // The size is taken from the first successful load only, so loading again keeps a draw size or
  // source rectangle set since.
  if (mTexture && !mNaturalSizeTaken) {
    mDrawWidth = static_cast<float>(mTexture->GetWidth());
    mDrawHeight = static_cast<float>(mTexture->GetHeight());
    mSourceX2 = mDrawWidth;
    mSourceY2 = mDrawHeight;
    mNaturalSizeTaken = true;
  }
  return mTexture != nullptr;
}

// Drops this bitmap's hold on its textures; one that is shared lives on with its other holders. A
// Draw after this returns early for want of a texture.
void ScreenBitmap::ReleaseResources() {
  mShader.reset();
  mTexture.reset();
  mExtraTextures[0].reset();
  mExtraTextures[1].reset();
  mVertices.clear();
}

void ScreenBitmap::Draw(eng::Overlay& overlay) {
  const eng::Texture* texture = mTexture.get();
  const float textureWidth = texture ? static_cast<float>(texture->GetWidth()) : 0.0f;
  const float textureHeight = texture ? static_cast<float>(texture->GetHeight()) : 0.0f;
  if (textureWidth <= 0.0f || textureHeight <= 0.0f) {
    // Nothing to draw from; queued quads would only pile up.
    mQueuedQuads.clear();
    mHasQueuedQuads = false;
    return;
  }
  eng::OverlayState state;
  state.transparency = mTransparency;
  state.flags = mFiltering ? eng::kOverlayFiltering : 0u;
  const eng::TechniquePass* pass = mShader.get();

  if (!mVertices.empty()) {
    // Vertices are authored for a 1024 x 768 screen. At an r_xres of 1920 the factor is 1.875, so
    // x 512 lands at 960, and mX is then added unscaled in pixels.
    const float sx = ScreenSize("r_xres", overlay.GetWidth()) / 1024.0f;
    const float sy = ScreenSize("r_yres", overlay.GetHeight()) / 768.0f;
    std::vector<eng::OverlayVertex> copy(mVertices.size());
    for (std::size_t i = 0; i < mVertices.size(); ++i) {
      const ScreenBitmapVertex& v = mVertices[i];
      copy[i] = eng::OverlayVertex{v.x * sx + mX, v.y * sy + mY, v.u, v.v, ToEngine(v.color)};
    }
    overlay.DrawTriangles(texture, copy.data(), static_cast<int>(copy.size()), state);
    return;
  }

  if (mHasQueuedQuads) {
    for (const QuadRecord& r : mQueuedQuads)
      overlay.DrawQuad(texture, r.left, r.top, r.right, r.bottom, r.s0, r.t0, r.s1, r.t1, ToEngine(r.color), state,
                       pass);
    // Queued quads last for one draw; text that should stay on screen has to be queued again for
    // the next one.
    mQueuedQuads.clear();
    mHasQueuedQuads = false;
    return;
  }

  const float x0 = mX, y0 = mY;
  const float x1 = mX + mDrawWidth, y1 = mY + mDrawHeight;
  const float s0 = mSourceX1 / textureWidth, t0 = mSourceY1 / textureHeight;
  // The added 1 makes the last texel count: a source from 0 to 63 in a texture 256 wide ends at 64
  // / 256 = 0.25.
  const float s1 = (mSourceX2 + 1.0f) / textureWidth, t1 = (mSourceY2 + 1.0f) / textureHeight;
  const eng::Color color = ToEngine(mColor);
  if (mRotation == 0.0f) {
    overlay.DrawQuad(texture, x0, y0, x1, y1, s0, t0, s1, t1, color, state, pass,
                     eng::OverlayExtraTextures{mExtraTextures[0].get(), mExtraTextures[1].get()});
    return;
  }

  // Row vectors: translate the corner to the origin, turn by -rotation, translate back.
  const float a = -mRotation * eng::kPi / 180.0f;
  const float c = std::cos(a), s = std::sin(a);
  const eng::Mat3 toOrigin{{1, 0, 0, 0, 1, 0, -mX, -mY, 1}};
  // At a rotation of 90, c is 0 and s is -1, so an offset of (w, 0) from the top left corner
  // becomes (0, -w): with y growing downwards, the turn is counterclockwise about that corner.
  const eng::Mat3 turn{{c, s, 0, -s, c, 0, 0, 0, 1}};
  const eng::Mat3 back{{1, 0, 0, 0, 1, 0, mX, mY, 1}};
  mTransform = eng::Mat3::Identity() * toOrigin * turn * back;
  const eng::Mat3& m = mTransform;
  // The three matrices are affine, so tw stays 1 and the division leaves the point unchanged.
  auto corner = [&](float x, float y, float u, float v) {
    const float tx = x * m.m[0] + y * m.m[3] + m.m[6];
    const float ty = x * m.m[1] + y * m.m[4] + m.m[7];
    const float tw = x * m.m[2] + y * m.m[5] + m.m[8];
    return eng::OverlayVertex{tx / tw, ty / tw, u, v, color};
  };
  const eng::OverlayVertex topLeft = corner(x0, y0, s0, t0);
  const eng::OverlayVertex topRight = corner(x1, y0, s1, t0);
  const eng::OverlayVertex bottomLeft = corner(x0, y1, s0, t1);
  const eng::OverlayVertex bottomRight = corner(x1, y1, s1, t1);
  // Two triangles share the edge from top right to bottom left and have the same winding.
  const eng::OverlayVertex triangles[6] = {topLeft, bottomLeft, topRight, topRight, bottomLeft, bottomRight};
  overlay.DrawTriangles(texture, triangles, 6, state);
}

// ---------------------------------------------------------------------------------------------
// BitmapManager

BitmapManager::BitmapManager() = default;

// Deleting a bitmap leaves its list node intact, so the walk can go on; the nodes themselves go in
// RemoveAll.
BitmapManager::~BitmapManager() {
  for (auto* node = mDrawn.GetHead(); node != nullptr; node = node->GetNext()) delete node->mValue;
  mDrawn.RemoveAll();
  for (auto* node = mPrecached.GetHead(); node != nullptr; node = node->GetNext()) delete node->mValue;
  mPrecached.RemoveAll();
}

// The bitmap is listed only after a successful load, so on failure a plain delete is enough and
// the caller gets null.
ScreenBitmap* BitmapManager::CreateBitmap(const BLWString& name, int loadMode, int transparency) {
  ScreenBitmap* bitmap = NewBitmap(kCreateBitmapLine);
  bitmap->mTextureName = name;
  bitmap->mLoadMode = loadMode;
  bitmap->mTransparency = transparency;
  if (!bitmap->Load()) {
    delete bitmap;
    return nullptr;
  }
  AddDrawn(bitmap);
  return bitmap;
}

ScreenBitmap* BitmapManager::CreateBitmapFromTexture(std::shared_ptr<eng::Texture> texture) {
  if (!texture) return nullptr;
  ScreenBitmap* bitmap = NewBitmap(kCreateFromTextureLine);
  bitmap->mTexture = std::move(texture);
  bitmap->mLoadMode = 1;
  bitmap->mTransparency = 2;
  bitmap->mOverrideWidth = static_cast<float>(bitmap->mTexture->GetWidth());
  bitmap->mOverrideHeight = static_cast<float>(bitmap->mTexture->GetHeight());
  // Load does not run on this path, so the alpha has to be derived from the opacity here.
  bitmap->mColor.a = static_cast<std::uint8_t>(static_cast<int>(bitmap->mOpacity * 255.0f));
  AddDrawn(bitmap);
  return bitmap;
}

// The bitmap never reaches AddDrawn, so DrawAll cannot show it; it just holds its texture until
// the manager is destroyed. A repeated name adds another entry, and a failed load is dropped
// silently.
void BitmapManager::PrecacheTexture(const BLWString& name) {
  ScreenBitmap* bitmap = NewBitmap(kPrecacheLine);
  bitmap->mTextureName = name;
  bitmap->mLoadMode = 1;
  if (!bitmap->Load()) {
    delete bitmap;
    return;
  }
  mPrecached.AddTail(bitmap);
}

bool BitmapManager::ReleaseBitmap(ScreenBitmap* bitmap) {
  if (bitmap == nullptr) return false;
  if (bitmap->mNode != nullptr) {
    // Hiding must come first, while mManager is still set: that call takes the bitmap out of
    // mShown, which would otherwise keep a pointer to deleted memory.
    if (bitmap->mVisible) bitmap->SetVisible(false);
    mDrawn.Remove(bitmap->mNode);
    bitmap->mNode = nullptr;
    bitmap->mManager = nullptr;
  }
  bitmap->ReleaseResources();
  delete bitmap;
  return true;
}

void BitmapManager::AddDrawn(ScreenBitmap* bitmap) {
  bitmap->mNode = mDrawn.AddTail(bitmap);
  bitmap->mManager = this;
  // Numbers only grow, so appending a new bitmap to mShown keeps it sorted for the binary search.
  bitmap->mSequence = mNextSequence++;
  if (bitmap->mVisible) mShown.push_back(bitmap);  // the last of the drawn list
}

// A bitmap shown again returns to its old place: with 3 and 9 listed, number 7 goes in between
// them. The search relies on mShown being sorted by sequence.
void BitmapManager::OnVisibilityChanged(ScreenBitmap* bitmap) {
  const auto place = std::lower_bound(mShown.begin(), mShown.end(), bitmap->mSequence,
                                      [](const ScreenBitmap* shown, std::uint64_t sequence) {
                                        return shown->mSequence < sequence;
                                      });
  const bool listed = place != mShown.end() && *place == bitmap;
  if (bitmap->mVisible && !listed) mShown.insert(place, bitmap);
  if (!bitmap->mVisible && listed) mShown.erase(place);
}

eng::Overlay& BitmapManager::GetOverlay() {
  if (!mOverlay) mOverlay = eng::CreateOverlay();
  return *mOverlay;
}

// A max-heap on layer in a flat array, where the parent of slot 4 is slot 1. mHeapCount marks the
// live part; the array grows by 16 and keeps its size between frames.
void BitmapManager::HeapPush(const HeapEntry& entry) {
  if (mHeapCount >= static_cast<int>(mHeap.size())) mHeap.resize(mHeap.size() + 16);
  int at = mHeapCount++;
  while (at > 0) {
    const int parent = (at - 1) / 2;
    // An equal layer does not climb past its parent.
    if (!(mHeap[static_cast<std::size_t>(parent)].layer < entry.layer)) break;
    mHeap[static_cast<std::size_t>(at)] = mHeap[static_cast<std::size_t>(parent)];
    at = parent;
  }
  mHeap[static_cast<std::size_t>(at)] = entry;
}

// Needs at least one entry. The last entry is moved down from the root to fill the gap. Ties do
// not come out in push order: A at layer 5, B at 9 and C at 5 pop as B, C, A.
BitmapManager::HeapEntry BitmapManager::HeapPop() {
  const HeapEntry top = mHeap[0];
  const HeapEntry last = mHeap[static_cast<std::size_t>(--mHeapCount)];
  int at = 0;
  for (;;) {
    const int left = 2 * at + 1;
    if (left >= mHeapCount) break;
    int child = left;
    const int right = left + 1;
    // The larger child; the left one on a tie.
    if (right < mHeapCount && mHeap[static_cast<std::size_t>(left)].layer < mHeap[static_cast<std::size_t>(right)].layer)
      child = right;
    if (!(last.layer < mHeap[static_cast<std::size_t>(child)].layer)) break;
    mHeap[static_cast<std::size_t>(at)] = mHeap[static_cast<std::size_t>(child)];
    at = child;
  }
  // After the final entry is popped there is no slot left to fill.
  if (mHeapCount > 0) mHeap[static_cast<std::size_t>(at)] = last;
  return top;
}

void BitmapManager::DrawAll(eng::Overlay& overlay) {
  mHeapCount = 0;
  // The visible bitmaps in the drawn list's order: the heap then pops layers tied as it did when
  // the whole list was walked.
  for (ScreenBitmap* bitmap : mShown) HeapPush(HeapEntry{bitmap->GetLayer(), bitmap});
  // The GUI's band of layers is drawn in its logical 1024 x 768 screen, scaled and centred into
  // the window; everything else in window pixels.
  const eng::OverlayTransform identity = overlay.GetTransform();
  const eng::OverlayTransform gui = eng::GuiScreenMapping(static_cast<float>(overlay.GetWidth()),
                                                          static_cast<float>(overlay.GetHeight()));
  while (mHeapCount > 0) {
    const HeapEntry entry = HeapPop();
    overlay.SetLayer(entry.layer);
    // Set for each bitmap, since the one before may have left the other mapping in place.
    overlay.SetTransform(eng::IsGuiLayer(entry.layer) ? gui : identity);
    entry.bitmap->Draw(overlay);
  }
  // Gives the overlay back with the transform it came with, even if the last bitmap used the GUI
  // mapping.
  overlay.SetTransform(identity);
}
