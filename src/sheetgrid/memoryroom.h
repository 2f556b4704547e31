#pragma once
// How much more memory the process can take: Qt does not survive a failed
// allocation while a table grows, so a large growth is checked beforehand.
#include <QtGlobal>

#include <functional>

#include "fitcore/export.h"

namespace trelvo {

// Bytes the process may still allocate, as the system reports them: the
// smaller of the room below its address-space limit (RLIMIT_AS less the VmSize
// of /proc/self/status) and the system's available memory (MemAvailable of
// /proc/meminfo). -1 when neither is known (no limit and no /proc).
TRELVO_EXPORT qint64 system_memory_room();

// The figure every memory check reads: system_memory_room(), unless a source
// was set with set_memory_room_source.
qint64 memory_room();

// Whether the grid may grow by an estimated `need` bytes: the estimate plus
// the reserve that must stay free fits memory_room() (or the room is not
// known). `room`, when given, receives the figure read.
bool memory_allows(qint64 need, qint64* room = nullptr);

// The memory a grid of rows_now x cols_now needs, as estimated, to take the
// shape rows x cols: nothing while its rows do not grow and its columns stay;
// otherwise every place of the new shape (Qt then builds its list of places
// afresh, and on a tall grid lays out every row again). Every check before
// the grid changes shape (a load, transpose, a shift that grows the grid)
// counts the places so.
qint64 reshape_bytes(qint64 rows_now, qint64 cols_now, qint64 rows, qint64 cols);

// The table file formats a save writes.
enum class SaveFormat { Csv, Xlsx, Xls };

// The memory a save in `format` needs, as estimated, to write a content
// rectangle of `places` places whose filled cells are `cells`, holding
// `units` UTF-16 units of text (as cellText gives them): the rectangle's
// texts handed to the writer and the format's own work (for a workbook, the
// larger of its writing and of the check that loads it back, which runs
// after it). Every save asks it before it starts (memory_allows).
qint64 save_bytes(SaveFormat format, qint64 places, qint64 cells, qint64 units);

// Replaces the system's figure behind memory_room() with `source` (an empty
// function puts the system's back). The program never calls it: it is the
// tests' one way to give the check the figure they are about, or one that
// refuses none of their tables. Not thread-safe; set it before any load.
TRELVO_EXPORT void set_memory_room_source(std::function<qint64()> source);

}  // namespace trelvo
