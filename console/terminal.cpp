// terminal.cpp - the console's terminal: finding it, taking it for an
// interactive program (raw keyboard, alternate or normal screen), giving it
// back on every way out, sending frames, and reading keys.
//
// The terminal is the controlling terminal (/dev/tty), or standard input
// when that is a terminal; standard output is never drawn on, so that
// `prog > file` still shows the screen.  Without a terminal (cron, CI) the
// model works as ever, frames go nowhere and kbd_read answers Esc.
//
// Signals.  While a session is open, every signal whose default action ends
// the process and that can be caught (SIGTERM, SIGHUP, SIGINT, SIGQUIT,
// SIGUSR1, SIGPIPE, SIGALRM, the real-time signals ..., see ENDING_SIGNALS;
// and as far as possible the crashes SIGSEGV, SIGBUS, SIGFPE, SIGILL and
// SIGABRT) gives the terminal back from the handler, with write and
// tcsetattr only, and then ends the program by the signal's default action
// (one that was ignored when the session opened, as under nohup, stays
// ignored).  SIGTSTP gives the terminal back and stops; SIGCONT and SIGWINCH
// only raise a flag and wake kbd_read through a pipe, which takes the
// terminal again and redraws.  SIGTSTP waits while a frame is sent.  With ISIG off
// the keyboard raises none of them: Ctrl-C, Ctrl-Z and Ctrl-\ are keys.
//
// When the terminal goes away (read gives 0 or EIO, write gives EIO) the
// program ends at once with status 1.

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console.h"
#include "console_state.h"
#include "keys.h"
#include "render.h"

