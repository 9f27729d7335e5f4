#pragma once
// One notification as the service shows it, read from a page's options object.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/command_arguments.hpp"
#include "platform/desktop.hpp"

namespace brivelta::platform::services {

struct NoteAction {
    std::string id;
    std::string title;
};

struct Note {
    std::int32_t id = 0;
    std::string title;
    std::string body;
    std::optional<std::string> icon;  // an icon name or a file, as the notification server takes it
    std::optional<std::string> action_type_id;
    std::vector<NoteAction> actions;  // resolved from the action type when the note is shown

    Json to_json() const;
};

// Action types as register_action_types declares them: type id -> its actions.
using ActionTypes = std::map<std::string, std::vector<NoteAction>, std::less<>>;

// Reads a page's options ({title?, body?, icon?, id?, actionTypeId?}) given to the command.
// A missing or empty title becomes default_title; a missing id is taken from next_id.
Result<Note> read_note(std::string_view command, const Json& options, std::string_view default_title,
                       std::int32_t& next_id);

// The ids a cancel or remove call names: nothing when the argument is absent (meaning all),
// else numbers or objects with a numeric "id".
Result<std::optional<std::vector<std::int32_t>>> read_note_ids(const CommandArguments& arguments, std::string_view key);

Result<ActionTypes> read_action_types(const CommandArguments& arguments);

}  // namespace brivelta::platform::services
