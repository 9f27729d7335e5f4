#pragma once
// Which document of one web view a message comes from. The engine names the view's address,
// not the sender's, and that address already changes while the old document still runs (a
// redirect, a provisional load), so the sender is never judged by it. Instead each committed
// top-level document asks once ("hello") for a token that is bound to the address committed at
// that moment; every later message carries it and is judged by that address.
//
// A document the view moved on from may be kept by the engine's back/forward cache and shown
// again later, with its script state (its token, its listeners) intact. So the tokens of the
// last few documents are kept too: their calls are still judged by their own address, their
// listeners wait, and a restored document that names its kept token in its hello becomes the
// live one again. Only the live document receives deliveries.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "context/admission.hpp"
#include "platform/result.hpp"

namespace brivelta::platform::bridge {

// How many documents a web view keeps besides its live one: more than the engine's
// back/forward cache holds, so a document it restores has never been let go here.
inline constexpr std::size_t kKeptDocuments = 8;

class DocumentTokens {
public:
    using Draw = std::function<Result<std::string>()>;
    // draw gives a fresh unguessable token (the system's random source in the program).
    explicit DocumentTokens(Draw draw);

    // A new top-level document committed at address (a new one, or one the engine restored):
    // the previous live document is kept. Gives the token of the kept document let go to make
    // room, whose registrations go with it.
    std::optional<std::string> committed(std::string_view address);

    // The token for the document committed last: only once per commit, and never before the
    // first commit (a second hello would let an old document outlive its successor). With
    // resume, a restored document names its kept token: it is live again under that token when
    // the commit is of its own origin; a token no longer kept gets a fresh one, as a first
    // hello; one kept for another origin gets nothing (that commit is some other document's).
    std::optional<std::string> hello(std::optional<std::string_view> resume = std::nullopt);

    // The committed address bound to token, as admission reads it, while its document is the
    // live one or a kept one; null otherwise. It is judged once at the commit: the address
    // cannot change for the document's life, so no call parses it again.
    const context::PageAddress* sender_page(std::string_view token) const;

    // The live token, empty when no document holds one: what deliveries go to.
    const std::string& live() const { return live_.token; }

private:
    struct Document {
        std::string token;
        context::PageAddress page;
    };

    std::optional<std::string> draw_token();

    Draw draw_;
    Document live_;               // the committed document; its token once it said hello
    std::vector<Document> kept_;  // the documents before it that said hello, oldest first
    bool hello_open_ = false;
};

}  // namespace brivelta::platform::bridge
