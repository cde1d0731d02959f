// A shared object that is no sound module: it lacks the module's function.
extern "C" int not_a_sound_module() { return 0; }
