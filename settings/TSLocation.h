#pragma once

#include <optional>
#include <string>

// A place as the city picker answers it; the picker sets the province
// (state), the city and the city's coordinates.
struct TSLocation {
    std::optional<std::string> country;
    std::optional<std::string> state;
    std::optional<std::string> city;
    std::optional<std::string> district;
    std::optional<std::string> street;
    double latitude = 0;
    double longitude = 0;
};
