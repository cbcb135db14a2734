// The manager singletons of the application shell derive from AppSingleton<T>: the base
// library's one-instance template (`Create`, `Get`, `Destroy`; what is left is deleted once at
// program exit).
#pragma once

#include "baselib/singleton.h"

template <class T>
using AppSingleton = BLSingleton<T>;
