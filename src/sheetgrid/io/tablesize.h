#pragma once
// The largest table a reader builds (limits.h), checked as it grows.
#include <QString>
#include <QtGlobal>

#include <unordered_map>
#include <vector>

#include "sheetgrid/io/table.h"

namespace trelvo::io {

// Throws IoError when a table of `rows` rows and `cols` columns exceeds the
// grid's row, column or cell limit.
void check_table_extent(qint64 rows, qint64 cols);

// Throws IoError when `filled` non-empty cells are more than one load may
// place (limits::kMaxFilledCells).
void check_filled_cells(qint64 filled);

// Throws IoError when the non-empty cell texts of one table hold more than
// limits::kMaxTextUnits UTF-16 units together.
void check_load_text(qint64 units);

// Collects a reader's values, in any order, into a Table, and decides the
// table's extent for every format: its height is one past the last row that
// holds a value and its width one past the last column that holds one (an
// empty text is a value; a place without one, such as a formatted empty
// cell, widens or lengthens nothing). Each value counts as it arrives: a
// place past the grid's row, column or cell limit, more non-empty values
// than one load may place, more text than one load may hold, or more places
// than the grid has (limits::kMaxCells) throw IoError at once. The builder
// keeps one entry for each place that was given a value: a later value
// there takes its place and its count over, and an erasure only marks it,
// so an erasure of a place that holds no value costs nothing. A value or an
// erasure past the last place held, while every value so far came in order
// (as every reader gives them), costs constant time; any other looks its
// place up.
class TableBuilder {
 public:
  // kSkipPastLast: the builder as the readers use it. kAlways: every value
  // and erasure looks its place up, for comparing the two; the tables,
  // counts and errors are the same.
  enum class Lookup { kSkipPastLast, kAlways };
  explicit TableBuilder(Lookup lookup = Lookup::kSkipPastLast) : lookup_(lookup) {}

  // The value `text` at (row, col) (0-based), replacing any earlier one there.
  void put(qint64 row, qint64 col, QString text);
  // No value at (row, col): an earlier one there is dropped.
  void erase(qint64 row, qint64 col);
  // The non-empty values the table holds so far.
  qint64 filled() const { return filled_; }
  // The UTF-16 units of their texts.
  qint64 text_units() const { return units_; }
  // The table of the values put, in row-major order, one per place (the
  // last one put there), as high and as wide as its values reach. The
  // builder is left empty.
  Table finish();

 private:
  void count(const Cell& cell, int sign);
  // The entry of (row, col), or -1.
  qint64 find(int row, int col) const;
  Lookup lookup_;
  std::vector<Cell> cells_;  // an erased place is kept as a cell of column -1 - col
  bool ordered_ = true;      // every cell lies after the one before it
  // Once a value has come out of order: the entry of each place, by
  // row * kMaxCols + col.
  std::unordered_map<qint64, std::size_t> index_;
  qint64 filled_ = 0;
  qint64 units_ = 0;
  qint64 rows_ = 0;  // one past the last row and column of any value put
  qint64 cols_ = 0;
};

}  // namespace trelvo::io
