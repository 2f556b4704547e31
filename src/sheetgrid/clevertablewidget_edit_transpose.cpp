// Transpose: rows and columns exchanged in place, with trimming around it.
#include <QDebug>
#include <QMessageBox>

#include <algorithm>
#include <vector>

#include "fitcore/limits.h"
#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/io/table.h"
#include "sheetgrid/memoryroom.h"

namespace {

namespace L = trelvo::limits;

// A cell holding an item, and the item once taken out of the grid.
struct Placed {
  int row;
  int col;
  QTableWidgetItem* item;
};

// The memory the transpose needs to give the grid the shape rows x cols,
// `held` items taken out meanwhile: their list, and the grid's places
// (reshape_bytes).
qint64 shape_need(const CleverTableWidget& grid, qint64 rows, qint64 cols, qint64 held) {
  return held * qint64(sizeof(Placed)) + trelvo::reshape_bytes(grid.rowCount(), grid.columnCount(), rows, cols);
}

// Whether the grid may take the shape rows x cols: within its limits, and
// with the memory the transpose needs left to the process.
bool shape_allowed(const CleverTableWidget& grid, qint64 rows, qint64 cols, qint64 held) {
  return L::fits_grid(rows, cols) && trelvo::memory_allows(shape_need(grid, rows, cols, held));
}

}  // namespace

void CleverTableWidget::transpose_table() {
  clear_empty_space();
  const int rows = rowCount();
  const int cols = columnCount();
  if (rows == 0 || cols == 0) {
    QMessageBox::warning(this, tr("警告"), tr("表格为空，无法进行转置操作"));
    return;
  }
  // The cells holding an item, counted, and the content: one past the last
  // row and column holding a cell that is not empty. The lines beyond it,
  // empty, count for nothing. The items are listed only once the memory
  // check below has let the command go ahead.
  // No cell lies past the filled extent.
  const int cell_rows = std::min(rows, filled_rows_);
  const int cell_cols = std::min(cols, filled_cols_);
  qint64 held = 0;
  qint64 content_rows = 0;
  qint64 content_cols = 0;
  for (int r = 0; r < cell_rows; ++r)
    for (int c = 0; c < cell_cols; ++c)
      if (const QTableWidgetItem* it = item(r, c)) {
        ++held;
        if (!trelvo::io::is_empty_cell_text(cellText(it))) {
          content_rows = std::max<qint64>(content_rows, r + 1);
          content_cols = std::max<qint64>(content_cols, c + 1);
        }
      }
  if (!L::fits_grid(content_cols, content_rows)) {
    qDebug().noquote() << QStringLiteral("Transpose refused: a %1 x %2 result exceeds the grid limits")
                              .arg(content_cols)
                              .arg(content_rows);
    QMessageBox::warning(this, tr("警告"), tr("表格过大，无法进行转置操作"));
    return;
  }
  // The shape afterwards: the square of the larger count, as the cells are
  // swapped pair by pair (a fixed grid's trim then leaves the transposed
  // grid; a self-extending grid stays square), else a self-extending grid's
  // lines grown to hold the result, else the result alone (a fixed grid's
  // lines beyond the content would go with the trim). Each only while it
  // fits the limits and the memory left, and holds no more places than the
  // grid and the result together: a tall table's square is never built.
  const qint64 n = std::max(rows, cols);
  // A grid without content keeps its rows through the trim, which tests no
  // row once every column has gone.
  const qint64 result_rows = content_cols > 0 ? content_cols : n;
  const qint64 result_cols = std::max<qint64>(content_rows, 1);
  const qint64 places = qint64(rows) * cols + result_rows * result_cols;
  const auto takes = [&](qint64 r, qint64 c) { return r * c <= places && shape_allowed(*this, r, c, held); };
  qint64 new_rows = result_rows;
  qint64 new_cols = result_cols;
  if (takes(n, n)) {
    new_rows = n;
    new_cols = n;
  } else if (infinite && takes(std::max<qint64>(rows, result_rows), std::max<qint64>(cols, result_cols))) {
    new_rows = std::max<qint64>(rows, result_rows);
    new_cols = std::max<qint64>(cols, result_cols);
  } else if (!shape_allowed(*this, new_rows, new_cols, held)) {
    // The result fits the limits (above): the memory is short.
    qDebug().noquote() << QStringLiteral("Transpose refused: no memory left for a %1 x %2 grid")
                              .arg(new_rows)
                              .arg(new_cols);
    QMessageBox::warning(this, tr("警告"), tr("表格过大，剩余内存不足，无法进行转置操作"));
    return;
  }

  std::vector<Placed> cells;
  cells.reserve(static_cast<std::size_t>(held));
  for (int r = 0; r < cell_rows; ++r)
    for (int c = 0; c < cell_cols; ++c)
      if (item(r, c)) cells.push_back({r, c, nullptr});

  BulkGuard bulk(*this);
  // The cells leave as objects (texts, formats, styles; formulas keep their
  // texts and results) and come back at (column, row).
  for (Placed& p : cells) {
    p.item = takeItem(p.row, p.col);
    std::swap(p.row, p.col);
  }
  // A fixed grid's header items change sides: column i's title becomes row
  // i's and the other way round.
  std::vector<QTableWidgetItem*> column_titles;
  std::vector<QTableWidgetItem*> row_titles;
  if (!infinite) {
    for (int i = 0; i < cols; ++i) column_titles.push_back(takeHorizontalHeaderItem(i));
    for (int i = 0; i < rows; ++i) row_titles.push_back(takeVerticalHeaderItem(i));
  }
  // Shrinking first, so that the grid never holds both shapes' lines.
  if (new_rows < rowCount()) setRowCount(static_cast<int>(new_rows));
  if (new_cols != columnCount()) _set_column_count(static_cast<int>(new_cols));
  if (new_rows > rowCount()) setRowCount(static_cast<int>(new_rows));
  // Only a cell without text can fall outside (beyond the content).
  for (const Placed& p : cells) {
    if (!p.item) continue;
    if (p.row < new_rows && p.col < new_cols)
      setItem(p.row, p.col, p.item);
    else
      delete p.item;
  }
  if (infinite) {
    renumber_header();
  } else {
    for (int i = 0; i < cols; ++i) {
      if (i < new_rows)
        setVerticalHeaderItem(i, column_titles[static_cast<std::size_t>(i)]);
      else
        delete column_titles[static_cast<std::size_t>(i)];
    }
    for (int i = 0; i < rows; ++i) {
      if (i < new_cols)
        setHorizontalHeaderItem(i, row_titles[static_cast<std::size_t>(i)]);
      else
        delete row_titles[static_cast<std::size_t>(i)];
    }
  }
  trim_empty_space();
}
