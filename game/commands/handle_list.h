// Handle lists: owning arrays of handles of one type. Each slot holds a handle the list made and
// destroys; a handle whose object has left the scene stays in the list and answers as invalid.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

template <class T>
class HandleList {
 public:
  HandleList() = default;
  HandleList(const HandleList& other) { CopyFrom(other); }
  HandleList& operator=(const HandleList& other) {
    if (this != &other) {
      Clear();
      CopyFrom(other);
    }
    return *this;
  }
  ~HandleList() = default;

  // Destroys every handle; the list is empty afterwards.
  void Clear() { mSlots.clear(); }
  // Drops the handles and leaves n empty slots for Set.
  void SetSize(int32_t n) {
    mSlots.clear();
    mSlots.resize(n > 0 ? static_cast<size_t>(n) : 0);
  }
  int32_t GetLength() const { return static_cast<int32_t>(mSlots.size()); }
  // The handle in the slot; null outside 0 to length - 1.
  T* Get(int32_t index) const {
    return index >= 0 && index < GetLength() ? mSlots[static_cast<size_t>(index)].get() : nullptr;
  }
  // The list takes the handle; an index outside the slots changes nothing (the handle is
  // destroyed).
  void Set(int32_t index, T* handle) {
    std::unique_ptr<T> owned(handle);
    if (index >= 0 && index < GetLength()) mSlots[static_cast<size_t>(index)] = std::move(owned);
  }
  // Appends a copy of the handle.
  void Add(const T& handle) { mSlots.push_back(std::make_unique<T>(handle)); }

 private:
  void CopyFrom(const HandleList& other) {
    mSlots.reserve(other.mSlots.size());
    for (const auto& slot : other.mSlots) mSlots.push_back(slot != nullptr ? std::make_unique<T>(*slot) : nullptr);
  }

  std::vector<std::unique_ptr<T>> mSlots;
};

class GenericObject;
using GenericObjectList = HandleList<GenericObject>;
