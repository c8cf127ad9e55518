// The program entry: the M16C target description, then the engine.
#include "engine/engine.h"
#include "target/m16c.h"

int main(int argc, char** argv) {
    m16c_register();
    return engine_main(argc, argv);
}
