#pragma once
// POSIX path arithmetic on texts, as the path service answers pages: nothing here touches the
// file system.

#include <span>
#include <string>
#include <string_view>

namespace brivelta::platform::services::path_text {

// "a//b/./c/../d/" → "a/b/d/"; "" → "."; keeps one trailing "/" and a leading "/".
std::string normalize(std::string_view path);
// Joins the non-empty parts with "/" and normalizes; no parts → ".".
std::string join(std::span<const std::string> parts);
// The absolute path of the parts read right to left up to the first absolute one, on top of
// the working folder; no trailing "/".
std::string resolve(std::span<const std::string> parts, std::string_view working_folder);
// The last component; with ext, without that ending (unless the ending is all of it).
std::string basename(std::string_view path, std::string_view ext = {});
// Everything before the last component: "/a/b" → "/a", "a" → ".", "/" → "/".
std::string dirname(std::string_view path);
// The last component's ending from its last "." ("" for ".bashrc" and for "a").
std::string extname(std::string_view path);
bool is_absolute(std::string_view path);

}  // namespace brivelta::platform::services::path_text
