// The sliding doors' model animations of a vehicle.
#pragma once

class EVehicle;

// Finds, for every sliding door whose part entity exists, the first of its model's clips named
// "open", "close" and "closed" (any case) and binds the part's animation control to them; the
// vehicle's earlier tables are dropped first. Run whenever the vehicle's parts are made, so that a
// vehicle of a map, of a saved game or made during play slides its doors alike.
void SetUpSlidingDoorClips(EVehicle& vehicle);
