/*
 * Keeps one never-null pointer to the current services, not owned; the installer must reset it
 * before destroying them.
 */
#include "game/commands/script_services.h"

namespace {

ScriptServices gDefaultScriptServices;
ScriptServices* gScriptServices = &gDefaultScriptServices;

}  // namespace

void SetScriptServices(ScriptServices* services) {
  gScriptServices = services != nullptr ? services : &gDefaultScriptServices;
}

ScriptServices& GetScriptServices() { return *gScriptServices; }
