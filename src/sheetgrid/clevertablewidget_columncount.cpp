// Column insertion and removal that stays linear on a tall grid.
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "sheetgrid/clevertablewidget.h"

namespace {

// A table of the grid's shape without cells: Qt's selection model run on it
// tells where the grid's selection and current cell go when columns change.
class ShapeModel final : public QAbstractTableModel {
 public:
  ShapeModel(int rows, int columns) : rows_(rows), columns_(columns) {}
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }
  QVariant data(const QModelIndex&, int) const override { return {}; }
  void change(int at, int count) {
    if (count > 0) {
      beginInsertColumns({}, at, at + count - 1);
      columns_ += count;
      endInsertColumns();
    } else {
      beginRemoveColumns({}, at, at - count - 1);
      columns_ += count;
      endRemoveColumns();
    }
  }

 private:
  int rows_;
  int columns_;
};

QItemSelection carry_selection(const QItemSelection& from, const QAbstractItemModel& to) {
  QItemSelection result;
  for (const QItemSelectionRange& r : from)
    if (r.isValid()) result.append(QItemSelectionRange(to.index(r.top(), r.left()), to.index(r.bottom(), r.right())));
  return result;
}

// Qt holds cells of the grid as persistent indexes (the current cell, the
// cell Tab opens the next editor on, the pressed cell, the anchor, an open
// editor's cell); the model's protected calls list and move them.
class PersistentIndexes : public QAbstractItemModel {
 public:
  static QModelIndexList of(const QAbstractItemModel& model) {
    return (model.*&PersistentIndexes::persistentIndexList)();
  }
  static void move(QAbstractItemModel& model, const QModelIndexList& from, const QModelIndexList& to) {
    (model.*&PersistentIndexes::changePersistentIndexList)(from, to);
  }
};

}  // namespace

void CleverTableWidget::_set_column_count(int count) {
  const int n = columnCount();
  _change_columns(std::min(n, count), count - n);
}

