// Times the window's steps on a two-column CSV of 10^4, 10^5 and 10^6 rows
// (load, refresh, plot, polynomial fit, non-linear fit, curve) and its peak
// resident memory, next to NumPy + Matplotlib (Agg) doing the same
// (bench/window_reference.py); then each built-in model kind's fit against
// SciPy's curve_fit from the same start.
//
// Each size runs in a child process of its own ("bench_window --child N CSV"),
// so that its peak memory is its own.
//
// Then the input grid's clicks and far keys (a column header click, a cell
// click, Ctrl+End, PageUp and Ctrl+Home, whose scrolls make removals the
// grid holds back until the key is handled) on three grids: a short one (a 100 x 12 CSV
// loaded), one of 10^6 rows full of values (a 10^6 x 2 CSV), and one left
// 10^6 rows tall and empty past row 100 (the 10^6 x 2 CSV, then the
// 100 x 12 one), each in a child process ("bench_window --keys KIND").
//
// Last the window widened, so that the input grid adds columns, while an
// in-cell editor is open on B5, against the same resize without an editor,
// at 10^5 and 10^6 rows ("bench_window --resize [SIZES]" runs it alone).
#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "common/benchboxes.h"
#include "fitcore/nonlinearfit.h"
#include "sheetgrid/clevertablewidget.h"
#include "viewdesign/widgetform.h"
#include "widget/widget.h"
#include "fitcore/fitmodels.h"
#include "fitcore/fitobject.h"

namespace {

// The sizes, unless given on the command line.
const std::vector<int> kDefaultSizes = {10000, 100000, 1000000};
// The sizes of the resize with an editor open.
const std::vector<int> kEditorResizeSizes = {100000, 1000000};
const char* const kSteps[] = {"load", "refresh", "tab", "plot", "polynomial", "nonlinear", "curve"};
// "show plot tab" is the grid's own work (its deferred resize, flushed when
// the window is drawn); the script has no such step.
const char* const kStepLabels[] = {"load CSV", "refresh", "show plot tab", "plot", "polynomial fit (3)",
                                   "a+b*e^(c*x) fit", "curve"};

using Lines = std::map<QString, double>;

// "<name> <number>" lines.
Lines parseLines(const QByteArray& text) {
  Lines out;
  for (const QByteArray& line : text.split('\n')) {
    const QList<QByteArray> parts = line.trimmed().split(' ');
    if (parts.size() == 2) out[QString::fromUtf8(parts[0])] = parts[1].toDouble();
  }
  return out;
}

// The lines `program` prints; none when it runs longer than `limitMs` (it
// is then killed). `failed`, when given, is set when it did not finish with
// status 0.
Lines run(const QString& program, const QStringList& args, int limitMs = -1, bool* failed = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(program, args);
  if (!p.waitForFinished(limitMs)) {
    p.kill();
    p.waitForFinished(-1);
    std::fprintf(stderr, "%s %s did not finish within %d s\n", qPrintable(program), qPrintable(args.join(' ')),
                 limitMs / 1000);
    if (failed) *failed = true;
    return {};
  }
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    std::fprintf(stderr, "%s %s failed\n", qPrintable(program), qPrintable(args.join(' ')));
    if (failed) *failed = true;
  }
  return parseLines(p.readAllStandardOutput());
}

// Longest run of one window child.
constexpr int kChildLimitMs = 15 * 60 * 1000;

QString script() { return QStringLiteral(TRELVO_SOURCE_DIR "/bench/window_reference.py"); }

// A "VmHWM" (peak) or "VmRSS" (current) line of /proc/self/status, in KiB.
double statusKiB(const char* key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  const QByteArray prefix = QByteArray(key) + ':';
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed().split(' ').front().toDouble();
  }
  return 0;
}

// Record i of n: y = 1 + 2·e^(0.5·x) with a little noise, x evenly from 0
// to 3.
QByteArray csvRecord(int i, int n) {
  const double x = i * (3.0 / (n - 1));
  const double y = 1 + 2 * std::exp(0.5 * x) + 0.01 * std::sin(7.3 * i + 0.4);
  return QByteArray::number(x, 'g', 17) + ',' + QByteArray::number(y, 'g', 17);
}

bool writeCsv(const QString& path, int n) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  QByteArray out;
  out.reserve(n * 48);
  for (int i = 0; i < n; ++i) out += csvRecord(i, n) + "\r\n";
  return f.write(out) == out.size();
}

