#pragma once

#include <QImage>

#include <string>

namespace ui {

// A skin picture of folder (ending with "/"), looked up ignoring letter case and
// decoded by its content, in the views' pixel format. Every skin picture is
// optional: a missing file gives a null image, and so does one that cannot be
// decoded, which also leaves one line in the debug log.
QImage LoadSkinImage(const std::string& folder, const std::string& name);

} // namespace ui
