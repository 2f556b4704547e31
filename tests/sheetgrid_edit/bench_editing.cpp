// Editing commands at size: a paste of 100,000 cells (1,000 lines of 100
// fields) into a small self-extending grid, an ascending sort of a column of
// 100,000 rows holding numbers and texts, one row inserted into and deleted
// from 100,000 rows, and clear, align, highlight and bold on 100,000 cells
// right after a row was inserted or deleted above them, and the four cell
// shifts on a loaded 2,477 x 2,477 CSV holding 401 numbers, and Move Left
// and Move Up on a dense 100,000 x 10 table. Prints the times (and the
// shifts' peak memory); exits non-zero when a case exceeds its
// limit or gives a wrong result.
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <algorithm>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "common/benchboxes.h"
#include "common/procstatus.h"
#include "sheetgrid/clevertablewidget.h"

namespace {

using trelvo::test::reset_peak;
using trelvo::test::status_mib;

bool report(const char* what, qint64 ms, bool right, const QString& extra, qint64 limit_ms = 1000) {
  std::printf("%-52s %7lld ms  (goal < %lld ms) %s%s\n", what, static_cast<long long>(ms),
              static_cast<long long>(limit_ms), qPrintable(extra), right ? "" : "  WRONG RESULT");
  return right && ms < limit_ms;
}

// A shown, editable grid of `rows` rows and `cols` columns, every cell
// holding `text(row, column)` (by default its row number).
void fill_grid(CleverTableWidget& grid, int rows, int cols,
               const std::function<QString(int, int)>& text = [](int r, int) { return QString::number(r); }) {
  grid.setRowCount(rows);
  grid.setColumnCount(cols);
  grid.resize(800, 600);
  grid.show();
  CleverTableWidget::BulkGuard bulk(grid);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) grid.set_cell_text(r, c, text(r, c));
  grid.renumber_header();
}

void select_only(CleverTableWidget& grid, const QTableWidgetSelectionRange& range) {
  grid.clearSelection();
  grid.setRangeSelected(range, true);
}

bool bench_line_insert_delete() {
  constexpr int rows = 100000;
  CleverTableWidget grid;
  fill_grid(grid, rows, 2);
  select_only(grid, QTableWidgetSelectionRange(rows / 2, 0, rows / 2, 0));
  QElapsedTimer t;
  t.start();
  grid.insert_whole_base_on_selection(QStringLiteral("R"))();
  qint64 ms = t.elapsed();
  bool right = grid.rowCount() == rows + 1 && !grid.item(rows / 2, 0) &&
               cellText(grid.item(rows / 2 + 1, 0)) == QString::number(rows / 2) &&
               cellText(grid.verticalHeaderItem(rows)) == QString::number(rows + 1);
  bool ok = report("one row inserted into 100,000 rows", ms, right, QString(), 100);
  select_only(grid, QTableWidgetSelectionRange(rows / 2, 0, rows / 2, 1));
  t.start();
  grid._delete_operations(QStringLiteral("Delete Selected Rows"));
  ms = t.elapsed();
  right = grid.rowCount() == rows && cellText(grid.item(rows / 2, 0)) == QString::number(rows / 2) &&
          cellText(grid.verticalHeaderItem(rows - 1)) == QString::number(rows);
  return report("one row deleted from 100,000 rows", ms, right, QString(), 100) && ok;
}

