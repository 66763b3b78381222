#pragma once

// Helpers for trials that drive the whole program step by step on a private X
// server: bounded waits that fail naming the step, and screenshots kept in the
// build tree for whoever reads a run afterwards.

#include "support/XServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace corvane_test {

// A folder of the build tree, kept after the run, for one trial's screenshots
// and logs; emptied the first time this run asks for it.
std::string ArtifactFolder(const std::string& trial);

// The running test as "Suite.Name", which names the step in messages and files.
std::string CurrentStep();

// Polls condition until it holds; fails (naming the step and what it waited
// for) when timeout passes first. Use as ASSERT_TRUE(Eventually(...)).
testing::AssertionResult Eventually(const std::string& what, std::chrono::milliseconds timeout,
                                    const std::function<bool()>& condition);

// Saves the whole screen as folder/<name>.png; returns the path, or empty when
// the screen could not be read.
std::string KeepScreenshot(const XServer& server, const std::string& folder, const std::string& name);

} // namespace corvane_test
