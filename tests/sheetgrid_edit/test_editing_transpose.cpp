// Transpose of fixed-size, read-only and self-extending grids.
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>
#include <random>

#include "common/memoryfigure.h"
#include "fitcore/limits.h"

#include "editfixture.h"

using namespace trelvo::test;

namespace {

// Joins the header texts of one orientation, comma-separated, with "~" for a section that has no
// header item. For example, three columns with items A, B and none give "A,B,~".
QString headers(const QTableWidget& grid, Qt::Orientation o) {
  QStringList out;
  const int n = o == Qt::Horizontal ? grid.columnCount() : grid.rowCount();
  for (int i = 0; i < n; ++i) {
    const QTableWidgetItem* it =
        o == Qt::Horizontal ? grid.horizontalHeaderItem(i) : grid.verticalHeaderItem(i);
    out << (it ? it->text() : QStringLiteral("~"));
  }
  return out.join(QLatin1Char(','));
}

// The cells holding text other than "" and " ": (row, column) -> text.
QMap<std::pair<int, int>, QString> filled(const QTableWidget& grid) {
  QMap<std::pair<int, int>, QString> out;
  // Reads place by place, so it is meant for the small grids of the generated rounds, not for tall
  // sparse ones.
  for (int r = 0; r < grid.rowCount(); ++r)
    for (int c = 0; c < grid.columnCount(); ++c)
      if (const QTableWidgetItem* it = grid.item(r, c); it && cellText(it).trimmed().size() > 0)
        out[{r, c}] = cellText(it);
  return out;
}

}  // namespace

// Drives transpose_table on fixed, read-only and self-extending grids. It checks cells, header
// items, shape and editability against fixed expectations and against a pairwise reference swap.
class TransposeTest : public QObject {
  Q_OBJECT

 private slots:
  // Each input row lists its cells comma-separated. The expected grid lists its rows separated by
  // " / ". In the trimming case, the empty middle row and column go first, leaving a,b / c,d,
  // which transposes to a,c / b,d.
  void transpose_data() {
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("grid");
    QTest::newRow("1x1 keeps its cell") << QStringList{"v"} << true << "v";
    QTest::newRow("2x5 becomes 5x2")
        << QStringList{"a,b,c,d,e", "f,g,h,i,j"} << true << "a,f / b,g / c,h / d,i / e,j";
    QTest::newRow("empty lines trimmed before and after")
        << QStringList{"a,~,b", "~,~,~", "c,~,d"} << true << "a,c / b,d";
    // The all-empty second row and the empty middle column are trimmed, leaving one row a,b.
    // Transposing that gives one column, a / b.
    QTest::newRow("read-only: untrimmed first, trimmed after")
        << QStringList{"a,~,b", "~,~,~"} << false << "a / b";
    QTest::newRow("cells without items stay without")
        << QStringList{"a,~", "b,c"} << true << "a,b / ~,c";
  }
  // Besides the result, this checks that the edit state seen at every row or column removal
  // matches the grid's own. A read-only grid must never turn editable meanwhile, and an editable
  // one must never turn read-only.
  void transpose() {
    QFETCH(QStringList, cells);
    QFETCH(bool, editable);
    QFETCH(QString, grid);
    CleverTableWidget table;
    fill(table, cells);
    if (!editable) table.disable_editing();
    // A read-only grid is trimmed without being made editable meanwhile.
    QList<bool> editableWhileTrimming;
    // Records is_editable each time the model reports removed rows or columns, which happens
    // during the trims.
    const auto record = [&] { editableWhileTrimming << table.is_editable(); };
    QObject::connect(table.model(), &QAbstractItemModel::rowsRemoved, record);
    QObject::connect(table.model(), &QAbstractItemModel::columnsRemoved, record);
    MessageBoxWatch boxes;
    table.transpose_table();
    QCOMPARE(dump(table), grid);
    QVERIFY(boxes.boxes().isEmpty());
    QCOMPARE(table.editable, editable);
    QCOMPARE(table.editTriggers() == QAbstractItemView::NoEditTriggers, !editable);
    // A read-only case must actually have trimmed something, or the check below would pass on
    // nothing.
    if (!editable) QVERIFY(!editableWhileTrimming.isEmpty());
    QVERIFY(!editableWhileTrimming.contains(!editable));
  }

