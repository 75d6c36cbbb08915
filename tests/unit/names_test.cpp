// Names and symbol tables: assignment and its counts, locals, namespaces, erasing, full tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/startup.h"
#include "sentence_helpers.h"

namespace {

// Assigns, looks up, lists and erases names, and checks the results through three globals:
// bytes_in_use shows whether values were released, error_number shows why a call refused, and the
// table pointers decide where a name is found. Temporaries are freed back to a TempMark, usually
// before byte counts are compared, since they would be counted too. A test that needs its own
// table swaps the pointer, releases the table's contents and then restores the pointer. Around
// expected errors the display is switched off, and error_number is set back to 0 afterwards.
NameText text_of(const char* s) { return {reinterpret_cast<const uint8_t*>(s), int32_t(std::strlen(s))}; }

TEST(Names, ReassigningReleasesTheOldValue) {
    const TempMark mark;
    Array* n = test::name("reassigned");
    EXPECT_NE(assign_name(n, test::integers({1, 2, 3}), global_table), nullptr);
    free_temps_to(mark.at);
    // Measured after the temporaries are gone, so it covers the first value as held by the name
    // alone. Both values are lists of three integers and need equal room, so a leaked old value
    // would show as a higher count.
    const int64_t before = bytes_in_use;
    test::assign_in("reassigned", test::integers({4, 5, 6}), global_table);
    free_temps_to(mark.at);
    EXPECT_EQ(bytes_in_use, before);
    EXPECT_EQ(test::int_atoms(resolve_name_text(text_of("reassigned"))), (std::vector<int32_t>{4, 5, 6}));
    EXPECT_TRUE(erase_in(text_of("reassigned"), global_table, false));
    EXPECT_EQ(resolve_name_text(text_of("reassigned")), nullptr);
    // At this level erasing an absent name reports false, unlike the erasing verbs tested further
    // down, which answer 1 for it.
    EXPECT_FALSE(erase_in(text_of("reassigned"), global_table, false));
}

TEST(Names, NamesEndingInAColonAreAssignedOnce) {
    const TempMark mark;
    EXPECT_EQ(test::assign_in("fixed:", boolean_one, global_table), the_mark);
    error_display_enabled = 0;
    const int64_t before = bytes_in_use;
    EXPECT_EQ(test::assign_in("fixed:", boolean_zero, global_table), nullptr);
    EXPECT_EQ(error_number, ERR_NOT_REASSIGNABLE);
    error_number = 0;
    error_display_enabled = 1;
    // Compares pointers: the name must still hold the very array of the first assignment.
    EXPECT_EQ(resolve_name_text(text_of("fixed:")), boolean_one);
    free_temps_to(mark.at);
    // At most, not equal, because the earlier count was taken before the first assignment's
    // temporaries were freed.
    EXPECT_LE(bytes_in_use, before);
    // The final colon guards against reassignment only; erase_in still removes the name.
    EXPECT_TRUE(erase_in(text_of("fixed:"), global_table, false));
}

TEST(Names, AnErasedLocalHidesTheGlobal) {
    const TempMark mark;
    test::assign_in("shadowed", test::integer_scalar(1), global_table);
    Array* saved = local_table;
    local_table = make_symbol_table(LOCAL_TABLE_SLOTS);
    test::assign_in("shadowed", test::integer_scalar(2), local_table);
    EXPECT_EQ(atoms<int32_t>(resolve_name_text(text_of("shadowed")))[0], 2);
    EXPECT_TRUE(erase_in(text_of("shadowed"), local_table, false));
    // Null and not 1: a local that has been erased still stops the search from going on to the
    // global table.
    EXPECT_EQ(resolve_name_text(text_of("shadowed")), nullptr);
    test::assign_in("shadowed", test::integer_scalar(3), local_table);   // the same slot again
    EXPECT_EQ(atoms<int32_t>(resolve_name_text(text_of("shadowed")))[0], 3);
    // The contents are released while local_table still points to this table; after the next line
    // only the global value 1 can be found.
    release_table_contents(local_table);
    local_table = saved;
    EXPECT_EQ(atoms<int32_t>(resolve_name_text(text_of("shadowed")))[0], 1);
    erase_in(text_of("shadowed"), global_table, false);
    free_temps_to(mark.at);
}

TEST(Names, QualifiedNamesLiveInTheirNamespace) {
    const TempMark mark;
    // The name space1 must not have been made earlier in the process, as the assignment below is
    // meant to create it.
    EXPECT_EQ(find_namespace(text_of("space1")), nullptr);
    EXPECT_EQ(test::assign_in("q_space1_", test::integer_scalar(7), global_table), the_mark);
    Array* space = find_namespace(text_of("space1"));
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(atoms<int32_t>(resolve_name_text(text_of("q_space1_")))[0], 7);
    // The unqualified name must not leak into the base table; inside the namespace it is stored as
    // plain "q", which is how lookup_in finds it.
    EXPECT_EQ(resolve_name_text(text_of("q")), nullptr);
    EXPECT_EQ(atoms<int32_t>(lookup_in(text_of("q"), space))[0], 7);
    // name__ is the base namespace; a base name may hold "_" itself.
    test::assign_in("b_c__", test::integer_scalar(8), global_table);
    EXPECT_EQ(atoms<int32_t>(resolve_name_text(text_of("b_c")))[0], 8);
    EXPECT_TRUE(erase_in(text_of("q"), space, false));
    EXPECT_EQ(resolve_name_text(text_of("q_space1_")), nullptr);
    erase_in(text_of("b_c"), global_table, false);
    free_temps_to(mark.at);
}

TEST(Names, AFullTableRefusesAndItsLookupsEnd) {
    const TempMark mark;
    Array* table = make_symbol_table(LOCAL_TABLE_SLOTS);
    int assigned = 0;
    error_display_enabled = 0;
    // error_number has to be 0 on entry or the loop never runs. The bound of 100 ends the loop
    // even if the table never refuses, and the checks below then fail.
    for (int i = 0; i < 100 && !error_number; ++i) {
        const std::string n = "n" + std::to_string(i);
        if (assign_name(test::name(n.c_str()), boolean_one, table)) ++assigned;
    }
    EXPECT_EQ(error_number, ERR_LIMIT);
    error_number = 0;
    error_display_enabled = 1;
    // One slot stays empty, so a search for an absent name has a place to stop instead of going
    // round a full table.
    EXPECT_EQ(assigned, LOCAL_TABLE_SLOTS - 1);
    EXPECT_EQ(lookup_in(text_of("absent"), table), nullptr);
    EXPECT_EQ(lookup_in(text_of("n3"), table), boolean_one);
    release_table_contents(table);
    free_temps_to(mark.at);
}

TEST(Names, FreedSlotsKeepOtherNamesReachable) {
    // Names of one first and last byte share their probe path: erasing one in the middle must
    // leave those after it reachable, and an insertion must not make a second entry.
    const TempMark mark;
    Array* saved_global = global_table;
    global_table = make_symbol_table(LOCAL_TABLE_SLOTS);
    // Entered in this order, all four names begin with "a" and end with "b", so "axxxb" lies
    // behind the others on the path.
    for (const char* n : {"ab", "axb", "axxb", "axxxb"}) test::assign_in(n, boolean_one, global_table);
    EXPECT_TRUE(erase_in(text_of("axb"), global_table, false));
    EXPECT_EQ(lookup_in(text_of("axxxb"), global_table), boolean_one);
    // The search must pass the slot freed by "axb" and find the existing entry; taking the free
    // slot at once would store the name twice.
    test::assign_in("axxxb", boolean_zero, global_table);
    EXPECT_TRUE(erase_in(text_of("axxxb"), global_table, false));
    // Had there been two entries, erasing one would have left the other to be found here.
    EXPECT_EQ(lookup_in(text_of("axxxb"), global_table), nullptr);
    release_table_contents(global_table);
    global_table = saved_global;
    free_temps_to(mark.at);
}

TEST(Names, TwoNamesOfOneVerbFreeNothingTwice) {
    // Called before the mark and the byte count, so that what the test verbs occupy is not charged
    // to this test.
    test::define_test_verbs();
    const TempMark mark;
    const int64_t before = bytes_in_use;
    // Assignment runs from right to left: vg receives the verb first, then vf receives the value
    // of that assignment.
    ASSERT_NE(test::run("vf =: vg =: tplus"), nullptr);
    free_temps_to(mark.at);
    Array* f = resolve_name_text(text_of("vf"));
    Array* g = resolve_name_text(text_of("vg"));
    // Each name needs an array of its own, because the verb's body records the name it was
    // assigned to.
    ASSERT_NE(f, g);
    EXPECT_EQ(std::string(atoms<char>(deref(body_of(f)->name)), 2), "vf");
    EXPECT_EQ(std::string(atoms<char>(deref(body_of(g)->name)), 2), "vg");
    EXPECT_TRUE(erase_in(text_of("vf"), global_table, false));
    EXPECT_TRUE(erase_in(text_of("vg"), global_table, false));
    // Equality catches both errors: a part freed twice would bring the count below the start, and
    // a part never freed would leave it above.
    EXPECT_EQ(bytes_in_use, before);
}

TEST(Names, TheNameRule) {
    struct Case {
        const char* text;
        bool valid;
    };
    // A colon may stand only at the end, so "a:" passes and "a:b" fails. A final underscore needs
    // an earlier one to split at: "a_b_" and "a__" pass, "a_" and "ab_" fail. In "a_:" the last
    // character is the colon, so that rule does not apply.
    const Case cases[] = {{"a", true},      {"abc9_x", true}, {"a:", true},  {"ab:", true},
                          {"a_b_", true},   {"a__", true},    {"a_", false}, {"_a", false},
                          {"9a", false},    {"a:b", false},   {"", false},   {"a b", false},
                          {"a_:", true},    {"ab_", false},   {"\xd1", true}, {"\x92", true},
                          {"\x93", false}};
    for (const Case& c : cases)
        EXPECT_EQ(is_valid_name(int64_t(std::strlen(c.text)), reinterpret_cast<const uint8_t*>(c.text)),
                  c.valid)
            << c.text;
}

TEST(Names, QualifiedSplits) {
    NameText base, space;
    // The split is at the last underscore before the final one, so the base name keeps its own:
    // "a_b" and "c".
    ASSERT_TRUE(split_qualified_text(text_of("a_b_c_"), &base, &space));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(base.s), size_t(base.n)), "a_b");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(space.s), size_t(space.n)), "c");
    ASSERT_TRUE(split_qualified_text(text_of("a__"), &base, &space));
    // An empty namespace part is a valid split and stands for the base namespace; an empty base
    // name, as in "_a_" below, is refused.
    EXPECT_EQ(space.n, 0);
    EXPECT_FALSE(split_qualified_text(text_of("ab"), &base, &space));
    EXPECT_FALSE(split_qualified_text(text_of("_a_"), &base, &space));
}

