// The boot loader: its image carries its own tag.
extern "C" int crc_step(int value);
extern "C" int crc_fold(int value);
extern "C" const char image_tag[] = "velk-image:boot-loader";

template <typename T>
T checked(T value) {
    return static_cast<T>(crc_fold(crc_step(static_cast<int>(value))));
}

int main() {
    return checked(image_tag[0]) + checked(3L) > 0 ? 0 : 1;
}
