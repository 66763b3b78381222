/*
 * Decodes the path's bytes as a file name for QFile::moveToTrash.
 */
#include "platform/Trash.h"

#include <QFile>

namespace platform {

bool MoveToTrash(const std::string& path) {
    return QFile::moveToTrash(QFile::decodeName(QByteArray::fromStdString(path)));
}

} // namespace platform
