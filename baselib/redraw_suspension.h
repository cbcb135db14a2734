// Suspends the redraw of the global console for a listing of several lines, and resumes it when
// the listing is done (unless the global console changed meanwhile).
#pragma once

#include "baselib/console.h"

class BLRedrawSuspension {
 public:
  BLRedrawSuspension() : mConsole(BLGetConsole()) {
    if (mConsole != nullptr) mConsole->SetRedrawSuspended(true);
  }
  ~BLRedrawSuspension() {
    if (mConsole != nullptr && BLGetConsole() == mConsole) mConsole->SetRedrawSuspended(false);
  }
  BLRedrawSuspension(const BLRedrawSuspension&) = delete;
  BLRedrawSuspension& operator=(const BLRedrawSuspension&) = delete;

 private:
  BLConsole* mConsole;
};
