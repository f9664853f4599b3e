// SPDX-License-Identifier: MIT
#include "app/people_list_model.h"

namespace parvane {

// Holds the found people as a flat, read-only list and replaces them in one reset, so attached
// views reread once.
void PeopleListModel::SetEntries(std::vector<ListEntry> entries) {
  beginResetModel();
  entries_ = std::move(entries);
  endResetModel();
}

int PeopleListModel::rowCount(const QModelIndex& parent) const {
  // Rows exist only under the invisible root; a valid parent is an entry, which has no children.
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant PeopleListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const ListEntry& shown = entry(index.row());
  switch (role) {
    // The whole entry, for one cut short at the list's edge.
    case Qt::ToolTipRole:
    case Qt::DisplayRole: return QString::fromStdString(shown.name_position());
    case FullNameRole: return QString::fromStdString(shown.full_name);
    default: return {};
  }
}

}  // namespace parvane
