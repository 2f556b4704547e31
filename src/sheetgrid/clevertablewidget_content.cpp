// Empty cells, the content extent and its signal, bulk writes, trimming.
#include <QDebug>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>

#include "fitcore/limits.h"
#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/debuglines.h"
#include "fitcore/numtext.h"
#include "sheetgrid/io/table.h"
#include "sheetgrid/slotguard.h"
#include "sheetgriditem/formulacache.h"

using trelvo::io::is_empty_cell_text;

bool CleverTableWidget::row_is_empty(int row) const { return !line_cells(Qt::Vertical, row).filled; }

bool CleverTableWidget::col_is_empty(int col) const { return !line_cells(Qt::Horizontal, col).filled; }

CleverTableWidget::CellsInLine CleverTableWidget::line_cells(Qt::Orientation orientation, int line) const {
  const bool row = orientation == Qt::Vertical;
  CellsInLine found;
  const int lines = row ? std::min(rowCount(), filled_rows_) : std::min(columnCount(), filled_cols_);
  if (line < 0 || line >= lines) return found;
  const int across = row ? std::min(columnCount(), filled_cols_) : std::min(rowCount(), filled_rows_);
  for (int at = across - 1; at >= 0; --at)
    if (const QTableWidgetItem* it = row ? item(line, at) : item(at, line)) {
      found.any = true;
      if (!is_empty_cell_text(cellText(it))) {
        found.filled = true;
        break;
      }
    }
  return found;
}

void CleverTableWidget::note_filled(int row, int col) {
  filled_rows_ = std::max(filled_rows_, row + 1);
  filled_cols_ = std::max(filled_cols_, col + 1);
}

void CleverTableWidget::watch_filled_extent() {
  QAbstractItemModel* m = model();
  // A cell written: its receivers may read the cells before the model's
  // dataChanged reaches the grid.
  connect(this, &QTableWidget::cellChanged, this, [this](int row, int col) { note_filled(row, col); });
  connect(m, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& top_left, const QModelIndex& bottom_right) {
    if (top_left.isValid() && bottom_right.isValid())
      note_filled(std::max(top_left.row(), bottom_right.row()), std::max(top_left.column(), bottom_right.column()));
    else
      filled_rows_ = filled_cols_ = kUnknownExtent;
  });
  // Lines inserted before the extent push it on (before they come: nothing
  // reads the cells past a bound that is already wrong); lines removed
  // before it pull it back (after they went).
  const auto inserted = [](int& bound, int first, int last) {
    if (bound != kUnknownExtent && first < bound) bound = int(std::min<qint64>(qint64(bound) + last - first + 1, kUnknownExtent));
  };
  const auto removed = [](int& bound, int first, int last) {
    if (bound != kUnknownExtent && first < bound) bound = std::max(first, bound - (last - first + 1));
  };
  connect(m, &QAbstractItemModel::rowsAboutToBeInserted, this,
          [this, inserted](const QModelIndex&, int first, int last) { inserted(filled_rows_, first, last); });
  connect(m, &QAbstractItemModel::columnsAboutToBeInserted, this,
          [this, inserted](const QModelIndex&, int first, int last) { inserted(filled_cols_, first, last); });
  connect(m, &QAbstractItemModel::rowsRemoved, this,
          [this, removed](const QModelIndex&, int first, int last) { removed(filled_rows_, first, last); });
  connect(m, &QAbstractItemModel::columnsRemoved, this,
          [this, removed](const QModelIndex&, int first, int last) { removed(filled_cols_, first, last); });
  // Cells moved as a whole (a sort, a move): read everything once.
  const auto unknown = [this] { filled_rows_ = filled_cols_ = kUnknownExtent; };
  connect(m, &QAbstractItemModel::rowsAboutToBeMoved, this, unknown);
  connect(m, &QAbstractItemModel::columnsAboutToBeMoved, this, unknown);
  connect(m, &QAbstractItemModel::layoutAboutToBeChanged, this, unknown);
  // The table's model resets only as it drops every cell (clear,
  // clearContents): none is left.
  connect(m, &QAbstractItemModel::modelAboutToBeReset, this, unknown);
  connect(m, &QAbstractItemModel::modelReset, this, [this] { filled_rows_ = filled_cols_ = 0; });
}

namespace {

CleverTableWidget::Content content_of(const QString& text) {
  if (is_empty_cell_text(text)) return {};
  return {1, text.size()};
}

}  // namespace

