// The values a console variable takes from the configuration file. Every number variable ("f"
// and "i") takes only a whole, finite number that its type can hold; a variable given a range
// here takes only numbers from its least to its greatest value. A refused entry leaves the
// variable as it is and prints a "?" line that names it.
//
// Main thread only (made by static objects at start-up, read when the configuration is loaded).
#pragma once

class BLCVar;

struct BLCVarRange {
  BLCVarRange(const BLCVar& var, double least, double greatest);
};
