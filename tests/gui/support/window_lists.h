#pragma once
// The window's lists and store as the tests that drive it read and click them.

#include <QListWidget>
#include <QStringList>
#include <string>
#include <vector>

#include "color.h"
#include "file_list_box.h"
#include "filter_combo_box.h"

namespace kelvane::test {

// Every cell of the picture store and its extent.
std::vector<TColor> StoreCells();

// The names the file list shows, and the row of name (-1 when it is not listed).
QStringList Entries(const FileListBox& list);
int RowOf(const FileListBox& list, const std::string& name);

// Clicks a row of a list, scrolled into view.
void ClickRow(QListWidget& list, int row);
// A double click loads the selected entry again, where a click would change nothing.
void DoubleClickRow(QListWidget& list, int row);

// Picks a filter entry as the user does: the arrow keys on the closed selector.
void PickFilter(FilterComboBox& filter, int entry);

}  // namespace kelvane::test
