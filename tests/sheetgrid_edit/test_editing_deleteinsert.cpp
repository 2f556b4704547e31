// Delete and insert operations on a small fixture, the routing of the Del and
// insert commands, and the chooser dialog.
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QMap>
#include <QSignalSpy>
#include <QTest>

#include <optional>
#include <random>
#include <vector>

#include "common/memoryfigure.h"
#include "editfixture.h"
#include "fitcore/limits.h"
#include "sheetgrid/deleteinsertdialog.h"

using namespace trelvo::test;

namespace {

const QStringList kFixture{"a0,b0,c0,d0", "a1,b1,c1,d1", "a2,b2,c2,d2"};

// Checks the radio button with `text` (none for "") and presses OK.
ModalGuard::Action choose(const QString& text) {
  // The returned action is what the guard runs on a modal widget it sees; anything that is not the
  // chooser dialog is left alone, and OK is pressed whether or not a radio matched.
  return [text](QWidget* w) {
    auto* dialog = qobject_cast<DeleteInsertDialog*>(w);
    if (!dialog) return;
    // Every button whose text equals the wanted one is checked; with "" none of the four labels
    // match, so OK goes out with nothing chosen, which dialogChoices shows sends an empty message.
    for (QRadioButton* b : {dialog->radioButtonA, dialog->radioButtonB, dialog->radioButtonC,
                            dialog->radioButtonD})
      if (b->text() == text) b->setChecked(true);
    dialog->buttonOK->click();
  };
}

// A grid of texts shifted place by place, as the shifts are defined: every
// place of the span a shift passes over is written, each with the text its
// source shows (a formula's result) or "" (no source, or one without an
// item). `written` marks the places so rewritten.
struct PlaceByPlace {
  // Starts as a copy of the grid's item texts; after run, a written place holding "" means the
  // real grid must have no item there at all, not an empty one.
  std::vector<std::vector<std::optional<QString>>> cells;  // none: no item
  // Same shape as cells; true only for the places a shift rewrote, which the test expects to hold
  // plain cells or nothing, while the rest must keep their original items.
  std::vector<std::vector<bool>> written;

  int rows() const { return int(cells.size()); }
  // Reads row 0 only, so every row must keep one length; the Move Right growth below appends to
  // all rows together for that reason.
  int cols() const { return cells.empty() ? 0 : int(cells[0].size()); }
  QString text(int r, int c) const { return cells[r][c].value_or(QString()); }
  void write(int r, int c, const QString& text) {
    cells[r][c] = text;
    written[r][c] = true;
  }
  // An empty text or a single space is not content: such a cell neither stretches the span Move
  // Right or Move Down writes nor the expected content extent.
  static bool content(const QString& text) { return !text.isEmpty() && text != QStringLiteral(" "); }

  // The bounds are inclusive and must lie inside the grid; a message other than the four shift
  // names leaves cells and written as they are.
  void run(const QString& message, int top, int left, int bottom, int right) {
    const int h = bottom - top + 1, w = right - left + 1;
    // Move Left rewrites, in the block's rows, every column from left to the last: target t takes
    // column t + w, or "" past the end. On kFixture with rows 0..1, columns 1..2 (w = 2), column 1
    // takes d, columns 2 and 3 take "", giving "a0,d0,~,~".
    if (message == QLatin1String("Move Left")) {
      const int C = cols();
      for (int s = left + w; s <= C + w - 1; ++s)
        for (int r = top; r <= bottom; ++r) write(r, s - w, s < cols() ? text(r, s) : QString());
    } else if (message == QLatin1String("Move Up")) {
      // Move Up mirrors Move Left over rows: each row from top down takes row + h in the block's
      // columns, or "" once that lies past the last row.
      const int R = rows();
      for (int s = top + h; s <= R + h - 1; ++s)
        for (int c = left; c <= right; ++c) write(s - h, c, s < rows() ? text(s, c) : QString());
    } else if (message == QLatin1String("Move Right")) {
      // last is the rightmost column with content in the block's rows; the scan stops at the first
      // such column from the right, and stays 0 both when there is none and when content sits only
      // in column 0.
      int last = 0;
      for (int c = cols() - 1; c >= 0 && last == 0; --c)
        for (int r = top; r <= bottom; ++r)
          if (content(text(r, c))) last = c;
      // T is the width the shifted content needs. On kFixture with the block at row 0, column 1 (w
      // = 1), d0 sits in column 3, so T = 3 + 1 + 1 = 5 and one column is appended to every row.
      const int T = last + 1 + w;
      // Growth only adds; when T is within the width the grid keeps it, and columns from T on are
      // not written.
      while (cols() < T)
        for (int r = 0; r < rows(); ++r) {
          cells[r].emplace_back();
          written[r].push_back(false);
        }
      // Walks right to left so each source is read before it is overwritten; columns left..left +
      // w - 1 become "". When T <= left, as for an empty block with nothing to its right, the loop
      // writes nothing.
      for (int c = T - 1; c >= left; --c)
        for (int r = top; r <= bottom; ++r) write(r, c, c >= left + w ? text(r, c - w) : QString());
    } else if (message == QLatin1String("Move Down")) {
      // Move Down mirrors Move Right over rows. On kFixture with row 1, columns 0..1 (h = 1), row
      // 2 has content, so T = 2 + 1 + 1 = 4, matching the four-row expected grid.
      int last = 0;
      for (int r = rows() - 1; r >= 0 && last == 0; --r)
        for (int c = left; c <= right; ++c)
          if (content(text(r, c))) last = r;
      const int T = last + 1 + h;
      while (rows() < T) {
        // Appended rows take the current width and start unwritten; only the block's columns in
        // them are then written.
        cells.emplace_back(cols());
        written.emplace_back(cols(), false);
      }
      for (int r = T - 1; r >= top; --r)
        for (int c = left; c <= right; ++c) write(r, c, r >= top + h ? text(r - h, c) : QString());
    }
  }
};

}  // namespace

