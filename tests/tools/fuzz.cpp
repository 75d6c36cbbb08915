// Random tests of our own: sentences for the real program, and byte strings for the readers.
//
//   vell_fuzz sentences --programs DIR [--program vell] [--seed S] [--batches N | --seconds T]
//                       [--batch B] [--size K] [--timeout SEC] [--replay-dir DIR]
//   vell_fuzz readers [--seed S] [--rounds N | --seconds T]
//
// Sentences: every batch is a fresh run of the program on a pipe, fed K random sentences made
// from the primitive table of the program's level (nouns of every type, empty and of rank 0 to
// 4, trains, modifiers, definitions, assignments) and then a sentinel sentence whose display
// must appear. A batch fails when the sentinel is missing (a crash, an early end), when anything
// reaches the standard error (a sanitizer report, the space check's report of a leak) or when
// it runs past its timeout although the break key was sent (a long computation must answer it;
// the older level ends the program there). The sentences of batch B of seed S depend on S and B
// alone; a failing batch is written to the replay directory, cut down to the sentence that
// first fails, and the command that replays it is printed. Batches alternate between the full
// workspace and small ones, so that "ws full" is met inside every verb.
//
// What could loop, wait, or reach outside the run's temporary working directory is never made:
// no system functions but the pure ones (types, representations, space, parameters), no
// execute, no self-reference ($:), no definitions but from the generator's own texts, no
// m : 0, power only by small counts, no names of verbs inside verbs (so no recursion), and no
// text that could spell a system function or a verb's name (the characters "!", ".", ":", "$",
// "/", quotes and "v" never appear in a literal).
//
// Readers: in the process itself, word formation, numbers, the binary form (3!:1, 3!:2),
// transfer records and workspace files are given valid inputs cut, spliced and flipped; each
// must give a value or an error, never a crash (the sanitizer build checks every byte), and
// must leave nothing allocated behind; unchanged inputs must read back what was written.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/arena.h"
#include "core/arrays.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/lineio.h"
#include "core/make.h"
#include "core/names.h"
#include "core/numbers.h"
#include "core/parser.h"
#include "core/primitives.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "core/words.h"
#include "display/transfer.h"
#include "platform/stack.h"
#include "system/conjunction.h"
#include "system/reps.h"
#include "system/workspace.h"
#include "verbs/match.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr, "vell_fuzz: %s\n", why);
    std::exit(2);
}

// ---- The sentence generator ----

struct Word {
    std::string text;
    uint32_t kind;
};

// The primitives the generator may use, read from the primitive table of the level.
struct Vocabulary {
    std::vector<std::string> verbs, adverbs, conjunctions, system_verbs;
    // The everyday ones, picked more often so that more sentences get past their arguments.
    std::vector<std::string> common_verbs, common_adverbs, common_conjunctions;
};

void keep_common(const std::vector<std::string>& all, std::initializer_list<const char*> wanted,
                 std::vector<std::string>& out) {
    for (const char* w : wanted)
        for (const std::string& s : all)
            if (s == w) out.push_back(s);
    if (out.empty()) out = all;
}

// Written by the generator itself in safe forms only, or never: see the head of the file.
bool is_held_back(const std::string& s) {
    for (const char* no : {"!:", ":", "\".", "`:", "^:", "@.", "`", "$:"})
        if (s == no) return true;
    return false;
}

