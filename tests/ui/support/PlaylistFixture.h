#pragma once

#include "ui/nowplaying/CvnUltraPlaylist.h"

#include "ui/support/WidgetApplication.h"

#include <QWidget>

#include <map>
#include <string>

namespace ui_test {

// Measures every character 6 pixels wide and 10 high, and remembers the font
// size each text was last measured in.
class RecordingMeasurer : public ui::TextMeasurer {
public:
    QSize TextExtent(const ui::BufferFont& font, const QString& text) const override {
        sizes[text.toStdString()] = font.Size;
        return {6 * static_cast<int>(text.size()), 10};
    }
    mutable std::map<std::string, int> sizes;
};

// The Now Playing control on a panel at the main window's size: a client area
// of 286 by 64 inside the default border of 2.
class PlaylistTest : public WidgetTest {
protected:
    static constexpr int ControlWidth = 290;
    static constexpr int ControlHeight = 68;

    PlaylistTest() { ResizeTo(ControlWidth, ControlHeight); }

    // A hidden widget takes its resize event only when it is shown; the
    // control's resize handling runs now.
    void ResizeTo(int width, int height) {
        list.resize(width, height);
        list.Resize();
    }

    // Appends count entries with file ids 101, 102, ... and lays them out.
    void AddEntries(int count) {
        for (int i = 0; i < count; ++i) {
            TCvnUltraPlaylistItem* item = list.AddItem();
            item->SetFileId(101 + list.Count() - 1);
        }
        list.Resize();
    }

    // The file ids of the entries in list order.
    std::vector<int32_t> FileIds() const {
        std::vector<int32_t> ids;
        ids.reserve(static_cast<size_t>(list.Count()));
        for (int i = 0; i < list.Count(); ++i)
            ids.push_back(list.GetItem(i)->FileId());
        return ids;
    }

    QRect Bounds(int index) const { return list.GetItem(index)->BoundsRect(); }

    QWidget panel;
    TCvnUltraPlaylist list{&panel};
};

} // namespace ui_test
