#pragma once

#include <QImage>

#include <string>

namespace ui {

// A skin picture of folder (ending with "/"), looked up ignoring letter case and
// decoded by its content, in the views' pixel format. Every skin picture is
// optional: a missing file gives a null image, and so does one that cannot be
// decoded, which also leaves one line in the debug log.
QImage LoadSkinImage(const std::string& folder, const std::string& name);

// Replaces target with the picture of that file when it gives one; otherwise
// target keeps the picture loaded earlier, as a skin reload wants.
void ReloadSkinImage(QImage& target, const std::string& folder, const std::string& name);

} // namespace ui
