/*
 * Supplies a "notification" service whose setup always succeeds without doing anything and whose
 * handle returns false for every call.
 */
#include "platform/gtk/notification_service.hpp"

namespace brivelta::platform::gtk {
namespace {

class PendingNotificationService final : public Service {
public:
    std::string_view name() const override { return "notification"; }
    Status setup(AppHandle&) override { return {}; }
    bool handle(ServiceCall&) override { return false; }
};

}  // namespace

std::unique_ptr<Service> create_notification_service() { return std::make_unique<PendingNotificationService>(); }

}  // namespace brivelta::platform::gtk