namespace daycount::console {

namespace {

// How long a lone Esc waits for the rest of a sequence before it counts as Esc.
constexpr int ESC_TIMEOUT_MS = 80;

// The terminal session: the program-wide state of this file.
struct TerminalSession {
    bool probed;  // looked for a terminal yet
    int fd;       // the terminal device, or -1
    bool open;    // con_open in force: raw keyboard, handlers installed
    ConMode mode;
    termios saved;  // the terminal's modes before con_open, put back exactly
    termios raw;
    bool gone;          // the terminal went away
    ShownScreen shown;  // what the terminal shows of the model
    int columns, rows;  // its size
    std::string out;    // the append buffer: one write per flush
    KeyStream input;    // bytes read and not yet taken as keys
    int wake[2];        // self-pipe: signal handlers wake the key wait
    bool atexit_registered;
    bool exiting;   // in the exit hook: the program is ending anyway
    Glyphs glyphs;  // UTF-8 in a UTF-8 locale, else the line-drawing set
};

TerminalSession session = {false,       -1, false, ConMode::IN_PLACE, {},    {},    false,       {}, SCREEN_COLUMNS,
                           SCREEN_ROWS, {}, {},    {-1, -1},          false, false, Glyphs::UTF8};

// What the signal handlers may touch: written before a handler can run.
volatile sig_atomic_t terminal_taken = 0;    // restore_from_signal has work to do
volatile sig_atomic_t resize_pending = 0;    // SIGWINCH seen
volatile sig_atomic_t continue_pending = 0;  // SIGCONT seen: take the terminal again
int signal_fd = -1;
termios signal_saved;
char restore_bytes[32];
std::size_t restore_length = 0;

// The signals whose default action ends the process, crashes apart; the
// real-time signals SIGRTMIN..SIGRTMAX (numbers known only at run time) too.
constexpr int ENDING_SIGNALS[] = {
    SIGTERM,   SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
    SIGVTALRM, SIGPROF, SIGXFSZ, SIGXCPU, SIGSYS,  SIGTRAP, SIGIO,   SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct SavedAction {
    int signal;
    struct sigaction action;
};
SavedAction previous_actions[NSIG];  // at most one for each signal
std::size_t previous_count = 0;
alignas(16) char signal_stack[64 * 1024];  // so a stack overflow can still put the terminal back

// ------------------------------------------------------------ low level

// Give the terminal back from any context, signal handlers included: only
// write, tcsetattr and sigaction.  SIGTTOU is ignored meanwhile, so that a
// program in the background is not stopped halfway.
void restore_from_signal() {
    if (!terminal_taken) return;
    terminal_taken = 0;
    const int saved_errno = errno;
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTTOU, &ignore, &old);
    std::size_t done = 0;
    while (done < restore_length) {
        const ssize_t n = write(signal_fd, restore_bytes + done, restore_length - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    tcsetattr(signal_fd, TCSAFLUSH, &signal_saved);
    sigaction(SIGTTOU, &old, nullptr);
    errno = saved_errno;
}

void wake_up() {
    if (session.wake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = write(session.wake[1], &byte, 1);
    }
}

void set_action(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(sig, &action, nullptr);
}

// A signal that ends or stops the program: the terminal back, then the
// signal's default action, at once.  Only a stop comes back here (on
// SIGCONT, or at once when the kernel discards the stop of an orphaned
// process group); the handler is then put back and the terminal is taken
// again by the key wait.
void on_leaving_signal(int sig) {
    const int saved_errno = errno;
    const bool was_taken = terminal_taken;
    restore_from_signal();
    set_action(sig, SIG_DFL, 0);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, sig);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(sig);
    set_action(sig, on_leaving_signal, SA_RESTART);
    if (was_taken) {
        continue_pending = 1;
        wake_up();
    }
    errno = saved_errno;
}

void on_continue_signal(int) {
    const int saved_errno = errno;
    continue_pending = 1;
    wake_up();
    errno = saved_errno;
}

void on_resize_signal(int) {
    const int saved_errno = errno;
    resize_pending = 1;
    wake_up();
    errno = saved_errno;
}

void remember_and_set(int sig, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigfillset(&action.sa_mask);  // one handler at a time
    action.sa_flags = flags;
    previous_actions[previous_count].signal = sig;
    sigaction(sig, &action, &previous_actions[previous_count].action);
    ++previous_count;
}

void install_handlers() {
    stack_t stack{};
    stack.ss_sp = signal_stack;
    stack.ss_size = sizeof signal_stack;
    sigaltstack(&stack, nullptr);
    previous_count = 0;
    auto unless_ignored = [](int sig) {
        // A signal ignored from the start (nohup, a shell's background job) stays ignored.
        struct sigaction current {};
        if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
        remember_and_set(sig, on_leaving_signal, 0);
    };
    for (int sig : ENDING_SIGNALS) unless_ignored(sig);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) unless_ignored(sig);
    for (int sig : CRASH_SIGNALS) remember_and_set(sig, on_leaving_signal, SA_ONSTACK | SA_RESETHAND);
    remember_and_set(SIGTSTP, on_leaving_signal, SA_RESTART);
    remember_and_set(SIGCONT, on_continue_signal, SA_RESTART);
    remember_and_set(SIGWINCH, on_resize_signal, SA_RESTART);
}

void remove_handlers() {
    for (std::size_t i = 0; i < previous_count; ++i)
        sigaction(previous_actions[i].signal, &previous_actions[i].action, nullptr);
    previous_count = 0;
}

void read_size() {
    winsize size{};
    if (ioctl(session.fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        session.columns = size.ws_col;
        session.rows = size.ws_row;
    } else {
        session.columns = SCREEN_COLUMNS;
        session.rows = SCREEN_ROWS;
    }
}

// How the user's locale (LC_ALL, LC_CTYPE, LANG) has text encoded, as the
// terminal is expected to show it: UTF-8 or not.  The program's own locale
// stays "C".
Glyphs locale_glyphs() {
    const locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) {
        // A locale that is not installed here: its name still tells what
        // the user's terminal speaks (en_US.UTF-8).
        const char* name = nullptr;
        for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            name = std::getenv(variable);
            if (name != nullptr && *name != '\0') break;
        }
        const bool utf8 =
            name != nullptr && (strcasestr(name, "UTF-8") != nullptr || strcasestr(name, "UTF8") != nullptr);
        return utf8 ? Glyphs::UTF8 : Glyphs::LINE_DRAWING;
    }
    const char* codeset = nl_langinfo_l(CODESET, user);
    const bool utf8 = codeset != nullptr && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
    freelocale(user);
    return utf8 ? Glyphs::UTF8 : Glyphs::LINE_DRAWING;
}

// Find the terminal, once.
bool probe() {
    if (!session.probed) {
        session.probed = true;
        session.glyphs = locale_glyphs();
        session.fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (session.fd >= 0 && session.fd <= STDERR_FILENO) {
            // A closed standard stream's number: the terminal must not
            // become standard output (or input, or error) by the back door.
            const int above = fcntl(session.fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
            close(session.fd);
            session.fd = above;
        }
        if (session.fd < 0 && isatty(STDIN_FILENO)) session.fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
        if (session.fd >= 0 && !isatty(session.fd)) {
            close(session.fd);
            session.fd = -1;
        }
        if (session.fd >= 0) {
            read_size();
            shown_forget(session.shown);
            if (!session.atexit_registered) {
                session.atexit_registered = true;
                std::atexit([] {
                    session.exiting = true;
                    // An exception cannot leave an exit hook: short of
                    // memory, the terminal is given back without the last frame.
                    try {
                        if (session.open) {
                            con_close();
                        } else {
                            con_flush();
                        }
                    } catch (...) {
                        con_abandon();
                    }
                });
            }
        }
    }
    return session.fd >= 0 && !session.gone;
}

// The terminal went away: nothing is left to give back or to draw on.
void terminal_gone() {
    session.gone = true;
    // Try the restore anyway: it fails at once on a terminal that is really
    // gone, and gives the terminal back should it be there after all.
    restore_from_signal();
    if (!session.exiting) std::exit(EXIT_FAILURE);
}

// Send the append buffer in one write (more only if the terminal takes part of it).
void send_out() {
    std::size_t done = 0;
    while (done < session.out.size()) {
        const ssize_t n = write(session.fd, session.out.data() + done, session.out.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd wait = {session.fd, POLLOUT, 0};
            poll(&wait, 1, 100);
        } else {
            session.out.clear();
            if (session.open) terminal_gone();
            session.gone = true;  // without a session the program goes on without a screen
            return;
        }
    }
    session.out.clear();
}

void prepare_restore_bytes() {
    std::string bytes = "\x1b[0m\x1b[?25h";
    // A signal may land inside a frame, with the line-drawing set selected.
    if (session.glyphs == Glyphs::LINE_DRAWING) bytes += "\x1b(B";
    if (session.mode == ConMode::ALTERNATE) bytes += "\x1b[?1049l";
    restore_length = bytes.size();
    std::memcpy(restore_bytes, bytes.data(), restore_length);
    signal_fd = session.fd;
    signal_saved = session.saved;
}

// Raw keyboard and our screen: at con_open and again after every SIGCONT.  From
// the background the tcsetattr stops the program (SIGTTOU) until it is
// brought to the foreground, as job control means it to.
void take_terminal() {
    while (tcsetattr(session.fd, TCSADRAIN, &session.raw) != 0 && errno == EINTR) {}
    if (session.mode == ConMode::ALTERNATE) session.out += "\x1b[?1049h";
    terminal_taken = 1;
    shown_forget(session.shown);
}

// SIGTSTP held back while it lives: a stop then comes between frames, never
// between the terminal's screen being taken and the bytes meant for it.
struct StopsHeld {
    sigset_t before;
    StopsHeld() {
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, SIGTSTP);
        sigprocmask(SIG_BLOCK, &stop, &before);
    }
    ~StopsHeld() { sigprocmask(SIG_SETMASK, &before, nullptr); }
    StopsHeld(const StopsHeld&) = delete;
    StopsHeld& operator=(const StopsHeld&) = delete;
};

// Act on what the signal handlers noted.
void service_signals() {
    if (!session.open) return;
    if (continue_pending) {
        continue_pending = 0;
        // Whatever stopped the program (SIGTSTP gave the terminal back;
        // SIGSTOP could not, and the shell has since reset the modes and
        // perhaps left the alternate screen), the terminal is taken afresh
        // and redrawn from the model.
        take_terminal();
        read_size();
    }
    if (resize_pending) {
        resize_pending = 0;
        read_size();
        // Terminals reflow or crop on a resize; start from a clean screen where it is ours.
        if (session.mode == ConMode::ALTERNATE) session.out += "\x1b[0m\x1b[H\x1b[2J";
        shown_forget(session.shown);
    }
}

// End the session: the same bytes and modes as on a signal, with signals
// held back so that none cuts the restore short.
void give_back() {
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    if (!session.gone) restore_from_signal();
    terminal_taken = 0;
    remove_handlers();
    sigprocmask(SIG_SETMASK, &before, nullptr);
    session.open = false;
}

void drain_wake_pipe() {
    char bytes[64];
    while (read(session.wake[0], bytes, sizeof bytes) > 0) {}
}

}  // namespace

