"""bench/run's sections, each adding its rows to the table; BENCH_ONLY names
them: timers, startup, idle, spin, sound, input."""
