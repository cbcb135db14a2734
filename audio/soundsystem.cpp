/*
 * Starts, replays and stops sounds by passing each call to the sound registry under a handle
 * chosen here. On a host, a mirrored call that succeeded is then packed into an ESoundNetEvent
 * under the same handle and queued on the session link. ExecutePeerEvent is the receiving end: it
 * checks such an event and makes the matching registry call with the host's handle. All handles
 * come from mCounter, and their parity alone tells later calls whether a sound is shared with
 * peers.
 */
#include "audio/soundsystem.h"

#include <cmath>

#include "audio/registry.h"
#include "baselib/pathcheck.h"

namespace {

// Fetched anew for each use, so no pointer outlives a destroyed registry.
ASoundRegistry* Registry() { return ASoundRegistry::Get(); }

// Without a registry the category counts as silent, which the callers treat as a reason not to
// start.
float CategoryVolume(int category) {
  const ASoundRegistry* registry = Registry();
  return registry != nullptr ? registry->GetCategoryVolume(category) : 0.0f;
}

bool ValidPeerUrl(const BLString& url) { return !url.IsEmpty() && BLUrlStaysInDevice(url.GetText()); }

}  // namespace

ESoundSystem::ESoundSystem() { Reset(); }

// Restarts the numbering, so handles given out before a reset can come up again for new sounds.
void ESoundSystem::Reset() {
  mCounter = 1;
  if (Registry() != nullptr) Registry()->ResetHandleCounter();
}

bool ESoundSystem::IsHosting() { return sLink != nullptr && sLink->IsHostingPeers(); }

// Example from a counter of 1: a mirrored handle is 2, a local one after it 5, the next mirrored
// one 6. The smallest result is 2, so 0 stays free to mean failure. On a pure peer the result is
// odd, and the IsMirroredHandle tests in the callers then keep the sound from being sent.
int ESoundSystem::NextMirroredHandle() {
  // A peer's own sounds are never sent, and the host's even handles arrive here: keep them apart.
  if (sLink != nullptr && sLink->IsPeer() && !sLink->IsHostingPeers()) return NextLocalHandle();
  const int handle = mCounter * 2;
  ++mCounter;
  return handle;
}

int ESoundSystem::NextLocalHandle() {
  const int handle = mCounter * 2 + 1;
  ++mCounter;
  return handle;
}

// A silent category returns before a handle is taken, so the counter stays where it was and
// nothing is queued for peers.
int ESoundSystem::PlaySample2D(const char16_t* url, bool loop) {
  if (sLink == nullptr || Registry() == nullptr || CategoryVolume(kASoundCategory2D) <= 0.0f) return 0;
  const int handle = NextMirroredHandle();
  const int result = Registry()->PlaySample2D(url, loop, handle);
  if (result != 0 && IsHosting() && IsMirroredHandle(handle)) {
    ESoundNetEvent event;
    event.type = kMPPlaySample2d;
    // Events carry narrow text; ExecutePeerEvent widens it again before it reaches the registry.
    event.url = BLWString(url).ToNarrow();
    event.loop = loop;
    event.handle = handle;
    sLink->QueueNetEvent(event);
  }
  return result;
}

int ESoundSystem::PlaySample3D(const char16_t* url, float x, float y, float z, bool loop) {
  if (sLink == nullptr || Registry() == nullptr || CategoryVolume(kASoundCategory3D) <= 0.0f) return 0;
  const int handle = NextMirroredHandle();
  const int result = Registry()->PlaySample3D(url, x, y, z, loop, handle);
  if (result != 0 && IsHosting() && IsMirroredHandle(handle)) {
    ESoundNetEvent event;
    event.type = kMPPlaySample3d;
    event.url = BLWString(url).ToNarrow();
    event.x = x;
    event.y = y;
    event.z = z;
    event.loop = loop;
    event.handle = handle;
    sLink->QueueNetEvent(event);
  }
  return result;
}

int ESoundSystem::PlaySample3DAtVector(const char16_t* url, const eng::Vec3& position) {
  return PlaySample3D(url, position.x, position.y, position.z, false);
}