CleverTableWidget::Content CleverTableWidget::content() const {
  if (content_) return *content_;
  Content total;
  const int rows = std::min(rowCount(), filled_rows_);
  const int cols = std::min(columnCount(), filled_cols_);
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < cols; ++col)
      if (const QTableWidgetItem* it = item(row, col)) {
        const Content c = content_of(cellText(it));
        total.filled += c.filled;
        total.units += c.units;
      }
  content_ = total;
  return total;
}

void CleverTableWidget::watch_content() {
  // Any change of cells, lines or the whole model drops the count; a sort
  // only moves cells, and new lines are empty.
  QAbstractItemModel* m = model();
  const auto drop = [this] { content_.reset(); };
  connect(m, &QAbstractItemModel::dataChanged, this, drop);
  connect(m, &QAbstractItemModel::rowsRemoved, this, drop);
  connect(m, &QAbstractItemModel::columnsRemoved, this, drop);
  connect(m, &QAbstractItemModel::modelReset, this, drop);
  const auto changed = [this] { ++revision_; };
  connect(m, &QAbstractItemModel::dataChanged, this, changed);
  connect(m, &QAbstractItemModel::rowsInserted, this, changed);
  connect(m, &QAbstractItemModel::rowsRemoved, this, changed);
  connect(m, &QAbstractItemModel::rowsMoved, this, changed);
  connect(m, &QAbstractItemModel::columnsInserted, this, changed);
  connect(m, &QAbstractItemModel::columnsRemoved, this, changed);
  connect(m, &QAbstractItemModel::columnsMoved, this, changed);
  connect(m, &QAbstractItemModel::layoutChanged, this, changed);
  connect(m, &QAbstractItemModel::modelReset, this, changed);
}

bool CleverTableWidget::refuse_past_content_limits(const Content& after, const char* command) {
  namespace L = trelvo::limits;
  if (after.filled <= L::kMaxFilledCells && after.units <= L::kMaxTextUnits) return false;
  QString text;
  if (after.filled > L::kMaxFilledCells) {
    qDebug().noquote() << QStringLiteral("%1 refused: %2 filled cells exceed the limit of %3")
                              .arg(QLatin1String(command))
                              .arg(after.filled)
                              .arg(L::kMaxFilledCells);
    text = tr("操作后表格的非空单元格将超过%1个，无法执行该操作").arg(L::kMaxFilledCells);
  } else {
    qDebug().noquote() << QStringLiteral("%1 refused: %2 characters of cell text exceed the limit of %3")
                              .arg(QLatin1String(command))
                              .arg(after.units)
                              .arg(L::kMaxTextUnits);
    text = tr("操作后表格单元格的文字将超过%1个字符，无法执行该操作").arg(L::kMaxTextUnits);
  }
  if (warn_later_) {
    QTimer::singleShot(0, this, [this, text] {
      trelvo::guard_slot("refuse_past_content_limits", [&] { QMessageBox::warning(this, tr("警告"), text); });
    });
  } else {
    QMessageBox::warning(this, tr("警告"), text);
  }
  return true;
}

bool CleverTableWidget::write_typed_text(int row, int col, const QString& text) {
  namespace L = trelvo::limits;
  if (row < 0 || col < 0) return false;
  const bool inside = row < rowCount() && col < columnCount();
  QTableWidgetItem* it = inside ? item(row, col) : nullptr;
  const Content was = content_of(cellText(it));
  // What the cell will hold as saved. A formula saves its result: a number,
  // or an error text, which may repeat the formula; only near the limit is
  // the result itself found, by setting the text on a cell that stands there
  // without being placed.
  const std::u16string_view typed(QStringView(text).utf16(), static_cast<std::size_t>(text.size()));
  const bool formula = !trelvo::strip_python_space(typed).empty() && trelvo::strip_python_space(typed)[0] == u'=';
  Content will = formula ? Content{1, 2 * text.size() + 256} : content_of(text);
  std::optional<Content> after;
  // Only a cell that holds more afterwards can take the grid past a limit.
  if (will.filled > was.filled || will.units > was.units) {
    const Content now = content();
    const auto with = [&](const Content& c) {
      return Content{now.filled - was.filled + c.filled, now.units - was.units + c.units};
    };
    after = with(will);
    if (formula && (after->filled > L::kMaxFilledCells || after->units > L::kMaxTextUnits)) {
      FormulaSite site;
      site.row = row;
      site.column = col;
      site.lookup = [this](int r, int c) -> const QTableWidgetItem* {
        return r < rowCount() && c < columnCount() ? item(r, c) : nullptr;
      };
      CleverTableWidgetItem probe;
      probe.setTextAt(text, site);
      will = content_of(cellText(&probe));
      after = with(will);
    }
    if (refuse_past_content_limits(*after, "Typing")) return false;
  }
  if (it) {
    setCellText(it, text);
  } else if (!set_cell_text(row, col, text)) {
    return false;
  }
  // The write reported a change; the count follows the one cell exactly.
  if (after) {
    const Content placed = content_of(cellText(item(row, col)));
    content_ = Content{after->filled - will.filled + placed.filled, after->units - will.units + placed.units};
  }
  return true;
}

