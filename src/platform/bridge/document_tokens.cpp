#include "platform/bridge/document_tokens.hpp"

#include <algorithm>
#include <utility>

#include "platform/bridge/bridge_key.hpp"

namespace brivelta::platform::bridge {
namespace {

// The kept document whose token is token, or the end.
auto holding(auto& documents, std::string_view token) {
    return std::find_if(documents.begin(), documents.end(),
                        [&](const auto& document) { return keys_equal(document.token, token); });
}

}  // namespace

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
        if (const auto kept = holding(kept_, *resume); kept != kept_.end()) {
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
    // Only documents that said hello are kept, so no kept token is empty.
    const auto kept = holding(kept_, token);
    return kept == kept_.end() ? nullptr : &kept->page;
}

}  // namespace brivelta::platform::bridge
