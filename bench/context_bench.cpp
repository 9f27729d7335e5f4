// The context is built once at start-up and admission runs for every page command.

#include <source_location>

#include <benchmark/benchmark.h>

#include "context/admission.hpp"
#include "context/app_context.hpp"
#include "context/asset_table.hpp"

namespace brivelta::context {
namespace {

void BM_BuildAppContext(benchmark::State& state) {
    for (auto _ : state) {
        auto assets = AssetTable::create({});
        AppContext context = build_app_context(std::move(*assets), std::source_location::current());
        benchmark::DoNotOptimize(context.grant_table.size());
    }
}
BENCHMARK(BM_BuildAppContext);

struct AdmissionFixture {
    AppContext context = build_app_context(std::move(*AssetTable::create({})), std::source_location::current());
    Origin local_origin = *local_origin_of("shell://localhost");
};

// The production origin is admitted; a host that only ends with it is refused.
void BM_AdmitCommand(benchmark::State& state, const char* page_url) {
    static AdmissionFixture fixture;
    const AdmissionState admission = AdmissionState::of(fixture.context);
    const CallFacts call{"main", "main", page_url};
    for (auto _ : state) {
        Admission result = admit_command(admission, "plugin:notification|notify", call, fixture.local_origin);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK_CAPTURE(BM_AdmitCommand, admitted, "https://admin.brivelta.ru/calendar?day=2024-05-01");
BENCHMARK_CAPTURE(BM_AdmitCommand, refused, "https://admin.brivelta.ru.evil.test/");

}  // namespace
}  // namespace brivelta::context
