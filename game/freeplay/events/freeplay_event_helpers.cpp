#include "game/freeplay/events/freeplay_event_helpers.h"

#include <limits>

#include "baselib/console.h"
#include "game/actions/action_list.h"
#include "game/actions/small_actions.h"
#include "game/actors/path.h"
#include "game/objects/generic_object.h"

namespace fpevents {

int32_t DrawInRange(int32_t min, int32_t max, bool inclusive) {
  const int64_t span = static_cast<int64_t>(max) - static_cast<int64_t>(min) + (inclusive ? 1 : 0);
  if (span <= 0) return min;
  return static_cast<int32_t>(static_cast<int64_t>(min) + static_cast<int64_t>(BLRand15()) % span);
}

bool CheckRange(const BLWString& kind, const char* minKey, const char* maxKey, float min, float max) {
  if (!(max < min)) return true;
  BLConsolePrintf("?%s: %s below %s", kind.ToNarrow().GetText(), maxKey, minKey);
  return false;
}

EPath* FindNearestPathByPrefix(const char* prefix, const eng::Vec3& position) {
  return FindNearestPath(prefix, position, true);
}

bool ReadNameNumber(const BLWString& name, int32_t prefixLength, int32_t& number) {
  const int32_t length = name.GetLength();
  if (prefixLength < 0 || prefixLength >= length) return false;
  const char16_t* text = name.GetText();
  int64_t value = 0;
  for (int32_t i = prefixLength; i < length; ++i) {
    const char16_t c = text[i];
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
    if (value > std::numeric_limits<int32_t>::max()) return false;
  }
  number = static_cast<int32_t>(value);
  return true;
}

bool IsSlotNumber(const BLWString& kind, const BLWString& name, int32_t number, int32_t first, int32_t slots) {
  if (number >= first && static_cast<int64_t>(number) < static_cast<int64_t>(first) + slots) return true;
  BLConsolePrintf("?%s: %s names no slot", kind.ToNarrow().GetText(), name.ToNarrow().GetText());
  return false;
}

bool RemoveBody(EGenericObject& body) { return body.PushAction<EActionDeleteOwner>(APM_REPLACE) != nullptr; }

}  // namespace fpevents
