// Shared records of the interpreter, declared once: the array block, references, function bodies.
//
// Every value is one block in the workspace arena. A reference stored inside a block (a box item,
// an operand, a symbol-table slot, a TempStack slot) is a 32-bit offset into the arena, 0 for null;
// routine references are 32-bit indices into the routine table. Locals hold plain pointers.
#pragma once

#include <cstddef>
#include <cstdint>

struct Array;

using Ref = uint32_t;          // arena offset of an Array, 0 for null
using RoutineRef = uint32_t;   // index into the routine table

// The header of every block; the shape words follow, then the atoms (16-byte aligned).
struct Array {
    uint32_t type;
    int32_t use_count;
    int32_t atom_count;
    int32_t rank;
};
static_assert(sizeof(Array) == 16);

// Type codes: exactly one bit each.
enum TypeCode : uint32_t {
    T_BOOLEAN = 1,
    T_LITERAL = 2,
    T_INTEGER = 4,
    T_FLOATING = 8,
    T_COMPLEX = 16,
    T_BOXED = 32,
    T_FILLBOX = 64,
    T_VERB = 128,
    T_ADVERB = 256,
    T_CONJUNCTION = 512,
    T_NAME = 1024,
    T_LPAR = 0x800,
    T_RPAR = 0x1000,
    T_ASSIGN = 0x2000,
    T_MARK = 0x4000,
    T_SYMTAB = 0x8000,
};

// Type masks.
constexpr uint32_t T_NOUN = 0x7f;
constexpr uint32_t T_NUMERIC = 0x1d;
constexpr uint32_t T_TEXT = 0x402;
constexpr uint32_t T_BYTE_ATOMS = 0x403;
constexpr uint32_t T_POINTER_ATOMS = 0x83e0;
constexpr uint32_t T_FUNCTION = 0x380;
constexpr uint32_t T_MODIFIER = 0x300;

constexpr int32_t MAX_RANK = 127;
constexpr int32_t INFINITE_RANK = 127;
constexpr int32_t PERMANENT_USE_COUNT = 0x3fffffff;

// The one atom of a verb, adverb or conjunction.
struct FunctionBody {
    RoutineRef monad;   // verb: monad (y, self); adverb: builder (u, self)
    RoutineRef dyad;    // verb: dyad (x, y, self); conjunction: builder (u, v, self)
    Ref f, g, h;        // operands or auxiliary values
    Ref name;           // the name a verb was last assigned to
    uint32_t flag;      // VERB_LIST_F, VERB_LIST_G
    uint8_t mr, lr, rr; // ranks, 127 infinite
    uint8_t id;         // primitive id, or the id of the operator or train that made it
};
static_assert(sizeof(FunctionBody) == 32);

constexpr uint32_t VERB_LIST_F = 1;
constexpr uint32_t VERB_LIST_G = 2;

// A fill-box atom: the box's own fill, then its contents.
struct FillBoxAtom {
    Ref fill;
    Ref contents;
};

// A symbol-table slot.
struct SymbolSlot {
    Ref name;
    Ref value;
};

// Routine signatures: a verb's monad and an adverb's builder take (y, self); a verb's dyad and a
// conjunction's builder take (x, y, self).
using MonadRoutine = Array* (*)(Array* y, Array* self);
using DyadRoutine = Array* (*)(Array* x, Array* y, Array* self);

struct Edition;
