/*
 * Owns a list of notify items and switches them on or off together, remembering the state so that
 * a repeated call does nothing.
 */
#include "library/catalogue/CvnSystemMonitor.h"

// The returned pointer is borrowed: the list owns the item, and ClearItems destroys it.
TCvnSysMonNotifyItem* TCvnSystemMonitor::AddItem() {
    FItems.push_back(std::make_unique<TCvnSysMonNotifyItem>());
    return FItems.back().get();
}

void TCvnSystemMonitor::ClearItems() {
    FItems.clear();
}

int TCvnSystemMonitor::GetCount() const {
    return static_cast<int>(FItems.size());
}

TCvnSysMonNotifyItem* TCvnSystemMonitor::GetItem(int i) const {
    if (i < 0 || i >= GetCount())
        return nullptr;
    return FItems[static_cast<size_t>(i)].get();
}

void TCvnSystemMonitor::Activate() {
    // While already active, a second call returns here, so items added since are not switched on
    // by it.
    if (!FEnabled || FActive)
        return;
    SetItemsActive(true);
    FActive = true;
}

void TCvnSystemMonitor::Deactivate() {
    if (!FEnabled || !FActive)
        return;
    SetItemsActive(false);
    FActive = false;
}

void TCvnSystemMonitor::SetItemsActive(bool active) {
    for (auto& item : FItems)
        item->SetActive(active);
}
