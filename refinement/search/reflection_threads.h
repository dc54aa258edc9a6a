// Reflection loops shared out among threads where their work is large: the
// reflections are cut into blocks of a fixed size, the threads take the
// blocks in turn, and each reflection is computed by the same code on
// whichever thread takes it, writing only its own entries. The results are
// thus the same, bit for bit, on any number of threads. The number of
// threads follows the run's rule for the point loops (QUARVEL_THREADS, or
// the machine's cores).
#ifndef REFLECTION_THREADS_H
#define REFLECTION_THREADS_H

#include <functional>

namespace reflection_threads {

// A loop of less work than this many atom-operator terms (reflections x
// atoms x operators) stays on the calling thread: below it, starting the
// threads costs more than they save.
inline long Shared_Work_Terms = 20000;
inline constexpr int Block_Reflections = 32;

// body(i) for every i of first..last, each exactly once; on threads when
// work (the loop's atom-operator terms) reaches Shared_Work_Terms. The
// calling thread alone runs the loop from last down to first otherwise.
void For_Each_Reflection(int first, int last, long work, const std::function<void(int)>& body);

}  // namespace reflection_threads

#endif
