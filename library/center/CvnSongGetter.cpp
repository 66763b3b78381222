#include "library/center/CvnSongGetter.h"

#include "audio/CvnFormat.h"
#include "audio/CvnFormats.h"
#include "core/CvnUtils.h"
#include "core/TextEngine.h"
#include "core/UltraText.h"
#include "library/catalogue/CvnLocalManager.h"
#include "library/center/CvnMediaCenter.h"
#include "library/records/ListStore.h"
#include "platform/ByteStream.h"
#include "platform/DebugLog.h"
#include "platform/LegacyText.h"
#include "platform/TextParsing.h"

#include <algorithm>
#include <filesystem>

namespace {

const std::string ArtistAliasesFile = "ArtistsEx.txt";
const std::string ArtistAliasesStoreName = "ArtistsEx";

std::string Trimmed(std::string_view text) {
    return std::string(platform::TrimBlanksAndControls(text));
}

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// Each run of CR and LF becomes one blank.
std::string LineBreakRunsAsBlanks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsLineBreak(text[i])) {
            out += text[i];
            continue;
        }
        out += ' ';
        while (i + 1 < text.size() && IsLineBreak(text[i + 1]))
            ++i;
    }
    return out;
}

// The file's name without its folder and extension, as UTF-8.
std::string BaseName(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    name.resize(name.size() - FileExtension(name).size());
    return platform::LegacyToUtf8(name);
}

} // namespace

TCvnSongGetter::TCvnSongGetter() = default;

TCvnSongGetter::~TCvnSongGetter() = default;

void TCvnSongGetter::SetMediaCenter(TCvnMediaCenter* mediaCenter) {
    FMediaCenter = mediaCenter;
    FLocalMan = mediaCenter ? mediaCenter->Lib()->LocalMan() : nullptr;
}

void TCvnSongGetter::SetFileName(const std::string& path) {
    if (!IsExistingFile(path)) {
        FFileName.clear();
        return;
    }
    FFileName = path;
    Identify();
}

// A line break would make the text unstorable and lose the song, and a
// name or title beyond what a record can hold is cut: both are mended here,
// where the text enters the library, so that the song is catalogued with it.
std::string TCvnSongGetter::CleanText(std::string_view text) {
    std::string cleaned = Trimmed(text);
    std::erase(cleaned, '\0');
    cleaned = LineBreakRunsAsBlanks(cleaned);
    if (CutToStoredField(cleaned))
        platform::DebugLog("a tag text of " + std::to_string(text.size()) + " bytes was cut to " +
                           std::to_string(cleaned.size()));
    return cleaned;
}

