// The primitive tables of the two language levels, and the values made from their rows.
//
// Order: ascending id, one row per primitive; 0: to 9: share the row of 0:, whose routines read
// the digit from the body's id. A slot that holds nonce_monad or nonce_dyad is a primitive whose
// routine is not built yet: the table is the one list of what is missing. A null slot is a
// valence the primitive does not have.
#include "core/primitives.h"

#include <array>

#include "core/cells.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/explicit.h"
#include "core/functions.h"
#include "core/make.h"
#include "core/parser.h"
#include "core/startup.h"
#include "core/words.h"
#include "display/format.h"
#include "display/format_dyadic.h"
#include "edition16/level51.h"
#include "operators/affixes.h"
#include "operators/amend.h"
#include "operators/calculus.h"
#include "operators/compose.h"
#include "operators/cut.h"
#include "operators/dot.h"
#include "operators/fit.h"
#include "operators/fix.h"
#include "operators/insert.h"
#include "operators/power.h"
#include "operators/verblists.h"
#include "system/conjunction.h"
#include "verbs/arith.h"
#include "verbs/base.h"
#include "verbs/from.h"
#include "verbs/grade.h"
#include "verbs/indexof.h"
#include "verbs/match.h"
#include "verbs/matrix.h"
#include "verbs/misc.h"
#include "verbs/permute.h"
#include "verbs/polynomial.h"
#include "verbs/box.h"
#include "verbs/compare.h"
#include "verbs/elementary.h"
#include "verbs/factorial.h"
#include "verbs/reverse.h"
#include "verbs/shape.h"
#include "verbs/take.h"

Array* nonce_monad(Array*, Array*) { return fail_with(ERR_NONCE); }
Array* nonce_dyad(Array*, Array*, Array*) { return fail_with(ERR_NONCE); }

