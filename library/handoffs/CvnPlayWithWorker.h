#pragma once

#include "library/handoffs/CvnWinampAPI.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Runs the exchanges with the outside player on a thread of its own, so the
// window never waits for the player: a player that hangs holds each call for
// the transport's whole time limit. The bridge is made on that thread (with
// its own bus connection) when the first exchange comes, and lives there.
// Exchanges run one at a time, in the order given; each hands what came of it
// to the user-interface thread itself.
class TCvnPlayWithWorker {
public:
    using BridgeFactory = std::function<std::unique_ptr<TCvnWinampAPI>()>;
    using Exchange = std::function<void(TCvnWinampAPI& bridge, TCvnPlayWithWorker& worker)>;

    explicit TCvnPlayWithWorker(BridgeFactory makeBridge);
    // Ends the waits of the exchange under way, drops those not begun and
    // joins the thread: at most one call to the player is waited for.
    ~TCvnPlayWithWorker();
    TCvnPlayWithWorker(const TCvnPlayWithWorker&) = delete;
    TCvnPlayWithWorker& operator=(const TCvnPlayWithWorker&) = delete;

    // Any thread.
    void Run(Exchange exchange);

    // For the exchange under way: waits for the time given; false, at once,
    // when the worker is closing.
    bool Pause(std::chrono::milliseconds time);
    bool Closing();

private:
    void Work();

    BridgeFactory FMakeBridge;
    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<Exchange> FExchanges;
    bool FClosing = false;
    std::thread FThread;
};
