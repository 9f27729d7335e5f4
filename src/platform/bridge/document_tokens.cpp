#include "platform/bridge/document_tokens.hpp"

#include <utility>

#include "platform/bridge/bridge_key.hpp"

namespace brivelta::platform::bridge {

DocumentTokens::DocumentTokens(Draw draw) : draw_(std::move(draw)) {}

void DocumentTokens::committed(std::string_view address) {
    page_ = context::PageAddress::of(address);
    token_.clear();
    hello_open_ = true;
}

std::optional<std::string> DocumentTokens::hello() {
    if (!hello_open_) return std::nullopt;
    hello_open_ = false;
    if (!draw_) return std::nullopt;
    auto token = draw_();
    // Without a token the document stays unheard: safer than a guessable one.
    if (!token || token->empty()) return std::nullopt;
    token_ = std::move(*token);
    return token_;
}

const context::PageAddress* DocumentTokens::sender_page(std::string_view token) const {
    if (token_.empty() || !keys_equal(token_, token)) return nullptr;
    return &page_;
}

}  // namespace brivelta::platform::bridge
