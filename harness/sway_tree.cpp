// Reads sway's JSON replies with nlohmann-json, and finds a process's window in the tree.
#include "sway_tree.h"

namespace {
// Deeper than any tree sway writes; the tree walk below recurses once per
// level, so a hostile reply is refused before it reaches the stack.
constexpr int kDeepest = 256;

const char* const kChildLists[] = {"nodes", "floating_nodes"};

// The member `name` of an object, or null when there is none.
const Json* member(const Json& object, const char* name) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(name);
    return found != object.end() ? &*found : nullptr;
}

// The first node, depth first, for which `wanted` holds.
template <typename Wanted>
const Json* findNode(const Json& node, const Wanted& wanted) {
    if (!node.is_object()) return nullptr;
    if (wanted(node)) return &node;
    for (const char* list : kChildLists) {
        const Json* children = member(node, list);
        if (children == nullptr) continue;
        for (const Json& child : arrayItems(*children)) {
            if (const Json* found = findNode(child, wanted)) return found;
        }
    }
    return nullptr;
}
}  // namespace

std::optional<Json> parseJson(const std::string& text) {
    bool tooDeep = false;
    const auto noteDepth = [&tooDeep](int depth, Json::parse_event_t, Json&) {
        tooDeep = tooDeep || depth > kDeepest;
        return true;
    };
    Json value = Json::parse(text, noteDepth, /*allow_exceptions=*/false);
    if (value.is_discarded() || tooDeep) return std::nullopt;
    return value;
}

double numberOr(const Json& object, const char* name, double fallback) {
    const Json* value = member(object, name);
    return value != nullptr && value->is_number() ? value->get<double>() : fallback;
}

std::string textOr(const Json& object, const char* name, const std::string& fallback) {
    const Json* value = member(object, name);
    return value != nullptr && value->is_string() ? value->get<std::string>() : fallback;
}

bool isTrue(const Json& object, const char* name) {
    const Json* value = member(object, name);
    return value != nullptr && value->is_boolean() && value->get<bool>();
}

const Json::array_t& arrayItems(const Json& value) {
    static const Json::array_t kNone;
    return value.is_array() ? value.get_ref<const Json::array_t&>() : kNone;
}

std::optional<SwayView> findViewOfProcess(const std::string& treeJson, pid_t pid) {
    const std::optional<Json> tree = parseJson(treeJson);
    if (!tree) return std::nullopt;
    const Json* node = findNode(*tree, [pid](const Json& n) { return numberOr(n, "pid", -1) == pid; });
    if (node == nullptr) return std::nullopt;
    const Json* rect = member(*node, "rect");
    const Json* content = member(*node, "window_rect");
    if (rect == nullptr || content == nullptr) return std::nullopt;
    // window_rect lies within the container's rect, decorations outside it.
    SwayView view;
    view.id = static_cast<long>(numberOr(*node, "id", 0));
    view.x = static_cast<int>(numberOr(*rect, "x", 0) + numberOr(*content, "x", 0));
    view.y = static_cast<int>(numberOr(*rect, "y", 0) + numberOr(*content, "y", 0));
    view.width = static_cast<int>(numberOr(*content, "width", 0));
    view.height = static_cast<int>(numberOr(*content, "height", 0));
    view.visible = isTrue(*node, "visible");
    return view;
}

long focusedViewId(const std::string& treeJson) {
    const std::optional<Json> tree = parseJson(treeJson);
    if (!tree) return 0;
    const Json* node = findNode(*tree, [](const Json& n) { return isTrue(n, "focused"); });
    return node != nullptr ? static_cast<long>(numberOr(*node, "id", 0)) : 0;
}
