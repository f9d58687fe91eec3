// The sanitizer's allocation settings for every fuzz target. With the default 256 MB quarantine
// each freed block is parked until the quarantine is full, so the blocks of later runs land on
// pages never touched before, which costs more than most of the code under test; 8 MB still holds
// every block freed within a run. Recording 30 frames for each of the thousands of allocations of
// a run is a fifth of the time (6 frames still show where a block came from, and a finding is
// replayed with the full stack anyway), and filling each new block with a pattern is another
// twentieth (reading what was never written is what the sanitizers check). ASAN_OPTIONS given at
// run time still decide.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=8:malloc_context_size=6:max_malloc_fill_size=0";
}
