// ParticleEffectId: names one effect of the particle manager by its slot in the manager's table
// and the serial it was made with. A slot is taken again by later effects, and an effect's memory
// may be reused by the next one; the serial, counted over the whole run, is never given twice, so
// the identifier of a released effect never names whatever took its slot or its address.
#pragma once

#include <cstdint>

struct ParticleEffectId {
  int32_t slot = -1;
  uint32_t serial = 0;  // 0: no effect

  bool IsNone() const { return serial == 0; }
  bool operator==(const ParticleEffectId& other) const = default;
};