Vocabulary read_vocabulary() {
    Vocabulary v;
    for (int id = 1; id < 256; ++id) {
        const PrimitiveRow* row = primitive_row(uint8_t(id));
        if (!row) continue;
        char spelled[2];
        const int n = id_to_spelling(uint8_t(id), spelled);
        if (n == 0) continue;
        const std::string s(spelled, size_t(n));
        if (s[0] >= '0' && s[0] <= '9' && n == 1) continue;   // the trains' internal ids
        if (is_held_back(s)) continue;
        switch (row->kind) {
        case T_VERB:
            if (row->monad == &nonce_monad && row->dyad == &nonce_dyad) continue;
            v.verbs.push_back(s);
            break;
        case T_ADVERB:
            if (row->monad == &nonce_monad) continue;
            v.adverbs.push_back(s);
            break;
        case T_CONJUNCTION:
            if (row->dyad == &nonce_dyad) continue;
            v.conjunctions.push_back(s);
            break;
        default:
            break;
        }
    }
    // The pure system functions: types, the encoders of representations, names, time stamps,
    // space, parameters, the matrix helpers. Nothing that reads, writes, waits, runs text or
    // builds an entity from data.
    const struct { int m, n; } pure[] = {{3, 0}, {3, 1}, {4, 0}, {4, 1}, {4, 55}, {5, 1},
                                         {5, 2}, {5, 3}, {5, 4}, {5, 5}, {6, 0}, {6, 1},
                                         {7, 0}, {7, 1}, {9, 0}, {9, 1}, {9, 2}, {9, 3},
                                         {9, 4}, {9, 6}, {9, 8}, {128, 0}, {128, 1}};
    keep_common(v.verbs, {"+", "-", "*", "%", "^", "|", "<", ">", "<.", ">.", "=", "~:", "#", "$",
                          ",", ";", "{", "{.", "}.", "|.", "|:", "/:", "\\:", "i.", "e.", "-:",
                          "~.", "[", "]", "!", "?", "#:", "#.", ",:", "+:", "*:", "-.", "<:",
                          ">:", "o.", "j.", "%:"},
                v.common_verbs);
    keep_common(v.adverbs, {"/", "\\", "\\.", "~", "/."}, v.common_adverbs);
    keep_common(v.conjunctions, {"&", "@", "@:", "&:", "&.", ";.", ".", "!."},
                v.common_conjunctions);
    for (const auto& k : pure) {
        const SystemKeyRow* row = find_system_key(uint32_t(64 * k.m + k.n));
        if (!row || row->kind != T_VERB) continue;
        v.system_verbs.push_back("(" + std::to_string(k.m) + "!:" + std::to_string(k.n) + ")");
    }
    return v;
}

class Generator {
public:
    Generator(const Vocabulary& v, uint64_t seed) : v_(v), rng_(seed) {}

    std::vector<std::string> batch(int size) {
        std::vector<std::string> lines;
        for (int i = 0; i < size; ++i) lines.push_back(sentence());
        return lines;
    }
    // A noun or a verb phrase alone (no names of verbs).
    std::string noun_phrase(int depth) { return noun(depth); }
    std::string verb_phrase(int depth) { return verb(depth, false); }

private:
    const Vocabulary& v_;
    std::mt19937_64 rng_;
    bool noun_named_[4] = {};
    bool verb_named_[4] = {};
    bool in_definition_ = false;
    int locals_ = 0;   // local names l0 ... assigned by the lines of a definition so far

    uint64_t below(uint64_t n) { return n ? rng_() % n : 0; }
    bool chance(int percent) { return int(below(100)) < percent; }
    template <class T>
    const T& pick(const std::vector<T>& list) { return list[below(list.size())]; }
    const std::string& a_verb() { return pick(chance(65) ? v_.common_verbs : v_.verbs); }
    const std::string& an_adverb() { return pick(chance(70) ? v_.common_adverbs : v_.adverbs); }
    const std::string& a_conjunction() {
        return pick(chance(70) ? v_.common_conjunctions : v_.conjunctions);
    }

    std::string number() {
        static const std::vector<std::string> small = {"0", "1", "2", "3", "_1", "4", "5", "_2"};
        static const std::vector<std::string> odd = {
            "10", "100", "_3", "0.5", "_0.25", "1.5", "1e_300", "1e300", "_", "__", "_.",
            "1j2", "0j1", "_1j_1", "2147483647", "_2147483648", "1e9", "65536", "255", "1000",
            "3.14159", "1e_15", "1ad90", "2ar1", "_0", "1e6", "7", "12", "0.1", "1r"};
        if (chance(75)) return pick(small);
        return pick(odd);
    }

    std::string numbers() {
        const int n = chance(40) ? 1 : 1 + int(below(5));
        std::string s;
        for (int i = 0; i < n; ++i) s += (i ? " " : "") + number();
        return s;
    }

    std::string literal() {
        static const char alphabet[] = "abcdefghijklmnopqrstuwz ABCDEFXYZ0123456789+-*%,;<>()#";
        if (chance(10)) return "''";
        const int n = chance(30) ? 1 : int(below(8));
        std::string s = "'";
        for (int i = 0; i < n; ++i) s += alphabet[below(sizeof alphabet - 1)];
        return s + "'";
    }

    std::string shape() {
        static const std::vector<std::string> shapes = {
            "''", "0", "1", "2", "3", "0 3", "2 0", "2 3", "3 2", "1 1", "2 2 2", "1 0 2",
            "2 1 2 1", "2 3 4", "4 1 3 2", "0 0 0 0", "5", "6"};
        return pick(shapes);
    }

