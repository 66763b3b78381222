#pragma once

#include <cstdint>

// The order a playlist is kept in; stored in the settings by its ordinal.
enum class TCvnPlaylistSortMode : uint8_t { psmTitle, psmArtist, psmAlbum, psmNone };
