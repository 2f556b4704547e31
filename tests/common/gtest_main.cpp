// The main() of every GoogleTest executable: GoogleTest's own (its flags, and
// the GTEST_TOTAL_SHARDS / GTEST_SHARD_INDEX sharding ctest sets), with the
// tests' free-memory figure set first.
#include <gtest/gtest.h>

#include "common/memoryfigure.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  trelvo::test::use_plentiful_memory();
  return RUN_ALL_TESTS();
}
