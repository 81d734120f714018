// The built-in network: the file that the build names (VEXOL_DEFAULT_NET in
// CMakeLists.txt), assembled into the program's read-only data.
#include "eval/nnue/network.h"

#ifdef VEXOL_DEFAULT_NET_PATH
// The symbols carry no underscore on either x86 ELF target; the section is
// left as it was, so that the code after it is assembled where it belongs.
asm(".pushsection .rodata\n"
    ".balign 64\n"
    ".globl vexol_default_net_begin\n"
    "vexol_default_net_begin:\n"
    ".incbin \"" VEXOL_DEFAULT_NET_PATH
    "\"\n"
    ".globl vexol_default_net_end\n"
    "vexol_default_net_end:\n"
    ".popsection\n");
extern "C" const std::uint8_t vexol_default_net_begin[];
extern "C" const std::uint8_t vexol_default_net_end[];

std::span<const std::uint8_t> nnue_default_bytes() {
    return {vexol_default_net_begin, static_cast<std::size_t>(vexol_default_net_end - vexol_default_net_begin)};
}

const char *nnue_default_name() { return VEXOL_DEFAULT_NET_NAME; }
#else
std::span<const std::uint8_t> nnue_default_bytes() { return {}; }

const char *nnue_default_name() { return ""; }
#endif
