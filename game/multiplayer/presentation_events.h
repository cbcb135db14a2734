// A client's effects of the host's presentation events, installed by the network link
// (multiplayer_network.cpp) as the handlers of their types. Each acts only on a client, for an
// event from its host:
//   16 to 20  the mirrored sounds, run by the sound front end (which refuses odd handles, names
//       leaving their device and positions that are not finite);
//   21  the supervisor video, with its voice (videos under "lang:Supervisor/" or "base:video/",
//       voices under "lang:Audio/");
//   23  a camera shake, with a mission loaded: strength finite, duration finite and at most
//       kMaxShakeSeconds;
//   34, 35, 96, 97  a particle object's effects started, stopped, frozen, let run on;
//   79  a free-standing particle effect under the host's identifier: the one the client has is
//       moved, turned and restarted, else one is made from the name (1 to kMaxEffectName
//       characters, staying in the effects' folder) and given the identifier;
//   80  the effect of the identifier released;
//   82, 83  a mirrored sound handle attached to or detached from any game object.
// The game messages (15) are the ticker's, the weather (77, 78) the weather manager's; both
// install their receivers themselves.
#pragma once

namespace Net {
class MPEvent;
}

namespace presentation_events {

inline constexpr float kMaxShakeSeconds = 30.0f;
inline constexpr int kMaxEffectName = 64;

void OnSound(Net::MPEvent& event);
void OnSupervisorVideo(Net::MPEvent& event);
void OnCameraShake(Net::MPEvent& event);
void OnObjectEffects(Net::MPEvent& event);
void OnRunParticleEffect(Net::MPEvent& event);
void OnRemoveParticleEffect(Net::MPEvent& event);
void OnAttachSound(Net::MPEvent& event);
void OnUnattachSound(Net::MPEvent& event);

}  // namespace presentation_events
