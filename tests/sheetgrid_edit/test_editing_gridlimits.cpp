// The commands that push cells on (Move Right, Move Down, Insert Rows Above,
// Insert Cols Left, and moving a block on the last line) at the grid's last
// row and column: a non-empty cell that would leave the grid refuses the
// command before any change; empty places beyond the limits go. And the
// memory check before a command that reshapes the grid counts the places of
// the new shape, not only the cells it holds.
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include "common/memoryfigure.h"
#include "editfixture.h"
#include "fitcore/limits.h"

using namespace trelvo::test;
namespace L = trelvo::limits;

namespace {

// The cells holding an item near both ends of the grid's `vertical` axis
// (the first and the last 16 places of each line across): (row, column) ->
// text. A sparse tall grid is read where its values are, not place by place.
QMap<std::pair<int, int>, QString> ends(const QTableWidget& grid, bool vertical) {
  QMap<std::pair<int, int>, QString> out;
  const int along = vertical ? grid.rowCount() : grid.columnCount();
  const int across = vertical ? grid.columnCount() : grid.rowCount();
  for (int line = 0; line < across; ++line)
    for (int pos = 0; pos < along; pos = pos == 15 && along > 32 ? along - 16 : pos + 1) {
      const int r = vertical ? pos : line, c = vertical ? line : pos;
      if (const QTableWidgetItem* it = grid.item(r, c)) out[{r, c}] = cellText(it);
    }
  return out;
}

const QString kPastLimits = QStringLiteral(
    "警告: 插入后表格将超出大小上限（%1 行、%2 列、共 %3 个单元格），"
    "末尾的空白行列不足以腾出位置，非空单元格将被移出表格，无法插入")
                                .arg(L::kMaxRows)
                                .arg(L::kMaxCols)
                                .arg(L::kMaxCells);

// Where the last value lies, along the command's axis.
enum class Last {
  InBlockLines,        // at the last place of the block's lines
  OutsideBlockLines,   // at the last place of another line
  ShortOfTheEnd,       // k places before the end, in the block's lines and in another
};

}  // namespace

Q_DECLARE_METATYPE(Last)

class GridLimitsTest : public QObject {
  Q_OBJECT

