// ext_palmapper's calls for the concurrent-call test: double and uint8 images
// on a real colour map, and a 3-D image it rejects.
#include <random>

#include "testkit/files.h"
#include "tests/support/reentrancy_cases.h"

namespace {

ReentrancyCalls calls() {
  std::mt19937_64 rng(20240611);
  const std::vector<double> map =
      testkit::colour_map_columns(testkit::read_colour_map(testkit::testdata_path("colormaps/mpl_viridis.csv")));
  const std::size_t p = map.size() / 3;
  std::uniform_real_distribution<double> index(-2.0, static_cast<double>(p) + 3.0);
  std::vector<double> x(96 * 64);
  for (double& v : x) v = index(rng);
  standin::Array x8 = standin::make_numeric({70, 50}, mxUINT8_CLASS);
  auto* bytes = static_cast<std::uint8_t*>(mxGetData(x8.get()));
  for (std::size_t e = 0; e < 70 * 50; ++e) bytes[e] = static_cast<std::uint8_t>(rng());
  ReentrancyCalls list;
  list.push_back(reentrancy_call(1, standin::make_dense(96, 64, x), standin::make_dense(p, 3, map)));
  list.push_back(reentrancy_call(1, std::move(x8), standin::make_dense(p, 3, map)));
  list.push_back(reentrancy_call(1, standin::make_numeric({4, 4, 2}, mxDOUBLE_CLASS), standin::make_dense(p, 3, map)));
  return list;
}

const ReentrancyRegistration kCalls("ext_palmapper", calls);

}  // namespace
