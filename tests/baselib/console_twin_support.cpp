/*
 * Builds the shared record on first use, whichever static initialiser asks first.
 */
#include "console_twin.h"

std::vector<TwinRecord>& TwinOrder() {
  static std::vector<TwinRecord> order;
  return order;
}
