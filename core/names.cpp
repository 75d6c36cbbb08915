// Names, symbol tables and namespaces.
//
// A slot is empty (no name), used (a name and a value), or, in a global table, freed: its name is
// the mark, which no name equals, and it has no value. Lookups pass freed slots and stop at an
// empty one; an insertion takes the slot that holds the name, else the first freed or empty slot
// on the probe path, so each name has exactly one reachable entry. A table keeps at least one
// empty slot, and every probe visits each slot at most once (the sizes are prime), so no probe
// runs on forever. A local table never frees a slot: an erased local keeps its name with the mark
// as its value.
#include "core/names.h"

#include <algorithm>
#include <cstring>

#include "core/arrays.h"
#include "core/cells.h"
#include "core/edition.h"
#include "core/errors.h"
#include "core/make.h"
#include "core/startup.h"
#include "core/tempstack.h"
#include "core/words.h"
#include "verbs/box.h"

// The table that an empty namespace part stands for, as in area__. It is also the first global
// table.
Array* base_namespace = nullptr;
// Maps the text of a namespace name to its symbol table, using the same slots and probe as the
// tables of names.
Array* namespace_directory = nullptr;
Array* global_table = nullptr;
// Null when there is no local table; otherwise unqualified lookups try it first.
Array* local_table = nullptr;

namespace {

bool is_letter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_name_char(uint8_t c) { return is_letter(c) || (c >= '0' && c <= '9') || c == '_'; }

SymbolSlot* slots_of(Array* table) { return atoms<SymbolSlot>(table); }

bool is_freed(const SymbolSlot& slot) { return slot.name == ref_of(the_mark); }

// Whether a name may be qualified (name_namespace_), before the full test.
inline bool may_be_qualified(NameText t) { return t.n >= 3 && t.s[t.n - 1] == '_'; }

// Whether a table has an empty slot other than the one at `taken`.
bool has_other_empty(Array* table, int32_t taken) {
    const int32_t n = table->atom_count;
    const SymbolSlot* s = slots_of(table);
    // The search begins after the slot about to be filled and wraps round to it, so that slot
    // itself is not counted.
    for (int32_t i = (taken + 1) % n; i != taken; i = (i + 1) % n)
        if (!s[i].name) return true;
    return false;
}

Array* permanent(Array* a) {
    if (a) a->use_count = PERMANENT_USE_COUNT;
    return a;
}

Array* make_name_array(uint32_t type, NameText t) {
    Array* z = alloc_array(type, t.n, 1, nullptr);
    if (z) std::memcpy(atoms<uint8_t>(z), t.s, size_t(t.n));
    return z;
}

// The table a name is stored in, and the name to store: a qualified name goes to its namespace
// (made when new) under its base name.
Array* target_table(Array** name, Array* table) {
    NameText base, space;
    // A qualified name goes to its namespace even when a local table was passed in. Nothing is
    // replaced for a plain name.
    if (!may_be_qualified(name_text(*name)) || !split_qualified_text(name_text(*name), &base, &space))
        return table;
    Array* t = find_namespace(space);
    if (!t) t = create_namespace(space);
    if (!t) return nullptr;
    Array* b = make_name_array(T_NAME, base);
    if (!b) return nullptr;
    *name = b;
    return t;
}

}  // namespace

// A view into the array, not a copy: it is good only as long as the array lives.
NameText name_text(const Array* name) { return {atoms<uint8_t>(name), name->atom_count}; }

Array* make_symbol_table(int32_t slots) { return alloc_array(T_SYMTAB, slots, 1, nullptr); }

bool init_symbol_tables() {
    base_namespace = permanent(make_symbol_table(NAMESPACE_TABLE_SLOTS));
    namespace_directory = permanent(make_symbol_table(DIRECTORY_TABLE_SLOTS));
    global_table = base_namespace;
    local_table = nullptr;
    // permanent passes null through, so a failed allocation of either table shows here.
    return base_namespace && namespace_directory;
}

