# vuscope_generate_entries(LIST file NO_COUNTERPART file OWN names... OUTPUT file)
# Writes a C++ file whose top-level assembly defines one exported entry per
# name of LIST, except the OWN ones (written in C++):
#  - a name of NO_COUNTERPART answers 0xBFFA0011;
#  - any other vuDavuv_X jumps to the driver's vuDavuv3710_X, looked up at call
#    time with every argument register kept, so an entry needs no prototype;
#    -52005 when the driver function is not loaded.
function(vuscope_generate_entries)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "LIST;NO_COUNTERPART;OUTPUT" "OWN")
  file(STRINGS ${arg_LIST} names)
  file(STRINGS ${arg_NO_COUNTERPART} without)
  set(code "")
  set(strings "")
  set(index 0)
  foreach(name IN LISTS names)
    if(name IN_LIST arg_OWN)
      continue()
    endif()
    string(APPEND code "    .globl ${name}\n    .type ${name}, @function\n    .p2align 4\n${name}:\n")
    if(name IN_LIST without)
      string(APPEND code "    movl $0xBFFA0011, %eax\n    ret\n")
    else()
      string(REGEX REPLACE "^vuDavuv_" "vuDavuv3710_" target ${name})
      string(APPEND code "    leaq .Lvuscope_target_${index}(%rip), %r11\n    jmp .Lvuscope_forward\n")
      string(APPEND strings ".Lvuscope_target_${index}:\n    .asciz \"${target}\"\n")
    endif()
    string(APPEND code "    .size ${name}, .-${name}\n")
    math(EXPR index "${index} + 1")
  endforeach()
  file(CONFIGURE OUTPUT ${arg_OUTPUT} @ONLY CONTENT [==[
// Generated from the entry list of the generic scope library; do not edit.
asm(R"(
    .section .rodata.vuscope_targets,"a",@progbits
@strings@
    .text
    .p2align 4
.Lvuscope_forward:
    .cfi_startproc
    pushq %rbp
    .cfi_def_cfa_offset 16
    .cfi_offset %rbp, -16
    movq %rsp, %rbp
    .cfi_def_cfa_register %rbp
    subq $192, %rsp
    movq %rdi, 0(%rsp)
    movq %rsi, 8(%rsp)
    movq %rdx, 16(%rsp)
    movq %rcx, 24(%rsp)
    movq %r8, 32(%rsp)
    movq %r9, 40(%rsp)
    movq %rax, 48(%rsp)
    movaps %xmm0, 64(%rsp)
    movaps %xmm1, 80(%rsp)
    movaps %xmm2, 96(%rsp)
    movaps %xmm3, 112(%rsp)
    movaps %xmm4, 128(%rsp)
    movaps %xmm5, 144(%rsp)
    movaps %xmm6, 160(%rsp)
    movaps %xmm7, 176(%rsp)
    movq %r11, %rdi
    call vuscope_standin_forward_target
    movq %rax, %r11
    movq 0(%rsp), %rdi
    movq 8(%rsp), %rsi
    movq 16(%rsp), %rdx
    movq 24(%rsp), %rcx
    movq 32(%rsp), %r8
    movq 40(%rsp), %r9
    movq 48(%rsp), %rax
    movaps 64(%rsp), %xmm0
    movaps 80(%rsp), %xmm1
    movaps 96(%rsp), %xmm2
    movaps 112(%rsp), %xmm3
    movaps 128(%rsp), %xmm4
    movaps 144(%rsp), %xmm5
    movaps 160(%rsp), %xmm6
    movaps 176(%rsp), %xmm7
    leave
    .cfi_def_cfa %rsp, 8
    testq %r11, %r11
    jz .Lvuscope_missing
    jmp *%r11
.Lvuscope_missing:
    movl $-52005, %eax
    ret
    .cfi_endproc
@code@
)");
]==])
endfunction()
