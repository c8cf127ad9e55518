// The program entry: the version for the banner, the M16C target
// description, then the engine.
#include "engine/engine.h"
#include "engine/main_flow.h"
#include "startup/startup.h"
#include "target/m16c.h"

int main(int argc, char** argv) {
    banner_set_version(VELK_VERSION, VELK_REVISION);
    m16c_register();
    return engine_main(argc, argv);
}
