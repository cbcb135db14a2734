// The application's console variables and its registrations with the engine.
//
// The variables are static objects of the application library that register themselves by name
// when the program is loaded. Lower layers, which cannot include this header, read them by name
// (`BLCVarManager::Find`); they exist from the program's start to its exit.
#pragma once

#include "baselib/cvar.h"

// Developer mode: the editor's mod actions work on the base data without a mod package.
extern BLCVar zq_devmode;
// Object detail level, 0 to 2; a change makes the scene's objects apply it again.
extern BLCVar zq_detaillevel;
// Scroll speed of the game camera.
extern BLCVar zq_scrollspeed;
extern BLCVar zq_tutorialenabled;
// Newly created object entities stay out of the engine's visibility test.
extern BLCVar zq_novistest;
// The program's version: major and minor part, and the suffix printed after the minor part.
extern BLCVar zq_ver_major;
extern BLCVar zq_ver_minor;
extern BLCVar zq_ver_type;
extern BLCVar zq_voiceactive;
// Microphone line volume set when the microphone is created; negative keeps the system's.
extern BLCVar zq_voicevolume;
// Voice-command control.
extern BLCVar zq_voiceenabled;
// Worker thread of the terrain floor textures (only with two or more processors).
extern BLCVar e_terrainthread;
// Progress bars over objects being extinguished.
extern BLCVar e_extinguish_bars;
// Bounce factor of particles hitting the ground.
extern BLCVar r_particlebounce;
// Geometry variant of the particle renderer.
extern BLCVar r_fastparticles;

// The change handler of zq_detaillevel: accepts every value; after a change the scene's objects
// apply the new level (nothing without a scene).
bool OnDetailLevelChanged(BLCVar* var, int phase, const BLString& text);

// The program's entity classes, by name: the generic game entity, the particle emitter and the
// physics-driven entity.
inline constexpr const char* kBaseGameEntityClass = "BaseGameEntity_cl";
inline constexpr const char* kEmitterEntityClass = "Emitter_cl";
inline constexpr const char* kPhysicsEntityClass = "TvkPhysXEntity";

// Registers the program's entity classes with the engine, each unless the engine knows it
// already. An entity of one of them is made by the subsystem that owns the class (through the
// application hooks); until that subsystem is wired in, it is a plain engine entity.
void RegisterEngineClasses();
