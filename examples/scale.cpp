// The C++ part of the demonstration program: a class template, instantiated
// for int, behind a function with C linkage that main.c calls. No standard
// library, no exceptions, no run-time type information: the code stands on
// its own, as it would on the target.

namespace {

template <typename T>
class scaler {
   public:
    constexpr explicit scaler(T factor) : factor_(factor) {}
    constexpr T apply(T value) const { return value * factor_; }

   private:
    T factor_;
};

}  // namespace

extern "C" int scale(int value, int factor) {
    return scaler<int>(factor).apply(value);
}
