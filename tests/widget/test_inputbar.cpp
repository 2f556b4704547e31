// The cell input bar above the input grid: binding to the selection, writing
// into the bound cell, its keys, its height and the echo of in-cell edits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QRadioButton>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "common/menuwatch.h"
#include "common/modalguard.h"
#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/deleteinsertdialog.h"
#include "viewdesign/widgetform.h"
#include "windowtools.h"

using trelvo::test::LogCapture;

namespace {

class InputBar : public ::testing::Test {
 public:
  void SetUp() override {
    w = trelvo::test::shownWindow();
    grid = w->ui->inputTable;
  }
  void TearDown() override { w.reset(); }

  void select(int row, int col) {
    grid->clearSelection();
    grid->setRangeSelected(QTableWidgetSelectionRange(row, col, row, col), true);
  }
  QTextEdit* edit() const { return w->ui->inputEdit; }
  QString cell(int row, int col) const { return cellText(grid->item(row, col)); }
  QString raw(int row, int col) const {
    const CleverTableWidgetItem* c = asFormulaCell(grid->item(row, col));
    return c ? c->rawText() : QStringLiteral("<no formula cell>");
  }
  // Opens the grid's in-cell editor on (row, col) by a double click.
  QLineEdit* openCellEditor(int row, int col) {
    const QRect r = grid->visualItemRect(grid->item(row, col));
    const QPoint at = r.isValid() ? r.center() : grid->visualRect(grid->model()->index(row, col)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    return grid->viewport()->findChild<QLineEdit*>() ? grid->viewport()->findChild<QLineEdit*>()
                                                     : grid->findChild<QLineEdit*>();
  }
  void clickCell(int row, int col) {
    const QRect r = grid->visualRect(grid->model()->index(row, col));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
  }
  void waitEcho() { trelvo::test::waitForEcho(*w); }
  // Keys as the user types them: each goes to the widget that has the focus.
  static void typeKeys(const QString& keys) {
    for (const QChar ch : keys) QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
  }
  static void pressReturn() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }
  // Every cell of the grid that holds text: (row, column) -> typed text.
  QMap<std::pair<int, int>, QString> allCells() const {
    QMap<std::pair<int, int>, QString> cells;
    for (int r = 0; r < grid->rowCount(); ++r)
      for (int c = 0; c < grid->columnCount(); ++c)
        if (const QTableWidgetItem* it = grid->item(r, c); it && !cellText(it).isEmpty())
          cells[{r, c}] = asFormulaCell(it) ? asFormulaCell(it)->rawText() : cellText(it);
    return cells;
  }
  // The cells that differ between two snapshots, as "C3: 6 -> 85" lines.
  static std::vector<std::string> differences(const QMap<std::pair<int, int>, QString>& want,
                                              const QMap<std::pair<int, int>, QString>& got) {
    std::vector<std::string> out;
    auto name = [](std::pair<int, int> at) {
      return CleverTableWidget::num_to_letters(at.second + 1LL) + QString::number(at.first + 1);
    };
    for (auto it = want.cbegin(); it != want.cend(); ++it)
      if (got.value(it.key()) != it.value())
        out.push_back((name(it.key()) + ": " + it.value() + " -> " + got.value(it.key(), "<empty>")).toStdString());
    for (auto it = got.cbegin(); it != got.cend(); ++it)
      if (!want.contains(it.key())) out.push_back((name(it.key()) + ": <empty> -> " + it.value()).toStdString());
    return out;
  }

  std::unique_ptr<Widget> w;
  CleverTableWidget* grid = nullptr;
};

// ---- binding to the selection -------------------------------------------------

struct SelectCase {
  const char* name;
  std::function<void(CleverTableWidget&)> prepare;
  int row, col;
  const char* label;
  const char* text;  // the bar's text after binding
};
void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }

class SelectCell : public InputBar, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(SelectCell, ShowsLabelTextAndTakesFocus) {
  const SelectCase& c = GetParam();
  if (c.prepare) c.prepare(*grid);
  const QString before = cellText(grid->item(c.row, c.col));
  const bool hadItem = grid->item(c.row, c.col) != nullptr;
  LogCapture log;
  select(c.row, c.col);

  EXPECT_EQ(w->ui->inputLabel->text(), QString::fromUtf8(c.label));
  EXPECT_EQ(edit()->toPlainText(), QString::fromUtf8(c.text));
  EXPECT_FALSE(edit()->isReadOnly());
  EXPECT_TRUE(edit()->hasFocus());
  EXPECT_EQ(w->link_row, c.row);
  EXPECT_EQ(w->link_col, c.col);
  // Binding writes the same text back: the cell is unchanged, an empty one
  // gets no item.
  EXPECT_EQ(grid->item(c.row, c.col) != nullptr, hadItem);
  EXPECT_EQ(cellText(grid->item(c.row, c.col)), before);
  const QString label = QString::fromUtf8(c.label).chopped(3);
  EXPECT_EQ(log.startingWith("Item selected: "),
            QStringList{QStringLiteral("Item selected: %1, Row: %2, Column: %3").arg(label).arg(c.row + 1).arg(c.col + 1)});
  EXPECT_EQ(log.startingWith("Item type: ").size(), 1);
}