int ESoundSystem::PlaySample3DAndReplace(const char16_t* url, const char16_t* followUp, float x, float y, float z) {
  if (sLink == nullptr || Registry() == nullptr) return 0;
  const int handle = NextMirroredHandle();
  const int result = Registry()->PlaySample3DAndReplace(url, followUp, x, y, z, handle);
  if (result != 0 && IsHosting() && IsMirroredHandle(handle)) {
    ESoundNetEvent event;
    event.type = kMPPlaySample3dAndReplace;
    event.url = BLWString(url).ToNarrow();
    event.followUp = BLWString(followUp).ToNarrow();
    event.x = x;
    event.y = y;
    event.z = z;
    event.handle = handle;
    sLink->QueueNetEvent(event);
  }
  return result;
}

// Takes no new handle: the sound keeps the one from its first start. The event therefore needs no
// URL, since the peer finds the sound by that handle.
bool ESoundSystem::ReplaySample3D(int handle, float x, float y, float z, bool loop) {
  if (sLink == nullptr || Registry() == nullptr || CategoryVolume(kASoundCategory3D) <= 0.0f) return false;
  const bool result = Registry()->ReplaySample3D(handle, x, y, z, loop);
  if (result && IsHosting() && IsMirroredHandle(handle)) {
    ESoundNetEvent event;
    event.type = kMPPlaySample3dByRef;
    event.x = x;
    event.y = y;
    event.z = z;
    event.loop = loop;
    event.handle = handle;
    sLink->QueueNetEvent(event);
  }
  return result;
}

void ESoundSystem::StopSample(int handle) {
  if (Registry() != nullptr) Registry()->StopSample(handle);
  // The parity test keeps stops of local sounds off the network, even when they come through this
  // method.
  if (IsHosting() && IsMirroredHandle(handle)) {
    ESoundNetEvent event;
    event.type = kMPStopSample;
    event.handle = handle;
    sLink->QueueNetEvent(event);
  }
}

int ESoundSystem::PlayLocalSample2D(const char16_t* url, bool loop) {
  // The handle is taken before the registry is looked up, so the counter advances even when the
  // call answers 0.
  const int handle = NextLocalHandle();
  return Registry() != nullptr ? Registry()->PlaySample2D(url, loop, handle) : 0;
}

int ESoundSystem::PlayLocalSample2DQueued(const char16_t* url, const char16_t* first, const char16_t* second,
                                          const char16_t* third) {
  const int handle = NextLocalHandle();
  return Registry() != nullptr ? Registry()->PlaySample2DQueued(url, first, second, third, handle) : 0;
}

int ESoundSystem::PlayLocalSample3D(const char16_t* url, float x, float y, float z, bool loop) {
  const int handle = NextLocalHandle();
  return Registry() != nullptr ? Registry()->PlaySample3D(url, x, y, z, loop, handle) : 0;
}

void ESoundSystem::StopLocalSample(int handle) {
  if (Registry() != nullptr) Registry()->StopSample(handle);
}

bool ESoundSystem::ExecutePeerEvent(const ESoundNetEvent& event) {
  ASoundRegistry* registry = Registry();
  if (registry == nullptr) return false;
  // Both tests are needed: -4 and 0 are even and would pass the parity test alone.
  if (event.handle <= 0 || !IsMirroredHandle(event.handle)) return false;
  // Checked for every event type; types without a position pass because the fields default to 0.
  if (!std::isfinite(event.x) || !std::isfinite(event.y) || !std::isfinite(event.z)) return false;
  switch (event.type) {
    case kMPPlaySample2d:
      if (!ValidPeerUrl(event.url)) return false;
      return registry->PlaySample2D(event.url.ToWide(), event.loop, event.handle) != 0;
    case kMPPlaySample3d:
      if (!ValidPeerUrl(event.url)) return false;
      return registry->PlaySample3D(event.url.ToWide(), event.x, event.y, event.z, event.loop, event.handle) != 0;
    case kMPPlaySample3dByRef:
      return registry->ReplaySample3D(event.handle, event.x, event.y, event.z, event.loop);
    case kMPPlaySample3dAndReplace:
      // An empty follow-up is accepted here, unlike an empty main URL; one that is given must pass
      // the same device check.
      if (!ValidPeerUrl(event.url) || (!event.followUp.IsEmpty() && !BLUrlStaysInDevice(event.followUp.GetText()))) {
        return false;
      }
      return registry->PlaySample3DAndReplace(event.url.ToWide(), event.followUp.ToWide(), event.x, event.y, event.z,
                                              event.handle) != 0;
    case kMPStopSample:
      registry->StopSample(event.handle);
      return true;
    default:
      return false;
  }
}
