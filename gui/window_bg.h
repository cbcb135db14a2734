// The game's window backgrounds: the resizable frame family its own dialogs use
// (UITrvWindowBG with its pieces UITrvWindowBgBitmap, UITrvWindowBgCenterBitmap and
// UITrvWindowBgContents). They are the framework's multi-image frame under the game's type
// names: the frame asks the UI manager for its pieces by these names.
#pragma once

#include "ui/multi_image.h"

class BLFactory;

extern const UIMultiImageTypes kUITrvWindowBgTypes;

class UITrvWindowBG : public UIMultiImage {
 public:
  UITrvWindowBG() : UIMultiImage(kUITrvWindowBgTypes) {}
};

class UITrvWindowBgBitmap : public UIMultiImageBitmap {
 public:
  UITrvWindowBgBitmap() : UIMultiImageBitmap(kUITrvWindowBgTypes) {}
};

class UITrvWindowBgCenterBitmap : public UIMultiImageCenterBitmap {
 public:
  UITrvWindowBgCenterBitmap() : UIMultiImageCenterBitmap(kUITrvWindowBgTypes) {}
};

class UITrvWindowBgContents : public UIMultiImageContents {
 public:
  UITrvWindowBgContents() : UIMultiImageContents(kUITrvWindowBgTypes) {}
};

// The factories of the four types (registered by the in-game interface, or by a test), in the
// order frame, bitmap, centre bitmap, contents.
BLFactory& UITrvWindowBGFactory();
BLFactory& UITrvWindowBgBitmapFactory();
BLFactory& UITrvWindowBgCenterBitmapFactory();
BLFactory& UITrvWindowBgContentsFactory();
