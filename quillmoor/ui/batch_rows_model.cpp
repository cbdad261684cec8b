/*
 * Answers a view's questions about the batch by reading batch_ at each call, so no text is cached
 * that could go stale. Callers change the rows through batch(), which tells Qt nothing; reload()
 * after a new list and rowChanged() after a change to one row are what make the view ask again.
 */
#include "batch_rows_model.h"

#include <QBrush>
#include <QColor>

namespace quillmoor {
namespace {

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

// A state's colour in the status column: what a glance down the list finds.
QVariant stateColour(BatchRowState state) {
    // With no default here, a compiler can warn of a state that is added later and not listed.
    switch (state) {
    case BatchRowState::Published:
    case BatchRowState::Rehearsed:
    case BatchRowState::Renewed:
    case BatchRowState::Updated:
        return QBrush(QColor(0, 110, 0));
    case BatchRowState::Failed:
        return QBrush(QColor(170, 0, 0));
    case BatchRowState::WaitingForUser:
    case BatchRowState::Awaiting:
        return QBrush(QColor(150, 80, 0));
    // These states fall through to an invalid QVariant, which leaves the text in the view's usual
    // colour.
    case BatchRowState::Waiting:
    case BatchRowState::Posting:
    case BatchRowState::Skipped:
    case BatchRowState::Deleted:
        break;
    }
    return {};
}

} // namespace

void BatchRowsModel::reload() {
    // The reset makes attached views drop their selection and ask for the row count and the cells
    // anew.
    beginResetModel();
    endResetModel();
}

void BatchRowsModel::rowChanged(std::optional<std::size_t> position) {
    if (!position)
        return;
    const int row = static_cast<int>(*position);
    // The whole row is announced, since its cells are read from one BatchRow: position 4 gives the
    // cells (4, 0) to (4, 5).
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int BatchRowsModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(batch_.rows().size());
}

int BatchRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BatchRowsModel::data(const QModelIndex& index, int role) const {
    // The [] below does not check its index, so a row past the end is turned away here.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const BatchRow& row = batch_.rows()[static_cast<std::size_t>(index.row())];
    if (role == Qt::ForegroundRole && index.column() == Status)
        return stateColour(row.state);
    if (role == Qt::ToolTipRole && index.column() == Status)
        return qText(batchRowStatus(row));
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case RowNumber:
        return static_cast<int>(row.row);
    case Place:
        return qText(row.place);
    case Title:
        return qText(row.title);
    case Status:
        return qText(batchRowStatus(row));
    case Standing:
        return qText(standingText(row.standing));
    case Evidence:
        return row.picture.empty() ? QString() : QStringLiteral("picture and page");
    default:
        return {};
    }
}

QVariant BatchRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // In the order of the Column enum, as the section number is the index.
    static const char* const kHeadings[ColumnCount] = {"Row",    "Region > City", "Title",
                                                       "Status", "Posting",       "Evidence"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(kHeadings[section])
                                                 : QVariant();
}

} // namespace quillmoor
