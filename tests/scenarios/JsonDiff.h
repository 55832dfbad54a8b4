// Compares a whole JSON result with the expected one and tells, path by path, what differs.
// In the expected document the string "${any}" matches any value: for what the machine decides
// (its host name, the time of printing); "${login}" matches the name the panes give the account
// that runs the test (its real user ID's, or "UnknownUser").
#pragma once

#include <nlohmann/json.hpp>

#include <string>

// One line per difference, "/events/2/text: expected "a", got "b""; empty when they match.
std::string JsonDifferences(const nlohmann::ordered_json& expected, const nlohmann::ordered_json& actual);
