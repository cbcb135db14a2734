/*
 * Defines the four type names of the window frame family and gives each a factory that is built on
 * its first call.
 */
#include "gui/window_bg.h"

#include "ui/manager.h"

// The factories below and the constructors in the header read the same names.
const UIMultiImageTypes kUITrvWindowBgTypes{"UITrvWindowBG", "UITrvWindowBgBitmap", "UITrvWindowBgCenterBitmap",
                                            "UITrvWindowBgContents"};

BLFactory& UITrvWindowBGFactory() {
  static UIElementFactory<UITrvWindowBG> factory(kUITrvWindowBgTypes.frame);
  return factory;
}

BLFactory& UITrvWindowBgBitmapFactory() {
  static UIElementFactory<UITrvWindowBgBitmap> factory(kUITrvWindowBgTypes.bitmap);
  return factory;
}

BLFactory& UITrvWindowBgCenterBitmapFactory() {
  static UIElementFactory<UITrvWindowBgCenterBitmap> factory(kUITrvWindowBgTypes.center);
  return factory;
}

BLFactory& UITrvWindowBgContentsFactory() {
  static UIElementFactory<UITrvWindowBgContents> factory(kUITrvWindowBgTypes.contents);
  return factory;
}
