/* A tool that knows nothing of the toolchain, as a wrapper script or a
 * program built without the toolchain's start-up would be: it takes the
 * names it is given as they are, to the C library's fopen.
 *
 *   plain_tool -f <command file>
 *
 * It reads the command file, splits it into words at blanks, tabs and line
 * ends (no quotes), and then treats every word that is no option as a file
 * to read, except the name its -o word gives ("-o name" or "-oname"): that
 * one it writes, one line for each file read, naming it. A name it cannot
 * open ends it with status 1 and a message naming it, before anything is
 * written. A directory counts as read when it exists.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#define MAX_WORDS 256
#define MAX_TEXT 65536

static char text[MAX_TEXT];
static char* words[MAX_WORDS];
static int word_count;

static int fail(const char* what, const char* name) {
    fprintf(stderr, "plain_tool: %s: %s\n", what, name);
    return 1;
}

/* Splits the text in place. */
static int split(char* at) {
    while (*at != '\0') {
        while (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r') *at++ = '\0';
        if (*at == '\0') break;
        if (word_count == MAX_WORDS) return -1;
        words[word_count++] = at;
        while (*at != '\0' && *at != ' ' && *at != '\t' && *at != '\n' && *at != '\r') ++at;
    }
    return 0;
}

static int can_read(const char* name) {
    struct stat status;
    FILE* stream = fopen(name, "r");
    if (stream != NULL) {
        fclose(stream);
        return 1;
    }
    return stat(name, &status) == 0 && (status.st_mode & S_IFMT) == S_IFDIR;
}

int main(int argc, char** argv) {
    FILE* stream;
    size_t length;
    const char* output = NULL;
    int output_word = -1;
    int i;

    if (argc != 3 || strcmp(argv[1], "-f") != 0) {
        fprintf(stderr, "plain_tool: usage: plain_tool -f <command file>\n");
        return 1;
    }
    stream = fopen(argv[2], "r");
    if (stream == NULL) return fail("cannot open the command file", argv[2]);
    length = fread(text, 1, MAX_TEXT - 1, stream);
    fclose(stream);
    text[length] = '\0';
    if (split(text) != 0) return fail("too many words in", argv[2]);

    for (i = 0; i < word_count; ++i) {
        if (strncmp(words[i], "-o", 2) != 0) continue;
        if (words[i][2] != '\0') {
            output = words[i] + 2;
        } else if (i + 1 < word_count) {
            output = words[i + 1];
            output_word = i + 1;
        }
    }
    for (i = 0; i < word_count; ++i) {
        if (words[i][0] == '-' || i == output_word) continue;
        if (!can_read(words[i])) return fail("cannot open", words[i]);
    }
    if (output == NULL) return 0;
    stream = fopen(output, "w");
    if (stream == NULL) return fail("cannot write", output);
    for (i = 0; i < word_count; ++i) {
        if (words[i][0] != '-' && i != output_word) fprintf(stream, "%s\n", words[i]);
    }
    return fclose(stream) == 0 ? 0 : fail("cannot write", output);
}
