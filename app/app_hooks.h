// The services of the other subsystems that the application shell starts, drives each frame and
// stops. The shell calls them only through this one table, in the order of its start-up, frame
// and shut-down; every entry is empty until its subsystem is wired in (app/app_wiring.cpp), and
// an empty entry does nothing (a step of the update chain then succeeds, a question answers
// false unless noted).
//
// The shell itself announces the services it starts and stops: "Init Input...",
// "Init Network...", "Destroy Network..." and "Destroy Input..." are printed around the calls, so
// the functions put into the table do not print these lines. Audio is the exception: its start
// and end announce themselves ("Init Audio...", "Destroy Audio..."), and the shell prints nothing
// around them.
#pragma once

#include <memory>

namespace eng {
class Entity;
}

// A manager of the game layer that the shell creates and deletes as a whole.
struct AppService {
  void (*create)() = nullptr;
  void (*destroy)() = nullptr;
};

struct AppHooks {
  struct Input {
    void (*init)(bool) = nullptr;
    void (*deInit)() = nullptr;
    bool (*update)() = nullptr;  // step of the update chain
    void (*resetDevices)() = nullptr;
    // Binds `handler` directly to a control such as "Keyboard0.1"; it gets the control's value,
    // 1 or more while pressed.
    void (*hardBind)(const char* control, void (*handler)(float value)) = nullptr;
  } input;

  // The GUI manager.
  struct Ui {
    bool (*update)() = nullptr;  // step of the update chain
  } ui;

  struct Audio {
    bool (*init)() = nullptr;     // prints "Init Audio..."
    void (*deInit)() = nullptr;   // prints "Destroy Audio..." when audio was started
    bool (*update)() = nullptr;  // step of the update chain
    // At shut-down: three sound categories go silent (not saved) and every sound slot stops.
    void (*silenceAll)() = nullptr;
  } audio;

  struct Physics {
    bool (*init)() = nullptr;
    void (*destroy)() = nullptr;
    // Read once per frame: the step runs as a worker task.
    bool (*isThreaded)() = nullptr;
    // Advances the simulation by the accumulated game time (a threaded step only starts).
    void (*simulate)(float& seconds) = nullptr;
    // Ends a started step and applies its results.
    void (*fetchResults)() = nullptr;
    // Ends a started step without applying its results.
    void (*waitForStep)() = nullptr;
  } physics;

  struct Particles {
    void (*create)() = nullptr;   // by the graphics start-up
    void (*destroy)() = nullptr;  // releases every effect, then deletes the manager
    void (*setDetail)() = nullptr;  // from start_effectdetail
    void (*setGameMode)(bool game) = nullptr;
    void (*update)() = nullptr;
    void (*collectRenderObjects)() = nullptr;
  } particles;

  // Makers of the program's engine entity classes (app/app_cvars.h).
  struct Entities {
    std::unique_ptr<eng::Entity> (*createGameEntity)() = nullptr;     // BaseGameEntity_cl
    std::unique_ptr<eng::Entity> (*createEmitter)() = nullptr;        // Emitter_cl
    std::unique_ptr<eng::Entity> (*createPhysicsEntity)() = nullptr;  // TvkPhysXEntity
  } entities;

  struct Network {
    bool (*startup)() = nullptr;
    void (*cleanup)() = nullptr;
  } network;

  // The game layer's managers. Creating some of them also loads their data: the terrain classes
  // load "mod:Specs/terrain.xml", the prototype manager scans its folders, the unit catalogue and
  // the data-file catalogue read theirs.
  struct Services {
    AppService scene;
    AppService commandRegistry;
    AppService conditions;
    AppService terrainClasses;
    AppService prototypes;
    AppService unitCatalogue;
    AppService musicPlayer;
    AppService campaignProgress;
    AppService awards;
    AppService routeFinder;
    AppService versionCheck;
    AppService performanceMonitor;
    AppService dataCatalogue;
    AppService versionQuery;
    AppService microphone;
    AppService voiceCommands;
    AppService weather;
    AppService userVehicleTextures;
    AppService achievements;
    AppService supervisor;
    AppService gameSession;
    AppService sessionSounds;  // the game session's sound front end and voice tables, made with it
    AppService gui;      // create: in-game GUI and main-menu screens; destroy: every screen
    AppService mission;  // destroy: the current mission object
  } services;

  struct Commands {
    void (*createAll)() = nullptr;  // fills the game's command registry
  } commands;

