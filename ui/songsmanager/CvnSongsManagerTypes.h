#pragma once

#include <cstdint>

// The view the library browser shows. The ordinal is what the settings keep.
enum class TCvnCatalogShowType : uint8_t {
    mstMyFolders,
    mstMyArtists,
    mstMyHabits,
    mstMyFavoriteSongs,
    mstRecentlyPlayed,
    mstTopHitsSongs,
    mstTopHitsArtists,
    mstPlaylists,
    mstTrash,
    mstNone
};

// The My Habits root and its four lists.
inline bool IsMyHabitsShowType(TCvnCatalogShowType type) {
    return type >= TCvnCatalogShowType::mstMyHabits && type <= TCvnCatalogShowType::mstTopHitsArtists;
}

// Quick seek pops up a menu of matching names, or jumps to the first of them.
enum class TCvnQuickSeekMode : uint8_t { qsmPopupMenu, qsmDirectJump };
// How the initial of a name is taken for a direct jump.
enum class TCvnQuickSeekLanguage : uint8_t { qslEnglish, qslSimplifiedChinese };
// What the items of the last quick-seek menu stand for.
enum class TCvnQuickSeekItemType : uint8_t { qsitArtist, qsitDirectory };

// The workers a pause holds still.
enum class TCvnSongsManagerPauseThreadType : uint8_t { ptLoadGUI, ptScanMyComputer, ptPickSongs };

// A set of TCvnSongsManagerPauseThreadType.
class TCvnPauseThreadTypes {
public:
    static TCvnPauseThreadTypes All() {
        TCvnPauseThreadTypes all;
        all.Include(TCvnSongsManagerPauseThreadType::ptLoadGUI);
        all.Include(TCvnSongsManagerPauseThreadType::ptScanMyComputer);
        all.Include(TCvnSongsManagerPauseThreadType::ptPickSongs);
        return all;
    }
    bool Contains(TCvnSongsManagerPauseThreadType type) const { return (FBits & Bit(type)) != 0; }
    void Include(TCvnSongsManagerPauseThreadType type) { FBits |= Bit(type); }
    void Exclude(TCvnSongsManagerPauseThreadType type) { FBits &= static_cast<uint8_t>(~Bit(type)); }

private:
    static uint8_t Bit(TCvnSongsManagerPauseThreadType type) {
        return static_cast<uint8_t>(1U << static_cast<unsigned>(type));
    }
    uint8_t FBits = 0;
};

// One album cover waiting for the view-loading worker: which album of which
// artist shows which cover picture.
class TCvnAlbumCoverThreadData {
public:
    int32_t AlbumId() const { return FAlbumId; }
    void SetAlbumId(int32_t v) { FAlbumId = v; }
    int32_t ArtistId() const { return FArtistId; }
    void SetArtistId(int32_t v) { FArtistId = v; }
    int32_t CoverId() const { return FCoverId; }
    void SetCoverId(int32_t v) { FCoverId = v; }
    // The library generation the album was shown from: a cover queued before
    // the library was cleared belongs to no album any more.
    uint64_t Generation() const { return FGeneration; }
    void SetGeneration(uint64_t v) { FGeneration = v; }

private:
    int32_t FAlbumId = 0;
    int32_t FArtistId = 0;
    int32_t FCoverId = 0;
    uint64_t FGeneration = 0;
};
