#pragma once
// Test programs whose cases end alone when they throw, in a home of their own.
//
//   KELVANE_TEST_MAIN(kelvane::test::WindowTest)    // instead of QTEST_MAIN
//
// Qt Test rethrows an exception that leaves a test function, which ends the whole
// program at the first throwing helper (a fixture file that cannot be written, say) and
// loses every later result. Here each call of a test function, a data function, init()
// or cleanup() is made inside a try block instead: an exception fails the running case
// (the data row) with its message, and the run goes on with cleanup() and the next case.

#include <QTest>
#include <exception>
#include <string>

#include "private_home.h"

namespace kelvane::test {

// Qt Test finds and calls the test functions through the test object's meta-object.
// This one is a copy of TestObject's with the call entry point wrapped, handed out by
// metaObject(); everything else (names, signals, connections) stays TestObject's own.
template <class TestObject>
class GuardedCases : public TestObject {
 public:
  const QMetaObject* metaObject() const override { return &kGuarded; }

 private:
  static void Call(QObject* object, QMetaObject::Call call, int index, void** arguments) {
    try {
      TestObject::staticMetaObject.d.static_metacall(object, call, index, arguments);
    } catch (const std::exception& e) {
      const std::string message = std::string("Exception thrown: ") + e.what();
      QTest::qFail(message.c_str(), __FILE__, __LINE__);
    } catch (...) {
      QTest::qFail("Exception thrown, not derived from std::exception", __FILE__, __LINE__);
    }
  }

  static QMetaObject Guarded() {
    QMetaObject meta = TestObject::staticMetaObject;
    meta.d.static_metacall = &Call;
    return meta;
  }

  static inline const QMetaObject kGuarded = Guarded();
};

}  // namespace kelvane::test

// QTEST_MAIN with every case guarded (above), run with HOME and the XDG folders in a
// temporary folder of its own (private_home.h).
#define KELVANE_TEST_MAIN(TestObject)                                                         \
  QTEST_MAIN_WRAPPER(kelvane::test::GuardedCases<TestObject>, kelvane::test::PrivateHome home; \
                     QTEST_MAIN_SETUP())