    std::string noun_name() {
        std::vector<int> named;
        for (int k = 0; k < 4; ++k)
            if (noun_named_[k]) named.push_back(k);
        if (named.empty()) return "";
        return "n" + std::to_string(pick(named));
    }

    std::string noun(int depth) {
        const int r = int(below(100));
        if (in_definition_ && r < 25) {
            if (locals_ && chance(40)) return "l" + std::to_string(below(uint64_t(locals_)));
            return chance(70) ? "y." : "x.";
        }
        if (depth <= 0 || r < 40) {
            const int k = int(below(20));
            if (k < 11) return numbers();
            if (k < 13) return literal();
            if (k < 16) {
                const std::string n = noun_name();
                if (!n.empty()) return n;
            }
            if (k < 17) return "a:";
            return "(i. " + shape() + ")";
        }
        if (r < 52) return "(" + shape() + " $ " + noun(depth - 1) + ")";
        if (r < 57) return "(< " + noun(depth - 1) + ")";
        if (r < 61) return "(" + noun(depth - 1) + " ; " + noun(depth - 1) + ")";
        if (r < 64) return "(" + noun(depth - 1) + " , " + noun(depth - 1) + ")";
        if (r < 80) return "(" + verb(depth - 1) + " " + noun(depth - 1) + ")";
        return "(" + noun(depth - 1) + " " + verb(depth - 1) + " " + noun(depth - 1) + ")";
    }

    std::string verb_name() {
        if (in_definition_) return "";
        std::vector<int> named;
        for (int k = 0; k < 4; ++k)
            if (verb_named_[k]) named.push_back(k);
        if (named.empty()) return "";
        return "v" + std::to_string(pick(named));
    }

    std::string rank_noun() {
        static const std::vector<std::string> ranks = {"0", "1", "2", "_", "_1", "0 1", "1 0",
                                                       "_ 0", "2 1 0", "3"};
        return pick(ranks);
    }

    // verb names are left out while a verb is being built for a name: no verb then refers to
    // a name of a verb, so nothing can call itself.
    std::string verb(int depth, bool names = true) {
        const int r = int(below(100));
        if (depth <= 0 || r < 40) {
            if (names && chance(15)) {
                const std::string n = verb_name();
                if (!n.empty()) return n;
            }
            if (chance(4) && !v_.system_verbs.empty()) return pick(v_.system_verbs);
            return a_verb();
        }
        const int d = depth - 1;
        if (r < 55 && !v_.adverbs.empty()) return "(" + verb(d, names) + " " + an_adverb() + ")";
        if (r < 62 && !v_.adverbs.empty()) return "(" + noun(d) + " " + an_adverb() + ")";
        if (r < 72 && !v_.conjunctions.empty())
            return "(" + verb(d, names) + " " + a_conjunction() + " " + verb(d, names) + ")";
        if (r < 77) return "(" + verb(d, names) + " \" " + rank_noun() + ")";
        if (r < 80 && !v_.conjunctions.empty())
            return "(" + verb(d, names) + " " + a_conjunction() + " " + noun(d) + ")";
        if (r < 86) return "(" + verb(d, names) + " " + verb(d, names) + ")";
        if (r < 92)
            return "(" + verb(d, names) + " " + verb(d, names) + " " + verb(d, names) + ")";
        if (r < 94) return "([: " + verb(d, names) + " " + verb(d, names) + ")";
        if (r < 96) return "(" + noun(d) + " " + verb(d, names) + " " + verb(d, names) + ")";
        if (r < 98) {
            static const std::vector<std::string> counts = {"0", "1", "2", "3", "_1", "0 1 2"};
            return "(" + verb(d, names) + " ^: " + pick(counts) + ")";
        }
        return "((" + verb(d, names) + " ` " + verb(d, names) + ") @. " +
               (chance(50) ? "0" : "1") + ")";
    }

    // An explicit definition from a text the generator writes: nouns of x. and y., no names of
    // verbs, no control words.
    std::string definition() {
        in_definition_ = true;
        auto quoted = [](const std::string& line) {
            std::string q;
            for (char c : line) q += c == '\'' ? std::string("''") : std::string(1, c);
            return "'" + q + "'";
        };
        // One line, or a few boxed lines of which the first ones assign local names that the
        // later ones may use.
        auto body = [&] {
            if (chance(60)) return quoted(noun(2));
            const int lines = 2 + int(below(2));
            std::string s = "(";
            locals_ = 0;
            for (int i = 0; i < lines; ++i) {
                std::string line = noun(2);
                if (i + 1 < lines) line = "l" + std::to_string(i) + " =. " + line;
                s += (i ? ";" : "") + quoted(line);
                if (i + 1 < lines) ++locals_;
            }
            locals_ = 0;
            return s + ")";
        };
        const std::string monad = body();
        const std::string dyad = chance(50) ? body() : "''";
        in_definition_ = false;
        return "(" + monad + " : " + dyad + ")";
    }

