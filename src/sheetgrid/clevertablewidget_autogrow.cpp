// Self-extending grid: fills its visible area, grows at the scroll end and
// sheds trailing empty, unprotected lines.
#include <QDebug>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <limits>

#include "fitcore/limits.h"
#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/debuglines.h"
#include "sheetgrid/slotguard.h"

void CleverTableWidget::enable_infinite() {
  infinite = true;
  const auto h = connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    trelvo::guard_slot("_handle_horizontal_scroll", [&] { _handle_horizontal_scroll(value); });
  });
  const auto v = connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    trelvo::guard_slot("_handle_vertical_scroll", [&] { _handle_vertical_scroll(value); });
  });
  scroll_connections_.emplace_back(h, v);
  _fill_visible_area();
}

void CleverTableWidget::disable_infinite() {
  infinite = false;
  if (!scroll_connections_.empty()) {
    disconnect(scroll_connections_.back().first);
    disconnect(scroll_connections_.back().second);
    scroll_connections_.pop_back();
  }
  clear_empty_space();
}

// Inside a bulk a scroll bar moves with the grid's passing shape (a range
// that shrinks as columns go while rows are still to come), not with the
// user: the lines are fitted once, as the bulk ends.
bool CleverTableWidget::scroll_waits_for_bulk() {
  if (bulk_depth_ <= 0) return false;
  fill_pending_ = true;
  return true;
}

void CleverTableWidget::_handle_horizontal_scroll(int value) {
  if (scroll_waits_for_bulk()) return;
  if (value == horizontalScrollBar()->maximum())
    _add_columns_at_end();
  else
    _remove_columns_at_end();
  renumber_header_col();
}

void CleverTableWidget::_handle_vertical_scroll(int value) {
  if (scroll_waits_for_bulk()) return;
  if (value == verticalScrollBar()->maximum())
    _add_rows_at_end();
  else
    _remove_rows_at_end();
  renumber_header_row();
}

void CleverTableWidget::_add_columns_at_end() { add_columns_at_end(1); }

void CleverTableWidget::add_columns_at_end(int count) {
  const int n = columnCount();
  const qint64 rows = std::max(rowCount(), 1);
  const qint64 room = std::min<qint64>(trelvo::limits::kMaxCols, trelvo::limits::kMaxCells / rows) - n;
  count = static_cast<int>(std::min<qint64>(count, room));
  if (count <= 0) return;
  _change_columns(n, count);
  if (!trelvo::DebugLines::enabled()) return;
  trelvo::DebugLines lines;
  for (int c = n; c < n + count; ++c)
    lines.add(QLatin1StringView("Added new column "), c, QLatin1StringView(" at end"));
}

void CleverTableWidget::_add_rows_at_end() {
  const int n = rowCount();
  if (!trelvo::limits::fits_grid(static_cast<qint64>(n) + 1, columnCount())) return;
  setRowCount(n + 1);
  if (trelvo::DebugLines::enabled()) qDebug().noquote() << QStringLiteral("Added new row %1 at end").arg(n);
}

std::pair<qint64, qint64> CleverTableWidget::grown_size(qint64 rows, qint64 cols, Beyond beyond, qint64 more_rows,
                                                        qint64 more_cols) const {
  namespace L = trelvo::limits;
  const bool cleared = beyond == Beyond::Cleared;
  qint64 r = std::max<qint64>(rowCount(), rows);
  qint64 c = std::max<qint64>(columnCount(), cols);
  // Columns go only where they are what passes a limit (too many of them,
  // or too many cells), rows for any limit.
  const auto columns_pass = [&] { return c + more_cols > L::kMaxCols || (r + more_rows) * (c + more_cols) > L::kMaxCells; };
  while (c > cols && columns_pass() && (cleared || col_is_empty(static_cast<int>(c) - 1))) --c;
  while (r > rows && !L::fits_grid(r + more_rows, c + more_cols) && (cleared || row_is_empty(static_cast<int>(r) - 1)))
    --r;
  return {r + more_rows, c + more_cols};
}

void CleverTableWidget::make_room_for(qint64 rows, qint64 cols, Beyond beyond, qint64 more_rows, qint64 more_cols) {
  const auto [r, c] = grown_size(rows, cols, beyond, more_rows, more_cols);
  if (!trelvo::limits::fits_grid(r, c)) return;
  if (c - more_cols < columnCount()) _set_column_count(static_cast<int>(c - more_cols));
  if (r - more_rows < rowCount()) setRowCount(static_cast<int>(r - more_rows));
}

