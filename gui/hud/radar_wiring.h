// The radar's hooks in the running game: the scene's HUD interface (the world bounds, the
// landing stages' and bridge points' blinking, the saved record), the command issue's mark, the
// voice control's camera bookmarks, and the front end's map picture and markers.
#pragma once

class Actor;
class BLWString;

namespace TRVInterface {

// Installs (or removes) the scene's HUD interface, the command issue host and the voice HUD
// that reach the radar.
void InstallRadarHooks(bool on);
// The front end's calls: the map picture; a landing stage or bridge install point's marker.
void SetRadarMapImage(const BLWString& url);
void AddRadarMarker(Actor* actor);
// A freeplay incident was reported (its spot blinks, its object is followed) or ended.
void OnRadarEventReported(int eventNumber, int objectId, float x, float y, float z);
void OnRadarEventEnded(int eventNumber);
// The game ends: every icon and the followed event objects go.
void ClearRadarForNextGame();

}  // namespace TRVInterface
