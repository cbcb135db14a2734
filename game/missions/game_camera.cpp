#include "game/missions/game_camera.h"

namespace {

int gLiveGameCameras = 0;

}  // namespace

GameCamera::GameCamera() { ++gLiveGameCameras; }

GameCamera::~GameCamera() { --gLiveGameCameras; }

int GameCamera::CountLive() { return gLiveGameCameras; }
