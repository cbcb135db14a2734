// A client's effects of the host's object replication events, installed by the network link
// (multiplayer_network.cpp) as the handlers of their types. Each acts only on a client, for an
// event from its host, and only on what the event may change:
//   1   the object state block: records of an identifier and that object's delta, read until the
//       first identifier the client does not know, a failed delta or the block's end;
//   2   an object created from a prototype file under "mod:Prototypes/" (a name that leaves its
//       device, or names another folder, creates nothing) with an identifier above 0;
//   3   an empty actor of a kind the scene creates, with an identifier above 0;
//   4   an actor removed (an unknown identifier changes nothing);
//   28  an object placed (finite position, a rotation quaternion normalised; a zero quaternion
//       keeps its rotation), then its physics switched on; 29 its physics switched off, then the
//       object placed; 30 and 31 change nothing;
//   32  an impulse on every body of an object, 33 a force on one of its bodies at a point: the
//       body below the object's body count, forces and points finite and forces at most
//       kMaxReplicatedForce long;
//   55  a vehicle's explosion;
//   56  a hose laid from a person to an object, 57 taken up;
//   74  an object's prototype changed (the same rule as for 2);
//   81  a blood spot (size and time finite, size at most kMaxBloodSpotSize);
//   100 a child part of an object switched on or off.
// Values that are not finite mostly never get this far (the fields' reads refuse them); the
// handlers check again, since an event may be executed without being read.
#pragma once

#include <cstdint>

class BLNetArchive;
class EScene;

namespace Net {
class MPEvent;
}

namespace replication_events {

inline constexpr float kMaxReplicatedForce = 1.0e7f;
inline constexpr float kMaxBloodSpotSize = 1000.0f;

void OnObjectData(Net::MPEvent& event);
void OnCreateObject(Net::MPEvent& event);
void OnCreateActor(Net::MPEvent& event);
void OnRemoveObject(Net::MPEvent& event);
void OnEnablePhysics(Net::MPEvent& event);
void OnDisablePhysics(Net::MPEvent& event);
void OnPhysicsNoEffect(Net::MPEvent& event);
void OnApplyForce(Net::MPEvent& event);
void OnApplyBodyForce(Net::MPEvent& event);
void OnExplodeVehicle(Net::MPEvent& event);
void OnAddFirehose(Net::MPEvent& event);
void OnRemoveFirehose(Net::MPEvent& event);
void OnChangePrototype(Net::MPEvent& event);
void OnAddBloodspot(Net::MPEvent& event);
void OnChildEnabled(Net::MPEvent& event);

// Reads an object state block into the scene's objects: per record an identifier and the
// object's delta, until the block ends, an identifier is unknown or a delta fails. Answers the
// number of objects updated.
int ReadObjectDeltas(EScene& scene, BLNetArchive& block);

}  // namespace replication_events