void release_table_contents(Array* table) {
    if (!table) return;
    SymbolSlot* s = slots_of(table);
    for (int32_t i = 0; i < table->atom_count; ++i) {
        // A freed slot's name is the mark, which the slot holds no use of, so it must not be
        // released.
        if (s[i].name && !is_freed(s[i])) release_deep(deref(s[i].name));
        // An erased local has the mark as its value, and that is skipped for the same reason.
        if (s[i].value && s[i].value != ref_of(the_mark)) release_deep(deref(s[i].value));
        s[i] = {0, 0};
    }
    // Tells the main loop's space check that long-lived uses changed, so the difference in bytes
    // is not reported for this line.
    ++owner_changes;
}

namespace {

// Where a probe starts and how far it steps: h mod n and 1 + h mod (n - 2). The sizes in use are
// constants here, so that each remainder is a multiplication.
template <uint32_t N>
inline void probe_start(uint32_t h, int32_t* i, int32_t* step) {
    *i = int32_t(h % N);
    *step = 1 + int32_t(h % (N - 2));
}

// The table size must be above 2, or the second remainder would divide by zero. Any step from 1 to
// n - 2 shares no factor with a prime n, which is what lets a probe reach every slot.
inline void probe_start_for(uint32_t h, int32_t n, int32_t* i, int32_t* step) {
    static_assert(TABLE_SIZES[0] == 61 && TABLE_SIZES[1] == 139 && TABLE_SIZES[3] == 523);
    switch (n) {
    case 61: return probe_start<61>(h, i, step);
    case 139: return probe_start<139>(h, i, step);
    case 271: return probe_start<271>(h, i, step);
    case 523: return probe_start<523>(h, i, step);
    case 1021: return probe_start<1021>(h, i, step);
    case 2029: return probe_start<2029>(h, i, step);
    case 4093: return probe_start<4093>(h, i, step);
    default:
        *i = int32_t(h % uint32_t(n));
        *step = 1 + int32_t(h % uint32_t(n - 2));
    }
}

}  // namespace

namespace {

// The probe of probe_slot, built for lookups and for insertions.
template <bool INSERTING>
inline int32_t probe(NameText name, const Array* table) {
    // A null table or an empty name has no slot, for lookups and insertions alike.
    if (!table || name.n == 0) return -1;
    const int32_t n = table->atom_count;
    const SymbolSlot* s = atoms<SymbolSlot>(table);
    const uint8_t first = name.s[0];
    // The hash uses the first and last bytes alone, so area and alpha follow the same path. For a
    // one-byte name both are the same byte.
    const uint32_t h = uint32_t(first) * 256 + name.s[name.n - 1];
    const Ref freed = ref_of(the_mark);
    int32_t i, step;
    probe_start_for(h, n, &i, &step);
    int32_t reusable = -1;
    for (int32_t k = 0; k < n; ++k) {
        const Ref r = s[i].name;
        // A lookup that fails usually ends here and returns the index of the empty slot, not -1,
        // so callers must still test the slot's name or value.
        if (!r) return INSERTING && reusable >= 0 ? reusable : i;
        if (r == freed) {
            // The first freed slot is remembered but not taken yet: the name may stand further
            // along, and stopping now would give it a second entry.
            if (reusable < 0) reusable = i;
        } else {
            const Array* a = deref(r);
            const uint8_t* t = atoms<uint8_t>(a);
            if (a->atom_count == name.n && t[0] == first &&
                (name.n == 1 || std::memcmp(t + 1, name.s + 1, size_t(name.n - 1)) == 0))
                return i;
        }
        // The path runs downwards and wraps. In 61 slots a name that begins with a and ends with b
        // has h = 24930, so it starts at 42 with step 33 and visits 42, 9, 37.
        i -= step;
        if (i < 0) i += n;
    }
    // The whole table was passed without a match or an empty slot; an insertion may still use a
    // freed one.
    return INSERTING ? reusable : -1;
}

inline Array* lookup(NameText name, Array* table) {
    const int32_t i = probe<false>(name, table);
    // An empty slot has the value 0, so an absent name comes out as null. An erased local comes
    // out as the mark, which the caller has to recognise.
    return i < 0 ? nullptr : deref(slots_of(table)[i].value);
}

}  // namespace

int32_t probe_slot(NameText name, Array* table, bool inserting) {
    return inserting ? probe<true>(name, table) : probe<false>(name, table);
}

Array* lookup_in(NameText name, Array* table) { return lookup(name, table); }

