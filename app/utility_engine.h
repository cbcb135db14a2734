// Utility functions that need the engine or the physics world: line traces against the world
// geometry and the physics scene, screen rays, ground heights, entity creation for object
// kinds, the ground circle, and opening a document or web address with the desktop's program.
//
// The world-geometry trace, the pick ray of the view, the scene grid's ground height, 3D line
// drawing and the projection to the screen belong to other subsystems; they reach these
// functions through UtilityEngineHooks (an empty hook answers "nothing").
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math.h"

class Prototype;
namespace eng {
class Entity;
class EntityManager;
}  // namespace eng

// What a trace hit.
struct TraceHit {
  eng::Vec3 point;
  eng::Vec3 normal;
  float distance = 0.0f;           // from the start along the line, in world units
  const void* hitObject = nullptr;  // what the world trace hit; null for physics hits
};

// Bits of the trace flags.
inline constexpr int kTraceWorldGeometry = 1;
inline constexpr int kTracePhysics = 2;
// With kTracePhysics: a ray that is cast again unchanged frame after frame, whose hit of the
// ground's height field the physics world remembers (PhysicsManager::RayCastRemembered); the
// same answer as without.
inline constexpr int kTraceRepeatedRay = 4;

struct UtilityEngineHooks {
  // The first hit of the world geometry between start and end, skipping `ignore`; false when
  // nothing is hit.
  bool (*traceWorld)(const eng::Vec3& start, const eng::Vec3& end, int collisionFilter,
                     const eng::Entity* ignore, TraceHit& hit) = nullptr;
  // The pick ray of a screen position: its origin and unit direction.
  bool (*getPickRay)(float screenX, float screenY, eng::Vec3& origin, eng::Vec3& direction) = nullptr;
  // The scene grid's ground height at x, y.
  float (*groundHeight)(float x, float y) = nullptr;
  // Draws a 3D line in a colour (r, g, b, a) of a width.
  void (*drawLine3D)(const eng::Vec3& from, const eng::Vec3& to, uint8_t r, uint8_t g, uint8_t b,
                     uint8_t a, float width) = nullptr;
  // Projects a world position to screen coordinates.
  bool (*project2D)(const eng::Vec3& position, float& x, float& y) = nullptr;
};

UtilityEngineHooks& GetUtilityEngineHooks();
// Installs the program's hooks: the world trace on the physics world's ray cast (the hit
// object is the physics body hit), the pick ray and the projection of the application's main
// view (its camera and field of view over the screen of r_xres × r_yres), and 3D lines into
// the engine's line renderer. The ground height stays with the scene.
void InstallEngineUtilityHooks();
// The hooks' pick ray and projection, for the main view of the application (false without it).
bool MainViewPickRay(float screenX, float screenY, eng::Vec3& origin, eng::Vec3& direction);
bool MainViewProject(const eng::Vec3& position, float& x, float& y);

// ---- traces ----

// Traces the line with the world geometry (flag bit 0), then, when that found nothing, with the
// physics world (bit 1). True on a hit; fills `hit` when given. Flags 0 never hit.
bool TraceLine(const eng::Vec3& start, const eng::Vec3& end, int traceFlags, TraceHit* hit,
               int collisionFilter, const eng::Entity* ignore);
// One hit of TraceLineAll: where, how far from the start, the engine entity whose physics body
// was hit (null for world geometry of no object) and the hit type.
struct TraceLineHit {
  eng::Vec3 point;
  eng::Vec3 normal;
  float distance = 0.0f;
  const eng::Entity* entity = nullptr;
  int hitType = 0;
};
// Hit types of TraceLineAll: plain world geometry that belongs to no object, and a body of an
// object's entity.
inline constexpr int kTraceHitWorld = 1;
inline constexpr int kTraceHitEntity = 2;
// Every hit of the physics world on the line from start to end, nearest first, leaving out the
// bodies of `ignore` (`hits` is replaced). The number of hits; 0 without a physics world or
// while its step runs.
size_t TraceLineAll(const eng::Vec3& start, const eng::Vec3& end, std::vector<TraceLineHit>& hits,
                    const eng::Entity* ignore);
