// A counter set up by a static constructor before main runs.
#include "drivers.h"
#include "filter.h"

namespace {

class counter {
   public:
    counter() : value_(timer_ticks(1)) {}
    int value() const { return smooth(value_, 4); }

   private:
    int value_;
};

counter boot_counter;

}  // namespace

extern "C" int counter_value() {
    return boot_counter.value();
}
