/*
 * Owns the built-in and program services and indexes both by name. Program services are added
 * after the built-in ones, so a later name replaces an earlier one. find hands out non-owning
 * pointers that stay valid as long as the registry.
 */
#include "platform/services/service_registry.hpp"

#include <utility>

namespace brivelta::platform::services {

ServiceRegistry::ServiceRegistry(std::vector<std::unique_ptr<Service>> builtin,
                                 std::vector<std::unique_ptr<Service>> program)
    : builtin_(std::move(builtin)), program_(std::move(program)) {
    for (const auto& service : builtin_) by_family_[std::string(service->name())] = service.get();
    for (const auto& service : program_) by_family_[std::string(service->name())] = service.get();
}

Service* ServiceRegistry::find(std::string_view family) const {
    const auto found = by_family_.find(family);
    return found == by_family_.end() ? nullptr : found->second;
}

Status ServiceRegistry::setup(AppHandle& app) {
    for (const auto& service : program_) {
        // Only program services are set up here, not the built-in ones; the services after a
        // failed one are left unset.
        if (auto status = service->setup(app); !status) {
            return fail("failed to initialize plugin `" + std::string(service->name()) + "`: " + status.error().text);
        }
    }
    return {};
}

void ServiceRegistry::document_ended(std::string_view webview, std::string_view document) const {
    // Built-in services hear it first, then the program's, including any built-in service that
    // find no longer returns because a program service shadows it.
    for (const auto& service : builtin_) service->document_ended(webview, document);
    for (const auto& service : program_) service->document_ended(webview, document);
}

std::vector<std::string> ServiceRegistry::page_scripts() const {
    std::vector<std::string> scripts;
    for (const auto& service : program_) {
        for (std::string& script : service->page_scripts()) scripts.push_back(std::move(script));
    }
    return scripts;
}

}  // namespace brivelta::platform::services
