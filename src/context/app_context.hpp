#pragma once
// Everything the program knows about itself before it runs, built once at start-up and then
// handed whole to the desktop application, which keeps it read-only for the process's life.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "context/admin_addresses.hpp"
#include "context/app_config.hpp"
#include "context/grant_table.hpp"
#include "context/package_facts.hpp"
#include "context/page_api_scripts.hpp"
#include "context/permission_catalogs.hpp"
#include "platform/image.hpp"

namespace brivelta::context {

class AssetTable;

// One cache entry per command scope; empty, since no grant names a scope.
using CommandScopeCache = std::map<std::uint64_t, std::vector<nlohmann::json>>;

// Resolved global scopes behind a lock of their own. Nothing in the program fills it.
class GlobalScopeCache {
public:
    GlobalScopeCache() = default;
    GlobalScopeCache(GlobalScopeCache&& other) noexcept;
    GlobalScopeCache& operator=(GlobalScopeCache&& other) noexcept;
    bool empty() const;

private:
    mutable std::mutex lock_;
    std::vector<nlohmann::json> resolved_;
};

struct AppContext {
    AppConfig config;
    PackageFacts package;
    std::optional<std::vector<std::uint8_t>> app_icon;
    std::optional<platform::Image> default_window_icon;  // borrows the constant pixels
    std::optional<platform::Image> tray_icon;
    PermissionCatalogs permission_catalogs;
    GrantTable grant_table;
    GrantTable denied_table;
    CommandScopes command_scopes;
    GlobalScopes global_scopes;
    CommandScopeCache command_scope_cache;
    GlobalScopeCache global_scope_cache;
    bool app_acl_defined = false;
    std::unique_ptr<AssetTable> assets;
    std::optional<PageApiScripts> page_api_scripts;

    AppContext();
    AppContext(AppContext&&) noexcept;
    AppContext& operator=(AppContext&&) noexcept;
    ~AppContext();
};

// The constants a build starts from. A test may change one to see that step fail.
struct ContextInputs {
    std::string_view product_name = kProductName;
    std::string_view version_text = kVersionText;
    std::string_view production_origin = built_admin_addresses().production;
    std::optional<std::string_view> development_origin = built_admin_addresses().development;
};

// Builds the context, taking over the asset table. A step that fails panics at call_site
// (the entry point's call), with a message ending in ": " and the error's debug text.
AppContext build_app_context(std::unique_ptr<AssetTable> assets, std::source_location call_site);
AppContext build_app_context_from(const ContextInputs& inputs, std::unique_ptr<AssetTable> assets,
                                  std::source_location call_site);

// The debug text of an error, as a panic message quotes it.
std::string debug_text(const Error& error);

}  // namespace brivelta::context
