// The game's sound front end: all game code starts, replays and stops its sounds here. It
// chooses the handles and, in a multiplayer game hosted on this machine, repeats every game
// sound on the other players' machines by queuing a sound event with the same handle, so that a
// later stop or replay reaches the same sound everywhere.
//
// Handles come from one counter (1 after construction and Reset): a mirrored handle is the
// counter times 2 (even), a local one the counter times 2 plus 1 (odd); each takes the counter
// one further. Only the host's even handles travel to peers; a machine that joined another's
// game gives its own sounds odd handles, so they never meet the handles the host sends.
//
// The running game connects through ESoundSessionLink (null while no game exists): it says
// whether this machine hosts peers or is one, and takes the events to send. The network layer
// builds its messages from ESoundNetEvent and, on a peer, hands received ones to
// ESoundSystem::ExecutePeerEvent.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "baselib/singleton.h"
#include "engine/math.h"

// Event types of the sound events.
inline constexpr int kMPPlaySample2d = 16;
inline constexpr int kMPPlaySample3d = 17;
inline constexpr int kMPPlaySample3dByRef = 18;
inline constexpr int kMPPlaySample3dAndReplace = 19;
inline constexpr int kMPStopSample = 20;

// One sound event as it travels to the peers; the fields each type uses:
//  16 url, loop, handle               17 url, x, y, z, loop, handle
//  18 handle, x, y, z, loop           19 url, followUp, x, y, z, handle
//  20 handle
struct ESoundNetEvent {
  int type = 0;
  BLString url;       // narrow (Windows-1252), as it travels
  BLString followUp;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  bool loop = false;
  int32_t handle = 0;
};

class ESoundSessionLink {
 public:
  virtual ~ESoundSessionLink() = default;
  // This machine hosts a multiplayer game with peers: mirrored sounds are sent.
  virtual bool IsHostingPeers() const = 0;
  // This machine plays in a game another machine hosts.
  virtual bool IsPeer() const = 0;
  // Takes an event for the next outgoing messages.
  virtual void QueueNetEvent(const ESoundNetEvent& event) = 0;
};

class ESoundSystem : public BLSingleton<ESoundSystem> {
 public:
  // The running game; null when there is none (mirrored operations then do nothing).
  static void SetSessionLink(ESoundSessionLink* link) { sLink = link; }
  static ESoundSessionLink* GetSessionLink() { return sLink; }

  // Counter 1; the sound registry's own handles run from -999 on.
  void Reset();
  static bool IsMirroredHandle(int handle) { return handle % 2 == 0; }
  int GetCounter() const { return mCounter; }

  // Mirrored operations. Each answers the registry's result (the handle, or 0); a start whose
  // registry call failed has used up its handle all the same.
  int PlaySample2D(const char16_t* url, bool loop);
  int PlaySample3D(const char16_t* url, float x, float y, float z, bool loop);
  int PlaySample3DAtVector(const char16_t* url, const eng::Vec3& position);
  int PlaySample3DAndReplace(const char16_t* url, const char16_t* followUp, float x, float y, float z);
  bool ReplaySample3D(int handle, float x, float y, float z, bool loop);
  bool ReplaySample3D(int handle, const eng::Vec3& position, bool loop) {
    return ReplaySample3D(handle, position.x, position.y, position.z, loop);
  }
  // Works without a game too; an even handle is sent while hosting, whatever the registry did.
  void StopSample(int handle);

  // Local operations: odd handles, never sent, no game needed.
  int PlayLocalSample2D(const char16_t* url, bool loop);
  int PlayLocalSample2DQueued(const char16_t* url, const char16_t* first, const char16_t* second = nullptr,
                              const char16_t* third = nullptr);
  int PlayLocalSample3D(const char16_t* url, float x, float y, float z, bool loop);
  void StopLocalSample(int handle);

  // Runs a sound event received from the host against the sound registry. Events that could
  // not have come from a host are refused: an unknown type, a handle that is not a positive
  // even number, a sound name that leaves its device, a position that is not finite.
  static bool ExecutePeerEvent(const ESoundNetEvent& event);

 private:
  friend class BLSingleton<ESoundSystem>;
  ESoundSystem();
  ~ESoundSystem() = default;

  int NextMirroredHandle();
  int NextLocalHandle();
  static bool IsHosting();

  int mCounter = 1;
  static inline ESoundSessionLink* sLink = nullptr;
};
