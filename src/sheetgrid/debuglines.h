#pragma once
// The debug lines of one change, written in few messages: the lines keep
// their texts and order, joined by line feeds, a few thousand to a message
// (a message per line costs the log far more than the change itself on a
// tall grid). DebugLines joins the lines a loop writes; DebugBatch joins
// every debug line of the default category its thread writes while it is
// open, whoever writes it (the grid, its formula cells, the owner's slots).
#include <QDebug>
#include <QLatin1StringView>
#include <QLoggingCategory>
#include <QString>

#include <charconv>

namespace trelvo {

// While an instance lives (nested ones join the outermost), the debug lines
// of the default category written on its thread are held and passed on to
// the message handler installed before, joined, a few thousand at a time,
// and all of them when the outermost one ends; any other message first
// passes the held lines on, so the order stays. Opens nothing while the
// debug category is off.
class DebugBatch {
 public:
  DebugBatch();
  ~DebugBatch();
  DebugBatch(const DebugBatch&) = delete;
  DebugBatch& operator=(const DebugBatch&) = delete;

 private:
  bool open_ = false;
};

class DebugLines {
 public:
  static constexpr int kLinesPerMessage = 4096;

  static bool enabled() { return QLoggingCategory::defaultCategory()->isDebugEnabled(); }

  DebugLines() = default;
  ~DebugLines() { flush(); }
  DebugLines(const DebugLines&) = delete;
  DebugLines& operator=(const DebugLines&) = delete;

  void add(const QString& line) {
    start_line();
    text_ += line;
    end_line();
  }
  // The line "<prefix><n><suffix>", without a temporary text per line.
  void add(QLatin1StringView prefix, long long n, QLatin1StringView suffix) {
    start_line();
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    text_ += prefix;
    text_ += QLatin1StringView(digits, end - digits);
    text_ += suffix;
    end_line();
  }
  void flush() {
    if (lines_ == 0) return;
    qDebug().noquote() << text_;
    text_.clear();
    lines_ = 0;
  }

 private:
  void start_line() {
    if (lines_ > 0) text_ += QLatin1Char('\n');
  }
  void end_line() {
    if (++lines_ >= kLinesPerMessage) flush();
  }

  QString text_;
  int lines_ = 0;
};

}  // namespace trelvo
