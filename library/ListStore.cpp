#include "library/ListStore.h"

#include "core/CvnUtils.h"
#include "core/TextEngine.h"
#include "platform/DebugLog.h"

#include <filesystem>
#include <system_error>

bool SaveListStore(const std::string& path, const std::vector<std::string>& values) {
    if (values.empty()) {
        std::error_code error;
        std::filesystem::remove(path, error);
        return !error;
    }
    TTextEngine store;
    store.New(path);
    bool allStored = true;
    for (size_t i = 0; i < values.size(); ++i)
        allStored = store.Put(FormatIdKey(static_cast<int32_t>(i)), values[i]) && allStored;
    return store.Save() && allStored;
}

void MoveDamagedFileAside(const std::string& path, const std::string& kind) {
    std::error_code error;
    std::filesystem::rename(path, path + ".damaged", error);
    platform::DebugLog(kind + " " + path + " could not be read; kept as .damaged");
}

// A file that is refused as damaged is moved aside: the next save of the
// list would otherwise replace it, or delete it for an empty list.
void LoadListStore(const std::string& path, const std::function<void(const std::string& value)>& take) {
    if (!IsExistingFile(path))
        return;
    TTextEngine store;
    if (!store.LoadFromFile(path)) {
        MoveDamagedFileAside(path, "list file");
        return;
    }
    std::string value;
    for (int i = 0; i < store.GetCount(); ++i)
        if (store.GetValue(i, value))
            take(value);
}
