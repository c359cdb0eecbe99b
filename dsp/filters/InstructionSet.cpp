/*
 * Reports the best vector instruction set, up to the one requested, that the running processor
 * supports.
 */
#include "dsp/filters/InstructionSet.h"

InstructionSet availableInstructionSet (InstructionSet wanted) noexcept
{
   #if defined(__x86_64__) || defined(__i386__)
    if (wanted == InstructionSet::avx512 && __builtin_cpu_supports ("avx512f"))
        return InstructionSet::avx512;

    // AVX2 counts only together with FMA. A request for AVX-512 on a processor without avx512f
    // falls through to this check.
    if (wanted != InstructionSet::sse2 && __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
        return InstructionSet::avx2;
   #endif
    static_cast<void> (wanted);
    return InstructionSet::sse2;
}
