#include "filter_combo_box.h"

#include <algorithm>
#include <vector>

#include "dispatch.h"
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
  std::vector<std::string> parts;
  for (std::size_t pos = 0; pos <= filter.size();) {
    const auto bar = std::min(filter.find('|', pos), filter.size());
    parts.push_back(filter.substr(pos, bar - pos));
    pos = bar + 1;
  }
  clear();
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    addItem(Displayed(parts[i]), QByteArray::fromStdString(parts[i + 1]));
  }
  setCurrentIndex(count() > 0 ? 0 : -1);
}

std::string FilterComboBox::Mask() const { return currentData().toByteArray().toStdString(); }

}  // namespace kelvane
