/*
 * Builds the application context once at start-up from ContextInputs, in this order:
 * configuration, package facts, window icon, permission catalogs, grant table and page API
 * scripts. Each fallible step goes through take, which panics at the caller's site instead of
 * returning an error. GlobalScopeCache moves its vector under the source's lock, so the mutex
 * itself is never moved.
 */
#include "context/app_context.hpp"

#include <cstdio>

#include "context/asset_table.hpp"
#include "context/window_icon.hpp"
#include "platform/panic.hpp"

namespace brivelta::context {
namespace {

// A failed step ends the build at once, reported where the entry point asked for the build.
template <class T>
T take(Result<T> result, std::string_view step, std::source_location call_site) {
    if (!result) {
        // The message is the step, then " returned an error: ", then debug_text of the error.
        platform::panic(std::string(step) + " returned an error: " + debug_text(result.error()), call_site);
    }
    return std::move(*result);
}

}  // namespace

GlobalScopeCache::GlobalScopeCache(GlobalScopeCache&& other) noexcept {
    // Only the source needs locking, since this object is not yet shared.
    std::lock_guard guard(other.lock_);
    resolved_ = std::move(other.resolved_);
}

GlobalScopeCache& GlobalScopeCache::operator=(GlobalScopeCache&& other) noexcept {
    if (this != &other) {
        // The self-check keeps scoped_lock from locking one mutex twice; scoped_lock takes both
        // locks without deadlock in either operand order.
        std::scoped_lock guard(lock_, other.lock_);
        resolved_ = std::move(other.resolved_);
    }
    return *this;
}

bool GlobalScopeCache::empty() const {
    std::lock_guard guard(lock_);
    return resolved_.empty();
}

AppContext::AppContext() = default;
AppContext::AppContext(AppContext&&) noexcept = default;
AppContext& AppContext::operator=(AppContext&&) noexcept = default;
AppContext::~AppContext() = default;

std::string debug_text(const Error& error) {
    std::string quoted;
    for (char c : error.text) {
        // Only quote, backslash and newline are escaped: the text a"b gives Error { text: "a\"b"
        // }.
        switch (c) {
            case '"': quoted += "\\\""; break;
            case '\\': quoted += "\\\\"; break;
            case '\n': quoted += "\\n"; break;
            default: quoted.push_back(c);
        }
    }
    return "Error { text: \"" + quoted + "\" }";
}

AppContext build_app_context(std::unique_ptr<AssetTable> assets, std::source_location call_site) {
    return build_app_context_from(ContextInputs{}, std::move(assets), call_site);
}

AppContext build_app_context_from(const ContextInputs& inputs, std::unique_ptr<AssetTable> assets,
                                  std::source_location call_site) {
    if (!assets) platform::panic("building the application context: the asset table is missing", call_site);

    AppContext context;
    context.config = make_app_config(inputs.product_name);
    // Overrides the version that make_app_config took from kVersionText, so a changed version_text
    // reaches the configuration too.
    context.config.version = std::string(inputs.version_text);
    context.assets = std::move(assets);

    context.package.name = std::string(inputs.product_name);
    context.package.version =
        take(parse_semver(std::string(inputs.version_text)), "parsing the version text", call_site);

    context.default_window_icon = default_window_icon();
    context.permission_catalogs = build_permission_catalogs();
    // This needs the catalogs built on the line before; the denied table stays empty.
    context.grant_table =
        take(build_grant_table(context.permission_catalogs, {inputs.production_origin, inputs.development_origin}),
             "building the grant table", call_site);
    // With no application ACL, admission lets the application's own commands from local pages
    // through without grants.
    context.app_acl_defined = false;
    context.page_api_scripts = page_api_script_texts();
    return context;
}

}  // namespace brivelta::context
