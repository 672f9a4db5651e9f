#pragma once

#include <string>

// What the repl answers to `help`: the verbs it knows, grouped by the process a line goes to,
// one line each.
namespace Help {
std::string text();
}