int CleverTableWidget::kept_lines(Qt::Orientation orientation) const {
  const bool columns = orientation == Qt::Horizontal;
  const int count = columns ? columnCount() : rowCount();
  int kept = 0;
  const auto keep = [&](int index) {
    if (index < count) kept = std::max(kept, index + 1);
  };
  if (const auto& whole = columns ? whole_cols : whole_rows)
    for (const int index : *whole) keep(index);
  for (const int index : columns ? selected_corner_cols : selected_corner_rows) keep(index);
  for (const QModelIndex& cell : {currentIndex(), QModelIndex(anchor_)})
    if (cell.isValid() && cell.model() == model()) keep(columns ? cell.column() : cell.row());
  return kept;
}

int CleverTableWidget::first_line_to_go(Qt::Orientation orientation, int most, std::optional<int> edge) const {
  const bool columns = orientation == Qt::Horizontal;
  const int count = columns ? columnCount() : rowCount();
  const int floor = std::max({0, kept_lines(orientation), most < count ? count - most : 0});
  const auto starts_beyond = [&](int index) {
    return !edge || (columns ? columnViewportPosition(index) : rowViewportPosition(index)) > *edge;
  };
  int first = count;
  while (first > floor && starts_beyond(first - 1) && (columns ? col_is_empty(first - 1) : row_is_empty(first - 1)))
    --first;
  return first;
}

void CleverTableWidget::shed_lines(Qt::Orientation orientation, int most, std::optional<int> edge) {
  const bool columns = orientation == Qt::Horizontal;
  if (hold_depth_ > 0) {
    // Qt still holds an index into the grid: the lines go once it is done.
    if (edge)
      deferred_.refit = true;
    else
      ++(columns ? deferred_.column_steps : deferred_.row_steps);
    if (!deferred_.queued) {
      deferred_.queued = true;
      QTimer::singleShot(0, this, [this] {
        trelvo::guard_slot("run_deferred_shedding", [this] { run_deferred_shedding(); });
      });
    }
    return;
  }
  const int count = columns ? columnCount() : rowCount();
  const int first = first_line_to_go(orientation, most, edge);
  if (first >= count) return;
  // One change for all of them: line by line, each removal would move the
  // header's sections and the model's items once more (quadratic on a tall
  // grid).
  if (columns)
    _change_columns(first, first - count);
  else if (first == count - 1)
    removeRow(first);
  else
    setRowCount(first);
  if (!trelvo::DebugLines::enabled()) return;
  const QLatin1StringView prefix =
      columns ? QLatin1StringView("Removed empty column ") : QLatin1StringView("Removed empty row ");
  trelvo::DebugLines lines;
  for (int index = count - 1; index >= first; --index) lines.add(prefix, index, QLatin1StringView(" at end"));
}

void CleverTableWidget::run_deferred_shedding() {
  deferred_.queued = false;
  if (hold_depth_ > 0 || !infinite) {
    // Still inside a holding handler (a nested event loop), or switched off.
    if (infinite && (deferred_.column_steps || deferred_.row_steps || deferred_.refit)) {
      deferred_.queued = true;
      QTimer::singleShot(50, this, [this] {
        trelvo::guard_slot("run_deferred_shedding", [this] { run_deferred_shedding(); });
      });
    } else {
      deferred_ = {};
    }
    return;
  }
  const Deferred d = deferred_;
  deferred_ = {};
  if (bulk_depth_ > 0) {
    // A bulk is running (from an event loop inside it): its end refits.
    fill_pending_ = true;
    return;
  }
  if (d.column_steps > 0) {
    shed_lines(Qt::Horizontal, d.column_steps, std::nullopt);
    renumber_header_col();
  }
  if (d.row_steps > 0) {
    shed_lines(Qt::Vertical, d.row_steps, std::nullopt);
    renumber_header_row();
  }
  if (d.refit) _fill_visible_area();
}

void CleverTableWidget::_remove_columns_at_end() { shed_lines(Qt::Horizontal, 1, std::nullopt); }

void CleverTableWidget::_remove_rows_at_end() { shed_lines(Qt::Vertical, 1, std::nullopt); }

