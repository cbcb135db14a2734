// The weather's two network events, sent by the host to its clients in the network layer's form
// (net/mp_events_presentation.h): MPChangeWeatherEvent (type 77) names the state the host
// entered and its wind direction; MPEnableSpecialWeatherEvent (type 78) carries the values of
// the special state an event started. A client takes them through the session's weather link
// (SessionWeather), which the network link calls only on a client and only for its host's
// messages. Main thread only.
#pragma once

#include <memory>

#include "baselib/blstring.h"

class MPEvent;
struct WeatherValues;

namespace Net {
class MPEnableSpecialWeatherEvent;
}

// The host's events, as the session's queue holds them.
std::unique_ptr<MPEvent> MakeChangeWeatherEvent(const BLWString& stateName, float windDirection);
std::unique_ptr<MPEvent> MakeSpecialWeatherEvent(const WeatherValues& values);

// The values in the event's record order and back (the sound names travel, a client keeps its
// own).
void WeatherValuesToEvent(const WeatherValues& values, Net::MPEnableSpecialWeatherEvent& event);
WeatherValues WeatherValuesFromEvent(const Net::MPEnableSpecialWeatherEvent& event);

// Installs the weather manager as the session's weather link (false removes it when it is).
void InstallWeatherSessionLink(bool install);