void CleverTableWidget::_change_columns(int at, int count) {
  const int rows = rowCount();
  const int columns = columnCount();
  if (count == 0 || at < 0 || at > columns || (count < 0 && at - count > columns)) return;
  if (rows <= column_change_rows || isSortingEnabled()) {
    if (count > 0)
      model()->insertColumns(at, count);
    else
      model()->removeColumns(at, -count);
    return;
  }

  if (count < 0) {
    // What Qt's selection model does as columns are about to go, announced
    // while they are still there: the current cell leaves them (to the column
    // before them, else the one after them, else none), then they are
    // deselected.
    const int last = at - count - 1;
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.column() >= at && current.column() <= last) {
      const QModelIndex next = at > 0                ? model()->index(current.row(), at - 1)
                               : last < columns - 1 ? model()->index(current.row(), last + 1)
                                                    : QModelIndex();
      selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
    }
    selectionModel()->select(QItemSelection(model()->index(0, at), model()->index(rows - 1, last)),
                             QItemSelectionModel::Deselect);
  }

  // Where the selection goes.
  ShapeModel shape(rows, columns);
  QItemSelectionModel follow(&shape);
  {
    QItemSelection selection;
    for (const QTableWidgetSelectionRange& r : selectedRanges())
      selection.append(QItemSelectionRange(shape.index(r.topRow(), r.leftColumn()),
                                           shape.index(r.bottomRow(), r.rightColumn())));
    follow.select(selection, QItemSelectionModel::Select);
  }
  shape.change(at, count);

  // Every item and header item out, with its new column.
  const int new_columns = columns + count;
  const auto target = [&](int column) {
    if (column < at) return column;
    if (count > 0) return column + count;
    return column < at - count ? -1 : column + count;
  };
  // The columns that stay, in order (before the change).
  std::vector<int> staying;
  for (int column = 0; column < columns; ++column)
    if (target(column) >= 0) staying.push_back(column);
  const int across = static_cast<int>(staying.size());
  // The items with their new places, in row-major order.
  struct Placed {
    int row;
    int column;
    QTableWidgetItem* item;
  };
  std::vector<Placed> cells;
  std::vector<QTableWidgetItem*> row_titles(static_cast<std::size_t>(rows), nullptr);
  std::vector<QTableWidgetItem*> column_titles(static_cast<std::size_t>(new_columns), nullptr);
  std::vector<QTableWidgetItem*> removed;
  // While the rows are out, nothing may lay the rows out again: the column
  // change resizes the viewport (the row header's width follows its rows),
  // and a self-extending grid's fill on that resize would ask the row header
  // about its sections, which runs any layout it has pending and rebuilds
  // its sections from no rows; the view then draws rows the scroll bar and
  // the pointer do not know. A pending layout runs now, with the rows there;
  // the fill waits for the end of the change (a bulk).
  (void)verticalHeader()->count();
  BulkGuard reshaping(*this);
  // An open editor is placed over its cell once the change is done, not
  // over the spare cell its index waits on meanwhile (see below): a place
  // Qt cannot show (a hidden row) would hide it, and a hidden editor loses
  // the focus and commits its text to that spare cell.
  std::optional<QScopedValueRollback<bool>> editors_wait(std::in_place, editors_wait_, true);
  // Qt's persistent indexes into the rows would go with them, whereas Qt's
  // own column change keeps them, moved with their columns (those in removed
  // columns excepted): an index a Qt handler holds while the grid adds a
  // column (Tab's next cell, whose editor Qt opens once the move's scroll
  // returns) must stay valid. Meanwhile each waits on a cell of its own in
  // the last rows, emptied like the others, which stay for the column change
  // to move their cells with their columns (a persistent index names one
  // cell, so they fit in the grid's rows); then each goes back to its
  // cell's row. The selection is carried apart (above) and dropped first,
  // leaving few such indexes.
  std::vector<std::pair<int, int>> destinations;  // per waiting cell: (row, new column)
  int waiting_rows = 0;
  {
    const QSignalBlocker blocker(model());
    // No cell lies past the filled extent.
    const int cell_rows = std::min(rows, filled_rows_);
    const int cell_columns = std::min(columns, filled_cols_);
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; row < cell_rows && column < cell_columns; ++column) {
        if (!item(row, column)) continue;
        QTableWidgetItem* it = takeItem(row, column);
        const int to = target(column);
        if (to < 0)
          removed.push_back(it);
        else
          cells.push_back({row, to, it});
      }
      row_titles[static_cast<std::size_t>(row)] = takeVerticalHeaderItem(row);
    }
    for (int column = 0; column < columns; ++column) {
      QTableWidgetItem* title = takeHorizontalHeaderItem(column);
      const int to = target(column);
      if (to < 0)
        removed.push_back(title);
      else
        column_titles[static_cast<std::size_t>(to)] = title;
    }
    {
      const QSignalBlocker quiet(selectionModel());
      selectionModel()->select(QItemSelection(), QItemSelectionModel::Clear);
    }
    QModelIndexList held;
    for (const QModelIndex& index : PersistentIndexes::of(*model())) {
      if (!index.isValid()) continue;
      held << index;
      if (const int to = target(index.column()); to >= 0) destinations.emplace_back(index.row(), to);
    }
    const auto waiting_cells = static_cast<qint64>(destinations.size());
    waiting_rows = across > 0 ? static_cast<int>(std::min<qint64>((waiting_cells + across - 1) / across, rows)) : 0;
    const int first_waiting = rows - waiting_rows;
    QModelIndexList waiting;
    int cell = 0;
    for (const QModelIndex& index : held) {
      if (target(index.column()) < 0) {
        waiting << QModelIndex();
        continue;
      }
      waiting << model()->index(first_waiting + cell / across, staying[static_cast<std::size_t>(cell % across)]);
      ++cell;
    }
    PersistentIndexes::move(*model(), held, waiting);
    // The view is not told: its rows keep their heights and hidden states.
    model()->removeRows(0, first_waiting);
  }
  // On the few rows left Qt changes the columns at once; the header hears
  // of it.
  if (count > 0)
    model()->insertColumns(at, count);
  else
    model()->removeColumns(at, -count);
  {
    const QSignalBlocker blocker(model());
    const int first_waiting = rows - waiting_rows;
    model()->insertRows(0, first_waiting);
    for (const Placed& p : cells) setItem(p.row, p.column, p.item);
    for (int row = 0; row < rows; ++row)
      if (QTableWidgetItem* title = row_titles[static_cast<std::size_t>(row)]) setVerticalHeaderItem(row, title);
    for (int column = 0; column < new_columns; ++column)
      if (QTableWidgetItem* title = column_titles[static_cast<std::size_t>(column)])
        setHorizontalHeaderItem(column, title);
    if (waiting_rows > 0) {
      // Each index back from its waiting cell, which the column change moved
      // from a staying column to that column's new place, to its own cell
      // (as the cells are back: an index names its cell's item).
      std::vector<int> waiting_column(static_cast<std::size_t>(new_columns), -1);
      for (int i = 0; i < across; ++i)
        waiting_column[static_cast<std::size_t>(target(staying[static_cast<std::size_t>(i)]))] = i;
      QModelIndexList from;
      QModelIndexList to;
      for (const QModelIndex& index : PersistentIndexes::of(*model())) {
        if (!index.isValid() || index.row() < first_waiting) continue;
        QModelIndex back;
        if (const int i = waiting_column[static_cast<std::size_t>(index.column())]; i >= 0) {
          const auto cell = static_cast<std::size_t>(index.row() - first_waiting) * static_cast<std::size_t>(across) +
                            static_cast<std::size_t>(i);
          if (cell < destinations.size()) back = model()->index(destinations[cell].first, destinations[cell].second);
        }
        from << index;
        to << back;
      }
      PersistentIndexes::move(*model(), from, to);
    }
  }
  for (QTableWidgetItem* it : removed) delete it;

  // The selection is put back where Qt would have moved it, which Qt does
  // not announce.
  {
    const QSignalBlocker blocker(selectionModel());
    selectionModel()->select(carry_selection(follow.selection(), *model()), QItemSelectionModel::ClearAndSelect);
  }
  // The header widths and scroll ranges were last computed without rows;
  // an open editor goes over its cell's new place (one whose column went
  // is closed, as Qt's own change closes it).
  editors_wait.reset();
  updateGeometries();
  viewport()->update();
  verticalHeader()->viewport()->update();
}

void CleverTableWidget::updateEditorGeometries() {
  if (editors_wait_) return;
  QTableWidget::updateEditorGeometries();
}
