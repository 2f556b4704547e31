// Empty cells, the content extent and its signal, trimming, header
// renumbering and the bulk guard.
#include <QMap>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <random>

#include "fitcore/limits.h"
#include "sheetgrid/clevertablewidget.h"
#include "common/testregistry.h"

using Cells = QList<QPair<QPoint, QString>>;  // (col, row) -> text
using GridChange = std::function<void(CleverTableWidget&)>;
// Registering the callable type lets QTest data columns carry a grid change, since addColumn and
// QFETCH need a known metatype.
Q_DECLARE_METATYPE(GridChange)

namespace {

// Each QPoint holds the column in x and the row in y, so {{1, 4}, "a"} writes "a" at row 4, column
// 1.
void fill(CleverTableWidget& grid, const Cells& cells) {
  for (const auto& [at, text] : cells) grid.set_cell_text(at.y(), at.x(), text);
}

// A header item that counts how often its data is read.
class CountingTitle : public QTableWidgetItem {
 public:
  explicit CountingTitle(const QString& text) : QTableWidgetItem(text) {}
  // Every read counts, for any role. reads is mutable because data() is const, and a test can
  // reset it to zero to see whether later code read the title at all.
  QVariant data(int role) const override {
    ++reads;
    return QTableWidgetItem::data(role);
  }
  mutable int reads = 0;
};

// Column titles must be the letters for the 1-based index, so column 0 is "A" and column 27 is
// "AB". Row titles must be the 1-based number. A failing QCOMPARE leaves only this helper, and the
// calling test is still marked failed.
void check_titles(const CleverTableWidget& grid) {
  for (int c = 0; c < grid.columnCount(); ++c)
    QCOMPARE(cellText(grid.horizontalHeaderItem(c)), CleverTableWidget::num_to_letters(c + 1));
  for (int r = 0; r < grid.rowCount(); ++r)
    QCOMPARE(cellText(grid.verticalHeaderItem(r)), QString::number(r + 1));
}

}  // namespace

class GridExtentTest : public QObject {
  Q_OBJECT

