/*
 * Commands run synchronously on the calling thread, from a map fixed at construction.
 */
#pragma once
// A built-in service as a table from command name to a function that answers at once.

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "platform/desktop.hpp"

namespace brivelta::platform::services {

class TableService : public Service {
public:
    using Command = std::function<Result<Json>(const ServiceCall&)>;

    TableService(std::string name, std::map<std::string, Command, std::less<>> commands)
        : name_(std::move(name)), commands_(std::move(commands)) {}

    std::string_view name() const override { return name_; }
    Status setup(AppHandle&) override { return {}; }
    // For an unknown command it returns false without answering; otherwise the responder is
    // answered once, either resolved with the JSON result or rejected with the error text as a
    // JSON string, and true is returned.
    bool handle(ServiceCall& call) override {
        const auto found = commands_.find(call.command);
        if (found == commands_.end()) return false;
        auto result = found->second(call);
        if (result) {
            call.responder.resolve(std::move(*result));
        } else {
            call.responder.reject(Json(result.error().text));
        }
        return true;
    }

private:
    std::string name_;
    std::map<std::string, Command, std::less<>> commands_;
};

}  // namespace brivelta::platform::services
