// Moving the selected block by one cell: it trades places with the
// neighbouring line, which comes to rest on the far side of the block.
#include <QDebug>
#include <QMessageBox>

#include "fitcore/limits.h"
#include "sheetgrid/clevertablewidget.h"

namespace {

enum class Direction { Up, Down, Left, Right };

// Takes the item out of its place and hands it to the caller. A place with no item yields a new
// empty CleverTableWidgetItem, so each swap has two items to put back, and both swapped places
// hold an item afterwards.
QTableWidgetItem* take_or_empty(QTableWidget& grid, int row, int col) {
  QTableWidgetItem* it = grid.takeItem(row, col);
  if (it) return it;
  auto* empty = new CleverTableWidgetItem();
  empty->setText(QString());
  return empty;
}

// Moves the block by exchanging each of its cells with the neighbour in the direction of the move,
// starting at the block's leading edge. For example, rows 2..3 moving Up: swap(2,c) puts row 1's
// item at row 2 and row 2's at row 1. Then swap(3,c) carries that item on to row 3 and row 3's to
// row 2. The neighbouring line ends on the far side.
void move_block(CleverTableWidget& grid, Direction dir) {
  if (!grid.editable) return;
  const QList<QTableWidgetSelectionRange> ranges = grid.selectedRanges();
  // Only a single range moves; no selection or several ranges leave the grid as it is.
  if (ranges.size() != 1) return;
  const QTableWidgetSelectionRange r = ranges.first();
  if (dir == Direction::Up && r.topRow() == 0) {
    QMessageBox::warning(&grid, CleverTableWidget::tr("警告"),
                         CleverTableWidget::tr("已到达顶部，无法向上移动"));
    return;
  }
  if (dir == Direction::Left && r.leftColumn() == 0) {
    QMessageBox::warning(&grid, CleverTableWidget::tr("警告"),
                         CleverTableWidget::tr("已到达最左侧，无法向左移动"));
    return;
  }

  // A block on the last line takes one more line, past it: trailing empty
  // lines beyond the block go where the limits need it; a grid that cannot
  // take the line at all keeps the block where it is.
  const bool grows_down = dir == Direction::Down && r.bottomRow() == grid.rowCount() - 1;
  const bool grows_right = dir == Direction::Right && r.rightColumn() == grid.columnCount() - 1;
  // The shape the grid must keep, up to one past the block's last line. For example, a block
  // ending at row 9 of a 10-row grid that moves Down gives room_rows 11.
  const qint64 room_rows = r.bottomRow() + 1 + (grows_down ? 1 : 0);
  const qint64 room_cols = r.rightColumn() + 1 + (grows_right ? 1 : 0);
  // The limits are checked before BulkGuard and any change, so a refused move leaves the grid
  // untouched.
  if (grows_down || grows_right) {
    const auto [rows, cols] = grid.grown_size(room_rows, room_cols, CleverTableWidget::Beyond::Kept);
    if (!trelvo::limits::fits_grid(rows, cols)) {
      qDebug().noquote() << QStringLiteral("Move refused: a %1 x %2 grid would exceed the grid limits").arg(rows).arg(cols);
      QMessageBox::warning(&grid, CleverTableWidget::tr("警告"),
                           grows_down ? CleverTableWidget::tr("表格已达到大小上限，无法向下移动")
                                      : CleverTableWidget::tr("表格已达到大小上限，无法向右移动"));
      return;
    }
  }

  CleverTableWidget::BulkGuard bulk(grid);
  // These are the same arguments grown_size was checked with above, so the room made here matches
  // the shape that passed fits_grid.
  if (grows_down || grows_right) grid.make_room_for(room_rows, room_cols, CleverTableWidget::Beyond::Kept);
  if (grows_down) grid.insertRow(grid.rowCount());
  if (grows_right) grid._change_columns(grid.columnCount(), 1);

  const int top = r.topRow(), bottom = r.bottomRow(), left = r.leftColumn(), right = r.rightColumn();
  // Exactly one of dr and dc is nonzero, and it is ±1, which selects the neighbouring place in
  // swap.
  const int dr = dir == Direction::Up ? -1 : dir == Direction::Down ? 1 : 0;
  const int dc = dir == Direction::Left ? -1 : dir == Direction::Right ? 1 : 0;
  auto swap = [&](int row, int col) {
    QTableWidgetItem* a = take_or_empty(grid, row, col);
    QTableWidgetItem* b = take_or_empty(grid, row + dr, col + dc);
    grid.setItem(row + dr, col + dc, a);
    grid.setItem(row, col, b);
  };
  switch (dir) {
    case Direction::Up:
      for (int col = left; col <= right; ++col)
        for (int row = top; row <= bottom; ++row) swap(row, col);
      break;
    // Going from the bottom row up carries the row below the block upward through it. Going the
    // other way would push one block row down repeatedly.
    case Direction::Down:
      for (int col = left; col <= right; ++col)
        for (int row = bottom; row >= top; --row) swap(row, col);
      break;
    case Direction::Left:
      for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col) swap(row, col);
      break;
    case Direction::Right:
      for (int row = top; row <= bottom; ++row)
        for (int col = right; col >= left; --col) swap(row, col);
      break;
  }
  grid.clearSelection();
  // The selection follows the block, so a repeated move acts on the same cells.
  grid.setRangeSelected(QTableWidgetSelectionRange(top + dr, left + dc, bottom + dr, right + dc),
                        true);
  grid._max_content_pos();
}

}  // namespace

void CleverTableWidget::move_up() { move_block(*this, Direction::Up); }
void CleverTableWidget::move_down() { move_block(*this, Direction::Down); }
void CleverTableWidget::move_left() { move_block(*this, Direction::Left); }
void CleverTableWidget::move_right() { move_block(*this, Direction::Right); }
