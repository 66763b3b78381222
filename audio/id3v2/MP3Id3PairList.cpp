/*
 * Keeps two parallel lists and copies the selected pair out of them, so the selected texts stay
 * readable for any index.
 */
#include "audio/id3v2/MP3Id3PairList.h"

void TMP3Id3PairList::Clear() {
    *this = TMP3Id3PairList{};
}

void TMP3Id3PairList::SetItemIndex(int32_t index) {
    // Stored even when out of range, so ItemIndex() may name no pair.
    FItemIndex = index;
    if (index >= 0 && index < ItemCount()) {
        FSelectedFirst = FFirsts[static_cast<size_t>(index)];
        FSelectedSecond = FSeconds[static_cast<size_t>(index)];
    } else {
        FSelectedFirst.clear();
        FSelectedSecond.clear();
    }
}

void TMP3Id3PairList::AddPair(std::string first, std::string second) {
    FFirsts.push_back(std::move(first));
    FSeconds.push_back(std::move(second));
    SetItemIndex(0);
}
