// The application: its image carries its own tag.
extern "C" int crc_step(int value);
extern "C" int crc_fold(int value);
extern "C" int log_line(int level);
extern "C" const char image_tag[] = "velk-image:application";

template <typename T>
struct sample {
    T value;
    T folded() const { return static_cast<T>(crc_fold(static_cast<int>(value))); }
};

int main() {
    // 'v' is 118 in ASCII, so crc_step gives 118 * 31 + 7 = 3665, which fits a short.
    sample<short> first = {static_cast<short>(crc_step(image_tag[0]))};
    // log_line(2) is 3, so status 0 needs folded() above -3.
    return first.folded() + log_line(2) > 0 ? 0 : 1;
}
