// Bulk writes into the grid: 100,000 cells into a self-extending grid under
// one BulkGuard, a formula fill over 10,000 cells, one column added and
// removed on 10^5 and 10^6 rows (with --compare also Qt's own way on 10^5
// rows), and a load of 10^5 and 10^6
// two-column CSV rows into a shown, self-extending grid, each load in a
// process of its own so that its peak resident memory is its own; the 10^6
// rows also into grids 1400 and 2600 pixels wide, with wheel steps (at most
// 10 ms each) after the load, then the window narrowed to 1400 and widened
// to 2600 pixels (each at most 500 ms and within the grid's limits; from
// 1400 pixels it is widened first) with one column inserted in between, each
// step with the peak resident memory it adds; and a load of a 4-row CSV
// into a shown grid of 10^5 loaded rows, scrolled to the top while it runs,
// whose refit sheds the trailing empty rows (at most 500 ms); and a load of
// a 100 x 20 CSV into a shown grid of 10^6 loaded rows (the column change
// ends in a refit that sheds 999,900 rows), once with the debug log on
// (written to a file, as Qt writes it) and once off: the log may cost at
// most 500 ms more. Prints the times; exits non-zero when a case exceeds its
// limit. Every load here must load: a box during one (a refusal) is
// answered, printed as REFUSED with its text, and makes the bench exit
// non-zero, the other cases still running.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "common/modalguard.h"
#include "common/procstatus.h"
#include "fitcore/limits.h"
#include "sheetgrid/clevertablewidget.h"

namespace {

using trelvo::test::reset_peak;
using trelvo::test::status_mib;

// Answers every box a load shows; a load that shows one was refused, and
// the last box's text says why.
class Refusals {
 public:
  Refusals()
      : guard_([this](QWidget* w) {
          if (auto* box = qobject_cast<QMessageBox*>(w)) text_ = box->text().simplified();
          else text_ = w->windowTitle();
          ++count_;
          static_cast<QDialog*>(w)->accept();
        }) {}
  int count() const { return count_; }
  QString text() const { return text_; }

 private:
  int count_ = 0;
  QString text_;
  trelvo::test::ModalGuard guard_;
};

bool report(const char* what, qint64 ms, const char* extra) {
  std::printf("%-44s %7lld ms  %s\n", what, static_cast<long long>(ms), extra);
  return ms < 1000;
}

bool bench_bulk_write() {
  CleverTableWidget grid;
  grid.resize(800, 600);
  grid.show();
  grid.enable_infinite();
  QSignalSpy extent(&grid, &CleverTableWidget::ContentsChangeSignal);
  constexpr int rows = 1000, cols = 100;
  QElapsedTimer t;
  t.start();
  {
    CleverTableWidget::BulkGuard bulk(grid);
    grid.setRowCount(std::max(grid.rowCount(), rows));
    grid.setColumnCount(std::max(grid.columnCount(), cols));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) grid.set_cell_text(r, c, QString::number(r * cols + c));
  }
  const qint64 ms = t.elapsed();
  char extra[96];
  std::snprintf(extra, sizeof extra, "(%d extent signal(s), extent %d x %d)",
                static_cast<int>(extent.count()), grid.max_content_row, grid.max_content_col);
  return report("write 100000 cells, self-extending, guarded", ms, extra);
}

bool bench_formula_fill() {
  CleverTableWidget grid(nullptr, 10000, 2);
  {
    CleverTableWidget::BulkGuard bulk(grid);
    for (int r = 0; r < 10000; ++r) grid.set_cell_text(r, 0, QString::number(r));
    grid.set_cell_text(0, 1, QStringLiteral("=A1*2+1"));
  }
  grid.setRangeSelected(QTableWidgetSelectionRange(0, 1, 9999, 1), true);
  qint64 fill_ms = -1;
  QElapsedTimer t;
  trelvo::test::ModalGuard guard([&t](QWidget* w) {
    t.start();
    static_cast<QDialog*>(w)->accept();
  });
  grid.expand_formula();
  fill_ms = t.isValid() ? t.elapsed() : -1;
  const bool filled = cellText(grid.item(9999, 1)) == QStringLiteral("19999.0");
  return report("formula fill over 10000 cells", fill_ms,
                filled ? "(B10000 = 19999.0)" : "(WRONG RESULT)") &&
         filled && fill_ms >= 0;
}