  struct Scene {
    bool (*exists)() = nullptr;
    void (*update)() = nullptr;
    void (*updateEditorDisplay)() = nullptr;
    void (*updateEffects)() = nullptr;
    void (*uploadLoadedTiles)() = nullptr;  // floor-texture tiles the worker has finished
    void (*finishFrameTiles)() = nullptr;   // the frame's tiles, before rendering
    void (*makeCameraActive)() = nullptr;   // the scene camera becomes the active camera
    void (*applyDetailLevel)() = nullptr;   // after a change of zq_detaillevel
    void (*updateRouteFinder)() = nullptr;  // one step of the route finder
    // The clock by the frame's time, while no game session ticks it (the world shown without
    // a session: a map opened with -game, the editor).
    void (*advanceClock)() = nullptr;
    // The fire objects by the frame's time while no game session runs the fire turn (fire ticks
    // outside the editor, heat links in it).
    void (*updateFires)() = nullptr;
    // The scripted camera moves and flights, every frame the world is shown outside the editor.
    void (*updateCameraMoves)() = nullptr;
    // The grid's visible area and the ambient sounds by the frame, while the world is shown
    // without a game session or the editor (whose frames run them in the scene's update).
    void (*updateSounds)() = nullptr;
    // --- Frame step of a map shown without a game session ---
    // A map opened with -game is shown and no game session runs it: the scene's frame update
    // runs as in a game.
    bool (*mapShown)() = nullptr;
    // The objects' simulation ticks by the frame's time, in steps of one game tick, while a
    // shown map has no game session to tick them.
    void (*tickObjects)() = nullptr;
  } scene;

  // The base terrain of the loaded map, kept by the application until the scene owns it.
  struct Ground {
    void (*load)(const char16_t* mapUrl) = nullptr;  // the ground beside the map's file
    // The map a game session has read into the scene itself (a game started from the menus):
    // its environment, minimap area and ground, as the start-up's map load gives them.
    void (*loadForSession)(const char16_t* mapUrl) = nullptr;
    void (*update)() = nullptr;                      // visibility pass and tile uploads
    void (*finishFrame)() = nullptr;                 // the frame's tiles, before rendering
    void (*destroy)() = nullptr;
  } ground;

  struct Game {
    bool (*exists)() = nullptr;  // a game session exists
    void (*update)() = nullptr;
    void (*leaveGame)() = nullptr;
    void (*loadMap)(const char16_t* url) = nullptr;
    // A map opened with -game and shown without a running game: the player's camera and the
    // mouse cursor still follow the mouse and the keys, once per frame.
    void (*updateShownMap)() = nullptr;
    // Whether this frame is drawn (true without the hook): a scripted play in a window may draw
    // only some of its frames.
    bool (*drawsFrame)() = nullptr;
    // Whether a frame left undrawn still renders the GUI's own 3D views into their targets
    // (false without the hook; nothing is presented): a scripted wait may read what such a view
    // saw, while nothing else of the frame is needed.
    bool (*drawsViews)() = nullptr;
  } game;

  struct FrontEnd {
    // Campaign progress reads the campaign file, the awards load, the achievements load.
    void (*loadProgress)() = nullptr;
    void (*registerGuiElementTypes)() = nullptr;
    void (*precachePrototypes)(const char16_t* url) = nullptr;
    void (*hideIngameGui)(bool hide) = nullptr;
    // Plays a full-screen video to its end (keeping the window alive meanwhile).
    void (*playVideo)(const char16_t* file) = nullptr;
    void (*showMainMenu)() = nullptr;
    // The main menu or the loading screen is up (the game session pauses).
    bool (*isUp)() = nullptr;
    // The menu over a running mission is up: the game session waits, the world stays drawn.
    bool (*isIngameMenuUp)() = nullptr;
    // No full-screen video is shown; an empty entry counts as asleep.
    bool (*isVideoAsleep)() = nullptr;
  } frontEnd;

  struct Editor {
    void (*create)() = nullptr;  // creates and builds the editor, the scene loads its default map
    void (*destroy)() = nullptr;
    bool (*exists)() = nullptr;
    void (*update)() = nullptr;
  } editor;

  // The editor's GUI toolkit.
  struct Toolkit {
    void (*preUpdate)() = nullptr;
    void (*update)() = nullptr;
    void (*draw)() = nullptr;
    void (*deactivateDesktop)() = nullptr;
    void (*destroy)() = nullptr;
  } toolkit;
};

// The table the shell uses.
AppHooks& GetAppHooks();
// Empties the table and wires in every subsystem that exists (WireSubsystems).
void ResetAppHooks();
// Fills the table with the subsystems that are part of the program (app/app_wiring.cpp).
void WireSubsystems(AppHooks& hooks);

// Calls a hook when it is set.
template <class Fn, class... Args>
inline void CallHook(Fn* fn, Args&&... args) {
  if (fn) fn(static_cast<Args&&>(args)...);
}
// A hook's answer, or `absent` when it is not set.
template <class Fn, class... Args>
inline bool AskHook(bool absent, Fn* fn, Args&&... args) {
  return fn ? fn(static_cast<Args&&>(args)...) : absent;
}
