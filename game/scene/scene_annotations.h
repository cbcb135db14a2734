// The records of a map's annotations that the scene keeps besides its actors: named camera
// points, named lists of message texts, the mission overview's waypoints, the voice grid's named
// locations and the traffic-light groups. The scene's operations on them are EScene's
// (game/scene/escene_annotations.cpp).
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "baselib/list.h"
#include "baselib/maptree.h"
#include "engine/math.h"

class EGenericObject;

// A named camera position; the camera moves play one as a move (the move fields).
struct CameraPoint {
  BLString mName;
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mAngles{0.0f, 0.0f, 0.0f, 1.0f};  // the scene camera's Euler angles in degrees
  float mDuration = 0.0f;                     // seconds a move takes
  eng::Vec4 mAngleOffsets{0.0f, 0.0f, 0.0f, 0.0f};  // per angle 0, -360 or +360: the short way round
  float mStartEase = 0.0f;                    // fraction of a move spent accelerating (0 to 0.5)
  float mEndEase = 0.0f;                      // fraction spent decelerating
  bool mOwnedByQueue = false;                 // the move queue destroys the record when it ends
};

// A named list of message texts.
struct MessageList {
  BLString mName;
  BLList<BLWString> mMessages;
  // The list's flag byte as a message pool (persons cache it).
  uint8_t mFlag = 0;
};

// A point of the mission overview's waypoints (map units).
struct MapWaypoint {
  float x = 0.0f;
  float y = 0.0f;
};

// A named place of the voice-command grid.
struct VoiceLocation {
  BLString mName;
  eng::Vec4 mPosition{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t mNumber = 0;
};

// The traffic lights of one crossing: the light objects by their phase number (several per
// phase) and the phase that shows green.
struct TrafficLightGroup {
  BLMapTree<int32_t, EGenericObject*> mPhases;  // not owned
  int32_t mActivePhase = 1;
  bool mChanged = false;  // the phases started again (peers are told)
};

// The first entry of a key in filing order (several entries may share a key); null for none.
template <class K, class V>
typename BLMapTree<K, V>::Node* FirstOfKey(const BLMapTree<K, V>& map, const K& key) {
  for (auto* node = map.First(); node != nullptr; node = map.Next(node))
    if (!(node->mKey < key) && !(key < node->mKey)) return node;
  return nullptr;
}
