#pragma once
// Where a download lands in the user's download folder. The name a site suggests is only a
// wish: it becomes a plain file name inside that folder, and it never takes the place of a
// file that is there already ("name (1).ext" and so on instead).

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace brivelta::platform {

// The suggested name as one file name: no folder part, no control or reserved characters, no
// leading or trailing dots and blanks, at most 255 bytes (cut at a character's boundary,
// keeping the extension); "download" when nothing is left.
std::string safe_download_name(std::string_view suggested);

// The name with " (n)" before its extension ("report (2).pdf", "backup (1).tar.gz"); n = 0
// gives the name itself. The result stays within 255 bytes.
std::string numbered_file_name(std::string_view name, unsigned n);

// Creates an empty file in the folder under the first free name of the safe suggested name
// and its numbered forms, and answers its path; the download is then written into it.
Result<std::filesystem::path> reserve_download_file(const std::filesystem::path& folder, std::string_view suggested);

}  // namespace brivelta::platform
