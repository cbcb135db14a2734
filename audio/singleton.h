// The audio singletons (mixer, manager, listener environment, sound registry, game sound front
// end). Each class T deriving from ASingleton<T> has at most one instance: `Create` makes it
// when it is absent, `Get` answers it or null, `Destroy` deletes it. An instance still alive at
// program exit is deleted then, exactly once.
#pragma once

#include <new>

template <class T>
class ASingleton {
 public:
  static T* Get() { return sInstance; }

  static T* Create() {
    static Guard guard;  // deletes a remaining instance at program exit
    if (sInstance == nullptr) sInstance = new (std::nothrow) T();
    return sInstance;
  }

  static void Destroy() {
    T* instance = sInstance;
    sInstance = nullptr;
    delete instance;
  }

 protected:
  ASingleton() = default;
  ~ASingleton() = default;

 private:
  struct Guard {
    ~Guard() { Destroy(); }
  };
  static inline T* sInstance = nullptr;
};
