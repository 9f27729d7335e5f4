// Serving the embedded assets: one exact-key lookup and one decoding pass per request.
#include <benchmark/benchmark.h>

#include "context/embedded_assets.hpp"
#include "context/local_origin.hpp"

namespace {

void get_asset(benchmark::State& state, const char* key) {
    const auto table = brivelta::context::embedded_asset_table();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto decoded = table->get_asset(key);
        if (!decoded) {
            state.SkipWithError("the asset does not decode");
            break;
        }
        bytes += decoded->size();
        benchmark::DoNotOptimize(decoded->data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK_CAPTURE(get_asset, logo_svg, "/logo.svg");
BENCHMARK_CAPTURE(get_asset, index_html, "/index.html");

// A request that misses every key but the start page's: four lookups, one decoding.
void serve_local_request_fallback(benchmark::State& state) {
    const auto table = brivelta::context::embedded_asset_table();
    for (auto _ : state) {
        auto response = brivelta::context::serve_local_request(*table, "shell://localhost/calendar/today?x=1");
        benchmark::DoNotOptimize(response);
    }
}
BENCHMARK(serve_local_request_fallback);

}  // namespace
