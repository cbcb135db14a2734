// The weather's two network events, sent by the host to its clients. MPChangeWeatherEvent
// (type 77) names the state the host entered and its wind direction; MPEnableSpecialWeatherEvent
// (type 78) carries the values of the special state an event started. Both come from a peer:
// their readers are bounded (a name longer than EWeatherManager::kMaxStateName, a float that is
// not finite or a short message fails the read), and they are executed only by a multiplayer
// client and only when the host sent them. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "baselib/blstring.h"
#include "game/freeplay/weather_manager.h"
#include "game/session/session_network.h"

class BLArchive;
class BLNetArchive;

inline constexpr int32_t MPE_CHANGE_WEATHER = 77;
inline constexpr int32_t MPE_ENABLE_SPECIAL_WEATHER = 78;

class MPChangeWeatherEvent final : public MPEvent {
 public:
  MPChangeWeatherEvent(const BLWString& stateName, float windDirection);
  const BLWString& GetStateName() const { return GetValues().text; }
  float GetWindDirection() const { return GetValues().number; }

  // The state's name through the network string table, then the wind direction.
  void Write(BLArchive& archive) const override;
  // Null for a short or failed message, a name that is too long or a wind that is not finite.
  static std::unique_ptr<MPChangeWeatherEvent> Read(BLArchive& archive);
  // On a client, from the host: the weather enters the named state with the host's wind
  // (EWeatherManager::SetStateByName). Anywhere else nothing; answers whether it was taken.
  bool Execute(int32_t senderSlot) const;
  // The receiver of type 77: reads and executes; false only when the event cannot be read.
  static bool Receive(BLNetArchive& message, int senderSlot);
};

class MPEnableSpecialWeatherEvent final : public MPEvent {
 public:
  explicit MPEnableSpecialWeatherEvent(const WeatherValues& values);
  const WeatherValues& GetWeatherValues() const { return mWeather; }

  // The values in their record order (WeatherValues::Write).
  void Write(BLArchive& archive) const override;
  // Null for a short or failed message or values that WeatherValues::Read refuses.
  static std::unique_ptr<MPEnableSpecialWeatherEvent> Read(BLArchive& archive);
  // On a client, from the host: the special state is prepared, takes the values from change
  // duration to flash frequency (not the sound names) and is started. Anywhere else nothing;
  // answers whether it was taken.
  bool Execute(int32_t senderSlot) const;
  // The receiver of type 78: reads and executes; false only when the event cannot be read.
  static bool Receive(BLNetArchive& message, int senderSlot);

 private:
  WeatherValues mWeather;
};

// Installs the receivers of types 77 and 78 (false removes them when they are these).
void InstallWeatherEventReceivers(bool install);
