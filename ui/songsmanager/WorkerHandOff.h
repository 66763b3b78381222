#pragma once

#include "platform/UiExecutor.h"

#include <atomic>

// How a worker's hand-off to the user-interface thread ended.
enum class HandOffResult : uint8_t { Ran, Threw, GaveUp };

// Worker thread: posts work to the user-interface thread and waits until it
// has run. The wait gives up as soon as stop is set; a given-up hand-off
// never runs afterwards, so a stopped worker hands over nothing more. Work
// that throws still counts as finished: the worker is told, never left waiting.
HandOffResult HandOffToUi(platform::Closure work, const std::atomic<bool>& stop);
