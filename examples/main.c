/* The demonstration program: C code that calls a function written in
 * assembly (add.s) and one written in C++ (scale.cpp). It uses no library:
 * on the target nothing but this code would be in the absolute file. */

int add(int a, int b);            /* add.s */
int scale(int value, int factor); /* scale.cpp, with C linkage */

/* Kept in memory, so that the computation stays in the program. */
volatile int result;

int main(void)
{
    result = scale(add(2, 3), 4);
    return result == 20 ? 0 : 1;
}
