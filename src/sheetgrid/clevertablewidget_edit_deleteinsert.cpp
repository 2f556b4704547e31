// Delete and insert relative to the selected block: whole lines, shifts, and
// the chooser dialog when the selection does not tell which; empty items for
// the style commands.
#include <QDebug>
#include <QMessageBox>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <optional>
#include <vector>

#include "fitcore/limits.h"
#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/deleteinsertdialog.h"
#include "sheetgrid/io/table.h"
#include "sheetgrid/memoryroom.h"
#include "sheetgrid/slotguard.h"

namespace {

namespace L = trelvo::limits;

const QString kMoveLeft = QStringLiteral("Move Left");
const QString kMoveUp = QStringLiteral("Move Up");
const QString kDeleteRows = QStringLiteral("Delete Selected Rows");
const QString kDeleteCols = QStringLiteral("Delete Selected Cols");
const QString kMoveRight = QStringLiteral("Move Right");
const QString kMoveDown = QStringLiteral("Move Down");
const QString kInsertRows = QStringLiteral("Insert Rows Above");
const QString kInsertCols = QStringLiteral("Insert Cols Left");

// A shift of the cells beside the block along one axis (the rows for Move
// Up and Move Down, else the columns), in the block's lines across it. The
// places from..to along the axis are rewritten, in this order: each place
// takes the text of the place `by` before it, when that one lies within
// source_from..source_to, else it becomes empty. The grid takes the shape
// rows x cols first: Move Right and Move Down grow it, and where the limits
// need it the trailing empty lines beyond the block's lines and the moved
// cells go (make_room_for with room_rows x room_cols); a place the shape
// leaves out is not written (it could only be empty).
struct Shift {
  bool vertical = false;
  int first_line = 0;
  int last_line = -1;
  int from = 0;
  int to = -1;
  int by = 0;
  int source_from = 0;
  int source_to = -1;
  bool backwards = false;
  qint64 rows = 0;
  qint64 cols = 0;
  qint64 room_rows = 0;
  qint64 room_cols = 0;
};

// A place the shift changes: a cell written with `text`, or one emptied.
struct Write {
  int row;
  int col;
  bool emptied;
  QString text;
};

// A cell the shift moves: one holding text; "" is as good as no item.
bool moves(const QTableWidgetItem* item) { return item && !cellText(item).isEmpty(); }

// The places the shift changes, in the order it rewrites them: the cells
// that move, each at its target, and the items in the target span that no
// cell replaces. The sources lie within the target span: one search of it,
// inside the filled extent (no item lies past it). With `list` null, only
// counts them; the list takes twice its writes' size meanwhile.
qint64 shift_writes(const CleverTableWidget& grid, const Shift& shift, std::vector<Write>* list) {
  const auto [filled_rows, filled_cols] = grid.filled_extent();
  const int rows = std::min(grid.rowCount(), filled_rows);
  const int cols = std::min(grid.columnCount(), filled_cols);
  const int axis_end = shift.vertical ? rows : cols;
  const int line_end = std::min(shift.last_line + 1, shift.vertical ? cols : rows);
  const auto at = [&](int line, int pos) { return shift.vertical ? grid.item(pos, line) : grid.item(line, pos); };
  const auto is_source = [&](int pos) { return pos >= shift.source_from && pos <= shift.source_to && pos < axis_end; };
  // Down the rows, the places are visited in the rewrite's order along the
  // axis, so that the moved cells and the emptied places each come in that
  // order, apart, and are merged. Across the columns, row by row as the grid
  // keeps its places; the writes are then put in order of their column.
  std::vector<Write> moved;
  qint64 count = 0;
  const auto add = [&](int line, int pos, bool emptied, const QString& text) {
    ++count;
    if (list)
      (shift.vertical && !emptied ? moved : *list)
          .push_back({shift.vertical ? pos : line, shift.vertical ? line : pos, emptied, text});
  };
  const auto visit = [&](int line, int pos) {
    const QTableWidgetItem* it = at(line, pos);
    if (!it) return;
    const QString text = cellText(it);
    if (is_source(pos) && !text.isEmpty()) add(line, pos + shift.by, false, text);
    // A target whose source moves a cell onto it is written by that cell.
    const int source = pos - shift.by;
    if (!is_source(source) || !moves(at(line, source))) add(line, pos, true, QString());
  };
  const int to = std::min(shift.to, axis_end - 1);
  if (shift.vertical) {
    const int step = shift.backwards ? -1 : 1;
    for (int pos = shift.backwards ? to : shift.from; pos >= shift.from && pos <= to; pos += step)
      for (int line = shift.first_line; line < line_end; ++line) visit(line, pos);
  } else {
    for (int line = shift.first_line; line < line_end; ++line)
      for (int pos = shift.from; pos <= to; ++pos) visit(line, pos);
  }
  if (!list || (list->empty() && moved.empty())) return count;
  // The order of the place-by-place rewrite: along the axis (from the far
  // end back when growing), and across it in line order. No two writes
  // share a place.
  if (shift.vertical) {
    const auto before = [&](const Write& a, const Write& b) {
      return a.row != b.row ? (shift.backwards ? a.row > b.row : a.row < b.row) : a.col < b.col;
    };
    std::vector<Write> emptied = std::move(*list);
    list->clear();
    list->reserve(emptied.size() + moved.size());
    std::merge(std::make_move_iterator(emptied.begin()), std::make_move_iterator(emptied.end()),
               std::make_move_iterator(moved.begin()), std::make_move_iterator(moved.end()),
               std::back_inserter(*list), before);
  } else {
    // Each column's writes in row order, as the rows were visited.
    const auto [lo, hi] = std::minmax_element(list->begin(), list->end(),
                                              [](const Write& a, const Write& b) { return a.col < b.col; });
    const int first = lo->col, last = hi->col;
    const auto slot = [&](const Write& w) {
      return static_cast<std::size_t>(shift.backwards ? last - w.col : w.col - first);
    };
    std::vector<std::size_t> start(static_cast<std::size_t>(last - first) + 2, 0);
    for (const Write& w : *list) ++start[slot(w) + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<Write> ordered(list->size());
    for (Write& w : *list) ordered[start[slot(w)]++] = std::move(w);
    *list = std::move(ordered);
  }
  return count;
}

// The places `shift` changes, in its order, once the memory check lets it
// go ahead: what the grown grid's places and header items, the moved cells
// and their list need, as a load counts them. A shift the process cannot
// take warns and leaves `writes` empty: false, nothing to change.
bool prepare_shift(CleverTableWidget& grid, const Shift& shift, std::vector<Write>& writes) {
  const qint64 rows = grid.rowCount();
  const qint64 cols = grid.columnCount();
  const qint64 count = shift_writes(grid, shift, nullptr);
  const qint64 added_lines = std::max<qint64>(shift.rows - rows, 0) + std::max<qint64>(shift.cols - cols, 0);
  const qint64 need = trelvo::reshape_bytes(rows, cols, shift.rows, shift.cols) +
                      (added_lines + count) * L::kLoadItemBytes + 2 * count * qint64(sizeof(Write));
  if (!trelvo::memory_allows(need)) {
    qDebug().noquote() << QStringLiteral("Shift refused: no memory left for %1 cells in a %2 x %3 grid")
                              .arg(count)
                              .arg(shift.rows)
                              .arg(shift.cols);
    QMessageBox::warning(&grid, CleverTableWidget::tr("警告"),
                         CleverTableWidget::tr("表格过大，剩余内存不足，无法移动单元格"));
    return false;
  }
  writes.reserve(static_cast<std::size_t>(count));
  shift_writes(grid, shift, &writes);
  return true;
}

// Gives the grid the shift's shape, then changes its places.
void apply_shift(CleverTableWidget& grid, const Shift& shift, const std::vector<Write>& writes) {
  grid.make_room_for(shift.room_rows, shift.room_cols, CleverTableWidget::Beyond::Kept);
  if (grid.rowCount() < shift.rows) grid.setRowCount(static_cast<int>(shift.rows));
  if (grid.columnCount() < shift.cols) grid._set_column_count(static_cast<int>(shift.cols));
  for (const Write& w : writes) {
    if (w.row >= shift.rows || w.col >= shift.cols) continue;
    if (w.emptied)
      delete grid.takeItem(w.row, w.col);
    else
      grid.set_cell_text(w.row, w.col, w.text);
  }
}

// The refusal of an insertion or shift whose result, trailing empty lines
// dropped, would still be a grid of rows x cols past the limits: a non-empty
// cell would leave the grid.
void refuse_past_limits(CleverTableWidget& grid, const QString& message, qint64 rows, qint64 cols) {
  qDebug().noquote() << QStringLiteral("Insert refused: %1 would leave a %2 x %3 grid, past the grid limits")
                            .arg(message)
                            .arg(rows)
                            .arg(cols);
  QMessageBox::warning(&grid, CleverTableWidget::tr("警告"),
                       CleverTableWidget::tr("插入后表格将超出大小上限（%1 行、%2 列、共 %3 个单元格），"
                                             "末尾的空白行列不足以腾出位置，非空单元格将被移出表格，无法插入")
                           .arg(L::kMaxRows)
                           .arg(L::kMaxCols)
                           .arg(L::kMaxCells));
}

}  // namespace

void CleverTableWidget::delete_selection() {
  if (!editable) return;
  if (!_judge_rectangular_selected()) return;
  if (selected_col) return _delete_operations(kDeleteCols);
  if (selected_row) return _delete_operations(kDeleteRows);
  if (whole_cols) return _delete_operations(kDeleteCols);
  if (whole_rows) return _delete_operations(kDeleteRows);
  DeleteInsertDialog dialog(QStringLiteral("delete"));
  connect(&dialog, &DeleteInsertDialog::DelSignal, this, [this](const QString& message) {
    trelvo::guard_slot("_delete_operations", [&] { _delete_operations(message); });
  });
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.exec();
}

void CleverTableWidget::_delete_operations(const QString& message) {
  const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
  if (ranges.isEmpty()) return;
  const QTableWidgetSelectionRange r = ranges.first();
  const int top = r.topRow(), bottom = r.bottomRow(), left = r.leftColumn(), right = r.rightColumn();
  const int h = bottom - top + 1, w = right - left + 1;

  // A shift is checked (and may warn) before any change.
  std::optional<Shift> shift;
  std::vector<Write> writes;
  if (message == kMoveLeft || message == kMoveUp) {
    const bool up = message == kMoveUp;
    shift.emplace();
    shift->vertical = up;
    shift->first_line = up ? left : top;
    shift->last_line = up ? right : bottom;
    shift->from = up ? top : left;
    shift->to = (up ? rowCount() : columnCount()) - 1;
    shift->by = up ? -h : -w;
    shift->source_from = shift->from - shift->by;
    shift->source_to = shift->to;
    shift->rows = shift->room_rows = rowCount();
    shift->cols = shift->room_cols = columnCount();
    if (!prepare_shift(*this, *shift, writes)) shift.reset();
  }

  BulkGuard bulk(*this);
  if (message == kMoveLeft || message == kMoveUp) {
    if (shift) apply_shift(*this, *shift, writes);
  } else if (message == kDeleteRows) {
    model()->removeRows(top, h);
  } else if (message == kDeleteCols) {
    _change_columns(left, -w);
  } else {
    qDebug().noquote() << QStringLiteral("Empty Message");
  }
  selected_col.reset();
  selected_row.reset();
  renumber_header();
  _max_content_pos();
}

void CleverTableWidget::insert_base_on_selection() {
  if (!_judge_rectangular_selected()) return;
  if (selected_col) return insert_whole_base_on_selection(QStringLiteral("C"))();
  if (selected_row) return insert_whole_base_on_selection(QStringLiteral("R"))();
  DeleteInsertDialog dialog(QStringLiteral("insert"));
  connect(&dialog, &DeleteInsertDialog::InsertSignal, this, [this](const QString& message) {
    trelvo::guard_slot("_insert_operations", [&] { _insert_operations(message); });
  });
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.exec();
}

std::function<void()> CleverTableWidget::insert_whole_base_on_selection(const QString& insert_type) {
  return [this, insert_type] {
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    if (ranges.isEmpty()) return;
    const QTableWidgetSelectionRange r = ranges.first();
    // The lines from the insertion on move on by the lines inserted; the
    // grid's trailing empty lines go where the limits need it.
    const bool rows = insert_type == QLatin1String("R");
    const bool cols = insert_type == QLatin1String("C");
    const qint64 room_rows = rows ? r.topRow() : r.bottomRow() + 1;
    const qint64 room_cols = cols ? r.leftColumn() : r.rightColumn() + 1;
    const qint64 more_rows = rows ? r.rowCount() : 0;
    const qint64 more_cols = cols ? r.columnCount() : 0;
    if (rows || cols) {
      const auto [after_rows, after_cols] = grown_size(room_rows, room_cols, Beyond::Kept, more_rows, more_cols);
      if (!trelvo::limits::fits_grid(after_rows, after_cols))
        return refuse_past_limits(*this, rows ? kInsertRows : kInsertCols, after_rows, after_cols);
    }
    BulkGuard bulk(*this);
    if (rows || cols) make_room_for(room_rows, room_cols, Beyond::Kept, more_rows, more_cols);
    if (rows)
      model()->insertRows(r.topRow(), r.rowCount());
    else if (cols)
      _change_columns(r.leftColumn(), r.columnCount());
    selected_col.reset();
    selected_row.reset();
    renumber_header();
    _max_content_pos();
  };
}

void CleverTableWidget::_insert_operations(const QString& message) {
  const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
  if (ranges.isEmpty()) return;
  const QTableWidgetSelectionRange r = ranges.first();
  const int top = r.topRow(), bottom = r.bottomRow(), left = r.leftColumn(), right = r.rightColumn();
  const int h = bottom - top + 1, w = right - left + 1;

  // A shift is checked (and may warn) before any change.
  std::optional<Shift> shift;
  std::vector<Write> writes;
  if (message == kMoveRight || message == kMoveDown) {
    const bool down = message == kMoveDown;
    // The block and the cells after it, up to the last one holding content
    // in the block's lines, move on; the grid grows to hold them.
    const int last = down ? _insert_add_row_helper(left, right) : _insert_add_col_helper(top, bottom);
    const int end = last + 1 + (down ? h : w);
    // Past the limits only empty places may go: the grid then holds what the
    // moved cells need (none when no cell holding content moves; 0 also
    // stands for none), with trailing empty lines dropped as paste does.
    const auto content_at = [&](int pos) {
      for (int line = down ? left : top; line <= (down ? right : bottom); ++line)
        if (!trelvo::io::is_empty_cell_text(cellText(down ? item(pos, line) : item(line, pos)))) return true;
      return false;
    };
    const bool content_moves = last >= (down ? top : left) && (last > 0 || content_at(0));
    const qint64 across = (down ? right : bottom) + 1;
    qint64 room_axis = end;
    auto shape = grown_size(down ? end : across, down ? across : end, Beyond::Kept);
    if (!trelvo::limits::fits_grid(shape.first, shape.second)) {
      room_axis = content_moves ? end : 0;
      shape = grown_size(down ? room_axis : across, down ? across : room_axis, Beyond::Kept);
    }
    if (!trelvo::limits::fits_grid(shape.first, shape.second)) {
      refuse_past_limits(*this, message, shape.first, shape.second);
    } else {
      shift.emplace();
      shift->vertical = down;
      shift->first_line = down ? left : top;
      shift->last_line = down ? right : bottom;
      shift->from = down ? top : left;
      shift->to = end - 1;
      shift->by = down ? h : w;
      shift->source_from = shift->from;
      shift->source_to = shift->to - shift->by;
      shift->backwards = true;
      shift->rows = shape.first;
      shift->cols = shape.second;
      shift->room_rows = down ? room_axis : across;
      shift->room_cols = down ? across : room_axis;
      if (!prepare_shift(*this, *shift, writes)) shift.reset();
    }
  }

  BulkGuard bulk(*this);
  if (message == kMoveRight || message == kMoveDown) {
    if (shift) apply_shift(*this, *shift, writes);
  } else if (message == kInsertRows) {
    insert_whole_base_on_selection(QStringLiteral("R"))();
  } else if (message == kInsertCols) {
    insert_whole_base_on_selection(QStringLiteral("C"))();
  } else {
    qDebug().noquote() << QStringLiteral("Empty Message");
  }
  renumber_header();
  _max_content_pos();
}

void CleverTableWidget::_set_null_item() {
  if (!_judge_rectangular_selected()) return;
  const QTableWidgetSelectionRange r = selectedRanges().first();
  for (int row = r.topRow(); row <= r.bottomRow(); ++row)
    for (int col = r.leftColumn(); col <= r.rightColumn(); ++col)
      if (!item(row, col)) setItem(row, col, new CleverTableWidgetItem(QString()));
}
