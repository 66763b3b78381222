/*
 * Keeps the manager's work path and its binding's the same.
 */
#include "library/handoffs/CvnShareMan.h"

void TCvnShareMan::SetWorkPath(const std::string& path) {
    FWorkPath = path;
    FKazaa->SetWorkPath(path);
}
