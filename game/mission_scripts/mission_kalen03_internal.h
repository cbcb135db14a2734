// The small lookups and name tests EMissionKalen03's two sources share. Main thread only.
#pragma once

#include <cstdint>

class EGenericObject;
class EPerson;

namespace kalen03 {

// Equal names ignoring case (false when either is null).
bool SameName(const char* a, const char* b);
// A case-sensitive part of the name.
bool Contains(const char* name, const char* part);
// The first characters equal the prefix, ignoring case.
bool HasPrefix(const char* name, const char* prefix);
void SetMusicLevel(float level);
// The scene's game object or person of the identifier (null for -1, a gone one or no scene).
EGenericObject* ObjectById(int32_t id);
EPerson* PersonById(int32_t id);
// An injury state below 1.
bool IsHealthy(const EPerson& person);

}  // namespace kalen03
