// Screen bitmaps: every picture the program draws flat on the screen (GUI images, icons, button
// states, the mouse cursor, full-screen masks, video frames and the glyphs of all text) is a
// ScreenBitmap, a textured rectangle with a position, a size, a source rectangle inside its
// texture, a colour, an opacity, an optional rotation and a layer. The one BitmapManager
// creates, owns and releases them, and draws the visible ones once per frame in layer order
// during the overlay pass: the highest layer first, the lowest last (on top).
//
// Text does not draw on its own: the text manager queues glyph rectangles into one bitmap per
// font page (QueueQuads), and those bitmaps are drawn here like any other.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/singleton.h"
#include "baselib/blstring.h"
#include "baselib/cachedlist.h"
#include "baselib/color.h"
#include "engine/math.h"

namespace eng {
class Overlay;
class Texture;
class TechniquePass;
}  // namespace eng

// One element of the glyph rectangles that QueueQuads takes (fourteen 4-byte values).
struct GlyphQuad {
  float sx = 0.0f, sy = 0.0f, sw = 0.0f, sh = 0.0f;           // source rectangle in texels
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;      // destination in pixels
  BLColor color;                                              // used when flags[2] is set
  std::uint8_t flags[4] = {0, 0, 0, 0};                       // flags[2] != 0: use `color`
  float extra[4] = {0.0f, 0.0f, 0.0f, 0.0f};                  // not read (text: the angle)
};
static_assert(sizeof(GlyphQuad) == 56, "a glyph quad is fourteen 4-byte values");

// A vertex of a bitmap's free-form vertex list: coordinates in a 1024 × 768 reference screen,
// texture coordinates and a colour.
struct ScreenBitmapVertex {
  float x = 0.0f, y = 0.0f;
  float u = 0.0f, v = 0.0f;
  BLColor color;
};

class BitmapManager;

class ScreenBitmap {
 public:
  ScreenBitmap() = default;
  ScreenBitmap(const ScreenBitmap&) = delete;
  ScreenBitmap& operator=(const ScreenBitmap&) = delete;
  virtual ~ScreenBitmap();