// What the event loop does between two user actions: pending events, and
// objects whose deletion was deferred (the chart's items of removed series).
void settle() {
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The child: one window, each step timed up to the moment its result is on
// screen (pending events handled, the chart drawn). With a CSV the window
// loads it and reads its columns; without one (`csv` empty) the data lists
// are set directly, the grid left out, and only the chart and fit steps run.
int child(int n, const QString& csv) {
  Widget w;
  w.show();
  w.onAdjustPlotBtnClicked();
  // Every tab laid out once before the data come: a grid of many rows that
  // is resized grows by whole columns, each one rows × columns moves in
  // Qt 6.4's table model.
  w.ui->tabWidget->setCurrentIndex(1);
  QApplication::processEvents();
  (void)w.grab();
  w.ui->tabWidget->setCurrentIndex(0);
  QApplication::processEvents();
  (void)w.grab();
  std::vector<std::pair<const char*, double>> times;
  QElapsedTimer clock;
  auto step = [&](const char* name, const std::function<void()>& body) {
    clock.start();
    body();
    settle();
    times.emplace_back(name, clock.nsecsElapsed() / 1e6);
  };
  if (csv.isEmpty()) {
    w.xList.resize(static_cast<std::size_t>(n));
    w.yList.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      w.xList[i] = i * (3.0 / (n - 1));
      w.yList[i] = 1 + 2 * std::exp(0.5 * w.xList[i]) + 0.01 * std::sin(7.3 * i + 0.4);
    }
    w.ui->tabWidget->setCurrentIndex(1);
    settle();
  } else {
    step("load", [&] { w.ui->inputTable->load_csv(csv); });
    // The CSV lies within the grid's limits: a box (the closer reports its
    // text) or a last row other than the file's is an unexpected refusal.
    const CleverTableWidget& grid = *w.ui->inputTable;
    if ((cellText(grid.item(n - 1, 0)) + QLatin1Char(',') + cellText(grid.item(n - 1, 1))).toLatin1() !=
        csvRecord(n - 1, n)) {
      std::fprintf(stderr, "UNEXPECTED: the load of %d rows was refused or did not place its last row\n", n);
      for (const auto& [name, ms] : times) std::printf("%s %.3f\n", name, ms);
      return 1;
    }
    step("refresh", [&] { w.ui->refreshBtn->click(); });
    step("tab", [&] {
      w.ui->tabWidget->setCurrentIndex(1);
      QApplication::processEvents();
      (void)w.grab();
    });
  }
  step("plot", [&] {
    w.ui->plotBtn->click();
    QApplication::processEvents();
    (void)w.chartView->grab();
  });
  // The model is chosen as a user does, the event loop running before the
  // fit button is pressed.
  w.ui->comboBox->setCurrentIndex(0);
  w.ui->numberSpin->setValue(3);
  settle();
  step("polynomial", [&] { w.ui->fitBtn->click(); });
  w.ui->comboBox->setCurrentIndex(1);
  settle();
  step("nonlinear", [&] { w.ui->fitBtn->click(); });
  step("curve", [&] {
    w.ui->curveBtn->click();
    QApplication::processEvents();
    (void)w.chartView->grab();
  });
  // The same fit pressed in the event loop's pass that changed the model
  // (a script or a test driving the window does so).
  w.ui->comboBox->setCurrentIndex(0);
  settle();
  w.ui->comboBox->setCurrentIndex(1);
  step("samepass", [&] { w.ui->fitBtn->click(); });
  const bool ok = w.xList.size() == static_cast<std::size_t>(n) && w.fit_class && w.fit_class->fitted();
  const double peak = statusKiB("VmHWM");
  // Curves redrawn with new fits: what they leave in memory.
  const double resident = statusKiB("VmRSS");
  for (int round = 0; round < 3; ++round) {
    for (const int kind : {0, 1}) {
      w.ui->comboBox->setCurrentIndex(kind);
      w.ui->fitBtn->click();
      w.ui->curveBtn->click();
      settle();
      (void)w.chartView->grab();
    }
  }
  for (const auto& [name, ms] : times) std::printf("%s %.3f\n", name, ms);
  std::printf("rss %.0f\n", peak);
  std::printf("regrowth %.0f\n", statusKiB("VmRSS") - resident);
  return ok ? 0 : 1;
}

