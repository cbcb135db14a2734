#include "game/session/session_freeplay.h"

namespace {
SessionFreeplay* gSessionFreeplay = nullptr;
}  // namespace

void SetSessionFreeplay(SessionFreeplay* freeplay) { gSessionFreeplay = freeplay; }

SessionFreeplay* GetSessionFreeplay() { return gSessionFreeplay; }
