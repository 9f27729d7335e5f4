#pragma once
// The application's own page commands. The bridge admits the caller before it hands a call
// here; these functions run on the UI thread and answer before they return.

#include "platform/desktop.hpp"

namespace brivelta::snapshot {

// "save_snapshot" {json: text}: stores the text, unchanged, as the snapshot file. Resolves
// with null, or rejects with the error text (a failed write is logged too).
void save_snapshot(platform::Invocation& invocation);

// "load_snapshot": resolves with the file's whole text, or with null when there is no
// readable, well-formed UTF-8 snapshot. Never rejects.
void load_snapshot(platform::Invocation& invocation);

// The application's command handler: true (and answered) for the two names above, compared
// byte for byte; false, unanswered, for any other name.
bool dispatch_command(platform::Invocation& invocation);

}  // namespace brivelta::snapshot
