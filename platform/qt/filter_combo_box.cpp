/*
 * Fills a drop-down from a filter string, each item showing a caption and carrying its mask as
 * data. When the user picks an item, its mask goes to the linked file list.
 */
#include "filter_combo_box.h"

#include "dispatch.h"
#include "file_names.h"
#include "file_list_box.h"
#include "list_items.h"

namespace kelvane {

FilterComboBox::FilterComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  connect(this, &QComboBox::activated, this, [this](int) {
    Dispatch([this] {
      if (file_list_ != nullptr) file_list_->SetMask(Mask());
    });
  });
}

void FilterComboBox::SetFilter(const std::string& filter) {
  clear();
  for (const FilterEntry& entry : SplitFilter(filter)) {
    addItem(Displayed(entry.caption), QByteArray::fromStdString(entry.mask));
  }
  // With no items, Mask() returns an empty string.
  setCurrentIndex(count() > 0 ? 0 : -1);
}

std::string FilterComboBox::Mask() const { return currentData().toByteArray().toStdString(); }

}  // namespace kelvane
