// This binary counts its allocations (see support/allocation_counter.h).
#include "support/allocation_counter_definitions.h"