// ------------------------------------------------------------ console.cpp's hooks

bool terminal_is_stdout() {
    if (!probe() || !isatty(STDOUT_FILENO)) return false;
    // A terminal that is our controlling terminal answers TIOCGSID; any
    // other one refuses.  (/dev/tty itself has a device number of its own,
    // so comparing devices works only for the standard-input fallback.)
    pid_t session_id = 0;
    if (ioctl(STDOUT_FILENO, TIOCGSID, &session_id) == 0 && session_id == getsid(0)) return true;
    struct stat out {
    }, term{};
    if (fstat(STDOUT_FILENO, &out) != 0 || fstat(session.fd, &term) != 0) return false;
    return S_ISCHR(out.st_mode) && S_ISCHR(term.st_mode) && out.st_rdev == term.st_rdev;
}

void terminal_reset() {
    if (session.open) con_close();
    shown_forget(session.shown);
    session.input = KeyStream{};
}

bool terminal_read_key(KeyCode& key) {
    if (!probe()) return false;
    if (!session.open && !con_open(ConMode::IN_PLACE)) return false;
    bool timed_out = false;  // the Esc timeout has passed on what the stream holds
    for (;;) {
        const StreamResult result = key_stream_next(session.input, timed_out, key);
        if (result == StreamResult::KEY) return true;
        timed_out = false;
        con_flush();
        pollfd fds[2] = {{session.fd, POLLIN, 0}, {session.wake[0], POLLIN, 0}};
        const int ready = poll(fds, 2, result == StreamResult::PARTIAL ? ESC_TIMEOUT_MS : -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            terminal_gone();
            return false;
        }
        if (ready == 0) {
            timed_out = true;
            continue;
        }
        if (fds[1].revents & POLLIN) drain_wake_pipe();
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = read(session.fd, session.input.end(), session.input.room());
            if (n > 0) {
                session.input.added(static_cast<std::size_t>(n));
            } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
                terminal_gone();  // hung up: 0 or EIO
                return false;
            }
        } else if (fds[0].revents & POLLNVAL) {
            terminal_gone();
            return false;
        }
    }
}

