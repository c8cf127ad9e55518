// Scaling through a template and a factor set up by a static constructor.
#include "config.h"
#include "ring.h"

namespace {

template <class T>
T times(T value, T factor) {
    return value * factor;
}

struct factor {
    factor() : value(times(SCALE_FACTOR, 1)) {}
    int value;
};

factor boot_factor;

}  // namespace

extern "C" int scale_sample(int sample) {
    return times(sample, boot_factor.value);
}