// The clicks and keys timed on the input grid, in the order they run.
const char* const kGridActions[] = {"header", "cell", "ctrlend", "pageup", "ctrlhome"};
const char* const kGridActionLabels[] = {"column header click", "cell click", "Ctrl+End", "PageUp", "Ctrl+Home"};
constexpr int kGridRounds = 5;

// Rows of `columns` numbers.
bool writeTable(const QString& path, int rows, int columns) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  QByteArray out;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      if (c) out += ',';
      out += QByteArray::number(r * 100 + c);
    }
    out += '\n';
    if (out.size() > (1 << 20)) {
      if (f.write(out) != out.size()) return false;
      out.clear();
    }
  }
  return f.write(out) == out.size();
}

// The child of the grid's keys: `kind` "short" loads `small`, "full" loads
// `tall`, "empty" loads `tall` and then `small`; then each action runs
// kGridRounds times (each round on a grid loaded afresh), timed up to the
// moment the event loop is idle again.
// Prints the median time of each action and the grid's height.
int keysChild(const QString& kind, const QString& tall, const QString& small) {
  Widget w;
  w.ui->tabWidget->setCurrentIndex(0);  // the input grid on show
  // Wide enough that the 12 columns are there before the small table comes:
  // its load changes no line, and the empty rows stay.
  w.resize(1800, 1000);
  w.show();
  QApplication::processEvents();
  CleverTableWidget* grid = w.ui->inputTable;
  // Loaded afresh for each round: a round's moves may shed the empty rows.
  const auto load = [&] {
    grid->clearSelection();
    grid->setCurrentCell(0, 0);
    if (kind != QLatin1String("short")) grid->load_csv(tall);
    settle();
    if (grid->columnCount() < 12)
      std::fprintf(stderr, "%s: only %d columns shown\n", qPrintable(kind), grid->columnCount());
    if (kind != QLatin1String("full")) grid->load_csv(small);
    settle();
    grid->scrollToTop();
    settle();
    grid->setFocus();
  };
  load();
  const int rows = grid->rowCount();
  std::map<QString, std::vector<double>> times;
  QElapsedTimer clock;
  const auto timed = [&](const char* name, const std::function<void()>& body) {
    clock.start();
    body();
    settle();
    times[QString::fromLatin1(name)].push_back(clock.nsecsElapsed() / 1e6);
  };
  // Each action does what it is for, or the time means nothing.
  bool ok = true;
  const auto expect = [&](bool done, const char* what) {
    if (!done) std::fprintf(stderr, "%s: %s went wrong\n", qPrintable(kind), what);
    ok = ok && done;
  };
  for (int round = 0; round < kGridRounds; ++round) {
    if (round > 0) load();
    expect(grid->rowCount() == rows, "the reload");
    timed("header", [&] {
      QHeaderView* header = grid->horizontalHeader();
      const int x = header->sectionViewportPosition(1) + header->sectionSize(1) / 2;
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    });
    expect(grid->whole_cols == QList<int>{1}, "header click");
    grid->scrollTo(grid->model()->index(2, 2));
    settle();
    timed("cell", [&] {
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, 2)).center());
    });
    expect(grid->currentRow() == 2 && grid->currentColumn() == 2, "cell click");
    const int last_row = grid->rowCount() - 1, last_column = grid->columnCount() - 1;
    timed("ctrlend", [&] { QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier); });
    expect(grid->currentRow() == last_row && grid->currentColumn() == last_column, "Ctrl+End");
    // The scroll a page up makes a removal of the last row (empty: the one
    // the arrival at the end added), held back until the key is handled.
    const int tall = grid->rowCount();
    timed("pageup", [&] { QTest::keyClick(grid, Qt::Key_PageUp); });
    expect(grid->currentRow() < last_row && grid->rowCount() == tall - 1, "PageUp and its removal");
    const int before = grid->rowCount();
    timed("ctrlhome", [&] { QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier); });
    expect(grid->currentRow() == 0 && grid->currentColumn() == 0, "Ctrl+Home");
    // Its scroll's removals, held back while the key ran, are done (on the
    // grid left tall: its last rows are empty).
    if (kind == QLatin1String("empty")) expect(grid->rowCount() < before, "Ctrl+Home's removal");
  }
  for (auto& [name, ms] : times) {
    std::sort(ms.begin(), ms.end());
    std::printf("%s %.3f\n", qPrintable(name), ms[ms.size() / 2]);
  }
  std::printf("rows %d\n", rows);
  expect(cellText(grid->item(99, 1)) == QStringLiteral("9901"), "load");
  return ok ? 0 : 1;
}

