// The command line of grf render.
#pragma once

#include "grf/render.h"

namespace CLI {
class App;
}

// Adds the render subcommand; when it runs it draws from numbers and sets status. A size
// outside 100x100..10000x10000, an unknown format, "-o -" without --format and an output
// whose extension names no format are usage errors.
void add_render_command(CLI::App& app, Streams io, int& status, ChartNumbers& numbers);