void CleverTableWidget::keyPressEvent(QKeyEvent* event) {
  const QScopedValueRollback holding(hold_depth_, hold_depth_ + 1);
  // Qt's views move only the current cell on Ctrl with a move key, and
  // extend a selection on Shift from a pixel position that a long jump
  // leaves behind. A sheet moves the selection with the cell (Shift: from
  // the anchor to it), so that the selection, and what names it, follow.
  const std::optional<CursorAction> action = [key = event->key()]() -> std::optional<CursorAction> {
    switch (key) {
      case Qt::Key_Up: return MoveUp;
      case Qt::Key_Down: return MoveDown;
      case Qt::Key_Left: return MoveLeft;
      case Qt::Key_Right: return MoveRight;
      case Qt::Key_Home: return MoveHome;
      case Qt::Key_End: return MoveEnd;
      case Qt::Key_PageUp: return MovePageUp;
      case Qt::Key_PageDown: return MovePageDown;
      default: return std::nullopt;
    }
  }();
  const Qt::KeyboardModifiers modifiers =
      event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
  if (action && selectionMode() == QAbstractItemView::ExtendedSelection && state() != EditingState &&
      (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))) {
    const QModelIndex target = moveCursor(*action, event->modifiers());
    if (target.isValid()) {
      // Positions, not indexes: a column change on the way (the scroll to
      // the cell may add a column) may renew every index.
      const int row = target.row();
      const int column = target.column();
      const bool extend = modifiers & Qt::ShiftModifier;
      if (!extend || !anchor_.isValid()) anchor_ = QPersistentModelIndex(extend ? currentIndex() : target);
      selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
      const QModelIndex from = anchor_.isValid() ? QModelIndex(anchor_) : model()->index(row, column);
      if (row < rowCount() && column < columnCount() && from.isValid()) {
        const QModelIndex top_left = model()->index(std::min(from.row(), row), std::min(from.column(), column));
        const QModelIndex bottom_right = model()->index(std::max(from.row(), row), std::max(from.column(), column));
        selectionModel()->select(QItemSelection(top_left, bottom_right), QItemSelectionModel::ClearAndSelect);
      }
    }
    event->accept();
    return;
  }
  QTableWidget::keyPressEvent(event);
}

void CleverTableWidget::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  const QScopedValueRollback holding(hold_depth_, hold_depth_ + 1);
  QTableWidget::currentChanged(current, previous);
}

void CleverTableWidget::scrollTo(const QModelIndex& index, ScrollHint hint) {
  const QScopedValueRollback holding(hold_depth_, hold_depth_ + 1);
  QTableWidget::scrollTo(index, hint);
}

QItemSelectionModel::SelectionFlags CleverTableWidget::selectionCommand(const QModelIndex& index,
                                                                        const QEvent* event) const {
  const QItemSelectionModel::SelectionFlags command = QTableWidget::selectionCommand(index, event);
  // A key or a press that extends the selection extends it from the anchor
  // (the current cell when there is none yet); any other makes its own cell
  // the anchor.
  if (event && (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress)) {
    if (!(command & QItemSelectionModel::Current))
      anchor_ = index;
    else if (!anchor_.isValid())
      anchor_ = currentIndex();
  }
  return command;
}

void CleverTableWidget::_fill_visible_area() {
  const int w = viewport()->width();
  const int h = viewport()->height();
  int lastRow = rowCount() - 1;
  int lastCol = columnCount() - 1;
  int right = columnViewportPosition(lastCol) + columnWidth(lastCol);
  int bottom = rowViewportPosition(lastRow) + rowHeight(lastRow);
  renumber_header();

  // Each added line must move the edge, or the loop would never end (zero
  // section sizes, the grid limits).
  while (right < w) {
    const int before = columnCount();
    // The columns still missing at the default width come in one change (on
    // a tall grid each change refills every row).
    const int width = horizontalHeader()->defaultSectionSize();
    add_columns_at_end(width > 0 ? std::max(1, (w - right + width - 1) / width) : 1);
    if (columnCount() == before) break;
    lastCol = columnCount() - 1;
    const int next = columnViewportPosition(lastCol) + columnWidth(lastCol);
    if (next <= right) break;
    right = next;
  }
  while (bottom < h) {
    const int before = rowCount();
    _add_rows_at_end();
    if (rowCount() == before) break;
    lastRow = rowCount() - 1;
    const int next = rowViewportPosition(lastRow) + rowHeight(lastRow);
    if (next <= bottom) break;
    bottom = next;
  }

  // The trailing lines that may go and start beyond the view leave, each
  // kind in one change.
  shed_lines(Qt::Horizontal, std::numeric_limits<int>::max(), w);
  shed_lines(Qt::Vertical, std::numeric_limits<int>::max(), h);
}
