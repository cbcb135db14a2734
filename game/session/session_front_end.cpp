/*
 * Keeps a pointer that is never null, so callers can use the returned reference without a check.
 */
#include "game/session/session_front_end.h"

namespace {

SessionFrontEnd gDefaultSessionFrontEnd;
SessionFrontEnd* gSessionFrontEnd = &gDefaultSessionFrontEnd;

}  // namespace

void SetSessionFrontEnd(SessionFrontEnd* frontEnd) {
  gSessionFrontEnd = frontEnd != nullptr ? frontEnd : &gDefaultSessionFrontEnd;
}

SessionFrontEnd& GetSessionFrontEnd() { return *gSessionFrontEnd; }
