// What the harness reads from sway's IPC replies, which are JSON: a small
// reader of JSON, and the window of a given process found in the tree that
// `swaymsg -t get_tree` prints.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

struct JsonValue {
    enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
    Kind kind = Kind::kNull;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<JsonValue> items;                            // an array's
    std::vector<std::pair<std::string, JsonValue>> members;  // an object's, in their order

    // The member named `name` of an object; null when there is none.
    const JsonValue* member(const std::string& name) const;
    // A number member, or `fallback` when it is missing or not a number.
    double numberOr(const std::string& name, double fallback) const;
};

// The whole of `text` as one JSON value; nothing when it is not JSON.
std::optional<JsonValue> parseJson(const std::string& text);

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
