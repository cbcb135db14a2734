// Seconds of some steady time, as the network layer measures deadlines and round trips. The
// layer reads the steady clock; tests install a clock of their own to step time.
#pragma once

class NetClock {
 public:
  virtual ~NetClock() = default;
  virtual double Seconds() const = 0;
};

// The steady clock of the system.
const NetClock& NetSteadyClock();
