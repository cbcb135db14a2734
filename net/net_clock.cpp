/*
 * Reads the steady clock as fractional seconds; its epoch is unspecified, so only differences
 * between readings mean anything.
 */
#include "net/net_clock.h"

#include <chrono>

namespace {

class SteadyClock final : public NetClock {
 public:
  double Seconds() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
};

}  // namespace

const NetClock& NetSteadyClock() {
  static const SteadyClock clock;
  return clock;
}
