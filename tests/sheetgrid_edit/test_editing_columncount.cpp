// Column insertion and removal on a tall grid (items taken out and put back)
// leaves the grid as Qt's own column insertion and removal do on a short one:
// each operation runs both ways on the same grid and the results are compared.
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <random>
#include <vector>

#include "editfixture.h"

using namespace trelvo::test;

namespace {

using Operation = std::function<void(CleverTableWidget&)>;

QString ranges_text(const QList<QTableWidgetSelectionRange>& ranges) {
  QStringList out;
  for (const QTableWidgetSelectionRange& r : ranges)
    out << QStringLiteral("(%1,%2)-(%3,%4)").arg(r.topRow()).arg(r.leftColumn()).arg(r.bottomRow()).arg(r.rightColumn());
  return out.join(QLatin1Char(' '));
}

QString list_text(const std::optional<QList<int>>& values) {
  if (!values) return QStringLiteral("None");
  QStringList out;
  for (int v : *values) out << QString::number(v);
  return out.join(QLatin1Char(','));
}

QString title(const QTableWidgetItem* it) { return it ? cellText(it) : QStringLiteral("~"); }

QString places(const std::vector<QPersistentModelIndex>& held) {
  QStringList out;
  for (const QPersistentModelIndex& p : held)
    out << (p.isValid() ? QStringLiteral("%1,%2").arg(p.row()).arg(p.column()) : QStringLiteral("gone"));
  return out.join(QLatin1Char(' '));
}

// How an in-cell editor is opened before the operation: none, by a
// double-click on `cell`, or by Tab from the editor a double-click opened on
// the cell before it. What is typed into it is "123", then the last digit
// selected with Shift+Left.
struct Editing {
  enum Opener { None, DoubleClick, Tab } opener = None;
  QPoint cell;  // (column, row)
};

// Everything of the grid an operation may change, one fact a line; with an
// editor, its facts and the grid's cells once it is committed (Return).
// `rows_at_change`, when given, is set to the most rows the grid's model
// held as Qt changed its columns.
QStringList run(int change_rows, const QList<int>& block, const QPoint& current, const Operation& operation,
                const Editing& editing = {}, int* rows_at_change = nullptr) {
  CleverTableWidget grid;
  grid.resize(420, 300);
  grid.column_change_rows = change_rows;
  grid.show();
  QStringList cells;
  for (int r = 0; r < 40; ++r) {
    QStringList row;
    for (int c = 0; c < 6; ++c)
      row << (c == 5 ? QStringLiteral("~") : c == 3 && r % 4 == 1 ? QStringLiteral("=A%1*2").arg(r + 1)
                                                                   : QStringLiteral("v%1_%2").arg(r).arg(c));
    cells << row.join(QLatin1Char(','));
  }
  fill(grid, cells);
  grid.renumber_header();
  setCellText(grid.horizontalHeaderItem(2), QStringLiteral("Own"));
  grid.setRowHidden(6, true);
  grid.setRowHeight(3, 41);
  grid.setColumnWidth(1, 77);
  grid.setColumnWidth(4, 55);
  if (!block.isEmpty()) select(grid, block[0], block[1], block[2], block[3]);
  if (current.x() >= 0)
    grid.selectionModel()->setCurrentIndex(grid.model()->index(current.y(), current.x()), QItemSelectionModel::NoUpdate);
  grid.verticalScrollBar()->setValue(5);
  QApplication::processEvents();
  QPointer<QLineEdit> editor;
  if (editing.opener != Editing::None) {
    // The first rows hidden as well: while the columns change, the editor is
    // never placed (and so hidden, and committed) anywhere but over its cell.
    for (int r = 0; r < 3; ++r) grid.setRowHidden(r, true);
    if (!QTest::qWaitForWindowActive(&grid)) return {QStringLiteral("window not active")};
    const int column = editing.cell.x() - (editing.opener == Editing::Tab ? 1 : 0);
    const QPoint at = grid.visualRect(grid.model()->index(editing.cell.y(), column)).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
    if (editing.opener == Editing::Tab && QApplication::focusWidget())
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    editor = qobject_cast<QLineEdit*>(grid.indexWidget(grid.model()->index(editing.cell.y(), editing.cell.x())));
    if (!editor || !editor->hasFocus()) return {QStringLiteral("no editor")};
    QTest::keyClicks(editor, QStringLiteral("123"));
    QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
  }
  int most_rows = 0;
  const auto note_rows = [&] { most_rows = std::max(most_rows, grid.model()->rowCount()); };
  QObject::connect(grid.model(), &QAbstractItemModel::columnsInserted, &grid, note_rows);
  QObject::connect(grid.model(), &QAbstractItemModel::columnsRemoved, &grid, note_rows);

  QSignalSpy changed(&grid, &QTableWidget::cellChanged);
  QSignalSpy extent(&grid, &CleverTableWidget::ContentsChangeSignal);
  QSignalSpy rewritten(&grid, &CleverTableWidget::CellsRewrittenSignal);
  QSignalSpy selection(&grid, &QTableWidget::itemSelectionChanged);
  QSignalSpy current_cell(&grid, &QTableWidget::currentCellChanged);
  // Cells held as Qt's views hold them (the next cell's editor, the pressed
  // cell): one in every column.
  std::vector<QPersistentModelIndex> held;
  for (int c = 0; c < grid.columnCount(); ++c) held.emplace_back(grid.model()->index((7 * c + 2) % 40, c));
  operation(grid);
  QApplication::processEvents();

  QStringList facts;
  facts << QStringLiteral("size %1 x %2").arg(grid.rowCount()).arg(grid.columnCount());
  facts << QStringLiteral("cells ") + dump(grid);
  for (int r = 0; r < grid.rowCount(); ++r)
    for (int c = 0; c < grid.columnCount(); ++c)
      if (const CleverTableWidgetItem* cell = asFormulaCell(grid.item(r, c)))
        facts << QStringLiteral("cell %1,%2 raw %3 shown %4 formula %5")
                     .arg(r).arg(c).arg(cell->rawText(), cell->displayText().toString())
                     .arg(cell->is_formula);
  QStringList titles;
  for (int c = 0; c < grid.columnCount(); ++c) titles << title(grid.horizontalHeaderItem(c));
  facts << QStringLiteral("column titles ") + titles.join(QLatin1Char(','));
  titles.clear();
  for (int r = 0; r < grid.rowCount(); ++r) titles << title(grid.verticalHeaderItem(r));
  facts << QStringLiteral("row titles ") + titles.join(QLatin1Char(','));
  QStringList widths;
  for (int c = 0; c < grid.columnCount(); ++c) widths << QString::number(grid.columnWidth(c));
  facts << QStringLiteral("widths ") + widths.join(QLatin1Char(','));
  facts << QStringLiteral("row 3 height %1, row 6 hidden %2").arg(grid.rowHeight(3)).arg(grid.isRowHidden(6));
  facts << QStringLiteral("selection ") + ranges_text(grid.selectedRanges());
  facts << QStringLiteral("current %1,%2").arg(grid.currentRow()).arg(grid.currentColumn());
  facts << QStringLiteral("records whole cols %1 whole rows %2 corner cols %3 corner rows %4")
               .arg(list_text(grid.whole_cols), list_text(grid.whole_rows), list_text(grid.selected_corner_cols),
                    list_text(grid.selected_corner_rows));
  facts << QStringLiteral("extent %1,%2").arg(grid.max_content_row).arg(grid.max_content_col);
  facts << QStringLiteral("scroll %1").arg(grid.verticalScrollBar()->value());
  facts << QStringLiteral("held ") + places(held);
  facts << QStringLiteral("signals cellChanged %1 extent %2 rewritten %3 selection %4 current %5")
               .arg(changed.count()).arg(extent.count()).arg(rewritten.count()).arg(selection.count())
               .arg(current_cell.count());
  if (rows_at_change) *rows_at_change = most_rows;
  if (editing.opener == Editing::None) return facts;
  QStringList open;
  for (int r = 0; r < grid.rowCount(); ++r)
    for (int c = 0; c < grid.columnCount(); ++c)
      if (QWidget* w = grid.indexWidget(grid.model()->index(r, c)))
        open << QStringLiteral("%1,%2%3").arg(r).arg(c).arg(w == editor ? QString() : QStringLiteral(" other"));
  facts << QStringLiteral("editors at ") + open.join(QLatin1Char(' '));
  if (editor && !open.isEmpty()) {
    const QRect place = editor->geometry();
    facts << QStringLiteral("editor text %1 cursor %2 selected %3 focus %4 visible %5 at %6,%7 %8x%9")
                 .arg(editor->text()).arg(editor->cursorPosition()).arg(editor->selectedText())
                 .arg(editor->hasFocus()).arg(editor->isVisible())
                 .arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height());
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral("45"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
  }
  facts << QStringLiteral("cells after the commit ") + dump(grid);
  return facts;
}

}  // namespace

