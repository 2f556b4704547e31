#pragma once
// The free-memory figure the grid's load check reads in the tests. The shared
// test mains give every test a figure no test table comes near, so that no
// verdict depends on what else the machine is doing; a test about the check
// itself sets the figure it is about with MemoryFigure for its own span.
// Executables without the grid library (TRELVO_TEST_GRID unset) have no check
// to feed.
#include <cstdint>

#if TRELVO_TEST_GRID
#include "sheetgrid/memoryroom.h"
#endif

namespace trelvo::test {

// Far beyond any table a test loads (2^60 bytes), yet far from overflowing
// the check's sums.
inline constexpr std::int64_t kPlentifulMemory = std::int64_t{1} << 60;

// Called once by the shared test mains, before any test.
inline void use_plentiful_memory() {
#if TRELVO_TEST_GRID
  trelvo::set_memory_room_source([] { return qint64{kPlentifulMemory}; });
#endif
}

#if TRELVO_TEST_GRID
// The check reads `bytes` while this lives, then the plentiful figure again.
class MemoryFigure {
 public:
  explicit MemoryFigure(qint64 bytes) {
    trelvo::set_memory_room_source([bytes] { return bytes; });
  }
  ~MemoryFigure() { use_plentiful_memory(); }
  MemoryFigure(const MemoryFigure&) = delete;
  MemoryFigure& operator=(const MemoryFigure&) = delete;
};
#endif

}  // namespace trelvo::test
