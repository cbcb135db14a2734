// SessionFreeplay: what a multiplayer client does with the freeplay messages of its host, answered
// by the running freeplay controller. The controller installs it while it exists; without one the
// messages change nothing. The network link calls it only on a client and only for what came
// from the host's connection, with fields its reader has bounded. Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "engine/math.h"

namespace Net {
class MPEnableSpecialWeatherEvent;
}

class SessionFreeplay {
 public:
  virtual ~SessionFreeplay() = default;
  // An event the host announced: a minimap mark at the place, the HUD entry with the text id,
  // the place, the object's identifier (0 none) and the event number; the activated events
  // count one more.
  virtual void ShowEventOnClient(int32_t eventNumber, int32_t objectId, const eng::Vec4& place,
                                 const BLWString& textId) = 0;
  // The failure message of the event's text id; nothing is sent on.
  virtual void ShowEventFailed(const BLWString& textId) = 0;
  // An event's end: the HUD entry solved or failed with the points, the result sound, and for a
  // solved one the achievements' count of the type name and the navigator's flash.
  virtual void ShowEventResultOnClient(int32_t eventNumber, bool solved, int32_t points, const BLWString& typeName) = 0;
  // The host's music level changed: the client draws a pending level of its own.
  virtual void OnHostMusicLevel(float level) = 0;
  // The shared money.
  virtual void SetMoneyFromHost(int32_t money) = 0;
  // The score: the total shown by the navigator; with a text id, the points message too.
  virtual void ShowScoreOnClient(int32_t total, int32_t points, const BLWString& textId) = 0;
  // The match is over: the score, then the end with the reason and the title.
  virtual void FinishFreeplayOnClient(int32_t score, const BLWString& reason, const BLWString& title) = 0;
};

// The installed view (null: no controller runs).
void SetSessionFreeplay(SessionFreeplay* freeplay);
SessionFreeplay* GetSessionFreeplay();

// SessionWeather: what a multiplayer client does with its host's weather messages, answered by
// the weather manager while it exists; without one the messages change nothing. The network
// link calls it only on a client and only for what came from the host's connection, with fields
// its reader has bounded (every float finite, the name at most a text's length).
class SessionWeather {
 public:
  virtual ~SessionWeather() = default;
  // Enters the state of that name with the host's wind direction; a name no state has changes
  // nothing.
  virtual void SwitchWeatherFromHost(const BLWString& state, float windDirection) = 0;
  // The special state prepared from the scene's weather, given the host's values (from the
  // change duration to the flash frequency, not the sound names) and entered.
  virtual void EnableSpecialWeatherFromHost(const Net::MPEnableSpecialWeatherEvent& values) = 0;
};

// The installed weather (null: none exists).
void SetSessionWeather(SessionWeather* weather);
SessionWeather* GetSessionWeather();