void CleverTableWidget::_max_content_pos() {
  if (bulk_depth_ > 0) {
    extent_pending_ = true;
    return;
  }
  // The lines past the filled extent hold no cell: the search starts at it,
  // and narrows it to the last line found holding a cell, empty or not (row
  // and column 0 count as holding one). Gives the last line holding a cell
  // that is not empty, or 0 (-1 without lines).
  const auto last_filled = [this](Qt::Orientation orientation, int count, int& filled) {
    int line = count > 0 ? std::max(0, std::min(count, filled) - 1) : -1;
    int last_cells = -1;
    for (; line >= 1; --line) {
      const CellsInLine in_line = line_cells(orientation, line);
      if (in_line.any && last_cells < 0) last_cells = line;
      if (in_line.filled) break;
    }
    filled = std::min(filled, std::max(last_cells, line) + 1);
    return line;
  };
  const int max_row = last_filled(Qt::Vertical, rowCount(), filled_rows_);
  const int max_col = last_filled(Qt::Horizontal, columnCount(), filled_cols_);
  max_content_row = max_row;
  max_content_col = max_col;
  emit ContentsChangeSignal(max_row, max_col);
}

std::pair<int, int> CleverTableWidget::get_max_content_pos() {
  _max_content_pos();
  return {max_content_row, max_content_col};
}

void CleverTableWidget::beginBulk() {
  if (bulk_depth_++ == 0 && trelvo::DebugLines::enabled()) debug_batch_ = std::make_unique<trelvo::DebugBatch>();
}

void CleverTableWidget::endBulk() {
  if (bulk_depth_ <= 0) return;
  if (--bulk_depth_ > 0) return;
  // The debug lines of the whole bulk, its refit and its signals' receivers
  // included, go out as it ends.
  const std::unique_ptr<trelvo::DebugBatch> batch = std::move(debug_batch_);
  ++revision_;
  if (fill_pending_) {
    fill_pending_ = false;
    if (infinite) _fill_visible_area();
  }
  if (extent_pending_) {
    extent_pending_ = false;
    _max_content_pos();
    emit CellsRewrittenSignal();
  }
}

bool CleverTableWidget::set_cell_text(int row, int col, const QString& text) {
  if (row < 0 || col < 0 || row >= trelvo::limits::kMaxRows || col >= trelvo::limits::kMaxCols)
    return false;
  if (row >= rowCount()) setRowCount(row + 1);
  if (col >= columnCount()) _set_column_count(col + 1);
  setItem(row, col, new CleverTableWidgetItem(QString()));
  // setItem emitted cellChanged: reach the new cell by its position.
  setCellText(item(row, col), text);
  return true;
}

void CleverTableWidget::clear_empty_row() {
  if (editable) trim_empty_rows();
}

void CleverTableWidget::trim_empty_rows() {
  if (infinite) return;
  const int cols = columnCount();
  for (int row = rowCount() - 1; row >= 0; --row) {
    int empty = 0;
    for (int col = 0; col < cols; ++col) {
      if (is_empty_cell_text(cellText(item(row, col)))) ++empty;
      if (empty == cols) removeRow(row);
    }
  }
}

void CleverTableWidget::clear_empty_col() {
  if (editable) trim_empty_cols();
}

void CleverTableWidget::trim_empty_cols() {
  if (infinite) return;
  const int rows = rowCount();
  for (int col = columnCount() - 1; col >= 0; --col) {
    int empty = 0;
    for (int row = 0; row < rows; ++row) {
      if (is_empty_cell_text(cellText(item(row, col)))) ++empty;
      if (empty == rows) _change_columns(col, -1);
    }
  }
}

void CleverTableWidget::clear_empty_space() {
  if (infinite) return;
  clear_empty_col();
  clear_empty_row();
}

void CleverTableWidget::trim_empty_space() {
  if (infinite) return;
  trim_empty_cols();
  trim_empty_rows();
}
