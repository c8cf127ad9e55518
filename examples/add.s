# int add(int a, int b): the sum of the two arguments.
#
# Host assembly for x86-64 (System V calling convention: the arguments
# arrive in edi and esi, the result leaves in eax), written for the
# demonstration toolchain, whose assembler is the host's.
        .text
        .globl  add
        .type   add, @function
add:
        leal    (%rdi,%rsi), %eax
        ret
        .size   add, .-add

# No executable stack is needed.
        .section .note.GNU-stack,"",@progbits
