// Reads JSON as sway's IPC writes it, and finds a process's window in the tree.
#include "sway_tree.h"

#include <cstdlib>
#include <cstring>

namespace {
// A recursive-descent reader over one text; `at` moves past what is read.
class JsonReader {
public:
    explicit JsonReader(const std::string& text) : text_(text) {}

    std::optional<JsonValue> document() {
        std::optional<JsonValue> value = readValue();
        skipSpace();
        if (!value || at_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    // Deeper than any tree sway writes; keeps a hostile reply off the stack.
    static constexpr int kDeepest = 256;

    void skipSpace() {
        while (at_ < text_.size() && std::strchr(" \t\r\n", text_[at_]) != nullptr) ++at_;
    }
    bool take(char c) {
        skipSpace();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool takeWord(const char* word) {
        const std::size_t length = std::strlen(word);
        if (text_.compare(at_, length, word) != 0) return false;
        at_ += length;
        return true;
    }

    std::optional<JsonValue> readValue() {
        skipSpace();
        if (at_ >= text_.size() || depth_ > kDeepest) return std::nullopt;
        JsonValue value;
        const char c = text_[at_];
        if (c == '{') return readObject();
        if (c == '[') return readArray();
        if (c == '"') {
            value.kind = JsonValue::Kind::kString;
            if (!readString(value.text)) return std::nullopt;
            return value;
        }
        if (takeWord("true") || takeWord("false")) {
            value.kind = JsonValue::Kind::kBool;
            value.boolean = c == 't';
            return value;
        }
        if (takeWord("null")) return value;
        const char* start = text_.c_str() + at_;
        char* end = nullptr;
        value.number = std::strtod(start, &end);
        if (end == start) return std::nullopt;
        value.kind = JsonValue::Kind::kNumber;
        at_ += static_cast<std::size_t>(end - start);
        return value;
    }

    std::optional<JsonValue> readObject() {
        JsonValue object;
        object.kind = JsonValue::Kind::kObject;
        ++at_;
        ++depth_;
        if (!take('}')) {
            do {
                std::string name;
                skipSpace();
                if (!readString(name) || !take(':')) return std::nullopt;
                std::optional<JsonValue> value = readValue();
                if (!value) return std::nullopt;
                object.members.emplace_back(std::move(name), std::move(*value));
            } while (take(','));
            if (!take('}')) return std::nullopt;
        }
        --depth_;
        return object;
    }

    std::optional<JsonValue> readArray() {
        JsonValue array;
        array.kind = JsonValue::Kind::kArray;
        ++at_;
        ++depth_;
        if (!take(']')) {
            do {
                std::optional<JsonValue> value = readValue();
                if (!value) return std::nullopt;
                array.items.push_back(std::move(*value));
            } while (take(','));
            if (!take(']')) return std::nullopt;
        }
        --depth_;
        return array;
    }

    // A string at `at_`, its escapes undone; \u escapes become UTF-8 (the
    // halves of a surrogate pair each on its own: names here are ASCII).
    bool readString(std::string& out) {
        if (at_ >= text_.size() || text_[at_] != '"') return false;
        ++at_;
        while (at_ < text_.size() && text_[at_] != '"') {
            char c = text_[at_++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return false;
            c = text_[at_++];
            switch (c) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                if (at_ + 4 > text_.size()) return false;
                const unsigned long code = std::strtoul(text_.substr(at_, 4).c_str(), nullptr, 16);
                at_ += 4;
                appendUtf8(out, code);
                break;
            }
            default: out += c; break;  // \" \\ \/
            }
        }
        if (at_ >= text_.size()) return false;
        ++at_;
        return true;
    }

    static void appendUtf8(std::string& out, unsigned long code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    const std::string& text_;
    std::size_t at_ = 0;
    int depth_ = 0;
};

const char* const kChildLists[] = {"nodes", "floating_nodes"};

// The first node, depth first, for which `wanted` holds.
template <typename Wanted>
const JsonValue* findNode(const JsonValue& node, const Wanted& wanted) {
    if (node.kind != JsonValue::Kind::kObject) return nullptr;
    if (wanted(node)) return &node;
    for (const char* list : kChildLists) {
        const JsonValue* children = node.member(list);
        if (children == nullptr) continue;
        for (const JsonValue& child : children->items) {
            if (const JsonValue* found = findNode(child, wanted)) return found;
        }
    }
    return nullptr;
}

bool isTrue(const JsonValue* value) { return value != nullptr && value->kind == JsonValue::Kind::kBool && value->boolean; }
}  // namespace

const JsonValue* JsonValue::member(const std::string& name) const {
    for (const auto& [key, value] : members) {
        if (key == name) return &value;
    }
    return nullptr;
}

double JsonValue::numberOr(const std::string& name, double fallback) const {
    const JsonValue* value = member(name);
    return value != nullptr && value->kind == Kind::kNumber ? value->number : fallback;
}

std::optional<JsonValue> parseJson(const std::string& text) { return JsonReader(text).document(); }

std::optional<SwayView> findViewOfProcess(const std::string& treeJson, pid_t pid) {
    const std::optional<JsonValue> tree = parseJson(treeJson);
    if (!tree) return std::nullopt;
    const JsonValue* node = findNode(*tree, [pid](const JsonValue& n) { return n.numberOr("pid", -1) == pid; });
    if (node == nullptr) return std::nullopt;
    const JsonValue* rect = node->member("rect");
    const JsonValue* content = node->member("window_rect");
    if (rect == nullptr || content == nullptr) return std::nullopt;
    // window_rect lies within the container's rect, decorations outside it.
    SwayView view;
    view.id = static_cast<long>(node->numberOr("id", 0));
    view.x = static_cast<int>(rect->numberOr("x", 0) + content->numberOr("x", 0));
    view.y = static_cast<int>(rect->numberOr("y", 0) + content->numberOr("y", 0));
    view.width = static_cast<int>(content->numberOr("width", 0));
    view.height = static_cast<int>(content->numberOr("height", 0));
    view.visible = isTrue(node->member("visible"));
    return view;
}

long focusedViewId(const std::string& treeJson) {
    const std::optional<JsonValue> tree = parseJson(treeJson);
    if (!tree) return 0;
    const JsonValue* node = findNode(*tree, [](const JsonValue& n) { return isTrue(n.member("focused")); });
    return node != nullptr ? static_cast<long>(node->numberOr("id", 0)) : 0;
}
