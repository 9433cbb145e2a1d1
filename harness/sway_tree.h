// What the harness reads from sway's IPC replies, which are JSON (read with
// nlohmann-json): a reply parsed whole, members read by type, and the window
// of a given process found in the tree that `swaymsg -t get_tree` prints.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <sys/types.h>

using Json = nlohmann::json;

// The whole of `text` as one JSON value; nothing when it is not JSON, or
// when it nests deeper than any reply sway writes.
std::optional<Json> parseJson(const std::string& text);

// Member `name` of `object` as a number, a string or true; `fallback` (or
// false) when `object` is no object, or the member is missing or of another type.
double numberOr(const Json& object, const char* name, double fallback);
std::string textOr(const Json& object, const char* name, const std::string& fallback);
bool isTrue(const Json& object, const char* name);

// The elements of an array; none for any other value.
const Json::array_t& arrayItems(const Json& value);

// A window in sway's tree: its container's id, and where its content lies on
// the output, in pixels.
struct SwayView {
    long id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool visible = false;
};

// The window of process `pid` in the JSON of `swaymsg -t get_tree`, tiled
// or floating; nothing when that process has none.
std::optional<SwayView> findViewOfProcess(const std::string& treeJson, pid_t pid);

// The id of the node that has the focus in the same tree (a window, or a
// workspace when no window has it); 0 when none has.
long focusedViewId(const std::string& treeJson);
