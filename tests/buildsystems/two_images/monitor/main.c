/* The monitor, in C alone: no C++ link for it. */
extern int crc_step(int value);
extern int crc_fold(int value);
const char image_tag[] = "velk-image:monitor";

int main(void) {
    return crc_fold(crc_step(image_tag[0])) > 0 ? 0 : 1;
}
