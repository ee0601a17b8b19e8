#pragma once

// The widget tests share the one QApplication of tests/common.

#include "common/QtTestApp.h"
