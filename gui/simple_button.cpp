/*
 * Provides the single UITrvSimpleButton factory, built on the first call.
 */
#include "gui/simple_button.h"

#include "ui/manager.h"

BLFactory& UITrvSimpleButtonFactory() {
  static UIElementFactory<UITrvSimpleButton> factory("UITrvSimpleButton");
  return factory;
}