// Qt Test slots: each slot ending in _data adds the rows that the slot of the same name without
// that ending fetches.
class DeleteInsertTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives the starting cells, which slot receives the message, the message, the selected
  // block and the expected dump after the call; rows are joined by " / " and "~" marks an empty
  // place both in fill input and in the dump.
  void operations_data() {
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("side");  // "delete" or "insert"
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<int>>("block");  // top, left, bottom, right
    QTest::addColumn<QString>("grid");
    QTest::newRow("move left: right cells close the gap")
        << kFixture << "delete" << "Move Left" << QList<int>{0, 1, 1, 2}
        << "a0,d0,~,~ / a1,d1,~,~ / a2,b2,c2,d2";
    QTest::newRow("move up: cells below close the gap")
        << kFixture << "delete" << "Move Up" << QList<int>{0, 1, 1, 1}
        << "a0,b2,c0,d0 / a1,~,c1,d1 / a2,~,c2,d2";
    QTest::newRow("move up from the last row empties the block")
        << kFixture << "delete" << "Move Up" << QList<int>{1, 2, 2, 2}
        << "a0,b0,c0,d0 / a1,b1,~,d1 / a2,b2,~,d2";
    QTest::newRow("delete rows of the block")
        << kFixture << "delete" << "Delete Selected Rows" << QList<int>{1, 1, 1, 2}
        << "a0,b0,c0,d0 / a2,b2,c2,d2";
    QTest::newRow("delete columns of the block")
        << kFixture << "delete" << "Delete Selected Cols" << QList<int>{0, 1, 0, 2}
        << "a0,d0 / a1,d1 / a2,d2";
    // Message names are matched with their case: a lower-case name is handled like an empty one,
    // logging "Empty Message" and changing nothing.
    QTest::newRow("lower-case name is an empty message")
        << kFixture << "delete" << "move left" << QList<int>{0, 1, 1, 2} << kFixture.join(" / ");
    QTest::newRow("empty delete message") << kFixture << "delete" << "" << QList<int>{0, 0, 0, 0}
                                          << kFixture.join(" / ");
    QTest::newRow("move right grows the grid when content reaches the end")
        << kFixture << "insert" << "Move Right" << QList<int>{0, 1, 0, 1}
        << "a0,~,b0,c0,d0 / a1,b1,c1,d1,~ / a2,b2,c2,d2,~";
    // Column 0 holds the only content, so by the PlaceByPlace rule last = 0 and T = 0 + 1 + 1 = 2,
    // which does not reach column 2: nothing is written.
    QTest::newRow("move right with nothing right of an empty block")
        << QStringList{"a,~,~,~", "b,~,~,~"} << "insert" << "Move Right" << QList<int>{0, 2, 1, 2}
        << "a,~,~,~ / b,~,~,~";
    QTest::newRow("move down grows the grid")
        << kFixture << "insert" << "Move Down" << QList<int>{1, 0, 1, 1}
        << "a0,b0,c0,d0 / ~,~,c1,d1 / a1,b1,c2,d2 / a2,b2,~,~";
    // Rows 1 and 2 are empty, so T = 0 + 1 + 1 = 2 stays below the three rows and no row is
    // appended; row 1 is only emptied again.
    QTest::newRow("move down below all content appends no row")
        << QStringList{"a,b", "~,~", "~,~"} << "insert" << "Move Down" << QList<int>{1, 0, 1, 1}
        << "a,b / ~,~ / ~,~";
    QTest::newRow("insert rows above the block")
        << kFixture << "insert" << "Insert Rows Above" << QList<int>{1, 1, 2, 1}
        << "a0,b0,c0,d0 / ~,~,~,~ / ~,~,~,~ / a1,b1,c1,d1 / a2,b2,c2,d2";
    QTest::newRow("insert columns left of the block")
        << kFixture << "insert" << "Insert Cols Left" << QList<int>{0, 2, 0, 3}
        << "a0,b0,~,~,c0,d0 / a1,b1,~,~,c1,d1 / a2,b2,~,~,c2,d2";
    QTest::newRow("empty insert message") << kFixture << "insert" << "" << QList<int>{0, 0, 0, 0}
                                          << kFixture.join(" / ");
  }
  void operations() {
    QFETCH(QStringList, cells);
    QFETCH(QString, side);
    QFETCH(QString, message);
    QFETCH(QList<int>, block);
    QFETCH(QString, grid);
    CleverTableWidget table;
    fill(table, cells);
    select(table, block[0], block[1], block[2], block[3]);
    // Set before the call so the check below can see whether the operation forgets a header hit.
    table.selected_col = 0;
    QSignalSpy extent(&table, &CleverTableWidget::ContentsChangeSignal);
    LogCapture log;
    // Reached as Qt slots, as the chooser dialog's signals reach them.
    QVERIFY(QMetaObject::invokeMethod(
        &table, side == QLatin1String("delete") ? "_delete_operations" : "_insert_operations",
        Q_ARG(QString, message)));
    QCOMPARE(dump(table), grid);
    // Exactly one ContentsChangeSignal per call, even when an empty or unknown message leaves the
    // grid unchanged.
    QCOMPARE(extent.count(), 1);
    // Only the lower-case and empty rows count as unknown here; every other message in the data is
    // a known name.
    const bool known = !message.isEmpty() && message != QLatin1String("move left");
    QCOMPARE(log.count(QStringLiteral("Empty Message")), known ? 0 : 1);
    // The delete side and the whole-line insertions forget the header hit.
    const bool resets = side == QLatin1String("delete") || message.startsWith(QLatin1String("Insert"));
    QCOMPARE(table.selected_col.has_value(), !resets);
    // Headers are renumbered to the new counts.
    for (int c = 0; c < table.columnCount(); ++c)
      QCOMPARE(cellText(table.horizontalHeaderItem(c)), CleverTableWidget::num_to_letters(c + 1));
    for (int r = 0; r < table.rowCount(); ++r)
      QCOMPARE(cellText(table.verticalHeaderItem(r)), QString::number(r + 1));
  }

  void shiftedCellsArriveAsPlainValues() {
    CleverTableWidget grid;
    // Column 2 holds a formula on B1, which holds 2, so it shows 6.0.
    fill(grid, {"x,2,=B1*3"});
    select(grid, 0, 2, 0, 2);
    // bold_text returns a callable that is invoked at once on the selected formula cell, which is
    // then also right-aligned, so the cell carries style before the shift.
    grid.bold_text(QStringLiteral("Y"))();
    grid.item(0, 2)->setTextAlignment(Qt::AlignRight);
    select(grid, 0, 0, 0, 0);
    // Deleting column 0 with Move Left brings 2 into column 0 and the formula's shown result into
    // column 1.
    grid._delete_operations(QStringLiteral("Move Left"));
    QCOMPARE(dump(grid), QStringLiteral("2,6.0,~"));
    // The moved cell must be a plain value: no formula, no bold font and no alignment data at all.
    const CleverTableWidgetItem* moved = asFormulaCell(grid.item(0, 1));
    QVERIFY(moved && !moved->is_formula);
    QVERIFY(!moved->font().bold());
    QVERIFY(!moved->data(Qt::TextAlignmentRole).isValid());
  }

  // The four shifts on a block of a mostly empty grid (200 x 200 places, 21
  // values): the values land where they belong, and the grid holds items for
  // the values only, not for the places the shift passed over. A shift the
  // memory left cannot take warns and changes nothing.
  void shiftsOnAMostlyEmptyBlock_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<int>>("block");  // top, left, bottom, right
    QTest::addColumn<int>("down");          // where a value at (r, c) goes: (r + down, c + right),
    QTest::addColumn<int>("right");         // none where that lies before the block's start
    QTest::addColumn<int>("rows");          // the grid's shape afterwards
    QTest::addColumn<int>("cols");
    QTest::addColumn<bool>("memoryShort");
    for (const bool memoryShort : {false, true}) {
      const char* how = memoryShort ? ", memory short" : "";
      // Move Left deletes columns 0..99 of every row: a value at column c lands at c - 100, those
      // with c < 100 drop out, and the width stays 200.
      QTest::addRow("move left%s", how) << "Move Left" << QList<int>{0, 0, 199, 99} << 0 << -100 << 200 << 200 << memoryShort;
      QTest::addRow("move up%s", how) << "Move Up" << QList<int>{0, 0, 99, 199} << -100 << 0 << 200 << 200 << memoryShort;
      // Move Right needs the last content column, 194, plus 1 plus the block width 100: 295
      // columns.
      QTest::addRow("move right%s", how) << "Move Right" << QList<int>{0, 0, 199, 99} << 0 << 100 << 200 << 295 << memoryShort;
      // Move Down needs the last content row, 196, plus 1 plus the block height 100: 297 rows.
      QTest::addRow("move down%s", how) << "Move Down" << QList<int>{0, 0, 99, 199} << 100 << 0 << 297 << 200 << memoryShort;
    }
  }
  void shiftsOnAMostlyEmptyBlock() {
    QFETCH(QString, message);
    QFETCH(QList<int>, block);
    QFETCH(int, down);
    QFETCH(int, right);
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(bool, memoryShort);
    CleverTableWidget grid(nullptr, 200, 200);
    QMap<std::pair<int, int>, QString> values;
    for (int i = 0; i <= 20; ++i) {
      // Row 196 and column 194 hold the last values.
      const int r = (i * 37 + 11) % 197, c = (i * 53 + 7) % 198;
      // Each value encodes its own place as r * 1000 + c, so a value found elsewhere shows where
      // it came from; for i = 0 the place (11, 7) holds "11007".
      values[{r, c}] = QString::number(r * 1000 + c);
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it) grid.set_cell_text(it.key().first, it.key().second, it.value());
    // Proves the 21 generated places are distinct, so no value overwrote another.
    QCOMPARE(values.size(), 21);
    select(grid, block[0], block[1], block[2], block[3]);
    // Kept for the memory-short case, which must leave every text where it was.
    const QString before = dump(grid);
    QMap<std::pair<int, int>, QString> expected;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
      const int r = it.key().first + down, c = it.key().second + right;
      // Values that would land before row 0 or column 0 were inside the deleted block and are not
      // expected anywhere.
      if (r >= 0 && c >= 0) expected[{r, c}] = it.value();
    }
    QSignalSpy extent(&grid, &CleverTableWidget::ContentsChangeSignal);
    std::optional<MemoryFigure> figure;
    // The figure is built with the load reserve plus 1000 just before the call and reset right
    // after it, so only the shift runs under it.
    if (memoryShort) figure.emplace(trelvo::limits::kLoadMemoryReserve + 1000);
    MessageBoxWatch boxes;
    const bool deleting = message == QLatin1String("Move Left") || message == QLatin1String("Move Up");
    QVERIFY(QMetaObject::invokeMethod(&grid, deleting ? "_delete_operations" : "_insert_operations",
                                      Q_ARG(QString, message)));
    figure.reset();
    QVERIFY(boxes.failures().isEmpty());
    // The extent signal is sent once whether the shift runs or is refused.
    QCOMPARE(extent.count(), 1);
    if (memoryShort) {
      // A refused shift shows exactly this one warning box and keeps the 200 by 200 shape and
      // every text.
      QCOMPARE(boxes.boxes(), QStringList{QStringLiteral("警告: 表格过大，剩余内存不足，无法移动单元格")});
      QCOMPARE(grid.rowCount(), 200);
      QCOMPARE(grid.columnCount(), 200);
      QCOMPARE(dump(grid), before);
      return;
    }
    QVERIFY(boxes.boxes().isEmpty());
    QCOMPARE(grid.rowCount(), rows);
    QCOMPARE(grid.columnCount(), cols);
    // Every item the grid holds is a value where it belongs.
    QCOMPARE(items(grid), expected);
    // The expected content extent is the largest row and the largest column among the expected
    // places, taken separately.
    int lastRow = 0, lastCol = 0;
    for (const auto& [r, c] : expected.keys()) {
      lastRow = std::max(lastRow, r);
      lastCol = std::max(lastCol, c);
    }
    QCOMPARE(std::make_pair(grid.max_content_row, grid.max_content_col), std::make_pair(lastRow, lastCol));
  }

  // Over generated grids, blocks and the four shifts, against the shift done
  // place by place: the same shape, every place showing the same text, the
  // places passed over holding a plain cell (no formula, format or style)
  // for a text and no item for "", the others untouched; one extent signal.
  void shiftsMatchThePlaceByPlaceShiftOverGeneratedGrids() {
    // A fixed seed, so a failing round, named in `where`, repeats on the next run.
    std::mt19937 random(20261213);
    // pick(n) gives 0..n-1; n must be positive, which holds since rows - top and cols - left are
    // at least 1.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const QString messages[] = {"Move Left", "Move Up", "Move Right", "Move Down"};
    int moved = 0;
    for (int round = 0; round < 800; ++round) {
      const int rows = 1 + pick(7), cols = 1 + pick(7);
      CleverTableWidget grid(nullptr, rows, cols);
      grid.column_change_rows = pick(2) ? 3 : 1 << 30;  // Move Right grows by the refill, or Qt's way
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
          const int kind = pick(10);  // none, "", " ", text, number, formula
          // Kinds 0..3 leave no item (four in ten), 4 an item with empty text, 5 a single space,
          // 6..7 a text naming its place, 8 a number, 9 a formula on its row index.
          if (kind < 4) continue;
          const QString text = kind == 4   ? QString()
                               : kind == 5 ? QStringLiteral(" ")
                               : kind <= 7 ? QStringLiteral("t%1%2").arg(r).arg(c)
                               : kind == 8 ? QString::number(r * 10 + c)
                                           : QStringLiteral("=%1+1").arg(r);
          grid.set_cell_text(r, c, text);
          // A quarter of the items are bolded so the checks can see shifts drop style on written
          // places and keep it elsewhere.
          if (pick(4) == 0) {
            QFont bold = grid.item(r, c)->font();
            bold.setBold(true);
            grid.item(r, c)->setFont(bold);
          }
        }
      // Now and then the filled extent is not known, or wider than the cells.
      if (pick(4) == 0) grid.sortItems(0);
      // Writing "x" into the last place and taking the item back leaves that place without an item
      // while the grid's recorded extent can still cover it.
      if (pick(4) == 0 && !grid.item(rows - 1, cols - 1)) {
        grid.set_cell_text(rows - 1, cols - 1, QStringLiteral("x"));
        delete grid.takeItem(rows - 1, cols - 1);
      }
      // The model copies the grid's texts after these changes, so it starts from exactly what the
      // grid shows.
      PlaceByPlace model;
      for (int r = 0; r < rows; ++r) {
        model.cells.emplace_back(cols);
        model.written.emplace_back(cols, false);
        for (int c = 0; c < cols; ++c)
          if (const QTableWidgetItem* it = grid.item(r, c)) model.cells[r][c] = cellText(it);
      }
      // Formula flag and bold of each original item, compared on places the shift did not write.
      struct Kept {
        bool formula;
        bool bold;
      };
      std::vector<std::vector<std::optional<Kept>>> kept(rows, std::vector<std::optional<Kept>>(cols));
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
          if (const QTableWidgetItem* it = grid.item(r, c)) kept[r][c] = Kept{asFormulaCell(it)->is_formula, it->font().bold()};
      const int top = pick(rows), left = pick(cols);
      // top lies in 0..rows-1 and bottom in top..rows-1; with rows = 5 and top = 3, pick(2) makes
      // bottom 3 or 4, and the same holds for columns.
      const int bottom = top + pick(rows - top), right = left + pick(cols - left);
      const QString message = messages[pick(4)];
      select(grid, top, left, bottom, right);
      // The model shifts its own copy first; the grid already has the same block selected for the
      // real call.
      model.run(message, top, left, bottom, right);
      QSignalSpy extent(&grid, &CleverTableWidget::ContentsChangeSignal);
      QSignalSpy rewritten(&grid, &CleverTableWidget::CellsRewrittenSignal);
      if (message == QLatin1String("Move Left") || message == QLatin1String("Move Up"))
        grid._delete_operations(message);
      else
        grid._insert_operations(message);
      const QString where = QStringLiteral("round %1: %2 of rows %3..%4, columns %5..%6 on %7 x %8")
                                .arg(round).arg(message).arg(top).arg(bottom).arg(left).arg(right).arg(rows).arg(cols);
      QVERIFY2(grid.rowCount() == model.rows() && grid.columnCount() == model.cols(), qPrintable(where));
      int maxRow = 0, maxCol = 0;
      for (int r = 0; r < model.rows(); ++r)
        for (int c = 0; c < model.cols(); ++c) {
          const QString at = where + QStringLiteral(", cell (%1, %2)").arg(r).arg(c);
          const QTableWidgetItem* it = grid.item(r, c);
          QVERIFY2(cellText(it) == model.text(r, c), qPrintable(at));
          if (PlaceByPlace::content(model.text(r, c))) {
            maxRow = std::max(maxRow, r);
            maxCol = std::max(maxCol, c);
          }
          if (model.written[r][c]) {
            // A written place holds an item exactly when its model text is non-empty; an emptied
            // place must have no item, not an empty one.
            QVERIFY2(bool(it) == !model.text(r, c).isEmpty(), qPrintable(at));
            if (!it) continue;
            ++moved;
            const CleverTableWidgetItem* cell = asFormulaCell(it);
            // Written places with text must be plain cells: not a formula, no format, not bold.
            QVERIFY2(cell && !cell->is_formula && !cell->format && !it->font().bold(), qPrintable(at));
          } else {
            // Places added by growth lie outside kept and held nothing before, so an unwritten one
            // there must have no item.
            const bool had = r < rows && c < cols && kept[r][c];
            QVERIFY2(bool(it) == had, qPrintable(at));
            if (it)
              QVERIFY2(asFormulaCell(it)->is_formula == kept[r][c]->formula && it->font().bold() == kept[r][c]->bold,
                       qPrintable(at));
          }
        }
      // Each shift sends the extent signal and the rewrite signal exactly once.
      QVERIFY2(extent.count() == 1 && rewritten.count() == 1, qPrintable(where));
      // The grid's content extent must equal the last row and last column with content, where ""
      // and " " do not count; both are 0 when nothing counts.
      QVERIFY2(std::make_pair(grid.max_content_row, grid.max_content_col) == std::make_pair(maxRow, maxCol), qPrintable(where));
      for (int c = 0; c < grid.columnCount(); ++c)
        QVERIFY2(cellText(grid.horizontalHeaderItem(c)) == CleverTableWidget::num_to_letters(c + 1), qPrintable(where));
      for (int r = 0; r < grid.rowCount(); ++r)
        QVERIFY2(cellText(grid.verticalHeaderItem(r)) == QString::number(r + 1), qPrintable(where));
    }
    QVERIFY(moved > 1000);  // the rounds moved cells, not only emptied places
  }

  // With no selection, delete, insert and the whole-line insert all leave the grid unchanged, even
  // with a header column remembered in selected_col.
  void operationsWithoutSelectionChangeNothing() {
    CleverTableWidget grid;
    fill(grid, kFixture);
    grid.clearSelection();
    grid.selected_col = 1;
    grid._delete_operations(QStringLiteral("Delete Selected Cols"));
    grid._insert_operations(QStringLiteral("Insert Cols Left"));
    // insert_whole_base_on_selection returns a callable, invoked at once here.
    grid.insert_whole_base_on_selection(QStringLiteral("C"))();
    QCOMPARE(dump(grid), kFixture.join(" / "));
  }

  // how sets up the selection before delete_selection, choice is the radio label pressed or
  // "cancel" to press Cancel, dialog says whether a chooser must open.
  void deleteRouting_data() {
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("choice");  // radio text pressed in a dialog, if one opens
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("grid");
    QTest::newRow("header hit deletes its columns")
        << kFixture << "selected_col" << "" << false << "a0,c0,d0 / a1,c1,d1 / a2,c2,d2";
    QTest::newRow("header row hit deletes rows")
        << kFixture << "selected_row" << "" << false << "a0,b0,c0,d0 / a2,b2,c2,d2";
    QTest::newRow("left-clicked column header") << kFixture << "selectColumn" << "" << false
                                                << "a0,c0,d0 / a1,c1,d1 / a2,c2,d2";
    QTest::newRow("left-clicked row header") << kFixture << "selectRow" << "" << false
                                             << "a0,b0,c0,d0 / a2,b2,c2,d2";
    // Every column goes, leaving three rows with no columns, each dumped as an empty text.
    QTest::newRow("select-all removes every column") << kFixture << "selectAll" << "" << false
                                                      << " /  / ";
    // In a one-row grid the selected row covers whole columns, so the columns are removed and the
    // dump is empty.
    QTest::newRow("one-row grid: a whole row is whole columns")
        << QStringList{"a,b"} << "selectRow" << "" << false << "";
    QTest::newRow("inner block asks, cancel changes nothing")
        << kFixture << "block" << "cancel" << true << kFixture.join(" / ");
    QTest::newRow("inner block asks, shift left")
        << kFixture << "block" << "右侧单元格左移(L)" << true << "a0,c0,d0,~ / a1,b1,c1,d1 / a2,b2,c2,d2";
    QTest::newRow("inner block asks, shift up")
        << kFixture << "block" << "下方单元格上移(U)" << true << "a0,b1,c0,d0 / a1,b2,c1,d1 / a2,~,c2,d2";
    QTest::newRow("inner block asks, whole row")
        << kFixture << "block" << "整行(R)" << true << "a1,b1,c1,d1 / a2,b2,c2,d2";
    QTest::newRow("inner block asks, whole column")
        << kFixture << "block" << "整列(C)" << true << "a0,c0,d0 / a1,c1,d1 / a2,c2,d2";
    // OK with no radio checked sends an empty message, which changes nothing.
    QTest::newRow("inner block asks, OK without a choice")
        << kFixture << "block" << "" << true << kFixture.join(" / ");
    QTest::newRow("read-only grid ignores Del")
        << kFixture << "readonly" << "" << false << kFixture.join(" / ");
  }
  void deleteRouting() {
    QFETCH(QStringList, cells);
    QFETCH(QString, how);
    QFETCH(QString, choice);
    QFETCH(bool, dialog);
    QFETCH(QString, grid);
    CleverTableWidget table;
    fill(table, cells);
    // The default selection is the single cell at row 0, column 1, neither a whole row nor a whole
    // column, so the chooser opens.
    select(table, 0, 1, 0, 1);
    if (how == QLatin1String("selected_col")) table.selected_col = 1;
    if (how == QLatin1String("selected_row")) {
      // The row case reselects row 1 so the remembered row lies in the selection.
      select(table, 1, 1, 1, 1);
      table.selected_row = 1;
    }
    if (how == QLatin1String("selectColumn")) table.selectColumn(1);
    if (how == QLatin1String("selectRow")) table.selectRow(table.rowCount() > 1 ? 1 : 0);
    if (how == QLatin1String("selectAll")) table.selectAll();
    if (how == QLatin1String("readonly")) table.disable_editing();
    ModalGuard guard(choice == QLatin1String("cancel")
                         ? ModalGuard::Action([](QWidget* w) {
                             qobject_cast<DeleteInsertDialog*>(w)->buttonCancel->click();
                           })
                         : choose(choice));
    // The guard's action answers the chooser if one opens during this call.
    table.delete_selection();
    QCOMPARE(dump(table), grid);
    QCOMPARE(guard.seen().size(), dialog ? 1 : 0);
    QVERIFY2(guard.failures().isEmpty(), qPrintable(guard.failures().join("; ")));
    // After a completed delete both remembered header hits are cleared; read-only and cancel rows
    // do not check this.
    if (how != QLatin1String("readonly") && choice != QLatin1String("cancel"))
      QVERIFY(!table.selected_col && !table.selected_row);
  }

  void insertRouting_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("grid");
    QTest::newRow("row header hit inserts rows above")
        << "selected_row" << "" << false
        << "a0,b0,c0,d0 / ~,~,~,~ / a1,b1,c1,d1 / a2,b2,c2,d2";
    QTest::newRow("column header hit inserts columns left")
        << "selected_col" << "" << false
        << "a0,~,b0,c0,d0 / a1,~,b1,c1,d1 / a2,~,b2,c2,d2";
    // Only row 1 shifts right; the grid grows to five columns because d1 reaches the last one, so
    // the other rows gain an empty column.
    QTest::newRow("inner block asks, shift right")
        << "block" << "活动单元格右移(R)" << true
        << "a0,b0,c0,d0,~ / a1,~,b1,c1,d1 / a2,b2,c2,d2,~";
    // b1 moves to row 2 and b2 to a new row 3, so the grid grows to four rows.
    QTest::newRow("inner block asks, shift down")
        << "block" << "活动单元格下移(D)" << true
        << "a0,b0,c0,d0 / a1,~,c1,d1 / a2,b1,c2,d2 / ~,b2,~,~";
    QTest::newRow("inner block asks, rows above")
        << "block" << "整行(R)" << true << "a0,b0,c0,d0 / ~,~,~,~ / a1,b1,c1,d1 / a2,b2,c2,d2";
    QTest::newRow("inner block asks, columns left")
        << "block" << "整列(C)" << true << "a0,~,b0,c0,d0 / a1,~,b1,c1,d1 / a2,~,b2,c2,d2";
  }
  void insertRouting() {
    QFETCH(QString, how);
    QFETCH(QString, choice);
    QFETCH(bool, dialog);
    QFETCH(QString, grid);
    CleverTableWidget table;
    fill(table, kFixture);
    // The single cell (1, 1) is selected; the header rows set a remembered row or column on top of
    // it, which routes without a dialog.
    select(table, 1, 1, 1, 1);
    if (how == QLatin1String("selected_row")) table.selected_row = 1;
    if (how == QLatin1String("selected_col")) table.selected_col = 1;
    ModalGuard guard(choose(choice));
    table.insert_base_on_selection();
    QCOMPARE(dump(table), grid);
    QCOMPARE(guard.seen().size(), dialog ? 1 : 0);
    QVERIFY2(guard.failures().isEmpty(), qPrintable(guard.failures().join("; ")));
    // Only the header routes are checked for clearing the remembered hits.
    if (!dialog) QVERIFY(!table.selected_col && !table.selected_row);
  }

  // Per dialogKinds, "delete" in any letter case gets the delete labels and any other type, ""
  // included, gets the insert labels.
  void dialogKinds_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("texts");
    const QStringList del{"右侧单元格左移(L)", "下方单元格上移(U)", "整行(R)", "整列(C)"};
    const QStringList ins{"活动单元格右移(R)", "活动单元格下移(D)", "整行(R)", "整列(C)"};
    QTest::newRow("delete") << "delete" << "删除" << del;
    QTest::newRow("Delete") << "Delete" << "删除" << del;
    QTest::newRow("DELETE") << "DELETE" << "删除" << del;
    QTest::newRow("insert") << "insert" << "插入" << ins;
    QTest::newRow("empty type is insert") << "" << "插入" << ins;
    QTest::newRow("other type is insert") << "remove" << "插入" << ins;
  }
  void dialogKinds() {
    QFETCH(QString, type);
    QFETCH(QString, title);
    QFETCH(QStringList, texts);
    DeleteInsertDialog dialog(type);
    // dialog_type keeps the type exactly as passed, whatever labels it chose.
    QCOMPARE(dialog.dialog_type, type);
    QCOMPARE(dialog.windowTitle(), title);
    QCOMPARE(dialog.groupBox->title(), title);
    QVERIFY(dialog.groupBox->isFlat());
    QVERIFY(!dialog.parent());
    QCOMPARE(dialog.buttonOK->text(), QStringLiteral("确定"));
    QCOMPARE(dialog.buttonCancel->text(), QStringLiteral("取消"));
    const QList<QRadioButton*> buttons{dialog.radioButtonA, dialog.radioButtonB,
                                       dialog.radioButtonC, dialog.radioButtonD};
    for (int i = 0; i < 4; ++i) {
      QCOMPARE(buttons[i]->text(), texts[i]);
      // No radio starts checked, so OK with no choice is possible.
      QVERIFY(!buttons[i]->isChecked());
    }
  }

  void dialogChoices_data() {
    QTest::addColumn<QString>("type");
    // A button index picks radio A..D; -1 presses OK with none checked.
    QTest::addColumn<int>("button");  // -1: none checked
    QTest::addColumn<QString>("message");
    const char* del[] = {"Move Left", "Move Up", "Delete Selected Rows", "Delete Selected Cols"};
    const char* ins[] = {"Move Right", "Move Down", "Insert Rows Above", "Insert Cols Left"};
    for (int i = 0; i < 4; ++i) {
      QTest::addRow("delete %s", del[i]) << "delete" << i << del[i];
      QTest::addRow("insert %s", ins[i]) << "insert" << i << ins[i];
    }
    // With none checked, OK still sends exactly one signal, carrying an empty message.
    QTest::newRow("delete, none checked") << "delete" << -1 << "";
    QTest::newRow("insert, none checked") << "insert" << -1 << "";
  }
  void dialogChoices() {
    QFETCH(QString, type);
    QFETCH(int, button);
    QFETCH(QString, message);
    DeleteInsertDialog dialog(type);
    QSignalSpy del(&dialog, &DeleteInsertDialog::DelSignal);
    QSignalSpy ins(&dialog, &DeleteInsertDialog::InsertSignal);
    dialog.show();
    const QList<QRadioButton*> buttons{dialog.radioButtonA, dialog.radioButtonB,
                                       dialog.radioButtonC, dialog.radioButtonD};
    if (button >= 0) buttons[button]->setChecked(true);
    dialog.buttonOK->click();
    // The sending signal is chosen by an exact "delete" match, which covers the two types used
    // here.
    QSignalSpy& sent = type == QLatin1String("delete") ? del : ins;
    QSignalSpy& silent = type == QLatin1String("delete") ? ins : del;
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.first().first().toString(), message);
    QCOMPARE(silent.count(), 0);
    // OK closes the dialog after sending.
    QVERIFY(!dialog.isVisible());
  }

  void dialogCancelSendsNothing() {
    DeleteInsertDialog dialog(QStringLiteral("delete"));
    QSignalSpy del(&dialog, &DeleteInsertDialog::DelSignal);
    dialog.show();
    dialog.radioButtonA->setChecked(true);
    // Cancel closes the dialog and sends nothing, even with a radio checked.
    dialog.buttonCancel->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(del.count(), 0);
  }

  void dialogLetterKeys_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("checked");  // -1: none
    QTest::newRow("delete L") << "delete" << int(Qt::Key_L) << 0;
    QTest::newRow("delete U") << "delete" << int(Qt::Key_U) << 1;
    QTest::newRow("delete R") << "delete" << int(Qt::Key_R) << 2;
    QTest::newRow("delete C") << "delete" << int(Qt::Key_C) << 3;
    // Two insert labels both end in (R), so the key checks neither.
    QTest::newRow("insert R is ambiguous") << "insert" << int(Qt::Key_R) << -1;
    QTest::newRow("insert D") << "insert" << int(Qt::Key_D) << 1;
    QTest::newRow("insert C") << "insert" << int(Qt::Key_C) << 3;
  }
  void dialogLetterKeys() {
    QFETCH(QString, type);
    QFETCH(int, key);
    QFETCH(int, checked);
    DeleteInsertDialog dialog(type);
    dialog.show();
    dialog.activateWindow();
    // The key is sent only once the dialog is the active window, so it reaches the dialog.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key(key));
    const QList<QRadioButton*> buttons{dialog.radioButtonA, dialog.radioButtonB,
                                       dialog.radioButtonC, dialog.radioButtonD};
    for (int i = 0; i < 4; ++i) QCOMPARE(buttons[i]->isChecked(), i == checked);
    if (checked >= 0) {
      QTest::keyClick(&dialog, Qt::Key(key));  // toggle cannot uncheck it
      QVERIFY(buttons[checked]->isChecked());
    }
  }
};

TRELVO_REGISTER_TEST(DeleteInsertTest)
#include "test_editing_deleteinsert.moc"
