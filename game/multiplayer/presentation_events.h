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
//   82, 83  a mirrored sound handle attached to or detached from any game object;
//   15  a game message of the host, for every player (-1) or for this machine's local player,
//       shown by the HUD's ticker (installed with it: SetGameMessageShow);
//   77, 78  the weather state by name with the host's wind, the special weather with the host's
//       values, through the session's weather link (SessionWeather); a name no state has
//       changes nothing.
#pragma once

#include "baselib/blstring.h"

namespace Net {
class MPEvent;
}

namespace presentation_events {

// The HUD's ticker showing a game message's text id in its colour (red, green, blue 0 to 1).
using GameMessageShow = void (*)(const BLWString& textId, float red, float green, float blue);
// Installs the ticker's (null: game messages change nothing).
void SetGameMessageShow(GameMessageShow show);
GameMessageShow GetGameMessageShow();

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
void OnGameMessage(Net::MPEvent& event);
void OnChangeWeather(Net::MPEvent& event);
void OnEnableSpecialWeather(Net::MPEvent& event);

}  // namespace presentation_events
