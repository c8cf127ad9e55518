# Host (x86-64) assembly: the demonstration toolchain assembles with the
# host's assembler.
        .text
        .globl  tick_count
tick_count:
        leal    1(%rdi), %eax
        ret

        .section .note.GNU-stack,"",@progbits
