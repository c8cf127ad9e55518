# Host (x86-64) assembly: the demonstration toolchain assembles with the
# host's assembler.
        .text
        .globl  board_nop
board_nop:
        movl    %edi, %eax
        ret

        .section .note.GNU-stack,"",@progbits
