/*
 * Turns the shortcut rows into hot keys, one per row and in row order, and panics at the first
 * accelerator that does not parse.
 */
#include "context/app_context.hpp"
#include "platform/panic.hpp"
#include "shell/startup.hpp"

namespace brivelta::shell {

std::vector<platform::HotKey> parse_hot_keys(std::span<const ShortcutRoute> shortcuts) {
    std::vector<platform::HotKey> hot_keys;
    hot_keys.reserve(shortcuts.size());
    for (const auto& row : shortcuts) {
        auto hot_key = platform::parse_accelerator(row.accelerator);
        if (!hot_key) platform::panic("регистрация горячих клавиш: " + context::debug_text(hot_key.error()));
        hot_keys.push_back(*hot_key);
    }
    return hot_keys;
}

}  // namespace brivelta::shell