// One column appended and removed at the end, then one inserted and deleted
// before the first (the "Insert Cols Left" / "Delete Selected Cols" commands),
// on a shown grid of `rows` x 2 filled cells whose rows were shifted once
// (Qt then searches for an item it is told about). `qt_way`: Qt's own column
// insertion and removal, for comparison.
bool bench_columns(int rows, bool qt_way) {
  CleverTableWidget grid(nullptr, rows, 2);
  grid.resize(800, 600);
  grid.show();
  if (qt_way) grid.column_change_rows = 1 << 30;
  {
    CleverTableWidget::BulkGuard bulk(grid);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 2; ++c) grid.setItem(r, c, new CleverTableWidgetItem(QString::number(r * 2 + c)));
  }
  grid.insertRow(0);
  QApplication::processEvents();
  const char* way = qt_way ? "Qt's way" : "refilled";
  bool ok = true;
  auto step = [&](const char* what, const std::function<void()>& run) {
    QElapsedTimer t;
    t.start();
    run();
    QApplication::processEvents();
    const qint64 ms = t.elapsed();
    ok = report(qPrintable(QStringLiteral("%1 on %2 rows").arg(QLatin1String(what)).arg(rows)), ms, way) && ok;
  };
  step("append one column", [&] { grid._add_columns_at_end(); });
  step("remove one column at end", [&] { grid._remove_columns_at_end(); });
  grid.setRangeSelected(QTableWidgetSelectionRange(0, 0, grid.rowCount() - 1, 0), true);
  step("insert one column left", [&] { grid._insert_operations(QStringLiteral("Insert Cols Left")); });
  grid.clearSelection();
  grid.setRangeSelected(QTableWidgetSelectionRange(0, 0, grid.rowCount() - 1, 0), true);
  step("delete one selected column", [&] { grid._delete_operations(QStringLiteral("Delete Selected Cols")); });
  step("renumber unchanged headers", [&] { grid.renumber_header(); });
  const bool right = grid.columnCount() == 2 && cellText(grid.item(rows, 1)) == QString::number(rows * 2 - 1);
  if (!right) std::printf("columns on %d rows: WRONG RESULT\n", rows);
  return ok && right;
}

// Child process: loads `path` (`rows` records) into a grid like the window's
// input grid and prints one line with the time and memory.
int load_child(const QString& path, int rows) {
  CleverTableWidget grid;
  grid.resize(800, 600);
  grid.show();
  grid.enable_infinite();
  QApplication::processEvents();
  const double before = status_mib("VmRSS");
  Refusals refusals;
  QElapsedTimer t;
  t.start();
  grid.load_csv(path);
  const qint64 ms = t.elapsed();
  const double peak = status_mib("VmHWM");
  const bool right = grid.rowCount() >= rows && cellText(grid.item(rows - 1, 1)) == QString::number(rows - 1) &&
                     cellText(grid.verticalHeaderItem(rows - 1)) == QString::number(rows);
  const QString outcome = refusals.count() > 0 ? QStringLiteral("  REFUSED: ") + refusals.text()
                          : right              ? QString()
                                               : QStringLiteral("  WRONG RESULT");
  std::printf("%-44s %7lld ms  peak RSS %.0f MiB (%.0f MiB before the load)%s\n",
              qPrintable(QStringLiteral("load CSV of %1 rows x 2 columns").arg(rows)),
              static_cast<long long>(ms), peak, before, qPrintable(outcome));
  return right && refusals.count() == 0 ? 0 : 1;
}