// Clicks and far keys on a grid left tall and empty cost what they cost on
// a short grid.
int gridKeys(const QString& self) {
  QTemporaryDir dir;
  const QString tall = dir.filePath(QStringLiteral("tall.csv"));
  const QString small = dir.filePath(QStringLiteral("small.csv"));
  if (!writeTable(tall, 1000000, 2) || !writeTable(small, 100, 12)) return 1;
  const char* const kinds[] = {"short", "full", "empty"};
  Lines lines[3];
  int status = 0;
  for (int k = 0; k < 3; ++k) {
    lines[k] = run(self, {QStringLiteral("--keys"), QLatin1String(kinds[k]), tall, small}, kChildLimitMs);
    if (lines[k].empty()) status = 1;
  }
  auto value = [](const Lines& l, const QString& key) { return l.count(key) ? l.at(key) : -1.0; };
  std::printf("\ninput grid clicks and keys, median of %d (ms): a 100 x 12 table; 10^6 x 2 values; "
              "10^6 x 2 then 100 x 12 loaded (the grid left %.0f rows tall)\n",
              kGridRounds, value(lines[2], QStringLiteral("rows")));
  std::printf("%-22s %9s %9s %11s   %s\n", "action", "short", "full", "left tall", "goal: left tall as short");
  for (std::size_t a = 0; a < std::size(kGridActions); ++a) {
    const QString key = QString::fromLatin1(kGridActions[a]);
    const double s = value(lines[0], key), f = value(lines[1], key), e = value(lines[2], key);
    // Within a few milliseconds of the short grid, whatever the empty height.
    const bool met = e >= 0 && s >= 0 && e <= 2 * s + 5;
    if (!met) status = 1;
    std::printf("%-22s %9.1f %9.1f %11.1f   %s\n", kGridActionLabels[a], s, f, e, met ? "met" : "MISSED");
  }
  std::printf("(Ctrl+End scrolls to the right end, which adds a column, and Ctrl+Home's held-back removal takes it\n"
              " away: on 10^6 rows each column change moves every row's title, full grid or emptied alike; a header\n"
              " click on 10^6 rows costs Qt's own views about 20 ms more than on 100 rows, drawing the selection)\n");
  return status;
}

// The child of the resize with an editor open: the window shows the input
// grid with `csv` loaded; with `edit` an in-cell editor is open on B5 (a
// double-click) holding "123". Then the window is widened, so that the grid
// adds columns, timed up to the moment the event loop is idle again.
// Prints the time; with `edit` the editor must still be open on B5 with its
// text, and "45" and Return must leave B5 holding 12345.
int resizeChild(const QString& csv, bool edit) {
  Widget w;
  w.ui->tabWidget->setCurrentIndex(0);
  w.resize(1000, 700);
  w.show();
  if (!QTest::qWaitForWindowActive(&w)) return 1;
  CleverTableWidget* grid = w.ui->inputTable;
  grid->load_csv(csv);
  settle();
  grid->scrollToTop();
  settle();
  const QModelIndex b5 = grid->model()->index(4, 1);
  const QPoint at = grid->visualRect(b5).center();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
  QPointer<QLineEdit> editor;
  if (edit) {
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    settle();
    editor = qobject_cast<QLineEdit*>(grid->indexWidget(b5));
    if (!editor) {
      std::fprintf(stderr, "no editor opened on B5\n");
      return 1;
    }
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("123"));
  }
  settle();
  const int columns = grid->columnCount();
  QElapsedTimer clock;
  clock.start();
  w.resize(1800, 700);
  settle();
  const double ms = clock.nsecsElapsed() / 1e6;
  bool ok = grid->columnCount() > columns;
  if (!ok) std::fprintf(stderr, "the grid added no column\n");
  if (edit) {
    if (!editor || grid->indexWidget(b5) != editor || editor->text() != QStringLiteral("123")) {
      std::fprintf(stderr, "the editor on B5 did not stay open with its text\n");
      return 1;
    }
    QTest::keyClicks(editor, QStringLiteral("45"));
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    const CleverTableWidgetItem* cell = asFormulaCell(grid->item(4, 1));
    if (!cell || cell->rawText() != QStringLiteral("12345")) {
      std::fprintf(stderr, "B5 does not hold the edit\n");
      ok = false;
    }
  }
  std::printf("resize %.3f\n", ms);
  return ok ? 0 : 1;
}

