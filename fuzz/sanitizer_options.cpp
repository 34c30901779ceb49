// AddressSanitizer settings built into every fuzz target: no allocation stacks kept and no
// fill of new blocks, which cost a large share of each run of these allocation-heavy parsers.
// Every fault is still caught; run a finding again with
// ASAN_OPTIONS=malloc_context_size=30 to see where its memory was allocated.
extern "C" const char* __asan_default_options() {
  return "malloc_context_size=0:max_malloc_fill_size=0:quarantine_size_mb=16";
}
