// The readers of a call's JSON arguments, on arbitrary JSON texts (and on raw bytes when the
// text is no JSON): the one argument reader (CommandArguments) as the snapshot and the services
// use it, and the notification readers built on it. Each either reads exactly what the
// arguments hold or fails with a text that names the argument and the command, and a failed
// read changes nothing.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/command_arguments.hpp"
#include "platform/desktop.hpp"
#include "platform/services/notification_note.hpp"
#include "support/fuzz_check.hpp"

namespace brivelta::fuzz {
namespace {

using platform::CommandArguments;
using platform::Json;

// The command name passed to every notification read, so that refusals can be matched against it
// as text.
constexpr std::string_view kNotify = "plugin:notification|notify";

// True when text opens with the refusal prefix for this key and command. For example, key "event"
// with command "plugin:event|emit" gives "invalid argument `event` of command `plugin:event|emit`:
// ". Only the prefix is compared, so any reason may follow it.
bool refused_as(const std::string& text, std::string_view key, std::string_view command) {
    return text.starts_with("invalid argument `" + std::string(key) + "` of command `" + std::string(command) + "`: ");
}

// Looks a key up without throwing: a non-object value (array, number, null) and a missing key both
// give nullptr, which the checks read as an absent argument.
const Json* member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// Reads "json" through the reader built from a whole invocation, whose arguments are either parsed
// JSON or raw bytes. Raw bytes hold no Json alternative, so arguments is null and the read must
// fail as for a missing key. The expected command is "save_snapshot" because check sets that as
// the invocation name.
void check_string_argument(std::string_view input, const platform::Invocation& invocation) {
    const auto read = CommandArguments(invocation).text("json");
    const auto* arguments = std::get_if<Json>(&invocation.arguments);
    const Json* value = arguments ? member(*arguments, "json") : nullptr;
    if (value && value->is_string()) {
        FUZZ_CHECK(read && *read == value->get_ref<const std::string&>(), escaped(input));
    } else {
        FUZZ_CHECK(!read, escaped(input) + " read " + escaped(read ? *read : ""));
        FUZZ_CHECK(read.error().text.starts_with("invalid argument `json` of command `save_snapshot`: "),
                   escaped(input) + " refused with " + escaped(read.error().text));
    }
}

// Uses the reader built from a command name and a Json, as the services use it, and checks the
// required read, the optional read and find against the same key.
void check_text_argument(std::string_view input, const Json& arguments) {
    constexpr std::string_view command = "plugin:event|emit";
    const CommandArguments reader(command, arguments);
    const auto read = reader.text("event");
    const Json* value = member(arguments, "event");
    if (value && value->is_string()) {
        FUZZ_CHECK(read && *read == value->get_ref<const std::string&>(), escaped(input));
    } else {
        FUZZ_CHECK(!read && refused_as(read.error().text, "event", command),
                   escaped(input) + " " + (read ? escaped(*read) : read.error().text));
    }
    // The optional form: missing or null is nothing, a text is read, anything else refused.
    const auto optional = reader.optional_text("event");
    // Null counts as missing here, unlike the required read above, which must refuse null because
    // null is not a string.
    if (!value || value->is_null()) {
        FUZZ_CHECK(optional && !optional->has_value(), escaped(input));
    } else if (value->is_string()) {
        FUZZ_CHECK(optional && *optional == value->get<std::string>(), escaped(input));
    } else {
        FUZZ_CHECK(!optional && refused_as(optional.error().text, "event", command), escaped(input));
    }
    // Compares addresses: find must give the very member the document holds, and for a missing key
    // both sides are nullptr.
    FUZZ_CHECK(reader.find("event") == value, escaped(input));
}

// Gives the value as an int32 only when the JSON holds an integer within int32 range; 1.0, "5" and
// 2147483648 all give nullopt, which compares unequal to any int32.
std::optional<std::int32_t> whole_int32(const Json& value) {
    if (!value.is_number_integer()) return std::nullopt;
    // Reading as int64 first lets the range test see the whole value, so 4294967296 is refused
    // rather than wrapped.
    const auto number = value.get<std::int64_t>();
    if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(number);
}

// Starts the id counter at int32 max so that an id taken from it is recognisable. A note read
// without an "id" must take 2147483647 and leave next_id at 2147483646. An explicit id, or a
// failed read, must leave the counter untouched.
void check_note(std::string_view input, const Json& arguments) {
    constexpr std::int32_t first_id = std::numeric_limits<std::int32_t>::max();
    std::int32_t next_id = first_id;
    const auto note = platform::services::read_note(kNotify, arguments, "Бривельта", next_id);
    if (!note) {
        // A refused call must use no id from the counter.
        FUZZ_CHECK(next_id == first_id, escaped(input) + " used an id and failed");
        // The failing key is not known here, so only the prefix shape and the command part are
        // matched.
        FUZZ_CHECK(note.error().text.starts_with("invalid argument `") &&
                       note.error().text.find("` of command `" + std::string(kNotify) + "`: ") != std::string::npos,
                   escaped(input) + " " + note.error().text);
        return;
    }
    // Built lazily, so the note is dumped only when a check fails; the replace handler keeps dump
    // from throwing on invalid UTF-8 in a read text.
    const auto detail = [&] {
        return escaped(input) + " read " + note->to_json().dump(-1, ' ', false, Json::error_handler_t::replace);
    };
    // A successful read implies object arguments and a nonempty title, because the fallback title
    // is nonempty.
    FUZZ_CHECK(arguments.is_object() && !note->title.empty(), detail());
    // Every text field read was missing, null or a text.
    for (const char* key : {"title", "body", "icon", "actionTypeId"}) {
        const Json* field = member(arguments, key);
        FUZZ_CHECK(!field || field->is_null() || field->is_string(), detail() + " accepted " + key);
    }
    const Json* id = member(arguments, "id");
    if (id && !id->is_null()) {
        // An explicit id must be exactly the int32 the JSON holds.
        FUZZ_CHECK(whole_int32(*id) == note->id && next_id == first_id, detail());
    } else {
        FUZZ_CHECK(note->id == first_id && next_id == first_id - 1, detail());
    }
    const Json* title = member(arguments, "title");
    // An empty title string counts as untitled, so a title of "" must give the fallback
    // "Бривельта".
    const bool titled = title && title->is_string() && !title->get_ref<const std::string&>().empty();
    FUZZ_CHECK(note->title == (titled ? title->get<std::string>() : std::string("Бривельта")), detail());
    // When the note has an icon, the icon text must be nonempty.
    FUZZ_CHECK(!note->icon || !note->icon->empty(), detail());
    // What the service reports of a note reads back as the same note.
    std::int32_t unused = 0;
    // Reads the note's own JSON with a different fallback, "other": the title is nonempty, so the
    // fallback must not appear, and the id carried in the JSON must be used.
    const auto again = platform::services::read_note(kNotify, note->to_json(), "other", unused);
    FUZZ_CHECK(again && again->id == note->id && again->title == note->title && again->body == note->body &&
                   again->icon == note->icon && again->action_type_id == note->action_type_id,
               detail());
}

// A missing or null "notifications" must give an empty optional; a present list must give one id
// per entry, in order.
void check_note_ids(std::string_view input, const Json& arguments) {
    constexpr std::string_view command = "plugin:notification|cancel";
    const auto ids = platform::services::read_note_ids(CommandArguments(command, arguments), "notifications");
    const Json* list = member(arguments, "notifications");
    if (!list || list->is_null()) {
        FUZZ_CHECK(ids && !ids->has_value(), escaped(input) + " gave a list of ids for no list");
        return;
    }
    if (!ids) {
        FUZZ_CHECK(refused_as(ids.error().text, "notifications", command), escaped(input) + " " + ids.error().text);
        return;
    }
    FUZZ_CHECK(ids->has_value() && list->is_array() && (*ids)->size() == list->size(), escaped(input));
    for (std::size_t i = 0; i < list->size(); ++i) {
        const Json& entry = (*list)[i];
        // An entry is either a bare id or an object holding "id"; at() throws on an object without
        // "id", so such a list must have been refused for the loop to pass.
        const Json& value = entry.is_object() ? entry.at("id") : entry;
        FUZZ_CHECK(whole_int32(value) == (**ids)[i], escaped(input) + " entry " + std::to_string(i));
    }
}

// A failed read of action types must name "types" as the argument.
void check_action_types(std::string_view input, const Json& arguments) {
    constexpr std::string_view command = "plugin:notification|register_action_types";
    const auto types = platform::services::read_action_types(CommandArguments(command, arguments));
    if (!types) {
        FUZZ_CHECK(refused_as(types.error().text, "types", command), escaped(input) + " " + types.error().text);
        return;
    }
    const Json* list = member(arguments, "types");
    FUZZ_CHECK(list && list->is_array(), escaped(input));
    // Every declared type's id must appear in the result; at() and get_ref throw on a missing or
    // non-string id, so lists holding such types must have been refused.
    for (const Json& type : *list) {
        const auto& id = type.at("id").get_ref<const std::string&>();
        FUZZ_CHECK(types->contains(id), escaped(input) + " lost type " + escaped(id));
    }
    std::size_t distinct = 0;
    // Duplicate ids collapse, so there can be fewer results than list entries: two types both with
    // id "a" give one entry.
    for (const auto& [id, actions] : *types) {
        ++distinct;
        // The last type of an id wins, and each action's title defaults to its id.
        const Json* last = nullptr;
        for (const Json& type : *list) {
            if (type.at("id") == id) last = &type;
        }
        FUZZ_CHECK(last != nullptr, escaped(input) + " invented type " + escaped(id));
        // A type without "actions" must give no actions.
        const Json* declared = member(*last, "actions");
        FUZZ_CHECK(actions.size() == (declared ? declared->size() : 0), escaped(input) + " type " + escaped(id));
        for (std::size_t i = 0; i < actions.size(); ++i) {
            // declared is non-null here, because actions.size() was just required to equal its
            // size, and a size of zero skips this loop.
            const Json& action = (*declared)[i];
            const Json* title = member(action, "title");
            FUZZ_CHECK(
                actions[i].id == action.at("id").get<std::string>() &&
                    actions[i].title == (title && title->is_string() ? title->get<std::string>() : actions[i].id),
                escaped(input) + " type " + escaped(id) + " action " + std::to_string(i));
        }
    }
    FUZZ_CHECK(distinct <= list->size(), escaped(input));
}

// Parses without exceptions. Text that is not JSON becomes a discarded value and is passed on as
// raw bytes, so only the invocation reader runs on it.
void check(std::string_view input) {
    Json arguments = Json::parse(input, nullptr, /*allow_exceptions=*/false);
    platform::Invocation invocation;
    invocation.name = "save_snapshot";
    if (arguments.is_discarded()) {
        invocation.arguments = std::vector<std::uint8_t>(input.begin(), input.end());
        check_string_argument(input, invocation);
        return;
    }
    invocation.arguments = arguments;
    check_string_argument(input, invocation);
    check_text_argument(input, arguments);
    check_note(input, arguments);
    // A nested "options" member is also read as a note of its own.
    if (const Json* options = member(arguments, "options")) check_note(input, *options);
    check_note_ids(input, arguments);
    check_action_types(input, arguments);
}

}  // namespace
}  // namespace brivelta::fuzz

// The bytes are viewed as text without copying, and the result is always 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brivelta::fuzz::check(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