 private slots:
  // Only the empty string and a single space count as empty. Two blanks, a tab and any formula
  // text count as content, whether or not the formula evaluates.
  void emptyCellRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("empty");
    QTest::newRow("empty text") << "" << true;
    QTest::newRow("one blank") << " " << true;
    QTest::newRow("two blanks") << "  " << false;
    QTest::newRow("tab") << "\t" << false;
    QTest::newRow("formula error text") << "=Z99" << false;
    QTest::newRow("formula result") << "=1+1" << false;
  }
  // The write lands at row 1, column 2 of a 3x3 grid. Row 0 and column 0 stay untouched as the
  // control.
  void emptyCellRule() {
    QFETCH(QString, text);
    QFETCH(bool, empty);
    CleverTableWidget grid(nullptr, 3, 3);
    grid.set_cell_text(1, 2, text);
    QCOMPARE(grid.row_is_empty(1), empty);
    QCOMPARE(grid.col_is_empty(2), empty);
    QVERIFY(grid.row_is_empty(0));
    QVERIFY(grid.col_is_empty(0));
  }

  // The item is placed while the grid's own signals are blocked, yet its row must still count as
  // filled. Emptiness therefore follows the item's text, not only what the grid's handlers saw.
  void plainItemsCountByTheirText() {
    CleverTableWidget grid(nullptr, 2, 2);
    const QSignalBlocker block(&grid);
    grid.setItem(1, 1, new QTableWidgetItem(QStringLiteral("x")));
    QVERIFY(!grid.row_is_empty(1));
  }

  // An axis with no lines gives -1, and an axis with lines but no filled cell gives 0. Each axis
  // takes its own maximum. In "bounding rectangle", row 4 and column 2 come from different cells,
  // giving (4, 2). The blank at row 5, column 3 is ignored, so the last case gives (1, 1).
  void extent_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<int>("maxRow");
    QTest::addColumn<int>("maxCol");
    QTest::newRow("no rows, no columns") << 0 << 0 << Cells{} << -1 << -1;
    QTest::newRow("rows but no columns") << 4 << 0 << Cells{} << 0 << -1;
    QTest::newRow("all cells empty") << 6 << 4 << Cells{} << 0 << 0;
    QTest::newRow("only (0, 0)") << 6 << 4 << Cells{{{0, 0}, "a"}} << 0 << 0;
    QTest::newRow("only row 5, column 0") << 6 << 4 << Cells{{{0, 5}, "a"}} << 5 << 0;
    QTest::newRow("only row 0, column 3") << 6 << 4 << Cells{{{3, 0}, "a"}} << 0 << 3;
    QTest::newRow("bounding rectangle") << 6 << 4 << Cells{{{1, 4}, "a"}, {{2, 1}, "b"}} << 4 << 2;
    QTest::newRow("blank cells are empty") << 6 << 4 << Cells{{{3, 5}, " "}, {{1, 1}, "b"}} << 1 << 1;
  }
  // The spy is created after fill, so it counts only the two recomputations below:
  // get_max_content_pos and _max_content_pos. Both carry the same pair, and both emit even though
  // nothing changed between them.
  void extent() {
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(Cells, cells);
    QFETCH(int, maxRow);
    QFETCH(int, maxCol);
    CleverTableWidget grid(nullptr, rows, cols);
    fill(grid, cells);
    QSignalSpy spy(&grid, &CleverTableWidget::ContentsChangeSignal);
    QCOMPARE(grid.get_max_content_pos(), std::make_pair(maxRow, maxCol));
    QCOMPARE(grid.max_content_row, maxRow);
    QCOMPARE(grid.max_content_col, maxCol);
    grid._max_content_pos();
    QCOMPARE(spy.count(), 2);  // every recomputation emits, changed or not
    QCOMPARE(spy.at(0), (QList<QVariant>{maxRow, maxCol}));
    QCOMPARE(spy.at(1), spy.at(0));
  }

  // The grid reads only the cells inside the extent it has seen filled;
  // over generated sequences of writes, line changes, sorts, clears and
  // column changes (Qt's and the grid's refill), every emptiness test, the
  // content extent and the content count agree with a scan of every cell.
  void emptinessMatchesFullScan() {
    // A fixed seed replays the same sequence on every run, so a failure reported by round and step
    // can be reproduced.
    std::mt19937 random(4242);
    // below(n) yields 0..n-1. It yields 0 when n is zero or less, which avoids a modulo by zero on
    // grids with no rows or columns.
    const auto below = [&random](int n) { return n > 0 ? static_cast<int>(random() % static_cast<unsigned>(n)) : 0; };
    const QString texts[] = {QString(), QStringLiteral(" "), QStringLiteral("x"), QStringLiteral("=1+1"),
                             QStringLiteral("7")};
    // This reference rule is checked against the grid: any text except the empty string and a
    // single space is content.
    const auto filled = [](const QTableWidgetItem* it) {
      const QString text = cellText(it);
      return !text.isEmpty() && text != QStringLiteral(" ");
    };
    // Each of the 40 rounds starts from 0–11 rows and 0–5 columns and runs 60 random steps. Empty
    // grids are therefore part of the test.
    for (int round = 0; round < 40; ++round) {
      CleverTableWidget grid(nullptr, below(12), below(6));
      grid.column_change_rows = below(2) == 0 ? 3 : 1 << 30;  // the refill, or Qt's way
      for (int step = 0; step < 60; ++step) {
        // The sizes are taken before the step runs. When either size is zero, row or col is 0, and
        // inside keeps cell operations off such a grid.
        const int rows = grid.rowCount(), cols = grid.columnCount();
        const int row = below(rows), col = below(cols);
        const bool inside = rows > 0 && cols > 0;
        // Fourteen kinds are drawn evenly, so plain cell writes (cases 0–2) come up three times as
        // often as the others.
        const int kind = below(14);
        // A fresh spy for each step means the check after the switch sees only this step's
        // emissions.
        QSignalSpy extent(&grid, &CleverTableWidget::ContentsChangeSignal);
        switch (kind) {
          case 0:
          case 1:
          case 2:
            if (inside) grid.set_cell_text(row, col, texts[below(5)]);
            break;
          case 3:
            // A plain item (the grid replaces it) or a formula cell placed whole.
            if (inside && below(2))
              grid.setItem(row, col, new QTableWidgetItem(texts[below(5)]));
            else if (inside)
              grid.setItem(row, col, new CleverTableWidgetItem(texts[below(5)]));
            break;
          case 4:
            // The item's text is changed directly here, not through set_cell_text.
            if (inside && grid.item(row, col)) setCellText(grid.item(row, col), texts[below(5)]);
            break;
          case 5:
            // takeItem hands the item over, so it is deleted here.
            if (inside) delete grid.takeItem(row, col);
            break;
          case 6:
            // An insertion may go at any position from 0 up to and including rowCount, which is
            // the end. A removal needs at least one row.
            if (below(2))
              grid.insertRow(below(rows + 1));
            else if (rows > 0)
              grid.removeRow(row);
            break;
          case 7: {
            // Every cell, blank ones included, moves with its column.
            QMap<QPair<int, int>, QString> before;
            for (int r = 0; r < rows; ++r)
              for (int c = 0; c < cols; ++c)
                if (const QTableWidgetItem* it = grid.item(r, c)) before[{r, c}] = cellText(it);
            const int at = below(2) || cols == 0 ? below(cols + 1) : col;
            // A negative count removes one or two columns, capped at the columns from at to the
            // end. Otherwise 1 or 2 columns are inserted. Example: with cols 5 and at 4, min(2, 1)
            // is 1, so count is -1 and only column 4 goes.
            const int count = at < cols && below(2) ? -1 - below(std::min(2, cols - at)) : 1 + below(2);
            grid._change_columns(at, count);
            QMap<QPair<int, int>, QString> expected;
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
              const int c = it.key().second;
              // Cells in removed columns disappear. Cells left of at stay put, and the rest shift
              // by count. With at 1 and count -2, column 3 becomes column 1. With at 1 and count
              // 2, column 1 becomes column 3.
              if (count < 0 && c >= at && c < at - count) continue;
              expected[{it.key().first, c < at ? c : c + count}] = it.value();
            }
            QMap<QPair<int, int>, QString> now;
            for (int r = 0; r < grid.rowCount(); ++r)
              for (int c = 0; c < grid.columnCount(); ++c)
                if (const QTableWidgetItem* it = grid.item(r, c)) now[{r, c}] = cellText(it);
            // The comparison is exact, so a cell that is lost, duplicated or left in its old place
            // fails the test.
            QCOMPARE(now, expected);
            break;
          }
          case 8:
            // The new row count can grow, shrink or drop to zero.
            grid.setRowCount(below(14));
            break;
          case 9:
            // This goes through the grid's own column-count path, giving 0–7 columns.
            grid._set_column_count(below(8));
            break;
          case 10:
            if (cols > 0) grid.sortItems(col, below(2) ? Qt::AscendingOrder : Qt::DescendingOrder);
            break;
          case 11:
            // clearContents runs in about one step in three and clear in about two in nine. The
            // remaining steps change nothing.
            if (below(3) == 0)
              grid.clearContents();
            else if (below(3) == 0)
              grid.clear();
            break;
          case 12: {
            // A write unseen by the grid's own signals' receivers.
            const QSignalBlocker quiet(&grid);
            if (inside) grid.setItem(row, col, new QTableWidgetItem(texts[below(5)]));
            break;
          }
          case 13:
            // This is a plain Qt column insertion, not the grid's _change_columns.
            if (cols > 0) grid.insertColumn(below(cols + 1));
            break;
        }
        // The reference extent follows the extent_data rules: -1 for an axis without lines,
        // otherwise at least 0, then the largest filled row and column.
        int max_row = grid.rowCount() > 0 ? 0 : -1, max_col = grid.columnCount() > 0 ? 0 : -1;
        for (int r = 0; r < grid.rowCount(); ++r)
          for (int c = 0; c < grid.columnCount(); ++c)
            if (filled(grid.item(r, c))) {
              max_row = std::max(max_row, r);
              max_col = std::max(max_col, c);
            }
        // A cell written: the extent its own handling found.
        if (kind <= 4 && !extent.isEmpty())
          QCOMPARE(extent.last(), (QList<QVariant>{max_row, max_col}));
        // Every few steps the extent, which narrows what the grid reads.
        if (below(3) == 0) QCOMPARE(grid.get_max_content_pos(), std::make_pair(max_row, max_col));
        // units sums the QString size of each filled cell's text, and it must match
        // content().units exactly.
        qint64 count = 0, units = 0;
        // Rows -1 and rowCount lie outside the grid. The inner loop does not run for them, so
        // row_is_empty must report them as empty.
        for (int r = -1; r <= grid.rowCount(); ++r) {
          bool empty = true;
          for (int c = 0; c < grid.columnCount() && r >= 0 && r < grid.rowCount(); ++c)
            if (filled(grid.item(r, c))) {
              empty = false;
              ++count;
              units += cellText(grid.item(r, c)).size();
            }
          QVERIFY2(grid.row_is_empty(r) == empty, qPrintable(QStringLiteral("round %1 step %2 row %3").arg(round).arg(step).arg(r)));
        }
        // Columns get the same out-of-range probes, at -1 and at columnCount.
        for (int c = -1; c <= grid.columnCount(); ++c) {
          bool empty = true;
          for (int r = 0; r < grid.rowCount() && c >= 0 && c < grid.columnCount(); ++r)
            if (filled(grid.item(r, c))) empty = false;
          QVERIFY2(grid.col_is_empty(c) == empty, qPrintable(QStringLiteral("round %1 step %2 column %3").arg(round).arg(step).arg(c)));
        }
        QCOMPARE(grid.content().filled, count);
        QCOMPARE(grid.content().units, units);
      }
    }
  }

  void trimming_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("infinite");
    QTest::addColumn<int>("rowsAfter");
    QTest::addColumn<int>("colsAfter");
    // Rows 0 and 2 of a single column are filled, leaving row 1 as the empty row between them.
    const Cells rows02{{{0, 0}, "a"}, {{0, 2}, "c"}};
    QTest::newRow("interior empty row removed") << 3 << 1 << rows02 << true << false << 2 << 1;
    QTest::newRow("self-extending: nothing") << 3 << 1 << rows02 << true << true << 3 << 1;
    QTest::newRow("read-only: nothing") << 3 << 1 << rows02 << false << false << 3 << 1;
    QTest::newRow("all empty: columns go, rows stay") << 3 << 2 << Cells{} << true << false << 3 << 0;
    QTest::newRow("rows without columns: nothing") << 3 << 0 << Cells{} << true << false << 3 << 0;
    QTest::newRow("columns without rows: nothing") << 0 << 3 << Cells{} << true << false << 0 << 3;
    // Cells at row 1, column 1 and row 2, column 2 leave row 0 and column 0 empty, so the 3x3 grid
    // becomes 2x2.
    QTest::newRow("empty first row and column removed")
        << 3 << 3 << Cells{{{1, 1}, "x"}, {{2, 2}, "y"}} << true << false << 2 << 2;
  }
  // The spy starts after fill, so it sees only what clear_empty_space emits, and the test expects
  // nothing.
  void trimming() {
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(Cells, cells);
    QFETCH(bool, editable);
    QFETCH(bool, infinite);
    QFETCH(int, rowsAfter);
    QFETCH(int, colsAfter);
    CleverTableWidget grid(nullptr, rows, cols, true, false, infinite);
    fill(grid, cells);
    if (!editable) grid.disable_editing();
    QSignalSpy spy(&grid, &CleverTableWidget::ContentsChangeSignal);
    grid.clear_empty_space();
    QCOMPARE(grid.rowCount(), rowsAfter);
    QCOMPARE(grid.columnCount(), colsAfter);
    QCOMPARE(spy.count(), 0);  // trimming does not recompute the extent
  }

  // The program's own trimming and column renumbering, which a read-only
  // grid undergoes as well; a self-extending grid is not trimmed.
  void ownTrimmingAndRenumbering_data() {
    QTest::addColumn<bool>("editable");
    QTest::addColumn<bool>("infinite");
    QTest::addColumn<int>("rowsAfter");
    QTest::addColumn<int>("colsAfter");
    QTest::newRow("editable") << true << false << 2 << 1;
    QTest::newRow("read-only") << false << false << 2 << 1;
    QTest::newRow("self-extending, read-only: not trimmed") << false << true << 3 << 3;
  }
  // Only column 1 is filled, at rows 0 and 2, so row 1 and columns 0 and 2 are empty. Trimming
  // leaves 2x1 with "c" at (1, 0). Without trimming, "c" stays at (2, 1).
  void ownTrimmingAndRenumbering() {
    QFETCH(bool, editable);
    QFETCH(bool, infinite);
    QFETCH(int, rowsAfter);
    QFETCH(int, colsAfter);
    CleverTableWidget grid(nullptr, 3, 3, true, false, infinite);
    fill(grid, {{{1, 0}, "a"}, {{1, 2}, "c"}});
    grid.setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("x")));
    if (!editable) grid.disable_editing();
    grid.trim_empty_space();
    QCOMPARE(grid.rowCount(), rowsAfter);
    QCOMPARE(grid.columnCount(), colsAfter);
    QCOMPARE(cellText(grid.item(rowsAfter - 1, colsAfter == 1 ? 0 : 1)), QStringLiteral("c"));
    // The custom "x" title is replaced by letters. Row titles are not created, and the editable
    // state and edit triggers keep following whether editing was disabled.
    grid.number_header_col();
    for (int c = 0; c < grid.columnCount(); ++c)
      QCOMPARE(cellText(grid.horizontalHeaderItem(c)), CleverTableWidget::num_to_letters(c + 1));
    QVERIFY(!grid.verticalHeaderItem(0));
    QCOMPARE(grid.is_editable(), editable);
    QCOMPARE(grid.editTriggers() == QAbstractItemView::NoEditTriggers, !editable);
  }

  // Removing the empty middle row moves "c" from row 2 up to row 1, not elsewhere.
  void trimmingKeepsOrder() {
    CleverTableWidget grid(nullptr, 3, 1);
    fill(grid, {{{0, 0}, "a"}, {{0, 2}, "c"}});
    grid.clear_empty_row();
    QCOMPARE(cellText(grid.item(1, 0)), QStringLiteral("c"));
  }

  // The numbering has no zero digit, so 0 gives the empty string. 52 is 1×26 + 26, which gives
  // "AZ". 703 is 26×26 + 26 + 1, which gives "AAA".
  void letters_data() {
    QTest::addColumn<long long>("n");
    QTest::addColumn<QString>("letters");
    QTest::newRow("0") << 0LL << "";
    QTest::newRow("1") << 1LL << "A";
    QTest::newRow("26") << 26LL << "Z";
    QTest::newRow("27") << 27LL << "AA";
    QTest::newRow("52") << 52LL << "AZ";
    QTest::newRow("53") << 53LL << "BA";
    QTest::newRow("702") << 702LL << "ZZ";
    QTest::newRow("703") << 703LL << "AAA";
  }
  void letters() {
    QFETCH(long long, n);
    QFETCH(QString, letters);
    QCOMPARE(CleverTableWidget::num_to_letters(n), letters);
  }

  // With 28 columns, column 27 is number 28, which is 1×26 + 2, so its title is "AB". The
  // renumbered header items are formula cells.
  void renumbering() {
    CleverTableWidget grid(nullptr, 10, 28);
    grid.setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("x")));
    grid.renumber_header();
    QCOMPARE(cellText(grid.horizontalHeaderItem(0)), QStringLiteral("A"));
    QCOMPARE(cellText(grid.horizontalHeaderItem(25)), QStringLiteral("Z"));
    QCOMPARE(cellText(grid.horizontalHeaderItem(27)), QStringLiteral("AB"));
    QVERIFY(asFormulaCell(grid.horizontalHeaderItem(27)));
    QCOMPARE(cellText(grid.verticalHeaderItem(0)), QStringLiteral("1"));
    QCOMPARE(cellText(grid.verticalHeaderItem(9)), QStringLiteral("10"));
  }

  // Titles are announced with one headerDataChanged per orientation, over
  // the lines whose title changed; a header item keeps its other data.
  void renumberingAnnouncesChangedTitles() {
    // The first renumbering announces every column (0–2) and every row (0–5). The custom row item
    // keeps its tooltip, so its text is changed in place rather than the item being replaced.
    CleverTableWidget grid(nullptr, 6, 3);
    auto* own = new QTableWidgetItem(QStringLiteral("x"));
    own->setToolTip(QStringLiteral("tip"));
    grid.setVerticalHeaderItem(0, own);
    QSignalSpy spy(grid.model(), &QAbstractItemModel::headerDataChanged);
    grid.renumber_header();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0), (QVariantList{QVariant::fromValue(Qt::Horizontal), 0, 2}));
    QCOMPARE(spy.at(1), (QVariantList{QVariant::fromValue(Qt::Vertical), 0, 5}));
    QCOMPARE(cellText(grid.verticalHeaderItem(0)), QStringLiteral("1"));
    QCOMPARE(grid.verticalHeaderItem(0)->toolTip(), QStringLiteral("tip"));
    QCOMPARE(grid.model()->headerData(5, Qt::Vertical).toString(), QStringLiteral("6"));

    // Two rows inserted at row 2: titles from row 2 on change, the rest stay.
    spy.clear();
    // The grid now has 8 rows, and rows 2–7 need new numbers. Columns are unchanged, so the only
    // announcement is vertical.
    grid.model()->insertRows(2, 2);
    grid.renumber_header();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0), (QVariantList{QVariant::fromValue(Qt::Vertical), 2, 7}));
    for (int r = 0; r < grid.rowCount(); ++r) QCOMPARE(cellText(grid.verticalHeaderItem(r)), QString::number(r + 1));

    // Nothing to change: nothing announced.
    spy.clear();
    grid.renumber_header();
    QCOMPARE(spy.count(), 0);
  }

  // Renumbering looks only at the titles a change may have made wrong: the
  // lines from the first one inserted or removed on, lines added at the end,
  // titles set by other code. Afterwards every title is right again.
  void renumberingLooksAtChangedTitlesOnly_data() {
    // Rows before firstMoved keep their title objects. The retitled row is left out of the read
    // check because its title had to be read to be corrected.
    QTest::addColumn<GridChange>("change");
    QTest::addColumn<int>("firstMoved");  // rows before it keep their place
    QTest::addColumn<int>("retitled");    // a row whose title was changed, or -1
    // Growing from 40 to 45 rows leaves rows 0–39 where they were.
    QTest::newRow("rows appended") << GridChange([](CleverTableWidget& g) { g.setRowCount(45); }) << 40 << -1;
    QTest::newRow("rows inserted") << GridChange([](CleverTableWidget& g) { g.insertRow(25); }) << 25 << -1;
    QTest::newRow("rows removed") << GridChange([](CleverTableWidget& g) { g.model()->removeRows(30, 3); })
                                  << 30 << -1;
    QTest::newRow("last rows removed") << GridChange([](CleverTableWidget& g) { g.setRowCount(38); }) << 38 << -1;
    QTest::newRow("title set by other code")
        << GridChange([](CleverTableWidget& g) { setCellText(g.verticalHeaderItem(7), QStringLiteral("Own")); })
        << 40 << 7;
    QTest::newRow("title item replaced") << GridChange([](CleverTableWidget& g) {
      g.setVerticalHeaderItem(12, new QTableWidgetItem(QStringLiteral("x")));
    }) << 40 << 12;
    // While the grid is read-only, renumbering leaves the custom title alone. Editing is enabled
    // again so the test's own renumbering then corrects row 3.
    QTest::newRow("title set while read-only") << GridChange([](CleverTableWidget& g) {
      g.disable_editing();
      setCellText(g.verticalHeaderItem(3), QStringLiteral("Own"));
      g.insertRow(35);
      g.renumber_header();
      QCOMPARE(cellText(g.verticalHeaderItem(3)), QStringLiteral("Own"));
      g.enable_editing();
    }) << 35 << 3;
    // Column changes move no rows, so no row title may be read at all.
    QTest::newRow("columns inserted and removed") << GridChange([](CleverTableWidget& g) {
      g.insertColumn(1);
      g.model()->removeColumns(3, 2);
      g.setColumnCount(30);
    }) << 40 << -1;
    // A small column_change_rows makes these column changes go through the grid's row refill. No
    // row title may be read here either.
    QTest::newRow("columns changed by refilling the rows") << GridChange([](CleverTableWidget& g) {
      g.column_change_rows = 10;
      g._change_columns(0, 2);
      g._change_columns(3, -1);
      g._set_column_count(8);
    }) << 40 << -1;
    QTest::newRow("column title set by other code") << GridChange([](CleverTableWidget& g) {
      setCellText(g.horizontalHeaderItem(2), QStringLiteral("Own"));
      g.setHorizontalHeaderItem(3, new QTableWidgetItem(QStringLiteral("x")));
    }) << 40 << -1;
  }
  void renumberingLooksAtChangedTitlesOnly() {
    QFETCH(GridChange, change);
    QFETCH(int, firstMoved);
    QFETCH(int, retitled);
    // Every row title is a counting item that already holds the right number, and the first
    // renumbering establishes the grid's state.
    CleverTableWidget grid(nullptr, 40, 5);
    QList<CountingTitle*> titles;
    for (int r = 0; r < grid.rowCount(); ++r) {
      titles << new CountingTitle(QString::number(r + 1));
      grid.setVerticalHeaderItem(r, titles.last());
    }
    grid.renumber_header();
    check_titles(grid);
    change(grid);
    // Only the titles that kept their place are still alive for sure.
    const auto reset = [&] {
      for (int r = 0; r < firstMoved; ++r)
        if (r != retitled) titles[r]->reads = 0;
    };
    reset();
    grid.renumber_header();
    // Zero reads shows that renumbering skipped the untouched titles rather than reading and
    // comparing them.
    for (int r = 0; r < firstMoved; ++r)
      if (r != retitled) QCOMPARE(titles[r]->reads, 0);
    check_titles(grid);
    // Nothing changed since: nothing is read, nothing announced.
    reset();
    QSignalSpy spy(grid.model(), &QAbstractItemModel::headerDataChanged);
    grid.renumber_header();
    QCOMPARE(spy.count(), 0);
    for (int r = 0; r < firstMoved; ++r)
      if (r != retitled) QCOMPARE(titles[r]->reads, 0);
  }

  // Titles set by other code on 65 scattered rows (0, 2, ..., 128) of a
  // 200-row grid: one renumbering rights every one of them.
  void renumberingRightsManyScatteredTitles() {
    // One renumbering first sets every title. Then 65 titles are overwritten, and a second
    // renumbering must correct them all.
    CleverTableWidget grid(nullptr, 200, 2);
    grid.renumber_header();
    for (int r = 0; r <= 128; r += 2) setCellText(grid.verticalHeaderItem(r), QStringLiteral("Own"));
    grid.renumber_header();
    check_titles(grid);
  }

  void renumberingReadOnly() {
    // The fourth argument is false here. Renumbering keeps the "x" title and creates no missing
    // header items.
    CleverTableWidget grid(nullptr, 2, 2, false);
    grid.setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("x")));
    grid.renumber_header();
    QCOMPARE(grid.horizontalHeaderItem(0)->text(), QStringLiteral("x"));
    QVERIFY(!grid.horizontalHeaderItem(1));
    QVERIFY(!grid.verticalHeaderItem(0));
  }

  // The writes reach row 49 and column 49 % 3 at most, which is 2, so the final extent is (49, 2).
  // Ending the inner guard emits nothing, because only the outer one closes the bulk.
  // get_max_content_pos inside the bulk emits nothing either, since the count is exactly 1
  // afterwards.
  void bulkDefersTheExtent() {
    CleverTableWidget grid(nullptr, 2, 2);
    QSignalSpy spy(&grid, &CleverTableWidget::ContentsChangeSignal);
    {
      CleverTableWidget::BulkGuard outer(grid);
      {
        CleverTableWidget::BulkGuard inner(grid);
        for (int i = 0; i < 50; ++i) grid.set_cell_text(i, i % 3, QString::number(i));
        QVERIFY(grid.inBulk());
      }
      QCOMPARE(spy.count(), 0);
      QCOMPARE(grid.get_max_content_pos(), std::make_pair(0, 0));  // stale inside
    }
    QVERIFY(!grid.inBulk());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0), (QList<QVariant>{49, 2}));
  }

  // A bulk without writes ends silently, and the extra endBulk emits nothing.
  void bulkWithoutWritesEmitsNothing() {
    CleverTableWidget grid(nullptr, 2, 2);
    QSignalSpy spy(&grid, &CleverTableWidget::ContentsChangeSignal);
    { CleverTableWidget::BulkGuard guard(grid); }
    grid.endBulk();  // unmatched: ignored
    QCOMPARE(spy.count(), 0);
  }

  // Writing at row 3, column 1 grows the empty grid to 4x2. The formula then sees A1, which is row
  // 0, column 0, holding "2", and shows "6.0". A negative row and column kMaxCols are refused with
  // false.
  void setCellTextPlacesBeforeEvaluating() {
    CleverTableWidget grid;
    QVERIFY(grid.set_cell_text(0, 0, QStringLiteral("2")));
    QVERIFY(grid.set_cell_text(3, 1, QStringLiteral("=A1*3")));
    QCOMPARE(grid.rowCount(), 4);
    QCOMPARE(grid.columnCount(), 2);
    QCOMPARE(cellText(grid.item(3, 1)), QStringLiteral("6.0"));
    QVERIFY(!grid.set_cell_text(-1, 0, QStringLiteral("x")));
    QVERIFY(!grid.set_cell_text(0, trelvo::limits::kMaxCols, QStringLiteral("x")));
  }
};

TRELVO_REGISTER_TEST(GridExtentTest)
#include "test_content.moc"
