/* The application's C part. */
int log_line(int level) {
    return level + 1;
}
