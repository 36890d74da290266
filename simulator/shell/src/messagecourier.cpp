/*
 * Hands outgoing messages to one worker thread, so a caller does not wait for a receiver. The
 * public calls resolve the address and queue a closure; the worker runs the closures one at a
 * time, in the order given. The queue and both flags are shared under one mutex, and one condition
 * variable wakes the worker as well as those waiting in Flush.
 */
#include "voltaria/shell/messagecourier.h"

#include "voltaria/shell/localmsg.h"

namespace voltaria::shell {

// The thread starts inside the initializer and Run uses the mutex, the queue and the flags at
// once, so those members must be declared before worker_.
CMessageCourier::CMessageCourier() : worker_([this] { Run(); }) {}

CMessageCourier::~CMessageCourier() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so the worker cannot miss it between testing its condition and
        // falling asleep.
        stopping_ = true;
    }
    changed_.notify_all();
    // Blocks until the worker has delivered what was still queued.
    worker_.join();
}

// Where a message goes is found here, on the caller's thread, which owns
// the environment; the worker only connects and talks.
void CMessageCourier::Send(uint32_t handle, std::string message, int timeoutMs) {
    if (const auto socket = EndpointPath(handle)) {
        // Everything is captured by value, because the closure runs after Send has returned. A
        // handle without an endpoint queues nothing.
        Give([socket = *socket, message = std::move(message), timeoutMs] {
            SendMessageAt(socket, message, timeoutMs);
        });
    }
}

void CMessageCourier::Post(uint32_t handle, std::string message) {
    if (const auto socket = EndpointPath(handle)) {
        Give([socket = *socket, message = std::move(message)] { PostMessageAt(socket, message); });
    }
}

void CMessageCourier::Broadcast(std::string message, QString except) {
    if (const auto folder = EndpointFolder()) {
        Give([folder = *folder, message = std::move(message), except = std::move(except)] {
            BroadcastMessageIn(folder, message, except);
        });
    }
}

void CMessageCourier::Flush() {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: the last delivery has already left it while it is still
    // running.
    changed_.wait(lock, [this] { return queue_.empty() && !delivering_; });
}

std::size_t CMessageCourier::Pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + (delivering_ ? 1 : 0);
}

void CMessageCourier::Give(std::function<void()> delivery) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(delivery));
    }
    changed_.notify_all();
}

void CMessageCourier::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        // Testing the queue rather than stopping_ makes the worker empty it before it ends.
        if (queue_.empty()) {
            return; // stopping, and everything went out
        }
        std::function<void()> delivery = std::move(queue_.front());
        queue_.pop_front();
        delivering_ = true;
        // The lock is released during the delivery, so callers can go on queueing while a receiver
        // is slow.
        lock.unlock();
        delivery();
        lock.lock();
        delivering_ = false;
        changed_.notify_all();
    }
}

} // namespace voltaria::shell
