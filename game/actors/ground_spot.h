// Ground spots: small textured quads on the ground that the scene keeps in its lists (blood
// spots, dirt spots, track marks) and its ground-spot renderer batches by texture. For now these
// are only the types the scene's lists own and hand on; the spots' own work (their updates,
// vertices and records) completes them.
#pragma once

// The interface the ground-spot renderer draws through.
class EGroundSpot {
 public:
  EGroundSpot() = default;
  EGroundSpot(const EGroundSpot&) = delete;
  EGroundSpot& operator=(const EGroundSpot&) = delete;
  virtual ~EGroundSpot() = default;
};

// A pool of blood under an injured person.
class EBloodSpot : public EGroundSpot {};

// The burned patch where an object burned out.
class EDirtSpot : public EGroundSpot {};

// A footprint or tyre mark.
class TrackMark : public EGroundSpot {};
