#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <vector>

#include "fitcore/a1label.h"
#include "sheetgrid/io/atomicfile.h"
#include "sheetgrid/io/utf8.h"
#include "sheetgrid/io/xlsx.h"
#include "sheetgrid/io/xlsxcheck.h"
#include "sheetgrid/io/xlsxescape.h"

namespace trelvo::io {
namespace {

QString cell_name(std::size_t row, std::size_t col) {
  return QString::fromStdString(a1::cell_label(static_cast<long long>(row), static_cast<long long>(col)).value());
}

// `stored` is the text as the library is handed it (escape_xlsx_text), whose
// length the library checks.
void check_text(const QString& text, const QString& stored, std::size_t row, std::size_t col) {
  if (text.contains(QChar(0))) {
    throw IoError(QStringLiteral("Cell %1 holds the control character U+0000, which a workbook cannot store")
                      .arg(cell_name(row, col)));
  }
  qsizetype points = 0;
  for (const QChar c : stored)
    if (!c.isLowSurrogate()) ++points;
  if (points > limits::kMaxXlsxCellChars) {
    throw IoError(QStringLiteral("Cell %1 holds %2 characters, more than the %3 a workbook cell holds")
                      .arg(cell_name(row, col)).arg(points).arg(limits::kMaxXlsxCellChars));
  }
}

QString library_error(const char* step, lxw_error err) {
  return QStringLiteral("%1: %2").arg(QLatin1String(step), decode_utf8(lxw_strerror(err)));
}

// The texts of the sheet as the library takes them: each cell's escaped
// UTF-8 text, ended by a NUL, one after another in one buffer.
struct PreparedSheet {
  struct Cell {
    lxw_row_t row;
    lxw_col_t col;
    std::size_t offset;  // of its text in `texts`
  };
  std::vector<Cell> cells;
  QByteArray texts;
};

// Refuses what the format cannot hold, before any file exists, and prepares
// the rest for the writer.
PreparedSheet prepare(const TextRows& rows) {
  PreparedSheet sheet;
  std::size_t filled = 0;
  for (const std::vector<QString>& row : rows)
    for (const QString& text : row) filled += is_empty_cell_text(text) ? 0 : 1;
  sheet.cells.reserve(filled);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      if (is_empty_cell_text(rows[r][c])) continue;
      if (r >= LXW_ROW_MAX) throw IoError(QStringLiteral("A workbook sheet holds at most %1 rows").arg(LXW_ROW_MAX));
      if (c >= LXW_COL_MAX) throw IoError(QStringLiteral("A workbook sheet holds at most %1 columns").arg(LXW_COL_MAX));
      const QString stored = escape_xlsx_text(rows[r][c]);
      check_text(rows[r][c], stored, r, c);
      encode_utf8_strict(rows[r][c]);
      sheet.cells.push_back({static_cast<lxw_row_t>(r), static_cast<lxw_col_t>(c),
                             static_cast<std::size_t>(sheet.texts.size())});
      sheet.texts += stored.toUtf8();
      sheet.texts += '\0';
    }
  }
  return sheet;
}

// What the writing process reports: the step that failed (kDone when none)
// and the library's error code.
enum WriterStep : int { kDone, kCreate, kAddSheet, kWriteCell, kClose };
struct WriterReport {
  int step = kDone;
  int error = LXW_NO_ERROR;
};

