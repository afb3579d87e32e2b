// Each subsystem lists the operations that other parts call in one table (an X-macro of return type,
// name and parameters) in its header. The table declares the operations once and gives the subsystem
// one seam: a struct of function pointers, set to the real operations, through which the main window
// calls the subsystem and which tests fill with recorders as a whole. Only the operations marked OP are
// in the seam: those the main window's dispatch calls and those a test of another part replaces.
// Those marked FN are only declared and called directly.
#pragma once

#define ORVANE_DECLARE_OPERATION(ret, name, params) ret name params;
#define ORVANE_OPERATION_FIELD(ret, name, params) ret(*name) params;
#define ORVANE_OPERATION_ADDRESS(ret, name, params) &::name,
#define ORVANE_NOT_IN_SEAM(ret, name, params)

// In the header: the declarations, the struct of the seam, the seam and the real table.
#define ORVANE_DECLARE_OPERATIONS(Struct, seam, real, LIST)          \
    LIST(ORVANE_DECLARE_OPERATION, ORVANE_DECLARE_OPERATION)          \
    struct Struct {                                                   \
        LIST(ORVANE_OPERATION_FIELD, ORVANE_NOT_IN_SEAM)              \
    };                                                                \
    extern Struct seam;                                               \
    extern const Struct real;

// In one source file of the subsystem.
#define ORVANE_DEFINE_OPERATIONS(Struct, seam, real, LIST)                     \
    constexpr Struct real{LIST(ORVANE_OPERATION_ADDRESS, ORVANE_NOT_IN_SEAM)}; \
    Struct seam = real;
