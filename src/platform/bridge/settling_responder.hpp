#pragma once
// The responder the bridge hands with every admitted call: it answers the page once, and
// answers an error when whoever holds it lets the last copy go unanswered, so the page's
// promise always settles.

#include <string>

#include "platform/desktop.hpp"

namespace brivelta::platform::bridge {

// command names the call in the error of an answer that never came.
Responder settling_responder(std::string command, Responder::Sink sink);

}  // namespace brivelta::platform::bridge