bool TCvnSongGetter::IsAllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::vector<std::string> TCvnSongGetter::SplitFileName(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : BaseName(path)) {
        if (c == ',' || c == '-') {
            parts.push_back(Trimmed(part));
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(Trimmed(part));
    return parts;
}

void TCvnSongGetter::Identify() {
    FData.Clear();
    TCvnFormat format;
    format.SetExtension(FileExtension(FFileName));
    TCvnFormats formats;
    formats.SetFileName(FFileName);
    formats.ReadLength();
    FData.SetSongType(format.SongType());
    if (formats.Detail())
        FData.SetSongLength(formats.Detail()->SongLength());
    ApplyFileNameParts(SplitFileName(FFileName));
    formats.ReadTags();
    if (formats.Detail())
        ApplyTags(*formats.Detail());
    FData.SetArtistName(CleanText(FData.ArtistName()));
    FData.SetAlbumName(CleanText(FData.AlbumName()));
    FData.SetSongName(CleanText(FData.SongName()));
    FData.SetReleaseDate(CleanText(FData.ReleaseDate()));
    FData.SetGenres(CleanText(FData.Genres()));
}

// The first part of digits is the track number (a number too large for 32
// bits is none); the other parts may name an artist through its aliases.
void TCvnSongGetter::ApplyFileNameParts(const std::vector<std::string>& parts) {
    for (const std::string& part : parts) {
        if (FData.TrackIndex() < 0 && IsAllDigits(part)) {
            if (part.empty())
                continue;
            if (const auto track = platform::ParseInt32(part)) {
                FData.SetTrackIndex(*track);
                continue;
            }
        }
        if (FData.ArtistName().empty())
            FData.SetArtistName(CanonicalArtist(part));
    }
}

std::string TCvnSongGetter::CanonicalArtist(const std::string& alias) const {
    std::string canonical;
    if (FArtistAliases && !alias.empty())
        FArtistAliases->Find(alias, canonical);
    return canonical;
}

// The file name's artist wins over the tag's, which is taken as it is.
void TCvnSongGetter::ApplyTags(const TCvnSongData& tags) {
    if (FData.SongName().empty())
        FData.SetSongName(tags.SongName());
    if (FData.ArtistName().empty())
        FData.SetArtistName(tags.ArtistName());
    if (FData.AlbumName().empty())
        FData.SetAlbumName(tags.AlbumName());
    if (FData.ReleaseDate().empty())
        FData.SetReleaseDate(tags.ReleaseDate());
}

// Each alias maps to its artist's name; an alias listed under two artists
// ends with the later one. Legacy-encoded lines are read as such.
void TCvnSongGetter::LoadArtistAliases() {
    if (!FMediaCenter)
        return;
    const std::string path = FMediaCenter->WorkPath() + ArtistAliasesFile;
    if (!IsExistingFile(path))
        return;
    std::string text;
    ReadStoreBytes(path, text); // a file that cannot be read gives no alias
    LoadArtistAliasesFrom(text);
}

void TCvnSongGetter::LoadArtistAliasesFrom(std::string_view text) {
    FArtistAliases = std::make_unique<TTextEngine>();
    FArtistAliases->New(ArtistAliasesStoreName);
    TTextEngine lines;
    platform::MemoryByteStream stream(text);
    if (!lines.LoadFromStream(stream, ArtistAliasesFile))
        return;
    std::string canonical;
    std::string aliases;
    std::string alias;
    for (int i = 0; i < lines.GetCount(); ++i) {
        if (!lines.GetKeyValue(i, canonical, aliases))
            continue;
        canonical = platform::LegacyToUtf8(canonical);
        while (!aliases.empty()) {
            SplitFirstField(FieldSeparator, aliases, alias);
            FArtistAliases->Put(platform::LegacyToUtf8(alias), canonical);
        }
    }
}

int32_t TCvnSongGetter::AddIdentifiedSong(int32_t fileId) {
    if (FLocalMan == nullptr)
        return 0;
    TCvnSongData& data = Data();
    if (data.ArtistName().empty())
        data.SetArtistName(std::string(UntitledArtistMark));
    if (data.AlbumName().empty())
        data.SetAlbumName(std::string(UntitledAlbumMark));
    if (data.SongName().empty())
        data.SetSongName(std::filesystem::path(FFileName).stem().string());
    ResolveArtistAlbum();
    if (data.ArtistId() <= 0 || data.AlbumId() <= 0)
        return 0;
    if (FLocalMan->FindSongId(data.SongName(), data.ArtistId(), data.AlbumId()) > 0)
        return 0;
    const int32_t songId = FLocalMan->AddSong(fileId, data);
    if (songId > 0)
        data.SetSongId(songId);
    return std::max(songId, 0);
}

void TCvnSongGetter::ResolveArtistAlbum() {
    if (!FLocalMan)
        return;
    auto lock = FLocalMan->LockLibrary();
    if (!FData.ArtistName().empty()) {
        int32_t artistId = FLocalMan->FindArtistId(FData.ArtistName());
        if (artistId <= 0)
            artistId = FLocalMan->AddArtist(FData);
        if (artistId <= 0)
            return;
        FData.SetArtistId(artistId);
    }
    int32_t albumId = FLocalMan->FindAlbumId(FData.ArtistId(), FData.AlbumName());
    TCvnAlbumDetail album;
    if (albumId > 0 && FLocalMan->GetAlbumDetail(albumId, album)) {
        // Only a date that differs is stored: most songs of an album carry
        // the date it already has, and an update rewrites the album's entries.
        if (!FData.ReleaseDate().empty()) {
            TUltraText date;
            date.SetText(FData.ReleaseDate());
            const QDate releaseDate = date.ParseDate();
            if (releaseDate != album.ReleaseDate()) {
                album.SetReleaseDate(releaseDate);
                FLocalMan->UpdateAlbum(albumId, album);
            }
        }
    } else if (albumId <= 0) {
        albumId = FLocalMan->AddAlbum(FData);
    }
    FData.SetAlbumId(albumId);
}
