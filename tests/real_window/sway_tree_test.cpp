// The harness's reading of sway's IPC replies: JSON as sway writes it, a
// program's window found by its process in a tree of outputs, workspaces,
// tiled and floating containers, and the node that has the focus.
#include "sway_tree.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// A tree shaped as `swaymsg -t get_tree` prints it, cut to what matters:
// a tiled window of process 41 on workspace 1, and on workspace 2 a floating
// one of process 42 with a 2-pixel border inside its container.
const char* const kTree = R"({
  "id": 1, "type": "root", "focused": false, "name": "root",
  "nodes": [
    {"id": 2147483647, "type": "output", "name": "__i3", "nodes": [], "floating_nodes": []},
    {"id": 3, "type": "output", "name": "HEADLESS-1", "focused": false, "rect": {"x": 0, "y": 0, "width": 1024, "height": 768},
     "nodes": [
       {"id": 4, "type": "workspace", "name": "1", "focused": false,
        "nodes": [{"id": 6, "type": "con", "pid": 41, "app_id": "spiralgrove", "visible": false, "focused": false,
                   "rect": {"x": 0, "y": 0, "width": 1024, "height": 768},
                   "window_rect": {"x": 0, "y": 0, "width": 1024, "height": 768}}],
        "floating_nodes": []},
       {"id": 5, "type": "workspace", "name": "2", "focused": true, "nodes": [],
        "floating_nodes": [{"id": 7, "type": "floating_con", "pid": 42, "app_id": "tumble\"box\u00e9", "visible": true,
                            "focused": false, "percent": 1.0e0, "marks": [], "urgent": false, "shell": null,
                            "rect": {"x": 190, "y": 142, "width": 644, "height": 484},
                            "window_rect": {"x": 2, "y": 2, "width": 640, "height": 480}}]}
     ]}
  ]
})";

TEST(SwayTree, FindsAProgramsWindowWhereverItIsAndWhereItsContentLies) {
    const struct {
        const char* name;
        pid_t pid;
        long id;
        int x, y, width, height;
        bool visible;
    } cases[] = {
        {"tiled, on a hidden workspace", 41, 6, 0, 0, 1024, 768, false},
        {"floating, inside its border", 42, 7, 192, 144, 640, 480, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<SwayView> view = findViewOfProcess(kTree, c.pid);
        ASSERT_TRUE(view.has_value());
        EXPECT_EQ(view->id, c.id);
        EXPECT_EQ(view->x, c.x);
        EXPECT_EQ(view->y, c.y);
        EXPECT_EQ(view->width, c.width);
        EXPECT_EQ(view->height, c.height);
        EXPECT_EQ(view->visible, c.visible);
    }
    EXPECT_FALSE(findViewOfProcess(kTree, 43).has_value()) << "no window of a process that has none";
}

TEST(SwayTree, NamesTheNodeThatHasTheFocus) {
    EXPECT_EQ(focusedViewId(kTree), 5) << "the workspace has it, no window";
    std::string windowFocused = kTree;
    windowFocused.replace(windowFocused.find("\"focused\": true"), 15, "\"focused\": false");
    const std::size_t floating = windowFocused.find("\"focused\": false, \"percent\"");
    windowFocused.replace(floating, 16, "\"focused\": true");
    EXPECT_EQ(focusedViewId(windowFocused), 7);
    EXPECT_EQ(focusedViewId("[]"), 0);
}

TEST(SwayTree, ReadsMembersByTheirTypeAndRefusesWhatIsNotJson) {
    const std::optional<Json> value =
        parseJson(R"( {"a": [1, "two", true, null, {}], "b": {}, "n": -2.5e1, "t": true, "s": "x\n\"\\\/\u0041\u00e9"} )");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(arrayItems((*value)["a"]).size(), 5u);
    EXPECT_EQ(numberOr(*value, "n", 0), -25.0);
    EXPECT_TRUE(isTrue(*value, "t"));
    EXPECT_EQ(textOr(*value, "s", ""), "x\n\"\\/A\xc3\xa9") << "escapes undone, \\u as UTF-8";
    // A member of another type, or none, gives the fallback; so does asking a non-object.
    EXPECT_EQ(numberOr(*value, "s", 7), 7);
    EXPECT_EQ(numberOr(*value, "c", 7), 7);
    EXPECT_EQ(textOr(*value, "n", "?"), "?");
    EXPECT_FALSE(isTrue(*value, "n"));
    EXPECT_EQ(numberOr((*value)["a"], "n", 7), 7);
    EXPECT_TRUE(arrayItems((*value)["b"]).empty()) << "an object has no array items";

    for (const char* broken : {"", "{", "[1,]", "{\"a\" 1}", "\"open", "[1] 2", "tru", "{1: 2}",
                               "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["}) {
        EXPECT_FALSE(parseJson(broken).has_value()) << broken;
    }
    const std::string deep = std::string(1000, '[') + std::string(1000, ']');
    EXPECT_FALSE(parseJson(deep).has_value()) << "nesting past any tree sway writes";
    // A tree of nested windows far deeper than the stack could walk.
    std::string deepTree;
    for (int level = 0; level < 100000; ++level) deepTree += "{\"nodes\": [";
    deepTree += "{\"pid\": 42}";
    for (int level = 0; level < 100000; ++level) deepTree += "]}";
    EXPECT_FALSE(findViewOfProcess(deepTree, 42).has_value()) << "a tree too deep to walk";
    EXPECT_FALSE(findViewOfProcess("not json", 42).has_value());
}
}  // namespace
