#pragma once
// Every event handler runs through Dispatch. Qt's widgets are built without exception
// support, so an exception must never unwind through their frames: Dispatch calls the
// handler, catches whatever it throws and hands it to the application's error report,
// and the event loop goes on as if the handler had returned.

#include <exception>
#include <utility>

#include "application.h"

namespace kelvane {

template <class Handler>
void Dispatch(Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (const FileFailure& e) {
    ShowException(e.what(), e.file());
  } catch (const std::exception& e) {
    ShowException(e.what());
  } catch (...) {
    ShowException("");
  }
}

}  // namespace kelvane
