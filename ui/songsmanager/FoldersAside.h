#pragma once

#include "ui/browser/CvnUltraTreeShowDirectory.h"
#include "ui/browser/NodeList.h"
#include "ui/songsmanager/CvnSongsManager.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

// The folders view while it is built aside, slice by slice: its folder nodes
// (made for the browser, owned here until the browser keeps them), each
// folder by its id and bound to its tree node under a number of its own, and
// how far the files and the folders' dates have got.
struct TCvnSongsManager::FoldersAside {
    ViewStamp stamp;
    TreeBindings bindings;
    ui::NodeList<TCvnUltraTreeShowDirectory> dirs;
    std::unordered_map<int32_t, TCvnUltraTreeShowDirectory*> byId;
    int nextEntry = 0;
    std::size_t nextDir = 0;
};
