/*
 * Keeps an ordered list of surface and technique pairs in which one surface may appear several
 * times; GetTechniques picks out its entries in order.
 */
#include "engine/render/shader_set.h"

#include "engine/render/model.h"

namespace eng {

std::shared_ptr<ShaderSet> ShaderSet::FromModel(const Model& model) {
  auto set = std::make_shared<ShaderSet>();
  // Three materials give surfaces 0, 1 and 2, each with a null technique.
  for (std::size_t i = 0; i < model.GetMaterials().size(); ++i) set->mAssignments.push_back({static_cast<int>(i), nullptr});
  return set;
}

void ShaderSet::SetAt(int index, int surface, std::shared_ptr<Technique> technique) {
  if (index < 0 || index >= GetCount()) return;
  mAssignments[static_cast<std::size_t>(index)] = {surface, std::move(technique)};
}

void ShaderSet::Add(int surface, std::shared_ptr<Technique> technique, bool unique) {
  if (unique)
    for (const Assignment& a : mAssignments)
      if (a.surface == surface && a.technique == technique) return;
  mAssignments.push_back({surface, std::move(technique)});
}

// The raw pointers are borrowed from the set, and null entries are kept, so callers must test for
// them.
std::vector<const Technique*> ShaderSet::GetTechniques(int surface) const {
  std::vector<const Technique*> out;
  for (const Assignment& a : mAssignments)
    if (a.surface == surface) out.push_back(a.technique.get());
  return out;
}

}  // namespace eng