  // The size GetSize reports where the value is > 0.
  void SetSize(float w, float h) {
    mOverrideWidth = w;
    mOverrideHeight = h;
  }
  // Transparency type (the program uses 2: blended by alpha) and opacity 0..1; the colour's
  // alpha becomes trunc(opacity × 255).
  void SetTransparency(int type, float opacity);
  int GetTransparency() const { return mTransparency; }
  float GetOpacity() const { return mOpacity; }
  // The colour's red, green and blue; alpha stays.
  void SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
  void GetColor(std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const;
  // All four bytes, alpha included.
  void SetColorRef(const BLColor& color) { mColor = color; }
  const BLColor& GetColorRef() const { return mColor; }
  // Two stored flags that drawing does not consult.
  void SetFlagPair(bool a, bool b) {
    mFlagA = a;
    mFlagB = b;
  }
  void GetFlagPair(bool& a, bool& b) const {
    a = mFlagA;
    b = mFlagB;
  }
  // The size of the quad on screen in pixels.
  void SetDrawSize(float w, float h) {
    mDrawWidth = w;
    mDrawHeight = h;
  }
  void GetDrawSize(float& w, float& h) const {
    w = mDrawWidth;
    h = mDrawHeight;
  }
  // The source rectangle in texels: top-left texel (x1, y1), bottom-right edge (x2, y2).
  void SetSourceRect(float x1, float y1, float x2, float y2);
  void GetSourceRect(float& x1, float& y1, float& x2, float& y2) const;
  // The top-left corner on screen in pixels; z is stored only.
  void SetPosition(float x, float y) {
    mX = x;
    mY = y;
  }
  void SetPosition3(float x, float y, float z) {
    mX = x;
    mY = y;
    mZ = z;
  }
  void GetPosition(float& x, float& y, float* z = nullptr) const;
  void SetDepth(float z) { mZ = z; }
  float GetDepth() const { return mZ; }
  // Degrees about the top-left corner; positive turns counter-clockwise on screen.
  void SetRotation(float degrees) { mRotation = degrees; }
  float GetRotation() const { return mRotation; }
  // A bitmap of the manager's drawn list enters or leaves its list of the shown ones.
  void SetVisible(bool visible);
  bool IsVisible() const { return mVisible; }
  // Bilinear sampling on (the font pages use it), else nearest texels.
  void SetFiltering(bool filtering) { mFiltering = filtering; }
  bool GetFiltering() const { return mFiltering; }
  // Lower layers are drawn later, on top.
  void SetLayer(int layer) { mLayer = layer; }
  int GetLayer() const { return mLayer; }
  // Replaces the free-form vertex list by a copy (count 0 clears it). While it exists, the
  // bitmap draws these vertices as a triangle list.
  void SetVertices(const ScreenBitmapVertex* vertices, int count);
  int GetVertexCount() const { return static_cast<int>(mVertices.size()); }
  // The texture's size (0 × 0 without one).
  void GetTextureSize(float& w, float& h) const;
  // The texture's size with each dimension replaced by the size override where that is > 0.
  void GetSize(float& w, float& h) const;
  float GetWidth() const;
  float GetHeight() const;
  // When set, quads are drawn with this shader pass (a counted reference).
  void SetShader(std::shared_ptr<eng::TechniquePass> pass) { mShader = std::move(pass); }
  const std::shared_ptr<eng::TechniquePass>& GetShader() const { return mShader; }
  // Textures that the shader pass reads beside the bitmap's own, on units 1 and 2 (the chroma
  // planes of a video frame); quads of the source rectangle use them.
  void SetExtraTextures(std::shared_ptr<eng::Texture> unit1, std::shared_ptr<eng::Texture> unit2) {
    mExtraTextures[0] = std::move(unit1);
    mExtraTextures[1] = std::move(unit2);
  }

  // Queues glyph rectangles for the next draw (see GlyphQuad); nothing without a texture.
  void QueueQuads(const GlyphQuad* quads, int count);
  bool HasQueuedQuads() const { return mHasQueuedQuads; }
  int GetQueuedQuadCount() const { return static_cast<int>(mQueuedQuads.size()); }

  // (Re)loads the texture from the name: a name without any "." gets ".dds" appended. The
  // first texture obtained gives the draw size and the source rectangle. False when the load
  // mode is not 0 or 1, or no texture could be had.
  bool Load();
  // Drops shader, texture and vertex list.
  void ReleaseResources();
  // Draws the bitmap: the free-form vertices when there are any, else the queued quads (which
  // are used up), else one quad of the source rectangle at the position and draw size, rotated
  // when a rotation is set. Nothing without a texture.
  void Draw(eng::Overlay& overlay);

  const BLWString& GetTextureName() const { return mTextureName; }
  void SetTextureName(const BLWString& name) { mTextureName = name; }
  int GetLoadMode() const { return mLoadMode; }
  void SetLoadMode(int mode) { mLoadMode = mode; }
  eng::Texture* GetTexture() const { return mTexture.get(); }
  const std::shared_ptr<eng::Texture>& GetTextureRef() const { return mTexture; }
  bool IsNaturalSizeTaken() const { return mNaturalSizeTaken; }

 private:
  friend class BitmapManager;

  // A queued rectangle: destination, texture coordinates and colour.
  struct QuadRecord {
    float left, top, right, bottom;
    float s0, t0, s1, t1;
    BLColor color;
  };

  std::shared_ptr<eng::Texture> mTexture;
  BLCachedList<ScreenBitmap*>::Node* mNode = nullptr;  // in the manager's drawn list
  BitmapManager* mManager = nullptr;                   // the manager of that list
  std::uint64_t mSequence = 0;                         // its place in that list
  eng::Mat3 mTransform;                                // scratch of rotated drawing
  std::vector<QuadRecord> mQueuedQuads;
  bool mHasQueuedQuads = false;
  BLWString mTextureName;
  bool mNaturalSizeTaken = false;
  BLColor mColor{255, 255, 255, 255};
  std::shared_ptr<eng::TechniquePass> mShader;
  std::shared_ptr<eng::Texture> mExtraTextures[2];
  int mLoadMode = 1;
  int mTransparency = 2;
  float mOpacity = 1.0f;
  bool mFlagA = false;
  bool mFlagB = false;
  float mDrawWidth = 0.0f, mDrawHeight = 0.0f;
  float mSourceX1 = 0.0f, mSourceY1 = 0.0f, mSourceX2 = 1.0f, mSourceY2 = 1.0f;
  float mX = 0.0f, mY = 0.0f, mZ = 0.0f;
  float mRotation = 0.0f;
  bool mVisible = false;
  int mLayer = 0;
  bool mFiltering = false;
  float mOverrideWidth = -1.0f, mOverrideHeight = -1.0f;
  std::vector<ScreenBitmapVertex> mVertices;
};

class BitmapManager : public AppSingleton<BitmapManager> {
 public:
  BitmapManager();
  BitmapManager(const BitmapManager&) = delete;
  BitmapManager& operator=(const BitmapManager&) = delete;
  // Deletes every bitmap of both lists.
  virtual ~BitmapManager();

