#pragma once

#include "batch_rows.h"

#include <QAbstractTableModel>

namespace quillmoor {

// The rows panel's table: a view over the batch's rows, told of each change.
class BatchRowsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { RowNumber, Place, Title, Status, Standing, Evidence, ColumnCount };

    explicit BatchRowsModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    BatchRows& batch() { return batch_; }
    const BatchRows& batch() const { return batch_; }
    // After batch().reset(): every row anew.
    void reload();
    // After an event changed the row at `position`.
    void rowChanged(std::optional<std::size_t> position);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    BatchRows batch_;
};

} // namespace quillmoor
