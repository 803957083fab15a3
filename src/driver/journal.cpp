// The journal game.txt: where it is kept, the lock, and every opening of the
// file.
#include "driver/journal.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/log.h"
#include "driver/words.h"

namespace tarvik {

namespace {

// The file the lock is held on, once start-up has opened it.
struct JournalIdentity {
    bool known;
    dev_t device;
    ino_t inode;
};

// Where place_journal put the journal, and what it tried.
struct Placement {
    JournalIdentity locked = {false, 0, 0};
    // Set when the working directory cannot take the journal and no state
    // directory could either: the directories tried, for the message before 919.
    bool nowhere = false;
    bool shared = false;  // another engine holds game.txt in the working directory
    // game.txt in the working directory is a symbolic link: writing through
    // it would overwrite whatever it points to.
    bool linked = false;
    bool slots_taken = false;  // every game-N.txt there is locked by another engine
    char working_directory[PATH_MAX] = "the working directory";
    char state_directory[PATH_MAX] = "";
};
Placement placement;

// What this engine has written to the journal since it last emptied it (less
// what take-backs cut off): its length and FNV-1a hash.
struct Written {
    bool known;
    std::uint64_t length;
    std::uint64_t hash;
};
constexpr std::uint64_t FNV_BASIS = 14695981039346656037ull;
constexpr std::uint64_t FNV_PRIME = 1099511628211ull;
Written written = {false, 0, FNV_BASIS};

std::uint64_t fnv(std::uint64_t hash, const char* bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; i++) hash = (hash ^ (unsigned char)bytes[i]) * FNV_PRIME;
    return hash;
}

// A state directory holds the journals of this many engines at once: a
// tester may run hundreds.
constexpr int STATE_JOURNALS = 4096;

// A descriptor of the journal opened with `flags`, or -1 when it cannot be
// opened or is not the journal. O_NONBLOCK keeps a FIFO from blocking the
// open; on a regular file it changes nothing. A symbolic link is not
// followed. Once the journal is known it is never created: a new file would
// not be the locked one.
int open_journal_fd(int flags, bool create) {
    if (create && !placement.locked.known) flags |= O_CREAT;
    const int fd = open(journal_path, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat st;
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!regular || (placement.locked.known && (st.st_dev != placement.locked.device ||
                                                st.st_ino != placement.locked.inode))) {
        close(fd);
        return -1;
    }
    return fd;
}

std::FILE* open_journal_stream(int flags, bool create, const char* mode, unsigned long open_line) {
    const int fd = open_journal_fd(flags, create);
    if (fd < 0) fatal_check(open_line);
    std::FILE* f = fdopen(fd, mode);
    if (f == nullptr) {
        close(fd);
        fatal_check(open_line);
    }
    return f;
}

// The journal's length and hash as they are on disk into `out` (known); false
// when it cannot be read.
bool hash_journal(Written& out) {
    const int fd = open_journal_fd(O_RDONLY, false);
    if (fd < 0) return false;
    out = {true, 0, FNV_BASIS};
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        out.length += std::uint64_t(n);
        out.hash = fnv(out.hash, buffer, std::size_t(n));
    }
    close(fd);
    return n == 0;
}

// A working directory without write permission (a GUI may start the engine
// in the folder of its binary) cannot take the journal; anything else that is
// wrong with game.txt there is reported by the emptying step.
bool working_directory_takes_journal() {
    if (access(JOURNAL_FILE, W_OK) == 0) return true;
    if (errno == ENOENT && access(".", W_OK) == 0) return true;
    return errno != EACCES && errno != EROFS && errno != EPERM;
}

// $XDG_STATE_HOME/tarvik, else ~/.local/state/tarvik, into `dir`; false
// when neither names an absolute place.
bool find_state_directory(char* dir, std::size_t size) {
    const char* state = std::getenv("XDG_STATE_HOME");
    int n;
    if (state != nullptr && state[0] == '/') {
        n = std::snprintf(dir, size, "%s/tarvik", state);
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            const passwd* user = getpwuid(getuid());
            home = user != nullptr ? user->pw_dir : nullptr;
        }
        if (home == nullptr || home[0] != '/') return false;
        n = std::snprintf(dir, size, "%s/.local/state/tarvik", home);
    }
    return n > 0 && std::size_t(n) < size;
}

