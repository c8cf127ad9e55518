// Joining a name to a base directory, with normalisation of the name's
// "." and ".." components.
//
// The result is built in one buffer: the root prefix, then the tail, which
// holds slashes while it is built and ends with a slash (or is empty) before
// each component is taken; at the end the tail's slashes become the
// platform's separator. Nothing is ever longer than the base, one added slash
// and the name together, so the buffer never grows.
#include <cstdlib>
#include <cstring>

#include "support/path.h"
#include "support/path_internal.h"

namespace {

struct joined_path {
    char* text;
    std::size_t length;
    std::size_t tail_start;  // end of the root prefix
};

void append(joined_path* path, const char* text, std::size_t count) {
    std::memcpy(path->text + path->length, text, count);
    path->length += count;
}

bool component_is(const char* component, std::size_t length, const char* text) {
    return length == std::strlen(text) && std::memcmp(component, text, length) == 0;
}

// Start of the tail's last component: the text after the last slash that is
// followed by further text, or the whole tail when no slash is. The tail ends
// with a slash, which belongs to that component.
std::size_t last_component_start(const joined_path* path) {
    for (std::size_t i = path->length - 1; i > path->tail_start; --i) {
        if (path->text[i - 1] == '/') return i;
    }
    return path->tail_start;
}

// Takes the last component away for a "../" of the name; keeps the "../"
// when there is nothing it could take away.
void apply_parent(joined_path* path) {
    static const char parent[] = "../";
    for (;;) {
        if (path->length == path->tail_start) break;
        std::size_t start = last_component_start(path);
        const char* component = path->text + start;
        std::size_t length = path->length - start;
        bool is_root = start == path->tail_start && component_is(component, length, "/");
        if (is_root || component_is(component, length, parent)) break;
        path->length = start;
        // An empty or "." component is no step of its own: the parent step
        // goes on to the component before it.
        if (!component_is(component, length, "./") && !component_is(component, length, "/")) {
            return;
        }
    }
    append(path, parent, 3);
}

// Appends the components of the rest of the name, then its final name as it
// stands.
void append_rest(joined_path* path, const char* rest) {
    for (const char* slash; (slash = std::strchr(rest, '/')) != nullptr; rest = slash + 1) {
        std::size_t length = static_cast<std::size_t>(slash - rest) + 1;
        if (component_is(rest, length, "./")) continue;
        if (component_is(rest, length, "../")) {
            apply_parent(path);
        } else {
            append(path, rest, length);
        }
    }
    append(path, rest, std::strlen(rest));
}

}  // namespace

char* path_join(const char* base, const char* name) {
    std::size_t base_length = std::strlen(base);
    std::size_t name_length = std::strlen(name);
    char* name_copy = static_cast<char*>(std::malloc(name_length + 1));
    char* text = static_cast<char*>(std::malloc(base_length + name_length + 2));
    if (name_copy == nullptr || text == nullptr) {
        std::free(name_copy);
        std::free(text);
        return nullptr;
    }
    std::size_t name_root = 0;
    path_copy_split(name_copy, name, &name_root);
    const char* rest = name_copy + name_root;

    joined_path path = {text, 0, 0};
    if (name_root > 0) {
        append(&path, name_copy, name_root);
        path.tail_start = name_root;
    } else {
        path.length = path_copy_split(text, base, &path.tail_start);
        if (rest[0] == '/') path.length = path.tail_start;
    }
    if (path.length > path.tail_start && text[path.length - 1] != '/') append(&path, "/", 1);

    append_rest(&path, rest);
    text[path.length] = '\0';
    path_to_separator(text + path.tail_start);
    std::free(name_copy);
    return text;
}