namespace {

constexpr uint8_t I = INFINITE_RANK;
constexpr MonadRoutine N1 = &nonce_monad;
constexpr DyadRoutine N2 = &nonce_dyad;

constexpr PrimitiveRow verb(uint8_t id, MonadRoutine monad, DyadRoutine dyad, uint8_t mr,
                            uint8_t lr, uint8_t rr, uint8_t inverse = 0) {
    return {id, T_VERB, monad, dyad, mr, lr, rr, inverse};
}
constexpr PrimitiveRow adverb(uint8_t id, MonadRoutine builder) {
    return {id, T_ADVERB, builder, nullptr, 0, 0, 0, 0};
}
constexpr PrimitiveRow conjunction(uint8_t id, DyadRoutine builder) {
    return {id, T_CONJUNCTION, nullptr, builder, 0, 0, 0, 0};
}
constexpr PrimitiveRow token(uint8_t id, uint32_t kind) {
    return {id, kind, nullptr, nullptr, 0, 0, 0, 0};
}

template <size_t N>
constexpr std::array<uint8_t, 256> make_index(const PrimitiveRow (&rows)[N]) {
    std::array<uint8_t, 256> index{};
    for (size_t r = 1; r < N; ++r) {
        index[rows[r].id] = uint8_t(r);
        if (rows[r].id == ID_CONSTANT_0)
            for (int d = 1; d <= 9; ++d) index[ID_CONSTANT_0 + d] = uint8_t(r);
    }
    return index;
}

template <size_t N>
constexpr bool ascending(const PrimitiveRow (&rows)[N]) {
    for (size_t r = 2; r < N; ++r)
        if (rows[r].id <= rows[r - 1].id) return false;
    return true;
}

// Order: ascending id.            monad slot                dyad slot       ranks      inverse
constexpr PrimitiveRow ROWS_7[] = {
    {},
    verb('!', &factorial, &binomial, I, 0, 0),         // factorial, binomial
    conjunction('"', &rank_conjunction),
    verb('#', &tally_monad, &copy_dyad, I, 1, I),      // tally, copy_items
    verb('$', &shape_monad, &reshape_dyad, I, 1, I),   // shape_of, reshape_items
    verb('%', &reciprocal, &divide, I, 0, 0, '%'),     // reciprocal, divide
    conjunction('&', &make_bond_or_compose),
    token('(', T_LPAR),
    token(')', T_RPAR),
    verb('*', &signum, &times, I, 0, 0),               // signum, times
    verb('+', &conjugate, &plus, I, 0, 0, '+'),        // conjugate, plus
    verb(',', &ravel_monad, &append_dyad, I, I, I),    // ravel, append
    verb('-', &negate, &minus, I, 0, 0, '-'),          // negate, minus
    conjunction('.', &make_dot),
    adverb('/', &make_insert),
    conjunction(':', &explicit_conjunction_builder),
    verb(';', &run_together_monad, &link_dyad, I, I, I), // run_together, link
    verb('<', &box_monad, &less_than, I, 0, 0, '>'),   // box, less_than
    verb('=', &classify_items_monad, &equal, I, 0, 0), // classify_items, equal
    verb('>', &open_monad, &greater_than, 0, 0, 0, '<'),   // open_box, greater_than
    verb('?', &roll_monad, &deal_dyad, I, 0, 0),       // roll, deal
    conjunction('@', &make_atop),
    verb('[', &identity_left, &left_argument, I, I, I, '['),
    adverb('\\', &make_prefix),
    verb(']', &identity_right, &right_argument, I, I, I, ']'),
    verb('^', &exponential, &power, I, 0, 0, 144),     // exponential, power
    conjunction('`', &join_atomic_reps),
    verb('{', &catalogue_monad, &from_dyad, 1, 0, I),  // cartesian_product, from
    verb('|', &magnitude, &residue, I, 0, 0),          // magnitude, residue
    adverb('}', &make_amend),
    adverb('~', &make_commute),
    token(128, T_ASSIGN),                              // =.
    token(129, T_ASSIGN),                              // =:
    verb(130, &floor, &minimum, I, 0, 0),              // <. floor, minimum
    verb(131, &decrement, &less_or_equal, I, 0, 0, 133),   // <: decrement, less_or_equal
    verb(132, &ceiling, &maximum, I, 0, 0),            // >. ceiling, maximum
    verb(133, &increment, &greater_or_equal, I, 0, 0, 131),   // >: increment, greater_or_equal
    verb(135, &constant_verb_monad, &constant_verb_dyad, I, I, I), // _:
    verb(136, &real_imaginary, &gcd_or, I, 0, 0),      // +. real_imaginary, gcd_or
    verb(137, &double_, &nor, I, 0, 0, 141),           // +: double, nor
    verb(138, &length_angle, &lcm_and, I, 0, 0),       // *. length_angle, lcm_and
    verb(139, &square, &nand, I, 0, 0, 143),           // *: square, nand
    verb(140, &not_, &without_dyad, I, I, I, 140),     // -. not, without
    verb(141, &halve, &match_dyad, I, I, I, 137),      // -: halve, match
    verb(142, &matrix_inverse, &matrix_divide, 2, I, 2, 142),   // %.
    verb(143, &square_root, &root, I, 0, 0, 139),      // %: square_root, root
    verb(144, &natural_log, &logarithm, I, 0, 0, '^'),   // ^. natural_log, logarithm
    conjunction(145, &make_power),                     // ^:
    token(146, T_NAME),                                // $.
    verb(147, &self_reference_monad, &self_reference_dyad, I, I, I),   // $:
    verb(148, &unique_monad, nullptr, I, 0, 0),        // ~. unique
    verb(149, &unique_mask_monad, &not_equal, I, 0, 0), // ~: unique_mask, not_equal
    verb(150, &reverse_monad, &rotate_dyad, I, 0, I, 150),          // |. reverse, rotate
    verb(151, &transpose_monad, &transpose_dyad, I, 1, I, 151),     // |: transpose, transpose_axes
    conjunction(152, &make_even_part),                 // ..
    conjunction(153, &make_odd_part),                  // .:
    conjunction(154, &make_with_inverse),              // :.
    conjunction(155, &make_error_fallback),            // ::
    verb(156, &ravel_items_monad, &append_items_dyad, I, I, I),     // ,. ravel_items, append_itemwise
    verb(157, &itemize_monad, &laminate_dyad, I, I, I, 172),        // ,: make_item, join_as_items
    conjunction(158, &make_cut),                       // ;.
    verb(159, &words, nullptr, 1, 0, 0),               // ;:
    verb(160, &decode_binary_monad, &decode_dyad, 1, 1, 1, 161),   // #.
    verb(161, &encode_binary_monad, &encode_dyad, I, 1, 0, 160),   // #:
    conjunction(162, &make_select_verb),               // @.
    conjunction(163, &make_atop_infinite),             // @:
    adverb(164, &make_oblique),                        // /.
    verb(165, &grade_up_monad, &sort_up_dyad, I, I, I, 165), // /:
    adverb(166, &make_suffix),                         // \.
    verb(167, &grade_down_monad, &sort_down_dyad, I, I, I), // \:
    conjunction(168, &left_operand_conj),              // [.
    verb(ID_CAP, nullptr, nullptr, I, I, I),           // [:
    conjunction(170, &right_operand_conj),             // ].
    verb(172, &head_monad, &take_dyad, I, 1, I, 157),  // {. head_item, take
    verb(173, &tail_monad, nullptr, I, 0, 0),          // {: tail_item
    verb(174, &behead_monad, &drop_dyad, I, 1, I),     // }. drop_first, drop
    verb(175, &curtail_monad, nullptr, I, 0, 0),       // }: drop_last
    conjunction(177, &make_from_verb_list),            // `:
    verb(178, &execute_monad, &execute_with_fallback_dyad, 1, 1, 1, 179), // ".
    verb(179, &format_monad, &format_with_spec, I, 1, 1, 178), // ": format_noun, format_with_spec
    conjunction(180, &make_under),                     // &.
    conjunction(181, &make_compose_infinite),          // &:
    conjunction(182, &make_fit),                       // !.
    conjunction(183, &system_conjunction),             // !: system_conjunction
    token(192, KIND_NOUN),                             // a.
    verb(193, &permutation_index_monad, &permutation_by_index_dyad, 1, 0, I), // A.
    adverb(194, &make_boolean_or_info_adverb),         // b.
    verb(195, &nonce_c_monad, &nonce_c_dyad, 2, 0, 2),   // c. nonce_c_monad, nonce_c_dyad
    verb(196, &cycles_monad, &permute_dyad, 1, 1, I, 196),  // C.
    conjunction(197, &make_derivative),                // D.
    verb(198, &run_together_membership_monad, &member_dyad, I, I, I), // e.
    verb(199, nullptr, &find_pattern_dyad, 0, I, I),   // E. find_pattern
    adverb(200, &make_fixed),                          // f.
    verb(201, &integers_monad, &index_of_dyad, 1, I, I), // i. integers, index_of
    verb(202, &times_imaginary, &make_complex, I, 0, 0),   // j. times_imaginary, make_complex
    verb(203, &pi_times, &circle, I, 0, 0),            // o. pi_times, circle
    verb(204, &nonce_p_monad, &polynomial_dyad, 1, 1, 0, 204),   // p.
    verb(205, &unit_polar, &polar, I, 0, 0),           // r. unit_polar, polar
    adverb(206, nullptr),                              // s.
    adverb(207, &make_taylor_coefficients),            // t.
    conjunction(208, &make_taylor_approx),             // T.
    token(209, T_NAME),                                // x.
    token(210, T_NAME),                                // y.
    verb(ID_CONSTANT_0, &constant_verb_monad, &constant_verb_dyad, I, I, I), // 0: to 9:
};
// Every primitive of the list, 103 of them, behind the unused row 0.
static_assert(sizeof ROWS_7 / sizeof ROWS_7[0] == 104);
static_assert(ascending(ROWS_7));
constexpr std::array<uint8_t, 256> INDEX_7 = make_index(ROWS_7);

// The older level: no D., s., t. and T.; [: and ]: are adverbs that give their operand back; the
// letter-dot ids follow its own spelling characters (x. is 205, y. 206).
constexpr PrimitiveRow ROWS_51A[] = {
    {},
    verb('!', &factorial, &binomial, I, 0, 0),         // factorial, binomial
    conjunction('"', &rank_conjunction),
    verb('#', &tally_monad, &copy_dyad, I, 1, I),      // tally, copy_items
    verb('$', &shape_monad, &reshape_dyad, I, 1, I),   // shape_of, reshape_items
    verb('%', &reciprocal, &divide, I, 0, 0, '%'),     // reciprocal, divide
    conjunction('&', &make_bond_or_compose),
    token('(', T_LPAR),
    token(')', T_RPAR),
    verb('*', &signum, &times, I, 0, 0),               // signum, times
    verb('+', &conjugate, &plus, I, 0, 0, '+'),        // conjugate, plus
    verb(',', &ravel_monad, &append_dyad, I, I, I),    // ravel, append
    verb('-', &negate, &minus, I, 0, 0, '-'),          // negate, minus
    conjunction('.', &make_dot),
    adverb('/', &make_insert),
    conjunction(':', &explicit_conjunction_builder),
    verb(';', &run_together_monad, &link_dyad, I, I, I), // run_together, link
    verb('<', &box_monad, &less_than, I, 0, 0, '>'),   // box, less_than
    verb('=', &classify_items_monad, &equal, I, 0, 0), // classify_items, equal
    verb('>', &open_monad, &greater_than, 0, 0, 0, '<'),   // open_box, greater_than
    verb('?', &roll_monad, &deal_dyad, I, 0, 0),       // roll, deal
    conjunction('@', &make_atop),                       // and u@n
    verb('[', &identity_left, &left_argument, I, I, I, '['),
    adverb('\\', &make_prefix),
    verb(']', &identity_right, &right_argument, I, I, I, ']'),
    verb('^', &exponential, &power, I, 0, 0, 144),     // exponential, power
    conjunction('`', &join_atomic_reps),
    verb('{', &catalogue_monad, &from_dyad, 1, 0, I),  // cartesian_product, from
    verb('|', &magnitude, &residue, I, 0, 0),          // magnitude, residue
    adverb('}', &make_amend),
    adverb('~', &make_commute),
    token(128, T_ASSIGN),                              // =.
    token(129, T_ASSIGN),                              // =:
    verb(130, &floor, &minimum, I, 0, 0),              // <. floor, minimum
    verb(131, &decrement, &less_or_equal, I, 0, 0, 133),   // <: decrement, less_or_equal
    verb(132, &ceiling, &maximum, I, 0, 0),            // >. ceiling, maximum
    verb(133, &increment, &greater_or_equal, I, 0, 0, 131),   // >: increment, greater_or_equal
    verb(135, &constant_verb_monad, &constant_verb_dyad, I, I, I), // _:
    verb(136, &real_imaginary, &gcd_or, I, 0, 0),      // +. real_imaginary, gcd_or
    verb(137, &double_, &nor, I, 0, 0, 141),           // +: double, nor
    verb(138, &length_angle, &lcm_and, I, 0, 0),       // *. length_angle, lcm_and
    verb(139, &square, &nand, I, 0, 0, 143),           // *: square, nand
    verb(140, &not_, &without_dyad, I, I, I, 140),     // -. not, without
    verb(141, &halve, &match_dyad, I, I, I, 137),      // -: halve, match
    verb(142, &matrix_inverse, &matrix_divide, 2, I, 2, 142),   // %.
    verb(143, &square_root, &root, I, 0, 0, 139),      // %: square_root, root
    verb(144, &natural_log, &logarithm, I, 0, 0, '^'),   // ^. natural_log, logarithm
    conjunction(145, &make_power),                     // ^:
    token(146, T_NAME),                                // $.
    verb(147, &self_reference_monad, &self_reference_dyad, I, I, I),   // $:
    verb(148, &unique_monad, nullptr, I, 0, 0),        // ~. unique
    verb(149, &unique_mask_monad, &not_equal, I, 0, 0), // ~: unique_mask, not_equal
    verb(150, &reverse_monad, &rotate_dyad, I, 0, I, 150),          // |. reverse, rotate
    verb(151, &transpose_monad, &transpose_dyad, I, 1, I, 151),     // |: transpose, transpose_axes
    conjunction(152, &make_even_part),                 // ..
    conjunction(153, &make_odd_part),                  // .:
    conjunction(154, &make_with_inverse),              // :.
    conjunction(155, &make_error_fallback),            // ::
    verb(156, &ravel_items_monad, &append_items_dyad, I, I, I),     // ,. ravel_items, append_itemwise
    verb(157, &itemize_monad, &laminate_dyad, I, I, I, 172),        // ,: make_item, join_as_items
    conjunction(158, &make_cut),                       // ;.
    verb(159, &words, nullptr, 1, 0, 0),               // ;:
    verb(160, &decode_binary_monad, &decode_dyad, 1, 1, 1, 161),   // #.
    verb(161, &encode_binary_monad, &encode_dyad, I, 1, 0, 160),   // #:
    conjunction(162, &make_select_verb),               // @.
    conjunction(163, &make_atop_infinite),             // @:
    adverb(164, &make_oblique),                        // /.
    verb(165, &grade_up_monad, &sort_up_dyad, I, I, I, 165), // /:
    adverb(166, &make_suffix),                         // \.
    verb(167, &grade_down_monad, &sort_down_dyad, I, I, I), // \:
    conjunction(168, &left_operand_conj),              // [.
    adverb(ID_CAP, &identity_adverb),                  // [:
    conjunction(170, &right_operand_conj),             // ].
    adverb(171, &identity_adverb),                     // ]:
    verb(172, &head_monad, &take_dyad, I, 1, I, 157),  // {. head_item, take
    verb(173, &tail_monad, nullptr, I, 0, 0),          // {: tail_item
    verb(174, &behead_monad, &drop_dyad, I, 1, I),     // }. drop_first, drop
    verb(175, &curtail_monad, nullptr, I, 0, 0),       // }: drop_last
    conjunction(177, &make_from_verb_list),            // `:
    verb(178, &execute_monad, &execute_with_fallback_dyad, 1, 1, 1, 179), // ".
    verb(179, &format_monad, &format_with_spec, I, 1, 1, 178), // ": format_noun, format_with_spec
    conjunction(180, &make_under),                     // &.
    conjunction(181, &make_compose_infinite),          // &:
    conjunction(182, &make_fit),                       // !.
    conjunction(183, &system_conjunction),             // !: system_conjunction
    token(192, KIND_NOUN),                             // a.
    verb(193, &permutation_index_monad, &permutation_by_index_dyad, 1, 0, I), // A.
    adverb(194, &make_boolean_or_info_adverb),         // b.
    verb(195, &nonce_c_monad, &nonce_c_dyad, 2, 0, 2),   // c. nonce_c_monad, nonce_c_dyad
    verb(196, &cycles_monad, &permute_dyad, 1, 1, I, 196),  // C.
    verb(197, &run_together_membership_monad, &member_dyad, I, I, I), // e.
    verb(198, nullptr, &find_pattern_dyad, 0, I, I),   // E. find_pattern
    adverb(199, &make_fixed),                          // f.
    verb(200, &integers_monad, &index_of_dyad, 1, I, I), // i. integers, index_of
    verb(201, &times_imaginary, &make_complex, I, 0, 0),   // j. times_imaginary, make_complex
    verb(202, &pi_times, &circle, I, 0, 0),            // o. pi_times, circle
    verb(203, &nonce_p_monad, N2, 1, 1, 0, 203),       // p. nonce_p_monad, polynomial
    verb(204, &unit_polar, &polar, I, 0, 0),           // r. unit_polar, polar
    token(205, T_NAME),                                // x.
    token(206, T_NAME),                                // y.
    verb(ID_CONSTANT_0, &constant_verb_monad, &constant_verb_dyad, I, I, I), // 0: to 9:
};
static_assert(sizeof ROWS_51A / sizeof ROWS_51A[0] == 101);
static_assert(ascending(ROWS_51A));
constexpr std::array<uint8_t, 256> INDEX_51A = make_index(ROWS_51A);

}  // namespace

