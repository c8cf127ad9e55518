# Host (x86-64) assembly: the demonstration toolchain assembles with the
# host's assembler. The assembly half of the shared checksum.
        .text
        .globl  crc_fold
crc_fold:
        movl    %edi, %eax
        xorl    $0x5a, %eax
        ret

        .section .note.GNU-stack,"",@progbits
