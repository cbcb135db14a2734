/*
 * Answers questions about the physics world and the main view for game code, creates entities for
 * object kinds, and opens documents with an external program. Traces run through TraceLine, which
 * asks the hook table first and then the physics world; the screen functions turn a position into
 * a ray through the same table and pass it on to a trace or a plane intersection.
 * InstallEngineUtilityHooks must run before the screen functions find anything, because the table
 * starts out empty. Failures are reported as false, null, zero or an empty list, so a miss and an
 * unavailable physics world look the same to the caller.
 */
#include "app/utility_engine.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "app/engine_app.h"
#include "app/renderer_setup.h"
#include "baselib/utility.h"
#include "engine/entity.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/objects/prototype.h"
#include "engine/render/line_queue.h"
#include "physics/physics_entity.h"
#include "physics/physics_manager.h"

// POSIX leaves the declaration of this variable to the program. It is handed to posix_spawnp so
// that the opener inherits this process's environment.
extern char** environ;

namespace {

std::string gDocumentOpener = "xdg-open";

// A ray cast of the physics world; `keepObject` names the body hit in the record, else the
// record's hit object is null (the physics trace's hits).
bool PhysicsTrace(const eng::Vec3& start, const eng::Vec3& end, TraceHit* hit, bool keepObject = false,
                  bool repeated = false) {
  PhysicsManager* physics = PhysicsManager::GetInstance();
  // The world belongs to the worker while a threaded step runs.
  if (physics == nullptr || physics->IsStepRunning()) return false;
  PhysicsRayHit result;
  // The remembered cast is chosen only for rays flagged as repeated; both calls fill the same
  // record, so the code below does not care which one ran.
  if (!(repeated ? physics->RayCastRemembered(start, end, result) : physics->RayCast(start, end, result))) return false;
  if (hit != nullptr) {
    hit->point = {result.position.x, result.position.y, result.position.z};
    hit->normal = {result.normal.x, result.normal.y, result.normal.z};
    hit->distance = result.distance;
    hit->hitObject = keepObject ? result.object : nullptr;
  }
  return true;
}

// Solves origin.z + t × direction.z = height for t. With origin z 100, height 20 and unit
// direction (0.6, 0, -0.8), t is -80 / -0.8 = 100 and the point lies 60 along x at z 20. `out` is
// untouched when the answer is false.
bool IntersectRayWithHeight(const eng::Vec3& origin, eng::Vec3 direction, float height,
                            eng::Vec3& out) {
  // The parameter is a copy, so the caller's vector stays as it was. Unit length makes the limit
  // below a limit on the angle to the plane, whatever length was passed in.
  NormalizeVector(direction);
  // Written as a negated comparison so that a NaN direction is refused as well.
  if (!(std::fabs(direction.z) >= 0.0001f)) return false;
  const float t = (height - origin.z) / direction.z;
  out = origin + direction * t;
  return true;
}

}  // namespace

// The table is built on the first call and shared by reference, so a hook set later takes effect
// on the next call of the functions that read it.
UtilityEngineHooks& GetUtilityEngineHooks() {
  static UtilityEngineHooks hooks;
  return hooks;
}

namespace {

// The main view: its camera, its final field of view and the screen it covers.
struct MainView {
  eng::Vec3 position;
  eng::Mat3 rotation;
  // Tangents of half the horizontal and vertical field of view: a field of 90 degrees gives 1.
  float tanX = 0.0f, tanY = 0.0f;
  float width = 0.0f, height = 0.0f;
};

bool GetMainView(MainView& view) {
  if (gApp == nullptr) return false;
  eng::RenderContext& main = gApp->GetMainContext();
  // The context's own camera wins; the application's main camera stands in while the context has
  // none.
  const eng::Camera* camera = main.GetCamera() != nullptr ? main.GetCamera() : &gApp->GetMainCamera();
  view.position = camera->GetPosition();
  view.rotation = camera->GetRotation();
  float fovX = 0.0f, fovY = 0.0f;
  main.GetFinalFieldOfView(fovX, fovY);
  view.tanX = std::tan(fovX * 0.5f * eng::kDegToRad);
  view.tanY = std::tan(fovY * 0.5f * eng::kDegToRad);
  view.width = static_cast<float>(r_xres.GetInt());
  view.height = static_cast<float>(r_yres.GetInt());
  // Both users divide by these four values, in one direction of the projection or the other, so a
  // zero or NaN in any of them has to count as no view.
  return view.tanX > 0.0f && view.tanY > 0.0f && view.width > 0.0f && view.height > 0.0f;
}

bool PhysicsWorldTrace(const eng::Vec3& start, const eng::Vec3& end, int, const eng::Entity*, TraceHit& hit) {
  return PhysicsTrace(start, end, &hit, true);
}

void QueueLine(const eng::Vec3& from, const eng::Vec3& to, uint8_t r, uint8_t g, uint8_t b, uint8_t a, float width) {
  eng::GetLineQueue().Add(from, to, eng::Color{r, g, b, a}, width);
}

}  // namespace

