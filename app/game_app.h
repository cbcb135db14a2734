// The application of the game: the engine side of EngineApp plus the game layer (the "mod"
// device, the network coder, commands, the game's managers, and the editor or the front end).
// Exactly one exists, on the stack of the program's entry point.
#pragma once

#include <memory>

#include "app/engine_app.h"
#include "app/entry.h"
#include "baselib/blstring.h"

class FSDeviceMod;

class GameApp : public EngineApp {
 public:
  GameApp();
  ~GameApp() override;

  // The whole start-up: the engine side (EngineApp::Startup), then the game layer in the editor
  // or the game. True when the program may enter the frame loop.
  bool Init(LaunchMode mode, const BLString& mapName);
  // The whole shut-down, in reverse; safe after a failed or partial Init.
  void Shutdown() override;

  // The game layer's managers, in their start-up order.
  void CreateGameServices();
  // Deletes the editor, leaves the running game and deletes the game layer's managers.
  void DestroyGameServices();
  // The front end of the game: progress, the game's GUI and session, precached prototypes, and
  // the map named on the command line ("mod:/maps/NAME.zqm" or "mod:/maps/FOLDER/NAME.zqm").
  // True when such a map was loaded.
  bool StartFrontEnd(const BLString& mapName);

  // The url StartFrontEnd loads for a map name; empty when the name is empty or would leave the
  // device.
  static BLWString MapUrl(const BLString& mapName);

  LaunchMode GetLaunchMode() const { return mMode; }

 protected:
  bool UpdateGame() override;
  void OnPreRender() override;
  void OnBetweenSteps() override;
  void RenderOverlay(eng::Overlay& overlay) override;
  // Gives the new window the application's icon ("base:zun_icon.png").
  void OnWindowCreated(eng::Window& window) override;

 private:
  LaunchMode mMode = LaunchMode::Game;
  std::unique_ptr<FSDeviceMod> mModDevice;
  bool mNetworkStarted = false;
};
