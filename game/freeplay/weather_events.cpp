#include "game/freeplay/weather_events.h"

#include <cmath>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/scene/scene_seams.h"
#include "game/scene/session_kind.h"
#include "net/net_string_table.h"
#include "net/netarchive.h"

namespace {

MPEventValues WeatherEventValues(int32_t type, const BLWString& text, float number) {
  MPEventValues values;
  values.type = type;
  values.text = text;
  values.number = number;
  return values;
}

// Whether this machine takes a weather event from the sender: a multiplayer client, from the host.
bool TakesWeatherFrom(int32_t senderSlot) {
  return senderSlot == -1 && session_kind::IsClient(GetSceneGameSession().GetSessionKind()) &&
         EWeatherManager::Get() != nullptr;
}

}  // namespace

MPChangeWeatherEvent::MPChangeWeatherEvent(const BLWString& stateName, float windDirection)
    : MPEvent(WeatherEventValues(MPE_CHANGE_WEATHER, stateName, windDirection)) {}

void MPChangeWeatherEvent::Write(BLArchive& archive) const {
  GetNetStringTable().WriteString(archive, GetStateName().ToNarrow());
  archive.WriteFloat(GetWindDirection());
}

std::unique_ptr<MPChangeWeatherEvent> MPChangeWeatherEvent::Read(BLArchive& archive) {
  BLString name;
  float wind = 0.0f;
  if (!GetNetStringTable().ReadString(archive, name) || archive.HasFailed()) {
    BLConsolePrintf("?change weather event: the state name could not be read");
    return nullptr;
  }
  archive.ReadFloat(wind);
  if (archive.HasFailed() || !std::isfinite(wind)) {
    BLConsolePrintf("?change weather event: the wind direction could not be read");
    return nullptr;
  }
  if (name.GetLength() > EWeatherManager::kMaxStateName) {
    BLConsolePrintf("?change weather event: the state name is too long");
    return nullptr;
  }
  return std::make_unique<MPChangeWeatherEvent>(name.ToWide(), wind);
}

bool MPChangeWeatherEvent::Execute(int32_t senderSlot) const {
  if (!TakesWeatherFrom(senderSlot)) return false;
  EWeatherManager::Get()->SetStateByName(GetStateName(), GetWindDirection());
  return true;
}

bool MPChangeWeatherEvent::Receive(BLNetArchive& message, int senderSlot) {
  const std::unique_ptr<MPChangeWeatherEvent> event = Read(message);
  if (event == nullptr) return false;
  event->Execute(senderSlot);
  return true;
}

MPEnableSpecialWeatherEvent::MPEnableSpecialWeatherEvent(const WeatherValues& values)
    : MPEvent(WeatherEventValues(MPE_ENABLE_SPECIAL_WEATHER, BLWString(), 0.0f)), mWeather(values) {}

void MPEnableSpecialWeatherEvent::Write(BLArchive& archive) const { mWeather.Write(archive); }

std::unique_ptr<MPEnableSpecialWeatherEvent> MPEnableSpecialWeatherEvent::Read(BLArchive& archive) {
  WeatherValues values;
  if (!values.Read(archive)) {
    BLConsolePrintf("?special weather event: the weather values could not be read");
    return nullptr;
  }
  return std::make_unique<MPEnableSpecialWeatherEvent>(values);
}

bool MPEnableSpecialWeatherEvent::Execute(int32_t senderSlot) const {
  if (!TakesWeatherFrom(senderSlot)) return false;
  EWeatherManager& weather = *EWeatherManager::Get();
  weather.PrepareSpecialState().CopyFrom(mWeather);
  weather.StartSpecialState();
  return true;
}

bool MPEnableSpecialWeatherEvent::Receive(BLNetArchive& message, int senderSlot) {
  const std::unique_ptr<MPEnableSpecialWeatherEvent> event = Read(message);
  if (event == nullptr) return false;
  event->Execute(senderSlot);
  return true;
}

void InstallWeatherEventReceivers(bool install) {
  if (install) {
    SetNetEventReceiver(MPE_CHANGE_WEATHER, &MPChangeWeatherEvent::Receive);
    SetNetEventReceiver(MPE_ENABLE_SPECIAL_WEATHER, &MPEnableSpecialWeatherEvent::Receive);
    return;
  }
  if (GetNetEventReceiver(MPE_CHANGE_WEATHER) == &MPChangeWeatherEvent::Receive)
    SetNetEventReceiver(MPE_CHANGE_WEATHER, nullptr);
  if (GetNetEventReceiver(MPE_ENABLE_SPECIAL_WEATHER) == &MPEnableSpecialWeatherEvent::Receive)
    SetNetEventReceiver(MPE_ENABLE_SPECIAL_WEATHER, nullptr);
}
