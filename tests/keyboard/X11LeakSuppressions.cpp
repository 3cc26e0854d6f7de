// Leak checking under X11: the font configuration library keeps a cache it never frees, and the
// platform plug-in's accessibility bus connection leaves a buffer of the bus library at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
