/* The C half of the shared checksum; crc.s holds the other. */
int crc_step(int value) {
    return value * 31 + 7;
}
