// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include <QAbstractListModel>

#include "data/name_search.h"

namespace parvane {

// The result list's entries. A model rather than one widget item per entry, because an empty
// search on a large sheet lists every person and the window must not stall while it fills.
class PeopleListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  // The entry's full name, so the selection never has to cut the shown text at a comma.
  static constexpr int FullNameRole = Qt::UserRole + 1;

  using QAbstractListModel::QAbstractListModel;

  void SetEntries(std::vector<ListEntry> entries);
  const ListEntry& entry(int row) const { return entries_[static_cast<std::size_t>(row)]; }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  std::vector<ListEntry> entries_;
};

}  // namespace parvane
