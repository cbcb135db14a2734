// EScreenMask: a coloured rectangle in screen pixels drawn over the rendered frame, shown and
// hidden by its owner (the cinema bars and fades of the game camera, the bars over objects).
//
// For now it holds the rectangle, its colour and its visibility in a program-wide list that the
// application's overlay draws each frame; the map actors' work completes it with the textured
// screen image.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "engine/color.h"

namespace eng {
class Overlay;
class Texture;
}

class EScreenMask {
 public:
  // Hidden until Show. `flag` is kept for the engine mask (callers pass one of each to a pair).
  explicit EScreenMask(bool flag);
  virtual ~EScreenMask();
  EScreenMask(const EScreenMask&) = delete;
  EScreenMask& operator=(const EScreenMask&) = delete;

  // Position (min x, min y), size (|x2 − x1|, |y2 − y1|); each colour component is taken as a
  // byte (its low eight bits).
  void SetRect(int x1, int y1, int x2, int y2, int r, int g, int b, int a);
  void Show() {
    if (!mShown) {
      mShown = true;
      mVisibleMask = 0xFFFFFFFFu;
    }
  }
  void Hide() {
    if (mShown) {
      mShown = false;
      mVisibleMask = 0;
    }
  }
  bool IsShown() const { return mShown; }

  // Depth among the masks: a higher layer lies behind a lower one (a bar's frame, layer 1,
  // behind its fill, layer 0).
  void SetLayer(int layer) { mLayer = layer; }
  int GetLayer() const { return mLayer; }
  void SetMaskFlags(uint32_t flags) { mMaskFlags = flags; }
  uint32_t GetMaskFlags() const { return mMaskFlags; }

  int GetX() const { return mX; }
  int GetY() const { return mY; }
  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  const eng::Color& GetColor() const { return mColor; }
  uint32_t GetVisibleMask() const { return mVisibleMask; }

  // Every mask alive, in order of creation.
  static const std::vector<EScreenMask*>& GetAll();

  bool mShown = false;
  bool mFlag = false;

 private:
  int mX = 0, mY = 0, mWidth = 0, mHeight = 0;
  eng::Color mColor{255, 255, 255, 255};
  uint32_t mVisibleMask = 0;
  uint32_t mMaskFlags = 0;
  int mLayer = 0;
};

// EScreenImage: a screen mask showing a picture loaded from a file (the markers over
// contaminated persons and similar icons), tinted by the mask's colour.
class EScreenImage : public EScreenMask {
 public:
  // The picture is read from the file (its name in narrow text); none when it cannot be read.
  explicit EScreenImage(const BLWString& fileName);
  ~EScreenImage() override;

  const std::shared_ptr<eng::Texture>& GetTexture() const { return mTexture; }

 private:
  std::shared_ptr<eng::Texture> mTexture;
};

// EScreenLine: a straight line of one colour between two screen points (the line joining a
// vehicle's number marker to the vehicle). Its rectangle is the box round the two ends.
class EScreenLine : public EScreenMask {
 public:
  EScreenLine() : EScreenMask(false) {}
  // The ends in pixels, the width in pixels and the colour as 0xAARRGGBB.
  void SetLine(int x1, int y1, int x2, int y2, float width, uint32_t argb);
  int GetX1() const { return mX1; }
  int GetY1() const { return mY1; }
  int GetX2() const { return mX2; }
  int GetY2() const { return mY2; }
  float GetLineWidth() const { return mLineWidth; }

 private:
  int mX1 = 0, mY1 = 0, mX2 = 0, mY2 = 0;
  float mLineWidth = 1.0f;
};

// The plain masks' picture is plain white tinted by their colour: they are drawn as solid quads
// of the colour. Draws every shown mask (an image with its picture) as an alpha-blended quad, higher layers first (behind), creation
// order within a layer.
void DrawScreenMasks(eng::Overlay& overlay);