// ------------------------------------------------------------ public

bool con_has_terminal() { return probe(); }

bool con_terminal_can_draw() {
    // Terminal types known to have no cursor addressing; an unset or empty
    // TERM says nothing about the terminal, so nothing is assumed.
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') return false;
    for (const char* blind : {"dumb", "unknown", "network", "dialup", "lpr", "printer"})
        if (std::strcmp(term, blind) == 0) return false;
    return true;
}

bool con_terminal_size(int& columns, int& rows) {
    if (!probe()) return false;
    read_size();
    columns = session.columns;
    rows = session.rows;
    return true;
}

bool con_open(ConMode mode) {
    if (session.open) return true;
    if (!probe()) return false;
    termios saved{};
    if (tcgetattr(session.fd, &saved) != 0) return false;
    if (session.wake[0] < 0 && pipe2(session.wake, O_CLOEXEC | O_NONBLOCK) != 0) return false;

    session.saved = saved;
    session.raw = saved;
    // Every key reaches the program as it is typed: no line editing or echo,
    // no signals from Ctrl-C / Ctrl-Z / Ctrl-\, no flow control on Ctrl-S /
    // Ctrl-Q, no literal-next on Ctrl-V, Enter as CR, all 8 bits.
    session.raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | INPCK);
    // Output exactly as sent (no LF to CR LF).
    session.raw.c_oflag &= ~OPOST;
    session.raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    session.raw.c_cflag &= ~(CSIZE | PARENB);
    session.raw.c_cflag |= CS8;
    // read() returns as soon as one byte is there; timeouts come from poll().
    session.raw.c_cc[VMIN] = 1;
    session.raw.c_cc[VTIME] = 0;

    session.mode = mode;
    session.open = true;
    session.input = KeyStream{};
    continue_pending = 0;
    resize_pending = 0;
    prepare_restore_bytes();
    const StopsHeld held;
    install_handlers();
    read_size();
    take_terminal();
    send_out();
    return true;
}

void con_close() {
    if (!session.open) return;
    con_flush();  // the last frame, with the cursor where the console's is
    give_back();
    // What was drawn stays as drawn: a later flush (at exit) sends only new changes.
}

void con_abandon() {
    if (!session.open) return;
    give_back();
    session.gone = true;  // nothing more is drawn, at exit either
}

void con_flush() {
    // A program under a test keyboard keeps its screen to itself as well.
    if (console.key_source != nullptr || !probe()) return;
    // A stop between taking the terminal and sending the frame would put
    // the terminal back on the user's screen with the frame still to come:
    // the stop waits until the frame is out.
    const StopsHeld held;
    service_signals();
    RenderTarget target;
    if (session.open) {
        target.columns = session.columns;
        target.rows = session.rows;
        // On the normal screen a larger terminal shows the user's text beyond our 80x25.
        target.may_erase_display =
            session.mode == ConMode::ALTERNATE || (session.columns <= SCREEN_COLUMNS && session.rows <= SCREEN_ROWS);
    } else {
        read_size();
        target.columns = session.columns;
        target.rows = session.rows;
        target.may_erase_display = true;  // a program without a session clears like `clear`
    }
    target.glyphs = session.glyphs;
    render_frame(console.screen, console.left + console.x - 1, console.top + console.y - 1, target, session.shown,
                 session.out);
    send_out();
}

}  // namespace daycount::console
