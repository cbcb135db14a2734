// Tracks on the ground, attached sounds and shader sets of a game object.
#include <cmath>

#include "audio/registry.h"
#include "audio/soundsystem.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "engine/render/shader_set.h"
#include "game/actors/ground_spot.h"
#include "game/objects/child_part.h"
#include "game/objects/generic_object.h"
#include "game/objects/generic_object_shaders.h"
#include "game/objects/object_sounds.h"
#include "game/scene/escene.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"

namespace {

// World distance a unit covers between prints, and also the full length of a person's print: 64
// behind the point and 64 ahead of it.
constexpr float kPrintSpacing = 128.0f;

ObjectSounds gDefaultSounds;
// Holds a valid pointer at all times, since SetObjectSounds turns null into the default;
// GetObjectSounds can therefore dereference it unchecked.
ObjectSounds* gSounds = &gDefaultSounds;

}  // namespace

// Without a registry each handle counts as ended, so UpdateSounds empties the list instead of
// keeping handles nobody can check.
bool ObjectSounds::IsPlaying(uint32_t handle) const {
  const ASoundRegistry* registry = ASoundRegistry::Get();
  return registry != nullptr && registry->IsSampleAudible(static_cast<int>(handle), 0.0f, 0.0f, 0.0f);
}

void ObjectSounds::SetPosition(uint32_t handle, const eng::Vec3& position) {
  if (ASoundRegistry* registry = ASoundRegistry::Get()) registry->SetSamplePosition(static_cast<int>(handle), position, false);
}

void ObjectSounds::Stop(uint32_t handle) {
  if (ESoundSystem* system = ESoundSystem::Get()) system->StopSample(static_cast<int>(handle));
}

void ObjectSounds::PlayOnce(const char* url, const eng::Vec3& position) {
  ASoundRegistry* registry = ASoundRegistry::Get();
  if (registry == nullptr || url == nullptr) return;
  const BLWString wide(BLString(url).ToWide());
  registry->PlaySample3DAtVector(wide.GetText(), position, -1);
}

// The caller keeps ownership: a replacement must live until another call, or one with null, takes
// its place.
void SetObjectSounds(ObjectSounds* sounds) { gSounds = sounds != nullptr ? sounds : &gDefaultSounds; }
ObjectSounds& GetObjectSounds() { return *gSounds; }

// mShadowEntityPosition serves here as the place of the last print. A new print is made once the
// unit is kPrintSpacing away from it, and is laid along `direction`, which must have unit length
// for the print's length to come out right.
void EGenericObject::UpdateTracks(const eng::Vec4& direction, const eng::Vec4& point) {
  const bool person = GetKind() == AK_PERSON;
  const bool vehicle = GetKind() == AK_VEHICLE;
  if (!zq_footprints.GetBool() || !(person || vehicle)) return;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // Only ground marked for tracks takes them; elsewhere the track position follows the unit.
  if ((scene->mGrid.GetVertexMarks(point.x, point.y) & GV_FOOTPRINT) == 0) {
    mShadowEntityPosition = point;
    return;
  }
  // Unlike on unmarked ground, the last print's place is kept here, so ground crossed in water
  // counts towards the next print.
  if (mInWater) return;
  const float dx = mPosition.x - mShadowEntityPosition.x;
  const float dy = mPosition.y - mShadowEntityPosition.y;
  const float dz = mPosition.z - mShadowEntityPosition.z;
  const float covered = std::sqrt(dx * dx + dy * dy + dz * dz);
  // Written as a negated comparison so that a distance that is not a number also ends here.
  if (!(covered >= kPrintSpacing)) return;
  if (person && IsTracklessAnimal()) return;
  const auto* entity = dynamic_cast<const eng::ModelEntity*>(mEntity);
  if (entity == nullptr || entity->GetModel() == nullptr) return;
  const eng::BoundingBox& box = entity->GetModel()->GetBounds();
  const float width = (box.max.y - box.min.y) * 0.5f;
  // Moved after the checks for animals and for the model, so a unit refused there does not use up
  // the distance it has covered.
  mShadowEntityPosition = point;

  // A vehicle's mark is as long as the way since the last one, so successive marks join up: 200
  // covered gives 100 to each side of the point. A person's print keeps its fixed length and
  // leaves gaps.
  const float half = person ? kPrintSpacing * 0.5f : covered * 0.5f;
  const eng::Vec4 start{point.x - direction.x * half, point.y - direction.y * half, point.z - direction.z * half, 1.0f};
  const eng::Vec4 end{point.x + direction.x * half, point.y + direction.y * half, point.z + direction.z * half, 1.0f};
  bool side = true;
  if (person) {
    // Flips at each print made, so the prints of a person alternate between the two sides; a
    // vehicle's mark passes true each time.
    mFootFlag = mFootFlag != 0 ? 0 : 1;
    side = mFootFlag != 0;
  }
  auto* print = new TrackMark();
  print->Init(start, end, width, BLString(person ? "footsteps.dds" : "skidmarks.dds"), side, zq_footprinttime.GetFloat());
  scene->mPrints.AddTail(print);
}

