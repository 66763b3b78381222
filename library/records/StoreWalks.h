#pragma once

#include "core/CvnUtils.h"
#include "core/TextEngine.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

// Reading the library's records out of its stores. Entries that cannot be
// read are skipped: a damaged entry never stops a walk.

// Fills record from the id store's entry of id; false, and record unchanged,
// when there is none or it cannot be read.
template <typename Record> bool ReadRecord(TTextEngine& idStore, int32_t id, Record& record) {
    std::string value;
    if (idStore.Find(FormatIdKey(id), value) < 0)
        return false;
    Record read = record;
    if (!read.FromText(value))
        return false;
    record = std::move(read);
    return true;
}

// Calls visit(index, entry) for every readable entry of a list store, first
// to last or last to first; visit returns false to end the walk. One record
// serves the whole walk, refilled for each entry: building a record costs
// more than reading one.
template <typename Entry>
void WalkList(TTextEngine& list, bool backwards, const std::function<bool(int, Entry&)>& visit) {
    const int count = list.GetCount();
    std::string value;
    Entry entry;
    for (int step = 0; step < count; ++step) {
        const int i = backwards ? count - 1 - step : step;
        if (list.GetValue(i, value) && entry.FromText(value) && !visit(i, entry))
            return;
    }
}

// Deletes every record of an id store that matches; forget(record) first
// removes what else refers to it (its name entry).
template <typename Record>
void RemoveRecords(TTextEngine& idStore, const std::function<bool(const Record&)>& match,
                   const std::function<void(const Record&)>& forget) {
    std::string key;
    std::string value;
    for (int i = idStore.GetCount() - 1; i >= 0; --i) {
        Record record;
        if (!idStore.GetKeyValue(i, key, value) || !record.FromText(value) || !match(record))
            continue;
        forget(record);
        idStore.Delete(i);
    }
}