// Child process: a self-extending grid `width` pixels wide, as the window's
// input grid, loads `path` (`rows` records); then wheel steps down and up;
// then from 1400 pixels the window is widened to 2600, narrowed to 1400, one
// column inserted before the first, widened to 2600 again; and the same file
// loaded again there.
int tall_child(const QString& path, int rows, int width) {
  CleverTableWidget grid;
  grid.resize(width, 800);
  grid.show();
  grid.enable_infinite();
  QApplication::processEvents();
  Refusals refusals;
  bool ok = true;
  const auto load = [&](const char* what) {
    const int before = refusals.count();
    QElapsedTimer t;
    t.start();
    grid.load_csv(path);
    QApplication::processEvents();
    const qint64 ms = t.elapsed();
    const bool refused = refusals.count() != before;
    const bool loaded = !refused && cellText(grid.item(rows - 1, 1)) == QString::number(rows - 1);
    char extra[256];
    std::snprintf(extra, sizeof extra, "%s (grid %d x %d)",
                  loaded    ? "loaded"
                  : refused ? qPrintable(QStringLiteral("REFUSED: ") + refusals.text().left(160))
                            : "WRONG RESULT",
                  grid.rowCount(), grid.columnCount());
    report(qPrintable(QStringLiteral("load %1 rows at %2 px %3").arg(rows).arg(grid.width()).arg(QLatin1String(what))),
           ms, extra);
    ok = loaded && ok;
  };
  load("");
  // Wheel steps from the middle of the grid, down and back up.
  grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum() / 2);
  QApplication::processEvents();
  qint64 worst = 0, total = 0;
  constexpr int steps = 10;
  for (int i = 0; i < steps; ++i) {
    const QPoint at(grid.viewport()->width() / 2, grid.viewport()->height() / 2);
    QWheelEvent wheel(at, grid.viewport()->mapToGlobal(at), QPoint(), QPoint(0, i < steps / 2 ? -120 : 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QElapsedTimer t;
    t.start();
    QApplication::sendEvent(grid.viewport(), &wheel);
    QApplication::processEvents();
    const qint64 ms = t.elapsed();
    worst = std::max(worst, ms);
    total += ms;
  }
  char extra[96];
  std::snprintf(extra, sizeof extra, "(mean of %d, worst %lld ms)", steps, static_cast<long long>(worst));
  ok = report(qPrintable(QStringLiteral("wheel step on %1 rows").arg(rows)), total / steps, extra) && ok;
  ok = worst <= 10 && ok;
  // One step of the window's shape, timed up to the repaint, with the peak
  // resident memory it adds to what the process held before it.
  const auto shape_step = [&](const QString& what, qint64 limit_ms, const std::function<void()>& run) {
    QApplication::processEvents();
    const double before = status_mib("VmRSS");
    reset_peak();
    QElapsedTimer t;
    t.start();
    run();
    QApplication::processEvents();
    const qint64 ms = t.elapsed();
    const double peak = status_mib("VmHWM");
    const bool within = trelvo::limits::fits_grid(grid.rowCount(), grid.columnCount());
    char line[128];
    std::snprintf(line, sizeof line, "(grid %d x %d, peak +%.0f MiB%s)", grid.rowCount(), grid.columnCount(),
                  peak - before, within ? "" : ", PAST THE LIMITS");
    ok = report(qPrintable(QStringLiteral("%1 on %2 rows").arg(what).arg(rows)), ms, line) && within &&
         ms <= limit_ms && ok;
  };
  // Narrowing costs no more than widening.
  const auto resize_to = [&](int to) {
    const QLatin1String how(to > grid.width() ? "widen" : "narrow");
    shape_step(QStringLiteral("%1 %2 to %3 px").arg(how).arg(grid.width()).arg(to), 500,
               [&] { grid.resize(to, 800); });
  };
  if (width < 2600) resize_to(2600);
  resize_to(1400);
  shape_step(QStringLiteral("insert one column left at 1400 px"), 1000, [&] {
    grid.clearSelection();
    grid.setRangeSelected(QTableWidgetSelectionRange(0, 0, grid.rowCount() - 1, 0), true);
    grid._insert_operations(QStringLiteral("Insert Cols Left"));
  });
  resize_to(2600);
  load("again");
  return ok ? 0 : 1;
}

// A self-extending grid holding `rows` loaded rows, looked at in their
// middle, loads a table of 4 rows; the view scrolls to the top meanwhile, so
// the load ends in a refit that removes the rows beyond the view.
bool bench_small_into_tall(const QTemporaryDir& dir, int rows) {
  const auto write = [&dir](const QString& name, int count) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return QString();
    QByteArray text;
    for (int r = 0; r < count; ++r) text += QByteArray::number(r) + ',' + QByteArray::number(2 * r) + '\n';
    file.write(text);
    return path;
  };
  const QString tall = write(QStringLiteral("tall%1.csv").arg(rows), rows);
  const QString small = write(QStringLiteral("small.csv"), 4);
  if (tall.isEmpty() || small.isEmpty()) return false;
  CleverTableWidget grid;
  grid.resize(800, 600);
  grid.show();
  grid.enable_infinite();
  Refusals refusals;
  grid.load_csv(tall);
  QApplication::processEvents();
  grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum() / 2);
  QApplication::processEvents();
  const int before = grid.rowCount();
  QSignalSpy removals(grid.model(), &QAbstractItemModel::rowsRemoved);
  QObject::connect(
      &grid, &QTableWidget::cellChanged, &grid, [&grid] { grid.verticalScrollBar()->setValue(0); },
      Qt::SingleShotConnection);
  QElapsedTimer t;
  t.start();
  grid.load_csv(small);
  QApplication::processEvents();
  const qint64 ms = t.elapsed();
  const bool right = before >= rows && grid.rowCount() < 100 && cellText(grid.item(3, 1)) == QStringLiteral("6") &&
                     !grid.item(4, 0);
  const QString outcome = refusals.count() > 0 ? QStringLiteral("  REFUSED: ") + refusals.text().left(160)
                          : right              ? QString()
                                               : QStringLiteral("  WRONG RESULT");
  char extra[256];
  std::snprintf(extra, sizeof extra, "(%d rows removed in %d change(s))%s", before - grid.rowCount(),
                static_cast<int>(removals.count()), qPrintable(outcome));
  return report(qPrintable(QStringLiteral("load 4 rows into %1 rows, scrolled").arg(before)), ms, extra) &&
         ms <= 500 && right && refusals.count() == 0;
}