  // A loaded bitmap of the texture name, in the drawn list; null when the texture cannot be
  // loaded. The program passes load mode 1 and transparency 2.
  ScreenBitmap* CreateBitmap(const BLWString& name, int loadMode = 1, int transparency = 2);
  // A bitmap showing an existing texture (video frames), in the drawn list, with the texture's
  // size as size override; draw size, source rectangle and position keep their initial values.
  // Null without a texture.
  ScreenBitmap* CreateBitmapFromTexture(std::shared_ptr<eng::Texture> texture);
  // Loads the texture into a bitmap that is never drawn, so that it stays loaded until the
  // manager goes.
  void PrecacheTexture(const BLWString& name);
  // Unlinks the bitmap from the drawn list, releases its resources and deletes it; false for
  // null.
  bool ReleaseBitmap(ScreenBitmap* bitmap);
  // Draws every visible bitmap of the drawn list: highest layer first, lowest last.
  void DrawAll(eng::Overlay& overlay);

  // The engine's 2D overlay that the overlay pass draws with, made on first use: it draws while
  // the drawing device is available and draws nothing without it. It goes with the manager.
  eng::Overlay& GetOverlay();

  int GetBitmapCount() const { return mDrawn.GetCount(); }
  int GetPrecachedCount() const { return mPrecached.GetCount(); }

 private:
  friend class ScreenBitmap;  // reports its visibility changes

  struct HeapEntry {
    int layer;
    ScreenBitmap* bitmap;
  };
  void HeapPush(const HeapEntry& entry);
  HeapEntry HeapPop();
  // Enters the bitmap into the drawn list (at its end) and into the shown ones if visible.
  void AddDrawn(ScreenBitmap* bitmap);
  // Keeps the shown list in step with the bitmap's visibility.
  void OnVisibilityChanged(ScreenBitmap* bitmap);

  std::unique_ptr<eng::Overlay> mOverlay;
  BLCachedList<ScreenBitmap*> mDrawn;
  // The visible bitmaps of the drawn list, in its order (by their sequence numbers): the drawing
  // walks these alone. The GUI keeps some thousand bitmaps, most of them hidden, and a walk of
  // the whole list touched each of them every frame.
  std::vector<ScreenBitmap*> mShown;
  std::uint64_t mNextSequence = 0;
  BLCachedList<ScreenBitmap*> mPrecached;
  // The draw order heap (a max-heap on the layer); its storage stays from frame to frame.
  std::vector<HeapEntry> mHeap;
  int mHeapCount = 0;
};
