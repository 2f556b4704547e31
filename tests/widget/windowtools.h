#pragma once
// Shared pieces of the main window's tool tests: the application object, a
// capture of the Qt debug log, and a shown, active main window.
#include <QApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QtGlobal>

#include <memory>

#include "common/logcapture.h"
#include "common/qtapp.h"
#include "viewdesign/widgetform.h"
#include "widget/widget.h"

namespace trelvo::test {

inline QApplication& widgetApp() { return app(); }

// A main window, shown and active, so that focus changes are real, on its
// input tab (the start-up curve leaves it on the plot tab).
inline std::unique_ptr<Widget> shownWindow() {
  widgetApp();
  auto w = std::make_unique<Widget>();
  w->ui->tabWidget->setCurrentIndex(0);
  w->show();
  w->activateWindow();
  [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(w.get());
  return w;
}

// Lets the window's 100 ms echo of an in-cell edit fire, however long the
// machine takes to get there (a minute at most, against a hang), then runs
// what it posted.
inline void waitForEcho(Widget& w) {
  QDeadlineTimer hang(60'000);
  QTest::qWait(150);
  while (w._delay_timer && w._delay_timer->isActive() && !hang.hasExpired()) QTest::qWait(20);
  QCoreApplication::processEvents();
}

}  // namespace trelvo::test
