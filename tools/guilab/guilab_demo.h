// guilab's demonstration tree: tinted quads in nested containers (one clipped by its container),
// a container sliding in, a quad fading in and a tooltip over the whole screen. The places and
// colours are fixed so that a picture of the last frame can be checked pixel by pixel
// (tests/ui/guilab_xvfb_test.cpp names the same numbers).
#pragma once

#include <vector>

#include "baselib/color.h"
#include "ui/element.h"

class ScreenBitmap;

// A quad of one colour: the white GUI texture tinted, over the element's rectangle; not
// pickable.
class GuilabQuad final : public UIElement {
 public:
  explicit GuilabQuad(const BLColor& color);
  ~GuilabQuad() override;
  int Draw(const UITransform& parent, int order) override;
  void OnHidden() override;

 private:
  BLColor mColor;
  ScreenBitmap* mBitmap = nullptr;
};

class GuilabDemo {
 public:
  // Opens the demo's windows at the UI manager's root.
  void Build();
  // Deletes them (after the manager was deactivated).
  void Destroy();

 private:
  std::vector<UIElement*> mWindows;
};

// Takes the demo's windows out of the tree and deletes them.
void GuilabDestroyWindows(std::vector<UIElement*>& windows);