// The library's whole part of a save, in the forked child: it writes the
// workbook to `file`, reports through `report_fd` and ends the process. Only
// the C library runs here (no Qt, no exception), as after a fork of a
// process with threads; glibc's allocator and stdio are kept usable across
// the fork.
[[noreturn]] void finish_writer(int report_fd, int step, lxw_error err) noexcept {
  WriterReport report;
  report.step = step;
  report.error = err;
  const char* p = reinterpret_cast<const char*>(&report);
  std::size_t left = sizeof report;
  while (left > 0) {
    const ssize_t n = ::write(report_fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ::_exit(2);
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  ::_exit(0);
}

[[noreturn]] void run_writer(int report_fd, const char* file, char* tmpdir, const PreparedSheet& sheet) noexcept {
  // A crash ends the child at once: the parent's handlers (a host's fault
  // handler, a test framework's stack dump) do not run here.
  for (const int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) ::signal(sig, SIG_DFL);
  const auto finish = [report_fd](int step, lxw_error err) { finish_writer(report_fd, step, err); };
  lxw_workbook_options options{};
  options.tmpdir = tmpdir;
  lxw_workbook* wb = workbook_new_opt(file, &options);
  if (!wb) finish(kCreate, LXW_ERROR_MEMORY_MALLOC_FAILED);
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
  if (!ws) finish(kAddSheet, LXW_ERROR_MEMORY_MALLOC_FAILED);
  for (const PreparedSheet::Cell& cell : sheet.cells) {
    const lxw_error err = worksheet_write_string(ws, cell.row, cell.col, sheet.texts.constData() + cell.offset, nullptr);
    if (err != LXW_NO_ERROR) finish(kWriteCell, err);
  }
  const lxw_error err = workbook_close(wb);
  finish_writer(report_fd, err == LXW_NO_ERROR ? kDone : kClose, err);
}

QString signal_name(int sig) {
  const char* name = ::sigabbrev_np(sig);
  return name ? QStringLiteral("SIG%1").arg(QLatin1String(name)) : QString::number(sig);
}

// Writes the workbook to the temporary file of `target` in a child process
// and throws IoError unless the child reports success. The library goes on
// after a failed allocation (and may then crash), so whatever the child
// does, the save itself only fails: a child ended by a signal or without
// its report is a failed save.
void write_in_child(const AtomicFile& target, const PreparedSheet& sheet) {
  const QByteArray file = QFile::encodeName(target.tempPath());
  // libxlsxwriter's own scratch files go beside the target too, not to a /tmp that may be full.
  QByteArray tmpdir = QFile::encodeName(QFileInfo(target.tempPath()).absolutePath());
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw IoError(os_error_text(errno, target.targetPath()));
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    run_writer(fds[1], file.constData(), tmpdir.data(), sheet);
  }
  const int fork_error = errno;
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    throw IoError(QStringLiteral("The workbook writer could not be started (%1); memory may have run short")
                      .arg(QString::fromLocal8Bit(std::strerror(fork_error))));
  }
  WriterReport report;
  std::size_t got = 0;
  while (got < sizeof report) {
    const ssize_t n = ::read(fds[0], reinterpret_cast<char*>(&report) + got, sizeof report - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status))
    throw IoError(QStringLiteral("The workbook writer was ended by signal %1; memory may have run short")
                      .arg(signal_name(WTERMSIG(status))));
  if (got != sizeof report)
    throw IoError(QStringLiteral("The workbook writer ended without a result (exit status %1)")
                      .arg(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
  const lxw_error err = static_cast<lxw_error>(report.error);
  switch (report.step) {
    case kDone: return;
    case kCreate: throw IoError(QStringLiteral("Cannot create the workbook '%1'").arg(target.targetPath()));
    case kAddSheet: throw IoError(std::string("Cannot add the sheet Sheet1"));
    case kWriteCell: throw IoError(library_error("Writing a cell failed", err));
    default: throw IoError(library_error("Saving the workbook failed", err));
  }
}

// The library does not notice every failed write of its scratch files (a
// member may end cut short in a well-formed zip), so the workbook is read
// back and checked whole (xlsxcheck.h).
void check_written(const AtomicFile& file, const TextRows& rows) {
  try {
    check_written_xlsx(file.readBack(), rows);
  } catch (const IoError& e) {
    throw IoError(QStringLiteral("The workbook written is damaged (%1): '%2'")
                      .arg(decode_utf8(e.what()), file.targetPath()));
  }
}

}  // namespace

void write_xlsx(const QString& path, const TextRows& rows) {
  PreparedSheet sheet = prepare(rows);
  AtomicFile file(path);
  write_in_child(file, sheet);
  sheet = PreparedSheet();  // not held beside the check
  check_written(file, rows);
  file.commit();
}

}  // namespace trelvo::io