const SelectCase kSelectCases[] = {
    {"EmptyCellC5", nullptr, 4, 2, "C5 : ", ""},
    {"SampleNumber", nullptr, 2, 1, "B3 : ", "0.6"},
    {"FormulaShownAsTyped", [](CleverTableWidget& g) { g.set_cell_text(3, 3, "=A1*3"); }, 3, 3, "D4 : ", "=A1*3"},
    {"MarkupKeptAsText", [](CleverTableWidget& g) { g.set_cell_text(1, 2, "<b>1</b>"); }, 1, 2, "C2 : ", "<b>1</b>"},
    {"ColumnWithoutHeaderItem", [](CleverTableWidget& g) { delete g.takeHorizontalHeaderItem(2); }, 4, 2, "C5 : ",
     ""},
};

INSTANTIATE_TEST_SUITE_P(InputBar, SelectCell, ::testing::ValuesIn(kSelectCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputBar, FormulaIsEvaluatedAfreshWhenSelected) {
  grid->set_cell_text(0, 3, "=A1+1");
  ASSERT_EQ(cell(0, 3), "3.0");
  // A change of A1 does not recompute D1 by itself; binding the bar does.
  setCellText(grid->item(0, 0), "5");
  select(0, 3);
  EXPECT_EQ(cell(0, 3), "6.0");
  EXPECT_EQ(raw(0, 3), "=A1+1");
}

TEST_F(InputBar, SeveralRangesBindTheFirstRangesTopLeft) {
  grid->clearSelection();
  grid->setRangeSelected(QTableWidgetSelectionRange(1, 1, 3, 2), true);
  grid->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
  const auto ranges = grid->selectedRanges();
  ASSERT_FALSE(ranges.isEmpty());
  EXPECT_EQ(w->link_row, ranges.first().topRow());
  EXPECT_EQ(w->link_col, ranges.first().leftColumn());
}

TEST_F(InputBar, EmptySelectionUnbindsAndIgnoresTyping) {
  select(0, 0);
  grid->clearSelection();
  EXPECT_EQ(w->ui->inputLabel->text(), "");
  EXPECT_EQ(edit()->toPlainText(), "");
  EXPECT_TRUE(edit()->isReadOnly());
  EXPECT_FALSE(w->link_row.has_value());
  EXPECT_FALSE(w->link_col.has_value());
  EXPECT_EQ(cell(0, 0), "2");
  // Text set from the program while unbound writes nothing either.
  edit()->setPlainText("77");
  EXPECT_EQ(cell(0, 0), "2");
}

// ---- writing into the bound cell ------------------------------------------------

TEST_F(InputBar, TypingCreatesTheCellThenChangesIt) {
  select(4, 2);
  QSignalSpy extent(grid, &CleverTableWidget::ContentsChangeSignal);
  LogCapture log;
  QTest::keyClick(edit(), Qt::Key_1);
  ASSERT_NE(asFormulaCell(grid->item(4, 2)), nullptr);
  EXPECT_EQ(cell(4, 2), "1");
  EXPECT_EQ(log.startingWith("Item created new: "),
            QStringList{"Item created new: Row: 5, Column: 3, Text: 1"});
  const qsizetype afterFirst = extent.count();
  EXPECT_GE(afterFirst, 1);
  QTest::keyClick(edit(), Qt::Key_2);
  EXPECT_EQ(cell(4, 2), "12");
  EXPECT_EQ(log.startingWith("Item text changed: "),
            QStringList{"Item text changed: Row: 5, Column: 3, Text: 12"});
  ASSERT_GT(extent.count(), afterFirst);
  // The last recomputation covers the new cell.
  EXPECT_GE(extent.last().at(0).toInt(), 4);
  EXPECT_GE(extent.last().at(1).toInt(), 2);
}

TEST_F(InputBar, FormulaTypedKeyByKeyShowsItsResult) {
  select(4, 3);
  QTest::keyClicks(edit(), "=A2*2");
  EXPECT_EQ(raw(4, 3), "=A2*2");
  EXPECT_EQ(cell(4, 3), "8.0");
}

TEST_F(InputBar, FormulaPastedIntoAnEmptyCellSeesTheGrid) {
  select(4, 3);
  edit()->setPlainText("=A2*2");
  EXPECT_EQ(cell(4, 3), "8.0");
}

TEST_F(InputBar, EmptyAndSingleBlankEmptyTheCell) {
  select(0, 0);
  edit()->setPlainText("");
  EXPECT_EQ(cell(0, 0), "");
  EXPECT_EQ(raw(0, 0), "");
  edit()->setPlainText(" ");
  EXPECT_EQ(cell(0, 0), " ");
  edit()->setPlainText("  ");
  EXPECT_EQ(cell(0, 0), "  ");
}

TEST_F(InputBar, ItemReplacedUnderTheBarIsWrittenAtItsPosition) {
  select(1, 0);
  ASSERT_EQ(edit()->toPlainText(), "4");
  // The grid frees the item the bar was bound to.
  grid->setItem(1, 0, new CleverTableWidgetItem("7"));
  edit()->moveCursor(QTextCursor::End);
  QTest::keyClick(edit(), Qt::Key_9);
  EXPECT_EQ(cell(1, 0), "49");
  EXPECT_EQ(w->linkItem(), grid->item(1, 0));
}

// ---- keys -------------------------------------------------------------------------

struct KeyCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers mods;
  bool lineBreak;  // else: the grid gets the focus, the text stays
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class BarKeys : public InputBar, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(BarKeys, BreakOrLeave) {
  const KeyCase& c = GetParam();
  select(2, 0);
  ASSERT_TRUE(edit()->hasFocus());
  edit()->moveCursor(QTextCursor::End);
  QTest::keyClick(edit(), c.key, c.mods);
  if (c.lineBreak) {
    EXPECT_EQ(edit()->toPlainText(), "6\n");
    EXPECT_EQ(cell(2, 0), "6\n");
    EXPECT_TRUE(edit()->hasFocus());
  } else {
    EXPECT_EQ(edit()->toPlainText(), "6");
    EXPECT_EQ(cell(2, 0), "6");
    EXPECT_TRUE(grid->hasFocus());
  }
}

const KeyCase kKeyCases[] = {
    {"AltReturn", Qt::Key_Return, Qt::AltModifier, true},
    {"AltEnter", Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier, true},
    {"CtrlAltReturn", Qt::Key_Return, Qt::AltModifier | Qt::ControlModifier, true},
    {"ShiftAltEnter", Qt::Key_Enter, Qt::AltModifier | Qt::ShiftModifier, true},
    {"Return", Qt::Key_Return, Qt::NoModifier, false},
    {"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, false},
    {"ShiftReturn", Qt::Key_Return, Qt::ShiftModifier, false},
    {"CtrlEnter", Qt::Key_Enter, Qt::ControlModifier, false},
    {"Escape", Qt::Key_Escape, Qt::NoModifier, false},
};

INSTANTIATE_TEST_SUITE_P(InputBar, BarKeys, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputBar, AltReturnReplacesTheSelectedStretch) {
  select(3, 0);  // "8"
  edit()->selectAll();
  QTest::keyClick(edit(), Qt::Key_Return, Qt::AltModifier);
  EXPECT_EQ(edit()->toPlainText(), "\n");
  EXPECT_EQ(cell(3, 0), "\n");
}

TEST_F(InputBar, OtherKeysReachTheEditor) {
  select(3, 0);
  edit()->moveCursor(QTextCursor::End);
  QTest::keyClick(edit(), Qt::Key_Backspace);
  QTest::keyClicks(edit(), "5x");
  EXPECT_EQ(edit()->toPlainText(), "5x");
  EXPECT_EQ(cell(3, 0), "5x");
  EXPECT_TRUE(edit()->hasFocus());
}

// ---- keys typed while the grid has the focus --------------------------------------

// A printable key typed into the grid replaces the current cell's text through
// the bar, as typing after a click does; it never searches the column for a
// cell starting with it.
TEST_F(InputBar, KeysTypedAfterClickingTheSelectedCellAgainReachIt) {
  const auto before = allCells();
  clickCell(2, 0);  // A3 "6"
  ASSERT_TRUE(edit()->hasFocus());
  clickCell(2, 0);  // the same cell again: no selection change, the grid keeps the focus
  ASSERT_TRUE(grid->hasFocus());
  ASSERT_EQ(grid->findChild<QLineEdit*>(), nullptr);  // no in-cell editor
  typeKeys("15");
  pressReturn();
  auto want = before;
  want[{2, 0}] = "15";
  EXPECT_EQ(differences(want, allCells()), std::vector<std::string>{});
  EXPECT_EQ(w->ui->inputLabel->text(), "A3 : ");
  EXPECT_EQ(edit()->toPlainText(), "15");
  EXPECT_TRUE(grid->hasFocus());
}

TEST_F(InputBar, KeysTypedAfterReturnReachTheSameCellOfATallColumn) {
  QStringList lines;
  for (int i = 0; i < 10000; ++i) lines << QString::asprintf("%.3f\t%d", i / 1000.0, 2 * i);
  QApplication::clipboard()->setText(lines.join("\n"));
  select(0, 2);
  grid->paste_selection();
  ASSERT_EQ(cell(8000, 2), "8.000");
  grid->scrollToTop();
  const auto before = allCells();

  clickCell(2, 2);  // C3 "0.002"
  ASSERT_TRUE(edit()->hasFocus());
  typeKeys("6");
  pressReturn();
  ASSERT_TRUE(grid->hasFocus());
  typeKeys("85");
  pressReturn();

  auto want = before;
  want[{2, 2}] = "85";
  EXPECT_EQ(differences(want, allCells()), std::vector<std::string>{});
  EXPECT_EQ(grid->currentRow(), 2);
  EXPECT_EQ(grid->currentColumn(), 2);
  EXPECT_EQ(w->ui->inputLabel->text(), "C3 : ");
  // The view stays where the user typed.
  EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
}

// A key typed into the grid writes the cell the bar's label names, however the
// selection was made and however the cells moved since: never Qt's current
// cell, which sits at the far end of a Shift+click, a drag or Shift+arrows, or
// moves with the items of an insert.
class TypedKey;
struct TypedKeyCase {
  const char* name;
  std::function<void(TypedKey&)> steps;
  const char* label;  // the cell the bar names before the key; "" for none
  // For a bar that names no cell: the cell the key must write (the top-left
  // cell of the selection, whatever Qt's current cell is); "" to leave it to
  // the label the key binds.
  const char* typed = "";
};
void PrintTo(const TypedKeyCase& c, std::ostream* os) { *os << c.name; }

class TypedKey : public InputBar, public ::testing::WithParamInterface<TypedKeyCase> {
 public:
  void shiftClick(int row, int col) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, rect(row, col).center());
  }
  void drag(int r0, int c0, int r1, int c1) {
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, rect(r0, c0).center());
    QTest::mouseMove(grid->viewport(), rect(r1, c1).center());
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, rect(r1, c1).center());
  }
  void clickHeader(int row, Qt::KeyboardModifiers m = {}) {
    QHeaderView* header = grid->verticalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, m,
                      QPoint(header->width() / 2, header->sectionViewportPosition(row) + 3));
  }
  static void key(Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(QApplication::focusWidget(), k, m); }
  // A load through the grid of a small CSV table: it leaves the bar bound to
  // no cell.
  void load() {
    QTemporaryDir dir;
    QFile f(dir.filePath("t.csv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1,2\n3,4\n5,6\n7,8\n");
    f.close();
    grid->load_csv(f.fileName());
    ASSERT_FALSE(w->link_row);
  }
  // A right click on the cell, then `entry` of the context menu; a chooser
  // dialog that opens gets `choice` checked and OK.
  void menuOnCell(int row, int col, const QString& entry, QRadioButton* DeleteInsertDialog::*choice = nullptr) {
    trelvo::test::MenuWatch menu([entry](QMenu* m) {
      QAction* action = trelvo::test::MenuWatch::find(m, entry);
      ASSERT_NE(action, nullptr) << entry.toStdString();
      action->trigger();
    });
    trelvo::test::ModalGuard guard([choice](QWidget* w) {
      auto* dialog = qobject_cast<DeleteInsertDialog*>(w);
      if (!dialog || !choice) return;
      (dialog->*choice)->setChecked(true);
      dialog->buttonOK->click();
    });
    // A right press moves Qt's current cell there (the selection stays when
    // the cell is selected); the window system then asks for the menu.
    const QPoint at = rect(row, col).center();
    QTest::mousePress(grid->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &request);
    QTest::mouseRelease(grid->viewport(), Qt::RightButton, {}, at);
    ASSERT_EQ(menu.opened(), 1);
    ASSERT_TRUE(guard.failures().isEmpty()) << guard.failures().join("; ").toStdString();
    // The menu and the dialog took the activation; the window gets it back.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  }

 private:
  QRect rect(int row, int col) const { return grid->visualRect(grid->model()->index(row, col)); }
};

TEST_P(TypedKey, WritesTheCellTheBarNames) {
  const TypedKeyCase& c = GetParam();
  c.steps(*this);
  const QString shown = w->ui->inputLabel->text();
  ASSERT_EQ(shown, *c.label ? QString::fromLatin1(c.label) + " : " : QString());
  const auto before = allCells();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
  pressReturn();
  // A bar that named no cell names the one the key bound it to.
  QString label = w->ui->inputLabel->text();
  if (!shown.isEmpty()) EXPECT_EQ(label, shown);
  if (*c.typed) EXPECT_EQ(label, QString::fromLatin1(c.typed) + " : ");
  ASSERT_TRUE(label.endsWith(" : "));
  label.chop(3);
  const auto at = CleverTableWidgetItem::label2index(label);
  ASSERT_TRUE(at);
  auto want = before;
  want[{at->first, at->second}] = "7";
  EXPECT_EQ(differences(want, allCells()), std::vector<std::string>{});
}

const TypedKeyCase kTypedKeyCases[] = {
    {"ShiftClick", [](TypedKey& t) { t.clickCell(1, 0); t.shiftClick(3, 1); }, "A2"},
    {"Drag", [](TypedKey& t) { t.drag(1, 0, 3, 1); }, "A2"},
    {"DragUpwards", [](TypedKey& t) { t.drag(3, 1, 1, 0); }, "A2"},
    {"ShiftDownAfterReturn",
     [](TypedKey& t) {
       t.clickCell(1, 0);
       TypedKey::pressReturn();
       TypedKey::key(Qt::Key_Down, Qt::ShiftModifier);
       TypedKey::key(Qt::Key_Down, Qt::ShiftModifier);
     },
     "A2"},
    {"InsertEntireColumn",
     [](TypedKey& t) {
       t.clickCell(1, 0);
       t.menuOnCell(1, 0, QStringLiteral("插入"), &DeleteInsertDialog::radioButtonD);
     },
     "A2"},
    {"InsertRowsAbove",
     [](TypedKey& t) {
       t.clickCell(2, 1);
       t.menuOnCell(2, 1, QStringLiteral("插入"), &DeleteInsertDialog::radioButtonC);
     },
     "B3"},
    {"Transpose",
     [](TypedKey& t) {
       t.clickCell(0, 0);
       t.shiftClick(4, 1);
       t.menuOnCell(1, 0, QStringLiteral("列表转置"));
     },
     "A1"},
    {"DeleteRows",
     [](TypedKey& t) {
       t.clickCell(1, 1);
       t.shiftClick(2, 1);
       t.menuOnCell(2, 1, QStringLiteral("删除"), &DeleteInsertDialog::radioButtonC);
     },
     ""},
    {"ColumnSort",
     [](TypedKey& t) {
       t.clickCell(1, 0);
       t.shiftClick(3, 0);
       TypedKey::key(Qt::Key_D, Qt::AltModifier);
     },
     "A2"},
    // A selection the bar has not seen (as one Qt puts back without
    // announcing it), made by a drag after a load: the key writes its
    // top-left cell, not the drag's far end where Qt's current cell is.
    {"DragUnseenAfterLoad",
     [](TypedKey& t) {
       t.load();
       {
         const QSignalBlocker unseen(t.grid);
         t.drag(1, 0, 3, 1);
       }
       t.grid->setFocus();
       ASSERT_EQ(t.grid->currentRow(), 3);
       ASSERT_EQ(t.grid->currentColumn(), 1);
     },
     "", "A2"},
};

INSTANTIATE_TEST_SUITE_P(InputBar, TypedKey, ::testing::ValuesIn(kTypedKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- height -------------------------------------------------------------------------

TEST_F(InputBar, ToggleSetsHeightsAndTexts) {
  QToolButton* btn = w->ui->inputBtn;
  ASSERT_FALSE(btn->isChecked());
  const int editMax = edit()->maximumHeight();
  struct Step {
    bool checked;
    int height;
    const char* text;
    const char* tip;
  };
  for (const Step s : {Step{true, 96, "折叠", "折叠输入框"}, Step{false, 32, "展开", "展开输入框"},
                       Step{true, 96, "折叠", "折叠输入框"}}) {
    SCOPED_TRACE(s.checked);
    btn->click();
    ASSERT_EQ(btn->isChecked(), s.checked);
    EXPECT_EQ(edit()->minimumHeight(), s.height);
    EXPECT_EQ(edit()->maximumHeight(), s.height);
    EXPECT_EQ(btn->minimumHeight(), s.height);
    EXPECT_EQ(btn->maximumHeight(), s.height);
    EXPECT_EQ(btn->text(), QString::fromUtf8(s.text));
    EXPECT_EQ(btn->toolTip(), QString::fromUtf8(s.tip));
  }
  EXPECT_NE(editMax, 32);
  EXPECT_TRUE(edit()->isReadOnly());  // the toggle leaves the binding alone
}

// ---- echo of in-cell edits -------------------------------------------------------------

TEST_F(InputBar, InCellEditFinishedByReturnIsEchoed) {
  QLineEdit* editor = openCellEditor(1, 1);
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "=A2*3");
  QTest::keyClick(editor, Qt::Key_Return);
  waitEcho();
  EXPECT_EQ(raw(1, 1), "=A2*3");
  EXPECT_EQ(cell(1, 1), "12.0");
  EXPECT_EQ(edit()->toPlainText(), "=A2*3");
  EXPECT_EQ(w->ui->inputLabel->text(), "B2 : ");
}

TEST_F(InputBar, InCellEditEndedByClickingAnotherCellLeavesThatCell) {
  QLineEdit* editor = openCellEditor(0, 1);  // "0.1"
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "99");
  clickCell(3, 1);  // "1.1"
  waitEcho();
  EXPECT_EQ(cell(3, 1), "1.1");
  EXPECT_EQ(raw(3, 1), "1.1");
  EXPECT_EQ(raw(0, 1), "99");
  EXPECT_EQ(w->ui->inputLabel->text(), "B4 : ");
  EXPECT_EQ(edit()->toPlainText(), "1.1");
}

TEST_F(InputBar, InCellEditThatEmptiesTheCellEmptiesItsTypedText) {
  QLineEdit* editor = openCellEditor(2, 1);  // "0.6"
  ASSERT_NE(editor, nullptr);
  editor->clear();
  QTest::keyClick(editor, Qt::Key_Return);
  waitEcho();
  EXPECT_EQ(raw(2, 1), "");
  EXPECT_EQ(cell(2, 1), "");
  EXPECT_EQ(edit()->toPlainText(), "");
  // Selecting it again shows nothing and writes nothing back.
  select(0, 0);
  select(2, 1);
  EXPECT_EQ(edit()->toPlainText(), "");
  EXPECT_EQ(cell(2, 1), "");
}

// Escape in the in-cell editor cancels the edit: the cell keeps the text it
// held when the editor opened, whatever the editor showed.
struct CancelCase {
  const char* name;
  std::function<void(CleverTableWidget&)> prepare;
  int row, col;
  std::function<void(QLineEdit&)> edit;
  const char* raw;    // the typed text kept
  const char* shown;  // the text the cell shows
};
void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class CancelledInCellEdit : public InputBar, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelledInCellEdit, KeepsTheTextTheEditBeganWith) {
  const CancelCase& c = GetParam();
  if (c.prepare) c.prepare(*grid);
  const auto before = allCells();
  QLineEdit* editor = openCellEditor(c.row, c.col);
  ASSERT_NE(editor, nullptr);
  c.edit(*editor);
  QTest::keyClick(editor, Qt::Key_Escape);
  waitEcho();
  EXPECT_EQ(raw(c.row, c.col), c.raw);
  EXPECT_EQ(cell(c.row, c.col), c.shown);
  EXPECT_EQ(differences(before, allCells()), std::vector<std::string>{});
  EXPECT_EQ(edit()->toPlainText(), c.raw);
}

