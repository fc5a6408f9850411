/*
 * A table model over a list of macro events, with name, action and delay columns. Display text is
 * translated through CLanguage, and custom roles expose the raw type, button and direction. Only
 * the delay column can be edited, and an edit emits DelayEdited with its row. Every mutator
 * brackets its change with the matching Qt begin and end calls, so attached views update row by
 * row. SetEvents is the only one that resets the whole model.
 */
#include "app/macro_action_model.h"

#include "devices/macro_event_keys.h"
#include "ui/language.h"

namespace talonyx {
namespace {

bool IsMove(const MacroEvent& event) {
    return event.type == macro_event_type::kHorizontalMove || event.type == macro_event_type::kVerticalMove;
}

// Rows of these types show an empty action cell.
bool HasNoAction(const MacroEvent& event) {
    return event.type == 2 || event.type == 3; // mouse rows nothing in the program makes
}

} // namespace

int CMacroActionModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(events_.size());
}

int CMacroActionModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

// The custom roles return raw values whatever the column. The name column is left-aligned and the
// other columns are centred. Only the display and edit roles reach the column switch.
QVariant CMacroActionModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const MacroEvent& event = events_[static_cast<size_t>(index.row())];
    switch (role) {
    case kTypeRole:
        return event.type;
    case kButtonRole:
        return event.button;
    case kActionRole:
        return QString::fromLatin1(event.down ? "down" : "up");
    case Qt::TextAlignmentRole:
        return index.column() == kName ? QVariant(Qt::AlignVCenter | Qt::AlignLeft)
                                       : QVariant(Qt::AlignCenter);
    case Qt::DisplayRole:
    case Qt::EditRole:
        break;
    default:
        return {};
    }
    switch (index.column()) {
    case kName: {
        const std::string id = MacroEventNameId(event);
        return id.empty() ? QString() : CLanguage::Instance().Translate(QString::fromStdString(id));
    }
    case kAction:
        // Move rows show their button field as a number in place of "down" or "up".
        if (IsMove(event)) return QString::number(event.button);
        if (HasNoAction(event)) return QString();
        return CLanguage::Instance().Translate(
            QString::fromLatin1(event.down ? "macro_action_down_text" : "macro_action_up_text"));
    case kDelay:
        return QString::number(event.delay);
    default:
        return {};
    }
}

// Only the delay column accepts edits. For example, "" stores 0, "70000" is capped at
// kMaxMacroDelay, and "-3" or "12a" return false and leave the delay unchanged. A stored value
// emits dataChanged, then DelayEdited.
bool CMacroActionModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.column() != kDelay || index.row() >= rowCount())
        return false;
    // What the delay edit lets through: up to six digits; empty is 0, more than 65535 is 65535.
    const QString text = value.toString().trimmed();
    bool ok = text.isEmpty();
    const qlonglong number = ok ? 0 : text.toLongLong(&ok);
    if (!ok || number < 0) return false;
    events_[static_cast<size_t>(index.row())].delay =
        static_cast<uint16_t>(std::min<qlonglong>(number, kMaxMacroDelay));
    emit dataChanged(index, index);
    emit DelayEdited(index.row());
    return true;
}

Qt::ItemFlags CMacroActionModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == kDelay) flags |= Qt::ItemIsEditable;
    return flags;
}

void CMacroActionModel::SetEvents(std::vector<MacroEvent> events) {
    beginResetModel();
    events_ = std::move(events);
    endResetModel();
}

// Rows are inserted or removed only for the difference in size, then every remaining row is
// reported changed. For example, 5 rows replaced by 3 removes rows 3..4 and then reports 0..2 as
// changed.
void CMacroActionModel::Replace(std::vector<MacroEvent> events) {
    const int before = rowCount();
    const int after = static_cast<int>(events.size());
    if (after > before) {
        beginInsertRows({}, before, after - 1);
        events_ = std::move(events);
        endInsertRows();
    } else if (after < before) {
        beginRemoveRows({}, after, before - 1);
        events_ = std::move(events);
        endRemoveRows();
    } else {
        events_ = std::move(events);
    }
    if (after > 0) emit dataChanged(index(0, 0), index(after - 1, kColumns - 1));
}

// The row is clamped, so -1 inserts at the start and a row past the end appends.
void CMacroActionModel::Insert(int row, const MacroEvent& event) {
    row = std::clamp(row, 0, rowCount());
    beginInsertRows({}, row, row);
    events_.insert(events_.begin() + row, event);
    endInsertRows();
}

void CMacroActionModel::Remove(int row) {
    if (row < 0 || row >= rowCount()) return;
    beginRemoveRows({}, row, row);
    events_.erase(events_.begin() + row);
    endRemoveRows();
}

// For example, moving row 1 to row 3 of 5 passes 4 as Qt's destination, and the event ends at
// index 3.
void CMacroActionModel::Move(int from, int to) {
    const int n = rowCount();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
    // Qt's destination is the row the moved one goes before, counted in the list before the move.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    const MacroEvent moved = events_[static_cast<size_t>(from)];
    events_.erase(events_.begin() + from);
    events_.insert(events_.begin() + to, moved);
    endMoveRows();
}

} // namespace talonyx
