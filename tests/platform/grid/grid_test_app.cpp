/*
 * Registers the grid tests' global environment with GoogleTest during static initialization.
 */
#include "grid_test_app.h"

namespace {
[[maybe_unused]] ::testing::Environment* const theGridTestApp =
    ::testing::AddGlobalTestEnvironment(new GridTestApp);
} // namespace