const CancelCase kCancelCases[] = {
    {"TypedKey", nullptr, 1, 0, [](QLineEdit& e) { e.end(false); QTest::keyClicks(&e, "5"); }, "4", "4"},
    {"Emptied", nullptr, 2, 1, [](QLineEdit& e) { e.clear(); }, "0.6", "0.6"},
    {"Formula", [](CleverTableWidget& g) { g.set_cell_text(1, 3, "=A2*3"); }, 1, 3,
     [](QLineEdit& e) { e.selectAll(); QTest::keyClicks(&e, "abc"); }, "=A2*3", "12.0"},
};

INSTANTIATE_TEST_SUITE_P(InputBar, CancelledInCellEdit, ::testing::ValuesIn(kCancelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Tab and Shift+Tab close the in-cell editor, and Qt opens one on the next
// cell of the row: it holds that cell's typed text (a formula's "=" text)
// selected as a whole, as Qt's own editor holds its text, so that what is
// typed there replaces it; Escape leaves the cell as it was. The edit that
// Tab ended is kept either way.
struct NextCellCase {
  const char* name;
  std::function<void(CleverTableWidget&)> prepare;
  int from;           // the column of row 2 edited first ("1" typed over its text)
  bool backtab;       // Shift+Tab, else Tab
  int to;             // the column the key moves to
  const char* held;   // the typed text the next cell's editor holds
  const char* kept;   // what the next cell shows after Escape
};
void PrintTo(const NextCellCase& c, std::ostream* os) { *os << c.name; }

class NextCellEditor : public InputBar,
                       public ::testing::WithParamInterface<std::tuple<NextCellCase, bool>> {};

TEST_P(NextCellEditor, TypingReplacesItsTextAndEscapeKeepsIt) {
  const auto& [c, escape] = GetParam();
  if (c.prepare) c.prepare(*grid);
  auto want = allCells();
  QLineEdit* first = openCellEditor(1, c.from);
  ASSERT_NE(first, nullptr);
  first->selectAll();
  QTest::keyClicks(first, "1");
  QTest::keyClick(first, c.backtab ? Qt::Key_Backtab : Qt::Key_Tab, c.backtab ? Qt::ShiftModifier : Qt::NoModifier);
  const QModelIndex at = grid->model()->index(1, c.to);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    const auto* next = qobject_cast<QLineEdit*>(grid->indexWidget(at));
    return next && next->hasFocus();
  }));
  auto* next = qobject_cast<QLineEdit*>(grid->indexWidget(at));
  EXPECT_EQ(next->text().toStdString(), c.held);
  EXPECT_EQ(next->selectedText().toStdString(), c.held);
  typeKeys("5");
  EXPECT_EQ(next->text().toStdString(), "5");
  QTest::keyClick(next, escape ? Qt::Key_Escape : Qt::Key_Return);
  waitEcho();

  want[{1, c.from}] = "1";
  if (escape) {
    EXPECT_EQ(cell(1, c.to).toStdString(), c.kept);
  } else {
    want[{1, c.to}] = "5";
    EXPECT_EQ(cell(1, c.to).toStdString(), "5");
  }
  EXPECT_EQ(differences(want, allCells()), std::vector<std::string>{});
}

