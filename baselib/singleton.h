// One global instance per class: each class T that derives from BLSingleton<T> has at most one
// instance. `Create` makes it when it is absent (a failed allocation leaves it absent), `Get`
// answers it or null, and `Destroy` deletes it. An instance still alive at program exit is
// deleted then, exactly once. A class whose constructor is private befriends BLSingleton<T>; a
// class with accessors of its own names derives privately and forwards to them.
#pragma once

#include <new>

template <class T>
class BLSingleton {
 public:
  static T* Get() { return sInstance; }

  static T* Create() {
    static Guard guard;  // deletes a remaining instance at program exit
    if (sInstance == nullptr) sInstance = new (std::nothrow) T();
    return sInstance;
  }

  // The instance, made first when absent; a failed allocation throws std::bad_alloc. For
  // registries that must exist whenever they are asked for.
  static T* Obtain() {
    if (sInstance == nullptr) {
      static Guard guard;  // deletes a remaining instance at program exit
      sInstance = new T();
    }
    return sInstance;
  }

  static void Destroy() {
    T* instance = sInstance;
    sInstance = nullptr;
    delete instance;
  }

 protected:
  BLSingleton() = default;
  ~BLSingleton() = default;

 private:
  struct Guard {
    ~Guard() { Destroy(); }
  };
  static inline T* sInstance = nullptr;
};