 private slots:
  // A grid of 3 lines across and n places along the command's axis (n at the
  // limit or one short of it), sparse: "keep" before the block, "b" at the
  // block's first place, and the last value(s). The block spans lines 0..1
  // and places 1..k.
  void pushedAtTheLastRowAndColumn_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("k");
    QTest::addColumn<Last>("last");
    QTest::addColumn<bool>("refused");
    const struct {
      const char* message;
      int limit;
    } commands[] = {{"Move Right", L::kMaxCols}, {"Insert Cols Left", L::kMaxCols},
                    {"Move Down", L::kMaxRows},  {"Insert Rows Above", L::kMaxRows}};
    for (const auto& command : commands) {
      const bool shift = QByteArray(command.message).startsWith("Move");
      for (const int n : {command.limit, command.limit - 1})
        for (const int k : {1, 2, 6}) {
          const char* size = n == command.limit ? "at the limit" : "one short";
          // A value at the end passes the limit unless one place is left for it.
          const bool passes = n + k > command.limit;
          QTest::addRow("%s, %s, block of %d, value at the end of its lines", command.message, size, k)
              << command.message << n << k << Last::InBlockLines << passes;
          // A shift moves the block's lines only.
          QTest::addRow("%s, %s, block of %d, value at the end of another line", command.message, size, k)
              << command.message << n << k << Last::OutsideBlockLines << (passes && !shift);
          QTest::addRow("%s, %s, block of %d, only empty places pass", command.message, size, k)
              << command.message << n << k << Last::ShortOfTheEnd << false;
        }
    }
  }
  void pushedAtTheLastRowAndColumn() {
    QFETCH(QString, message);
    QFETCH(int, n);
    QFETCH(int, k);
    QFETCH(Last, last);
    QFETCH(bool, refused);
    const bool vertical = message == QLatin1String("Move Down") || message == QLatin1String("Insert Rows Above");
    const bool shift = message.startsWith(QLatin1String("Move"));
    const int limit = vertical ? L::kMaxRows : L::kMaxCols;
    const auto place = [&](int line, int pos) { return vertical ? std::make_pair(pos, line) : std::make_pair(line, pos); };
    // Read-only: the insert commands work on it too, and it leaves the
    // headers as they are (titles for a million rows would take most of the
    // test's time).
    CleverTableWidget grid(nullptr, vertical ? n : 3, vertical ? 3 : n, false);
    QMap<std::pair<int, int>, QString> values;  // (line, pos) -> text
    values[{0, 0}] = QStringLiteral("keep");
    values[{0, 1}] = QStringLiteral("b");
    if (last == Last::InBlockLines) values[{1, n - 1}] = QStringLiteral("z");
    if (last == Last::OutsideBlockLines) values[{2, n - 1}] = QStringLiteral("z");
    if (last == Last::ShortOfTheEnd) {
      values[{1, n - 1 - k}] = QStringLiteral("y");
      values[{2, n - 1 - k}] = QStringLiteral("z");
    }
    {
      CleverTableWidget::BulkGuard bulk(grid);
      for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const auto [r, c] = place(it.key().first, it.key().second);
        grid.set_cell_text(r, c, it.value());
      }
    }
    const auto [top, left] = place(0, 1);
    const auto [bottom, right] = place(1, k);
    select(grid, top, left, bottom, right);
    const auto before = ends(grid, vertical);
    const int rowsBefore = grid.rowCount(), colsBefore = grid.columnCount();
    QCOMPARE(vertical ? rowsBefore : colsBefore, n);

    MessageBoxWatch boxes;
    LogCapture log;
    grid._insert_operations(message);
    QVERIFY(boxes.failures().isEmpty());
    if (refused) {
      QCOMPARE(boxes.boxes(), QStringList{kPastLimits});
      QCOMPARE(log.startingWith(QStringLiteral("Insert refused: ")).size(), 1);
      QCOMPARE(grid.rowCount(), rowsBefore);
      QCOMPARE(grid.columnCount(), colsBefore);
      QCOMPARE(ends(grid, vertical), before);
        return;
    }
    QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.boxes().join("; ")));
    QVERIFY(!log.anyStartsWith(QStringLiteral("Insert refused: ")));
    // Each value where it belongs: a shift moves the block's lines from the
    // block on, an insertion every line from the block on.
    QMap<std::pair<int, int>, QString> expected;
    int lastPos = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
      const auto [line, pos] = it.key();
      const bool moves = pos >= 1 && (!shift || line <= 1);
      expected[place(line, moves ? pos + k : pos)] = it.value();
      if (line <= 1 || !shift) lastPos = std::max(lastPos, moves ? pos + k : pos);
    }
    QCOMPARE(ends(grid, vertical), expected);
    const int along = vertical ? grid.rowCount() : grid.columnCount();
    const int across = vertical ? grid.columnCount() : grid.rowCount();
    QCOMPARE(across, 3);
    // An insertion adds k lines, less the empty ones past the limit; a
    // shift grows only as far as the block's lines' last value goes.
    QCOMPARE(along, shift ? std::max(n, lastPos + 1) : std::min(n + k, limit));
    QVERIFY(L::fits_grid(grid.rowCount(), grid.columnCount()));
  }

  // A block on the grid's last line moved past it, on grids at and one short
  // of the limits: at the row or column limit the grid cannot take the line
  // and the block stays.
  void blockMovedPastTheLastLine_data() {
    QTest::addColumn<bool>("down");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rowsAfter");  // 0: refused
    QTest::addColumn<int>("colsAfter");
    QTest::newRow("down at the row limit") << true << L::kMaxRows << 2 << 0 << 0;
    QTest::newRow("down one row short") << true << L::kMaxRows - 1 << 2 << L::kMaxRows << 2;
    QTest::newRow("right at the column limit") << false << 2 << L::kMaxCols << 0 << 0;
    QTest::newRow("right one column short") << false << 2 << L::kMaxCols - 1 << 2 << L::kMaxCols;
  }
  void blockMovedPastTheLastLine() {
    QFETCH(bool, down);
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(int, rowsAfter);
    QFETCH(int, colsAfter);
    CleverTableWidget grid(nullptr, rows, cols);
    // The block: the first place of the last line, and a value before it.
    const int r = down ? rows - 1 : 0, c = down ? 0 : cols - 1;
    grid.set_cell_text(r, c, QStringLiteral("x"));
    grid.set_cell_text(0, 0, QStringLiteral("first"));
    if (r == 0 && c == 0) QFAIL("the block must not hold the first cell");
    select(grid, r, c, r, c);
    const auto before = items(grid);
    MessageBoxWatch boxes;
    if (down)
      grid.move_down();
    else
      grid.move_right();
    QVERIFY(boxes.failures().isEmpty());
    if (rowsAfter == 0) {
      QCOMPARE(boxes.boxes(), QStringList{down ? QStringLiteral("警告: 表格已达到大小上限，无法向下移动")
                                              : QStringLiteral("警告: 表格已达到大小上限，无法向右移动")});
      QCOMPARE(grid.rowCount(), rows);
      QCOMPARE(grid.columnCount(), cols);
      QCOMPARE(items(grid), before);
      return;
    }
    QVERIFY(boxes.boxes().isEmpty());
    QCOMPARE(grid.rowCount(), rowsAfter);
    QCOMPARE(grid.columnCount(), colsAfter);
    QCOMPARE(cellText(grid.item(down ? r + 1 : r, down ? c : c + 1)), QStringLiteral("x"));
    QCOMPARE(cellText(grid.item(0, 0)), QStringLiteral("first"));
  }

  // Few values on many places: the values alone fit the memory left, the
  // places of the shape the command gives the grid do not, so the command
  // is refused for the shape, before any change.
  void memoryShortForTheNewShape_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<qint64>("room");      // beyond the reserve
    QTest::addColumn<QString>("refusal");  // the box's start
    // The grid: 4,000 x 200 places, 3 values. The shape each command gives
    // it takes some 12.8 MB as bare pointers; the room left is some hundred
    // times what the values, the lines added and their lists take (the
    // load's table also holds a cell for each " " line, 2.3 MB as items).
    QTest::newRow("move right") << "Move Right" << qint64{1'000'000}
                                << QStringLiteral("警告: 表格过大，剩余内存不足，无法移动单元格");
    QTest::newRow("move down") << "Move Down" << qint64{1'000'000}
                               << QStringLiteral("警告: 表格过大，剩余内存不足，无法移动单元格");
    QTest::newRow("transpose") << "transpose" << qint64{1'000'000}
                               << QStringLiteral("警告: 表格过大，剩余内存不足，无法进行转置操作");
    QTest::newRow("load") << "load" << qint64{4'000'000} << QStringLiteral("加载错误: ");
  }
  void memoryShortForTheNewShape() {
    QFETCH(QString, command);
    QFETCH(qint64, room);
    QFETCH(QString, refusal);
    constexpr int kRows = 4000, kCols = 200;
    QVERIFY(room < qint64(kRows) * kCols * L::kLoadPlaceBytes / 3);
    // A self-extending grid keeps its empty lines through a transpose.
    CleverTableWidget grid(nullptr, 0, 0, true, true, command == QLatin1String("transpose"));
    grid.setRowCount(kRows);
    grid.setColumnCount(kCols);
    grid.set_cell_text(0, 0, QStringLiteral("1"));
    grid.set_cell_text(kRows - 1, 1, QStringLiteral("2"));
    grid.set_cell_text(1, kCols - 1, QStringLiteral("3"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("corner.csv"));
    if (command == QLatin1String("load")) {
      // A table of the grid's height and one column more, 2 values: the
      // grid's every place changes.
      QByteArray bytes = QByteArray("7") + QByteArray(kCols, ',') + "\n";
      for (int r = 1; r < kRows - 1; ++r) bytes += " \n";
      bytes += QByteArray(kCols, ',') + "8\n";
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(bytes);
      file.close();
    }
    // Rows 0..1 reach the last column; columns 0..1 the last row.
    select(grid, 0, 0, 1, 1);
    const auto before = items(grid);
    const int rows = grid.rowCount(), cols = grid.columnCount();
    MessageBoxWatch boxes;
    {
      const MemoryFigure figure(L::kLoadMemoryReserve + room);
      if (command == QLatin1String("transpose"))
        grid.transpose_table();
      else if (command == QLatin1String("load"))
        grid.load_csv(path);
      else
        grid._insert_operations(command);
    }
    QVERIFY(boxes.failures().isEmpty());
    QCOMPARE(boxes.boxes().size(), 1);
    QVERIFY2(boxes.boxes().first().startsWith(refusal), qPrintable(boxes.boxes().first()));
    QCOMPARE(grid.rowCount(), rows);
    QCOMPARE(grid.columnCount(), cols);
    QCOMPARE(items(grid), before);
  }
};

TRELVO_REGISTER_TEST(GridLimitsTest)
#include "test_editing_gridlimits.moc"
