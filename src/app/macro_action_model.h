#pragma once
#include <vector>

#include <QAbstractTableModel>

#include "macros/macro_files.h"

namespace talonyx {

// The rows of the macro editor's action list: one per event, with the event's name, its action (or
// distance) and its delay, which the user can edit. A model, so that a macro of thousands of events
// costs one view and no widget per row.
class CMacroActionModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kName, kAction, kDelay, kColumns };
    // The row's event "Type", "Button" and "Action" ("down"/"up"), for tests and tools.
    static constexpr int kTypeRole = Qt::UserRole + 1;
    static constexpr int kButtonRole = Qt::UserRole + 2;
    static constexpr int kActionRole = Qt::UserRole + 3;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const std::vector<MacroEvent>& Events() const { return events_; }
    void SetEvents(std::vector<MacroEvent> events);
    // The rows become `events`; rows from `first` on are reported as changed (recording touches the
    // row above a new one as well as the new one).
    void Replace(std::vector<MacroEvent> events);
    void Insert(int row, const MacroEvent& event);
    void Remove(int row);
    void Move(int from, int to);

signals:
    // The user changed a row's delay.
    void DelayEdited(int row);

private:
    std::vector<MacroEvent> events_;
};

} // namespace talonyx