// Clear, align, highlight and bold on the 100,000 cells of one column, right
// after a row was inserted (or deleted) above them.
bool bench_commands_after_move(bool insertion) {
  constexpr int rows = 100000;
  CleverTableWidget grid;
  // Each of the four commands inserts or deletes one more row first.
  fill_grid(grid, insertion ? rows : rows + 4, 1);
  const char* after = insertion ? "insertion" : "deletion";
  const auto move_rows = [&] {
    select_only(grid, QTableWidgetSelectionRange(0, 0, 0, 0));
    if (insertion)
      grid.insert_whole_base_on_selection(QStringLiteral("R"))();
    else
      grid._delete_operations(QStringLiteral("Delete Selected Rows"));
    const int first = insertion ? 1 : 0;
    select_only(grid, QTableWidgetSelectionRange(first, 0, first + rows - 1, 0));
    return first;
  };
  bool ok = true;
  const auto time_command = [&](const char* name, const std::function<void()>& command,
                                const std::function<bool(int)>& check) {
    const int first = move_rows();
    QElapsedTimer t;
    t.start();
    command();
    const qint64 ms = t.elapsed();
    const QString what = QStringLiteral("%1 of 100,000 cells after a row %2").arg(QLatin1String(name), QLatin1String(after));
    ok = report(qPrintable(what), ms, check(first), QString(), 200) && ok;
  };
  const auto last = [&](int first) { return grid.item(first + rows - 1, 0); };
  time_command("align", [&] { grid.align_left(); },
               [&](int first) { return last(first) && last(first)->textAlignment() == int(Qt::AlignLeft | Qt::AlignVCenter); });
  time_command("highlight", [&] { grid.highlight_background(QStringLiteral("Y"))(); },
               [&](int first) { return last(first) && last(first)->background().color() == QColor(255, 255, 0); });
  time_command("bold", [&] { grid.bold_text(QStringLiteral("Y"))(); },
               [&](int first) { return last(first) && last(first)->font().bold(); });
  time_command("clear", [&] { grid.clear_selection(); },
               [&](int first) { return last(first) && cellText(last(first)).isEmpty(); });
  return ok;
}

bool bench_paste() {
  constexpr int rows = 1000, cols = 100;
  QStringList lines;
  for (int r = 0; r < rows; ++r) {
    QStringList fields;
    for (int c = 0; c < cols; ++c) fields << QString::number(r * cols + c);
    lines << fields.join(QLatin1Char('\t'));
  }
  QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
  CleverTableWidget grid;
  grid.resize(800, 600);
  grid.show();
  grid.enable_infinite();
  grid.setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
  QSignalSpy extent(&grid, &CleverTableWidget::ContentsChangeSignal);
  QElapsedTimer t;
  t.start();
  grid.paste_selection();
  const qint64 ms = t.elapsed();
  const bool right = grid.max_content_row == rows - 1 && grid.max_content_col == cols - 1 &&
                     cellText(grid.item(rows - 1, cols - 1)) == QString::number(rows * cols - 1);
  return report("paste of 100,000 cells", ms, right,
                QStringLiteral("(%1 extent signal(s))").arg(extent.count()));
}

bool bench_sort() {
  constexpr int rows = 100000;
  CleverTableWidget grid(nullptr, rows, 1);
  {
    CleverTableWidget::BulkGuard bulk(grid);
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> value(-1e6, 1e6);
    for (int r = 0; r < rows; ++r)
      grid.set_cell_text(r, 0, r % 10 == 0 ? QStringLiteral("text") : QString::number(value(gen)));
  }
  grid.setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
  QSignalSpy extent(&grid, &CleverTableWidget::ContentsChangeSignal);
  QElapsedTimer t;
  t.start();
  grid.sort_col_ascending();
  const qint64 ms = t.elapsed();
  bool right = true;
  double last = -1e300;
  for (int r = 0; r < rows * 9 / 10; ++r) {
    const double v = cellText(grid.item(r, 0)).toDouble();
    right = right && v >= last;
    last = v;
  }
  right = right && cellText(grid.item(rows - 1, 0)) == QLatin1String("text");
  return report("ascending sort of a 100,000-row column", ms, right,
                QStringLiteral("(%1 extent signal(s))").arg(extent.count()));
}

