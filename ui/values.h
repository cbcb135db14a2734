// The value forms of GUI layouts and of the GUI's own attributes, read in one place: numbers,
// booleans, alignment words and colours.
#pragma once

#include "baselib/blstring.h"
#include "baselib/color.h"

// Alignment inside a parent box.
enum UIAlignment : int {
  kUIAlignMin = 0,
  kUIAlignCenter = 1,
  kUIAlignMax = 2,
  kUIAlignFit = 3,
};

// The leading number of the text ("12.5px" is 12.5), 0 when there is none.
float UIParseFloat(const char16_t* text);
int UIParseInt(const char16_t* text);
// "false", "no", "off", "0" and "true", "yes", "on", "1" (case ignored); anything else logs
// "!Invalid boolean value '%s'" and counts as false.
bool UIParseBool(const char16_t* text);
// "min", "left", "top"; "center", "middle"; "max", "right", "bottom"; "fit"; any other word
// centres.
int UIParseAlignment(const char16_t* text);
// "min", "center", "max", "fit" for 0..3 ("center" for any other value).
const char* UIAlignmentName(int alignment);
// "%x:%x": red, green, blue as one hexadecimal number (red in the high byte), then optionally a
// colon and the alpha; a text that does not parse gives opaque white.
BLColor UIParseColor(const char16_t* text);