// A child process: a shown, self-extending grid holding `tall`'s rows loads
// `wide` (wider than the grid) with the debug log on or off; prints the
// milliseconds of that load on standard output. The log goes to a file, in
// Qt's own format and through its own handler.
int debuglog_child(const QString& tall, const QString& wide, bool on, const QString& log) {
  qInstallMessageHandler(nullptr);
  qSetMessagePattern(QStringLiteral("%{if-category}%{category}: %{endif}%{message}"));
  QLoggingCategory::setFilterRules(QLatin1String(on ? "default.debug=true" : "default.debug=false"));
  CleverTableWidget grid;
  grid.resize(800, 600);
  grid.show();
  grid.enable_infinite();
  Refusals refusals;
  grid.load_csv(tall);
  QApplication::processEvents();
  const int before = grid.rowCount();
  if (!std::freopen(qPrintable(log), "w", stderr)) return 1;
  QElapsedTimer t;
  t.start();
  grid.load_csv(wide);
  QApplication::processEvents();
  const qint64 ms = t.elapsed();
  std::fflush(stderr);
  const bool right =
      grid.rowCount() < 1000 && grid.columnCount() >= 20 && cellText(grid.item(99, 19)) == QStringLiteral("99019");
  if (refusals.count() > 0) {
    std::printf("REFUSED: %s\n", qPrintable(refusals.text().left(160)));
    return 1;
  }
  std::printf("%lld %d %d\n", static_cast<long long>(ms), before - grid.rowCount(), right ? 1 : 0);
  return 0;
}

bool run_child(const QString& program, const QStringList& arguments) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.start(program, arguments);
  if (!child.waitForFinished(-1)) return false;
  return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

bool bench_load(const QString& program, const QTemporaryDir& dir, int rows) {
  const QString path = dir.filePath(QStringLiteral("load%1.csv").arg(rows));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray chunk;
    for (int r = 0; r < rows; ++r) {
      chunk += QByteArray::number(r * 1e-3, 'g', 8) + ',' + QByteArray::number(r) + "\r\n";
      if (chunk.size() > (1 << 20)) file.write(chunk), chunk.clear();
    }
    file.write(chunk);
  }
  bool ok = run_child(program, {QStringLiteral("--load"), path, QString::number(rows)});
  if (rows < 1000000) return ok;
  // A tall grid in a wide window: 1400 pixels, then 2600.
  for (const char* width : {"1400", "2600"})
    ok = run_child(program, {QStringLiteral("--tall"), path, QString::number(rows), QLatin1String(width)}) && ok;
  return ok;
}

