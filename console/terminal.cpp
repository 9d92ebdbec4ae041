// terminal.cpp - the terminal session (placeholder: no terminal yet).
#include "console.h"
#include "console_state.h"

bool terminal_is_stdout() { return false; }
bool terminal_read_key(KeyCode&) { return false; }
void terminal_reset() {}

bool con_has_terminal() { return false; }
bool con_terminal_size(int&, int&) { return false; }
bool con_open(ConMode) { return false; }
void con_close() {}
void con_flush() {}
