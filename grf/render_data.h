// grf render's numbers from the data library: the computation of grf data over the same
// form and source, points sampled as they stream past.
#pragma once

#include "grf/data_command.h"
#include "grf/render.h"

namespace grf {

class DataChartNumbers : public ChartNumbers {
 public:
  bool open(const RenderOptions& options, form::GraphForm& record, struct stat& form_status,
            Output& err) override;
  bool fill(const RenderOptions& options, chart::ChartInput& input, Output& err) override;

 private:
  FormData prepared_;
};

}  // namespace grf
