#pragma once

#include "core/CvnComponent.h"
#include "library/handoffs/CvnShareKazaa.h"

#include <memory>
#include <string>

// The folders shared with the peer-to-peer client, through its one binding.
// User-interface thread only.
class TCvnShareMan : public TCvnComponent {
public:
    TCvnShareMan() : FKazaa(std::make_unique<TCvnShareKazaa>()) {}

    const std::string& WorkPath() const { return FWorkPath; }
    // Also the binding's.
    void SetWorkPath(const std::string& path);
    TCvnShareKazaa* Kazaa() const { return FKazaa.get(); }

    void Load() { FKazaa->Load(); }
    void Save() { FKazaa->Save(); }

private:
    std::string FWorkPath;
    std::unique_ptr<TCvnShareKazaa> FKazaa;
};