// Creates `dir` and the folders above it that are missing, private to the user.
bool make_directories(char* dir) {
    for (char* p = dir + 1;; p++) {
        if (*p != '/' && *p != '\0') continue;
        const char c = *p;
        *p = '\0';
        const bool made = mkdir(dir, 0700) == 0 || errno == EEXIST;
        *p = c;
        if (!made) return false;
        if (c == '\0') break;
    }
    struct stat st;
    return stat(dir, &st) == 0 && S_ISDIR(st.st_mode);
}

// Takes the first journal game-N.txt of the state directory that no other
// engine holds locked, keeps its lock and makes it the journal. Where every
// one is held, placement.slots_taken says so.
bool take_state_journal() {
    char path[PATH_MAX];
    int held = 0;
    for (int n = 1; n <= STATE_JOURNALS; n++) {
        const int length =
            std::snprintf(path, sizeof path, "%s/game-%d.txt", placement.state_directory, n);
        if (length < 0 || std::size_t(length) >= sizeof path) return false;
        const int fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0) continue;
        struct stat st;
        const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        const bool locked = regular && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (!regular || locked) {
            held += locked;
            close(fd);
            continue;
        }
        // Held for the life of the process; where there are no locks, taken as is.
        placement.locked = {true, st.st_dev, st.st_ino};
        std::memcpy(journal_path, path, std::size_t(length) + 1);
        return true;
    }
    placement.slots_taken = held == STATE_JOURNALS;
    return false;
}

// A write to the journal failed with `error` (errno): the system's reason
// on a line of its own, then the site's fatal line.
[[noreturn]] void journal_write_failed(int error, unsigned long line) {
    log_printf("Error (%s cannot be written): %s\n", journal_path, std::strerror(error));
    fatal_check(line);
}

// The whole of `text` appended at the end of `fd`, or false.
bool write_fully(int fd, const char* text, std::size_t length) {
    std::size_t allowed = length;
    if (journal_write_limit >= 0 && std::size_t(journal_write_limit) < length) {
        allowed = std::size_t(journal_write_limit);
    }
    std::size_t done = 0;
    while (done < allowed) {
        const ssize_t n = write(fd, text + done, allowed - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    if (done < length) errno = ENOSPC;
    return done == length;
}

// Takes the lock on game.txt in the working directory, held for the life of
// the process (the descriptor stays open); false only when another engine
// holds it. A journal that is no regular file, or cannot be opened at all, is
// left to the emptying step, which reports it.
bool lock_working_journal() {
    const int fd =
        open(JOURNAL_FILE, O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return true;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return true;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        placement.locked = {true, st.st_dev, st.st_ino};
        return true;
    }
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    // Where there are no locks (some network file systems) go on without.
    if (!held) placement.locked = {true, st.st_dev, st.st_ino};
    return !held;
}

// Why game.txt in the working directory (%s) is not the journal.
const char* journal_place_format() {
    if (placement.linked) return "game.txt in %s is a symbolic link";
    return placement.shared ? "another engine uses game.txt in %s"
                            : "game.txt cannot be written in %s";
}

}  // namespace

char journal_path[PATH_MAX] = "game.txt";
long journal_write_limit = -1;

// An engine that may not write its working directory, or finds game.txt
// there in another engine's hands (GUIs start their analysers in the folder
// of the player), or a symbolic link there, keeps its journal in the state
// directory.
void place_journal() {
    struct stat st;
    placement.linked = lstat(JOURNAL_FILE, &st) == 0 && S_ISLNK(st.st_mode);
    const bool writable = !placement.linked && working_directory_takes_journal();
    if (writable && lock_working_journal()) return;
    placement.shared = writable;
    if (getcwd(placement.working_directory, sizeof placement.working_directory) == nullptr) {
        std::strcpy(placement.working_directory, "the working directory");
    }
    if (find_state_directory(placement.state_directory, sizeof placement.state_directory) &&
        make_directories(placement.state_directory) && take_state_journal()) {
        log_printf(journal_place_format(), placement.working_directory);
        log_printf(", the journal is %s\n", journal_path);
        return;
    }
    placement.nowhere = true;
}

// The line names both places, or that all the slots are taken.
void lock_journal() {
    if (!placement.nowhere) return;
    const char* state =
        placement.state_directory[0] != '\0' ? placement.state_directory : "a state directory";
    log_printf(journal_place_format(), placement.working_directory);
    log_printf(placement.slots_taken ? ", and all the journal slots in %s are taken\n"
                                     : ", nor a journal in %s\n",
               state);
    // Emptying the other engine's journal is no way out.
    if (placement.shared) fatal_check(917);
}

std::FILE* open_journal_for_reading(unsigned long open_line) {
    return open_journal_stream(O_RDONLY, false, "r", open_line);
}

// The line goes on a line of its own: a last line without its newline (cut
// off by hand or by a crash) gets one first. A line that cannot be written
// whole is taken back, so the file never ends in a fragment.
void journal_append(unsigned long open_line, unsigned long close_line, const char* format, ...) {
    char text[JOURNAL_LINE_SIZE + 1];  // room for a newline before the line
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(text + 1, sizeof text - 1, format, args) < 0) text[1] = '\0';
    va_end(args);
    std::size_t length = std::strlen(text + 1);
    const int fd = open_journal_fd(O_RDWR | O_APPEND, true);
    if (fd < 0) fatal_check(open_line);
    struct stat st;
    char last = '\n';
    if (fstat(fd, &st) != 0 || (st.st_size > 0 && pread(fd, &last, 1, st.st_size - 1) != 1)) {
        close(fd);
        fatal_check(close_line);
    }
    const char* line = text + 1;
    if (last != '\n') {
        text[0] = '\n';
        line = text;
        length++;
    }
    if (!write_fully(fd, line, length)) {
        const int error = errno;
        const int failed = ftruncate(fd, st.st_size);
        (void)failed;  // nothing more can be done: the fatal line says the write failed
        close(fd);
        journal_write_failed(error, close_line);
    }
    if (close(fd) != 0) journal_write_failed(errno, close_line);
    written.length += length;
    written.hash = fnv(written.hash, line, length);
}