    // Words in no particular order, for the parser's refusals.
    std::string soup() {
        const int n = 2 + int(below(8));
        std::string s;
        for (int i = 0; i < n; ++i) {
            std::string w;
            switch (below(9)) {
            case 0: w = a_verb(); break;
            case 1: w = an_adverb(); break;
            case 2: w = a_conjunction(); break;
            case 3: w = number(); break;
            case 4: w = literal(); break;
            case 5: w = chance(50) ? "(" : ")"; break;
            case 6: w = chance(50) ? "=:" : "=."; break;
            case 7: w = "n" + std::to_string(below(4)); break;
            default: w = "v" + std::to_string(below(4)); break;
            }
            s += (i ? " " : "") + w;
        }
        return s;
    }

    std::string sentence() {
        if (chance(6)) return soup();
        const int r = int(below(100));
        if (r < 10) {
            const int k = int(below(4));
            noun_named_[k] = true;
            return "n" + std::to_string(k) + " =: " + noun(3);
        }
        if (r < 12) {
            // A multiple assignment: the names boxed, the values its items.
            const int k = int(below(3));
            noun_named_[k] = noun_named_[k + 1] = true;
            return "('n" + std::to_string(k) + "';'n" + std::to_string(k + 1) + "') =: " + noun(3);
        }
        if (r < 17) {
            const int k = int(below(4));
            verb_named_[k] = true;
            return "v" + std::to_string(k) + " =: " + (chance(30) ? definition() : verb(2, false));
        }
        if (r < 20) return noun(3);
        if (r < 24) return verb(2);
        const int d = 1 + int(below(3));
        const std::string s = chance(50) ? verb(d) + " " + noun(d - 1)
                                         : noun(d - 1) + " " + verb(d) + " " + noun(d - 1);
        if (chance(15)) return "$ " + s;
        if (chance(10)) return "3!:0 " + s;
        return s;
    }
};

// ---- Running a batch ----

struct RunResult {
    bool sentinel = false;
    bool timed_out = false;
    int breaks = 0;   // Ctrl-\ sent to a batch that ran long
    int status = 0;
    std::string err;
    std::string tail;
};

constexpr int BREAK_AFTER = 6;   // seconds before a batch gets its first break
constexpr int BREAK_EVERY = 3;

RunResult run_program(const std::string& program, const std::string& input, const std::string& dir,
                      const std::string& sentinel, int timeout, uint64_t arena_limit) {
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) usage("pipe");
    const pid_t pid = fork();
    if (pid < 0) usage("fork");
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        if (chdir(dir.c_str()) != 0) _exit(127);
        setenv("VELL_SPACE_CHECK", "1", 1);
        if (arena_limit) setenv("VELL_ARENA_LIMIT", std::to_string(arena_limit).c_str(), 1);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        execv(program.c_str(), argv);
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    RunResult r;
    size_t written = 0;
    std::string seen;   // the last part of the output, where the sentinel is looked for
    // A batch that runs long is sent the break key (as Ctrl-\ would send it) every few seconds:
    // a long computation must answer it, and the batch then goes on to its sentinel.
    const auto started = Clock::now();
    const auto deadline = started + std::chrono::seconds(timeout);
    auto next_break = started + std::chrono::seconds(BREAK_AFTER);
    bool out_open = true, err_open = true;
    int to_child = in[1];
    while (out_open || err_open) {
        const auto now = Clock::now();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        if (left.count() <= 0) {
            r.timed_out = true;
            break;
        }
        if (now >= next_break && !r.sentinel) {
            kill(pid, SIGQUIT);
            ++r.breaks;
            next_break = now + std::chrono::seconds(BREAK_EVERY);
        }
        pollfd fds[3];
        int n = 0;
        if (out_open) fds[n++] = {out[0], POLLIN, 0};
        if (err_open) fds[n++] = {err[0], POLLIN, 0};
        if (to_child >= 0) fds[n++] = {to_child, POLLOUT, 0};
        if (poll(fds, nfds_t(n), int(std::min<int64_t>(left.count(), 1000))) < 0) continue;
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents) continue;
            if (fds[i].fd == to_child) {
                const ssize_t k = write(to_child, input.data() + written, input.size() - written);
                if (k > 0) written += size_t(k);
                if (k < 0 && errno != EAGAIN) written = input.size();
                if (written == input.size()) {
                    close(to_child);
                    to_child = -1;
                }
                continue;
            }
            char buf[65536];
            const ssize_t k = read(fds[i].fd, buf, sizeof buf);
            if (k <= 0) {
                (fds[i].fd == out[0] ? out_open : err_open) = false;
                continue;
            }
            if (fds[i].fd == out[0]) {
                seen.append(buf, size_t(k));
                if (seen.find(sentinel) != std::string::npos) r.sentinel = true;
                if (seen.size() > 8192) seen.erase(0, seen.size() - 4096);
            } else if (r.err.size() < 65536) {
                r.err.append(buf, size_t(k));
            }
        }
    }
    if (to_child >= 0) close(to_child);
    if (r.timed_out) kill(pid, SIGKILL);
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.tail = seen.size() > 600 ? seen.substr(seen.size() - 600) : seen;
    return r;
}

