// The in-game interface's hook on an object leaving the map: the interface lies above the game
// objects and installs its handler here (null removes it). EGenericObject::OnRemove calls it
// once per removal, after the mission was told. Main thread only.
#pragma once

class EGenericObject;

using ObjectRemovedHook = void (*)(EGenericObject* object);
void SetObjectRemovedHook(ObjectRemovedHook hook);
ObjectRemovedHook GetObjectRemovedHook();
