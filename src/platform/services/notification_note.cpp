/*
 * Reads pages' JSON into notifications, into the ids of notifications, and into action types. Each
 * reader stops at the first bad value and returns a refusal that names the argument. Note::to_json
 * turns a note back into the JSON that pages see.
 */
#include "platform/services/notification_note.hpp"

#include <limits>

namespace brivelta::platform::services {
namespace {

// Takes only JSON integers that fit in 32 bits. For example, 1.5 is refused as not whole, and
// 3000000000 is refused as out of range.
Result<std::int32_t> note_id(const CommandArguments& arguments, std::string_view key, const Json& value) {
    if (!value.is_number_integer()) {
        return std::unexpected(arguments.refusal(
            key, "expected a whole number as the notification id, found " + std::string(json_kind(value))));
    }
    const auto number = value.get<std::int64_t>();
    if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max()) {
        return std::unexpected(
            arguments.refusal(key, "the notification id " + std::to_string(number) + " is out of range"));
    }
    return static_cast<std::int32_t>(number);
}

}  // namespace

// Adds icon and actionTypeId only when they are set; the resolved actions are not written.
Json Note::to_json() const {
    Json note{{"id", id}, {"title", title}, {"body", body}};
    if (icon) note["icon"] = *icon;
    if (action_type_id) note["actionTypeId"] = *action_type_id;
    return note;
}

// next_id is decremented only when the note takes its id from it, so an explicit id leaves the
// counter unchanged.
Result<Note> read_note(std::string_view command, const Json& options, std::string_view default_title,
                       std::int32_t& next_id) {
    const CommandArguments fields(command, options);
    if (!options.is_object()) {
        return std::unexpected(
            fields.refusal("options", "expected an object, found " + std::string(json_kind(options))));
    }
    Note note;
    auto title = fields.optional_text("title");
    auto body = fields.optional_text("body");
    auto icon = fields.optional_text("icon");
    auto action_type = fields.optional_text("actionTypeId");
    // All four fields are read first; the first failure in the order title, body, icon,
    // actionTypeId is the one reported.
    for (const auto* field : {&title, &body, &icon, &action_type}) {
        if (!*field) return std::unexpected(field->error());
    }
    note.title = title->value_or("");
    // A title given as "" is treated the same as a missing title.
    if (note.title.empty()) note.title = std::string(default_title);
    note.body = body->value_or("");
    note.icon = *icon;
    // An empty icon counts as no icon.
    if (note.icon && note.icon->empty()) note.icon.reset();
    note.action_type_id = *action_type;
    // An id of null is treated like a missing id and takes the next counted id.
    if (const Json* id = fields.find("id"); id != nullptr && !id->is_null()) {
        auto number = note_id(fields, "id", *id);
        if (!number) return std::unexpected(number.error());
        note.id = *number;
    } else {
        // Counting down from the top keeps the ids the service picks clear of the small
        // ids a page usually picks itself.
        note.id = next_id--;
    }
    return note;
}

Result<std::optional<std::vector<std::int32_t>>> read_note_ids(const CommandArguments& arguments,
                                                               std::string_view key) {
    using Ids = std::optional<std::vector<std::int32_t>>;
    const Json* found = arguments.find(key);
    // If the argument is absent or null, the result is no list, which means all notifications. An
    // empty array gives an empty list, which names none.
    if (found == nullptr || found->is_null()) return Ids{};
    if (!found->is_array()) {
        return std::unexpected(arguments.refusal(key, "expected a list, found " + std::string(json_kind(*found))));
    }
    std::vector<std::int32_t> ids;
    for (const Json& entry : *found) {
        const Json* value = &entry;
        // Entries may be bare numbers or objects carrying an id, so [3, {"id": 4}] reads as 3 and
        // 4.
        if (entry.is_object()) {
            const auto inner = entry.find("id");
            if (inner == entry.end()) return std::unexpected(arguments.refusal(key, "an entry has no id"));
            value = &*inner;
        }
        auto id = note_id(arguments, key, *value);
        if (!id) return std::unexpected(id.error());
        ids.push_back(*id);
    }
    return Ids(std::move(ids));
}

// The "types" argument must be a list. Each type must be an object with a text id, and its
// "actions" may be left out, which gives a type with no actions.
Result<ActionTypes> read_action_types(const CommandArguments& arguments) {
    const Json* types = arguments.find("types");
    if (types == nullptr || !types->is_array()) {
        return std::unexpected(arguments.refusal("types", "expected a list of action types"));
    }
    ActionTypes read;
    for (const Json& type : *types) {
        if (!type.is_object() || !type.contains("id") || !type["id"].is_string()) {
            return std::unexpected(arguments.refusal("types", "expected action types as objects with a text `id`"));
        }
        const std::string type_id = type["id"].get<std::string>();
        std::vector<NoteAction> actions;
        if (const auto list = type.find("actions"); list != type.end()) {
            if (!list->is_array()) {
                return std::unexpected(arguments.refusal("types", "the `actions` of `" + type_id + "` must be a list"));
            }
            for (const Json& action : *list) {
                if (!action.is_object() || !action.contains("id") || !action["id"].is_string()) {
                    return std::unexpected(arguments.refusal(
                        "types", "expected the actions of `" + type_id + "` as objects with a text `id`"));
                }
                const std::string id = action["id"].get<std::string>();
                const auto title = action.find("title");
                actions.push_back(
                    NoteAction{id, title != action.end() && title->is_string() ? title->get<std::string>() : id});
            }
        }
        // If a type id appears twice in one list, the later entry replaces the earlier one.
        read[type_id] = std::move(actions);
    }
    return read;
}

}  // namespace brivelta::platform::services
