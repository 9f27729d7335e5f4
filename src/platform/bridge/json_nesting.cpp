/*
 * Scans the text once, counting the containers open at each point and whether it is inside a
 * string, and returns the largest count seen around any token.
 */
#include "platform/bridge/json_nesting.hpp"

#include <algorithm>

namespace brivelta::platform::bridge {

int json_nesting_depth(std::string_view text) noexcept {
    int open = 0;
    int deepest = 0;
    bool in_string = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_string) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
            continue;
        }
        switch (c) {
            case ' ':
            case '\t':
            case '\n':
            case '\r': continue;
            case '}':
            // A close is counted before the depth is read, so it sits at its opener's level: in
            // "[1]" the 1 reads 1 and the "]" reads 0, giving 1.
            case ']': --open; break;
            case '"': in_string = true; break;
            default: break;
        }
        // Every other character starts or continues something inside the open containers.
        deepest = std::max(deepest, open);
        if (c == '{' || c == '[') ++open;
    }
    return deepest;
}

}  // namespace brivelta::platform::bridge