// A resize that adds columns to a tall grid costs with an in-cell editor
// open what it costs without one.
int editorResize(const QString& self, const std::vector<int>& sizes) {
  QTemporaryDir dir;
  int status = 0;
  std::printf("\nwindow widened while an in-cell editor is open on B5 (ms; the grid adds columns)\n");
  std::printf("%9s %11s %11s   %s\n", "rows", "no editor", "editor", "goal: editor as no editor");
  for (const int n : sizes) {
    const QString csv = dir.filePath(QStringLiteral("resize_%1.csv").arg(n));
    if (!writeCsv(csv, n)) return 1;
    bool failed = false;
    const auto time = [&](const char* edit) {
      const Lines l = run(self, {QStringLiteral("--resize-child"), csv, QLatin1String(edit)}, kChildLimitMs, &failed);
      return l.count(QStringLiteral("resize")) ? l.at(QStringLiteral("resize")) : -1.0;
    };
    const double p = time("0"), e = time("1");
    const bool met = !failed && p >= 0 && e >= 0 && e <= 2 * p + 50;
    if (!met) status = 1;
    std::printf("%9d %11.1f %11.1f   %s\n", n, p, e, met ? "met" : "MISSED");
    std::fflush(stdout);
  }
  return status;
}

struct KindCase {
  const char* key;
  const char* label;
  std::shared_ptr<const trelvo::ModelFunction> (*model)();
  double (*truth)(double);
  bool positiveX;
};

std::vector<double> kindX(const KindCase& c, int n) {
  std::vector<double> x(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) x[i] = (c.positiveX ? 0.5 : 0.0) + i * (3.0 / (n - 1));
  return x;
}

double bestFitMs(const KindCase& c, int n) {
  const std::vector<double> x = kindX(c, n);
  std::vector<double> y(x.size());
  for (int i = 0; i < n; ++i) y[i] = c.truth(x[i]) + 0.01 * std::sin(7.3 * i + 0.4);
  double best = 1e300;
  for (int run = 0; run < 3; ++run) {
    NonLinearFit fit(x, y, c.model());
    QElapsedTimer clock;
    clock.start();
    fit.fit();
    best = std::min(best, clock.nsecsElapsed() / 1e6);
  }
  return best;
}

QString ratio(double a, double b) {
  return a >= 0 && b > 0 ? QString::asprintf("%6.2fx", a / b) : QStringLiteral("   n/a");
}

