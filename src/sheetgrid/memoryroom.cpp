/*
 * Estimates how much more memory the process may take and whether a planned growth or save fits in
 * it. system_memory_room combines the address-space limit less VmSize with MemAvailable.
 * memory_room reads that figure unless a source was installed in a function-local static.
 * memory_allows compares an estimate plus the reserve against memory_room, and reshape_bytes and
 * save_bytes produce those estimates.
 */
#include "sheetgrid/memoryroom.h"

#include "fitcore/limits.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace trelvo {

namespace {

// The value in kB of the line "key: value kB" of a /proc file, times 1024; -1
// when the file or the line is missing.
qint64 proc_kib(const char* file, const char* key) {
  std::FILE* f = std::fopen(file, "re");
  if (!f) return -1;
  char line[256];
  qint64 bytes = -1;
  const std::size_t n = std::strlen(key);
  while (std::fgets(line, sizeof line, f)) {
    // Requiring ':' right after the key means only that exact key matches, not a longer key that
    // starts the same way.
    if (std::strncmp(line, key, n) == 0 && line[n] == ':') {
      long long kib = 0;
      if (std::sscanf(line + n + 1, "%lld", &kib) == 1) bytes = static_cast<qint64>(kib) * 1024;
      // Only the first matching line counts; if its value does not parse, the result stays -1.
      break;
    }
  }
  std::fclose(f);
  return bytes;
}

std::function<qint64()>& room_source() {
  static std::function<qint64()> source;
  return source;
}

}  // namespace

qint64 system_memory_room() {
  qint64 room = -1;
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    const qint64 used = proc_kib("/proc/self/status", "VmSize");
    // A missing VmSize counts as 0 used, and the room is clamped at 0. Example: a limit of 8 GiB
    // with 3 GiB used gives 5 GiB.
    room = std::max<qint64>(0, static_cast<qint64>(limit.rlim_cur) - std::max<qint64>(used, 0));
  }
  const qint64 available = proc_kib("/proc/meminfo", "MemAvailable");
  // Either figure alone is used as it stands; when both are known, the smaller one wins.
  if (available >= 0) room = room < 0 ? available : std::min(room, available);
  return room;
}

qint64 memory_room() {
  const std::function<qint64()>& source = room_source();
  return source ? source() : system_memory_room();
}

bool memory_allows(qint64 need, qint64* room) {
  const qint64 left = memory_room();
  if (room) *room = left;
  // An unknown room (-1) allows any need.
  return left < 0 || need + limits::kLoadMemoryReserve <= left;
}

qint64 reshape_bytes(qint64 rows_now, qint64 cols_now, qint64 rows, qint64 cols) {
  // Example: 100x5 to 200x5 costs 1000 places; 200x5 to 100x5 costs nothing.
  const bool rebuilt = rows > rows_now || cols != cols_now;
  return rebuilt ? rows * cols * limits::kLoadPlaceBytes : 0;
}

namespace {

qint64 cost(const limits::SaveBytes& bytes, qint64 places, qint64 cells, qint64 units) {
  return places * bytes.per_place + cells * bytes.per_cell + units * bytes.per_unit;
}

}  // namespace

qint64 save_bytes(SaveFormat format, qint64 places, qint64 cells, qint64 units) {
  namespace L = limits;
  qint64 work = 0;
  switch (format) {
    case SaveFormat::Csv: work = cost(L::kSaveCsvBytes, places, cells, units); break;
    case SaveFormat::Xls: work = cost(L::kSaveXlsBytes, places, cells, units); break;
    case SaveFormat::Xlsx:
      // The workbook check runs after the writer, so only the larger of the two costs is counted.
      work = std::max(cost(L::kSaveXlsxWriterBytes, places, cells, units), cost(L::kSaveXlsxCheckBytes, places, cells, units));
      break;
  }
  return places * L::kSavePlaceBytes + work;
}

void set_memory_room_source(std::function<qint64()> source) { room_source() = std::move(source); }

}  // namespace trelvo
