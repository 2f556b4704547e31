// The formula fill: when it refuses, what the dialog allows, and what the
// filled cells hold.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "common/logcapture.h"
#include "common/modalguard.h"
#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/formulaexpander.h"
#include "common/testregistry.h"

using Texts = QList<QPair<QString, QString>>;  // label -> text
using Ranges = QList<QTableWidgetSelectionRange>;

namespace {

// Turns a cell label into a QPoint whose x is the column and y is the row. label2index gives (row,
// column), so "B3" gives (2, 1) and then QPoint(1, 2). A label it cannot parse gives (-1, -1).
QPoint at(const QString& label) {
  const auto pos = CleverTableWidgetItem::label2index(label);
  return pos ? QPoint(pos->second, pos->first) : QPoint(-1, -1);
}

// Writes each label's text through the grid's own set_cell_text, so each text goes in the way a
// user edit would.
void put(CleverTableWidget& grid, const Texts& cells) {
  for (const auto& [label, text] : cells) grid.set_cell_text(at(label).y(), at(label).x(), text);
}

QString raw(const CleverTableWidget& grid, const QString& label) {
  const CleverTableWidgetItem* cell = asFormulaCell(grid.item(at(label).y(), at(label).x()));
  return cell ? cell->rawText() : QStringLiteral("<none>");
}

// Gives the text the cell displays, which is the evaluated result for a formula.
QString shown(const CleverTableWidget& grid, const QString& label) {
  return cellText(grid.item(at(label).y(), at(label).x()));
}

// Builds a range as top, left, bottom, right. For example, range_of("B2", "D3") gives (1, 1, 2,
// 3).
QTableWidgetSelectionRange range_of(const QString& from, const QString& to) {
  return {at(from).y(), at(from).x(), at(to).y(), at(to).x()};
}

}  // namespace

class GridFillTest : public QObject {
  Q_OBJECT

 private slots:
  // Lists selections the fill must refuse silently: no selection at all, a single cell, and two
  // separate ranges.
  void refusesWithoutMessage_data() {
    QTest::addColumn<Ranges>("ranges");
    QTest::newRow("no selection") << Ranges{};
    QTest::newRow("one cell") << Ranges{range_of("B2", "B2")};
    QTest::newRow("two ranges") << Ranges{range_of("A1", "A2"), range_of("C1", "C2")};
  }
  // On refusal, no modal dialog appears, the formula at B2 is untouched, and the grid creates no
  // item at A1.
  void refusesWithoutMessage() {
    QFETCH(Ranges, ranges);
    CleverTableWidget grid(nullptr, 5, 5);
    grid.setSelectionMode(QAbstractItemView::ExtendedSelection);
    put(grid, {{"B2", "=1+1"}});
    for (const auto& r : ranges) grid.setRangeSelected(r, true);
    // With no handler, the guard only records the modal widgets it sees. Checking that it saw none
    // proves the refusal happens before any dialog opens.
    trelvo::test::ModalGuard guard;
    grid.expand_formula_action->trigger();
    QVERIFY(guard.seen().isEmpty());
    QCOMPARE(raw(grid, "B2"), QStringLiteral("=1+1"));
    QVERIFY(!grid.item(0, 0));
  }

