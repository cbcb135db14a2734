// OpenGL access for the renderer's own sources. Never included by a header: the rest of the
// program does not see OpenGL.
#pragma once

#include <epoxy/gl.h>

namespace eng::gl {

// Reports (once per call site text) and clears pending OpenGL errors; true when there were none.
bool CheckErrors(const char* where);

}  // namespace eng::gl
