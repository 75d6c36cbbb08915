// The full-screen editor on a text of nearly 12000 characters, on the headless screen: each key
// is carried out and the text rows and status line are drawn again into text memory. The time is
// per key (the aim: well below a millisecond).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_support.h"

#include "session/editor.h"
#include "session/interface.h"
#include "session/screen.h"

namespace {

constexpr uint16_t LEFT = 0x4B00, DEL = 0x5300, BKSP = 0x0E08, DOWN = 0x5000, UP = 0x4800,
                   END = 0x4F00, PGDN = 0x5100;

alignas(16) char log_buffer[SESSION_LOG_BYTES];
alignas(16) char input_buffer[SESSION_INPUT_BYTES];
alignas(16) char small_buffer[SESSION_SMALL_BYTES];
alignas(16) char editor_buffer[SESSION_EDITOR_BYTES];

// Lines of 60 characters, 11990 characters in all; or one line of them.
void open_text(bool one_line) {
    start_interpreter();
    session_init_headless({{log_buffer, SESSION_LOG_BYTES},
                           {input_buffer, SESSION_INPUT_BYTES},
                           {small_buffer, SESSION_SMALL_BYTES},
                           {editor_buffer, SESSION_EDITOR_BYTES}},
                          25);
    const int32_t n = 11990;
    for (int32_t i = 0; i < n; ++i)
        editor_buffer[i] = !one_line && i % 61 == 60 ? '\n' : char('a' + i % 26);
    editor_open(editor_buffer, SESSION_EDITOR_BYTES, n);
}

// Runs the keys over and over, one key per iteration.
void run_keys(benchmark::State& state, const std::vector<uint16_t>& keys) {
    size_t i = 0;
    for (auto _ : state) {
        dispatch_editor_key(keys[i]);
        if (++i == keys.size()) i = 0;
    }
    benchmark::DoNotOptimize(editor_text_length());
    state.SetItemsProcessed(state.iterations());
    editor_active = editor_screen_shown = false;
}

// Typing and deleting in the middle of the text: the gap stays open.
void BM_EditorTypeInTheMiddle(benchmark::State& state) {
    open_text(false);
    for (int i = 0; i < 100; ++i) dispatch_editor_key(DOWN);
    run_keys(state, {'x', BKSP});
}
BENCHMARK(BM_EditorTypeInTheMiddle)->Unit(benchmark::kMicrosecond);

// Typing, a cursor movement (the gap closes) and a deletion (it opens again).
void BM_EditorTypeMoveDelete(benchmark::State& state) {
    open_text(false);
    dispatch_editor_key(PGDN);
    dispatch_editor_key(PGDN);
    run_keys(state, {'x', LEFT, DEL});
}
BENCHMARK(BM_EditorTypeMoveDelete)->Unit(benchmark::kMicrosecond);

// Moving down and up through the window.
void BM_EditorCursorDownUp(benchmark::State& state) {
    open_text(false);
    std::vector<uint16_t> keys(60, DOWN);
    keys.insert(keys.end(), 60, UP);
    run_keys(state, keys);
}
BENCHMARK(BM_EditorCursorDownUp)->Unit(benchmark::kMicrosecond);

// Typing at the end of one line of 11990 characters, shown shifted.
void BM_EditorTypeAtTheEndOfALongLine(benchmark::State& state) {
    open_text(true);
    dispatch_editor_key(END);
    run_keys(state, {'x', BKSP});
}
BENCHMARK(BM_EditorTypeAtTheEndOfALongLine)->Unit(benchmark::kMicrosecond);

}  // namespace
