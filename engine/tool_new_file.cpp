// Exclusive creation of the engine's temporary files, so that a file or link
// planted under a predictable temporary name is never followed or
// overwritten.
#include "engine/tool_new_file.h"

#include <cstdlib>

#include "engine/messages.h"
#include "engine/pipeline_workdir.h"
#include "platform/platform.h"

FILE* open_new_file(const dstring* name) {
    const char* text = dstring_text(const_cast<dstring*>(name));
    char* reached = workdir_reach(text);
    int taken = 0;
    FILE* stream = plat_create_stream(reached != nullptr ? reached : text, &taken);
    std::free(reached);
    if (stream != nullptr || taken) return stream;
    msg_error(MSG_CANNOT_WRITE, text);
}