// The older level without its session ends the program at the break key (as the PC did without
// the session manager): a batch broken off there ends cleanly, without its sentinel.
bool break_ends_the_program = false;

bool failed(const RunResult& r) {
    if (r.timed_out || !r.err.empty() || r.status) return true;
    return !r.sentinel && !(break_ends_the_program && r.breaks > 0);
}

std::string describe(const RunResult& r) {
    if (r.timed_out)
        return "no end within the timeout, though the break was sent " + std::to_string(r.breaks) +
               " times";
    if (!r.err.empty()) return "standard error:\n" + r.err.substr(0, 4000);
    if (!r.sentinel)
        return "the sentinel did not appear (exit status " + std::to_string(r.status) + ")";
    return "exit status " + std::to_string(r.status);
}

struct SentenceOptions {
    std::string program;
    uint64_t seed = 1;
    int64_t batches = 10;
    int64_t only_batch = -1;
    double seconds = 0;
    int size = 100;
    int timeout = 60;
    std::string replay_dir = ".";
    bool print = false;   // writes the batches' sentences instead of running them
};

// The workspace of a batch: most get the whole of it, some a few megabytes, where "ws full"
// comes in the middle of verbs.
uint64_t arena_limit_of(int64_t batch) {
    switch (batch % 4) {
    case 1: return uint64_t(24) << 20;
    case 3: return uint64_t(6) << 20;
    default: return 0;
    }
}

std::string input_of(const std::vector<std::string>& lines, size_t count,
                     const std::string& sentinel) {
    std::string s;
    for (size_t i = 0; i < count && i < lines.size(); ++i) s += lines[i] + "\n";
    return s + "'" + sentinel + "'\n";
}

