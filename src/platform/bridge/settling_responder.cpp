/*
 * Wraps a sink in a Responder whose copies all share one PendingAnswer, so the sink runs at most
 * once. The first answer wins, and if the last copy is destroyed unanswered, the destructor sends
 * a rejection naming the command.
 */
#include "platform/bridge/settling_responder.hpp"

#include <atomic>
#include <memory>
#include <utility>

namespace brivelta::platform::bridge {
namespace {

// Shared by every copy of a call's Responder.
class PendingAnswer {
public:
    PendingAnswer(std::string command, Responder::Sink sink) : command_(std::move(command)), sink_(std::move(sink)) {}
    PendingAnswer(const PendingAnswer&) = delete;
    PendingAnswer& operator=(const PendingAnswer&) = delete;
    ~PendingAnswer() {
        if (!answered_.load()) answer(false, Json("Command " + command_ + " was dropped without an answer"));
    }
    void answer(bool resolved, Json value) {
        // exchange tests and sets in one atomic step, so two threads answering at once still reach
        // the sink only once.
        if (answered_.exchange(true)) return;
        sink_(resolved, std::move(value));
    }

private:
    std::string command_;
    Responder::Sink sink_;
    std::atomic<bool> answered_{false};
};

}  // namespace

Responder settling_responder(std::string command, Responder::Sink sink) {
    auto pending = std::make_shared<PendingAnswer>(std::move(command), std::move(sink));
    return Responder([pending](bool resolved, Json value) { pending->answer(resolved, std::move(value)); });
}

}  // namespace brivelta::platform::bridge
