// Messages to other programs delivered off the caller's thread: a send waits
// for its answer (at most its time-out) on a worker thread of its own, so a
// peer that accepts and never answers never holds the window. Messages go
// out one at a time, in the order they were given.
#pragma once

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace voltaria::shell {

class CMessageCourier {
public:
    CMessageCourier();
    // Delivers what is still queued (each send within its time-out), then
    // ends the worker.
    ~CMessageCourier();
    CMessageCourier(const CMessageCourier&) = delete;
    CMessageCourier& operator=(const CMessageCourier&) = delete;

    // Sends to one endpoint, waiting at most `timeoutMs` for the answer.
    void Send(uint32_t handle, std::string message, int timeoutMs);
    // Posts to one endpoint.
    void Post(uint32_t handle, std::string message);
    // Posts to every endpoint but the socket `except`.
    void Broadcast(std::string message, QString except);

    // Waits until everything given so far has gone out (or failed).
    void Flush();
    // Messages given and not yet delivered.
    std::size_t Pending() const;

private:
    void Give(std::function<void()> delivery);
    void Run();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;
    bool delivering_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace voltaria::shell
