// Keyboard moves in the window's input grid after its lines changed under the
// view: a smaller table loaded into a taller or wider grid, a tall block
// cleared. The move lands on a cell that exists and is shown, the bar names
// the selection's cell, and no value is lost.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <ostream>
#include <string>

#include "sheetgrid/clevertablewidget.h"
#include "viewdesign/widgetform.h"
#include "windowtools.h"

namespace {

// Setup picks how the grid's lines change: Taller loads a 3000-row, 2-column table and then a
// 100-row, 2-column one, Wider does the same but the first table has 30 columns, and Cleared
// empties rows 100 to 2999 of the first table.
enum class Setup { Taller, Wider, Cleared };
// TopLeft scrolls to the top and clicks cell 0,0, while BottomRight clicks the grid's last row and
// column as they stand after the setup.
enum class From { TopLeft, BottomRight };
// Where the move lands, on the grid as it stood before the key.
enum class Lands { LastCell, FirstCell, RowEnd, Below, Above };

// One parameterised case; its name serves both as the printed parameter and as the test's suffix.
struct KeyCase {
  const char* name;
  Setup setup;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  From from;
  Lands lands;
};

// gtest calls this overload to print a failing parameter, so failures show the case name instead
// of raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// kTall rows are loaded first; kSmall is the row count of the second table and of the rows left
// after clearing.
constexpr int kTall = 3000;
constexpr int kSmall = 100;

// Column 0 holds the row number and every other column holds r * 10 + c, so cell 5,3 holds "53"
// and cell 0,0 holds "0".
QString value(int r, int c) { return QString::number(c == 0 ? r : r * 10 + c); }

// Writes rows lines of comma-joined values, each ending in a newline, and returns an empty path if
// the file cannot be opened; the values are digits, so Latin-1 is enough.
QString writeCsv(const QTemporaryDir& dir, const char* name, int rows, int columns) {
  const QString path = dir.filePath(QString::fromLatin1(name));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return {};
  for (int r = 0; r < rows; ++r) {
    QStringList line;
    for (int c = 0; c < columns; ++c) line << value(r, c);
    f.write(line.join(QLatin1Char(',')).toLatin1() + '\n');
  }
  return path;
}

// Each case gets a fresh shown window; grid points into that window's ui and is not owned by the
// fixture.
class GridKeys : public ::testing::TestWithParam<KeyCase> {
 protected:
  void SetUp() override {
    w = trelvo::test::shownWindow();
    grid = w->ui->inputTable;
  }
  // Destroying the window here keeps cases independent; grid must not be used after this.
  void TearDown() override { w.reset(); }

  // Scrolling first puts the cell inside the viewport; otherwise visualRect would lie outside it
  // and the click would miss.
  void clickCell(int row, int col) {
    grid->scrollTo(grid->model()->index(row, col));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, col)).center());
  }
  // The move's cell exists, is shown whole or in part, and the bar names the
  // selection's top-left cell (the move's cell, or the anchor of an extended
  // selection).
  void checkCurrentShownAndNamed() {
    const QModelIndex current = grid->currentIndex();
    ASSERT_TRUE(current.isValid());
    ASSERT_LT(current.row(), grid->rowCount());
    ASSERT_LT(current.column(), grid->columnCount());
    // intersects, rather than contains, accepts a cell that is only partly shown.
    EXPECT_TRUE(grid->viewport()->rect().intersects(grid->visualRect(current)))
        << current.row() << "," << current.column();
    const auto ranges = grid->selectedRanges();
    ASSERT_FALSE(ranges.isEmpty());
    // The expected text is the letters for the 1-based column, then the 1-based row, then " : ";
    // for a selection starting at 0,0 it is num_to_letters(1) + "1 : ".
    const QString label = CleverTableWidget::num_to_letters(ranges.first().leftColumn() + 1LL) +
                          QString::number(ranges.first().topRow() + 1) + QStringLiteral(" : ");
    EXPECT_EQ(w->ui->inputLabel->text(), label);
  }
  // Cells inside the first kSmall rows and the first columns columns must hold value(r, c), and
  // every other cell must be empty; for example, 99,1 expects "991" and 100,0 expects "". ASSERT
  // stops at the first mismatch.
  void checkCells(int columns) {
    for (int r = 0; r < grid->rowCount(); ++r)
      for (int c = 0; c < grid->columnCount(); ++c) {
        const QString expected = r < kSmall && c < columns ? value(r, c) : QString();
        ASSERT_EQ(cellText(grid->item(r, c)), expected) << r << "," << c;
      }
  }

  std::unique_ptr<Widget> w;
  CleverTableWidget* grid = nullptr;
};

