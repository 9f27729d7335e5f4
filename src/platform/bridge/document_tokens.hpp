#pragma once
// Which document of one web view a message comes from. The engine names the view's address,
// not the sender's, and that address already changes while the old document still runs (a
// redirect, a provisional load), so the sender is never judged by it. Instead each committed
// top-level document asks once ("hello") for a token that is bound to the address committed at
// that moment; every later message carries it, and a token of a document that is gone (another
// one committed since) no longer names anything.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "context/admission.hpp"
#include "platform/result.hpp"

namespace brivelta::platform::bridge {

class DocumentTokens {
public:
    using Draw = std::function<Result<std::string>()>;
    // draw gives a fresh unguessable token (the system's random source in the program).
    explicit DocumentTokens(Draw draw);

    // A new top-level document committed at address: the previous document's token dies.
    void committed(std::string_view address);

    // The token for the document committed last: only once per commit, and never before the
    // first commit (a second hello would let an old document outlive its successor).
    std::optional<std::string> hello();

    // The committed address bound to token, as admission reads it, while its document is the
    // live one; null otherwise. It is judged once at the commit: the address cannot change for
    // the document's life, so no call parses it again.
    const context::PageAddress* sender_page(std::string_view token) const;

    // The live token, empty when no document holds one: what listeners are kept under.
    const std::string& live() const { return token_; }

private:
    Draw draw_;
    context::PageAddress page_;
    std::string token_;
    bool hello_open_ = false;
};

}  // namespace brivelta::platform::bridge
