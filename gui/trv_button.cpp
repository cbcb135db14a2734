/*
 * Provides the single UITrvButton factory, built on the first call.
 */
#include "gui/trv_button.h"

#include "ui/manager.h"

BLFactory& UITrvButtonFactory() {
  static UIElementFactory<UITrvButton> factory("UITrvButton");
  return factory;
}
