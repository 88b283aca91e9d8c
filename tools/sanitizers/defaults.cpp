// Linked into every program of a sanitizer build: leaks are checked, and only the system libraries'
// own (their caches live as long as the process) are let be.
extern "C" const char* __asan_default_options() { return "detect_leaks=1:fast_unwind_on_malloc=0"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libSDL2\nleak:libSDL2_ttf\nleak:libfreetype\nleak:libdbus\nleak:libX11\n"
         "leak:libasound\nleak:libpulse\nleak:libEGL\nleak:libGLX\nleak:libLLVM\nleak:libgallium\nleak:dri\n";
}