// Each shift on a shown grid loaded from a 2,477 x 2,477 CSV of 401 numbers
// (one in the last place, the rest scattered; every other field empty):
// "Move Right" and "Move Down" on the whole table, "Move Left" and "Move Up"
// on its first half. The grid holds an item for each value afterwards.
bool bench_shifts() {
  constexpr int n = 2477;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("sparse.csv"));
  std::vector<std::pair<int, int>> values{{n - 1, n - 1}};
  {
    std::mt19937 gen(46);
    std::vector<QString> rows(n, QString(n - 1, QLatin1Char(',')));
    while (values.size() < 401) {
      const int r = int(gen() % n), c = int(gen() % n);
      if (std::find(values.begin(), values.end(), std::make_pair(r, c)) == values.end()) values.emplace_back(r, c);
    }
    std::vector<std::vector<std::pair<int, QString>>> fields(n);
    for (const auto& [r, c] : values) fields[r].emplace_back(c, QString::number(r * 10000 + c));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    for (int r = 0; r < n; ++r) {
      std::sort(fields[r].begin(), fields[r].end());
      QString line;
      int at = 0;
      for (const auto& [c, text] : fields[r]) {
        line += QString(c - at, QLatin1Char(',')) + text;
        at = c;
      }
      line += QString(n - 1 - at, QLatin1Char(',')) + QLatin1Char('\n');
      file.write(line.toUtf8());
    }
  }
  struct Case {
    const char* message;
    bool deleting;
    QTableWidgetSelectionRange block;
    int down, right;
  };
  const int half = n / 2;
  const Case cases[] = {
      {"Move Right", false, QTableWidgetSelectionRange(0, 0, n - 1, n - 1), 0, n},
      {"Move Down", false, QTableWidgetSelectionRange(0, 0, n - 1, n - 1), n, 0},
      {"Move Left", true, QTableWidgetSelectionRange(0, 0, n - 1, half - 1), 0, -half},
      {"Move Up", true, QTableWidgetSelectionRange(0, 0, half - 1, n - 1), -half, 0},
  };
  bool ok = true;
  trelvo::test::BoxCloser boxes;
  for (const Case& shift : cases) {
    CleverTableWidget grid;
    grid.resize(800, 600);
    grid.show();
    grid.load_csv(path);
    select_only(grid, shift.block);
    QApplication::processEvents();
    reset_peak();
    const double before = status_mib("VmRSS");
    QElapsedTimer t;
    t.start();
    if (shift.deleting)
      grid._delete_operations(QLatin1String(shift.message));
    else
      grid._insert_operations(QLatin1String(shift.message));
    const qint64 ms = t.elapsed();
    const double peak = status_mib("VmHWM");
    qint64 items = 0, expected = 0;
    for (int r = 0; r < grid.rowCount(); ++r)
      for (int c = 0; c < grid.columnCount(); ++c)
        if (grid.item(r, c)) ++items;
    bool right = true;
    for (const auto& [r, c] : values) {
      const int row = r + shift.down, col = c + shift.right;
      if (row < 0 || col < 0) continue;
      ++expected;
      right = right && cellText(grid.item(row, col)) == QString::number(r * 10000 + c);
    }
    right = right && items == expected;
    const QString what = QStringLiteral("%1 on 2,477 x 2,477 with 401 values").arg(QLatin1String(shift.message));
    ok = report(qPrintable(what), ms, right,
                QStringLiteral("%1 items, peak RSS %2 MiB (%3 MiB before)").arg(items).arg(peak, 0, 'f', 0).arg(before, 0, 'f', 0),
                1000) && ok;
  }
  return ok;
}

// Move Left of the first column and Move Up of the first row on a shown grid
// of 100,000 x 10 cells, every one holding text: nearly every cell moves.
bool bench_dense_shifts() {
  constexpr int rows = 100000, cols = 10;
  const auto text = [](int r, int c) { return QString::number(r * 100 + c); };
  bool ok = true;
  for (const bool up : {false, true}) {
    CleverTableWidget grid;
    fill_grid(grid, rows, cols, text);
    select_only(grid, up ? QTableWidgetSelectionRange(0, 0, 0, cols - 1) : QTableWidgetSelectionRange(0, 0, rows - 1, 0));
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    grid._delete_operations(up ? QStringLiteral("Move Up") : QStringLiteral("Move Left"));
    const qint64 ms = t.elapsed();
    bool right = grid.rowCount() == rows && grid.columnCount() == cols;
    for (int r = 0; r < rows && right; r += 997)
      for (int c = 0; c < cols; ++c) {
        const int from_r = up ? r + 1 : r, from_c = up ? c : c + 1;
        const bool moved = from_r < rows && from_c < cols;
        right = right && (moved ? cellText(grid.item(r, c)) == text(from_r, from_c) : !grid.item(r, c));
      }
    right = right && !grid.item(rows - 1, cols - 1);
    ok = report(up ? "Move Up on a dense 100,000 x 10 table" : "Move Left on a dense 100,000 x 10 table", ms, right,
                QString(), 5000) && ok;
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                  : qgetenv("QT_QPA_PLATFORM"));
  QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
  QApplication app(argc, argv);
  bool ok = bench_paste();
  ok = bench_sort() && ok;
  ok = bench_line_insert_delete() && ok;
  ok = bench_commands_after_move(true) && ok;
  ok = bench_commands_after_move(false) && ok;
  ok = bench_shifts() && ok;
  ok = bench_dense_shifts() && ok;
  return ok ? 0 : 1;
}