bool MainViewPickRay(float screenX, float screenY, eng::Vec3& origin, eng::Vec3& direction) {
  MainView view;
  if (!GetMainView(view)) return false;
  // The inverse of the projection: (0, 0) is the top-left corner, the centre looks straight on.
  const float u = screenX / view.width, v = screenY / view.height;
  // Camera space has x forward, y left and z up, so both screen axes are flipped. At the left edge
  // u is 0 and the y part is +tanX; at the centre both side parts are 0 and the ray is the
  // camera's forward axis.
  direction = view.rotation * eng::Vec3{1.0f, (1.0f - 2.0f * u) * view.tanX, (1.0f - 2.0f * v) * view.tanY};
  NormalizeVector(direction);
  origin = view.position;
  return true;
}

bool MainViewProject(const eng::Vec3& position, float& x, float& y) {
  MainView view;
  if (!GetMainView(view)) return false;
  // The transpose of a rotation is its inverse, so this takes the world offset back into camera
  // space.
  const eng::Vec3 d = view.rotation.Transposed() * (position - view.position);
  if (d.x < 0.001f) return false;  // behind the camera
  // Exact inverse of the formula in MainViewPickRay. With tanX 1 and width 800, a point 10 ahead
  // and 5 to the left gives (0.5 - 0.5 × 0.5) × 800 = 200; picking at 200 gives u 0.25 and again a
  // slope of 0.5. Points outside the screen still succeed, with coordinates beyond its edges.
  x = (0.5f - (d.y / d.x) / view.tanX * 0.5f) * view.width;
  y = (0.5f - (d.z / d.x) / view.tanY * 0.5f) * view.height;
  return true;
}

void InstallEngineUtilityHooks() {
  UtilityEngineHooks& hooks = GetUtilityEngineHooks();
  hooks.traceWorld = &PhysicsWorldTrace;
  hooks.getPickRay = &MainViewPickRay;
  hooks.project2D = &MainViewProject;
  hooks.drawLine3D = &QueueLine;
}

// ---- traces ----

bool TraceLine(const eng::Vec3& start, const eng::Vec3& end, int traceFlags, TraceHit* hit,
               int collisionFilter, const eng::Entity* ignore) {
  if ((traceFlags & kTraceWorldGeometry) != 0 && GetUtilityEngineHooks().traceWorld != nullptr) {
    // A local record keeps the caller's `hit` unchanged when the hook finds nothing.
    TraceHit found;
    if (GetUtilityEngineHooks().traceWorld(start, end, collisionFilter, ignore, found)) {
      if (hit != nullptr) *hit = found;
      return true;
    }
  }
  // Reached when the hook was not asked, is not set or missed. Flags 3 try the hook and then
  // physics, while 6 goes straight to the remembered physics cast. This path leaves hitObject
  // null; the hook of InstallEngineUtilityHooks fills it with the body.
  if ((traceFlags & kTracePhysics) != 0) return PhysicsTrace(start, end, hit, false, (traceFlags & kTraceRepeatedRay) != 0);
  return false;
}

