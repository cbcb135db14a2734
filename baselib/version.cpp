#include "baselib/version.h"
