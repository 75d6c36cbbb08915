// The system conjunction and its key table.
//
// Invariant: the table is sorted by key and holds every system function of the language; a key
// whose function is not built yet holds nonce_monad or nonce_dyad in the valences it has, so the
// table is also the one list of what is missing. Keys overlap by design: 0!:64 is 1!:0.
#include "system/conjunction.h"

#include <iterator>

#include "core/debug.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/functions.h"
#include "core/lineio.h"
#include "core/make.h"
#include "core/names.h"
#include "core/primitives.h"
#include "session/settings.h"
#include "system/files.h"
#include "system/host.h"
#include "system/params.h"
#include "system/reps.h"
#include "system/scripts.h"
#include "system/space.h"
#include "system/time.h"
#include "system/workspace.h"
#include "verbs/matrix.h"

namespace {

constexpr uint8_t INF = INFINITE_RANK;

constexpr uint32_t key(uint32_t m, uint32_t n) { return 64 * m + n; }

Array* exit_verb(Array*, Array*) { exit_program(); }

uint8_t self_id(const Array* self) { return body_of(self)->id; }

// Order: by key.
//  key           kind      monad                  dyad         mr   lr   rr   level 7 only
constexpr SystemKeyRow SYSTEM_KEYS[] = {
    {key(0, 0),    T_VERB,   host_command_output,   nullptr,     1,   0,   0,   false},
    {key(0, 1),    T_VERB,   host_command,          nullptr,     1,   0,   0,   false},
    {key(0, 2),    T_VERB,   run_script,            run_script_logged, 0, 0, 0, false},
    {key(0, 3),    T_VERB,   run_script_silent,     run_script_silent_logged, 0, 0, 0, false},
    {key(0, 4),    T_VERB,   run_text,              run_text_logged, 1, 0, 1, true},
    {key(0, 5),    T_VERB,   run_text_silent,       run_text_silent_logged, 1, 0, 1, true},
    {key(0, 55),   T_VERB,   exit_verb,             nullptr,     INF, 0,   0,   false},
    {key(1, 0),    T_VERB,   list_directory,        nullptr,     INF, 0,   0,   false},
    {key(1, 1),    T_VERB,   read_file,             nullptr,     0,   0,   0,   false},
    {key(1, 2),    T_VERB,   nullptr,               write_file,  0,   INF, 0,   false},
    {key(1, 3),    T_VERB,   nullptr,               append_file, 0,   INF, 0,   false},
    {key(1, 4),    T_VERB,   file_size,             nullptr,     0,   0,   0,   false},
    {key(1, 11),   T_VERB,   indexed_read,          nullptr,     1,   0,   0,   false},
    {key(1, 12),   T_VERB,   nullptr,               indexed_write, 0, INF, 1,   false},
    {key(1, 55),   T_VERB,   erase_file,            nullptr,     0,   0,   0,   false},
    {key(2, 0),    T_VERB,   nullptr,               ws_name_classes, 0,   0,   0,   false},
    {key(2, 1),    T_VERB,   ws_list_names,         nullptr,     0,   0,   0,   false},
    {key(2, 2),    T_VERB,   ws_save_all,           ws_save_named, 0,   0,   0,   false},
    {key(2, 3),    T_VERB,   ws_reserved,           ws_reserved_dyad, 0,   0,   0,   false},
    {key(2, 4),    T_VERB,   ws_copy,               ws_copy_named, 0,   0,   0,   false},
    {key(2, 5),    T_VERB,   ws_copy_unset,         ws_copy_named_unset, 0,   0,   0,   false},
    {key(2, 55),   T_VERB,   nullptr,               ws_erase_names, 0,   0,   0,   false},
    {key(3, 0),    T_VERB,   type_code_of,          nullptr,     INF, 0,   0,   false},
    {key(3, 1),    T_VERB,   storage_image,         nullptr,     INF, 0,   0,   false},
    {key(3, 2),    T_VERB,   from_storage_image,    nullptr,     1,   0,   0,   false},
    {key(4, 0),    T_VERB,   name_class,            nullptr,     0,   0,   0,   false},
    {key(4, 1),    T_VERB,   name_list_all,         name_list_initials, INF, INF, INF, false},
    {key(4, 55),   T_VERB,   erase_unprotected,     nullptr,     0,   0,   0,   false},
    {key(4, 56),   T_VERB,   erase_protected,       nullptr,     0,   0,   0,   true},
    {key(5, 0),    T_ADVERB, entity_from_rep,       nullptr,     0,   0,   0,   false},
    {key(5, 1),    T_VERB,   named_atomic_rep,      nullptr,     0,   0,   0,   false},
    {key(5, 2),    T_VERB,   named_boxed_rep,       nullptr,     0,   0,   0,   false},
    {key(5, 3),    T_VERB,   named_transfer_form,   nullptr,     0,   0,   0,   false},
    {key(5, 4),    T_VERB,   named_tree_rep,        nullptr,     0,   0,   0,   false},
    {key(5, 5),    T_VERB,   named_linear_rep,      nullptr,     0,   0,   0,   false},
    {key(6, 0),    T_VERB,   time_stamp,            nullptr,     INF, 0,   0,   false},
    {key(6, 1),    T_VERB,   seconds_since_start,   nullptr,     INF, 0,   0,   false},
    {key(6, 2),    T_VERB,   time_sentence_once,    time_sentence, 1, 0,   1,   false},
    {key(6, 3),    T_VERB,   delay_seconds,         nullptr,     0,   0,   0,   false},
    {key(7, 0),    T_VERB,   space_in_use,          nullptr,     INF, 0,   0,   false},
    {key(7, 1),    T_VERB,   space_allocated_total, nullptr,     INF, 0,   0,   false},
    {key(7, 2),    T_VERB,   space_of_sentence,     nullptr,     1,   0,   0,   false},
    {key(8, 0),    T_VERB,   get_session_option,    nullptr,     INF, 0,   0,   false},
    {key(8, 1),    T_VERB,   set_session_option,    nullptr,     INF, 0,   0,   false},
    {key(8, 4),    T_VERB,   get_screen_colours,    nullptr,     INF, 0,   0,   false},
    {key(8, 5),    T_VERB,   set_screen_colours,    nullptr,     INF, 0,   0,   false},
    {key(8, 7),    T_VERB,   reset_session_screen,  nullptr,     INF, 0,   0,   false},
    {key(8, 9),    T_VERB,   edit_text_fullscreen,  nullptr,     INF, 0,   0,   false},
    {key(8, 16),   T_VERB,   nullptr,               nullptr,     INF, 0,   0,   true},
    {key(8, 17),   T_VERB,   nullptr,               nullptr,     INF, 0,   0,   true},
    {key(8, 19),   T_VERB,   nullptr,               nullptr,     INF, 0,   0,   true},
    {key(9, 0),    T_VERB,   get_random_seed,       nullptr,     INF, 0,   0,   false},
    {key(9, 1),    T_VERB,   set_random_seed,       nullptr,     INF, 0,   0,   false},
    {key(9, 2),    T_VERB,   get_display_forms,     nullptr,     INF, 0,   0,   false},
    {key(9, 3),    T_VERB,   set_display_forms,     nullptr,     INF, 0,   0,   false},
    {key(9, 4),    T_VERB,   get_prompt,            nullptr,     INF, 0,   0,   false},
    {key(9, 5),    T_VERB,   set_prompt,            nullptr,     INF, 0,   0,   false},
    {key(9, 6),    T_VERB,   get_box_chars,         nullptr,     INF, 0,   0,   false},
    {key(9, 7),    T_VERB,   set_box_chars,         nullptr,     INF, 0,   0,   false},
    {key(9, 8),    T_VERB,   get_error_messages,    nullptr,     INF, 0,   0,   false},
    {key(9, 9),    T_VERB,   set_error_messages,    nullptr,     INF, 0,   0,   false},
    {key(11, 0),   T_VERB,   nullptr,               nullptr,     INF, 0,   0,   true},
    {key(11, 1),   T_VERB,   nullptr,               nullptr,     INF, 0,   0,   true},
    {key(13, 0),   T_VERB,   debug_mode_set,        nullptr,     INF, 0,   0,   true},
    {key(13, 1),   T_VERB,   debug_show_stack,      nullptr,     INF, 0,   0,   true},
    {key(13, 2),   T_VERB,   debug_stops_query,     nullptr,     INF, 0,   0,   true},
    {key(13, 3),   T_VERB,   debug_stops_set,       nullptr,     INF, 0,   0,   true},
    {key(13, 4),   T_VERB,   debug_resume_line,     nullptr,     INF, 0,   0,   true},
    {key(13, 5),   T_VERB,   debug_skip_line,       nullptr,     INF, 0,   0,   true},
    {key(13, 6),   T_VERB,   debug_resume_value,    nullptr,     INF, 0,   0,   true},
    {key(13, 7),   T_VERB,   debug_leave,           nullptr,     INF, 0,   0,   true},
    {key(128, 0),  T_VERB,   qr_decompose,          nullptr,     2,   0,   0,   false},
    {key(128, 1),  T_VERB,   triangular_inverse,    nullptr,     2,   0,   0,   false},
};
static_assert(std::size(SYSTEM_KEYS) == 73);

constexpr bool keys_ascend() {
    for (size_t i = 1; i < std::size(SYSTEM_KEYS); ++i)
        if (SYSTEM_KEYS[i - 1].key >= SYSTEM_KEYS[i].key) return false;
    return true;
}
static_assert(keys_ascend());

}  // namespace

