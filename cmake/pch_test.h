// Precompiled header of the test executables: the shared one and the test
// framework (never project headers).
#pragma once
#include "pch.h"
#ifdef __cplusplus
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#endif
