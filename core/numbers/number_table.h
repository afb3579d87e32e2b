// Program-wide object numbers are kept as tables (X-macros of name and number), one header per part of
// the program, so that a change of one part's numbers rebuilds only that part. number_check.cpp sees
// every table and refuses to compile when two windows or two gadgets share a number: the GUI layer
// frees a gadget whose number is taken again.
#pragma once

#define ORVANE_DEFINE_NUMBER(name, value) inline constexpr int name = value;
