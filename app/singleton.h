// The manager singletons of the application shell. Each class T that derives from
// AppSingleton<T> has one global instance: `Create` makes it when it is absent (a failed
// allocation leaves it absent), `Get` returns it or null, and `Destroy` deletes it. What is still
// alive at program exit is deleted then, exactly once.
#pragma once

#include <new>

template <class T>
class AppSingleton {
 public:
  static T* Get() { return sInstance; }

  static T* Create() {
    static Guard guard;  // deletes a remaining instance at program exit
    if (!sInstance) sInstance = new (std::nothrow) T();
    return sInstance;
  }

  static void Destroy() {
    T* instance = sInstance;
    sInstance = nullptr;
    delete instance;
  }

 protected:
  AppSingleton() = default;
  ~AppSingleton() = default;

 private:
  struct Guard {
    ~Guard() { Destroy(); }
  };
  static inline T* sInstance = nullptr;
};
