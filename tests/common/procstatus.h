#pragma once
// The process's own memory figures, for the benches (Linux).
#include <QByteArray>
#include <QFile>

namespace trelvo::test {

// A line of /proc/self/status ("VmRSS", "VmHWM") in MiB; -1 when unknown.
inline double status_mib(const char* key) {
  QFile file(QStringLiteral("/proc/self/status"));
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QByteArray prefix = QByteArray(key) + ':';
  for (const QByteArray& line : file.readAll().split('\n'))
    if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return -1;
}

// Starts a new peak: VmHWM is the current resident size again.
inline void reset_peak() {
  QFile file(QStringLiteral("/proc/self/clear_refs"));
  if (file.open(QIODevice::WriteOnly)) file.write("5");
}

}  // namespace trelvo::test
