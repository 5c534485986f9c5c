#pragma once
// The readers' refusal tables: each row a broken or hostile file and the message the
// reader must throw for it.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

namespace kelvane::test {

struct Refusal {
  const char* what;
  Bytes bytes;
  std::string message;
};

// Runs decode on each row's bytes and expects it to throw the row's message.
inline void ExpectRefusals(const std::vector<Refusal>& rows, const std::function<void(const Bytes&)>& decode) {
  for (const Refusal& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(MessageOf([&] { decode(r.bytes); }), r.message);
  }
}

}  // namespace kelvane::test
