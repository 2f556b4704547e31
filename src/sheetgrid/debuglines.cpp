// The batch of debug lines: a message handler that holds the lines of one
// change and passes them on joined.
#include "sheetgrid/debuglines.h"

#include <QMutex>
#include <QThread>

#include <cstdio>
#include <cstring>

namespace trelvo {
namespace {

struct Batch {
  QMutex mutex;
  int depth = 0;
  Qt::HANDLE thread = nullptr;
  QtMessageHandler previous = nullptr;
  QString text;
  int lines = 0;
};

Batch& batch() {
  static Batch b;
  return b;
}

void pass_on(QtMessageHandler to, QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (to)
    to(type, context, message);
  else
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// The held lines, taken out under the lock and passed on outside it (the
// handler passed to may write messages of its own).
void flush_held() {
  Batch& b = batch();
  QString text;
  QtMessageHandler to = nullptr;
  {
    const QMutexLocker lock(&b.mutex);
    if (b.lines == 0) return;
    text.swap(b.text);
    b.lines = 0;
    to = b.previous;
  }
  const QMessageLogContext context(nullptr, 0, nullptr, "default");
  pass_on(to, QtDebugMsg, context, text);
}

void hold(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  Batch& b = batch();
  QtMessageHandler to = nullptr;
  {
    const QMutexLocker lock(&b.mutex);
    to = b.previous;
    const bool own_thread = b.depth > 0 && QThread::currentThreadId() == b.thread;
    if (own_thread && type == QtDebugMsg && context.category && std::strcmp(context.category, "default") == 0) {
      if (b.lines > 0) b.text += QLatin1Char('\n');
      b.text += message;
      b.lines += 1 + static_cast<int>(message.count(QLatin1Char('\n')));
      if (b.lines < DebugLines::kLinesPerMessage) return;
    } else if (!own_thread) {
      // Another thread's message passes at once; the held lines stay held.
      pass_on(to, type, context, message);
      return;
    }
  }
  flush_held();
  if (!(type == QtDebugMsg && context.category && std::strcmp(context.category, "default") == 0))
    pass_on(to, type, context, message);
}

}  // namespace

DebugBatch::DebugBatch() {
  if (!DebugLines::enabled()) return;
  Batch& b = batch();
  bool install = false;
  {
    const QMutexLocker lock(&b.mutex);
    if (b.depth > 0 && b.thread != QThread::currentThreadId()) return;
    install = b.depth++ == 0;
    if (install) b.thread = QThread::currentThreadId();
  }
  open_ = true;
  if (install) {
    const QtMessageHandler previous = qInstallMessageHandler(&hold);
    const QMutexLocker lock(&b.mutex);
    b.previous = previous;
  }
}

DebugBatch::~DebugBatch() {
  if (!open_) return;
  Batch& b = batch();
  {
    const QMutexLocker lock(&b.mutex);
    if (--b.depth > 0) return;
  }
  flush_held();
  QtMessageHandler previous = nullptr;
  {
    const QMutexLocker lock(&b.mutex);
    previous = b.previous;
    b.thread = nullptr;
  }
  // A handler installed meanwhile by someone else stays in place.
  const QtMessageHandler now = qInstallMessageHandler(previous);
  if (now != &hold) qInstallMessageHandler(now);
}

}  // namespace trelvo
