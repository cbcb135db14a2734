/*
 * Carries weather changes from the host to its clients, in both directions of the conversion. On
 * the host, two factory functions turn a state name or a set of weather values into a network
 * event wrapped in a NetEventRecord for the session's queue. On a client, the link object hands a
 * received event to the weather manager through the same calls local code uses. The link keeps no
 * state and looks the manager up on each call, so an event that arrives while there is no manager
 * is dropped.
 */
#include "game/freeplay/weather_events.h"

#include "game/freeplay/weather_manager.h"
#include "game/session/net_event_record.h"
#include "game/session/session_freeplay.h"
#include "net/mp_events_presentation.h"

namespace {

// What a client does with its host's weather: the manager's own operations.
class WeatherSessionLink final : public SessionWeather {
 public:
  void SwitchWeatherFromHost(const BLWString& state, float windDirection) override {
    if (EWeatherManager* weather = EWeatherManager::Get()) weather->SetStateByName(state, windDirection);
  }
  void EnableSpecialWeatherFromHost(const Net::MPEnableSpecialWeatherEvent& event) override {
    EWeatherManager* weather = EWeatherManager::Get();
    if (weather == nullptr) return;
    // PrepareSpecialState has to come first, since it creates the record that StartSpecialState
    // enters. CopyFrom skips both sound names, so the record keeps its own.
    weather->PrepareSpecialState().CopyFrom(WeatherValuesFromEvent(event));
    weather->StartSpecialState();
  }
};

WeatherSessionLink gLink;

}  // namespace

std::unique_ptr<MPEvent> MakeChangeWeatherEvent(const BLWString& stateName, float windDirection) {
  auto event = std::make_unique<Net::MPChangeWeatherEvent>();
  event->mState = stateName.ToNarrow();
  event->mWindDirection = windDirection;
  return std::make_unique<NetEventRecord>(std::move(event));
}

std::unique_ptr<MPEvent> MakeSpecialWeatherEvent(const WeatherValues& values) {
  auto event = std::make_unique<Net::MPEnableSpecialWeatherEvent>();
  WeatherValuesToEvent(values, *event);
  return std::make_unique<NetEventRecord>(std::move(event));
}

void WeatherValuesToEvent(const WeatherValues& v, Net::MPEnableSpecialWeatherEvent& event) {
  event.mChangeTime = v.changeDuration;
  event.mValues[0] = v.durationOverride;
  event.mValues[1] = v.fogIntensity;
  event.mColor = BLColor(v.fogColor[0], v.fogColor[1], v.fogColor[2], v.fogColor[3]);
  // The position in this array is the wire meaning of mEffects, so it must match the pointer array
  // in WeatherValuesFromEvent: index 0 is rain, index 5 wind intensity.
  const float effects[8] = {v.rain, v.hail, v.meteors, v.snow, v.sandStorm, v.windIntensity, v.windDirection,
                            v.flashFrequency};
  for (int i = 0; i < 8; ++i) event.mEffects[i] = effects[i];
  event.mSound = v.sound;
  event.mSound2 = v.secondSound;
}

WeatherValues WeatherValuesFromEvent(const Net::MPEnableSpecialWeatherEvent& event) {
  WeatherValues v;
  v.changeDuration = event.mChangeTime;
  v.durationOverride = event.mValues[0];
  v.fogIntensity = event.mValues[1];
  v.fogColor[0] = event.mColor.r;
  v.fogColor[1] = event.mColor.g;
  v.fogColor[2] = event.mColor.b;
  v.fogColor[3] = event.mColor.a;
  float* const effects[8] = {&v.rain,      &v.hail,          &v.meteors,       &v.snow,
                             &v.sandStorm, &v.windIntensity, &v.windDirection, &v.flashFrequency};
  for (int i = 0; i < 8; ++i) *effects[i] = event.mEffects[i];
  v.sound = event.mSound;
  v.secondSound = event.mSound2;
  return v;
}

void InstallWeatherSessionLink(bool install) {
  if (install) {
    SetSessionWeather(&gLink);
  } else if (GetSessionWeather() == &gLink) {
    SetSessionWeather(nullptr);
  }
}