Q_DECLARE_METATYPE(Operation)
Q_DECLARE_METATYPE(Editing)

class ColumnCountTest : public QObject {
  Q_OBJECT

 private slots:
  void same_as_qt_data() {
    QTest::addColumn<QList<int>>("block");  // top, left, bottom, right; empty: none
    QTest::addColumn<QPoint>("current");    // (column, row); x < 0: none
    QTest::addColumn<Operation>("operation");
    const QList<int> none;
    const QList<int> whole_1_2{0, 1, 39, 2};
    QTest::newRow("append at end") << QList<int>{2, 1, 4, 2} << QPoint(1, 3)
                                   << Operation([](CleverTableWidget& g) { g._add_columns_at_end(); });
    QTest::newRow("remove empty at end, current in it")
        << QList<int>{2, 1, 4, 2} << QPoint(5, 3) << Operation([](CleverTableWidget& g) { g._remove_columns_at_end(); });
    QTest::newRow("Insert Cols Left") << whole_1_2 << QPoint(1, 0) << Operation([](CleverTableWidget& g) {
      g._insert_operations(QStringLiteral("Insert Cols Left"));
    });
    QTest::newRow("Delete Selected Cols") << whole_1_2 << QPoint(2, 0) << Operation([](CleverTableWidget& g) {
      g._delete_operations(QStringLiteral("Delete Selected Cols"));
    });
    QTest::newRow("insert inside a range") << QList<int>{1, 0, 5, 3} << QPoint(2, 2)
                                           << Operation([](CleverTableWidget& g) { g._change_columns(2, 2); });
    QTest::newRow("remove inside a range") << QList<int>{1, 0, 5, 4} << QPoint(2, 2)
                                           << Operation([](CleverTableWidget& g) { g._change_columns(1, -2); });
    QTest::newRow("remove first, current in it")
        << none << QPoint(0, 4) << Operation([](CleverTableWidget& g) { g._change_columns(0, -1); });
    QTest::newRow("remove all") << QList<int>{0, 0, 2, 2} << QPoint(1, 1)
                                << Operation([](CleverTableWidget& g) { g._change_columns(0, -6); });
    QTest::newRow("move right at the last column")
        << QList<int>{1, 5, 2, 5} << QPoint(5, 1) << Operation([](CleverTableWidget& g) { g.move_right(); });
    QTest::newRow("write past the last column")
        << none << QPoint(-1, -1) << Operation([](CleverTableWidget& g) { g.set_cell_text(3, 8, QStringLiteral("x")); });
    QTest::newRow("drop empty columns")
        << none << QPoint(3, 3) << Operation([](CleverTableWidget& g) { g.clear_empty_col(); });
    QTest::newRow("Move Right beyond the content") << QList<int>{0, 3, 1, 4} << QPoint(3, 0)
                                                   << Operation([](CleverTableWidget& g) {
                                                        g._insert_operations(QStringLiteral("Move Right"));
                                                      });
  }

