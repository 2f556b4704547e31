// Runs every registered Qt Test class of an executable under one QApplication.
// Arguments of the form Class::function pick functions of that class only
// (other classes are then skipped); all other arguments go to every class.
//
// ctest splits a long executable into shards: with TRELVO_TEST_SHARDS=n and
// TRELVO_TEST_SHARD_INDEX=i in the environment (and no function picked), the
// run keeps the test functions whose position among all functions of all
// classes is i modulo n, and skips the classes left without any. Every
// function then runs in exactly one of the n shards.
#include <QApplication>
#include <QMetaMethod>
#include <QTest>

#include <memory>

#include "common/memoryfigure.h"
#include "testregistry.h"

namespace {

// The functions QTest runs of a class: its private slots without arguments,
// but for the _data functions and the four fixtures.
QStringList testFunctions(const QMetaObject* meta) {
  static const QList<QByteArray> fixtures{"initTestCase", "cleanupTestCase", "init", "cleanup",
                                          "initTestCase_data"};
  QStringList names;
  for (int i = 0; i < meta->methodCount(); ++i) {
    const QMetaMethod m = meta->method(i);
    if (m.methodType() != QMetaMethod::Slot || m.access() != QMetaMethod::Private || m.parameterCount() != 0 ||
        m.returnMetaType().id() != QMetaType::Void)
      continue;
    const QByteArray name = m.name();
    if (name.endsWith("_data") || fixtures.contains(name)) continue;
    names << QString::fromLatin1(name);
  }
  return names;
}

// The shard asked for by the environment: {index, count}, {0, 1} when none.
std::pair<int, int> shard() {
  bool ok = false;
  const int count = qEnvironmentVariableIntValue("TRELVO_TEST_SHARDS", &ok);
  if (!ok || count < 1) return {0, 1};
  const int index = qEnvironmentVariableIntValue("TRELVO_TEST_SHARD_INDEX", &ok);
  if (!ok || index < 0 || index >= count) qFatal("TRELVO_TEST_SHARD_INDEX must lie in 0..%d", count - 1);
  return {index, count};
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  trelvo::test::use_plentiful_memory();
  QStringList common;
  QList<QPair<QString, QString>> picked;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    const qsizetype sep = arg.indexOf(QStringLiteral("::"));
    if (sep > 0 && !arg.startsWith(QLatin1Char('-')))
      picked.append({arg.left(sep), arg.mid(sep + 2)});
    else
      common << arg;
  }
  const auto [shardIndex, shardCount] = picked.isEmpty() ? shard() : std::pair{0, 1};
  int position = 0;
  int status = 0;
  for (const auto& make : trelvo::test::test_registry()) {
    std::unique_ptr<QObject> test(make());
    QStringList args{QString::fromLocal8Bit(argv[0])};
    args << common;
    if (!picked.isEmpty()) {
      bool any = false;
      for (const auto& pick : picked)
        if (pick.first == QString::fromLatin1(test->metaObject()->className())) {
          args << pick.second;
          any = true;
        }
      if (!any) continue;
    } else if (shardCount > 1) {
      QStringList mine;
      for (const QString& function : testFunctions(test->metaObject()))
        if (position++ % shardCount == shardIndex) mine << function;
      if (mine.isEmpty()) continue;
      args << mine;
    }
    status |= QTest::qExec(test.get(), args);
  }
  return status;
}
