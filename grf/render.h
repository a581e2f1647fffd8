// grf render: a form's graph drawn from the numbers grf data computes for it, as SVG, PNG
// or PDF. The numbers come through ChartNumbers, so the drawing and the output can be
// tested without a data file.
#pragma once

#include <sys/stat.h>

#include <string>

#include "chart/chart_input.h"
#include "form/graph_form.h"
#include "grf/data_command.h"
#include "grf/output.h"

namespace grf {

struct RenderOptions {
  FormDataOptions source;  // the form and its data, read as grf data reads them; out is the
                           // picture's path, or "-" for standard output
  std::string format;      // "svg", "png", "pdf", or empty: from out's extension
  int width = 800, height = 500;
  double scale = 1;  // multiplies texts, lines and markers: 0.5..4
};

// Where a render's numbers come from.
class ChartNumbers {
 public:
  virtual ~ChartNumbers() = default;
  // Reads the form and opens its data; false after reporting on err.
  virtual bool open(const RenderOptions& options, form::GraphForm& record, struct stat& form_status,
                    Output& err) = 0;
  // Reads every row and puts the numbers into the input: categories and series values,
  // points (a sample of at most chart::kMostPointsDrawn, with the count and ranges of
  // all), fits or slices. The series are there already, named by their expressions.
  // False after reporting on err.
  virtual bool fill(const RenderOptions& options, chart::ChartInput& input, Output& err) = 0;
};

// "svg", "png" or "pdf" from the path's extension (in any case); empty for another one.
std::string format_from_extension(const std::string& path);
// WIDTHxHEIGHT, each 100..10000; false for anything else.
bool parse_size(const std::string& text, int& width, int& height);
// A decimal number from 0.5 to 4; false for anything else.
bool parse_scale(const std::string& text, double& scale);

// Draws the form's graph from the numbers and writes it to options.out: a file written
// under a temporary name and renamed only on success, never the form or the data
// themselves. options.format must be set. Returns the exit status.
int run_render(const RenderOptions& options, ChartNumbers& numbers, Streams io);

}  // namespace grf