int run_sentences(const SentenceOptions& o) {
    const Vocabulary vocabulary = read_vocabulary();
    char pattern[] = "/tmp/vell-fuzz-XXXXXX";
    const char* tmp = std::getenv("TMPDIR");
    std::string dir_pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vell-fuzz-XXXXXX";
    std::vector<char> dir(dir_pattern.begin(), dir_pattern.end());
    dir.push_back(0);
    if (!mkdtemp(dir.data())) usage(pattern);
    const std::string work = dir.data();
    std::printf("vell_fuzz sentences: seed %" PRIu64 ", %d sentences a batch, program %s\n", o.seed,
                o.size, o.program.c_str());
    std::fflush(stdout);
    const auto start = Clock::now();
    int64_t run = 0;
    int failures = 0;
    for (int64_t b = o.only_batch >= 0 ? o.only_batch : 0;; ++b) {
        if (o.only_batch >= 0 && b > o.only_batch) break;
        if (o.only_batch < 0 && o.seconds <= 0 && b >= o.batches) break;
        if (o.seconds > 0 &&
            std::chrono::duration<double>(Clock::now() - start).count() >= o.seconds)
            break;
        Generator g(vocabulary, o.seed * 1000003 + uint64_t(b));
        const std::vector<std::string> lines = g.batch(o.size);
        const std::string sentinel = "fuzz sentinel " + std::to_string(b);
        const uint64_t limit = arena_limit_of(b);
        if (o.print) {
            std::fputs(input_of(lines, lines.size(), sentinel).c_str(), stdout);
            continue;
        }
        RunResult r = run_program(o.program, input_of(lines, lines.size(), sentinel), work,
                                  sentinel, o.timeout, limit);
        ++run;
        if (!failed(r)) continue;
        ++failures;
        // The shortest prefix that still fails ends in the sentence that makes it fail.
        size_t low = 0, high = lines.size();   // prefix of high fails; of low passes (assumed)
        while (high - low > 1) {
            const size_t mid = (low + high) / 2;
            if (failed(run_program(o.program, input_of(lines, mid, sentinel), work, sentinel,
                                   o.timeout, limit)))
                high = mid;
            else
                low = mid;
        }
        const std::string name = o.replay_dir + "/fuzz-" + std::to_string(o.seed) + "-" +
                                 std::to_string(b) + ".vls";
        std::ofstream(name, std::ios::binary) << input_of(lines, high, sentinel);
        std::printf("FAILED: seed %" PRIu64 " batch %" PRId64 ": %s\n", o.seed, b,
                    describe(r).c_str());
        std::printf("  first failing sentence (%zu of the batch): %s\n", high,
                    high ? lines[high - 1].c_str() : "(the sentinel alone)");
        std::printf("  replay: %s%s < %s\n  or: vell_fuzz sentences --seed %" PRIu64
                    " --batch %" PRId64 " --programs DIR\n",
                    limit ? ("VELL_ARENA_LIMIT=" + std::to_string(limit) + " ").c_str() : "",
                    o.program.c_str(), name.c_str(), o.seed, b);
        std::fflush(stdout);
    }
    std::string command = "rm -rf '" + work + "'";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "vell_fuzz: cannot remove %s\n", work.c_str());
    std::printf("vell_fuzz sentences: seed %" PRIu64 ": %" PRId64
                " batches of %d, %d failed, %.1f s\n",
                o.seed, run, o.size, failures,
                std::chrono::duration<double>(Clock::now() - start).count());
    return failures ? 1 : 0;
}

// ---- The readers, in this process ----

// A case that computes for long (a value made with a large count) is broken as Ctrl-\ would
// break it, by a watchdog that counts a break once the case has run this long.
constexpr int64_t CASE_BREAK_MS = 2000;
std::atomic<int64_t> case_started{0};
std::atomic<bool> watching{true};

int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

void watch_cases() {
    while (watching.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const int64_t started = case_started.load(std::memory_order_relaxed);
        if (started && now_ms() - started > CASE_BREAK_MS) {
            break_count.store(1, std::memory_order_relaxed);
            case_started.store(now_ms(), std::memory_order_relaxed);
        }
    }
}

struct ReaderRun {
    std::mt19937_64 rng;
    Generator values;
    int64_t cases = 0;
    int64_t images = 0, records = 0, files = 0;
    int64_t leaks = 0;
    int64_t mismatches = 0;

    uint64_t below(uint64_t n) { return n ? rng() % n : 0; }

    // A valid input cut, spliced and flipped a few times (sometimes left as it was).
    std::string mutate(std::string s) {
        static const char often[] = "0123456789_ .:'`()<>~jear-+bx\n\0\377";
        const int edits = below(8) == 0 ? 0 : 1 + int(below(4));
        for (int e = 0; e < edits; ++e) {
            const size_t at = s.empty() ? 0 : below(s.size() + 1);
            switch (below(7)) {
            case 0: if (!s.empty() && at < s.size()) s[at] = char(rng()); break;
            case 1: s.insert(at, 1, often[below(sizeof often - 1)]); break;
            case 2: if (at < s.size()) s.erase(at, 1 + below(8)); break;
            case 3: s.resize(at); break;
            case 4: if (at < s.size()) s.insert(at, s.substr(at, 1 + below(16))); break;
            case 5: if (at < s.size()) s[at] = char(s[at] ^ (1 << below(8))); break;
            default:
                if (at < s.size() && s[at] >= '0' && s[at] <= '9') s[at] = char('0' + below(10));
                break;
            }
        }
        return s;
    }

    // The value of a random noun (or verb) sentence, or null.
    Array* value(bool verb) {
        const std::string text =
            verb ? values.verb_phrase(int(below(3))) : values.noun_phrase(int(below(4)));
        Array* line = make_literal_list(int64_t(text.size()), text.data());
        Array* z = parse_sentence(tokenize(line));
        error_number = 0;
        return z && (z->type & (T_NOUN | T_FUNCTION)) ? z : nullptr;
    }

