/*
 * The list owns its items, so a pointer got from AddFile or FileItem stays good until Clear, even
 * when more are added.
 */
#include "library/handoffs/CvnPlayWithBase.h"

TCvnPlayWithFileItem* TCvnPlayWithBase::FileItem(int32_t index) const {
    if (index < 0 || index >= FileCount())
        return nullptr;
    return FFiles[static_cast<std::size_t>(index)].get();
}

TCvnPlayWithFileItem* TCvnPlayWithBase::AddFile() {
    FFiles.push_back(std::make_unique<TCvnPlayWithFileItem>());
    return FFiles.back().get();
}

void TCvnPlayWithBase::Clear() {
    FFiles.clear();
}
