#include "platform/bridge/document_tokens.hpp"

#include <algorithm>
#include <utility>

#include "platform/bridge/bridge_key.hpp"

namespace brivelta::platform::bridge {

DocumentTokens::DocumentTokens(Draw draw) : draw_(std::move(draw)) {}

std::optional<std::string> DocumentTokens::committed(std::string_view address) {
    std::optional<std::string> let_go;
    if (!live_.token.empty()) {
        if (kept_.size() == kKeptDocuments) {
            let_go = std::move(kept_.front().token);
            kept_.erase(kept_.begin());
        }
        kept_.push_back(std::move(live_));
    }
    live_ = Document{std::string(), context::PageAddress::of(address)};
    hello_open_ = true;
    return let_go;
}

std::optional<std::string> DocumentTokens::draw_token() {
    if (!draw_) return std::nullopt;
    auto token = draw_();
    // Without a token the document stays unheard: safer than a guessable one.
    if (!token || token->empty()) return std::nullopt;
    return std::move(*token);
}

std::optional<std::string> DocumentTokens::hello(std::optional<std::string_view> resume) {
    if (!hello_open_) return std::nullopt;
    if (resume) {
        const auto kept = std::find_if(kept_.begin(), kept_.end(),
                                       [&](const Document& document) { return keys_equal(document.token, *resume); });
        if (kept != kept_.end()) {
            // The engine restores a document at its own address; a kept token offered for a
            // commit of another origin comes from a document that this commit is not.
            if (kept->page.origin != live_.page.origin) return std::nullopt;
            hello_open_ = false;
            // Its own judgement, made at its first commit, stays its judgement.
            live_ = std::move(*kept);
            kept_.erase(kept);
            return live_.token;
        }
    }
    hello_open_ = false;
    auto token = draw_token();
    if (!token) return std::nullopt;
    live_.token = std::move(*token);
    return live_.token;
}

const context::PageAddress* DocumentTokens::sender_page(std::string_view token) const {
    if (token.empty()) return nullptr;
    if (!live_.token.empty() && keys_equal(live_.token, token)) return &live_.page;
    for (const Document& document : kept_) {
        if (keys_equal(document.token, token)) return &document.page;
    }
    return nullptr;
}

}  // namespace brivelta::platform::bridge