TEST(Names, NamesFromText) {
    const TempMark mark;
    Array* n = name_from_text(make_literal_from_cstring("  abc  "));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(std::string(atoms<char>(n), size_t(n->atom_count)), "abc");
    // The text may also come in a box. Blanks around it are dropped, and the two characters "x."
    // become the single byte 0xD1, the form under which that name is stored.
    Array* x = name_from_text(make_scalar(T_BOXED, ref_of(make_literal_from_cstring(" x. "))));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->rank, 0);
    EXPECT_EQ(atoms<uint8_t>(x)[0], 0xD1);
    error_display_enabled = 0;
    EXPECT_EQ(name_from_text(make_literal_from_cstring("1abc")), nullptr);
    EXPECT_EQ(error_number, ERR_ILL_FORMED_NAME);
    error_number = 0;
    // Text that is a primitive and not a name is refused with the same error as a badly spelled
    // name.
    EXPECT_EQ(name_from_text(make_literal_from_cstring("+")), nullptr);
    EXPECT_EQ(error_number, ERR_ILL_FORMED_NAME);
    error_number = 0;
    error_display_enabled = 1;
    free_temps_to(mark.at);
}

}  // namespace

namespace {

std::vector<std::string> texts(const Array* boxes) {
    std::vector<std::string> v;
    for (int32_t i = 0; i < boxes->atom_count; ++i) {
        const Array* t = box_item(boxes, i);
        // The length comes from the atom count, so the texts need no terminating zero.
        v.emplace_back(atoms<char>(t), size_t(t->atom_count));
    }
    return v;
}

// A scalar box around the text, the form the name verbs expect for a single name; bare text is
// refused or classed as invalid.
Array* boxed_text(const char* s) { return make_scalar(T_BOXED, ref_of(make_literal_from_cstring(s))); }

// Widens the boolean bytes to integers, so that results can be compared with ordinary integer
// lists.
std::vector<int32_t> bits(const Array* a) {
    return std::vector<int32_t>(atoms<uint8_t>(a), atoms<uint8_t>(a) + a->atom_count);
}

// A fresh base table for the duration of a test, so that its name lists are its own.
struct OwnGlobals {
    // Members are set in this order before the constructor's body runs, so the old table is saved
    // and the mark taken before the new table is made.
    Array* saved = global_table;
    TempMark mark;
    OwnGlobals() { global_table = make_symbol_table(NAMESPACE_TABLE_SLOTS); }
    // Order matters: the contents are released while the table is still in place, then the old
    // table returns, and only then are the test's temporaries freed.
    ~OwnGlobals() {
        release_table_contents(global_table);
        global_table = saved;
        free_temps_to(mark.at);
    }
};

TEST(NameVerbs, EraseKeepsOrErasesByTheFinalColon) {
    OwnGlobals own;
    test::assign_in("kept:", boolean_one, global_table);
    test::assign_in("plain", boolean_one, global_table);
    Array* y = test::boxes({make_literal_from_cstring("kept:"), make_literal_from_cstring("plain"),
                            make_literal_from_cstring("never"), make_literal_from_cstring("1abc")});
    // One bit for each box: "kept:" is spared and gives 0, "plain" is erased, "never" gives 1
    // although it did not exist, and "1abc" gives 0 because it is not a name.
    EXPECT_EQ(bits(erase_unprotected(y, nullptr)), (std::vector<int32_t>{0, 1, 1, 0}));
    EXPECT_EQ(resolve_name_text(text_of("plain")), nullptr);
    EXPECT_EQ(resolve_name_text(text_of("kept:")), boolean_one);
    // The other verb erases "kept:" as well; "plain" is already gone and still gives 1.
    EXPECT_EQ(bits(erase_protected(y, nullptr)), (std::vector<int32_t>{1, 1, 1, 0}));
    EXPECT_EQ(resolve_name_text(text_of("kept:")), nullptr);
    error_display_enabled = 0;
    // An argument of the wrong kind, unboxed text here or a boxed number below, fails the whole
    // call, whereas a badly spelled name only gives a 0 in its place.
    EXPECT_EQ(erase_unprotected(make_literal_from_cstring("plain"), nullptr), nullptr);
    EXPECT_EQ(error_number, ERR_DOMAIN);
    error_number = 0;
    EXPECT_EQ(erase_unprotected(test::boxes({test::integer_scalar(3)}), nullptr), nullptr);
    EXPECT_EQ(error_number, ERR_DOMAIN);
    error_number = 0;
    error_display_enabled = 1;
}

TEST(NameVerbs, ErasingAQualifiedNameErasesIt) {
    OwnGlobals own;
    test::assign_in("e_space2_", boolean_one, global_table);
    ASSERT_EQ(resolve_name_text(text_of("e_space2_")), boolean_one);
    EXPECT_EQ(bits(erase_unprotected(boxed_text("e_space2_"), nullptr)), (std::vector<int32_t>{1}));
    EXPECT_EQ(resolve_name_text(text_of("e_space2_")), nullptr);
    // A namespace that does not exist counts like an absent name: the answer is 1, with no error.
    EXPECT_EQ(bits(erase_unprotected(boxed_text("e_nowhere_"), nullptr)), (std::vector<int32_t>{1}));
}

TEST(NameVerbs, NameClasses) {
    OwnGlobals own;
    test::assign_in("noun", boolean_one, global_table);
    // A verb without routines will do, since only its class is looked at and it is never run.
    test::assign_in("verb", test::verb(nullptr, nullptr, 0, 0, 0), global_table);
    Array* y = test::boxes({make_literal_from_cstring("noun"), make_literal_from_cstring(" verb "),
                            make_literal_from_cstring("undefined"), make_literal_from_cstring("1x"),
                            test::integer_scalar(1), make_literal_from_cstring("x.")});
    // 2 is a noun, 3 a verb, 0 a valid name without a value, and -1 a box that holds no valid
    // name, be it bad spelling or a number. The blanks around "verb" don't matter, and "x." is 0
    // while no local binds it.
    EXPECT_EQ(test::int_atoms(name_class(y, nullptr)), (std::vector<int32_t>{2, 3, 0, -1, -1, 0}));
    // Unboxed text gives -1 here, where the erasing verbs report a domain error.
    EXPECT_EQ(atoms<int32_t>(name_class(make_literal_from_cstring("noun"), nullptr))[0], -1);
    Array* saved = local_table;
    local_table = make_symbol_table(LOCAL_TABLE_SLOTS);
    test::assign_in("\xd1", boolean_zero, local_table);   // x. bound
    EXPECT_EQ(atoms<int32_t>(name_class(boxed_text("x."), nullptr))[0], 2);
    release_table_contents(local_table);
    local_table = saved;
}

TEST(NameVerbs, NameListsAreSortedAndFiltered) {
    OwnGlobals own;
    // Assigned out of order, so that a sorted result can't come from the order of entry.
    for (const char* n : {"beta", "alpha", "gamma", "ab"}) test::assign_in(n, boolean_one, global_table);
    test::assign_in("verb", test::verb(nullptr, nullptr, 0, 0, 0), global_table);
    EXPECT_EQ(texts(name_list_all(test::integer_scalar(2), nullptr)),
              (std::vector<std::string>{"ab", "alpha", "beta", "gamma"}));
    EXPECT_EQ(texts(name_list_all(test::integers({3}), nullptr)), (std::vector<std::string>{"verb"}));
    // Both filters must pass: "verb" has an accepted class but not the initial b or g, and "alpha"
    // the reverse.
    EXPECT_EQ(texts(name_list_initials(make_literal_from_cstring("bg"), test::integers({2, 3}), nullptr)),
              (std::vector<std::string>{"beta", "gamma"}));
    // A name both local and global is listed once; x. by its spelling.
    Array* saved = local_table;
    local_table = make_symbol_table(LOCAL_TABLE_SLOTS);
    test::assign_in("alpha", boolean_zero, local_table);
    test::assign_in("\xd2", boolean_zero, local_table);
    // "alpha" comes from both tables but appears once, and the stored byte 0xD2 is listed as "y.".
    EXPECT_EQ(texts(name_list_all(test::integer_scalar(2), nullptr)),
              (std::vector<std::string>{"ab", "alpha", "beta", "gamma", "y."}));
    release_table_contents(local_table);
    local_table = saved;
    // Namespaces are listed by 6 when they hold a name.
    test::assign_in("n_listed_", boolean_one, global_table);
    const std::vector<std::string> spaces = texts(name_list_all(test::integer_scalar(6), nullptr));
    // Searches for the entry instead of comparing the whole list, because namespaces made by other
    // tests may be listed too.
    EXPECT_NE(std::find(spaces.begin(), spaces.end(), "listed"), spaces.end());
    EXPECT_TRUE(erase_in(text_of("n"), find_namespace(text_of("listed")), false));
    const std::vector<std::string> after = texts(name_list_all(test::integer_scalar(6), nullptr));
    // With its last name erased, the namespace drops out of the list.
    EXPECT_EQ(std::find(after.begin(), after.end(), "listed"), after.end());
    error_display_enabled = 0;
    for (int32_t bad : {0, 7}) {
        EXPECT_EQ(name_list_all(test::integer_scalar(bad), nullptr), nullptr);
        EXPECT_EQ(error_number, ERR_DOMAIN);
        // Cleared inside the loop, so that the second value has to raise the error itself.
        error_number = 0;
    }
    // The initials must be text; a number there is a domain error even though the class 2 is
    // acceptable.
    EXPECT_EQ(name_list_initials(test::integer_scalar(1), test::integer_scalar(2), nullptr), nullptr);
    EXPECT_EQ(error_number, ERR_DOMAIN);
    error_number = 0;
    error_display_enabled = 1;
}

}  // namespace