bool journal_unchanged() {
    Written now;
    return written.known && hash_journal(now) && now.length == written.length &&
           now.hash == written.hash;
}

void empty_journal(unsigned long open_line, unsigned long close_line) {
    const int fd = open_journal_fd(O_WRONLY, true);
    if (fd < 0) fatal_check(open_line);
    if (ftruncate(fd, 0) != 0) {
        const int error = errno;
        close(fd);
        journal_write_failed(error, open_line);
    }
    if (close(fd) != 0) journal_write_failed(errno, close_line);
    written = {true, 0, FNV_BASIS};
}

void remove_journal_moves(int moves, unsigned long open_line, unsigned long truncate_line,
                          unsigned long close_line) {
    if (moves > MAX_TAKE_BACK) moves = MAX_TAKE_BACK;
    const bool as_written = journal_unchanged();
    std::FILE* f = open_journal_stream(O_RDWR, false, "r+", open_line);
    // The lines are read as the replay reads them, so that exactly its last
    // moves go; starts[0] is the offset of the latest move line.
    long starts[MAX_TAKE_BACK] = {};
    int found = 0;
    char line[JOURNAL_LINE_SIZE];
    char word[WORD_SIZE];
    while (true) {
        const long start = std::ftell(f);
        if (std::fgets(line, sizeof line, f) == nullptr) break;
        line[std::strcspn(line, "\n")] = '\0';
        if (first_word(line, word) == nullptr) continue;
        for (int i = MAX_TAKE_BACK - 1; i > 0; i--) starts[i] = starts[i - 1];
        starts[0] = start;
        found++;
    }
    const int removed = found < moves ? found : moves;
    if (removed > 0 && ftruncate(fileno(f), starts[removed - 1]) != 0) {
        const int error = errno;
        std::fclose(f);
        journal_write_failed(error, truncate_line);
    }
    if (std::fclose(f) != 0) journal_write_failed(errno, close_line);
    // What is left of the engine's own text is still its own.
    if (removed > 0) written.known = as_written && hash_journal(written);
}

}  // namespace tarvik