int parent(const QString& self, const std::vector<int>& sizes) {
  int status = 0;
  QTemporaryDir dir;
  std::printf("window steps vs NumPy + Matplotlib (Agg), two-column CSV (ms; ratio = window / script)\n");
  std::printf("'direct': the same window with its data lists set directly, the grid left out\n");
  std::printf("%9s  %-20s %11s %11s %11s %8s %8s\n", "rows", "step", "window", "direct", "script", "ratio",
              "direct");
  for (const int n : sizes) {
    const QString csv = dir.filePath(QStringLiteral("data_%1.csv").arg(n));
    if (!writeCsv(csv, n)) return 1;
    const Lines ref = run(QStringLiteral("/usr/bin/python3"), {script(), QStringLiteral("window"), csv});
    bool failed = false;
    const Lines win = run(self, {QStringLiteral("--child"), QString::number(n), csv}, kChildLimitMs, &failed);
    const Lines direct = run(self, {QStringLiteral("--child"), QString::number(n), QString()}, kChildLimitMs, &failed);
    if (win.empty() || direct.empty() || failed) status = 1;
    auto value = [](const Lines& lines, const QString& key) { return lines.count(key) ? lines.at(key) : -1.0; };
    double totals[3] = {0, 0, 0};
    for (std::size_t s = 0; s < std::size(kSteps); ++s) {
      const QString key = QString::fromLatin1(kSteps[s]);
      const double a = value(win, key), d = value(direct, key), b = value(ref, key);
      totals[0] += std::max(a, 0.0);
      totals[1] += std::max(d, 0.0);
      totals[2] += std::max(b, 0.0);
      std::printf("%9d  %-20s %11.1f %11.1f %11.1f %8s %8s\n", n, kStepLabels[s], a, d, b, qPrintable(ratio(a, b)),
                  qPrintable(ratio(d, b)));
    }
    {
      const double a = value(win, QStringLiteral("samepass")), d = value(direct, QStringLiteral("samepass"));
      const double b = value(ref, QStringLiteral("nonlinear"));
      std::printf("%9d  %-20s %11.1f %11.1f %11.1f %8s %8s   (fit in the pass that changed the model)\n", n,
                  kStepLabels[5], a, d, b, qPrintable(ratio(a, b)), qPrintable(ratio(d, b)));
    }
    std::printf("%9d  %-20s %11.1f %11.1f %11.1f %8s\n", n, "whole path", win.empty() ? -1.0 : totals[0], totals[1],
                totals[2], qPrintable(ratio(win.empty() ? -1.0 : totals[0], totals[2])));
    auto mib = [&](const Lines& lines, const char* key) { return value(lines, QString::fromLatin1(key)) / 1024; };
    std::printf("%9d  %-20s %7.0f MiB %7.0f MiB %7.0f MiB %8s\n", n, "peak RSS", mib(win, "rss"), mib(direct, "rss"),
                mib(ref, "rss"), qPrintable(ratio(mib(win, "rss"), mib(ref, "rss"))));
    std::printf("%9d  %-20s %7.1f MiB %7.1f MiB\n", n, "RSS added, 6 refits", mib(win, "regrowth"),
                mib(direct, "regrowth"));
    std::fflush(stdout);
  }

  const KindCase kinds[] = {
      {"exponential", "a + b*e^(c*x)", trelvo::exponential_model, [](double x) { return 1 + 2 * std::exp(0.5 * x); },
       false},
      {"exponential2", "a*e^(b*x)", trelvo::exponential2_model, [](double x) { return 2 * std::exp(0.5 * x); }, false},
      {"logarithmic", "a + b*ln(x)", trelvo::logarithmic_model, [](double x) { return 1 + 2 * std::log(x); }, true},
      {"power", "a*x^b", trelvo::power_model, [](double x) { return 2 * std::pow(x, 1.5); }, true},
  };
  std::printf("\nbuilt-in model kinds: fit from all-ones start vs SciPy curve_fit (ms, best of 3)\n");
  std::printf("%9s  %-20s %11s %11s %8s\n", "points", "kind", "window", "curve_fit", "ratio");
  for (const int n : sizes) {
    const Lines ref = run(QStringLiteral("/usr/bin/python3"), {script(), QStringLiteral("kinds"), QString::number(n)});
    for (const KindCase& c : kinds) {
      const double a = bestFitMs(c, n);
      const QString key = QString::fromLatin1(c.key);
      const double b = ref.count(key) ? ref.at(key) : -1;
      std::printf("%9d  %-20s %11.2f %11.2f %8s\n", n, c.label, a, b, qPrintable(ratio(a, b)));
    }
    std::fflush(stdout);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_LOGGING_RULES", "default.debug=false");
  QApplication app(argc, argv);
  trelvo::test::BoxCloser closer;  // no box may wait for an answer in a benchmark
  const QStringList args = QApplication::arguments();
  if (args.size() >= 3 && args[1] == QLatin1String("--child"))
    return child(args[2].toInt(), args.size() > 3 ? args[3] : QString());
  if (args.size() == 5 && args[1] == QLatin1String("--keys")) return keysChild(args[2], args[3], args[4]);
  // --keys: the grid's clicks and keys alone.
  if (args.size() == 2 && args[1] == QLatin1String("--keys")) return gridKeys(QApplication::applicationFilePath());
  if (args.size() == 4 && args[1] == QLatin1String("--resize-child"))
    return resizeChild(args[2], args[3] == QLatin1String("1"));
  // --resize [SIZES]: the resize with an editor open alone.
  const bool resize_only = args.size() >= 2 && args[1] == QLatin1String("--resize");
  std::vector<int> sizes;
  for (int i = resize_only ? 2 : 1; i < args.size(); ++i) sizes.push_back(args[i].toInt());
  if (resize_only)
    return editorResize(QApplication::applicationFilePath(), sizes.empty() ? kEditorResizeSizes : sizes);
  int status = parent(QApplication::applicationFilePath(), sizes.empty() ? kDefaultSizes : sizes);
  if (gridKeys(QApplication::applicationFilePath()) != 0) status = 1;
  if (editorResize(QApplication::applicationFilePath(), kEditorResizeSizes) != 0) status = 1;
  return status;
}