size_t TraceLineAll(const eng::Vec3& start, const eng::Vec3& end, std::vector<TraceLineHit>& hits,
                    const eng::Entity* ignore) {
  // Cleared before the early return, so hits of an earlier call never survive a call that cannot
  // trace.
  hits.clear();
  PhysicsManager* physics = PhysicsManager::GetInstance();
  if (physics == nullptr || physics->IsStepRunning()) return 0;
  std::vector<PhysicsRayHit> found;
  physics->RayCastAll(start, end, found);
  for (const PhysicsRayHit& one : found) {
    // A body's first owner is the entity of the object it belongs to; world geometry has none.
    void* owners[4];
    PhysicsGetOwners(*one.object, owners);
    // The void pointer must be read back as PhysicsOwner first; the dynamic cast then sorts out
    // owners of another class. A null owner passes through both casts as null and ends up as world
    // geometry.
    const eng::Entity* entity = dynamic_cast<TvkPhysXEntity*>(static_cast<PhysicsOwner*>(owners[0]));
    // The null test matters when `ignore` is null: without it, world geometry would compare equal
    // to `ignore` and be dropped.
    if (entity != nullptr && entity == ignore) continue;
    TraceLineHit hit;
    hit.point = {one.position.x, one.position.y, one.position.z};
    hit.normal = {one.normal.x, one.normal.y, one.normal.z};
    hit.distance = one.distance;
    hit.entity = entity;
    hit.hitType = entity != nullptr ? kTraceHitEntity : kTraceHitWorld;
    hits.push_back(hit);
  }
  return hits.size();
}

bool TraceFromScreen(float screenX, float screenY, int traceFlags, TraceHit* hit,
                     int collisionFilter, const eng::Entity* ignore) {
  if (GetUtilityEngineHooks().getPickRay == nullptr) return false;
  eng::Vec3 origin;
  eng::Vec3 direction;
  if (!GetUtilityEngineHooks().getPickRay(screenX, screenY, origin, direction)) return false;
  // Normalised again so that the line is 100000 units long even if a hook returns a direction of
  // another length.
  NormalizeVector(direction);
  return TraceLine(origin, origin + direction * 100000.0f, traceFlags, hit, collisionFilter, ignore);
}

float GetGroundHeight(float x, float y) {
  TraceHit hit;
  // A running physics step also counts as a miss, so 0 can mean "no answer" as well as ground at
  // height 0.
  if (!TraceLine({x, y, 32000.0f}, {x, y, -32000.0f}, kTracePhysics, &hit, -1, nullptr)) return 0.0f;
  return hit.point.z;
}

float GetGroundHeightAt(const eng::Vec3& position) { return GetGroundHeight(position.x, position.y); }

eng::Vec3 GetCameraForwardHit(const eng::Vec3& cameraPosition, const eng::Mat3& cameraRotation) {
  TraceHit hit;
  // Column 0 of the rotation is the camera's forward axis, in line with x being forward in camera
  // space.
  const eng::Vec3 end = cameraPosition + cameraRotation.Column(0) * 30000.0f;
  if (!TraceLine(cameraPosition, end, kTracePhysics, &hit, -1, nullptr)) return {};
  return hit.point;
}

eng::Vec3 GetCameraForwardHit() {
  // No application gives the zero vector, the same answer as a miss.
  if (gApp == nullptr) return {};
  eng::Camera& camera = gApp->GetMainCamera();
  return GetCameraForwardHit(camera.GetPosition(), camera.GetRotation());
}

// ---- screen rays ----

bool IntersectLineWithHeight(float screenX, float screenY, float height, eng::Vec3& out) {
  if (GetUtilityEngineHooks().getPickRay == nullptr) return false;
  eng::Vec3 origin;
  eng::Vec3 direction;
  if (!GetUtilityEngineHooks().getPickRay(screenX, screenY, origin, direction)) return false;
  return IntersectRayWithHeight(origin, direction, height, out);
}

void ViewRayPoint(const eng::Vec3& cameraPosition, const eng::Mat3& cameraRotation, float zoom,
                  float viewWidth, float viewHeight, float screenX, float screenY, eng::Vec3& out) {
  // The forward part scales with the width, so `zoom` alone sets the horizontal field of view.
  // With zoom 160 and width 640 it is 320, equal to the 320 units from the centre to the left
  // edge, which makes 45 degrees to each side.
  eng::Vec3 ray = cameraRotation * eng::Vec3{viewWidth / 320.0f * zoom, viewWidth / 2.0f - screenX,
                                             viewHeight / 2.0f - screenY};
  NormalizeVector(ray);
  out = cameraPosition + ray * 32000.0f;
}

