// A test object whose second data row throws, run through GuardedCases: the row fails
// with the exception's message, cleanup() runs for it, and the other rows and the next
// test function run as usual. Not a Qt Test program itself: it runs one and checks the
// outcome, so that the program ending early counts as a failure here.

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <stdexcept>

#include "guarded_cases.h"

namespace kelvane::test {

class Throwing : public QObject {
  Q_OBJECT
 public:
  static inline QStringList ran;
  static inline int cleanups = 0;

 private slots:
  void cleanup() { ++cleanups; }

  void rows_data() {
    QTest::addColumn<int>("row");
    QTest::newRow("1") << 1;
    QTest::newRow("2") << 2;
    QTest::newRow("3") << 3;
  }

  void rows() {
    QFETCH(int, row);
    ran << QStringLiteral("rows %1").arg(row);
    if (row == 2) throw std::runtime_error("cannot write /tmp/fixture.bmp");
  }

  void next() { ran << QStringLiteral("next"); }
};

}  // namespace kelvane::test

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const QString log = dir.filePath("log.txt");
  kelvane::test::GuardedCases<kelvane::test::Throwing> cases;
  const int failed = QTest::qExec(&cases, QStringList{"guarded_cases", "-o", log + ",txt"});

  QFile file(log);
  const QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  int problems = 0;
  const auto expect = [&problems](bool holds, const char* what) {
    if (!holds) {
      std::fprintf(stderr, "FAIL: %s\n", what);
      ++problems;
    }
  };
  using kelvane::test::Throwing;
  expect(failed == 1, "exactly one case fails");
  expect(Throwing::ran == QStringList({"rows 1", "rows 2", "rows 3", "next"}), "every case runs, in order");
  expect(Throwing::cleanups == 4, "cleanup() runs after every case, the throwing one too");
  expect(text.contains("FAIL!  : kelvane::test::Throwing::rows(2) Exception thrown: cannot write /tmp/fixture.bmp"),
         "the failing row is named with the exception's message");
  expect(text.contains("PASS   : kelvane::test::Throwing::rows(3)"), "the row after it passes");
  if (problems != 0) std::fprintf(stderr, "the test log:\n%s\n", qPrintable(text));
  return problems == 0 ? 0 : 1;
}

#include "guarded_cases_test.moc"
