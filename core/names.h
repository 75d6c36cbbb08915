// Names, symbol tables and namespaces.
//
// A symbol table is a T_SYMTAB array of (name, value) slots of a prime size, probed by double
// hashing on the first and last bytes of a name. Each namespace (the base one among them) has a
// global table, entered in the namespace directory by its name; a running explicit definition or
// translation has a local table.
#pragma once

#include <cstdint>

#include "core/forward.h"

constexpr int32_t LOCAL_TABLE_SLOTS = 61;
constexpr int32_t NAMESPACE_TABLE_SLOTS = 523;
constexpr int32_t DIRECTORY_TABLE_SLOTS = 139;
// Order: the sizes a table may have, ascending, then 0.
constexpr int32_t TABLE_SIZES[] = {61, 139, 271, 523, 1021, 2029, 4093, 8221, 16363, 0};

extern Array* base_namespace;
extern Array* namespace_directory;
extern Array* global_table;   // the base namespace, or the namespace of a running qualified call
extern Array* local_table;    // the running definition's table; null at the prompt

// The bytes of a name, for lookups that make no array.
struct NameText {
    const uint8_t* s;
    int32_t n;
};
[[nodiscard]] NameText name_text(const Array* name);

bool init_symbol_tables();
// A new zero-filled table of the given size; a temporary of the caller.
[[nodiscard]] Array* make_symbol_table(int32_t slots);
// Releases every name and value a table holds and empties it (the end of a definition's run).
void release_table_contents(Array* table);
[[nodiscard]] Array* create_namespace(NameText namespace_name);

// The slot of a name: the one holding it, or the free one where it would go; -1 when there is
// none (a lookup in a table without free slots, or an insertion into a full table).
[[nodiscard]] int32_t probe_slot(NameText name, Array* table, bool inserting);
// The value of a name in one table (the mark for an erased local), or null.
[[nodiscard]] Array* lookup_in(NameText name, Array* table);
[[nodiscard]] Array* resolve_name(const Array* name);
[[nodiscard]] Array* resolve_name_text(NameText name);
[[nodiscard]] Array* value_of_name(const Array* name);
// Erases a name from one table unless told to keep it; whether it was defined. A global table
// frees the slot for reuse; a local table keeps the name with the mark as its value, so that the
// erased local hides a global of the same name.
bool erase_in(NameText name, Array* table, bool keep);
// Stores a value under a name (a qualified name in its namespace, made when new); the mark, or
// null with "not reassignable" or "limit error". A verb is stored as a copy that records the name.
[[nodiscard]] Array* assign_name(Array* name, Array* value, Array* table);
// assign_name(make_name_char(id), value, table), where the name's array, which only a new name
// keeps, is counted as made but not made when the name is held.
[[nodiscard]] Array* assign_one_byte_name(uint8_t id, Array* value, Array* table);
// The slot of a name that a table holds, or -1. A local table never frees a slot, so the name
// keeps it while the table lives; its value (lookup_in's) and a new one, assigned as
// assign_one_byte_name would assign it when the name is of one byte.
[[nodiscard]] int32_t held_slot(NameText name, Array* table);
[[nodiscard]] Array* reassign_one_byte_slot(Array* table, int32_t i, Array* value);
// assign_name's store into the held slot i of a name that is neither qualified nor ends in ":".
[[nodiscard]] Array* store_in_held_slot(Array* table, int32_t i, Array* value);

// True for name_namespace_: gives the base name and the namespace name (an empty one for the
// base namespace).
bool split_qualified_text(NameText name, NameText* base, NameText* namespace_name);
bool split_qualified_name(const Array* name, Array** base, Array** namespace_name);
// The table of a namespace; an empty name is the base namespace; null when there is none.
[[nodiscard]] Array* find_namespace(NameText namespace_name);

[[nodiscard]] bool is_valid_name(int64_t n, const uint8_t* s);
[[nodiscard]] Array* normalise_name(Array* y);
[[nodiscard]] Array* name_from_text(Array* y);
// 0 none, 2 noun, 3 verb, 4 adverb, 5 conjunction.
[[nodiscard]] int32_t name_class_of(const Array* v);

// The name verbs that the system conjunction hands out as 4!:0, 4!:1, 4!:55 and 4!:56.
extern uint8_t erase_protected_only;    // 0 for 4!:55, 1 for 4!:56
extern uint8_t listed_initials[256];    // the first characters that 4!:1 lists

// 4!:0: for each box of y, -1 for a text that is no name, else the class of the name's value.
[[nodiscard]] Array* name_class(Array* y, Array* self);
// 4!:1: the names of the classes y (1 to 6, 6 the namespaces), sorted; the dyad lists only names
// whose first character is in the literal x.
[[nodiscard]] Array* name_list_all(Array* y, Array* self);
[[nodiscard]] Array* name_list_initials(Array* x, Array* y, Array* self);
// 4!:55 erases the names of the boxes of y that do not end in ":", 4!:56 those that do; 1 for
// each name erased or not defined, 0 for one kept or ill-formed.
[[nodiscard]] Array* erase_unprotected(Array* y, Array* self);
[[nodiscard]] Array* erase_protected(Array* y, Array* self);

[[nodiscard]] Array* name_list(Array* y);
// The boxed names of one table whose values have a type among `types`, by listed_initials.
[[nodiscard]] Array* list_names_in(uint32_t types, Array* table);
// The names of the namespaces that hold at least one name.
[[nodiscard]] Array* list_namespaces();
[[nodiscard]] bool namespace_has_entries(Array* table);
[[nodiscard]] Array* erase_names(Array* y);
// 1 erased or not defined, 0 defined and kept or not a name; -1 on error.
[[nodiscard]] int32_t erase_one_name(Array* contents);