bool ViewPointAtHeight(const eng::Vec3& cameraPosition, const eng::Mat3& cameraRotation,
                       float zoom, float viewWidth, float viewHeight, float screenX, float screenY,
                       float height, eng::Vec3& out) {
  eng::Vec3 far;
  ViewRayPoint(cameraPosition, cameraRotation, zoom, viewWidth, viewHeight, screenX, screenY, far);
  // Only the direction towards the far point counts here; the plane may lie beyond its 32000
  // units.
  return IntersectRayWithHeight(cameraPosition, far - cameraPosition, height, out);
}

bool ProjectToScreen(const eng::Vec3& position, float& x, float& y) {
  if (GetUtilityEngineHooks().project2D == nullptr) return false;
  return GetUtilityEngineHooks().project2D(position, x, y);
}

void DrawGroundCircle(const eng::Vec3& center, float radius, int segments, uint8_t r, uint8_t g,
                      uint8_t b, float width) {
  UtilityEngineHooks& hooks = GetUtilityEngineHooks();
  if (hooks.drawLine3D == nullptr || segments <= 0) return;
  const float step = 2.0f * eng::kPi / static_cast<float>(segments);
  // Places corner i on the circle and lifts it over the ground at that very spot, so each corner
  // follows the terrain by itself. Without a ground hook the ring lies flat at z 2.5.
  auto pointAt = [&](int i) {
    const float angle = step * static_cast<float>(i);
    eng::Vec3 p{center.x + radius * std::cos(angle), center.y + radius * std::sin(angle), 0.0f};
    p.z = (hooks.groundHeight != nullptr ? hooks.groundHeight(p.x, p.y) : 0.0f) + 2.5f;
    return p;
  };
  eng::Vec3 from = pointAt(0);
  for (int i = 1; i <= segments; ++i) {
    // The last line ends on corner 0 computed from angle 0, not from a full turn, so rounding
    // cannot leave a gap. Four segments run 0, 1, 2, 3 and back to 0.
    const eng::Vec3 to = i == segments ? pointAt(0) : pointAt(i);
    hooks.drawLine3D(from, to, r, g, b, 255, width);
    from = to;
  }
}

// ---- entities ----

eng::Entity* CreateObjectEntity(eng::EntityManager& entities, int kind, const eng::Vec3& position) {
  // Indexed by ObjectEntityKind, so the order must match the enumeration and the range check below
  // must grow with it.
  static const char* const kClasses[] = {"TvkPhysXEntity", "Emitter_cl", "BaseGameEntity_cl"};
  if (kind < 0 || kind > 2) return nullptr;
  return entities.CreateEntity(kClasses[kind], position);
}

eng::Entity* CreateObjectEntity(eng::EntityManager& entities, int kind, const eng::Vec3& position,
                                const char* modelFile, const char* /*parameters*/, const Prototype* prototype) {
  std::shared_ptr<eng::Model> model;
  if (modelFile != nullptr && modelFile[0] != '\0') {
    // Loaded before the entity is made, so a failed load has nothing to undo.
    model = eng::LoadModel(modelFile);
    if (model == nullptr) return nullptr;
  }
  eng::Entity* entity = CreateObjectEntity(entities, kind, position);
  // Without a model the entity is returned as created, and the prototype is not applied, since
  // there are no surfaces to write to.
  if (entity == nullptr || model == nullptr) return entity;
  auto* shown = dynamic_cast<eng::ModelEntity*>(entity);
  // The entity already exists in the manager at this point and has to be removed before null is
  // returned.
  if (shown == nullptr) {
    // This class shows no model.
    entity->Remove();
    return nullptr;
  }
  // Has to come before the prototype step, which reads the surfaces from the entity's current
  // model. The shared pointer is moved, so `model` is empty afterwards.
  shown->SetModel(std::move(model));
  if (kind != static_cast<int>(ObjectEntityKind::Emitter) && prototype != nullptr)
    ApplyPrototypeToEntity(entity, prototype, false);
  return entity;
}

eng::Entity* CreateObjectEntity(int kind, const eng::Vec3& position, const char* modelFile, const char* parameters,
                                const Prototype* prototype) {
  if (gApp == nullptr) return nullptr;
  return CreateObjectEntity(gApp->GetEntities(), kind, position, modelFile, parameters, prototype);
}