    // Runs one case: nothing may stay allocated once its temporaries are freed, unless a name
    // was assigned (the transfer records and workspace files do that).
    template <class F>
    void check(F&& body) {
        const TempMark mark;
        const int64_t before = bytes_in_use;
        const uint32_t owners = owner_changes;
        case_started.store(now_ms(), std::memory_order_relaxed);
        body();
        case_started.store(0, std::memory_order_relaxed);
        break_count.store(0, std::memory_order_relaxed);
        error_number = 0;
        free_temps_to(mark.at);
        ++cases;
        if (owner_changes == owners && bytes_in_use != before) {
            ++leaks;
            std::printf("readers: %" PRId64 " bytes left after case %" PRId64 "\n",
                        bytes_in_use - before, cases);
        }
    }

    std::string text_of(const Array* a) {
        return a && a->type == T_LITERAL ? std::string(atoms<char>(a), size_t(a->atom_count)) : "";
    }
    Array* literal(const std::string& s) { return make_literal_list(int64_t(s.size()), s.data()); }

    void words() {
        check([&] {
            std::string t = values.batch(1)[0];
            (void)tokenize(literal(mutate(t)));
        });
    }

    void numbers() {
        static const std::vector<std::string> seeds = {
            "1", "_1", "1.5", "1e10", "1e_10", "_", "__", "_.", "1j2", "1ad90", "1ar0.5", "16b1f",
            "2b101", "1x", "1.2.3", "1e", "j", "_1j_2.5e3", "1 2 3", "0.5 _0.25 1e300", "3r4",
            "1p1", "1x2", "123456789012345678901234567890", "0.000000000000000000001"};
        check([&] {
            const std::string t = mutate(seeds[below(seeds.size())]);
            (void)number_word(int64_t(t.size()), t.data());
        });
    }

    void binary_form() {
        check([&] {
            Array* v = value(false);
            if (!v || !(v->type & T_NOUN)) return;
            Array* image = storage_image(v, nullptr);
            if (!image) return;
            const std::string bytes = text_of(image);
            ++images;
            // Unchanged, the form reads back as what was written (but for the use count, the
            // header's second word).
            auto without_count = [](std::string b) {
                for (size_t i = 4; i < 8 && i < b.size(); ++i) b[i] = 0;
                return b;
            };
            if (Array* back = from_storage_image(image, nullptr)) {
                Array* again = storage_image(back, nullptr);
                if (again && without_count(text_of(again)) != without_count(bytes)) {
                    ++mismatches;
                    std::printf("readers: 3!:2 did not read back what 3!:1 wrote (case %" PRId64
                                ", type %u, rank %d)\n", cases, v->type, v->rank);
                }
            }
            error_number = 0;
            (void)from_storage_image(literal(mutate(bytes)), nullptr);
        });
    }

    void transfer() {
        check([&] {
            Array* v = value(below(3) == 0);
            if (!v) return;
            Array* record = transfer_encode_item(v);
            if (!record) return;
            const std::string text = text_of(record);
            ++records;
            if (!transfer_decode_unnamed(record) && error_number != ERR_WS_FULL) {
                ++mismatches;
                std::printf("readers: a transfer record did not read back (case %" PRId64
                            "): %.200s\n", cases, text.c_str());
            }
            error_number = 0;
            (void)transfer_decode_unnamed(literal(mutate(text)));
            error_number = 0;
            (void)transfer_decode_list(literal(mutate(text)));
        });
    }

