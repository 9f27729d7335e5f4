/*
 * Parses the JSON arguments of the notification calls into notes, id lists and action types, and
 * serialises a note back to JSON. Every reader returns the first problem it meets as a failed
 * Result with a text naming the offending option, and read_note hands out ids from a caller-held
 * counter when the page gives none.
 */
#include "platform/gtk/notification_note.hpp"

#include <limits>

namespace brivelta::platform::gtk {
namespace {

Result<std::optional<std::string>> optional_text(const Json& object, std::string_view key) {
    const auto found = object.find(key);
    // A missing key and an explicit null both mean "not given"; only a value of another type is an
    // error.
    if (found == object.end() || found->is_null()) return std::optional<std::string>{};
    if (!found->is_string()) return fail("invalid notification option `" + std::string(key) + "`: expected a text");
    return std::optional<std::string>(found->get<std::string>());
}

Result<std::int32_t> note_id(const Json& value) {
    if (!value.is_number_integer()) return fail("invalid notification id: expected a whole number");
    const auto number = value.get<std::int64_t>();
    // For example 3000000000 is a whole number but exceeds the int32 maximum of 2147483647, so it
    // fails as out of range instead of wrapping.
    if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max()) {
        return fail("invalid notification id " + std::to_string(number) + ": out of range");
    }
    return static_cast<std::int32_t>(number);
}

}  // namespace

Json Note::to_json() const {
    Json note{{"id", id}, {"title", title}, {"body", body}};
    // Icon and action type appear only when set, so an absent option is omitted from the JSON
    // rather than written as null.
    if (icon) note["icon"] = *icon;
    if (action_type_id) note["actionTypeId"] = *action_type_id;
    return note;
}

Result<Note> read_note(const Json& options, std::string_view default_title, std::int32_t& next_id) {
    if (!options.is_object()) return fail("invalid notification options: expected an object");
    Note note;
    auto title = optional_text(options, "title");
    auto body = optional_text(options, "body");
    auto icon = optional_text(options, "icon");
    auto action_type = optional_text(options, "actionTypeId");
    // All four options are read before any is checked, and the first failing one in the order
    // title, body, icon, actionTypeId is the error reported.
    for (const auto* field : {&title, &body, &icon, &action_type}) {
        if (!*field) return std::unexpected(field->error());
    }
    note.title = title->value_or("");
    // An empty title counts the same as a missing one and is replaced by default_title.
    if (note.title.empty()) note.title = std::string(default_title);
    note.body = body->value_or("");
    note.icon = *icon;
    // An empty icon text is treated as no icon.
    if (note.icon && note.icon->empty()) note.icon.reset();
    note.action_type_id = *action_type;
    if (const auto id = options.find("id"); id != options.end() && !id->is_null()) {
        auto number = note_id(*id);
        if (!number) return std::unexpected(number.error());
        note.id = *number;
    } else {
        // Counting down from the top keeps the ids the service picks clear of the small
        // ids a page usually picks itself.
        note.id = next_id--;
    }
    return note;
}

Result<std::optional<std::vector<std::int32_t>>> read_note_ids(const Json& arguments, std::string_view key) {
    using Ids = std::optional<std::vector<std::int32_t>>;
    // No list given, whether the arguments are not an object, the key is missing or it is null,
    // yields an empty optional, which is distinct from an empty list.
    if (!arguments.is_object()) return Ids{};
    const auto found = arguments.find(key);
    if (found == arguments.end() || found->is_null()) return Ids{};
    if (!found->is_array()) return fail("invalid argument `" + std::string(key) + "`: expected a list");
    std::vector<std::int32_t> ids;
    for (const Json& entry : *found) {
        const Json* value = &entry;
        // Entries may be bare ids or objects carrying an id, so [3, {"id": 4}] yields {3, 4}; ids
        // are neither deduplicated nor sorted.
        if (entry.is_object()) {
            const auto inner = entry.find("id");
            if (inner == entry.end()) return fail("invalid argument `" + std::string(key) + "`: an entry has no id");
            value = &*inner;
        }
        auto id = note_id(*value);
        if (!id) return std::unexpected(id.error());
        ids.push_back(*id);
    }
    return Ids(std::move(ids));
}

Result<ActionTypes> read_action_types(const Json& arguments) {
    const auto types = arguments.is_object() ? arguments.find("types") : arguments.end();
    if (!arguments.is_object() || types == arguments.end() || !types->is_array()) {
        return fail("invalid argument `types`: expected a list of action types");
    }
    ActionTypes read;
    for (const Json& type : *types) {
        if (!type.is_object() || !type.contains("id") || !type["id"].is_string()) {
            return fail("invalid action type: expected an object with a text `id`");
        }
        std::vector<NoteAction> actions;
        // A type without `actions` is stored with an empty action list.
        if (const auto list = type.find("actions"); list != type.end()) {
            if (!list->is_array()) return fail("invalid action type `" + type["id"].get<std::string>() + "`: `actions` must be a list");
            for (const Json& action : *list) {
                if (!action.is_object() || !action.contains("id") || !action["id"].is_string()) {
                    return fail("invalid action: expected an object with a text `id`");
                }
                const std::string id = action["id"].get<std::string>();
                const auto title = action.find("title");
                // An action without a text title is shown under its id; a title of another type is
                // ignored, not rejected.
                actions.push_back(NoteAction{id, title != action.end() && title->is_string() ? title->get<std::string>() : id});
            }
        }
        // A later type with the same id replaces the earlier one.
        read[type["id"].get<std::string>()] = std::move(actions);
    }
    return read;
}

}  // namespace brivelta::platform::gtk
