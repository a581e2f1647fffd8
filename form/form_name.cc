// Form name normalisation.
#include "form/form_name.h"

#include "io/ascii_case.h"

using io::ascii_upper;

namespace form {

void normalise_form_name(std::string& name) {
  // The search covers the whole path, so the dots in "../q3/sales" count and the result is
  // "../q3/SALES" without an extension.
  if (name.find('.') == std::string::npos) name += ".GRF";
  std::size_t slash = name.rfind('/');
  std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  for (std::size_t i = start; i < name.size(); ++i) name[i] = ascii_upper(name[i]);
}

}  // namespace form
