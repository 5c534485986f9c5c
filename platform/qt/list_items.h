#pragma once
// Items of the file-browser lists: each keeps its name or path as bytes and shows it
// decoded as UTF-8, a byte sequence that is not UTF-8 showing as replacement characters.

#include <QListWidget>
#include <QListWidgetItem>
#include <string>

namespace kelvane {

constexpr int kBytesRole = Qt::UserRole;

inline QString Displayed(const std::string& bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); }

inline std::string BytesOf(const QListWidgetItem& item) {
  return item.data(kBytesRole).toByteArray().toStdString();
}

// Adds an item that shows text and keeps bytes; height is the row height in pixels.
inline QListWidgetItem* AddItem(QListWidget& list, const QString& text, const std::string& bytes, int height) {
  auto* item = new QListWidgetItem(text, &list);
  item->setData(kBytesRole, QByteArray::fromStdString(bytes));
  item->setSizeHint(QSize(list.fontMetrics().horizontalAdvance(text) + 8, height));
  return item;
}

}  // namespace kelvane
