/*
 * Holds two pointers that start as null and are replaced without deleting the old object, so
 * callers of the getters must test for null.
 */
#include "game/session/session_freeplay.h"

namespace {
SessionFreeplay* gSessionFreeplay = nullptr;
SessionWeather* gSessionWeather = nullptr;
}  // namespace

void SetSessionFreeplay(SessionFreeplay* freeplay) { gSessionFreeplay = freeplay; }

SessionFreeplay* GetSessionFreeplay() { return gSessionFreeplay; }

void SetSessionWeather(SessionWeather* weather) { gSessionWeather = weather; }

SessionWeather* GetSessionWeather() { return gSessionWeather; }
