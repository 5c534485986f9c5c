// The contact link under the buttons.

#include "form1.h"
#include "shell.h"

namespace kelvane {

namespace {
constexpr const char* kContactLink = "mailto:pelmo@example.org";
}  // namespace

// Whether a mail program opened is not our concern: the result is ignored.
void TForm1::Label3Click() { OpenDocument(kContactLink); }

}  // namespace kelvane
