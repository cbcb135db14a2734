// Ordering of narrow strings without regard to case (Windows-1252 letters), for ordered maps
// keyed by names that the data writes in any case.
#pragma once

#include "baselib/blstring.h"
#include "baselib/codepage.h"

struct BLStringLess {
  bool operator()(const BLString& a, const BLString& b) const {
    return BLAnsiCompareNoCase(a.GetText(), b.GetText()) < 0;
  }
};