  void same_as_qt() {
    QFETCH(QList<int>, block);
    QFETCH(QPoint, current);
    QFETCH(Operation, operation);
    const QStringList qt_way = run(1 << 30, block, current, operation);
    const QStringList refilled = run(0, block, current, operation);
    QCOMPARE(refilled.size(), qt_way.size());
    for (int i = 0; i < qt_way.size(); ++i) QCOMPARE(refilled[i], qt_way[i]);
  }

  // With an in-cell editor open, the refill is still taken and leaves what
  // Qt's own change leaves: the editor open over its cell's new place with
  // its text, cursor and selection, its commit landing in that cell; an
  // editor in a removed column closed, nothing written elsewhere.
  void same_as_qt_with_editor_data() {
    QTest::addColumn<Editing>("editing");
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("open");  // where the editor is afterwards (row,column), "": closed
    const auto at = [](int row, int column) { return QPoint(column, row); };
    QTest::newRow("columns inserted before the editor's")
        << Editing{Editing::DoubleClick, at(7, 2)} << Operation([](CleverTableWidget& g) { g._change_columns(1, 2); })
        << QStringLiteral("7,4");
    QTest::newRow("column inserted after the editor's")
        << Editing{Editing::DoubleClick, at(7, 1)} << Operation([](CleverTableWidget& g) { g._change_columns(3, 1); })
        << QStringLiteral("7,1");
    QTest::newRow("columns removed before the editor's")
        << Editing{Editing::DoubleClick, at(8, 4)} << Operation([](CleverTableWidget& g) { g._change_columns(1, -2); })
        << QStringLiteral("8,2");
    QTest::newRow("the editor's column removed")
        << Editing{Editing::DoubleClick, at(8, 2)} << Operation([](CleverTableWidget& g) { g._change_columns(1, -2); })
        << QString();
    QTest::newRow("formula cell edited, column inserted first")
        << Editing{Editing::DoubleClick, at(9, 3)} << Operation([](CleverTableWidget& g) { g._change_columns(0, 1); })
        << QStringLiteral("9,4");
    QTest::newRow("editor opened by Tab, column added at the end")
        << Editing{Editing::Tab, at(10, 4)} << Operation([](CleverTableWidget& g) { g._add_columns_at_end(); })
        << QStringLiteral("10,4");
    QTest::newRow("editor opened by Tab, empty column removed at the end")
        << Editing{Editing::Tab, at(10, 2)} << Operation([](CleverTableWidget& g) { g._remove_columns_at_end(); })
        << QStringLiteral("10,2");
  }

