/*
 * Keeps the main window's device entries as guarded pointers in the order they were added, and
 * drives the page switchers, power pages and placeholder from the entries' visible and selected
 * flags. Add places an entry in the container and gives it its index. ShowEntry and HideEntry
 * change visibility and selection, then recount the visible and sync-selected entries to switch
 * the shared-lighting controls and the placeholder. An entry deleted elsewhere reads back as null
 * through its QPointer, so each walk over the list skips it.
 */
#include "app/device_list.h"

#include <QLayout>

#include "app/device_option_entry.h"
#include "app/device_page.h"
#include "devices/usb_device.h"
#include "ui/controls.h"
#include "ui/window_base.h"

namespace talonyx {

DeviceList::DeviceList(Controls controls, std::function<void()> closeChildWindows)
    : controls_(controls), closeChildWindows_(std::move(closeChildWindows)) {}

// A null entry is not stored and gets -1. The index is the vector position, so with three entries
// already stored the new one gets 3; nothing in the list removes entries, so indexes stay fixed.
int DeviceList::Add(CDeviceOptionUI* entry) {
    if (!entry) return -1;
    if (controls_.container) {
        if (QLayout* layout = controls_.container->layout())
            layout->addWidget(entry);
        else
            entry->setParent(controls_.container);
    }
    entries_.emplace_back(entry);
    const int index = Count() - 1;
    entry->SetEntryIndex(index);
    return index;
}

CDeviceOptionUI* DeviceList::Entry(int n) const {
    // An out-of-range n, including the -1 that SelectedIndex returns when nothing is selected,
    // gives null.
    return n >= 0 && n < Count() ? entries_[static_cast<size_t>(n)].data() : nullptr;
}

int DeviceList::IndexOf(const CDeviceOptionUI* entry) const {
    // A null argument never matches, even though deleted entries also read as null.
    for (int n = 0; n < Count(); ++n)
        if (entry && Entry(n) == entry) return n;
    return -1;
}

void DeviceList::ShowPowerPage(const CDeviceOptionUI& entry) {
    QStackedWidget* power = controls_.powerPages;
    if (!power) return;
    // An entry without a power page (index below 0) hides the power switcher instead of selecting
    // a page in it.
    if (entry.PowerPageIndex() < 0) {
        power->hide();
        return;
    }
    power->show();
    SelectTabPage(power, entry.PowerPageIndex());
}

void DeviceList::UpdatePreviews() {
    for (const auto& entry : entries_)
        if (entry) entry->UpdatePreviewWanted();
}

void DeviceList::ShowEntry(int n, bool visible, bool select) {
    CDeviceOptionUI* entry = Entry(n);
    if (!entry) return;
    entry->SetVisible(visible);
    if (select) {
        const CWindowBase* window = OwnerWindow(entry);
        // The page switcher is looked up by the entry's bound layout name in its owner window;
        // without an owner window the list's own "device_switch" is used.
        QWidget* pages = window ? window->FindControl(entry->PageLayoutName()) : controls_.pages;
        SelectTabPage(pages, entry->PageIndex());
        ShowPowerPage(*entry);
        entry->Select(true);
    } else if (!visible) {
        // A hidden entry is never the selection; quietly, since another one takes over.
        entry->SetSelectedQuietly(false);
    }

    // Counted after the change above, so the entry just shown or hidden is counted as it now is.
    int visibleCount = 0;
    int syncCount = 0;
    for (const auto& e : entries_) {
        if (!e || !e->IsVisibleFlag()) continue;
        ++visibleCount;
        if (e->IsSyncSelected()) ++syncCount;
    }
    UpdatePlaceholder();
    // Shared lighting needs a second device to share with.
    for (const auto& e : entries_) {
        if (!e) continue;
        if (controls_.pages && e->PageIndex() >= 0) {
            if (auto* page = qobject_cast<CDevicePageUI*>(controls_.pages->widget(e->PageIndex())))
                page->ShowSameControl(visibleCount > 1);
        }
        // With one visible entry or none, external colour is turned off on each linked device's
        // channel.
        if (visibleCount <= 1 && e->Device()) e->Device()->Channel().SetExternalColour(false);
    }
    // Sync needs two entries: with one or none sync-selected, all sync marks are cleared, so a
    // lone sync mark left after its partner is hidden goes too.
    if (syncCount <= 1) {
        for (const auto& e : entries_)
            if (e) e->SetSyncSelected(false);
    }
}

void DeviceList::HideEntry(int n) {
    CDeviceOptionUI* entry = Entry(n);
    if (!entry) return;
    int next = -1;
    // Only hiding the visible selected entry moves the selection: child windows close, and the
    // first other visible entry from index 0 is chosen.
    if (entry->IsVisibleFlag() && entry->IsSelected()) {
        if (closeChildWindows_) closeChildWindows_();
        for (int m = 0; m < Count(); ++m) {
            if (m != n && Entry(m) && Entry(m)->IsVisibleFlag()) {
                next = m;
                break;
            }
        }
    }
    // Hiding first means the counts in the following ShowEntry already leave this entry out.
    ShowEntry(n, false, false);
    if (next >= 0) ShowEntry(next, true, true);
}

DeviceList::Visible DeviceList::CountVisible() const {
    Visible v;
    for (int n = 0; n < Count(); ++n) {
        if (!Entry(n) || !Entry(n)->IsVisibleFlag()) continue;
        if (v.first < 0) v.first = n;
        ++v.count;
    }
    return v;
}

int DeviceList::SelectedIndex() const {
    for (int n = 0; n < Count(); ++n)
        if (Entry(n) && Entry(n)->IsVisibleFlag() && Entry(n)->IsSelected()) return n;
    return -1;
}

void DeviceList::SelectPrevious() {
    const int selected = SelectedIndex();
    // Runs only while something is selected; with no visible entry before it, the selection stays.
    for (int m = selected - 1; selected >= 0 && m >= 0; --m) {
        if (Entry(m) && Entry(m)->IsVisibleFlag()) {
            ShowEntry(m, true, true);
            return;
        }
    }
}

void DeviceList::SelectNext() {
    const int selected = SelectedIndex();
    for (int m = selected + 1; selected >= 0 && m < Count(); ++m) {
        if (Entry(m) && Entry(m)->IsVisibleFlag()) {
            ShowEntry(m, true, true);
            return;
        }
    }
}

// Takes the first selected entry, visible or not, and keeps its kind and sub-kind for SelectedKind
// and SelectedSubKind.
void DeviceList::OnDeviceSelected() {
    for (const auto& e : entries_) {
        if (!e || !e->IsSelected()) continue;
        selectedKind_ = e->Kind();
        selectedSubKind_ = e->SubKind();
        ShowPowerPage(*e);
        return;
    }
}

CTirevaleUSBDevice* DeviceList::CurrentDevice() const {
    const CDeviceOptionUI* entry = Entry(SelectedIndex());
    return entry ? entry->Device() : nullptr;
}

void DeviceList::UpdatePlaceholder() {
    const bool any = CountVisible().count > 0;
    if (controls_.noDevice) controls_.noDevice->setVisible(!any);
    for (QStackedWidget* pages : {controls_.pages, controls_.powerPages}) {
        if (!pages) continue;
        pages->setVisible(any);
        // With no visible entry, both switchers go back to page 0 while hidden.
        if (!any && pages->count() > 0) pages->setCurrentIndex(0);
    }
}

} // namespace talonyx
