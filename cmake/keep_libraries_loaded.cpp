// Linked into the programs of the sanitizer build only (see q_sanitize).
//
// The GL driver and the window system's client libraries are loaded at run
// time and unloaded again when the window closes. Memory they keep for the
// whole run is then no longer reachable from their (gone) data, and
// LeakSanitizer would report it with stacks it can no longer name. Keeping
// every library loaded until the process ends lets LeakSanitizer see that
// memory as theirs: still reachable, or suppressed by library name in
// scripts/sanitize.supp. The game's own allocations are unaffected.
extern "C" int dlclose(void*) { return 0; }
