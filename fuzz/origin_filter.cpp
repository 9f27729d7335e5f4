// The differential check's C++ side: reads one address a line, each written as a JSON string,
// and answers each with its origin as the project's parser gives it, or "-" for none.

#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "context/origin.hpp"

int main() {
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        const auto address = nlohmann::json::parse(line, nullptr, false);
        if (address.is_discarded() || !address.is_string()) {
            std::cerr << "origin_filter: not a JSON string: " << line << "\n";
            return 2;
        }
        const auto origin = brivelta::context::origin_of(address.get_ref<const std::string&>());
        std::cout << (origin ? origin->serialize() : std::string("-")) << '\n';
        // The driver waits for a batch's answers before it writes the next batch.
        if (std::cin.rdbuf()->in_avail() == 0) std::cout.flush();
    }
    std::cout.flush();
    return 0;
}
