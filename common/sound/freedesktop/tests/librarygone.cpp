// A library the test's module needs, and which no search path leads to.
extern "C" int library_gone() { return 1; }
