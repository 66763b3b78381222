#pragma once

// The base of the program's components. It adds nothing: ownership is
// expressed by members and std::unique_ptr, so "the owner frees its children"
// needs no machinery here.
class TCvnComponent {
public:
    virtual ~TCvnComponent() = default;

protected:
    TCvnComponent() = default;
    TCvnComponent(const TCvnComponent&) = default;
    TCvnComponent(TCvnComponent&&) = default;
    TCvnComponent& operator=(const TCvnComponent&) = default;
    TCvnComponent& operator=(TCvnComponent&&) = default;
};