TEST_P(GridKeys, MoveLandsOnAShownCellAndKeepsTheValues) {
  const KeyCase& tc = GetParam();
  QTemporaryDir dir;
  // Thirty columns make the grid wider than the 2-column table loaded after it.
  const int firstColumns = tc.setup == Setup::Wider ? 30 : 2;
  const QString first = writeCsv(dir, "first.csv", kTall, firstColumns);
  const QString second = writeCsv(dir, "second.csv", kSmall, 2);
  ASSERT_FALSE(first.isEmpty() || second.isEmpty());
  grid->load_csv(first);
  // Lets work queued by the load run before the grid's size is checked.
  QCoreApplication::processEvents();
  ASSERT_GE(grid->rowCount(), kTall);
  if (tc.setup == Setup::Cleared) {
    // The rows past the small table's are selected and cleared by the command.
    clickCell(kSmall, 0);
    grid->setRangeSelected(QTableWidgetSelectionRange(kSmall, 0, kTall - 1, 1), true);
    QTest::keyClick(grid, Qt::Key_0, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // The last row must be empty and the last kept row must keep its value, which shows the clear
    // covered exactly the selected rows.
    ASSERT_TRUE(grid->row_is_empty(kTall - 1));
    ASSERT_EQ(cellText(grid->item(kSmall - 1, 1)), value(kSmall - 1, 1));
  } else {
    grid->load_csv(second);
    QCoreApplication::processEvents();
  }
  if (tc.from == From::TopLeft) {
    grid->scrollToTop();
    clickCell(0, 0);
  } else {
    clickCell(grid->rowCount() - 1, grid->columnCount() - 1);
  }
  QCoreApplication::processEvents();
  // Focus on the grid so the key event is handled as a keyboard move there.
  grid->setFocus();
  // Size and start are read before the key, because Lands is measured against the grid as it stood
  // then.
  const int rows = grid->rowCount();
  const int columns = grid->columnCount();
  const QModelIndex start = grid->currentIndex();
  ASSERT_TRUE(start.isValid());

  QTest::keyClick(grid, tc.key, tc.modifiers);
  const QModelIndex current = grid->currentIndex();
  ASSERT_TRUE(current.isValid());
  switch (tc.lands) {
    case Lands::LastCell:
      EXPECT_EQ(current.row(), rows - 1);
      EXPECT_EQ(current.column(), columns - 1);
      break;
    case Lands::FirstCell:
      EXPECT_EQ(current.row(), 0);
      EXPECT_EQ(current.column(), 0);
      break;
    case Lands::RowEnd:
      EXPECT_EQ(current.row(), start.row());
      EXPECT_EQ(current.column(), columns - 1);
      break;
    // Only the direction is checked, because how far a page moves depends on the viewport's
    // height.
    case Lands::Below:
      EXPECT_GT(current.row(), start.row());
      EXPECT_EQ(current.column(), start.column());
      break;
    case Lands::Above:
      EXPECT_LT(current.row(), start.row());
      EXPECT_EQ(current.column(), start.column());
      break;
  }
  const auto ranges = grid->selectedRanges();
  ASSERT_EQ(ranges.size(), 1);
  // With Shift the range runs from the start cell to the move's cell; for ShiftCtrlEnd from 0,0 it
  // spans 0,0 to rows - 1, columns - 1.
  if (tc.modifiers & Qt::ShiftModifier) {
    EXPECT_EQ(ranges.first().topRow(), start.row());
    EXPECT_EQ(ranges.first().leftColumn(), start.column());
    EXPECT_EQ(ranges.first().bottomRow(), current.row());
    EXPECT_EQ(ranges.first().rightColumn(), current.column());
  } else {
    EXPECT_EQ(ranges.first().topRow(), current.row());
    EXPECT_EQ(ranges.first().leftColumn(), current.column());
  }
  checkCurrentShownAndNamed();
  // Whatever the grid does once the key's handling is over.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  // The current cell must not move once deferred events have run.
  EXPECT_EQ(grid->currentIndex().row(), current.row());
  EXPECT_EQ(grid->currentIndex().column(), current.column());
  checkCurrentShownAndNamed();
  // Every setup ends with two columns of data in the first kSmall rows.
  checkCells(2);
}

constexpr auto kNone = Qt::NoModifier;
constexpr auto kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kShiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;

// Eighteen cases, each of the three setups with six key moves; Ctrl+Home and PageUp start at the
// bottom right so that the move has room to go up.
INSTANTIATE_TEST_SUITE_P(
    AfterLinesChanged, GridKeys,
    ::testing::Values(
        KeyCase{"TallerCtrlEnd", Setup::Taller, Qt::Key_End, kCtrl, From::TopLeft, Lands::LastCell},
        KeyCase{"TallerShiftCtrlEnd", Setup::Taller, Qt::Key_End, kShiftCtrl, From::TopLeft, Lands::LastCell},
        KeyCase{"TallerCtrlHome", Setup::Taller, Qt::Key_Home, kCtrl, From::BottomRight, Lands::FirstCell},
        KeyCase{"TallerEnd", Setup::Taller, Qt::Key_End, kNone, From::TopLeft, Lands::RowEnd},
        KeyCase{"TallerPageDown", Setup::Taller, Qt::Key_PageDown, kNone, From::TopLeft, Lands::Below},
        KeyCase{"TallerPageUp", Setup::Taller, Qt::Key_PageUp, kNone, From::BottomRight, Lands::Above},
        KeyCase{"WiderCtrlEnd", Setup::Wider, Qt::Key_End, kCtrl, From::TopLeft, Lands::LastCell},
        KeyCase{"WiderShiftCtrlEnd", Setup::Wider, Qt::Key_End, kShiftCtrl, From::TopLeft, Lands::LastCell},
        KeyCase{"WiderCtrlHome", Setup::Wider, Qt::Key_Home, kCtrl, From::BottomRight, Lands::FirstCell},
        KeyCase{"WiderEnd", Setup::Wider, Qt::Key_End, kNone, From::TopLeft, Lands::RowEnd},
        KeyCase{"WiderPageDown", Setup::Wider, Qt::Key_PageDown, kNone, From::TopLeft, Lands::Below},
        KeyCase{"WiderPageUp", Setup::Wider, Qt::Key_PageUp, kNone, From::BottomRight, Lands::Above},
        KeyCase{"ClearedCtrlEnd", Setup::Cleared, Qt::Key_End, kCtrl, From::TopLeft, Lands::LastCell},
        KeyCase{"ClearedShiftCtrlEnd", Setup::Cleared, Qt::Key_End, kShiftCtrl, From::TopLeft, Lands::LastCell},
        KeyCase{"ClearedCtrlHome", Setup::Cleared, Qt::Key_Home, kCtrl, From::BottomRight, Lands::FirstCell},
        KeyCase{"ClearedEnd", Setup::Cleared, Qt::Key_End, kNone, From::TopLeft, Lands::RowEnd},
        KeyCase{"ClearedPageDown", Setup::Cleared, Qt::Key_PageDown, kNone, From::TopLeft, Lands::Below},
        KeyCase{"ClearedPageUp", Setup::Cleared, Qt::Key_PageUp, kNone, From::BottomRight, Lands::Above}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

}  // namespace