  void same_as_qt_with_editor() {
    QFETCH(Editing, editing);
    QFETCH(Operation, operation);
    QFETCH(QString, open);
    const QList<int> none;
    const QStringList qt_way = run(1 << 30, none, QPoint(-1, -1), operation, editing);
    QVERIFY2(qt_way.contains(QStringLiteral("editors at ") + open), qPrintable(qt_way.join(QLatin1Char('\n'))));
    int rows_at_change = 0;
    const QStringList refilled = run(0, none, QPoint(-1, -1), operation, editing, &rows_at_change);
    // Qt changed the columns of the spare rows alone, not of all 40.
    QVERIFY2(rows_at_change > 0 && rows_at_change < 40,
             qPrintable(QStringLiteral("Qt changed the columns of %1 rows").arg(rows_at_change)));
    QCOMPARE(refilled.size(), qt_way.size());
    for (int i = 0; i < qt_way.size(); ++i) QCOMPARE(refilled[i], qt_way[i]);
  }

  // Over generated column changes, with cells, a current cell, selected
  // ranges and other cells held by index, the refill leaves what Qt's own
  // change leaves: each held index on its cell's new place, or gone with its
  // column.
  void same_as_qt_generated() {
    std::mt19937 random(4646);
    const auto below = [&random](int n) { return n > 0 ? static_cast<int>(random() % static_cast<unsigned>(n)) : 0; };
    for (int round = 0; round < 60; ++round) {
      // Now and then a grid of few rows, whose cells the held indexes fill.
      const int rows = below(3) ? 1 + below(30) : 1 + below(2);
      const int columns = below(8);
      CleverTableWidget refilled(nullptr, rows, columns), qt_way(nullptr, rows, columns);
      refilled.column_change_rows = 0;
      qt_way.column_change_rows = 1 << 30;
      std::vector<QPersistentModelIndex> held[2];
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
          if (below(3) == 0) {
            const QString text = QStringLiteral("v%1_%2").arg(r).arg(c);
            refilled.set_cell_text(r, c, text);
            qt_way.set_cell_text(r, c, text);
          }
      for (int step = 0; step < 6; ++step) {
        const int now = refilled.columnCount();
        if (now > 0) {
          // Indexes held (the same cells in both grids), and the current
          // cell moved.
          for (int n = 1 + below(4); n > 0; --n) {
            const int r = below(rows), c = below(now);
            held[0].emplace_back(refilled.model()->index(r, c));
            held[1].emplace_back(qt_way.model()->index(r, c));
          }
          if (below(2)) {
            const int cr = below(rows), cc = below(now);
            refilled.setCurrentCell(cr, cc, QItemSelectionModel::NoUpdate);
            qt_way.setCurrentCell(cr, cc, QItemSelectionModel::NoUpdate);
          }
          if (below(3) == 0) {
            const int top = below(rows), left = below(now);
            const QTableWidgetSelectionRange range(top, left, top + below(rows - top), left + below(now - left));
            refilled.setRangeSelected(range, true);
            qt_way.setRangeSelected(range, true);
          }
        }
        const int at = below(now + 1);
        const int count = below(2) || at == now ? 1 + below(3) : -(1 + below(now - at));
        refilled._change_columns(at, count);
        qt_way._change_columns(at, count);
        const QString where = QStringLiteral("round %1 step %2: %3 at %4").arg(round).arg(step).arg(count).arg(at);
        QCOMPARE(places(held[0]) + QLatin1Char(' ') + where, places(held[1]) + QLatin1Char(' ') + where);
        QCOMPARE(dump(refilled), dump(qt_way));
        QCOMPARE(refilled.currentRow(), qt_way.currentRow());
        QCOMPARE(refilled.currentColumn(), qt_way.currentColumn());
        QCOMPARE(ranges_text(refilled.selectedRanges()), ranges_text(qt_way.selectedRanges()));
      }
    }
  }
};

TRELVO_REGISTER_TEST(ColumnCountTest)
#include "test_editing_columncount.moc"