bool split_qualified_text(NameText t, NameText* base, NameText* space) {
    if (is_level_51a() || t.n < 3 || t.s[t.n - 1] != '_') return false;
    // The scan goes back from just before the final underscore. For area_geo_ (n = 9) it stops at
    // p = 4, giving the base area and a space of 9 - 2 - 4 = 3 characters, geo. For area__ the
    // space has length 0.
    int32_t p = t.n - 2;
    while (p > 0 && t.s[p] != '_') --p;
    // No separator was found, or it is the first character and leaves no base: neither abc_ nor
    // _ab_ is qualified.
    if (p == 0) return false;
    *base = {t.s, p};
    *space = {t.s + p + 1, t.n - 2 - p};
    return true;
}

// An empty namespace part is passed back as a null *space, which stands for the base namespace.
// When the name is not qualified, neither output is written.
bool split_qualified_name(const Array* name, Array** base, Array** space) {
    NameText b, s;
    if (!split_qualified_text(name_text(name), &b, &s)) return false;
    *base = make_name_array(T_NAME, b);
    *space = s.n ? make_name_array(T_LITERAL, s) : nullptr;
    return *base != nullptr;
}

Array* find_namespace(NameText space) {
    if (space.n == 0) return base_namespace;
    Array* t = lookup_in(space, namespace_directory);
    return t && t->type == T_SYMTAB ? t : nullptr;
}

// The caller must have found the namespace missing, as target_table does: the slot is overwritten
// without looking at what it holds.
Array* create_namespace(NameText space) {
    const int32_t i = probe_slot(space, namespace_directory, true);
    // Taking a freed slot uses up no empty one; taking an empty slot is refused when it is the
    // last, since probes need one to stop at.
    if (i < 0 || (!slots_of(namespace_directory)[i].name && !has_other_empty(namespace_directory, i)))
        return fail_with(ERR_LIMIT);
    Array* name = make_name_array(T_LITERAL, space);
    Array* table = make_symbol_table(NAMESPACE_TABLE_SLOTS);
    // Both arrays are made before the directory is touched, so a failure leaves it unchanged.
    if (!name || !table) return nullptr;
    // The name gets a use for the directory. The table is made permanent instead and needs none.
    retain_deep(name);
    permanent(table);
    slots_of(namespace_directory)[i] = {ref_of(name), ref_of(table)};
    ++owner_changes;
    return table;
}

Array* resolve_name_text(NameText t) {
    NameText base, space;
    if (may_be_qualified(t) && split_qualified_text(t, &base, &space)) {
        Array* table = find_namespace(space);
        // A qualified name is sought in its own namespace alone, with no fallback to the local or
        // global table.
        return table ? lookup_in(base, table) : nullptr;
    }
    if (local_table) {
        // An erased local still hides the global of the same name: the mark gives null here
        // instead of going on to the global table.
        if (Array* v = lookup(t, local_table)) return v == the_mark ? nullptr : v;
    }
    return lookup(t, global_table);
}

Array* resolve_name(const Array* name) { return name ? resolve_name_text(name_text(name)) : nullptr; }

Array* value_of_name(const Array* name) {
    Array* v = resolve_name(name);
    return v ? v : fail_with(ERR_VALUE);
}

bool erase_in(NameText name, Array* table, bool keep) {
    const int32_t i = probe_slot(name, table, false);
    if (i < 0) return false;
    SymbolSlot& slot = slots_of(table)[i];
    // Absent names and already erased locals both count as not defined.
    if (!slot.name || !slot.value || slot.value == ref_of(the_mark)) return false;
    // With keep the call just reports that the name is defined and changes nothing.
    if (keep) return true;
    release_deep(deref(slot.value));
    if (table == local_table) {
        // The name stays, so an index obtained from held_slot remains good after the local is
        // erased.
        slot.value = ref_of(the_mark);
    } else {
        release_deep(deref(slot.name));
        // The slot is marked freed and not emptied: an empty slot would end probes early and cut
        // off names stored further along the path.
        slot = {ref_of(the_mark), 0};
    }
    ++owner_changes;
    return true;
}