// The debug log of one change written in few messages: the refit of a
// 100 x 20 load into 10^6 rows, log on against log off.
bool bench_debug_log(const QString& program, const QTemporaryDir& dir) {
  constexpr int tall_rows = 1000000;
  const QString tall = dir.filePath(QStringLiteral("debuglog_tall.csv"));
  const QString wide = dir.filePath(QStringLiteral("debuglog_wide.csv"));
  {
    QFile file(tall);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QByteArray chunk;
    for (int r = 0; r < tall_rows; ++r) {
      chunk += QByteArray::number(r) + ',' + QByteArray::number(2 * r) + '\n';
      if (chunk.size() > (1 << 20)) file.write(chunk), chunk.clear();
    }
    file.write(chunk);
  }
  {
    QFile file(wide);
    if (!file.open(QIODevice::WriteOnly)) return false;
    for (int r = 0; r < 100; ++r) {
      QByteArrayList cells;
      for (int c = 0; c < 20; ++c) cells << QByteArray::number(r * 1000 + c);
      file.write(cells.join(',') + '\n');
    }
  }
  qint64 ms[2] = {0, 0};
  for (const bool on : {true, false}) {
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(program, {QStringLiteral("--debuglog"), tall, wide, QLatin1String(on ? "on" : "off"),
                          dir.filePath(QStringLiteral("debuglog.txt"))});
    const bool finished = child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit;
    const QByteArray said = child.readAllStandardOutput().trimmed();
    const QList<QByteArray> out = said.split(' ');
    if (!finished || child.exitCode() != 0 || out.size() != 3 || out[2] != "1") {
      std::printf("100 x 20 into 10^6 rows, debug log %s: %s\n", on ? "on" : "off",
                  said.startsWith("REFUSED") ? said.constData() : "WRONG RESULT");
      return false;
    }
    ms[on ? 0 : 1] = out[0].toLongLong();
    const double log_mib = QFileInfo(dir.filePath(QStringLiteral("debuglog.txt"))).size() / 1048576.0;
    char extra[96];
    if (on)
      std::snprintf(extra, sizeof extra, "(%s rows removed, log %.1f MiB)", out[1].constData(), log_mib);
    else
      std::snprintf(extra, sizeof extra, "(%s rows removed)", out[1].constData());
    report(on ? "load 100 x 20 into 10^6 rows, debug log on" : "load 100 x 20 into 10^6 rows, debug log off",
           ms[on ? 0 : 1], extra);
  }
  const qint64 cost = ms[0] - ms[1];
  std::printf("%-44s %7lld ms  (goal: under 500 ms)\n", "  the debug log's cost", static_cast<long long>(cost));
  return cost < 500;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  qSetMessagePattern(QStringLiteral("%{if-debug}%{endif}"));
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type != QtDebugMsg) std::fprintf(stderr, "%s\n", qPrintable(msg));
  });
  QApplication app(argc, argv);
  if (argc == 4 && std::strcmp(argv[1], "--load") == 0)
    return load_child(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
  if (argc == 6 && std::strcmp(argv[1], "--debuglog") == 0)
    return debuglog_child(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                          std::strcmp(argv[4], "on") == 0, QString::fromLocal8Bit(argv[5]));
  if (argc == 5 && std::strcmp(argv[1], "--tall") == 0)
    return tall_child(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
  // --debuglog: that case alone.
  if (argc == 2 && std::strcmp(argv[1], "--debuglog") == 0) {
    QTemporaryDir dir;
    return bench_debug_log(QCoreApplication::applicationFilePath(), dir) ? 0 : 1;
  }
  bool ok = bench_bulk_write();
  ok = bench_formula_fill() && ok;
  const bool compare = argc == 2 && std::strcmp(argv[1], "--compare") == 0;

  if (compare) bench_columns(100000, true);
  for (const int rows : {100000, 1000000}) ok = bench_columns(rows, false) && ok;
  QTemporaryDir dir;
  ok = bench_small_into_tall(dir, 100000) && ok;
  ok = bench_debug_log(QCoreApplication::applicationFilePath(), dir) && ok;
  for (const int rows : {100000, 1000000})
    ok = bench_load(QCoreApplication::applicationFilePath(), dir, rows) && ok;
  return ok ? 0 : 1;
}
