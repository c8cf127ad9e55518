// The jobserver client: which jobserver MAKEFLAGS names, and the tokens this
// build holds from it.
#include "engine/jobserver.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/names.h"
#include "platform/platform.h"

namespace {

// The next word of MAKEFLAGS from *at, with its escapes taken off; false at
// the end.
bool next_word(const char** at, std::string* word) {
    const char* c = *at;
    while (is_blank(*c)) ++c;
    if (*c == '\0') return false;
    word->clear();
    for (; *c != '\0' && !is_blank(*c); ++c) {
        if (*c == '\\' && c[1] != '\0') ++c;
        word->push_back(*c);
    }
    *at = c;
    return true;
}

// A descriptor number: decimal digits only, within an int.
bool parse_fd(const std::string& text, int* fd) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    *fd = std::atoi(text.c_str());
    return true;
}

bool parse_value(const std::string& value, jobserver_auth* auth) {
    constexpr std::string_view fifo_prefix = "fifo:";
    if (value.compare(0, fifo_prefix.size(), fifo_prefix) == 0) {
        auth->kind = PLAT_JOBSERVER_FIFO;
        auth->name = value.substr(fifo_prefix.size());
        return !auth->name.empty();
    }
    std::size_t comma = value.find(',');
    if (comma != std::string::npos) {
        auth->kind = PLAT_JOBSERVER_PIPE;
        auth->name.clear();
        return parse_fd(value.substr(0, comma), &auth->read_fd) &&
               parse_fd(value.substr(comma + 1), &auth->write_fd);
    }
    auth->kind = PLAT_JOBSERVER_SEMAPHORE;
    auth->name = value;
    return !value.empty();
}

}  // namespace

bool jobserver_parse(const char* makeflags, jobserver_auth* auth) {
    if (makeflags == nullptr) return false;
    constexpr std::string_view options[] = {"--jobserver-auth=", "--jobserver-fds="};
    std::string word, value;
    bool named = false;
    const char* at = makeflags;
    while (next_word(&at, &word) && word != "--") {
        for (std::string_view option : options) {
            if (word.compare(0, option.size(), option) == 0) {
                value = word.substr(option.size());
                named = true;
            }
        }
    }
    return named && parse_value(value, auth);
}

void jobserver_connect() {
    if (eng.jobserver.server != nullptr) return;
    jobserver_auth auth;
    if (!jobserver_parse(plat_getenv("MAKEFLAGS"), &auth)) return;
    plat_jobserver_place place = {auth.kind, auth.read_fd, auth.write_fd, auth.name.c_str()};
    eng.jobserver.server = plat_jobserver_open(&place);
}

int jobserver_acquire(int wait) {
    if (eng.jobserver.server == nullptr) return 1;
    unsigned char token = 0;
    int taken = plat_jobserver_take(eng.jobserver.server, wait, &token);
    if (taken == 1) {
        eng.jobserver.held.push_back(token);
        return 1;
    }
    if (taken < 0) {
        // make has gone, and with it every token and everyone to share the
        // machine with: the build goes on alone.
        eng.jobserver.held.clear();
        jobserver_disconnect();
        return 1;
    }
    return 0;
}

void jobserver_release() {
    if (eng.jobserver.server == nullptr || eng.jobserver.held.empty()) return;
    // A token that cannot be written is lost to make whatever we do; the
    // pipe has failed then, and the next take says so.
    plat_jobserver_give(eng.jobserver.server, eng.jobserver.held.back());
    eng.jobserver.held.pop_back();
}

void jobserver_disconnect() {
    if (eng.jobserver.server == nullptr) return;
    while (!eng.jobserver.held.empty()) jobserver_release();
    plat_jobserver_close(eng.jobserver.server);
    eng.jobserver.server = nullptr;
}

int jobserver_tokens_held() {
    return static_cast<int>(eng.jobserver.held.size());
}
