// EScreenMask: a coloured rectangle in screen pixels drawn over the rendered frame, shown and
// hidden by its owner (the cinema bars and fades of the game camera, the bars over objects).
//
// For now it holds the rectangle, its colour and its visibility in a program-wide list that the
// application's overlay draws each frame; the map actors' work completes it with the textured
// screen image.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/color.h"

namespace eng {
class Overlay;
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

// Draws every shown mask as a solid alpha-blended quad, higher layers first (behind), creation
// order within a layer.
void DrawScreenMasks(eng::Overlay& overlay);