  // The three column header items become the row headers A,B,C. The single row header r1 becomes
  // column 0's header, and column 1 stays without one ("~").
  void fixedGridSwapsHeaderItems() {
    CleverTableWidget grid;
    fill(grid, {"1,2,3", "4,5,6"});
    grid.setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("A")));
    grid.setHorizontalHeaderItem(1, new QTableWidgetItem(QStringLiteral("B")));
    grid.setHorizontalHeaderItem(2, new QTableWidgetItem(QStringLiteral("C")));
    grid.setVerticalHeaderItem(0, new QTableWidgetItem(QStringLiteral("r1")));
    grid.transpose_table();
    QCOMPARE(dump(grid), QStringLiteral("1,4 / 2,5 / 3,6"));
    QCOMPARE(headers(grid, Qt::Vertical), QStringLiteral("A,B,C"));
    QCOMPARE(headers(grid, Qt::Horizontal), QStringLiteral("r1,~"));
  }

  // The formula cell at (0,2) lands at (2,0). It keeps its raw text and shows "5.0", and the right
  // alignment set before the transpose travels with the item.
  void stylesAndFormulasTravel() {
    CleverTableWidget grid;
    fill(grid, {"2,3,=A1+B1"});
    select(grid, 0, 2, 0, 2);
    grid.align_right();
    grid.transpose_table();
    const CleverTableWidgetItem* moved = asFormulaCell(grid.item(2, 0));
    QVERIFY(moved && moved->is_formula);
    QCOMPARE(moved->rawText(), QStringLiteral("=A1+B1"));
    QCOMPARE(cellText(moved), QStringLiteral("5.0"));
    QCOMPARE(moved->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
  }

  // A 4 x 3 grid whose last two rows are empty becomes 4 x 4, not 3 x 4. Its headers are
  // renumbered as letters across and numbers down, rather than carried over.
  void selfExtendingGridStaysSquareAndRenumbers() {
    CleverTableWidget grid(nullptr, 0, 0, true, true, true);
    fill(grid, {"a,b,c", "d,e,f", "~,~,~", "~,~,~"});
    grid.transpose_table();
    QCOMPARE(grid.rowCount(), 4);
    QCOMPARE(grid.columnCount(), 4);
    QCOMPARE(dump(grid), QStringLiteral("a,d,~,~ / b,e,~,~ / c,f,~,~ / ~,~,~,~"));
    QCOMPARE(headers(grid, Qt::Horizontal), QStringLiteral("A,B,C,D"));
    QCOMPARE(headers(grid, Qt::Vertical), QStringLiteral("1,2,3,4"));
  }

  // Transpose is refused only when the content, rows and columns swapped,
  // would not fit the grid, or when the memory left would not take the grid
  // the result needs; the empty lines beyond the content count for nothing
  // (a self-extending grid keeps the rows of a taller table loaded before).
  // The grid is no larger than the result needs where the square of its
  // larger count would pass the limits.
  void contentDecidesTheRefusal_data() {
    QTest::addColumn<bool>("infinite");
    QTest::addColumn<QList<int>>("loads");  // heights of 2-column tables loaded in turn
    QTest::addColumn<int>("rows");          // or, with no loads: a fixed grid filled rows x cols
    QTest::addColumn<int>("cols");
    QTest::addColumn<qint64>("memory");     // beyond the reserve, for the transpose; -1: the tests' plenty
    QTest::addColumn<QString>("refusal");   // the box, "" for none
    const QString tooLarge = QStringLiteral("警告: 表格过大，无法进行转置操作");
    const QString noMemory = QStringLiteral("警告: 表格过大，剩余内存不足，无法进行转置操作");
    // The 10,000 places of a 2 x 5,000 result take 80 kB as bare pointers.
    constexpr qint64 kShort = 50'000;
    // 16 << 20 is 16,777,216 bytes.
    constexpr qint64 kAmple = 16 << 20;
    // The grid still has the 16,385 rows of the first load, but the content is only 24 rows. The
    // transpose therefore needs just 24 columns and is not refused.
    QTest::newRow("24 x 2 loaded after 16,385 x 2") << true << QList<int>{16385, 24} << 0 << 0 << -1LL << "";
    QTest::newRow("5,000 x 2 loaded into a fresh grid") << true << QList<int>{5000} << 0 << 0 << -1LL << "";
    QTest::newRow("fixed grid of 5,000 x 2") << false << QList<int>{} << 5000 << 2 << -1LL << "";
    QTest::newRow("fixed grid of 2 x 5,000") << false << QList<int>{} << 2 << 5000 << -1LL << "";
    // Here the content itself is 16,385 rows, so its transpose would need 16,385 columns. The grid
    // refuses that as too large, whatever the memory.
    QTest::newRow("16,385 x 2 loaded: 16,385 columns refused") << true << QList<int>{16385} << 0 << 0 << -1LL << tooLarge;
    QTest::newRow("fixed grid of 16,385 x 1: refused") << false << QList<int>{} << 16385 << 1 << -1LL << tooLarge;
    QTest::newRow("5,000 x 2 loaded, memory short") << true << QList<int>{5000} << 0 << 0 << kShort << noMemory;
    QTest::newRow("fixed grid of 5,000 x 2, memory short") << false << QList<int>{} << 5000 << 2 << kShort << noMemory;
    QTest::newRow("fixed grid of 5,000 x 2, memory ample") << false << QList<int>{} << 5000 << 2 << kAmple << "";
    // A square table keeps the grid's shape: the items taken out meanwhile
    // (160 kB of them here) still need their memory.
    QTest::newRow("fixed grid of 100 x 100, memory short") << false << QList<int>{} << 100 << 100 << kShort << noMemory;
    QTest::newRow("fixed grid of 100 x 100, memory ample") << false << QList<int>{} << 100 << 100 << kAmple << "";
  }
  // Builds the grid either by loading CSV tables in turn, with rows and cols ending as the last
  // table's shape, or by filling a fixed grid. Every cell holds a distinct text such as "a3b1", so
  // a misplaced cell cannot pass. It then checks the refusal box or each cell at its swapped
  // place.
  void contentDecidesTheRefusal() {
    QFETCH(bool, infinite);
    QFETCH(QList<int>, loads);
    QFETCH(int, rows);
    QFETCH(int, cols);
    QFETCH(qint64, memory);
    QFETCH(QString, refusal);
    const auto text = [](int r, int c) { return QStringLiteral("a%1b%2").arg(r).arg(c); };
    CleverTableWidget grid(nullptr, 0, 0, true, true, infinite);
    QTemporaryDir dir;
    for (const int height : loads) {
      QFile file(dir.filePath(QStringLiteral("t%1.csv").arg(height)));
      QVERIFY(file.open(QIODevice::WriteOnly));
      for (int r = 0; r < height; ++r) file.write((text(r, 0) + QLatin1Char(',') + text(r, 1) + QLatin1Char('\n')).toUtf8());
      file.close();
      MessageBoxWatch loadBoxes;
      grid.load_csv(file.fileName());
      QVERIFY(loadBoxes.boxes().isEmpty());
      rows = height;
      cols = 2;
    }
    if (loads.isEmpty()) {
      CleverTableWidget::BulkGuard bulk(grid);
      grid.setRowCount(rows);
      grid.setColumnCount(cols);
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) grid.set_cell_text(r, c, text(r, c));
    }
    const int rowsBefore = grid.rowCount();
    const int colsBefore = grid.columnCount();
    std::optional<MemoryFigure> figure;
    // The memory figure is applied only when the row asks for it, and only around the transpose,
    // not around the setup.
    if (memory >= 0) figure.emplace(trelvo::limits::kLoadMemoryReserve + memory);
    MessageBoxWatch boxes;
    grid.transpose_table();
    // Ends the memory figure before the checks, so the assertions do not run under the reduced
    // figure.
    figure.reset();
    QVERIFY(boxes.failures().isEmpty());
    if (!refusal.isEmpty()) {
      QCOMPARE(boxes.boxes(), QStringList{refusal});
      QCOMPARE(grid.rowCount(), rowsBefore);
      QCOMPARE(grid.columnCount(), colsBefore);
      // The last content cell and the filled count show that a refused transpose left the content
      // untouched.
      QCOMPARE(cellText(grid.item(rows - 1, cols - 1)), text(rows - 1, cols - 1));
      QCOMPARE(grid.content().filled, qint64(rows) * cols);
      return;
    }
    QVERIFY(boxes.boxes().isEmpty());
    QVERIFY(trelvo::limits::fits_grid(grid.rowCount(), grid.columnCount()));
    // These are lower bounds only, because a self-extending grid may come out square and larger
    // than the content.
    QVERIFY(grid.rowCount() >= cols);
    QVERIFY(grid.columnCount() >= rows);
    if (!infinite) {
      QCOMPARE(grid.rowCount(), cols);
      QCOMPARE(grid.columnCount(), rows);
    }
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c)
        if (cellText(grid.item(c, r)) != text(r, c))
          QFAIL(qPrintable(QStringLiteral("(%1, %2) holds \"%3\"").arg(c).arg(r).arg(cellText(grid.item(c, r)))));
    QCOMPARE(grid.content().filled, qint64(rows) * cols);
    if (infinite) {
      // Headers are 1-based: column rows-1 is titled with num_to_letters(rows), and row cols-1
      // with the number cols.
      QCOMPARE(grid.horizontalHeaderItem(rows - 1)->text(), CleverTableWidget::num_to_letters(rows));
      QCOMPARE(grid.verticalHeaderItem(cols - 1)->text(), QString::number(cols));
    }
  }

  // Over generated grids, against the swap the cells go through pair by pair
  // on the square grid, with the header items of each section and the trims
  // around it: the same cells, header titles and shape on a fixed grid
  // (editable or read-only), the same filled cells on a self-extending one,
  // whether the grid is made square or takes the result's shape.
  void matchesThePairwiseSwapOverGeneratedGrids() {
    // A fixed seed makes the 400 rounds repeat exactly, so a failing round number can be rerun.
    std::mt19937 random(20261212);
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    int shapes[2] = {0, 0};  // results square, results shaped to the content
    for (int round = 0; round < 400; ++round) {
      const int rows = 1 + pick(6);
      const int cols = 1 + pick(6);
      // About one grid in four is self-extending. Those are always editable, and the others are
      // read-only about one time in three.
      const bool infinite = pick(4) == 0;
      const bool editable = infinite || pick(3) != 0;
      CleverTableWidget mine(nullptr, 0, 0, true, true, infinite);
      CleverTableWidget swapped(nullptr, 0, 0, true, true, infinite);
      for (CleverTableWidget* g : {&mine, &swapped}) {
        g->setRowCount(rows);
        g->setColumnCount(cols);
      }
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
          // Kind 0 leaves the place without an item, 1 sets an empty text, 2 a single space, and 3
          // or 4 a text naming the place.
          const int kind = pick(5);  // none, "", " ", text, text
          if (kind == 0) continue;
          const QString text = kind == 1 ? QString() : kind == 2 ? QStringLiteral(" ") : QStringLiteral("t%1%2").arg(r).arg(c);
          mine.set_cell_text(r, c, text);
          swapped.set_cell_text(r, c, text);
        }
      // Header items are set only on fixed grids, identically on both copies, because a
      // self-extending grid renumbers its own.
      if (!infinite) {
        for (int c = 0; c < cols; ++c)
          if (pick(2)) {
            mine.setHorizontalHeaderItem(c, new QTableWidgetItem(QStringLiteral("h%1").arg(c)));
            swapped.setHorizontalHeaderItem(c, new QTableWidgetItem(QStringLiteral("h%1").arg(c)));
          }
        for (int r = 0; r < rows; ++r)
          if (pick(2)) {
            mine.setVerticalHeaderItem(r, new QTableWidgetItem(QStringLiteral("v%1").arg(r)));
            swapped.setVerticalHeaderItem(r, new QTableWidgetItem(QStringLiteral("v%1").arg(r)));
          }
      }
      if (!editable) {
        mine.disable_editing();
        swapped.disable_editing();
      }
      MessageBoxWatch boxes;
      mine.transpose_table();
      // The pairwise swap on the square grid.
      swapped.clear_empty_space();
      // A grid that clearing left with no rows or columns has nothing to swap.
      if (swapped.rowCount() > 0 && swapped.columnCount() > 0) {
        const int n = std::max(swapped.rowCount(), swapped.columnCount());
        swapped.setRowCount(n);
        swapped.setColumnCount(n);
        for (int i = 0; i < n; ++i) {
          for (int j = i + 1; j < n; ++j) {
            // Both items are taken out before either is set back. Otherwise setting one would land
            // on a place whose item is still needed.
            QTableWidgetItem* a = swapped.takeItem(i, j);
            QTableWidgetItem* b = swapped.takeItem(j, i);
            if (b) swapped.setItem(i, j, b);
            if (a) swapped.setItem(j, i, a);
          }
          if (!infinite) {
            QTableWidgetItem* h = swapped.takeHorizontalHeaderItem(i);
            QTableWidgetItem* v = swapped.takeVerticalHeaderItem(i);
            swapped.setHorizontalHeaderItem(i, v);
            swapped.setVerticalHeaderItem(i, h);
          }
        }
        if (infinite) swapped.renumber_header();
        swapped.trim_empty_space();
      }
      const QString where = QStringLiteral("round %1: %2 x %3, %4").arg(round).arg(rows).arg(cols)
                                .arg(infinite ? "self-extending" : editable ? "fixed" : "read-only");
      // On a self-extending grid only the filled cells are compared, since its shape may
      // legitimately differ. The shape is tallied to show both outcomes occur.
      if (infinite) {
        QCOMPARE(filled(mine), filled(swapped));
        ++shapes[mine.rowCount() == mine.columnCount() ? 0 : 1];
        continue;
      }
      // On fixed and read-only grids the cells, both header rows and the row count must match the
      // reference exactly.
      if (dump(mine) != dump(swapped) || headers(mine, Qt::Horizontal) != headers(swapped, Qt::Horizontal) ||
          headers(mine, Qt::Vertical) != headers(swapped, Qt::Vertical) || mine.rowCount() != swapped.rowCount())
        QFAIL(qPrintable(where + QStringLiteral(": ") + dump(mine) + QStringLiteral(" | ") + dump(swapped)));
      QCOMPARE(mine.editable, editable);
    }
    // Both kinds of result shape must have turned up across the rounds, so that each path of the
    // self-extending transpose was exercised.
    QVERIFY(shapes[0] > 0);
    QVERIFY(shapes[1] > 0);
  }

  // A 2 x 2 grid without values is refused with a warning, yet it ends with no columns: its empty
  // space is trimmed even though nothing is transposed.
  void emptyGridWarns() {
    CleverTableWidget grid;
    fill(grid, {"~,~", "~,~"});
    MessageBoxWatch boxes;
    grid.transpose_table();
    QCOMPARE(boxes.boxes(), QStringList{"警告: 表格为空，无法进行转置操作"});
    QCOMPARE(grid.columnCount(), 0);
  }
};

TRELVO_REGISTER_TEST(TransposeTest)
#include "test_editing_transpose.moc"