const NextCellCase kNextCellCases[] = {
    {"TabToANumber", nullptr, 0, false, 1, "0.3", "0.3"},
    {"BacktabToANumber", nullptr, 1, true, 0, "4", "4"},
    {"TabToAFormula", [](CleverTableWidget& g) { g.set_cell_text(1, 2, "=A2*3"); }, 1, false, 2, "=A2*3", "12.0"},
    {"BacktabToAFormula", [](CleverTableWidget& g) { g.set_cell_text(1, 1, "=A1*3"); }, 2, true, 1, "=A1*3", "6.0"},
    {"TabToACellWithoutItem", nullptr, 1, false, 2, "", ""},
    {"BacktabToAnEmptiedCell", [](CleverTableWidget& g) { g.set_cell_text(1, 1, ""); }, 2, true, 1, "", ""},
};

INSTANTIATE_TEST_SUITE_P(InputBar, NextCellEditor,
                         ::testing::Combine(::testing::ValuesIn(kNextCellCases), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_Escape" : "_Return");
                         });

// ---- typing across the last column of a tall grid ----------------------------

// As the view reaches the grid's last column the grid adds one, while Qt
// still holds the index of the cell it is moving to (the next cell's editor
// after Tab or Shift+Tab, the current cell after an arrow, the pressed cell
// of a click). On a grid of any height every text typed then lands in its
// own cell, as on a short grid.
constexpr int kLast = 1 << 20;  // a column counted from the grid's last one: kLast is the last