namespace {

// The rest of an assignment once the slot is found and may take the value.
Array* store_in_slot(SymbolSlot& slot, bool held, Array* name, Array* value) {
    // For a held slot the name already stored is used, so name may be null.
    Array* stored_name = held ? deref(slot.name) : name;
    if (value->type == T_VERB && !is_level_51a()) {
        // Each name gets its own body, so that two names of one verb never share a name word.
        value = copy_array(value);
        if (!value) return nullptr;
        // Points to the name kept in the slot without adding a use. This is also why the verb had
        // to be copied first.
        body_of(value)->name = ref_of(stored_name);
    }
    // The new value gains its use before the old one is released. The two may be the same array,
    // or the new may be part of the old, and releasing first could free it.
    retain_deep(value);
    if (!held) {
        // The name gains a use just when it enters the slot; a held slot already has its own.
        retain_deep(name);
        slot.name = ref_of(name);
    }
    Array* old = deref(slot.value);
    slot.value = ref_of(value);
    // Released after the slot points to the new value, so the slot does not refer to a freed array
    // meanwhile.
    if (old && old != the_mark) release_deep(old);
    ++owner_changes;
    // The mark is the non-null sign of success; null means failure.
    return the_mark;
}

}  // namespace

Array* assign_name(Array* name, Array* value, Array* table) {
    if (!name || !value) return nullptr;
    // For a qualified name this also replaces name with its base, so the text must be taken
    // afterwards.
    table = target_table(&name, table);
    if (!table) return nullptr;
    const NameText t = name_text(name);
    const int32_t i = probe_slot(t, table, true);
    if (i < 0) return fail_with(ERR_LIMIT);
    SymbolSlot& slot = slots_of(table)[i];
    // True for an erased local as well, since its name is still in the slot.
    const bool held = slot.name && !is_freed(slot);
    if (held) {
        // A name ending in a colon can be given a value once. It may be assigned again after it
        // has been erased, because the slot then has no value or the mark.
        if (t.s[t.n - 1] == ':' && slot.value && slot.value != ref_of(the_mark))
            return fail_with(ERR_NOT_REASSIGNABLE);
    } else if (!slot.name && !has_other_empty(table, i)) {
        // A new name may not take the last empty slot.
        return fail_with(ERR_LIMIT);
    }
    return store_in_slot(slot, held, name, value);
}

// probe_slot may answer with an empty slot, so the name is tested here. An erased local counts as
// held.
int32_t held_slot(NameText name, Array* table) {
    const int32_t i = probe_slot(name, table, false);
    return i >= 0 && slots_of(table)[i].name && !is_freed(slots_of(table)[i]) ? i : -1;
}

// Skips the tests of assign_name, the one for names ending in a colon included. The index must
// come from held_slot on this same table.
Array* store_in_held_slot(Array* table, int32_t i, Array* value) {
    return store_in_slot(slots_of(table)[i], true, nullptr, value);
}

Array* reassign_one_byte_slot(Array* table, int32_t i, Array* value) {
    if (!value) return nullptr;
    // Entered with the size of a one-byte name array; on failure the assignment is given up before
    // the slot is touched.
    if (!enter_unmade_block(block_bytes(T_NAME, 1, 0))) return nullptr;
    return store_in_slot(slots_of(table)[i], true, nullptr, value);
}

Array* assign_one_byte_name(uint8_t id, Array* value, Array* table) {
    // The view points at the parameter itself, so it must not be kept beyond this call.
    const NameText t = {&id, 1};
    // A null value or table gives -1 and goes on to assign_name, which answers null for either.
    const int32_t i = value && table ? probe_slot(t, table, true) : -1;
    if (i < 0 || !slots_of(table)[i].name || is_freed(slots_of(table)[i]))
        return assign_name(make_name_char(id), value, table);
    // The name is held: its array would be made and left unused.
    if (!enter_unmade_block(block_bytes(T_NAME, 1, 0))) return nullptr;
    return store_in_slot(slots_of(table)[i], true, nullptr, value);
}

bool is_valid_name(int64_t n, const uint8_t* s) {
    const SpellingTable& ids = *edition->spelling;
    // These single ids are names although they are not letters in the sense of the test below.
    if (n == 1 && (s[0] == ids.id_x || s[0] == ids.id_y || s[0] == ID_SELF_NAME)) return true;
    if (n <= 0 || !is_letter(s[0])) return false;
    for (int64_t i = 1; i < n; ++i)
        if (!is_name_char(s[i]) && !(i == n - 1 && s[i] == ':')) return false;
    // Apart from the older level, a final underscore is allowed just when another follows the
    // first character: area_geo_ and area__ are valid, area_ is not.
    if (is_level_51a() || s[n - 1] != '_') return true;
    for (int64_t i = n - 2; i > 0; --i)
        if (s[i] == '_') return true;
    return false;
}

