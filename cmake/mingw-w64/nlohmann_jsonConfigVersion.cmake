# The version is the installed headers' own.
include(/usr/share/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake)
