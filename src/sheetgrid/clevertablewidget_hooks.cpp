// Cell editing hooks: plain items become formula cells, and the double-click
// editor shows the typed text and reports its text to the owner.
#include <QDebug>
#include <QLineEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QVariant>

#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/slotguard.h"

namespace {

QString cell_pair(int row, int col) { return QStringLiteral("(%1, %2)").arg(row).arg(col); }

// Set on an in-cell editor that Escape closed, or whose text the grid refused.
constexpr char kCancelled[] = "trelvo_cancelled";

}  // namespace

CleverTableWidgetItem* CleverTableWidget::replace_with_formula_cell(int row, int col,
                                                                  const QString& text) {
  if (row < 0 || col < 0 || row >= rowCount() || col >= columnCount()) return nullptr;
  setItem(row, col, new CleverTableWidgetItem(QString()));
  // setItem emitted cellChanged: fetch the new cell afresh.
  if (CleverTableWidgetItem* cell = asFormulaCell(item(row, col))) cell->setText(text);
  qDebug().noquote() << QStringLiteral("Replace item ") + cell_pair(row, col) +
                            QStringLiteral(" with CTWItem");
  return asFormulaCell(item(row, col));
}

void CleverTableWidget::_cell_change_(int row, int col) {
  trelvo::guard_slot("_cell_change_", [&] {
    QTableWidgetItem* it = item(row, col);
    if (!it) return;
    if (!asFormulaCell(it)) {
      const QString text = cellText(it);
      replace_with_formula_cell(row, col, text);
    }
    _max_content_pos();
  });
}

void CleverTableWidget::_cell_double_clicked_(int row, int col) {
  trelvo::guard_slot("_cell_double_clicked_", [&] {
    QTableWidgetItem* it = item(row, col);
    if (!it || !asFormulaCell(it)) {
      const QString text = it ? cellText(it) : QString();
      replace_with_formula_cell(row, col, text);
    }
    CleverTableWidgetItem* cell = asFormulaCell(item(row, col));
    if (!cell) return;
    {
      const QScopedValueRollback opening(double_click_editor_, true);
      editItem(cell);
    }
    cell = asFormulaCell(item(row, col));
    if (cell) wire_editor(indexFromItem(cell));
  });
}

bool CleverTableWidget::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  const bool editing = QTableWidget::edit(index, trigger, event);
  // Every editor the grid opens on a cell (a double-click, the next cell
  // after Tab or Backtab) is the typed-text editor; one opened by a typed key
  // already holds that key. A cell without item gets an empty formula cell
  // first, as a double-click gives it, so that what is typed there is set
  // through write_typed_text as well (Qt's own commit would place it past
  // the grid's limits).
  if (editing && trigger != AnyKeyPressed)
    trelvo::guard_slot("edit", [&] {
      if (!itemFromIndex(index) && isPersistentEditorOpen(index))
        replace_with_formula_cell(index.row(), index.column(), QString());
      wire_editor(index);
    });
  return editing;
}

void CleverTableWidget::wire_editor(const QModelIndex& index) {
  CleverTableWidgetItem* cell = asFormulaCell(itemFromIndex(index));
  if (!cell || !isPersistentEditorOpen(cell)) return;
  auto* editor = qobject_cast<QLineEdit*>(indexWidget(index));
  if (!editor) editor = findChild<QLineEdit*>();
  if (!editor || editor == typed_editor_) return;
  qDebug().noquote() << QStringLiteral("Editor is open for item ") + cell_pair(index.row(), index.column());
  // Qt opens its editor with the whole text selected, so that typing
  // replaces it (the next cell after Tab or Backtab); the typed text put in
  // its place is held the same way, as setText drops the selection. A
  // double-click opens the text to be corrected: the cursor stays at its end.
  const bool whole = !double_click_editor_ && editor->selectedText() == editor->text();
  editor->setText(cell->rawText());
  if (whole) editor->selectAll();
  // The cell is named by its index, not its pointer: the item can be
  // replaced while the editor is open.
  const QPersistentModelIndex where(index);
  connect(editor, &QLineEdit::textChanged, this, [this, where, editor] { emit_editor_text(where, editor, false); });
  connect(editor, &QLineEdit::editingFinished, this,
          [this, where, editor] { emit_editor_text(where, editor, true); });
  typed_editor_ = editor;
  typed_cell_ = where;
}

void CleverTableWidget::commitData(QWidget* editor) {
  // Qt stores the editor's text as the cell's shown text only.
  QTableWidget::commitData(editor);
  trelvo::guard_slot("commitData", [&] {
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || line != typed_editor_ || !typed_cell_.isValid()) return;
    const int row = typed_cell_.row();
    const int col = typed_cell_.column();
    if (!asFormulaCell(item(row, col))) return;
    // The cell takes the typed text now, evaluated, so that whatever runs
    // next (a command, a copy, a fit) reads the edit.
    const QString text = line->text();
    const QPointer<QLineEdit> open(line);
    const QScopedValueRollback later(warn_later_, true);
    const bool written = write_typed_text(row, col, text);
    // Qt refills an open editor from its changed cell (a formula's result);
    // it still holds, and reports, what was typed.
    if (open && open->text() != text) {
      const QSignalBlocker quiet(open.data());
      open->setText(text);
    }
    if (written || !open) return;
    if (CleverTableWidgetItem* cell = asFormulaCell(item(row, col))) cell->showStoredText();
    // Refused: the edit is over, as after Escape.
    open->setProperty(kCancelled, true);
  });
}

void CleverTableWidget::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // Closing moves the focus away from the editor, which then reports its end
  // (editingFinished) from inside the base class's handling.
  if (editor && hint == QAbstractItemDelegate::RevertModelCache) editor->setProperty(kCancelled, true);
  QTableWidget::closeEditor(editor, hint);
}

void CleverTableWidget::emit_editor_text(const QPersistentModelIndex& where, QLineEdit* editor,
                                         bool finished) {
  trelvo::guard_slot(finished ? "ItemTextFinishedSignal" : "ItemTextChangedSignal", [&] {
    if (!where.isValid()) return;
    CleverTableWidgetItem* cell = asFormulaCell(itemFromIndex(where));
    if (!cell) return;
    // Escape (or a refused text): the cell keeps its text, shown value and
    // number untouched.
    if (finished && editor->property(kCancelled).toBool()) return;
    const QString text = editor->text();
    if (finished)
      emit ItemTextFinishedSignal(cell, text);
    else
      emit ItemTextChangedSignal(cell, text);
  });
}