void EGenericObject::AddSound(uint32_t handle) {
  mSounds.Push(handle);
  // Peers are told about even handles; odd ones stay on this machine. Handle 6 is queued, handle 7
  // is not. RemoveSound must use the same test, or the peers' lists would drift from this one.
  if (GetSceneGameSession().IsHostingPeers() && (handle & 1u) == 0) GetSceneNetEvents().QueueAttachSound(GetId(), handle);
}

void EGenericObject::RemoveSound(uint32_t handle) {
  mSounds.Remove(handle);
  if (GetSceneGameSession().IsHostingPeers() && (handle & 1u) == 0)
    GetSceneNetEvents().QueueUnattachSound(GetId(), handle);
}

void EGenericObject::StopAttachedSounds() {
  ObjectSounds& sounds = GetObjectSounds();
  while (mSounds.GetCount() > 0) {
    const uint32_t handle = mSounds[0];
    // Taken from the list before it is stopped, so the loop ends whatever Stop does. No network
    // event is queued on this path.
    mSounds.RemoveAt(0);
    sounds.Stop(handle);
  }
}

// Moves the sounds that still play to the object and forgets the ended ones, without a network
// event.
void EGenericObject::UpdateSounds() {
  ObjectSounds& sounds = GetObjectSounds();
  for (int i = 0; i < mSounds.GetCount();) {
    const uint32_t handle = mSounds[i];
    if (!sounds.IsPlaying(handle)) {
      // The next handle moves into this place and is looked at next.
      mSounds.RemoveAt(i);
      continue;
    }
    sounds.SetPosition(handle, mPosition);
    ++i;
  }
}

void ApplyShaderSetToEntity(eng::Entity* entity, const std::vector<std::shared_ptr<eng::Technique>>& techniques,
                            bool add) {
  auto* model = dynamic_cast<eng::ModelEntity*>(entity);
  if (model == nullptr) return;
  if (model->GetModel() == nullptr || techniques.empty()) {
    model->SetShaderSet(nullptr);
    return;
  }
  // The copy is changed, not the model's own set, which other entities of the same model may use.
  // The loop runs over the original, because the copy grows while techniques are added to it.
  const std::shared_ptr<eng::ShaderSet> own = eng::ShaderSet::FromModel(*model->GetModel());
  std::shared_ptr<eng::ShaderSet> set = own->Clone();
  for (int i = 0; i < own->GetCount(); ++i) {
    const int surface = own->GetAt(i).surface;
    for (std::size_t t = 0; t < techniques.size(); ++t) {
      // With two surface entries and three techniques, replacing makes two SetAt calls and four
      // Add calls; with `add` it makes six Add calls.
      if (!add && t == 0) {
        set->SetAt(i, surface, techniques[t]);
      } else {
        set->Add(surface, techniques[t], false);
      }
    }
  }
  model->SetShaderSet(std::move(set));
}

void EGenericObject::ApplyShaderSet(const std::vector<std::shared_ptr<eng::Technique>>& techniques, bool add) {
  if (mEntity != nullptr) ApplyShaderSetToEntity(mEntity, techniques, add);
  for (auto* node = mChildren.First(); node != nullptr; node = mChildren.Next(node)) {
    const EChildPart* part = node->mValue;
    // Hidden parts and emitters are passed over, so a part shown later does not get this shader
    // set until it is applied again.
    if (part != nullptr && part->entity != nullptr && part->visible && !part->emitter)
      ApplyShaderSetToEntity(part->entity, techniques, add);
  }
}
