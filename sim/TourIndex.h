#pragma once

#include <string>
#include <string_view>
#include <vector>

// An HTML page of a scenario's snapshots, each with its caption, so that a person looks at the
// pictures in order instead of reading file names.
namespace TourIndex {

struct Entry {
    std::string file;
    // The comment lines written since the previous snapshot, joined; empty when there are none.
    std::string caption;
};

// The snapshots of a scenario file's text, in the order they are taken.
std::vector<Entry> entries(std::string_view scenario);
std::string html(const std::string& title, const std::vector<Entry>&);

}