const PrimitiveTable PRIMITIVES_7 = {ROWS_7, int32_t(sizeof ROWS_7 / sizeof ROWS_7[0]),
                                     INDEX_7.data()};
const PrimitiveTable PRIMITIVES_51A = {ROWS_51A, int32_t(sizeof ROWS_51A / sizeof ROWS_51A[0]),
                                       INDEX_51A.data()};

const PrimitiveRow* primitive_row(uint8_t id) {
    const PrimitiveTable& t = *edition->primitives;
    const uint8_t r = t.index[id];
    return r ? &t.rows[r] : nullptr;
}

Array* primitive_by_id(uint8_t id) {
    const PrimitiveRow* row = primitive_row(id);
    if (!row) return the_mark;
    switch (row->kind) {
    case KIND_NOUN:
        return alphabet;
    case T_VERB:
    case T_ADVERB:
    case T_CONJUNCTION:
        return make_function(id, row->kind, row->monad, row->dyad, nullptr, nullptr, nullptr, 0,
                             row->mr, row->lr, row->rr);
    case T_NAME:
        return make_name_char(id);
    case T_LPAR:
    case T_RPAR:
        return make_scalar(row->kind, 0);
    case T_ASSIGN:
        return make_scalar(T_ASSIGN, id == 128 ? 1 : 0);
    default:
        return the_mark;
    }
}
