#pragma once
// Handing a document or link to the desktop.

#include <string>

namespace kelvane {

// Opens url with the desktop's program for it, through Qt's document-opening call.
// Nothing is reported when no program takes it. The program started never receives
// our standard streams, so it cannot keep our output open after we exit.
void OpenDocument(const std::string& url);

}  // namespace kelvane
