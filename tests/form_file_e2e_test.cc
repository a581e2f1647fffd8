// Opening, creating and saving forms against the built binary.
#include <gtest/gtest.h>

#include "tests/e2e.h"