Array* normalise_name(Array* y) {
    const TempMark mark;
    if (!require_literal_list(y)) return nullptr;
    const char* s = atoms<char>(y);
    int32_t from = 0, to = y->atom_count;
    while (from < to && s[from] == ' ') ++from;
    while (to > from && s[to - 1] == ' ') --to;
    const uint8_t id = spelling_to_id(to - from, s + from);
    // A text that spells an id is reduced to that single byte as a scalar; other text stays a
    // list. Blank text becomes an empty list, which is_valid_name refuses.
    if (id > ID_NO_FORM) return mark.keep(make_literal_scalar(char(id)));
    return mark.keep(make_literal_list(to - from, s + from));
}

Array* name_from_text(Array* y) {
    const TempMark mark;
    // A boxed name is accepted as well as plain text.
    if (y && y->type == T_BOXED) y = open_box(y);
    Array* t = normalise_name(y);
    if (!t) return nullptr;
    if (!is_valid_name(t->atom_count, atoms<uint8_t>(t))) return fail_with(ERR_ILL_FORMED_NAME);
    return mark.keep(t);
}

int32_t name_class_of(const Array* v) {
    if (!v) return 0;
    // Nouns have several types and are tested by mask; each other class is a single type.
    if (v->type & T_NOUN) return 2;
    switch (v->type) {
    case T_VERB: return 3;
    case T_ADVERB: return 4;
    case T_CONJUNCTION: return 5;
    default: return 0;
    }
}

// The name verbs.
//
// 4!:1 sorts its boxes by their texts padded with blanks, as open and grade would order them:
// bytes unsigned, equal texts in the order they were listed.

uint8_t erase_protected_only = 0;
// Indexed by the first byte of a stored name. The name list verbs fill it before is_listed reads
// it, and it keeps its contents until the next of them.
uint8_t listed_initials[256];

