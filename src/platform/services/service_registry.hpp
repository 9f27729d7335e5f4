#pragma once
// The services of a running application by family word: the backend's built-in ones and the
// program's, of which a program service added under a built-in family word takes it over.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.hpp"

namespace brivelta::platform::services {

class ServiceRegistry {
public:
    ServiceRegistry() = default;
    ServiceRegistry(std::vector<std::unique_ptr<Service>> builtin, std::vector<std::unique_ptr<Service>> program);

    // The service of the family word, or null.
    Service* find(std::string_view family) const;
    // Sets up the program's services in the order they were added; the first failure ends it
    // ("failed to initialize plugin `NAME`: …").
    Status setup(AppHandle& app);
    // The page scripts of the program's services, in the order the services were added.
    std::vector<std::string> page_scripts() const;
    // A document of the web view is gone: every service forgets what it registered.
    void document_ended(std::string_view webview, std::string_view document) const;

private:
    std::vector<std::unique_ptr<Service>> builtin_;
    std::vector<std::unique_ptr<Service>> program_;
    std::map<std::string, Service*, std::less<>> by_family_;
};

}  // namespace brivelta::platform::services