  // Only the labels listed in raws and values are checked. An empty Texts means nothing of that
  // kind is asserted for the row.
  void fill_data() {
    QTest::addColumn<Texts>("cells");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("baseLabel");  // "" keeps the preset
    QTest::addColumn<QString>("formula");    // "" keeps the preset
    QTest::addColumn<Texts>("raws");
    QTest::addColumn<Texts>("values");
    const Texts column_a{{"A2", "1"}, {"A3", "2"}, {"A4", "3"}, {"A5", "4"}};
    // A2:A5 hold 1 to 4. Filling B2's "=A2*2" down shifts the row of each reference, so B5 is
    // "=A5*2" = 4*2, shown as "8.0".
    QTest::newRow("column from its top cell")
        << (column_a + Texts{{"B2", "=A2*2"}}) << "B2" << "B5" << "" << ""
        << Texts{{"B2", "=A2*2"}, {"B3", "=A3*2"}, {"B4", "=A4*2"}, {"B5", "=A5*2"}}
        << Texts{{"B2", "2.0"}, {"B3", "4.0"}, {"B4", "6.0"}, {"B5", "8.0"}};
    // A formula typed into the dialog replaces the preset, and this includes rewriting the base
    // cell B2 itself.
    QTest::newRow("formula changed in the dialog")
        << (column_a + Texts{{"B2", "=A2*2"}}) << "B2" << "B5" << "" << "=A2*3"
        << Texts{{"B2", "=A2*3"}, {"B5", "=A5*3"}} << Texts{{"B2", "3.0"}, {"B5", "12.0"}};
    // Filling across shifts columns. C1 = B1+1 = (5+1)+1 = 7, and D1 = 8.
    QTest::newRow("side by side")
        << Texts{{"A1", "5"}, {"B1", "=A1+1"}} << "B1" << "D1" << "" << ""
        << Texts{{"C1", "=B1+1"}, {"D1", "=C1+1"}} << Texts{{"C1", "7.0"}, {"D1", "8.0"}};
    // The base C3 sits inside B2:D3. B2 is one row up and one column left of C3, so B5+D5 becomes
    // A4+C4. D3 is on the same row one column right, giving C5+E5.
    QTest::newRow("base inside the range: negative offsets")
        << Texts{{"C3", "=B5+D5"}} << "B2" << "D3" << "C3" << ""
        << Texts{{"B2", "=A4+C4"}, {"C2", "=B4+D4"}, {"D2", "=C4+E4"}, {"B3", "=A5+C5"}, {"D3", "=C5+E5"}}
        << Texts{};
    // Cells are written top-down, so each cell reads the new result above it: 10+1 = 11, then 12,
    // 13, and B5 = 14.
    QTest::newRow("reference above reads the new results")
        << Texts{{"B1", "10"}, {"B2", "=B1+1"}} << "B2" << "B5" << "" << ""
        << Texts{{"B5", "=B4+1"}} << Texts{{"B2", "11.0"}, {"B3", "12.0"}, {"B4", "13.0"}, {"B5", "14.0"}};
    // B2 is evaluated while B3 still holds 100, giving 101. B3 then reads the old 200 in B4. B5
    // reads B6 (5) and gives 6.
    QTest::newRow("reference below reads the old contents")
        << Texts{{"B2", "=B3+1"}, {"B3", "100"}, {"B4", "200"}, {"B5", "300"}, {"B6", "5"}} << "B2" << "B5"
        << "" << "" << Texts{{"B5", "=B6+1"}}
        << Texts{{"B2", "101.0"}, {"B3", "201.0"}, {"B4", "301.0"}, {"B5", "6.0"}};
    // Base B3, so B2 is one row up. Its references would need row 0, which does not exist, so A1
    // and B1 are kept as written.
    QTest::newRow("references that would leave the grid stay")
        << Texts{{"B2", "=A1+B1"}} << "B2" << "B3" << "B3" << "=A1+B1"
        << Texts{{"B2", "=A1+B1"}, {"B3", "=A1+B1"}} << Texts{};
    // Blanks before "=" are accepted but are not stored. B3 = A3*2 = 2*2 = 4.
    QTest::newRow("blanks before the = sign")
        << (column_a + Texts{{"B2", "=A2*2"}}) << "B2" << "B3" << "" << "  =A2*2"
        << Texts{{"B2", "=A2*2"}, {"B3", "=A3*2"}} << Texts{{"B3", "4.0"}};
    // A cell whose references fail still receives its shifted formula. Its display carries the
    // error: A3 holds text, and A4 holds nothing.
    QTest::newRow("failing cells still written")
        << Texts{{"A2", "1"}, {"A3", "abc"}, {"B2", "=A2*2"}} << "B2" << "B4" << "" << ""
        << Texts{{"B3", "=A3*2"}, {"B4", "=A4*2"}}
        << Texts{{"B2", "2.0"}, {"B3", "#ERR: A3 is not a value"}, {"B4", "#ERR: A4 is empty"}};
  }
  void fill() {
    QFETCH(Texts, cells);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, baseLabel);
    QFETCH(QString, formula);
    QFETCH(Texts, raws);
    QFETCH(Texts, values);
    // Eight rows and six columns cover every label the rows use, such as B6 and E5.
    CleverTableWidget grid(nullptr, 8, 6);
    put(grid, cells);
    grid.setRangeSelected(range_of(from, to), true);
    QSignalSpy extent(&grid, &CleverTableWidget::ContentsChangeSignal);
    bool okEnabled = false;
    // The handler runs on each modal widget and ignores any that is not the fill dialog. The OK
    // state is read before the click, because the click ends the dialog.
    trelvo::test::ModalGuard guard([&](QWidget* w) {
      auto* d = qobject_cast<FormulaExpander*>(w);
      if (!d) return;
      if (!baseLabel.isEmpty()) d->item_edit->setText(baseLabel);
      if (!formula.isEmpty()) d->formula_edit->setText(formula);
      okEnabled = d->ok_button->isEnabled();
      // Clearing the spy here drops the signals from put() during setup, so only the fill's own
      // changes are counted.
      extent.clear();
      d->ok_button->click();
    });
    grid.expand_formula();
    // Any failure the guard records while handling the dialog is reported here, joined into one
    // message.
    QVERIFY2(guard.failures().isEmpty(), qPrintable(guard.failures().join("; ")));
    QCOMPARE(guard.seen().size(), 1);
    QVERIFY(okEnabled);
    for (const auto& [label, text] : raws) QCOMPARE(raw(grid, label), text);
    for (const auto& [label, text] : values) QCOMPARE(shown(grid, label), text);
    // The fill's writes ran as one bulk: the extent is announced once.
    QCOMPARE(extent.count(), 1);
  }

  // Log coordinates are zero-based (row, column), so B2 is (1, 1). The base cell is logged once as
  // "base item" and then again among the per-cell "item" lines.
  void debugLines() {
    CleverTableWidget grid(nullptr, 6, 3);
    put(grid, {{"A2", "1"}, {"A3", "2"}, {"B2", "=A2*2"}});
    grid.setRangeSelected(range_of("B2", "B3"), true);
    trelvo::test::ModalGuard guard([](QWidget* w) {
      auto* d = qobject_cast<FormulaExpander*>(w);
      d->formula_edit->setText(QStringLiteral("=A2*5"));
      d->accept();
    });
    trelvo::test::LogCapture log;
    grid.expand_formula();
    QCOMPARE(log.startingWith(QStringLiteral("base item")),
             QStringList{QStringLiteral("base item(1, 1) set formula: =A2*5")});
    QCOMPARE(log.startingWith(QStringLiteral("item")),
             (QStringList{QStringLiteral("item(1, 1) set formula: =A2*5"),
                          QStringLiteral("item(2, 1) set formula: =A3*5")}));
  }

  // A fill over many cells: a line per cell, each after the lines its
  // formula cell writes as it is evaluated, all in few messages.
  void debugLinesOfALargeFillInFewMessages() {
    // Column A holds each row's index, so A(r+1) equals r. B3000 = A3000*2 = 2999*2 = 5998.
    constexpr int rows = 3000;
    CleverTableWidget grid(nullptr, rows, 2);
    for (int r = 0; r < rows; ++r) grid.setItem(r, 0, new CleverTableWidgetItem(QString::number(r)));
    grid.setRangeSelected(QTableWidgetSelectionRange(0, 1, rows - 1, 1), true);
    trelvo::test::ModalGuard guard([](QWidget* w) {
      auto* d = qobject_cast<FormulaExpander*>(w);
      d->formula_edit->setText(QStringLiteral("=A1*2"));
      d->accept();
    });
    trelvo::test::LogCapture log;
    grid.expand_formula();
    QCOMPARE(shown(grid, QStringLiteral("B3000")), QStringLiteral("5998.0"));
    const QStringList lines = log.lines();
    // A read position in the log. Each cell's label lookup must appear at or after the previous
    // cell's formula line. Its own formula line must then follow its lookup.
    qsizetype at = 0;
    for (int r = 0; r < rows; ++r) {
      const QString label = QStringLiteral("A%1").arg(r + 1);
      const qsizetype lookup = lines.indexOf(QStringLiteral("label2index(%1) = (%2, 0)").arg(label).arg(r), at);
      QVERIFY2(lookup >= 0, qPrintable(label));
      at = lines.indexOf(QStringLiteral("item(%1, 1) set formula: =%2*2").arg(r).arg(label), lookup);
      QVERIFY2(at > lookup, qPrintable(label));
    }
    // About 6000 lines must arrive in fewer than 20 log messages, so the lines are sent in batches
    // rather than one message per line.
    QVERIFY2(log.messages() < 20, qPrintable(QString::number(log.messages())));
  }

  // The dialog's OK state and fields as the user types.
  void dialogChecks_data() {
    // The preset row uses "none", which touches neither field, so the dialog's initial state is
    // checked.
    QTest::addColumn<QString>("field");  // "item" or "formula"
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("formulaAfter");
    QTest::newRow("preset") << "none" << "" << true << "=A2*2";
    // A label is matched without regard to case and may have trailing text. Either way the cell B3
    // is found, and its formula loads into the formula field.
    QTest::newRow("lower-case label inside") << "item" << "b3" << true << "=A1+1";
    QTest::newRow("label with trailing text") << "item" << "B3x" << true << "=A1+1";
    QTest::newRow("letters only") << "item" << "B" << false << "=A2*2";
    QTest::newRow("digits first") << "item" << "3B" << false << "=A2*2";
    QTest::newRow("empty field") << "item" << "" << false << "=A2*2";
    // A base outside B2:B5 disables OK. If that cell holds a formula, the formula still loads into
    // the field; otherwise the field is emptied.
    QTest::newRow("cell outside the range, with formula") << "item" << "D1" << false << "=9*9";
    QTest::newRow("cell outside the range, plain") << "item" << "A2" << false << "";
    QTest::newRow("cell outside the grid") << "item" << "Z99" << false << "";
    QTest::newRow("row number 0") << "item" << "B0" << false << "";
    // B4 lies inside the range but holds a number, not a formula, so OK stays disabled and the
    // formula field is empty.
    QTest::newRow("inside, holding a number") << "item" << "B4" << false << "";
    // Formula edits are checked on their own terms. A missing "=" or an expression that is
    // rejected disables OK, and the typed text stays in the field.
    QTest::newRow("formula without =") << "formula" << "A2*2" << false << "A2*2";
    QTest::newRow("rejected expression") << "formula" << "=2+*" << false << "=2+*";
    // Blanks or a separator character before "=" still count as a valid formula.
    QTest::newRow("blanks before =") << "formula" << "  =A2*4" << true << "  =A2*4";
    QTest::newRow("separator before =") << "formula" << "\x1c=A2*4" << true << "\x1c=A2*4";
  }
  void dialogChecks() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, formulaAfter);
    CleverTableWidget grid(nullptr, 6, 4);
    put(grid, {{"A2", "1"}, {"B2", "=A2*2"}, {"B3", "=A1+1"}, {"B4", "7"}, {"D1", "=9*9"}});
    // The dialog is built directly rather than executed, so its fields can be driven without a
    // guard.
    FormulaExpander dialog(&grid, range_of("B2", "B5"));
    QCOMPARE(dialog.range_edit->text(), QStringLiteral("B2:B5"));
    QVERIFY(dialog.range_edit->isReadOnly());
    if (field == "item") dialog.item_edit->setText(text);
    if (field == "formula") dialog.formula_edit->setText(text);
    QCOMPARE(dialog.ok_button->isEnabled(), ok);
    QCOMPARE(dialog.formula_edit->text(), formulaAfter);
    if (field == "item" && text == "A2") QVERIFY(asFormulaCell(grid.item(1, 0)));
    // Naming a cell outside the grid, such as Z99, must not add rows to the grid.
    QCOMPARE(grid.rowCount(), 6);  // a label outside the grid stores nothing
  }

  void dialogTexts() {
    CleverTableWidget grid(nullptr, 3, 3);
    FormulaExpander dialog(&grid, range_of("A1", "B2"));
    QCOMPARE(dialog.windowTitle(), QString::fromUtf8("应用拓展公式"));
    QCOMPARE(dialog.item_label->text(), QString::fromUtf8("基准单元格:"));
    QCOMPARE(dialog.formula_label->text(), QString::fromUtf8("基准公式:"));
    QCOMPARE(dialog.range_label->text(), QString::fromUtf8("范围:"));
    QCOMPARE(dialog.ok_button->text(), QString::fromUtf8("确定"));
    // The grid is the dialog's parent. The dialog's fixed texts are checked exactly as shown.
    QCOMPARE(dialog.parent(), &grid);
    // An empty top-left cell: empty formula field, OK disabled.
    QCOMPARE(dialog.formula_edit->text(), QString());
    QVERIFY(!dialog.ok_button->isEnabled());
  }

  // Closing the dialog fills nothing; the range's corners stay formula cells
  // of their old texts, and a plain formula item is evaluated over the grid.
  void closingFillsNothing() {
    // B2 and B5 are set as plain items under a signal blocker, so the grid's change hook does not
    // turn them into formula cells on insertion.
    CleverTableWidget grid(nullptr, 6, 3);
    put(grid, {{"A2", "4"}});
    {
      const QSignalBlocker block(&grid);
      grid.setItem(1, 1, new QTableWidgetItem(QStringLiteral("=A2*2")));
      grid.setItem(4, 1, new QTableWidgetItem(QStringLiteral("old")));
    }
    grid.setRangeSelected(range_of("B2", "B5"), true);
    // The dialog is rejected, yet B2 becomes a formula cell that is evaluated as 4*2 = 8.0. B5
    // keeps "old", and B3 inside the range gets no item.
    trelvo::test::ModalGuard guard;  // rejects the dialog
    grid.expand_formula();
    QCOMPARE(guard.seen().size(), 1);
    QVERIFY(asFormulaCell(grid.item(1, 1)));
    QCOMPARE(shown(grid, "B2"), QStringLiteral("8.0"));
    QCOMPARE(raw(grid, "B5"), QStringLiteral("old"));
    QCOMPARE(raw(grid, "B3"), QStringLiteral("<none>"));
  }
};

// Registers the class with the shared test registry. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
TRELVO_REGISTER_TEST(GridFillTest)
#include "test_fill.moc"