namespace {

constexpr int32_t CLASS_NAMESPACES = 6;

// A name in a table as the text 4!:1 lists: a one-byte name by its spelling.
Array* listed_text(const Array* name) {
    const uint8_t first = atoms<uint8_t>(name)[0];
    // A first byte from 128 up is an id, so its spelling is listed in place of the raw byte.
    if (first >= 128) return spell_id(first);
    return make_literal_list(name->atom_count, atoms<char>(name));
}

bool is_listed(const SymbolSlot& slot, uint32_t types) {
    if (!slot.name || is_freed(slot) || !slot.value) return false;
    const Array* v = deref(slot.value);
    return (v->type & types) && listed_initials[atoms<uint8_t>(deref(slot.name))[0]];
}

// Boxed lists joined, the first one's items first.
Array* join_boxes(Array* a, Array* b) {
    if (!a || !b) return nullptr;
    Array* z = alloc_array(T_BOXED, int64_t(a->atom_count) + b->atom_count, 1, nullptr);
    if (!z) return nullptr;
    // The references are copied without adding uses, so the joined list depends on the items
    // living on elsewhere.
    std::memcpy(atoms<Ref>(z), atoms<Ref>(a), 4 * size_t(a->atom_count));
    std::memcpy(atoms<Ref>(z) + a->atom_count, atoms<Ref>(b), 4 * size_t(b->atom_count));
    return z;
}

// Blank-padded comparison of two texts; ties by position, so the order is total and stable.
bool text_before(const Array* a, int32_t i, const Array* b, int32_t j) {
    const uint8_t* s = atoms<uint8_t>(a);
    const uint8_t* t = atoms<uint8_t>(b);
    const int32_t n = a->atom_count > b->atom_count ? a->atom_count : b->atom_count;
    for (int32_t k = 0; k < n; ++k) {
        // Against abc, the text ab compares a blank with c in the third place and comes first.
        const uint8_t c = k < a->atom_count ? s[k] : ' ';
        const uint8_t d = k < b->atom_count ? t[k] : ' ';
        if (c != d) return c < d;
    }
    // std::sort does not keep the order of equal elements, so the positions decide.
    return i < j;
}

bool same_text(const Array* a, const Array* b) {
    return a->atom_count == b->atom_count &&
           std::memcmp(atoms<char>(a), atoms<char>(b), size_t(a->atom_count)) == 0;
}

// The boxes sorted by their texts; with `once`, each run of equal texts kept once (its last box).
Array* sorted_names(Array* names, bool once) {
    const int32_t n = names->atom_count;
    // Positions are sorted instead of boxes, which gives text_before its tie-break.
    Array* order = make_progression(n, 0, 1);
    if (!order) return nullptr;
    int32_t* o = atoms<int32_t>(order);
    std::sort(o, o + n, [&](int32_t i, int32_t j) {
        return text_before(box_item(names, i), i, box_item(names, j), j);
    });
    Array* z = alloc_array(T_BOXED, n, 1, nullptr);
    if (!z) return nullptr;
    int32_t k = 0;
    for (int32_t i = 0; i < n; ++i) {
        Array* item = box_item(names, o[i]);
        // Equal texts stand together in the order they were listed, so skipping all but the last
        // keeps the latest. For b, a, b the order is 1, 0, 2, and the result is a and the b from
        // position 2.
        if (once && i + 1 < n && same_text(item, box_item(names, o[i + 1]))) continue;
        set_box_item(z, k++, item);
    }
    if (k == n) return z;
    Array* w = alloc_array(T_BOXED, k, 1, nullptr);
    if (w) std::memcpy(atoms<Ref>(w), atoms<Ref>(z), 4 * size_t(k));
    return w;
}

int32_t class_of_box(Array* y) {
    // -1 means that y cannot be a name at all; a valid name without a value gives 0.
    if (y->type != T_BOXED) return -1;
    Array* c = box_item(y, 0);
    if (!c || is_empty(c) || !(c->type & T_TEXT) || c->rank > 1) return -1;
    const TempMark mark;
    Array* t = normalise_name(c);
    int32_t k = -1;
    if (t && is_valid_name(t->atom_count, atoms<uint8_t>(t))) k = name_class_of(resolve_name(t));
    // Just the number leaves this call, so the temporaries can go at once.
    free_temps_to(mark.at);
    return k;
}

Array* erase_with(Array* y, uint8_t protected_only) {
    // Set before erase_names runs, because erase_one_name reads the choice from this variable.
    erase_protected_only = protected_only;
    const TempMark mark;
    return mark.keep(erase_names(y));
}

}  // namespace

Array* name_class(Array* y, Array* self) {
    if (!y) return nullptr;
    // The class is found for one box at a time; higher ranks are split into atoms that come back
    // here.
    if (y->rank > 0) return apply_monad_cells(y, self, 0, &name_class);
    return make_integer_scalar(class_of_box(y));
}

Array* list_names_in(uint32_t types, Array* table) {
    const SymbolSlot* s = slots_of(table);
    int32_t count = 0;
    // The first pass fixes the size of the result. The second must use the same test, or k would
    // not end at count.
    for (int32_t i = 0; i < table->atom_count; ++i) count += is_listed(s[i], types);
    Array* z = alloc_array(T_BOXED, count, 1, nullptr);
    if (!z) return nullptr;
    int32_t k = 0;
    for (int32_t i = 0; i < table->atom_count && !error_number; ++i) {
        if (!is_listed(s[i], types)) continue;
        Array* t = listed_text(deref(s[i].name));
        if (!t) return nullptr;
        set_box_item(z, k++, t);
    }
    return error_number ? nullptr : z;
}

bool namespace_has_entries(Array* table) {
    const SymbolSlot* s = slots_of(table);
    // A table whose names have all been erased has no entries, so list_namespaces leaves it out.
    for (int32_t i = 0; i < table->atom_count; ++i)
        if (s[i].name && !is_freed(s[i]) && s[i].value && s[i].value != ref_of(the_mark)) return true;
    return false;
}

Array* list_namespaces() {
    const SymbolSlot* s = slots_of(namespace_directory);
    int32_t count = 0;
    for (int32_t i = 0; i < namespace_directory->atom_count; ++i)
        count += s[i].name && !is_freed(s[i]) && namespace_has_entries(deref(s[i].value));
    Array* z = alloc_array(T_BOXED, count, 1, nullptr);
    if (!z) return nullptr;
    int32_t k = 0;
    for (int32_t i = 0; i < namespace_directory->atom_count; ++i) {
        if (!s[i].name || is_freed(s[i]) || !namespace_has_entries(deref(s[i].value))) continue;
        Array* t = listed_text(deref(s[i].name));
        if (!t) return nullptr;
        set_box_item(z, k++, t);
    }
    return z;
}

