#pragma once

// Sets a flag for the length of a scope and restores the value it had on
// every way out.
class FlagScope {
public:
    FlagScope(bool& flag, bool value) : FFlag(flag), FOld(flag) { FFlag = value; }
    ~FlagScope() { FFlag = FOld; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& FFlag;
    bool FOld;
};