// TraceLine from the pick ray's origin over 100000 units along it.
bool TraceFromScreen(float screenX, float screenY, int traceFlags, TraceHit* hit,
                     int collisionFilter, const eng::Entity* ignore);
// z of the physics hit of a vertical line from 32000 down to −32000 at (x, y); 0 without a hit.
float GetGroundHeight(float x, float y);
float GetGroundHeightAt(const eng::Vec3& position);
// The physics hit of a line of 30000 units from the camera along its forward axis; the zero
// vector without a hit. The first form uses the application's main camera.
eng::Vec3 GetCameraForwardHit();
eng::Vec3 GetCameraForwardHit(const eng::Vec3& cameraPosition, const eng::Mat3& cameraRotation);

// ---- screen rays ----

// The pick ray of a screen position intersected with the plane z = height; false for a ray
// (nearly) parallel to the plane.
bool IntersectLineWithHeight(float screenX, float screenY, float height, eng::Vec3& out);
// camera position + 32000 × normalised(R × (w / 320 × zoom, w/2 − x, h/2 − y)).
void ViewRayPoint(const eng::Vec3& cameraPosition, const eng::Mat3& cameraRotation, float zoom,
                  float viewWidth, float viewHeight, float screenX, float screenY, eng::Vec3& out);
// The line from the camera towards ViewRayPoint intersected with z = height; false for a line
// (nearly) parallel to the plane.
bool ViewPointAtHeight(const eng::Vec3& cameraPosition, const eng::Mat3& cameraRotation,
                       float zoom, float viewWidth, float viewHeight, float screenX, float screenY,
                       float height, eng::Vec3& out);
// The engine's projection of a world position to the screen; false without one.
bool ProjectToScreen(const eng::Vec3& position, float& x, float& y);
// A closed ring of `segments` lines around the centre that hugs the ground (2.5 units above the
// scene grid's ground height).
void DrawGroundCircle(const eng::Vec3& center, float radius, int segments, uint8_t r, uint8_t g,
                      uint8_t b, float width);

// ---- entities ----

// Object kinds of CreateObjectEntity.
enum class ObjectEntityKind { Physics = 0, Emitter = 1, GameEntity = 2 };
// An engine entity of the kind's class ("TvkPhysXEntity", "Emitter_cl", "BaseGameEntity_cl")
// at a position; null for an unknown kind or class. The first form uses the application's
// entities.
eng::Entity* CreateObjectEntity(int kind, const eng::Vec3& position);
eng::Entity* CreateObjectEntity(eng::EntityManager& entities, int kind, const eng::Vec3& position);
// The same showing a model ("x.MODEL"; null or empty: none) with a prototype's surface settings
// applied (all kinds but emitters). Null, and no entity left behind, when the model cannot be
// loaded. The engine's entities take no parameter text: `parameters` is ignored.
eng::Entity* CreateObjectEntity(int kind, const eng::Vec3& position, const char* modelFile, const char* parameters,
                                const Prototype* prototype);
eng::Entity* CreateObjectEntity(eng::EntityManager& entities, int kind, const eng::Vec3& position,
                                const char* modelFile, const char* parameters, const Prototype* prototype);
// Copies the prototype's surface settings ("SpecExp", "SpecMul", "UseCustomThreshold",
// "CustomThreshold") onto every surface of the entity's model. True when a surface changed or
// when forced (the renderer reads the surfaces each frame, so nothing else is re-made).
bool ApplyPrototypeToEntity(eng::Entity* entity, const Prototype* prototype, bool force);

// ---- documents and addresses ----

// Checks a document or address for opening: an "https://" address, or an existing local
// document that is not a program. Answers the argument for the opener in `target`.
bool CheckOpenTarget(const char* file, std::string& target);
// Opens a local document or an https address with the desktop's program (xdg-open, started
// without a shell); `pump` runs ten updates first when given. False when the target is refused
// or the program cannot be started.
bool RunExternalProgram(const char* file, void (*pump)() = nullptr);
// The program that opens documents (default "xdg-open"), looked up in PATH.
void SetDocumentOpener(const char* program);