Array* name_list(Array* y) {
    const TempMark mark;
    Array* classes = to_integer(y);
    if (!classes) return nullptr;
    // Class 6, the namespaces, is a domain error at the older level.
    const int32_t highest = is_level_51a() ? 5 : CLASS_NAMESPACES;
    uint32_t types = 0;
    bool spaces = false;
    for (int32_t i = 0; i < classes->atom_count; ++i) {
        const int32_t k = atoms<int32_t>(classes)[i];
        if (k < 1 || k > highest) return fail_with(ERR_DOMAIN);
        // The classes are gathered in a mask, so a class given twice does not list its names
        // twice.
        if (k == 2) types |= T_NOUN;
        if (k == 3) types |= T_VERB;
        if (k == 4) types |= T_ADVERB;
        if (k == 5) types |= T_CONJUNCTION;
        if (k == CLASS_NAMESPACES) spaces = true;
    }
    Array* z = list_names_in(types, global_table);
    // Null from either list passes through join_boxes, so one test after the joins is enough.
    if (local_table) z = join_boxes(list_names_in(types, local_table), z);
    if (spaces) z = join_boxes(list_namespaces(), z);
    if (!z) return nullptr;
    // Within one table a name occurs once, so duplicates need removing just when lists have been
    // joined.
    return mark.keep(sorted_names(z, local_table || spaces));
}

Array* name_list_all(Array* y, Array*) {
    std::memset(listed_initials, 1, sizeof listed_initials);
    return name_list(y);
}

Array* name_list_initials(Array* x, Array* y, Array*) {
    if (!x || !y) return nullptr;
    if (x->type != T_LITERAL) return fail_with(ERR_DOMAIN);
    // Cleared first, so initials from an earlier call do not remain; an empty x lists no names.
    std::memset(listed_initials, 0, sizeof listed_initials);
    for (int32_t i = 0; i < x->atom_count; ++i) listed_initials[atoms<uint8_t>(x)[i]] = 1;
    return name_list(y);
}

int32_t erase_one_name(Array* contents) {
    Array* t = normalise_name(contents);
    if (!t) return -1;
    const NameText name = name_text(t);
    if (!is_valid_name(name.n, name.s)) return 0;
    // Keeps the kind not asked for. With the variable at 0, a name ending in a colon is kept and
    // others are erased; at 1 it is the reverse.
    const bool keep = (name.s[name.n - 1] == ':') != (erase_protected_only != 0);
    NameText base, space;
    bool defined;
    if (split_qualified_text(name, &base, &space)) {
        Array* table = find_namespace(space);
        defined = table && erase_in(base, table, keep);
    } else {
        defined = local_table && erase_in(name, local_table, keep);
        // The global is tried when no local is defined, so erasing a local leaves the global of
        // the same name in place.
        if (!defined) defined = erase_in(name, global_table, keep);
    }
    // 0 here means defined but kept. A valid name that is not defined answers 1, as an erased one
    // does.
    return defined && keep ? 0 : 1;
}

Array* erase_names(Array* y) {
    if (!y) return nullptr;
    if (y->type != T_BOXED) return fail_with(ERR_DOMAIN);
    Array* z = alloc_array(T_BOOLEAN, y->atom_count, y->rank, axes(y));
    if (!z) return nullptr;
    for (int32_t i = 0; i < y->atom_count; ++i) {
        // A mark for each item frees its working arrays before the next, so a long list does not
        // pile them up.
        const TempMark mark;
        const int32_t r = erase_one_name(box_item(y, i));
        // Names erased before the failure stay erased.
        if (r < 0 || error_number) return nullptr;
        atoms<uint8_t>(z)[i] = uint8_t(r);
        free_temps_to(mark.at);
    }
    return z;
}

Array* erase_unprotected(Array* y, Array*) { return erase_with(y, 0); }

Array* erase_protected(Array* y, Array*) { return erase_with(y, 1); }