    void workspace_file() {
        check([&] {
            // A few names with random values, saved, the file changed and read back.
            for (int k = 0; k < 3; ++k) {
                Array* v = value(below(4) == 0);
                if (!v) continue;
                const std::string name = "w" + std::to_string(k);
                Array* word = make_name_word(int64_t(name.size()), name.data());
                (void)assign_name(word, v, global_table);
                error_number = 0;
            }
            if (!save_workspace_file("fuzz.vws")) return;
            ++files;
            std::ifstream in("fuzz.vws", std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
            std::ofstream("changed.vws", std::ios::binary) << mutate(bytes);
            error_number = 0;
            (void)copy_workspace_file("changed.vws");
            error_number = 0;
            (void)copy_workspace_file("fuzz.vws");
        });
    }
};

uint64_t reader_seed = 1;
int64_t reader_rounds = 0;
double reader_seconds = 0;

int readers_main(int, char**) {
    arena_open(0);
    char program[] = "vell";
    char quiet[] = "/s";
    char* args[] = {program, quiet, nullptr};
    if (!initialise(2, args)) usage("the interpreter did not start");
    error_display_enabled = 0;
    const Vocabulary vocabulary = read_vocabulary();
    ReaderRun run{std::mt19937_64(reader_seed), Generator(vocabulary, reader_seed ^ 0x5eed)};
    // Room for what the cases build, and "ws full" where they build too much.
    arena_set_limit(arena_extent() + (uint64_t(64) << 20));
    std::thread watchdog(watch_cases);
    const auto start = Clock::now();
    for (int64_t round = 0;; ++round) {
        if (reader_rounds >= 0 && round >= reader_rounds) break;
        if (reader_seconds > 0 &&
            std::chrono::duration<double>(Clock::now() - start).count() >= reader_seconds)
            break;
        run.words();
        run.numbers();
        run.binary_form();
        run.transfer();
        if (round % 8 == 0) run.workspace_file();
    }
    watching.store(false);
    watchdog.join();
    std::printf("vell_fuzz readers: seed %" PRIu64 ": %" PRId64 " cases (%" PRId64
                " binary forms, %" PRId64 " transfer records, %" PRId64
                " workspace files), %" PRId64 " left bytes behind, %" PRId64 " did not read back, %.1f s\n",
                reader_seed, run.cases, run.images, run.records, run.files, run.leaks,
                run.mismatches,
                std::chrono::duration<double>(Clock::now() - start).count());
    return run.leaks || run.mismatches ? 1 : 0;
}

int run_readers(uint64_t seed, int64_t rounds, double seconds) {
    reader_seed = seed;
    reader_rounds = rounds;
    reader_seconds = seconds;
    // In a directory of its own, for the workspace files.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vell-fuzz-XXXXXX";
    std::vector<char> dir(pattern.begin(), pattern.end());
    dir.push_back(0);
    if (!mkdtemp(dir.data()) || chdir(dir.data()) != 0) usage("no temporary directory");
    std::printf("vell_fuzz readers: seed %" PRIu64 "\n", seed);
    std::fflush(stdout);
    char name[] = "vell_fuzz";
    char* argv[] = {name, nullptr};
    const int status = run_on_large_stack(readers_main, 1, argv);
    const std::string command = "rm -rf '" + std::string(dir.data()) + "'";
    if (chdir("/") != 0 || std::system(command.c_str()) != 0)
        std::fprintf(stderr, "vell_fuzz: cannot remove %s\n", dir.data());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) usage("usage: vell_fuzz sentences|readers [options]");
    const std::string mode = argv[1];
    SentenceOptions o;
    std::string programs = ".", program = "vell";
    int64_t rounds = 2000;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(("no value for " + a).c_str());
            return argv[++i];
        };
        if (a == "--programs") programs = value();
        else if (a == "--program") program = value();
        else if (a == "--seed") o.seed = std::strtoull(value().c_str(), nullptr, 10);
        else if (a == "--batches") o.batches = std::atoll(value().c_str());
        else if (a == "--batch") o.only_batch = std::atoll(value().c_str());
        else if (a == "--seconds") o.seconds = std::atof(value().c_str());
        else if (a == "--size") o.size = std::atoi(value().c_str());
        else if (a == "--timeout") o.timeout = std::atoi(value().c_str());
        else if (a == "--replay-dir") o.replay_dir = value();
        else if (a == "--rounds") rounds = std::atoll(value().c_str());
        else if (a == "--print") o.print = true;
        else usage(("unknown option " + a).c_str());
    }
    // Seed 0: a new one, from the clock and the process (printed, so that a run can be replayed).
    if (o.seed == 0)
        o.seed = (uint64_t(std::chrono::system_clock::now().time_since_epoch().count()) ^
                  (uint64_t(getpid()) << 20)) % 1000000000 + 1;
    // The vocabulary is the level's of the program run.
    edition = program == "vell16" ? &EDITION_VELL16 : &EDITION_VELL;
    break_ends_the_program = program == "vell16";
    if (mode == "sentences") {
        char path[4096];
        if (!realpath((programs + "/" + program).c_str(), path)) usage("no program to run");
        o.program = path;
        char replay[4096];
        if (realpath(o.replay_dir.c_str(), replay)) o.replay_dir = replay;
        return run_sentences(o);
    }
    if (mode == "readers") return run_readers(o.seed, o.seconds > 0 ? -1 : rounds, o.seconds);
    usage("the mode is sentences or readers");
}