bool ApplyPrototypeToEntity(eng::Entity* entity, const Prototype* prototype, bool force) {
  auto* shown = dynamic_cast<eng::ModelEntity*>(entity);
  eng::Model* model = shown != nullptr ? shown->GetModel() : nullptr;
  // `force` does not help here: without a model or a prototype the answer is false.
  if (model == nullptr || prototype == nullptr) return false;
  bool changed = false;
  for (eng::Material& surface : model->GetMaterials()) {
    if (surface.specExponent != prototype->mSpecExp || surface.specMultiplier != prototype->mSpecMul) {
      surface.specExponent = prototype->mSpecExp;
      surface.specMultiplier = prototype->mSpecMul;
      changed = true;
    }
    // A surface is switched to alpha test if the prototype demands its own threshold or the
    // surface is already transparent. In the second case alone the threshold becomes -1; an opaque
    // surface without a custom threshold is left as it is.
    if (prototype->mUseCustomThreshold || surface.transparencyMode != 0) {
      const float threshold = prototype->mUseCustomThreshold ? prototype->mCustomThreshold : -1.0f;
      // Compared before the two writes below, otherwise a change could not be seen. Applying the
      // same prototype a second time therefore gives false unless forced.
      changed = changed || surface.transparencyMode != eng::Material::kAlphaTest || surface.alphaThreshold != threshold;
      surface.transparencyMode = eng::Material::kAlphaTest;
      surface.alphaThreshold = threshold;
    }
  }
  return changed || force;
}

eng::Entity* CreateObjectEntity(int kind, const eng::Vec3& position) {
  if (gApp == nullptr) return nullptr;
  return CreateObjectEntity(gApp->GetEntities(), kind, position);
}

// ---- documents and addresses ----

bool CheckOpenTarget(const char* file, std::string& target) {
  // `target` is written only on the two paths that succeed, so a refused argument leaves it
  // unchanged.
  if (file == nullptr || file[0] == '\0') return false;
  const std::string text(file);
  // Control characters have no place in a name or an address.
  for (const char c : text) {
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, from turning negative where char is
    // signed and being taken for control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  if (text.rfind("https://", 0) == 0) {
    // The prefix alone is 8 characters long, so this refuses an address with nothing after it.
    if (text.size() <= 8) return false;
    target = text;
    return true;
  }
  // Any other scheme (file:, http:, javascript: ...) is refused; so is anything the opener could
  // take for an option.
  if (text.find("://") != std::string::npos || text[0] == '-') return false;
  // Relative names are resolved against the current directory. The error code form reports a
  // failure without throwing.
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(text, error);
  if (error) return false;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  // Regular files face two more tests, directories pass without them, and other kinds such as
  // devices or sockets are refused.
  if (S_ISREG(info.st_mode)) {
    // Programs and desktop launchers are never started this way.
    if ((info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0) return false;
    std::string extension = path.extension().string();
    // Lower case makes ".Desktop" count the same as ".desktop".
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == ".desktop") return false;
  } else if (!S_ISDIR(info.st_mode)) {
    return false;
  }
  target = path.string();
  return true;
}

bool RunExternalProgram(const char* file, void (*pump)()) {
  std::string target;
  if (!CheckOpenTarget(file, target)) return false;
  if (pump != nullptr) {
    // Blocks the caller for at least 1.5 seconds in total, 10 rounds of 150 ms, with the pump
    // called before each wait.
    for (int i = 0; i < 10; ++i) {
      pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
  }
  // The spawn call wants writable, null-terminated strings and a closing null pointer. Both
  // strings must stay alive and unmodified until it returns.
  std::vector<char*> argv{gDocumentOpener.data(), target.data(), nullptr};
  pid_t child = 0;
  // The result is an error number, not -1 with errno; anything but 0 means no child was started.
  if (posix_spawnp(&child, gDocumentOpener.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    return false;
  }
  // The opener runs on its own; a thread collects it when it ends.
  std::thread([child] {
    int status = 0;
    // Without this wait the finished child would remain as a zombie. The exit status is not passed
    // on, so a true result of RunExternalProgram says only that the opener was started.
    waitpid(child, &status, 0);
  }).detach();
  return true;
}

void SetDocumentOpener(const char* program) {
  // Null or an empty name brings the default back.
  gDocumentOpener = program != nullptr && program[0] != '\0' ? program : "xdg-open";
}
