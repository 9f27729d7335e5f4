#include "platform/gtk/hotkey_service.hpp"

namespace brivelta::platform::gtk {
namespace {

class PendingHotKeyService final : public Service {
public:
    std::string_view name() const override { return "global-shortcut"; }
    Status setup(AppHandle&) override { return {}; }
    bool handle(ServiceCall&) override { return false; }
};

}  // namespace

std::unique_ptr<Service> create_global_shortcut_service(std::vector<HotKey>, HotKeyHandler) {
    return std::make_unique<PendingHotKeyService>();
}

}  // namespace brivelta::platform::gtk