const SystemKeyRow* find_system_key(uint32_t k) {
    for (uint32_t i = 0; i < edition->own_system_key_count; ++i)
        if (edition->own_system_keys[i].key == k) return &edition->own_system_keys[i];
    size_t low = 0, high = std::size(SYSTEM_KEYS);
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (SYSTEM_KEYS[mid].key < k) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    if (low == std::size(SYSTEM_KEYS) || SYSTEM_KEYS[low].key != k) return nullptr;
    const SystemKeyRow* row = &SYSTEM_KEYS[low];
    return row->level_7_only && is_level_51a() ? nullptr : row;
}

void lookup_family_10(int32_t) { signal_error(ERR_NONCE); }

Array* system_conjunction(Array* m, Array* n, Array* self) {
    if (!m || !n || !self) return nullptr;
    const int32_t family = integer_scalar_value(m);
    if (error_number) return nullptr;
    const int32_t number = integer_scalar_value(n);
    if (error_number) return nullptr;
    const uint32_t k = uint32_t(family) * 64 + uint32_t(number);
    if (const SystemKeyRow* row = find_system_key(k)) {
        return make_function(self_id(self), row->kind, row->monad, row->dyad, m, n, nullptr, 0,
                             row->mr, row->lr, row->rr);
    }
    // Only the first error of a sentence counts, so family 10 reports its "nonce error".
    if (family == 10 && !is_level_51a()) lookup_family_10(number);
    return fail_with(ERR_DOMAIN);
}
