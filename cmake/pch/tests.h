// The precompiled headers of a test target: those of common.h and, for a
// widgets target, GoogleTest.
#pragma once

#include "common.h"

#ifdef QT_WIDGETS_LIB
#include <gtest/gtest.h>
#endif
