// Each subsystem lists the operations that other parts call in one table (an X-macro of return type,
// name and parameters) in its header. The table declares the operations once and gives the subsystem
// one seam: a struct of function pointers, set to the real operations, through which the main window
// calls the subsystem and which tests fill with recorders as a whole.
#pragma once

#define ORVANE_DECLARE_OPERATION(ret, name, params) ret name params;
#define ORVANE_OPERATION_FIELD(ret, name, params) ret(*name) params;
#define ORVANE_OPERATION_ADDRESS(ret, name, params) &::name,

// In the header: the declarations, the struct of the seam, the seam and the real table.
#define ORVANE_DECLARE_OPERATIONS(Struct, seam, real, LIST) \
    LIST(ORVANE_DECLARE_OPERATION)                           \
    struct Struct {                                          \
        LIST(ORVANE_OPERATION_FIELD)                         \
    };                                                       \
    extern Struct seam;                                      \
    extern const Struct real;

// In one source file of the subsystem.
#define ORVANE_DEFINE_OPERATIONS(Struct, seam, real, LIST) \
    constexpr Struct real{LIST(ORVANE_OPERATION_ADDRESS)}; \
    Struct seam = real;