struct LastColumnCase {
  const char* name;
  std::function<void(InputBar&, int last)> steps;
  std::vector<std::tuple<int, int, const char*>> typed;  // (row, column, text); see kLast
};
void PrintTo(const LastColumnCase& c, std::ostream* os) { *os << c.name; }

class LastColumnOfATallGrid : public InputBar, public ::testing::WithParamInterface<LastColumnCase> {
 public:
  static void key(Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(QApplication::focusWidget(), k, m); }
  // Each text, then the key that ends it (Return after the last one).
  static void typeRow(const std::vector<const char*>& texts, Qt::Key next, Qt::KeyboardModifiers m = {}) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      typeKeys(QString::fromLatin1(texts[i]));
      if (i + 1 < texts.size())
        key(next, m);
      else
        pressReturn();
    }
  }
};

TEST_P(LastColumnOfATallGrid, EachTypedTextLandsInItsOwnCell) {
  const LastColumnCase& c = GetParam();
  constexpr int kRows = 3000;
  QTemporaryDir dir;
  QFile file(dir.filePath("tall.csv"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  for (int r = 0; r < kRows; ++r) file.write(QByteArray::number(r) + ',' + QByteArray::number(2 * r) + '\n');
  file.close();
  grid->load_csv(file.fileName());
  QCoreApplication::processEvents();
  ASSERT_GT(grid->rowCount(), grid->column_change_rows);
  grid->scrollToTop();
  QCoreApplication::processEvents();
  const int last = grid->columnCount() - 1;
  ASSERT_GE(last, 5);
  auto want = allCells();

  c.steps(*this, last);
  waitEcho();

  for (const auto& [row, column, text] : c.typed)
    want[{row, column >= kLast / 2 ? last + column - kLast : column}] = text;
  EXPECT_EQ(differences(want, allCells()), std::vector<std::string>{});
}

const LastColumnCase kLastColumnCases[] = {
    {"Tab",
     [](InputBar& t, int last) {
       ASSERT_NE(t.openCellEditor(0, last - 3), nullptr);
       LastColumnOfATallGrid::typeRow({"11", "22", "33", "44", "55"}, Qt::Key_Tab);
     },
     {{0, kLast - 3, "11"}, {0, kLast - 2, "22"}, {0, kLast - 1, "33"}, {0, kLast, "44"}, {0, kLast + 1, "55"}}},
    // From the first column Shift+Tab goes on at the last column of the row above.
    {"ShiftTabWrapsOntoTheLastColumn",
     [](InputBar& t, int) {
       QLineEdit* editor = t.openCellEditor(1, 1);
       ASSERT_NE(editor, nullptr);
       editor->selectAll();
       LastColumnOfATallGrid::typeRow({"11", "22", "33", "44"}, Qt::Key_Backtab, Qt::ShiftModifier);
     },
     {{1, 1, "11"}, {1, 0, "22"}, {0, kLast, "33"}, {0, kLast - 1, "44"}}},
    {"RightArrow",
     [](InputBar& t, int last) {
       t.clickCell(0, last - 1);
       InputBar::pressReturn();  // the grid takes the keys
       ASSERT_EQ(QApplication::focusWidget(), t.grid);
       for (const char* text : {"33", "44", "55"}) {
         LastColumnOfATallGrid::key(Qt::Key_Right);
         InputBar::typeKeys(QString::fromLatin1(text));
         InputBar::pressReturn();
       }
     },
     {{0, kLast, "33"}, {0, kLast + 1, "44"}, {0, kLast + 2, "55"}}},
    // The view scrolls to a clicked cell a moment after the click (a double
    // click may still come), which adds a column.
    {"ClickOnTheLastColumn",
     [](InputBar& t, int last) {
       t.clickCell(0, last);
       ASSERT_TRUE(QTest::qWaitFor([&] { return t.grid->columnCount() > last + 1; }, 60000));
       InputBar::typeKeys("33");
       InputBar::pressReturn();
       QLineEdit* editor = t.openCellEditor(0, last);
       ASSERT_NE(editor, nullptr);
       editor->selectAll();
       LastColumnOfATallGrid::typeRow({"44", "55", "66"}, Qt::Key_Tab);
     },
     {{0, kLast, "44"}, {0, kLast + 1, "55"}, {0, kLast + 2, "66"}}},
};

INSTANTIATE_TEST_SUITE_P(InputBar, LastColumnOfATallGrid, ::testing::ValuesIn(kLastColumnCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Escape sets no text again: a formula whose reference changed since it was
// set keeps the value it showed (formulas do not recompute on their own).
TEST_F(InputBar, EscapeLeavesAFormulaCellAsItWas) {
  grid->set_cell_text(0, 5, "2");
  grid->set_cell_text(0, 6, "=F1*2");
  clickCell(0, 6);  // the bar is bound to G1 before F1 changes
  grid->set_cell_text(0, 5, "5");
  ASSERT_EQ(cell(0, 6), "4.0");
  const auto before = allCells();
  QSignalSpy changed(grid, &QTableWidget::cellChanged);
  QLineEdit* editor = openCellEditor(0, 6);
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "9");
  QTest::keyClick(editor, Qt::Key_Escape);
  waitEcho();
  EXPECT_EQ(cell(0, 6), "4.0");
  EXPECT_EQ(raw(0, 6), "=F1*2");
  EXPECT_EQ(asFormulaCell(grid->item(0, 6))->number(), 4.0);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(differences(before, allCells()), std::vector<std::string>{});
}

// An item put into the cell after the edit finished (equal text or not) is
// a change the echo must not undo: it writes nothing, and the bar shows what
// the cell holds.
TEST_F(InputBar, EchoLeavesAnItemThatReplacedTheFinishedOne) {
  for (const char* replacement : {"5", "4"}) {
    SCOPED_TRACE(replacement);
    select(1, 0);
    emit grid->ItemTextFinishedSignal(asFormulaCell(grid->item(1, 0)), "42");
    grid->setItem(1, 0, new CleverTableWidgetItem(replacement));
    waitEcho();
    EXPECT_EQ(cell(1, 0), replacement);
    EXPECT_EQ(edit()->toPlainText(), replacement);
  }
}

TEST_F(InputBar, OnlyTheLastOfQuickFinishesIsEchoed) {
  select(0, 0);
  emit grid->ItemTextFinishedSignal(asFormulaCell(grid->item(0, 0)), "first");
  emit grid->ItemTextFinishedSignal(asFormulaCell(grid->item(0, 0)), "second");
  waitEcho();
  EXPECT_EQ(cell(0, 0), "second");
  EXPECT_EQ(edit()->toPlainText(), "second");
}

TEST_F(InputBar, EchoNeverRunsInsideTheFinishSignal) {
  select(0, 0);
  emit grid->ItemTextFinishedSignal(asFormulaCell(grid->item(0, 0)), "5");
  EXPECT_EQ(cell(0, 0), "2");
  ASSERT_NE(w->_delay_timer, nullptr);
  EXPECT_TRUE(w->_delay_timer->isActive());
  EXPECT_TRUE(w->_delay_timer->isSingleShot());
  EXPECT_EQ(w->_delay_timer->interval(), 100);
  waitEcho();
  EXPECT_EQ(cell(0, 0), "5");
}

// A command run at once after an in-cell edit works on the table as the user
// left it, the edit included, and the edit's echo 100 ms later undoes
// nothing: the cells, the current cell and the bar are those of the same
// command run on the table with the edit typed in beforehand.
struct CommandAfterEditCase {
  const char* name;
  // How the edit of A2 ends: 0 Return; 1 Tab, then Return in the editor Qt
  // opens on B2 (the grid takes the keys again, B2 selected); 2 a
  // Shift+click on A4.
  int ending;
  const char* select;  // keys that select the cells first ("" for none)
  const char* key;     // the command's key
};
void PrintTo(const CommandAfterEditCase& c, std::ostream* os) { *os << c.name; }

class CommandAfterEdit : public InputBar, public ::testing::WithParamInterface<CommandAfterEditCase> {
 public:
  struct State {
    QMap<std::pair<int, int>, QString> cells;
    int row = -1, col = -1;
    QString label;
  };
  static State state(Widget& window) {
    CleverTableWidget* g = window.ui->inputTable;
    State s;
    for (int r = 0; r < g->rowCount(); ++r)
      for (int c = 0; c < g->columnCount(); ++c)
        if (const QTableWidgetItem* it = g->item(r, c); it && !cellText(it).isEmpty())
          s.cells[{r, c}] = asFormulaCell(it) ? asFormulaCell(it)->rawText() : cellText(it);
    s.row = g->currentRow();
    s.col = g->currentColumn();
    s.label = window.ui->inputLabel->text();
    return s;
  }
};

TEST_P(CommandAfterEdit, WorksOnTheEditedTableAndStays) {
  const CommandAfterEditCase& c = GetParam();
  QApplication::clipboard()->setText("7");
  QLineEdit* editor = openCellEditor(1, 0);  // A2 "4"
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "99");
  const QKeySequence key(QString::fromLatin1(c.key));
  if (c.ending == 0) {
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // as between two keys of a user
  } else if (c.ending == 1) {
    QTest::keyClick(editor, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
  } else {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                      grid->visualRect(grid->model()->index(3, 0)).center());
    QCoreApplication::processEvents();
  }
  if (*c.select) {
    const QKeySequence select(QString::fromLatin1(c.select));
    QTest::keyClick(QApplication::focusWidget(), select[0].key(), select[0].keyboardModifiers());
  }
  ASSERT_EQ(QApplication::focusWidget(), grid);
  const QList<QTableWidgetSelectionRange> ranges = grid->selectedRanges();
  const int currentRow = grid->currentRow();
  const int currentCol = grid->currentColumn();
  QTest::keyClick(grid, key[0].key(), key[0].keyboardModifiers());
  waitEcho();
  const State got = state(*w);

  // The same command on the table with the edit typed in beforehand.
  w.reset();
  w = trelvo::test::shownWindow();
  grid = w->ui->inputTable;
  grid->set_cell_text(1, 0, "99");
  grid->clearSelection();
  for (const QTableWidgetSelectionRange& r : ranges) grid->setRangeSelected(r, true);
  grid->selectionModel()->setCurrentIndex(grid->model()->index(currentRow, currentCol), QItemSelectionModel::NoUpdate);
  grid->shortcut_command(QString::fromLatin1(c.key))();
  waitEcho();
  const State want = state(*w);

  EXPECT_EQ(differences(want.cells, got.cells), std::vector<std::string>{});
  EXPECT_EQ(got.row, want.row);
  EXPECT_EQ(got.col, want.col);
  EXPECT_EQ(got.label, want.label);
  // The bar shows what the cell it names holds.
  QString label = got.label;
  label.chop(3);
  const auto at = CleverTableWidgetItem::label2index(label);
  ASSERT_TRUE(at);
  EXPECT_EQ(edit()->toPlainText(), got.cells.value({at->first, at->second}));
}

const CommandAfterEditCase kCommandAfterEditCases[] = {
    {"Return_SortDescending", 0, "", "Alt+D"},
    {"Return_SortAscending", 0, "", "Alt+A"},
    {"Return_Reverse", 0, "", "Alt+R"},
    {"Return_MoveUp", 0, "", "Alt+Up"},
    {"Return_MoveDown", 0, "", "Alt+Down"},
    {"Return_Clear", 0, "", "Ctrl+0"},
    {"Return_Paste", 0, "", "Ctrl+V"},
    {"Tab_MoveLeft", 1, "", "Alt+Left"},
    {"Tab_SelectAll_SortDescending", 1, "Ctrl+A", "Alt+D"},
    {"Tab_SelectAll_SortAscending", 1, "Ctrl+A", "Alt+A"},
    {"Tab_SelectAll_Reverse", 1, "Ctrl+A", "Alt+R"},
    {"Tab_SelectAll_Clear", 1, "Ctrl+A", "Ctrl+0"},
    {"Click_SortDescending", 2, "", "Alt+D"},
    {"Click_SortAscending", 2, "", "Alt+A"},
    {"Click_Reverse", 2, "", "Alt+R"},
    {"Click_MoveUp", 2, "", "Alt+Up"},
    {"Click_MoveDown", 2, "", "Alt+Down"},
    {"Click_Clear", 2, "", "Ctrl+0"},
    {"Click_Paste", 2, "", "Ctrl+V"},
};

INSTANTIATE_TEST_SUITE_P(InputBar, CommandAfterEdit, ::testing::ValuesIn(kCommandAfterEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
