// Shader sets: which techniques draw which surfaces (materials) of a model. A model's own set
// assigns each surface the renderer's default (a null technique); an entity may carry its own
// set, built from a copy of the model's, in its place.
#pragma once

#include <memory>
#include <vector>

namespace eng {

class Model;
class Technique;

class ShaderSet {
 public:
  struct Assignment {
    int surface = -1;
    std::shared_ptr<Technique> technique;  // null: the renderer's default for the surface
  };

  // One assignment per material of the model, each with the default technique.
  static std::shared_ptr<ShaderSet> FromModel(const Model& model);

  int GetCount() const { return static_cast<int>(mAssignments.size()); }
  const Assignment& GetAt(int index) const { return mAssignments[static_cast<std::size_t>(index)]; }
  // Replaces assignment `index` (nothing for an index the set does not have).
  void SetAt(int index, int surface, std::shared_ptr<Technique> technique);
  // Adds an assignment for the surface; with `unique` set, not when the surface already has
  // that technique.
  void Add(int surface, std::shared_ptr<Technique> technique, bool unique);
  std::shared_ptr<ShaderSet> Clone() const { return std::make_shared<ShaderSet>(*this); }
  // The techniques assigned to a surface, in order.
  std::vector<const Technique*> GetTechniques(int surface) const;

 private:
  std::vector<Assignment> mAssignments;
};

}  // namespace eng
